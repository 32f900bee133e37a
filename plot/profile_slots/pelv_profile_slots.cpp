// The profile slots: the record operations every other module uses.
#include "plot/profile_slots/pelv_profile_slots.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <utility>
#include <vector>

#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/errors.h"

namespace pelv {

int32_t store_profile(Profile_Slots& slots, LoadedProfile&& profile) {
  if (slots.nperfiles >= Max_Profiles) return 0;
  const int32_t k = ++slots.nperfiles;
  slots.Profiles(k) = std::move(profile.pattern);
  slots.Profiles_Info(k) = std::move(profile.info);
  note_loaded_file(slots, slots.Profiles_Info(k));
  return k;
}

void note_loaded_file(Profile_Slots& slots, const Profile_Info& info) {
  const std::string_view kind = info.kind.trimmed();
  if (kind != "DATA" && kind != "PRF" && kind != "MONO" && kind != "RAW") return;
  const std::string name(info.file_name.trimmed()), dir(info.file_dir.trimmed());
  if (name.empty()) return;
  std::error_code ec;
  const std::filesystem::path path = dir.empty() ? std::filesystem::path(name) : std::filesystem::path(dir) / name;
  const std::filesystem::path whole = std::filesystem::absolute(path, ec);
  const std::string noted = ec ? path.string() : whole.string();
  if (std::find(slots.loaded_files.begin(), slots.loaded_files.end(), noted) == slots.loaded_files.end())
    slots.loaded_files.push_back(noted);
}

void Init_Profile(murv::Diffraction_Pattern& pat) {
  pat.title = "";
  pat.scattering_variable = "";
  pat.xmin = pat.xmax = pat.ymin = pat.ymax = 0.0f;
  pat.npts = 0;
  pat.lambda1 = pat.lambda2 = pat.ratio = 0.0f;
  pat.x_allocated = false;
  pat.y_given = pat.y_allocated = false;
  pat.ycalc_given = pat.ycalc_allocated = false;
  pat.background_given = pat.background_allocated = false;
  pat.sigma_given = pat.sigma_allocated = false;
  pat.x.deallocate();
  pat.y.deallocate();
  pat.sigma.deallocate();
  pat.ycalc.deallocate();
  pat.background.deallocate();
}

void Init_Profile_Info(Profile_Info& info) {
  info.file_name = "";
  info.file_dir = "";
  info.kind = "";
  info.data_format = "";
  info.nphases = info.nrefl = info.nexcl = 0;
  info.excl_min.fill(0.0f);
  info.excl_max.fill(0.0f);
  info.nvk.deallocate();
  info.pvk.deallocate();
  info.ref_code.deallocate();
  info.ref_vk.deallocate();
  info.ref_phase.deallocate();
  info.ref_pos.deallocate();
  info.ref_label.deallocate();
}

// The arrays copy with their bounds and their allocation state, so a whole-record copy is
// the deep copy wanted: emptying the destination first would change nothing.
void Copy_Profile(const murv::Diffraction_Pattern& source, murv::Diffraction_Pattern& destination) {
  if (&source != &destination) destination = source;
}

void Copy_Profile_Info(const Profile_Info& source, Profile_Info& destination) {
  if (&source != &destination) destination = source;
}

void Swap_Profiles(murv::Diffraction_Pattern& a, murv::Diffraction_Pattern& b) { std::swap(a, b); }

void Swap_Profile_Info(Profile_Info& a, Profile_Info& b) { std::swap(a, b); }

namespace {

// Puts the records of slots 1..n where `from` says: slot j receives the records of former slot
// from[j - 1]. Each cycle of the permutation is followed with one record in hand, so every
// record moves once and one in its place does not move.
void apply_permutation(std::vector<int32_t> from) {
  Profile_Slots& s = profile_slots;
  const int32_t n = int32_t(from.size());
  for (int32_t start = 1; start <= n; ++start) {
    if (from[std::size_t(start - 1)] == start || from[std::size_t(start - 1)] == 0) continue;
    murv::Diffraction_Pattern pat = std::move(s.Profiles(start));
    Profile_Info info = std::move(s.Profiles_Info(start));
    int32_t j = start;
    while (from[std::size_t(j - 1)] != start) {
      const int32_t k = from[std::size_t(j - 1)];
      s.Profiles(j) = std::move(s.Profiles(k));
      s.Profiles_Info(j) = std::move(s.Profiles_Info(k));
      from[std::size_t(j - 1)] = 0;
      j = k;
    }
    s.Profiles(j) = std::move(pat);
    s.Profiles_Info(j) = std::move(info);
    from[std::size_t(j - 1)] = 0;
  }
}

}  // namespace

// Which exchanges the bubble sort makes depends on the keys alone, so the passes run over the
// keys and a table of former slot numbers, and the records then move once each to where the
// exchanges would have taken them: the same list as exchanging the records at every step,
// without moving each of them up to nperfiles times.
void Sort_Profiles(int32_t order, std::span<float> keys) {
  const int32_t n = profile_slots.nperfiles;
  if ((order != 1 && order != 2) || n <= 0) return;
  if (keys.size() < std::size_t(n))
    throw fio::ProgramStop("Fault: /pelv_profile_slots/Sort_Profiles/01 fewer keys than profiles");
  std::vector<int32_t> from(static_cast<std::size_t>(n));
  std::iota(from.begin(), from.end(), 1);
  for (int32_t pass = 1; pass <= n; ++pass) {
    for (std::size_t j = 0; j + 1 < std::size_t(n); ++j) {
      const bool exchange = order == 1 ? keys[j] > keys[j + 1] : keys[j + 1] > keys[j];
      if (!exchange) continue;
      std::swap(keys[j], keys[j + 1]);
      std::swap(from[j], from[j + 1]);
    }
  }
  apply_permutation(std::move(from));
}

namespace {

void trim_to(fio::Array<float, 1>& a, int32_t n) {
  if (!a.allocated()) return;
  fio::Array<float, 1> kept({fio::Bounds{1, n}});
  const int32_t keep = std::min(n, a.extent(1));
  for (int32_t i = 0; i < keep; ++i) kept(i + 1) = a(a.lbound(1) + i);
  a = std::move(kept);
}

}  // namespace

void Store_Pattern_In_Profile(murv::Diffraction_Pattern& pat) {
  const int32_t n = std::max(pat.npts, int32_t{0});
  trim_to(pat.x, n);
  trim_to(pat.y, n);
  trim_to(pat.ycalc, n);
}

}  // namespace pelv
