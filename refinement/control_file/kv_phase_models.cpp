// The model lines of a phase in a pattern: the hkl-dependent shift model (Sol = 1, chosen by
// ModS), the size model (Size-Model), the strain model (Str, Strain-Model) and the Lorentzian
// strain term. Which lines exist follows from these integers alone.
#include <cstdlib>
#include <vector>

#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/control_file/kv_phase_reader_detail.h"

namespace kv {

using phase_detail::slot_pair;
using phase_detail::slot_run;

namespace {

// The D2 run is at most 6 values, slots 64 to 69, so D4 can start at 70; its longest run of 15
// ends at 84, just below the multi-axial slots that start at 85. The 15 strain terms of class 1
// fill 18 to 32 and leave 33 for the Lorentzian term.
constexpr int32_t Shift_D2_Slot = 64, Shift_D4_Slot = 70, Strain_Slot = 18;
constexpr int32_t Max_Shift_Conditions = 10;

// Line lengths of the D2 and D4 terms of a Laue-class shift model, and of the S terms of a
// strain model (k = -2, 1 .. 14).
struct ClassLines {
  std::vector<int32_t> d2, d4, s;
};
ClassLines class_lines(int32_t k) {
  switch (k) {
    case 1: return {{6}, {5, 5, 5}, {5, 5, 5}};
    case 2: case -2: return {{4}, {5, 4}, {5, 4}};
    case 3: return {{3}, {6}, {6}};
    case 4: case 5: case 6: case 7: return {{2}, {4}, {4}};
    case 8: case 9: case 10: case 11: case 12: return {{2}, {3}, {3}};
    // Here alone the S terms differ in number from the D4 terms: five against two.
    case 13: case 14: return {{1}, {2}, {5}};
    // An unlisted k gives empty lists, for which slot_lines reads nothing and succeeds.
    default: return {};
  }
}

// Value and code lines of consecutive slots from first, in lines of the given lengths.
bool slot_lines(int32_t p, int32_t n, int32_t first, const std::vector<int32_t>& lengths) {
  // Each length takes two input lines, values then codes. Lengths {5, 4} from slot 70 fill 70 to
  // 74, then 75 to 78.
  for (int32_t len : lengths) {
    if (!slot_run(p, n, first, len)) return false;
    first += len;
  }
  return true;
}

// Reads three components only; store_direction_lengths fills the fourth later, once the cell has
// been turned into metric terms.
bool read_axis(Vec<float, 4>& axis) { return pcr_typed_line("fff", axis(1), axis(2), axis(3)); }

bool read_shift_conditions(int32_t p, int32_t n, int32_t count) {
  Phase_Controls& f = ph(p);
  auto& v = params().Phase_Values;
  auto& c = params().Phase_Codes;
  for (int32_t i = 1; i <= count; ++i) {
    // Value and code share the line with the five integers, unlike in slot_run. The integers are
    // kept per phase, so a later pattern overwrites them, while the values stay per pattern.
    if (!pcr_typed_line("iiiiiff", f.Shift_Cond(1, i), f.Shift_Cond(2, i), f.Shift_Cond(3, i), f.Shift_Cond(4, i),
                        f.Shift_Cond(5, i), v(p, 63 + i, n), c(p, 63 + i, n)))
      return false;
  }
  return true;
}

bool read_shift_model(int32_t p, int32_t n) {
  Phase_Controls& f = ph(p);
  auto& v = params().Phase_Values;
  if (!pcr_typed_line("fffi", v(p, 38, n), v(p, 39, n), v(p, 40, n), f.ModS)) return false;
  // The code line comes before any line that ModS selects, so it must be consumed first.
  if (!phase_detail::slot_line(p, n, {38, 39, 40}, true)) return false;
  const int32_t m = f.ModS;
  if (m == 1 || m == -1) return read_axis(f.Shift_Axis);
  // -102 has to be caught before the m <= -2 test, which would take it as 102 conditions and
  // refuse it. ModS 102 gives k = 2: slots 64 to 67, then 70 to 78.
  if ((m >= 101 && m <= 114) || m == -102) {
    const ClassLines l = class_lines(m > 0 ? m - 100 : -2);
    return slot_lines(p, n, Shift_D2_Slot, l.d2) && slot_lines(p, n, Shift_D4_Slot, l.d4);
  }
  if (m <= -2) {
    if (-m > Max_Shift_Conditions) {
      pcr_error({phase_msg::Shift_Conditions});
      return false;
    }
    return read_shift_conditions(p, n, -m);
  }
  // ModS 0, or a positive value outside 1 and 101 to 114, has no further lines.
  return true;
}

// ---- size and strain blocks ------------------------------------------------------------------------

bool read_selective_size(int32_t p, int32_t n, int32_t count) {
  Phase_Controls& f = ph(p);
  auto& v = params().Phase_Values;
  auto& c = params().Phase_Codes;
  f.N_Size_Free = 0;
  for (int32_t i = 1; i <= count; ++i) {
    if (!pcr_typed_line("iiiiiiiiff", f.Cond_Par(1, i), f.Cond_Par(2, i), f.Cond_Par(3, i), f.Size_Cond(1, i),
                        f.Size_Cond(2, i), f.Size_Cond(3, i), f.Size_Cond(4, i), f.Size_Cond(5, i), v(p, 50 + i, n),
                        c(p, 50 + i, n)))
      return false;
    // Counts the conditions whose first three integers are all zero; the reset above keeps an
    // earlier pattern's count from adding up.
    if (f.Size_Cond(1, i) == 0 && f.Size_Cond(2, i) == 0 && f.Size_Cond(3, i) == 0) ++f.N_Size_Free;
  }
  return true;
}

bool read_size_harmonics(int32_t p, int32_t n, int32_t c) {
  if (!slot_run(p, n, 51, 6)) return false;
  const int32_t a = std::abs(c);
  // Only models 15, 16 and 21, of either sign, have three more terms, in slots 57 to 59.
  return !(a == 15 || a == 16 || a == 21) || slot_run(p, n, 57, 3);
}

bool read_quadratic_form(int32_t p, int32_t n) { return slot_run(p, n, 51, 6); }

bool read_general_strain(int32_t p, int32_t n) { return slot_run(p, n, 21, 6) && slot_run(p, n, 27, 6); }

bool read_laue_strain(int32_t p, int32_t n, int32_t s, int32_t f) {
  if (f < -2 || f > 14 || f == 0 || f == -1) return true;
  std::vector<int32_t> lines = class_lines(f).s;
  // Str 4 shortens the strain lines of these classes: class 1 then reads 10 terms, slots 18 to 27,
  // instead of 15.
  if (s == 4 && f == 1) lines = {5, 5};
  if (s == 4 && f >= 4 && f <= 12) lines = {4, 4};
  return slot_lines(p, n, Strain_Slot, lines);
}

// Size vector, selective size, harmonics and the axial microstrain terms (Str <= 1 or 4).
bool read_size_blocks(int32_t p, int32_t n, int32_t s, int32_t c, int32_t f) {
  if (std::abs(c) == 1 && !read_axis(ph(p).Size_Axis)) return false;
  // The negated model is the number of conditions: -3 reads three lines into slots 51 to 53.
  if (c >= -9 && c <= -2 && !read_selective_size(p, n, -c)) return false;
  if (std::abs(c) >= 15 && c != 30 && !read_size_harmonics(p, n, c)) return false;
  if (s == 0) {
    if (f == 7 && !read_axis(ph(p).Strain_Axis)) return false;
    if (f > 8 && !slot_run(p, n, 21, 5)) return false;
  }
  return true;
}

bool read_size_strain(int32_t p, int32_t n) {
  const Phase_Controls& ctl = ph(p);
  const int32_t s = ctl.Str, c = ctl.Size_Model, f = ctl.Strain_Model;
  // The reads follow the order of the lines in the control file, so moving a block would make it
  // consume another block's lines.
  if ((s <= 1 || s == 4) && !read_size_blocks(p, n, s, c, f)) return false;
  if ((s == 2 || c == 30) && !read_quadratic_form(p, n)) return false;
  if (std::abs(s) == 1 || s == 4) {
    if (f == 0) {
      if (!read_general_strain(p, n)) return false;
    } else {
      if (s == -1 && !read_quadratic_form(p, n)) return false;
      if (!read_laue_strain(p, n, s, f)) return false;
    }
  }
  if (s == 3 && !(read_quadratic_form(p, n) && read_general_strain(p, n))) return false;
  if (f != 0 && php(p, n).Npr > 6) {
    auto& v = params().Phase_Values;
    auto& cd = params().Phase_Codes;
    return pcr_typed_line("ff", v(p, 33, n), cd(p, 33, n));
  }
  return true;
}

}  // namespace

bool read_phase_model_lines(int32_t p, int32_t n) {
  if (ph(p).Sol == 1 && !read_shift_model(p, n)) return false;
  // Integrated patterns arrive with both models already set to 0, so Str alone decides what is
  // read for them.
  return read_size_strain(p, n);
}

}  // namespace kv
