// The profile slots: the list's reset and the record operations every other module uses.
#include "plot/pelv_profile_slots.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace pelv {

// The Profile_Slots constructor calls this too, so both lists have their full bounds
// 1..Max_Profiles before a slot is first indexed.
void Profile_Slots::reset() {
  Profiles.allocate({fio::Bounds{1, Max_Profiles}});
  Profiles_Info.allocate({fio::Bounds{1, Max_Profiles}});
  nperfiles = 0;
  ProfilePRFactive = 0;
  ProfilePRFloaded = false;
  Profile_Shown.fill(true);
}

// The given and allocated flags are cleared along with the arrays they describe, so that no flag
// announces data that is gone.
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

// The arrays become unallocated, not zero-length, and all 100 region limits are zeroed whatever
// nexcl was.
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

// Bubble sort on keys, where keys[j - 1] belongs to slot j: order 1 sorts ascending, 2 descending,
// and another value changes nothing. The caller's keys are reordered too.
void Sort_Profiles(int32_t order, std::span<float> keys) {
  Profile_Slots& s = profile_slots;
  const int32_t n = s.nperfiles;
  if ((order != 1 && order != 2) || n <= 0) return;
  // Checked before the first exchange, so a fault leaves the list in its old order; surplus keys
  // are ignored.
  if (keys.size() < std::size_t(n))
    throw std::logic_error("Fault: /pelv_profile_slots/Sort_Profiles/01 fewer keys than profiles");
  // With order 1, keys 3, 1, 2 become 1, 2, 3 in the first pass; the remaining passes then
  // exchange nothing.
  for (int32_t pass = 1; pass <= n; ++pass) {
    for (int32_t j = 1; j <= n - 1; ++j) {
      const float kj = keys[std::size_t(j - 1)], kn = keys[std::size_t(j)];
      // Both comparisons are strict, so profiles with equal keys keep their relative order.
      const bool exchange = order == 1 ? kj > kn : kn > kj;
      if (!exchange) continue;
      Swap_Profiles(s.Profiles(j), s.Profiles(j + 1));
      Swap_Profile_Info(s.Profiles_Info(j), s.Profiles_Info(j + 1));
      // The key must follow its record, because the next comparison reads it at the new position.
      std::swap(keys[std::size_t(j - 1)], keys[std::size_t(j)]);
    }
  }
}

namespace {

// An unallocated array stays unallocated; otherwise the result is indexed 1..n.
void trim_to(fio::Array<float, 1>& a, int32_t n) {
  if (!a.allocated()) return;
  fio::Array<float, 1> kept({fio::Bounds{1, n}});
  const int32_t keep = std::min(n, a.extent(1));
  // Counts from the source's own lower bound: with bounds 0..9 and n = 4, elements 0..3 land in
  // 1..4.
  for (int32_t i = 0; i < keep; ++i) kept(i + 1) = a(a.lbound(1) + i);
  a = std::move(kept);
}

}  // namespace

void Store_Pattern_In_Profile(murv::Diffraction_Pattern& pat) {
  // A negative point count is taken as 0, which gives the bounds 1..0.
  const int32_t n = std::max(pat.npts, int32_t{0});
  trim_to(pat.x, n);
  trim_to(pat.y, n);
  trim_to(pat.ycalc, n);
}

}  // namespace pelv
