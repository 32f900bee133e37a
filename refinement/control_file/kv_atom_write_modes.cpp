// The symmetry-mode block written: polarisation vectors, the A_MODES flags in a form that
// reads back to the same flags, the maximum amplitude and the amplitudes with their codes.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "refinement/codes/kv_codewords.h"
#include "refinement/control_file/kv_atom_lines_detail.h"

namespace kv::atom_lines {

namespace {

void write_vectors(PcrOutput& out, int32_t phase) {
  out.put("(a)", "! Polarisation Vectors of Symmetry Modes for each atom ");
  out.put("(a,i4)", "V_MODES ", model().N_vector_modes(phase));
  out.put("(a)", "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff");
  for (int32_t m = 1; m <= model().N_vector_modes(phase); ++m) {
    const Symmetry_Mode_Vector& v = mode_vector(m, phase);
    out.put("(i4,2(2x,a),2x,3f10.6,f12.6)", v.Nm, v.Atm, v.Irrep, v.Vx, v.Vy, v.Vz, v.Coeff);
  }
}

// The values after "A_MODES " and the count, with the layout they take.
struct FlagsForm {
  std::vector<int32_t> values;
  const char* layout;
};

bool all_equal(const std::vector<int32_t>& f, int32_t v) {
  return std::all_of(f.begin(), f.end(), [v](int32_t x) { return x == v; });
}

// The list form: k for flag k 1, -k for flag k 0; -1 flags are the list's default.
std::vector<int32_t> list_entries(const std::vector<int32_t>& f) {
  std::vector<int32_t> e;
  for (std::size_t k = 1; k <= f.size(); ++k)
    if (f[k - 1] >= 0) e.push_back(f[k - 1] == 1 ? int32_t(k) : f[k - 1] == 0 ? -int32_t(k) : 0);
  return e;
}

// The forms are chosen so that the reader's rules give the flags back: a count t of the list
// form must exceed 2 (1 and 2 keep the values as read) and differ from n (which sets all 1);
// n and -n stand for all 1 and all 0 only from n = 3 on; -3 is all 0 when n is 3, so all -1
// is then written as a lone 0 (no flag given: all -1).
FlagsForm flags_form(const std::vector<int32_t>& f) {
  const int32_t n = int32_t(f.size());
  const bool tail_zero = n <= 1 || std::all_of(f.begin() + 1, f.end(), [](int32_t x) { return x == 0; });
  const auto c01 = std::count_if(f.begin(), f.end(), [](int32_t x) { return x == 0 || x == 1; });
  const bool unit = std::all_of(f.begin(), f.end(), [](int32_t x) { return x >= -1 && x <= 1; });
  const bool narrow = std::all_of(f.begin(), f.end(), [](int32_t x) { return x >= -9 && x <= 9; });
  if (n >= 1 && std::abs(f[0]) == 2 && tail_zero) return {{f[0]}, "i2"};
  if (n >= 3 && all_equal(f, 1)) return {{n}, "i5"};
  if (n >= 3 && all_equal(f, 0)) return {{-n}, "i5"};
  if (n > 0 && c01 == n) return {f, "*(i2)"};
  if (n > 0 && all_equal(f, -1)) return {{n == 3 ? 0 : -3}, "i2"};
  if (unit) {
    std::vector<int32_t> e = list_entries(f);
    const int32_t t = int32_t(e.size());
    if (t >= 3 && t != n) {
      e.insert(e.begin(), t);
      return {e, "*(i5)"};
    }
  }
  return {f, narrow ? "*(i2)" : "*(i5)"};
}

void write_flags(PcrOutput& out, int32_t phase) {
  const Phase_Controls& f = ph(phase);
  const int32_t n = std::clamp(f.Furth, 0, NATS);
  std::vector<int32_t> flags(static_cast<std::size_t>(n), 0);
  for (int32_t k = 1; k <= n; ++k) flags[std::size_t(k - 1)] = f.Amplitude_Flags(k);
  const FlagsForm form = flags_form(flags);
  fio::OutItems items;
  fio::add_item(items, "A_MODES ");
  fio::add_item(items, n);
  for (int32_t v : form.values) fio::add_item(items, v);
  out.put_items(fio::format(std::string("(a,i4,4x,") + form.layout + ")"), items);
}

}  // namespace

void write_symmetry_modes(PcrOutput& out, int32_t phase) {
  const Phase_Controls& f = ph(phase);
  write_vectors(out, phase);
  out.put("(a)", "! Amplitudes of Symmetry Modes  ");
  write_flags(out, phase);
  if (f.Max_Amplitude_Set) out.put("(a,f9.4)", "Max_Amplitude ", f.Max_Amplitude);
  const Param_State& p = params();
  for (int32_t j = 1; j <= f.Furth && j <= N_MODE_AMPLITUDES; ++j) {
    const int32_t s = PS_Further + j;
    out.put("(a,a,2f14.6)", "      ", f.Furth_Name(j), p.Phase_Values(phase, s, 1),
            code_word(p.Phase_Codes(phase, s, 1), p.Phase_Numbers(phase, s, 1)));
  }
}

}  // namespace kv::atom_lines
