// What the pattern and phase-pattern pages of the Refinement Information dialog share beyond
// the common page mechanics: the signed background kind, the .bgr reader of the points page,
// one-column "Refine All" / "Fix All", grids laid out as value and refine-box pairs, and the
// Laue-class term tables of the shift and size/strain pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kedlo {

// The background kind with its sign, as the editor's dialogs keep it between reading and
// writing (the engine's reading keeps |Nba| and the sign apart; the editor's read and write
// sequences turn one into the other).
int32_t signed_nba_of(int32_t pattern);
void set_signed_nba(int32_t pattern, int32_t nba);

// A background-points file: lines of two numbers (x, y; code 0) or three (x, y, code); blank
// lines, lines beginning with "!" and lines of any other count are skipped. Three numbers on
// any line, or no point at all, choose cubic splines. A file of more points than the model
// holds is marked too_many (and its points beyond the limit dropped). A blank name or a file
// that does not open gives an empty list.
struct BgrImport {
  std::vector<float> x, y, code;
  bool spline = false;
  bool too_many = false;
};
BgrImport read_bgr_file(const std::string& path);

// "Refine All" / "Fix All" on one value column of rows 1..rows: every cell that reads is
// rewritten in "refin" or "fixed" with its box in the next column.
void refine_column(int32_t grid, int32_t col, int32_t rows, bool refine, std::string_view format);

// Gives the grid `count` columns (only when it has another count), reals with the format in
// the odd columns and refine boxes in the even ones, every column editable.
void layout_pairs(int32_t grid, int32_t count, std::string_view format);

// Moves the phase's special-reflection values and codes (every pattern) from after its current
// further parameters to after `furth` of them and sets its last ordinary slot; false, and
// nothing moved, when they would pass the last phase slot.
bool move_special_reflections(int32_t phase, int32_t furth);

// Lay out the term grids of the shift page (1412), the quartic strain sub-page (1402, with list
// 1392 set to the class) and the spherical-harmonic size sub-page (1391, list 1393) for a
// model code: column count, headings, spare pairs blank and read-only. Codes outside their
// tables change nothing.
void Label_Shift_Terms(int32_t mods);
void Label_Strain_Terms(int32_t code);
void Label_Size_Terms(int32_t code);

// ---- Laue-class term tables ----------------------------------------------------------------------

// The general shift formulation: list 1284 option of a ModS code (0 for none) and back, and the
// class's D2 and D4 terms (the D2 terms take slots from 64, the D4 terms from 70).
int32_t shift_option_of_code(int32_t mods);
int32_t shift_code_of_option(int32_t option);
struct ShiftTerms {
  std::vector<std::string> d2, d4;
  int32_t columns = 0;
};
// Empty for a code outside the table.
ShiftTerms shift_terms_of(int32_t mods);

// The quartic strain terms: list 1392 option of a Strain-Model code (0 for none) and back (0
// for the blank entry), and the class's terms (slots from 18).
int32_t strain_option_of_code(int32_t code);
int32_t strain_code_of_option(int32_t option);
const std::vector<std::string>& strain_terms_of(int32_t code);
// Grid 1402 columns for the class: two a term, at least 8.
int32_t strain_columns_of(int32_t code);

// The spherical-harmonic size terms: list 1393 option of a Size-Model code (the first of a
// shared code, 0 for none) and back (0 for the blank entry), and the class's terms (slots from
// 51).
int32_t size_option_of_code(int32_t code);
int32_t size_code_of_option(int32_t option);
const std::vector<std::string>& size_terms_of(int32_t code);

}  // namespace kedlo
