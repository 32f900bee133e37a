// Cell constraints by crystal system: the direct cell of a phase made to obey its Laue class,
// the codes of the six reciprocal-metric terms tied or cleared to keep it, and (without a
// counter) the metric of the constrained cell.
#include <cmath>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "runtime/format.h"

namespace kv {

namespace {

float& cell_code(int32_t phase, int32_t pattern, int32_t slot) { return params().Phase_Codes(phase, slot, pattern); }

// A bare code (no number, |c| >= 0.01) takes the next number with multiplier +1.
void number_bare_cell_code(float& code, int32_t& counter) {
  const int32_t n = int32_t(code / 10.0f);
  if (n == 0 && std::fabs(code) >= 0.01f) {
    ++counter;
    code = 10.0f * float(counter) + 1.0f;
  }
}

// The unique axis of a monoclinic setting: the setting code's first character, or its second
// after a minus sign.
char unique_axis(int32_t phase) {
  const auto code = ph(phase).Phase_SpaceGroup.setting_choice.view();
  if (code.empty()) return ' ';
  if (code[0] == '-') return code.size() > 1 ? code[1] : ' ';
  return code[0];
}

void monoclinic(int32_t phase, int32_t pattern) {
  auto& w = codes().Work_Cell;
  const char axis = unique_axis(phase);
  int32_t zero1 = 0, zero2 = 0;
  if (axis == 'b') w(4) = 90.0f, w(6) = 90.0f, zero1 = PS_Cell_D, zero2 = PS_Cell_F;
  else if (axis == 'c') w(4) = 90.0f, w(5) = 90.0f, zero1 = PS_Cell_D, zero2 = PS_Cell_E;
  else if (axis == 'a') w(5) = 90.0f, w(6) = 90.0f, zero1 = PS_Cell_E, zero2 = PS_Cell_F;
  else return;
  cell_code(phase, pattern, zero1) = 0.0f;
  cell_code(phase, pattern, zero2) = 0.0f;
}

void clear_off_diagonal(int32_t phase, int32_t pattern) {
  for (int32_t s : {PS_Cell_D, PS_Cell_E, PS_Cell_F}) cell_code(phase, pattern, s) = 0.0f;
}

void right_angles() {
  auto& w = codes().Work_Cell;
  w(4) = w(5) = w(6) = 90.0f;
}

void constrain_by_laue(int32_t phase, int32_t pattern, int32_t* counter) {
  auto& w = codes().Work_Cell;
  auto code = [&](int32_t s) -> float& { return cell_code(phase, pattern, s); };
  switch (codes().Laue(phase)) {
    case 2: monoclinic(phase, pattern); break;
    case 3: right_angles(), clear_off_diagonal(phase, pattern); break;
    case 4: case 5:
      w(2) = w(1), right_angles();
      code(PS_Cell_B) = code(PS_Cell_A), clear_off_diagonal(phase, pattern);
      break;
    case 6: case 7:
      w(2) = w(3) = w(1), w(5) = w(6) = w(4);
      if (counter) number_bare_cell_code(code(PS_Cell_D), *counter);
      code(PS_Cell_B) = code(PS_Cell_C) = code(PS_Cell_A);
      code(PS_Cell_E) = code(PS_Cell_F) = code(PS_Cell_D);
      break;
    case 8: case 9: case 10: case 11: case 12:
      w(2) = w(1), w(4) = w(5) = 90.0f, w(6) = 120.0f;
      code(PS_Cell_B) = code(PS_Cell_A), code(PS_Cell_D) = code(PS_Cell_E) = 0.0f;
      code(PS_Cell_F) = code(PS_Cell_A);  // F = 2 GR12 equals A = GR11
      break;
    case 13: case 14:
      w(2) = w(3) = w(1), right_angles();
      code(PS_Cell_B) = code(PS_Cell_C) = code(PS_Cell_A), clear_off_diagonal(phase, pattern);
      break;
    default: break;  // triclinic, or no class: unchanged
  }
}

// The cell that set_crystal_cell refuses: the reader's error, naming phase and pattern.
void report_cell_error(int32_t phase, int32_t pattern) {
  murv::findfmt_error_code = Cell_Error_Code;
  murv::findfmt_messages.clear();
  murv::findfmt_messages.nlines = 2;
  murv::findfmt_messages.txt[0] =
      fio::line("(a,i2,a,i2)", " => Error in the cell parameters of phase: ", phase, " for pattern: ", pattern);
  murv::findfmt_messages.txt[1] = fio::line("(a,a)", "   ", murv::crys_error.text());
}

}  // namespace

bool CELL_const(int32_t phase, int32_t pattern, int32_t* counter) {
  if (counter) number_bare_cell_code(cell_code(phase, pattern, PS_Cell_A), *counter);
  constrain_by_laue(phase, pattern, counter);
  if (counter) return true;
  const auto& w = codes().Work_Cell;
  murv::Crystal_Cell cell;
  murv::set_crystal_cell({w(1), w(2), w(3)}, {w(4), w(5), w(6)}, cell, "A");
  if (murv::crys_error.failed) {
    report_cell_error(phase, pattern);
    return false;
  }
  auto& m = codes().Cell_Metric;
  m(1, 1) = cell.GR(1, 1), m(2, 2) = cell.GR(2, 2), m(3, 3) = cell.GR(3, 3);
  m(2, 3) = 2.0f * cell.GR(2, 3), m(1, 3) = 2.0f * cell.GR(1, 3), m(1, 2) = 2.0f * cell.GR(1, 2);
  if (!codes().Cell_Set(phase)) {
    ph(phase).Phase_Cell = cell;
    codes().Cell_Set(phase) = true;
  }
  return true;
}

bool constrain_cell_line(int32_t phase, int32_t pattern) {
  auto& w = codes().Work_Cell;
  auto& v = params().Phase_Values;
  for (int32_t i = 1; i <= 6; ++i) w(i) = v(phase, PS_Cell_A + i - 1, pattern);
  if (!CELL_const(phase, pattern)) return false;
  for (int32_t i = 1; i <= 6; ++i) php(phase, pattern).Cell_Patt(i) = w(i);
  const auto& m = codes().Cell_Metric;
  const float terms[6] = {m(1, 1), m(2, 2), m(3, 3), m(2, 3), m(1, 3), m(1, 2)};
  for (int32_t i = 1; i <= 6; ++i) v(phase, PS_Cell_A + i - 1, pattern) = terms[i - 1];
  return true;
}

}  // namespace kv
