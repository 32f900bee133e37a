// The pages' shared pieces beyond the common page mechanics: one-column refine buttons, grids
// laid out in value and refine-box pairs, and the term tables of the shift and size/strain
// formulations by Laue class.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editor/kedlo_codes.h"
#include "editor/kedlo_ref_page_tools.h"
#include "kit/front_res/front_res.h"

namespace kedlo {

namespace res = kit::res;

// Unlike set_all, which steps over the value columns of a row, this takes one column down the
// rows. The caller must keep rows within the grid, as no limit is applied here.
void refine_column(int32_t grid, int32_t col, int32_t rows, bool refine, std::string_view format) {
  for (int32_t r = 1; r <= rows; ++r) {
    const double v = res::get_cell_real(grid, col, r);
    if (res::last_error() != res::no_error) continue;
    Put_Grid_Code(grid, col, r, static_cast<float>(v), refine ? "refin" : "fixed", format);
  }
}

void layout_pairs(int32_t grid, int32_t count, std::string_view format) {
  const int32_t had = res::grid_column_count(grid);
  if (had != count) {
    res::grid_columns(grid, count);
    // Only columns beyond the old count are given a kind and format: going from 8 to 12 sets up 9
    // to 12, and 1 to 8 keep what they have. When the grid shrinks the loop does not run.
    for (int32_t c = had + 1; c <= count; ++c) {
      res::grid_column_kind(grid, c, c % 2 == 1 ? kit::ControlKind::Real : kit::ControlKind::Check);
      if (c % 2 == 1) res::grid_column_format(grid, c, kit_format(format));
    }
  }
  // Done even when the count is unchanged, so that read-only states set for an earlier class do
  // not linger.
  for (int32_t c = 1; c <= count; ++c) res::put_column_state(grid, c, kit::FieldState::Enabled);
}

// ---- shift terms ---------------------------------------------------------------------------------

int32_t shift_option_of_code(int32_t mods) {
  // The list order is not the numeric order: -102 stands third, between 102 and 103. From 103 on
  // the codes run in step with the options, so 103 gives 4 and 114 gives 15.
  if (mods == 101) return 1;
  if (mods == 102) return 2;
  if (mods == -102) return 3;
  if (mods >= 103 && mods <= 114) return mods - 99;
  return 0;
}

// The exact inverse of shift_option_of_code over options 1 to 15: option 4 gives 103 and option 15
// gives 114. Any other option gives 0.
int32_t shift_code_of_option(int32_t option) {
  if (option == 1) return 101;
  if (option == 2) return 102;
  if (option == 3) return -102;
  if (option >= 4 && option <= 15) return option + 99;
  return 0;
}

// Picks the terms by list option, not by raw code, so classes with the same terms can share a
// case. The column count is two a term: option 1 has 6 + 15 terms and 42 columns, while options 14
// and 15 have 3 terms, which would need 6 columns and get 8. An unknown code returns empty lists
// and 0 columns.
ShiftTerms shift_terms_of(int32_t mods) {
  ShiftTerms t;
  switch (shift_option_of_code(mods)) {
    case 1:
      t.d2 = {"D2_200", "D2_020", "D2_002", "D2_011", "D2_101", "D2_110"};
      t.d4 = {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_211", "D4_121",
              "D4_112", "D4_310", "D4_301", "D4_130", "D4_103", "D4_013", "D4_031"};
      break;
    // Options 2 and 3 have equally many terms but differ in the mixed ones: 101, 121, 301 and 103
    // here, 110, 112, 310 and 130 in the next case. The headings must follow the sign of the code.
    case 2:
      t.d2 = {"D2_200", "D2_020", "D2_002", "D2_101"};
      t.d4 = {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_121", "D4_301", "D4_103"};
      break;
    case 3:
      t.d2 = {"D2_200", "D2_020", "D2_002", "D2_110"};
      t.d4 = {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_112", "D4_310", "D4_130"};
      break;
    case 4:
      t.d2 = {"D2_200", "D2_020", "D2_002"};
      t.d4 = {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022"};
      break;
    case 5:
    case 6:
      t.d2 = {"D2_200", "D2_002"};
      t.d4 = {"D4_400", "D4_004", "D4_220", "D4_202"};
      break;
    case 7:
    case 8:
      t.d2 = {"D2_200", "D2_002"};
      t.d4 = {"D4_400", "D4_004", "D4_112", "D4_211"};
      break;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
      t.d2 = {"D2_200", "D2_002"};
      t.d4 = {"D4_400", "D4_004", "D4_112"};
      break;
    case 14:
    case 15:
      t.d2 = {"D2_200"};
      t.d4 = {"D4_400", "D4_220"};
      break;
    default: return t;
  }
  // Cubic classes keep a spare fourth pair.
  t.columns = std::max<int32_t>(8, 2 * static_cast<int32_t>(t.d2.size() + t.d4.size()));
  return t;
}

// ---- quartic strain terms ----------------------------------------------------------------------------

int32_t strain_option_of_code(int32_t code) {
  // The same list order as for the shift terms, with -2 in third place. That pushes the later
  // codes up by one: 3 gives 4 and 14 gives 15.
  if (code == 1) return 1;
  if (code == 2) return 2;
  if (code == -2) return 3;
  if (code >= 3 && code <= 14) return code + 1;
  return 0;
}

// Undoes strain_option_of_code: option 3 gives -2, option 4 gives 3, option 15 gives 14.
int32_t strain_code_of_option(int32_t option) {
  if (option == 1) return 1;
  if (option == 2) return 2;
  if (option == 3) return -2;
  if (option >= 4 && option <= 15) return option - 1;
  return 0;
}

// The lists are function statics, so the returned reference stays valid and callers need not copy
// it. A code outside the table gives the empty list, which callers can loop over without a special
// case.
const std::vector<std::string>& strain_terms_of(int32_t code) {
  static const std::vector<std::string> none;
  static const std::vector<std::string> triclinic = {"S_400", "S_040", "S_004", "S_220", "S_202",
                                                     "S_022", "S_211", "S_121", "S_112", "S_310",
                                                     "S_301", "S_130", "S_103", "S_013", "S_031"};
  static const std::vector<std::string> mono_b = {"S_400", "S_040", "S_004", "S_220", "S_202",
                                                  "S_022", "S_121", "S_301", "S_103"};
  static const std::vector<std::string> mono_c = {"S_400", "S_040", "S_004", "S_220", "S_202",
                                                  "S_022", "S_112", "S_310", "S_130"};
  static const std::vector<std::string> ortho = {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"};
  static const std::vector<std::string> tetra = {"S_400", "S_004", "S_220", "S_202"};
  static const std::vector<std::string> rhombo = {"S_400", "S_004", "S_112", "S_211"};
  static const std::vector<std::string> hexa = {"S_400", "S_004", "S_112"};
  static const std::vector<std::string> cubic = {"S_400", "S_220"};
  switch (strain_option_of_code(code)) {
    case 1: return triclinic;
    case 2: return mono_b;
    case 3: return mono_c;
    case 4: return ortho;
    case 5:
    case 6: return tetra;
    case 7:
    case 8: return rhombo;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13: return hexa;
    case 14:
    case 15: return cubic;
    default: return none;
  }
}

// Zero is kept apart from the minimum of 8, so an unknown code does not look like a short class.
// 15 terms give 30 columns; 3 terms would give 6 and are raised to 8.
int32_t strain_columns_of(int32_t code) {
  const auto n = static_cast<int32_t>(strain_terms_of(code).size());
  return n == 0 ? 0 : std::max<int32_t>(8, 2 * n);
}

// ---- spherical-harmonic size terms ---------------------------------------------------------------------

namespace {
// Indexed by list option minus 1. Options 4 and 5 share 17, 7 and 8 share 19, 10 and 11 share 21,
// so a code does not always identify one option.
constexpr int32_t Size_Codes[11] = {22, 15, 16, 17, 17, 18, 19, 19, 20, 21, 21};
}

// The search runs upward and stops at the first match, so option 5 turned into its code 17 and
// back comes out as option 4.
int32_t size_option_of_code(int32_t code) {
  for (int32_t o = 1; o <= 11; ++o)
    if (Size_Codes[o - 1] == code) return o;
  return 0;
}

// The range test guards the array index; options outside 1 to 11 give 0.
int32_t size_code_of_option(int32_t option) { return option >= 1 && option <= 11 ? Size_Codes[option - 1] : 0; }

// Switches on the code itself, since options that share a code also share their terms. The terms
// take consecutive slots, so the order inside a list counts: reordering one would put headings
// over other values.
const std::vector<std::string>& size_terms_of(int32_t code) {
  static const std::vector<std::string> none;
  static const std::vector<std::string> t22 = {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"};
  static const std::vector<std::string> t15 = {"Y00", "Y22+", "Y22-", "Y20", "Y44+", "Y44-", "Y42+", "Y42-", "Y40"};
  static const std::vector<std::string> t16 = {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63", "Y66+"};
  static const std::vector<std::string> t17 = {"K00", "K41", "K61", "K62", "K81"};
  static const std::vector<std::string> t18 = {"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"};
  static const std::vector<std::string> t19 = {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"};
  static const std::vector<std::string> t20 = {"Y00", "Y20", "Y40", "Y43+", "Y43-"};
  static const std::vector<std::string> t21 = {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"};
  switch (code) {
    case 15: return t15;
    case 16: return t16;
    case 17: return t17;
    case 18: return t18;
    case 19: return t19;
    case 20: return t20;
    case 21: return t21;
    case 22: return t22;
    default: return none;
  }
}

}  // namespace kedlo
