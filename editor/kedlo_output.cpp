// The output dialog (326): how the control file is updated, the optional output files, and
// three tabs: general output (108: pages 332, 340, 335), per-pattern output (327: pages 156,
// 288, 157, 141, 155, 315, 352) and per-phase output (328: pages 350, 250, 318, 317). Each tab
// is served by one routine in the modes "F" (fill), "S" (store) and "M" (a field changed).
// Grids keep what they showed: a column (or row) the user left as filled keeps the model's
// codes, also those the grid has no row for.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "murvlib/murv_messages.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"

namespace kedlo {

namespace res = kit::res;
using namespace dlg;

namespace {

constexpr int32_t Output = 326, General_Tab = 108, Pattern_Tab = 327, Phase_Tab = 328;
constexpr int32_t Max_Columns = kv::NPATT;
// Columns 1 to 7 of the distance grid are fixed; the name columns follow, cations first and then
// anions, so an anion's column number depends on how many cation columns stand before it.
constexpr int32_t Distance_Grid = 1524, Fixed_Columns = 7;

int32_t npatt() { return kv::dims().npatt; }
int32_t nph() { return kv::runc().Nph; }

// The check states each grid was filled with, by (grid, column, row).
std::map<std::tuple<int32_t, int32_t, int32_t>, bool> shown_checks;
// Dialog_Output puts the message here before it calls a page routine in mode "M". value1 is the
// grid, col_left and row_left the cell; the "M" branches read nothing else to learn what changed.
kit::Message last_change;

// Fills a check cell and records what was put there. The handlers that react to the user call
// res::put_cell_check directly, so the record keeps the filled state and their side effects count
// as changes at the OK.
void put_check_cell(int32_t grid, int32_t col, int32_t row, bool on) {
  res::put_cell_check(grid, col, row, on);
  shown_checks[{grid, col, row}] = on;
}

bool cell_checked(int32_t grid, int32_t col, int32_t row) { return res::get_cell_check(grid, col, row); }

// True when a row of the column differs from its record; a cell without a record counts as filled
// unchecked. The store routines skip unchanged columns, since a check can show less than the code
// holds: Hkl = -2 fills row 2, and storing it unconditionally would turn it into 2. The page with
// the grid must be selected first.
bool column_changed(int32_t grid, int32_t col, int32_t rows) {
  for (int32_t r = 1; r <= rows; ++r) {
    auto it = shown_checks.find({grid, col, r});
    const bool was = it != shown_checks.end() && it->second;
    if (cell_checked(grid, col, r) != was) return true;
  }
  return false;
}

bool cell_changed(int32_t grid, int32_t col, int32_t row) {
  auto it = shown_checks.find({grid, col, row});
  return cell_checked(grid, col, row) != (it != shown_checks.end() && it->second);
}

// The row checked when exactly one is, else 0.
int32_t only_row(int32_t grid, int32_t col, int32_t rows) {
  // Two checked rows give 0 just as none does, so a caller reads 0 as "no single choice".
  int32_t found = 0, count = 0;
  for (int32_t r = 1; r <= rows; ++r)
    if (cell_checked(grid, col, r)) {
      found = r;
      ++count;
    }
  return count == 1 ? found : 0;
}

void row_labels(int32_t grid, std::initializer_list<const char*> labels) {
  int32_t r = 1;
  for (const char* l : labels) res::grid_row_label(grid, r++, l);
}

// A column per item up to `columns`: the items after `used` labelled "-" and read-only.
void item_columns(int32_t grid, int32_t columns, int32_t used, const char* word) {
  res::grid_columns(grid, columns);
  for (int32_t c = 1; c <= columns; ++c) {
    res::grid_column_title(grid, c, c <= used ? std::string(word) + " " + std::to_string(c) : "-");
    res::put_column_state(grid, c, c <= used ? kit::FieldState::Enabled : kit::FieldState::ReadOnly);
  }
}

// Checking a row clears the other rows of its column.
void choice_of_one(int32_t grid, int32_t rows) {
  const int32_t col = last_change.col_left, row = last_change.row_left;
  // Unchecking a cell needs no work: the column is then empty, and only_row reads that as 0.
  if (col < 1 || row < 1 || !cell_checked(grid, col, row)) return;
  for (int32_t r = 1; r <= rows; ++r)
    if (r != row) res::put_cell_check(grid, col, r, false);
}

bool some_phase_has_atoms() {
  for (int32_t k = 1; k <= nph(); ++k)
    if (kv::ph(k).Nat > 0) return true;
  return false;
}

// Points to a local of the OK branch of Dialog_Output and is null outside its three "S" calls.
// real_cell and store_phase_tab use it without a test, so neither may run from a fill or a change.
Reader* reader = nullptr;  // the OK's reader while the tabs store

float real_cell(int32_t grid, int32_t col, int32_t row, float current, const char* format, const char* caption) {
  return reader->cell_real(grid, col, row, caption, current, format);
}

}  // namespace

// ---- general tab ----------------------------------------------------------------------------

void Output_General_Page(char mode) {
  // The mode is taken in either case. The cast to unsigned char is needed because toupper is
  // undefined for negative char values.
  const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
  kv::Run_Controls& r = kv::runc();
  const int32_t n = npatt();
  if (m == 'F') {
    res::select_dialog(332);
    res::put_check(1031, r.Sho > 0);
    // Options count from 1 and Mat from 0, so Mat = 2 selects option 3. A Mat outside 0 to 2 has
    // no option here and selects none; the store looks at this case again.
    if (r.Mat >= 0 && r.Mat <= 2) res::put_option(1032, r.Mat + 1);
    item_columns(1514, Max_Columns, n, "Pattern");
    row_labels(1514, {"Reflection list is written before starting cycle", "Corrected profile intensities are written",
                      "Merged reflections list is written", "Cal. and Obs. profile intensities are written",
                      "Cal. and Obs. integrated intensities are written",
                      "List reflec. from second wavelength is written"});
    for (int32_t p = 1; p <= n; ++p) {
      const kv::Pattern_Controls& c = kv::pat(p);
      put_check_cell(1514, p, 1, c.Ls1 == 1);
      // Rows 2 and 4 show only code 1. Ls2 = 4 is shown on page 352 and Ipr = 2 or 3 on page 155,
      // so here those values leave the row unchecked.
      put_check_cell(1514, p, 2, c.Ls2 == 1);
      put_check_cell(1514, p, 3, c.Ls3 == 1);
      put_check_cell(1514, p, 4, c.Ipr == 1);
      // One code fills two rows: Ioc = 1 checks row 5 alone, Ioc = 2 checks rows 5 and 6.
      put_check_cell(1514, p, 5, c.Ioc == 1 || c.Ioc == 2);
      put_check_cell(1514, p, 6, c.Ioc == 2);
    }
    res::select_dialog(340);
    item_columns(1515, Max_Columns, n, "Pattern");
    row_labels(1515, {"Simulation diffraction pattern File"});
    for (int32_t p = 1; p <= n; ++p) {
      if (std::abs(kv::pat(p).Job) < 2) {
        put_check_cell(1515, p, 1, false);
        res::put_column_state(1515, p, kit::FieldState::ReadOnly);
      } else {
        // Dum is one value for the whole run, so each pattern with |Job| of 2 or more shows the
        // same check.
        put_check_cell(1515, p, 1, r.Dum == 1);
      }
    }
    res::select_dialog(335);
    item_columns(1516, Max_Columns, n, "Pattern");
    row_labels(1516, {"Analysis of the goodness of the refinement"});
    for (int32_t p = 1; p <= n; ++p) put_check_cell(1516, p, 1, kv::pat(p).Ana != 0);
  } else if (m == 'S') {
    res::select_dialog(332);
    r.Sho = res::get_check(1031) ? 1 : 0;
    const int32_t option = res::get_option(1032);
    // An out-of-range Mat survives as long as option 1 is what the dialog returns: Mat = 5 with
    // option 1 stays 5, with option 3 it becomes 2. An option of 0 is stored as 0.
    if (!(option == 1 && (r.Mat < 0 || r.Mat > 2))) r.Mat = std::max(0, option - 1);
    for (int32_t p = 1; p <= n; ++p) {
      kv::Pattern_Controls& c = kv::pat(p);
      // All five codes are rewritten together, so one changed row is enough to store the column.
      // Without this skip an untouched pattern with Ls2 = 4 would fall to 0, because row 2 shows
      // it unchecked.
      if (!column_changed(1514, p, 6)) continue;
      c.Ls1 = cell_checked(1514, p, 1) ? 1 : 0;
      c.Ls2 = cell_checked(1514, p, 2) ? 1 : 0;
      c.Ls3 = cell_checked(1514, p, 3) ? 1 : 0;
      c.Ipr = cell_checked(1514, p, 4) ? 1 : 0;
      // Row 6 is asked first because it stands for the higher code; row 5 alone gives 1.
      c.Ioc = cell_checked(1514, p, 6) ? 2 : cell_checked(1514, p, 5) ? 1 : 0;
    }
    res::select_dialog(340);
    for (int32_t p = 1; p <= n; ++p)
      if (std::abs(kv::pat(p).Job) >= 2 && cell_checked(1515, p, 1)) r.Dum = 1;
    res::select_dialog(335);
    // Any nonzero Ana is shown as checked, so an untouched column must be left alone or a value
    // such as 2 would become 1.
    for (int32_t p = 1; p <= n; ++p)
      if (column_changed(1516, p, 1)) kv::pat(p).Ana = cell_checked(1516, p, 1) ? 1 : 0;
  } else if (m == 'M') {
    // Grid 1514, rows 5 and 6 of a pattern: row 6 needs row 5.
    res::select_dialog(332);
    const int32_t col = last_change.col_left, row = last_change.row_left;
    // Changes of grid 1515 are sent here too and need no reaction.
    if (last_change.value1 != 1514 || col < 1) return;
    // The two rows are kept consistent in both directions. The store tests row 6 first, so a row 6
    // left checked without row 5 would still write Ioc = 2.
    if (row == 5 && !cell_checked(1514, col, 5)) res::put_cell_check(1514, col, 6, false);
    if (row == 6 && cell_checked(1514, col, 6)) res::put_cell_check(1514, col, 5, true);
  }
}

// ---- pattern tab ----------------------------------------------------------------------------

namespace {

// A grid in which a column holds at most one check. The table gives the page to select and the
// number of rows to clear; `rows` must agree with the labels set in fill_pattern_tab and the row
// counts used in store_pattern_tab.
struct ChoiceGrid {
  int32_t page, grid, rows;
};
constexpr ChoiceGrid Choice_Grids[] = {{156, 1517, 2}, {288, 1518, 4}, {157, 1519, 5}, {141, 1520, 5}, {155, 1521, 2}};

// Columns 2 and 3 are the lower and upper end of the range; column 1 is the check that opens them.
void range_row_state(int32_t grid, int32_t row, bool on) {
  for (int32_t col : {2, 3}) res::put_cell_state(grid, col, row, on ? kit::FieldState::Enabled : kit::FieldState::ReadOnly);
}

// Here patterns are rows, not columns. At least four rows are laid out: with 2 patterns, rows 3
// and 4 get a blank label and are read-only.
void range_rows(int32_t grid) {
  const int32_t rows = std::max(npatt(), 4);
  res::grid_rows(grid, rows);
  for (int32_t r = 1; r <= rows; ++r) {
    res::grid_row_label(grid, r, r <= npatt() ? "Pattern " + std::to_string(r) : " ");
    if (r > npatt())
      for (int32_t col = 1; col <= 3; ++col) res::put_cell_state(grid, col, r, kit::FieldState::ReadOnly);
  }
}

// Grids 1525 and 1526 both show the same pair of model fields for a pattern, so a range stored
// from one is also the range of the other.
void show_range(int32_t grid, int32_t p) {
  res::put_cell_real(grid, 2, p, kv::pat(p).Range_Low, "f10.3");
  res::put_cell_real(grid, 3, p, kv::pat(p).Range_High, "f10.3");
}

}  // namespace

namespace {

// The pattern tab filled from the model for the n patterns.
void fill_pattern_tab(int32_t n) {
  for (const ChoiceGrid& g : Choice_Grids) {
    res::select_dialog(g.page);
    item_columns(g.grid, Max_Columns, n, "Pattern");
  }
  res::select_dialog(156);
  row_labels(1517, {"Background File", "Difference pattern File"});
  res::select_dialog(288);
  row_labels(1518, {"CAMBRIDGE", "SHELX (hkl, ins)", "ORVAST (fou, inp)", "NELVIN (fou,inp)"});
  res::select_dialog(157);
  row_labels(1519, {"Code, h,k,l,mult,d,2TH,FWHM, I_o, I_c, (I_o - I_c)", "h,k,l,mult,sin_TH/Lambda,2TH, FWHM,F**2,Sigm(F**2)",
                    "h,k,l,mult,F_real,F_imag,2Theta,Intensity", "h,k,l,F**2,Sigma(F**2)",
                    "h,k,l,mult,F_calc,T_hkl,d_hkl,Q_hkl"});
  res::select_dialog(141);
  row_labels(1520, {"TAVIMORE", "TAVIMORE+IGOR", "TAVIMORE+KALEINDAGRAPH", "PICSURE, XVGR", "XGRACE"});
  res::select_dialog(155);
  row_labels(1521, {"Calculate Profile for each Phase", "Calculate Profile + Backgrounf for each Phase"});
  for (int32_t p = 1; p <= n; ++p) {
    const kv::Pattern_Controls& c = kv::pat(p);
    res::select_dialog(156);
    // Ppl 2 and 3 stand on rows 1 and 2; with any other value both rows stay unchecked. Grid 1521
    // uses the same shift for Ipr, whose value 1 belongs to the general tab.
    for (int32_t r = 1; r <= 2; ++r) put_check_cell(1517, p, r, c.Ppl == r + 1);
    res::select_dialog(288);
    for (int32_t r = 1; r <= 4; ++r) put_check_cell(1518, p, r, c.Fou == r);
    res::select_dialog(157);
    // The sign of Hkl is not shown. It survives the OK only while the column is untouched, since
    // the store writes the plain row number.
    for (int32_t r = 1; r <= 5; ++r) put_check_cell(1519, p, r, std::abs(c.Hkl) == r);
    // A row label is shared by all columns, so one pattern that meets the condition renames row 1
    // for the whole grid.
    if (std::abs(c.Hkl) == 1 && std::abs(c.Job) > 1) res::grid_row_label(1519, 1, "h,k,l,mult,I_calc,2TH,d_hkl");
    res::select_dialog(141);
    // Prf = -3 shares row 1 with Prf = 1; store_pattern_tab keeps the -3 unless the user changes
    // the column.
    for (int32_t r = 1; r <= 5; ++r) put_check_cell(1520, p, r, c.Prf == r || (r == 1 && c.Prf == -3));
    res::select_dialog(155);
    for (int32_t r = 1; r <= 2; ++r) put_check_cell(1521, p, r, c.Ipr == r + 1);
  }
  res::select_dialog(315);
  range_rows(1525);
  for (int32_t p = 1; p <= n; ++p) {
    // Rpa belongs to the run, so all pattern rows are on or off together, unlike page 352 below,
    // where Ls2 is kept per pattern. Where the check is off the range cells stay empty, which
    // pattern_tab_changed later uses to tell that they still need filling.
    const bool on = kv::runc().Rpa == 2;
    put_check_cell(1525, 1, p, on);
    if (on) show_range(1525, p);
    else range_row_state(1525, p, false);
  }
  res::select_dialog(352);
  range_rows(1526);
  for (int32_t p = 1; p <= n; ++p) {
    const bool on = kv::pat(p).Ls2 == 4;
    put_check_cell(1526, 1, p, on);
    if (on) show_range(1526, p);
    else range_row_state(1526, p, false);
  }
}

// The pattern tab stored into the model.
void store_pattern_tab(int32_t n) {
  for (int32_t p = 1; p <= n; ++p) {
    kv::Pattern_Controls& c = kv::pat(p);
    res::select_dialog(156);
    if (column_changed(1517, p, 2)) {
      const int32_t row = only_row(1517, p, 2);
      // The reverse of the fill: row 1 gives 2, row 2 gives 3, and an emptied column gives 0.
      c.Ppl = row == 0 ? 0 : row + 1;
    }
    res::select_dialog(288);
    // For Fou, Hkl and Prf the row number is the code itself, with 0 for no choice.
    if (column_changed(1518, p, 4)) c.Fou = only_row(1518, p, 4);
    res::select_dialog(157);
    if (column_changed(1519, p, 5)) c.Hkl = only_row(1519, p, 5);
    res::select_dialog(141);
    if (column_changed(1520, p, 5)) c.Prf = only_row(1520, p, 5);
    res::select_dialog(155);
    if (column_changed(1521, p, 2)) {
      const int32_t row = only_row(1521, p, 2);
      if (row != 0) {
        c.Ipr = row + 1;
      } else {
        // Cleared: the general page's row decides (0 or 1), not the profile kind it had.
        res::select_dialog(332);
        c.Ipr = cell_checked(1514, p, 4) ? 1 : 0;
      }
    }
  }
  res::select_dialog(315);
  bool any = false;
  // One checked row is enough, since a click on column 1 sets the rows of all patterns alike.
  for (int32_t p = 1; p <= n; ++p) any = any || cell_checked(1525, 1, p);
  if (any) {
    // Dialog_Output set Rpa to 0 before the tabs store, so without a check here it stays 0. The
    // boxes 1019 and 1020 are applied after this and replace the 2 with 1 or -1.
    kv::runc().Rpa = 2;
    for (int32_t p = 1; p <= n; ++p) {
      kv::pat(p).Range_Low = real_cell(1525, 2, p, kv::pat(p).Range_Low, "f10.3", "TH_min");
      kv::pat(p).Range_High = real_cell(1525, 3, p, kv::pat(p).Range_High, "f10.3", "TH_max");
    }
  }
  res::select_dialog(352);
  for (int32_t p = 1; p <= n; ++p) {
    kv::Pattern_Controls& c = kv::pat(p);
    if (cell_checked(1526, 1, p)) {
      // The general page has been stored by now and may have written 0 or 1 into Ls2. The plot's
      // code 4 has to come later to hold, which is why the pages are stored in this order.
      c.Ls2 = 4;
      c.Range_Low = real_cell(1526, 2, p, c.Range_Low, "f10.3", "TH_min");
      c.Range_High = real_cell(1526, 3, p, c.Range_High, "f10.3", "TH_max");
    } else if (cell_changed(1526, 1, p)) {
      // The plot given up: the general page's row decides.
      res::select_dialog(332);
      c.Ls2 = cell_checked(1514, p, 2) ? 1 : 0;
      // The loop goes on to read grid 1526 for the next pattern, so its page must be selected
      // again after the look at page 332.
      res::select_dialog(352);
    }
  }
}

// A change of a cell of the pattern tab: one choice per column, and the range rows.
void pattern_tab_changed(int32_t n) {
  const int32_t grid = last_change.value1;
  for (const ChoiceGrid& g : Choice_Grids)
    if (g.grid == grid) {
      res::select_dialog(g.page);
      choice_of_one(grid, g.rows);
    }
  const int32_t row = last_change.row_left;
  if (grid == 1525 && last_change.col_left == 1) {
    res::select_dialog(315);
    const bool on = cell_checked(1525, 1, row);
    // Rpa is a single value, so a click on one pattern's row switches the rows of all patterns.
    for (int32_t p = 1; p <= n; ++p) {
      res::put_cell_check(1525, 1, p, on);
      range_row_state(1525, p, on);
      // Only an empty cell is filled from the model: a range typed before the check was taken off
      // and set again is kept.
      if (on && res::get_cell_text(1525, 2, p).empty()) show_range(1525, p);
    }
  } else if (grid == 1526 && last_change.col_left == 1 && row >= 1 && row <= n) {
    res::select_dialog(352);
    const bool on = cell_checked(1526, 1, row);
    range_row_state(1526, row, on);
    if (on && res::get_cell_text(1526, 2, row).empty()) show_range(1526, row);
  }
}

}  // namespace

void Output_Pattern_Page(char mode) {
  const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
  const int32_t n = npatt();
  if (m == 'F') {
    fill_pattern_tab(n);
  } else if (m == 'S') {
    store_pattern_tab(n);
  } else if (m == 'M') {
    pattern_tab_changed(n);
  }
}

// ---- phase tab ------------------------------------------------------------------------------

namespace {

// The name columns the distance grid has now, which is the largest count among the phases and not
// the count of one phase. Layout_Distance_Grid alone sets them. With 2 cations and 1 anion,
// columns 8 and 9 are cations, 10 is the anion and last_column() is 10.
int32_t max_cations = 0, max_anions = 0;

// One phase's row of the distance grid, held outside the grid while its columns are rebuilt.
struct DistanceRow {
  bool gc = false, bvs = false;
  // -1 means "nothing entered" and leaves the cell as it is. The tests against -0.0001 let a real
  // 0 through, which is a value to show.
  float d1 = -1, d2 = -1, tol = -1;
  int32_t nc = 0, na = 0;
  std::vector<std::string> cations, anions;
};

std::string cell_text(int32_t grid, int32_t col, int32_t row) {
  std::string t = res::get_cell_text(grid, col, row);
  // Also right for a cell of blanks only: find_last_not_of gives npos, npos + 1 wraps to 0, and
  // the whole text is erased.
  t.erase(t.find_last_not_of(' ') + 1);
  t.erase(0, std::min(t.find_first_not_of(' '), t.size()));
  return t;
}

void row_cells_state(int32_t row, int32_t from, int32_t to, bool on) {
  for (int32_t col = from; col <= to; ++col)
    res::put_cell_state(Distance_Grid, col, row, on ? kit::FieldState::Enabled : kit::FieldState::ReadOnly);
}

int32_t last_column() { return Fixed_Columns + max_cations + max_anions; }

// Writes a row and sets which of its cells can be edited. The checks go in without a record, so
// laying the grid out again does not hide a change from cell_changed.
void put_distance_row(int32_t row, const DistanceRow& d) {
  res::put_cell_check(Distance_Grid, 1, row, d.gc);
  res::put_cell_check(Distance_Grid, 4, row, d.bvs);
  if ((d.gc || d.bvs) && d.d1 >= -0.0001f) res::put_cell_real(Distance_Grid, 2, row, d.d1, "f8.4");
  if ((d.gc || d.bvs) && d.d2 >= -0.0001f) res::put_cell_real(Distance_Grid, 3, row, d.d2, "f8.4");
  row_cells_state(row, 2, 3, d.gc || d.bvs);
  if (d.bvs) {
    res::put_cell_integer(Distance_Grid, 5, row, d.nc);
    res::put_cell_integer(Distance_Grid, 6, row, d.na);
    // The tolerance is shown only when there is at least one ion for it to apply to.
    if (d.nc + d.na >= 1 && d.tol >= -0.0001f) res::put_cell_real(Distance_Grid, 7, row, d.tol, "f8.3");
    row_cells_state(row, 5, 7, true);
    // The grid is as wide as the phase with the most ions needs. With 3 cation columns and nc = 1,
    // column 8 is open while 9 and 10 are blanked and read-only.
    for (int32_t k = 1; k <= max_cations; ++k) {
      const bool used = k <= d.nc;
      // After the count was raised there are fewer names than nc; the new cells open empty.
      res::put_cell_text(Distance_Grid, Fixed_Columns + k, row,
                         used && k <= std::ssize(d.cations) ? d.cations[std::size_t(k - 1)] : "");
      row_cells_state(row, Fixed_Columns + k, Fixed_Columns + k, used);
    }
    for (int32_t k = 1; k <= max_anions; ++k) {
      const bool used = k <= d.na;
      const int32_t col = Fixed_Columns + max_cations + k;
      res::put_cell_text(Distance_Grid, col, row, used && k <= std::ssize(d.anions) ? d.anions[std::size_t(k - 1)] : "");
      row_cells_state(row, col, col, used);
    }
  } else {
    // Closes the ion columns without erasing them.
    row_cells_state(row, 5, last_column(), false);
  }
}

DistanceRow read_distance_row(int32_t row) {
  DistanceRow d;
  d.gc = res::get_cell_check(Distance_Grid, 1, row);
  d.bvs = res::get_cell_check(Distance_Grid, 4, row);
  // An empty cell and one that does not read both become -1, so a rebuilt grid does not show a 0
  // that nobody typed.
  auto real_or_unset = [&](int32_t col) {
    if (cell_text(Distance_Grid, col, row).empty()) return -1.0f;
    const double v = res::get_cell_real(Distance_Grid, col, row);
    return res::last_error() == res::no_error ? static_cast<float>(v) : -1.0f;
  };
  if (d.gc || d.bvs) {
    d.d1 = real_or_unset(2);
    d.d2 = real_or_unset(3);
  }
  if (d.bvs) {
    d.nc = std::clamp(res::get_cell_integer(Distance_Grid, 5, row), 0, kv::N_BV_IONS);
    d.na = std::clamp(res::get_cell_integer(Distance_Grid, 6, row), 0, kv::N_BV_IONS);
    if (d.nc + d.na >= 1) d.tol = real_or_unset(7);
    // The typed count can be ahead of the layout. With nc = 3 but only 2 cation columns, the third
    // read would land on column 10, which holds an anion, so the loop stops at the columns that
    // exist.
    for (int32_t k = 1; k <= std::min(d.nc, max_cations); ++k) d.cations.push_back(cell_text(Distance_Grid, Fixed_Columns + k, row));
    for (int32_t k = 1; k <= std::min(d.na, max_anions); ++k)
      d.anions.push_back(cell_text(Distance_Grid, Fixed_Columns + max_cations + k, row));
  }
  return d;
}

}  // namespace

// Rebuilds the distance grid for the given numbers of name columns. In mode "ini" it leaves the
// rows for the caller to fill; in any other mode it carries the user's entries over through
// read_distance_row and put_distance_row. Page 318 must be selected.
void Layout_Distance_Grid(int32_t cations, int32_t anions, int32_t phases, const std::string& mode) {
  const int32_t rows = std::max(phases, 3);
  std::vector<DistanceRow> kept;
  if (mode != "ini")
    for (int32_t r = 1; r <= phases; ++r) kept.push_back(read_distance_row(r));
  // The rows must be read before these two change, because the reads find the anions through the
  // old cation count. Going from 2 to 3 cations moves the first anion from column 10 to 11.
  max_cations = std::clamp(cations, 0, kv::N_BV_IONS);
  max_anions = std::clamp(anions, 0, kv::N_BV_IONS);
  const int32_t columns = last_column();
  // New name columns are text columns, and a kind change clears them: the values are put back.
  res::grid_columns(Distance_Grid, columns);
  res::grid_rows(Distance_Grid, rows);
  for (int32_t col = Fixed_Columns + 1; col <= columns; ++col) {
    res::grid_column_kind(Distance_Grid, col, kit::ControlKind::Edit);
    res::grid_column_title(Distance_Grid, col, col <= Fixed_Columns + max_cations ? "Cation" : "Anion");
    for (int32_t r = 1; r <= rows; ++r) res::put_cell_text(Distance_Grid, col, r, "");
  }
  for (int32_t r = 1; r <= rows; ++r) {
    res::grid_row_label(Distance_Grid, r, r <= phases ? "Phase " + std::to_string(r) : " ");
    if (r > phases) row_cells_state(r, 1, columns, false);
  }
  // `kept` is empty in mode "ini", so nothing is written then.
  for (int32_t r = 1; r <= std::ssize(kept); ++r) put_distance_row(r, kept[std::size_t(r - 1)]);
}

namespace {

// The phase tab filled from the model for the n phases (the atom rows when a phase has atoms).
void fill_phase_tab(int32_t n, bool atoms) {
  res::select_dialog(350);
  item_columns(1523, kv::NPHT, n, "Phase");
  row_labels(1523, {"SCHAKAL Format", "STRUPLO Format"});
  for (int32_t k = 1; k <= n; ++k) {
    // Jvi is shared by two grids: 1 and 2 are rows here, 11 is the check on page 250.
    put_check_cell(1523, k, 1, kv::ph(k).Jvi == 1);
    put_check_cell(1523, k, 2, kv::ph(k).Jvi == 2);
  }
  res::select_dialog(250);
  item_columns(1513, kv::NPHT, n, "Phase");
  row_labels(1513, {"Overlapped peaks"});
  for (int32_t k = 1; k <= n; ++k) put_check_cell(1513, k, 1, kv::ph(k).Jvi == 11);
  if (atoms) {
    res::select_dialog(318);
    int32_t nc = 0, na = 0;
    // The phase with the most names decides the number of columns for all phases.
    for (int32_t k = 1; k <= n; ++k) {
      nc = std::max(nc, kv::ph(k).N_cations);
      na = std::max(na, kv::ph(k).N_anions);
    }
    Layout_Distance_Grid(nc, na, n, "ini");
    for (int32_t k = 1; k <= n; ++k) {
      const kv::Phase_Controls& p = kv::ph(k);
      DistanceRow d;
      d.gc = p.Jdi == 3;
      d.bvs = p.Bvs_Flag.trimmed() == "BVS";
      // These two calls record the states that cell_changed compares at the OK; put_distance_row
      // writes the same cells again without a record. Both checks can be on at once, with Jdi = 3
      // and the flag "BVS".
      put_check_cell(Distance_Grid, 1, k, d.gc);
      put_check_cell(Distance_Grid, 4, k, p.Jdi == 4 || d.bvs);
      d.bvs = p.Jdi == 4 || d.bvs;
      const bool distances = p.Jdi == 3 || p.Jdi == 4;
      if (distances) {
        d.d1 = p.Max_dst_dist;
        d.d2 = p.Max_dst_angles;
      }
      if (p.Bvs_Flag.trimmed() == "BVS") {
        d.nc = std::clamp(p.N_cations, 0, kv::N_BV_IONS);
        d.na = std::clamp(p.N_anions, 0, kv::N_BV_IONS);
        d.tol = p.Tolerance;
        for (int32_t i = 1; i <= d.nc; ++i) d.cations.emplace_back(p.Bvs_Names_A(i).trimmed());
        for (int32_t i = 1; i <= d.na; ++i) d.anions.emplace_back(p.Bvs_Names_B(i).trimmed());
      } else {
        // Jdi = 4 without the flag has no ion data to show, so the row is written as if the check
        // were off.
        d.bvs = false;
      }
      put_distance_row(k, d);
      // put_distance_row has just cleared this check when Jdi is 4 without the flag, so it is set
      // again to match the recorded state.
      res::put_cell_check(Distance_Grid, 4, k, p.Jdi == 4 || p.Bvs_Flag.trimmed() == "BVS");
      // The flag alone made put_distance_row open columns 2 and 3; they stay open only where Jdi
      // says that distances are in use.
      row_cells_state(k, 2, 3, distances);
      if (!distances) {
        res::put_cell_text(Distance_Grid, 2, k, "");
        res::put_cell_text(Distance_Grid, 3, k, "");
      }
    }
    res::select_dialog(317);
    item_columns(1522, std::max(n, 10), n, "Phase");
    row_labels(1522, {"Atoms within a primitive cell for magnetic phase", "Magnetic phase information for MOMENT program",
                      "Atoms inside a conventional cell"});
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t jdi = kv::ph(k).Jdi;
      put_check_cell(1522, k, 1, jdi == 1);
      put_check_cell(1522, k, 2, jdi == -1);
      put_check_cell(1522, k, 3, jdi == 2);
      // Jdi holds one choice. A phase whose Jdi is already used by the distance grid gets a closed
      // column here.
      if (jdi == 3 || jdi == 4) {
        res::grid_column_title(1522, k, "-");
        res::put_column_state(1522, k, kit::FieldState::ReadOnly);
      }
    }
  }
}

// The phase tab stored into the model.
void store_phase_tab(int32_t n, bool atoms) {
  for (int32_t k = 1; k <= n; ++k) {
    kv::Phase_Controls& p = kv::ph(k);
    res::select_dialog(350);
    const bool sch_changed = column_changed(1523, k, 2);
    const int32_t row = only_row(1523, k, 2);
    res::select_dialog(250);
    // Page 250 counts only for phases with Jbt = 2; for others its check is neither compared nor
    // stored.
    const bool int_changed = p.Jbt == 2 && column_changed(1513, k, 1);
    const bool overlapped = p.Jbt == 2 && cell_checked(1513, k, 1);
    // Both grids write this one field and the overlapped peaks win: with 1513 checked the result
    // is 11 whatever row is chosen in 1523, otherwise it is the row, 1 or 2, or 0 for none. With
    // neither grid touched the old code stays.
    if (sch_changed || int_changed) p.Jvi = overlapped ? 11 : row;
    if (atoms) {
      res::select_dialog(318);
      const bool gc = cell_checked(Distance_Grid, 1, k), bvs = cell_checked(Distance_Grid, 4, k);
      // Jdi is rewritten only after a change, so a phase with Jdi = 1, 2 or -1 from page 317 is
      // not reset here. With both checks on, Jdi becomes 3 and the flag alone carries the second
      // choice.
      if (cell_changed(Distance_Grid, 1, k) || cell_changed(Distance_Grid, 4, k)) {
        p.Jdi = gc ? 3 : bvs ? 4 : 0;
        p.Bvs_Flag = bvs ? "BVS" : "";
      }
      if (gc || bvs) {
        p.Max_dst_dist = std::max(0.0f, real_cell(Distance_Grid, 2, k, p.Max_dst_dist, "f8.4", "Max. Distance"));
        p.Max_dst_angles =
            std::max(0.0f, real_cell(Distance_Grid, 3, k, p.Max_dst_angles, "f8.4", "Max. Distance (Angle)"));
      }
      if (bvs) {
        const int32_t nc = res::get_cell_integer(Distance_Grid, 5, k);
        // The error state is taken right after its own read, before the read of the next cell can
        // replace it.
        const bool nc_bad = res::last_error() != res::no_error;
        const int32_t na = res::get_cell_integer(Distance_Grid, 6, k);
        const bool na_bad = res::last_error() != res::no_error;
        // An empty count is accepted and stored as 0; only text that does not read as a number is
        // reported.
        if ((nc_bad && !cell_text(Distance_Grid, 5, k).empty()) || (na_bad && !cell_text(Distance_Grid, 6, k).empty()))
          reader->fail("\"N. Cations\" and \"N. Anions\" of phase " + std::to_string(k) + " take 0 to 16");
        p.N_cations = std::clamp(nc_bad ? 0 : nc, 0, kv::N_BV_IONS);
        p.N_anions = std::clamp(na_bad ? 0 : na, 0, kv::N_BV_IONS);
        if (p.N_cations + p.N_anions >= 1)
          p.Tolerance = std::max(0.0f, real_cell(Distance_Grid, 7, k, p.Tolerance, "f8.3", "(%) Tolerance"));
        // A count larger than the columns laid out gives empty names for the rest, so no anion
        // cell is read as a cation.
        for (int32_t i = 1; i <= p.N_cations; ++i)
          p.Bvs_Names_A(i) = i <= max_cations ? cell_text(Distance_Grid, Fixed_Columns + i, k) : "";
        for (int32_t i = 1; i <= p.N_anions; ++i)
          p.Bvs_Names_B(i) = i <= max_anions ? cell_text(Distance_Grid, Fixed_Columns + max_cations + i, k) : "";
      }
      res::select_dialog(317);
      // Comes after the distance grid, so a changed choice here has the last word on Jdi.
      if (column_changed(1522, k, 3)) {
        // Indexed by the checked row: row 1 gives 1, row 2 gives -1, row 3 gives 2. Entry 0 only
        // fills the place of "no row".
        static constexpr int32_t jdi_of_row[] = {0, 1, -1, 2};
        const int32_t r = only_row(1522, k, 3);
        // With no row checked, only the codes this grid owns are reset; a 3 or 4 from the distance
        // grid stays.
        if (r != 0) p.Jdi = jdi_of_row[r];
        else if (p.Jdi == 1 || p.Jdi == -1 || p.Jdi == 2) p.Jdi = 0;
      }
    }
    if (p.Jvi != 0 || p.Jdi != 0) p.More = 1;
  }
}

// A change of a cell of the phase tab: one choice per column.
void phase_tab_changed(int32_t n) {
  const int32_t grid = last_change.value1, col = last_change.col_left, row = last_change.row_left;
  if (grid == 1522) {
    res::select_dialog(317);
    choice_of_one(1522, 3);
  } else if (grid == 1523) {
    res::select_dialog(350);
    choice_of_one(1523, 2);
  } else if (grid == Distance_Grid && row >= 1 && row <= n) {
    res::select_dialog(318);
    const bool gc = cell_checked(Distance_Grid, 1, row), bvs = cell_checked(Distance_Grid, 4, row);
    if (col == 1) {
      // Columns 2 and 3 serve both checks, so they close only when neither is left on.
      row_cells_state(row, 2, 3, gc || bvs);
    } else if (col == 4) {
      if (bvs) {
        row_cells_state(row, 2, 3, true);
        // Only the counts and the tolerance open here. The name cells open when a count is
        // entered, through the new layout below.
        row_cells_state(row, 5, 7, true);
      } else {
        row_cells_state(row, 5, last_column(), false);
        row_cells_state(row, 2, 3, gc);
      }
    } else if (col == 5 || col == 6) {
      int32_t largest = 0;
      for (int32_t k = 1; k <= n; ++k) {
        // The new width comes from all phases, not just the edited row: counts of 2 and 4 give 4
        // columns, and lowering the 4 to 1 gives 2. Cells that do not read are passed over.
        const int32_t v = res::get_cell_integer(Distance_Grid, col, k);
        if (res::last_error() == res::no_error) largest = std::max(largest, v);
      }
      largest = std::clamp(largest, 0, kv::N_BV_IONS);
      // Only the kind whose count was edited gets a new width; the other keeps its present one.
      Layout_Distance_Grid(col == 5 ? largest : max_cations, col == 6 ? largest : max_anions, n, "modify");
    }
  }
}

}  // namespace

void Output_Phase_Page(char mode) {
  const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
  const int32_t n = nph();
  const bool atoms = some_phase_has_atoms();
  if (m == 'F') {
    fill_phase_tab(n, atoms);
  } else if (m == 'S') {
    store_phase_tab(n, atoms);
  } else if (m == 'M') {
    phase_tab_changed(n);
  }
}

// ---- the dialog ---------------------------------------------------------------------------------

namespace {

void sav_tab_state() {
  const int32_t sel = res::selected_dialog();
  res::select_dialog(Output);
  // The boxes 1019 and 1020 and page 315, the sixth of the pattern tab, all set Rpa, so that page
  // is open only while both boxes are off.
  const bool free = !res::get_check(1019) && !res::get_check(1020);
  res::select_dialog(Pattern_Tab);
  res::put_tab_page_state(1552, 6, free);
  res::select_dialog(sel);
}

// The classic one-pattern layout: a leading "COMM" (after blanks) marks it.
void classic_layout(bool on) {
  kv::Run_Controls& r = kv::runc();
  std::string t(r.Pcr_Title.view());
  const std::size_t b = t.find_first_not_of(' ');
  const bool marked = b != std::string::npos && t.compare(b, 4, "COMM") == 0;
  r.Old_Format_Flag = on;
  if (on && !marked) {
    // The mark takes five characters and the title is held to 150, so a title of 148 loses its
    // last three.
    std::string title = "COMM " + t;
    if (title.size() > 150) title.resize(150);
    r.Pcr_Title = title;
  } else if (!on && marked) {
    // Removes the leading blanks, the mark and the one character after it: in "  COMM Test" b is
    // 2, and the text from position 7, "Test", remains. A title with nothing after the mark
    // becomes empty.
    r.Pcr_Title = b + 5 < t.size() ? t.substr(b + 5) : "";
  }
}

}  // namespace

// Fills all three tabs before the dialog starts, then runs its own message loop. Changes in the
// loop touch only the dialog's fields; the model is written on OK alone, so leaving any other way
// needs no undo.
void Dialog_Output() {
  kv::Run_Controls& r = kv::runc();
  // Records of an earlier opening would make untouched cells look changed.
  shown_checks.clear();
  res::load_dialog(Output);
  res::put_option(1016, r.Pcr == 1 ? 1 : 2);
  // The classic layout can be chosen only with at most one pattern; with more, the box is disabled
  // and the OK turns the layout off.
  const bool layout_box = npatt() <= 1;
  if (!layout_box) enable(1299, false);
  else res::put_check(1299, r.Old_Format_Flag);
  // Rpa = 2 checks neither box; it shows on page 315.
  res::put_check(1020, r.Rpa < 0);
  res::put_check(1019, r.Rpa == 1);
  res::put_check(1018, r.Sym > 0);
  Output_General_Page('F');
  res::select_dialog(Pattern_Tab);
  if (std::abs(r.Rpa) == 1) res::put_tab_page_state(1552, 6, false);
  Output_Pattern_Page('F');
  res::select_dialog(Phase_Tab);
  bool atoms = some_phase_has_atoms(), jbt2 = false;
  for (int32_t k = 1; k <= nph(); ++k) jbt2 = jbt2 || kv::ph(k).Jbt == 2;
  // fill_phase_tab leaves the distance and magnetic pages unfilled when no phase has atoms, so
  // they must not be reachable.
  if (!atoms) {
    res::put_tab_page_state(1553, 3, false);
    res::put_tab_page_state(1553, 4, false);
  }
  if (!jbt2) res::put_tab_page_state(1553, 2, false);
  Output_Phase_Page('F');
  res::select_dialog(Output);
  start_dialog(Output);
  while (true) {
    const kit::Message m = res::wait_message();
    // A field changed in place, or a text cell of a grid left (its cell is the one left).
    const bool grid_left = m.kind == kit::MsgKind::FieldChanged && m.col_left > 0;
    if (m.kind == kit::MsgKind::FieldChanged && (m.value1 == m.value2 || grid_left)) {
      last_change = m;
      const int32_t id = m.value1;
      if (id == 1019 || id == 1020) {
        res::select_dialog(Output);
        // At most one of the two boxes is on, but both may be off.
        if (res::get_check(id)) res::put_check(id == 1019 ? 1020 : 1019, false);
        sav_tab_state();
      } else if (id == 1514 || id == 1515) {
        Output_General_Page('M');
      } else if ((id >= 1517 && id <= 1521) || id == 1525 || id == 1526) {
        Output_Pattern_Page('M');
      } else if (id == 1513 || (id >= 1522 && id <= 1524)) {
        Output_Phase_Page('M');
      }
      // The page routines leave one of their own pages selected.
      res::select_dialog(Output);
    } else if (is_button(m, 9)) {
      help("dialog_output.htm");
      const int32_t tab = res::current_tab(1550);
      help(tab == 1 ? "dialog_outputgeneral.htm" : tab == 2 ? "dialog_outputpattern.htm" : "dialog_outputphase.htm");
    } else if (is_button(m, 1)) {
      // The model is saved first: a value that does not read gives the model back as it was.
      const kv::Run_Controls saved_run = r;
      // The whole lists are copied because the tabs write into the model as they read, so some
      // phases may already be changed when a later cell fails.
      std::vector<kv::Pattern_Controls> saved_patterns = kv::model().Patterns;
      std::vector<kv::Phase_Controls> saved_phases = kv::model().Phases;
      Reader rd;
      reader = &rd;
      // Must come before the tabs: page 315 only ever sets 2, and an old 1 or -1 would otherwise
      // outlive its cleared box.
      r.Rpa = 0;
      // The general page goes first, as the pattern tab overrides its Ls2 and Ipr where a plot or
      // profile is chosen.
      Output_General_Page('S');
      Output_Pattern_Page('S');
      Output_Phase_Page('S');
      reader = nullptr;
      res::select_dialog(Output);
      if (!rd.report()) {
        r = saved_run;
        kv::model().Patterns = saved_patterns;
        kv::model().Phases = saved_phases;
        res::select_dialog(Output);
        // The dialog stays open with the user's entries, so the wrong value can be corrected.
        continue;
      }
      r.Pcr = res::get_option(1016) == 2 ? 2 : 1;
      if (layout_box) {
        // Called also when the box was on and stays on, which puts the mark back if the title lost
        // it. When it was off and stays off the title is not touched.
        if (res::get_check(1299) != r.Old_Format_Flag || res::get_check(1299)) classic_layout(res::get_check(1299));
      } else {
        classic_layout(false);
      }
      // Applied after the tabs, so a box wins over the 2 that page 315 may have stored.
      if (res::get_check(1019)) r.Rpa = 1;
      if (res::get_check(1020)) r.Rpa = -1;
      r.Sym = res::get_check(1018) ? 1 : 0;
      mark_edited();
      break;
    }
    if (dialog_closed(Output, m)) break;
  }
  finish_dialog(Output);
}

}  // namespace kedlo
