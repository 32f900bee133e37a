// The symmetry dialog of a phase (148): the space-group symbol and how the phase's symmetry
// reaches the refinement program — generated from the symbol, typed as operators with their
// magnetic and displacement matrices, or typed as operators with the basis functions of the
// irreducible representations — and the time-reversal signs of the nuclear-and-magnetic kinds.
// The pages work on copies; only OK writes the control-file model, rebuilding the phase's
// symmetry lines in the order the control-file reader takes them.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_messages.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "runtime/format.h"
#include "runtime/fstr.h"

namespace kedlo {

namespace res = kit::res;
using namespace dlg;

namespace {

// Dialog numbers come first and go to `select_dialog`; the others number the tab control, fields
// and grids, and `field_changed` compares them with a message's `value1` and `value2`.
constexpr int32_t Symmetry = 148, Operators_Page = 145, Rotations_Page = 149, Irreps_Page = 150, Tabs = 1216;
constexpr int32_t Symbol = 1233, Automatic = 1246, Source_List = 1236;
constexpr int32_t Laue_List = 1235, Centric = 1238, Op_Count = 1234, Op_Grid = 1237, Inversion_TR = 1248;
constexpr int32_t Mag_Count = 1240, Mag_Grid = 1241, Dep_Count = 1249, Dep_Grid = 1242;
constexpr int32_t Bas_Count = 1251, Ci_Grid = 1244, Irrep_Count = 1250, Complex = 1252, Bas_Grid = 1243;
// Rows the resources give each grid.
constexpr int32_t Op_Rows = 24, Matrix_Rows = 100, Basis_Rows = 200, Ci_Rows = 9;

// Entry 1 gives 0, entry 2 gives -1 and entry 3 gives -2. The positive sources 1 and 2, which a
// phase may already hold, are not produced here.
int32_t source_of_entry(int32_t entry) { return entry == 2 ? -1 : entry == 3 ? -2 : 0; }

// The operators the phase's block gives: after reading, `Nsym` keeps only the distinct ones,
// while the stored lines list every operator (centring copies included); the dialog shows and
// rebuilds all of them, so no listed operator is lost by an OK.
int32_t given_operators(int32_t p) {
  // A phase generated from its symbol, or one with no listed count, falls back to `Nsym`.
  const kv::Phase_Controls& f = kv::ph(p);
  return f.Isy != 0 && f.Nsym_Listed > 0 ? f.Nsym_Listed : f.Nsym;
}

// `k` is the absolute kind. The same test decides whether the signs are shown and whether OK
// writes them, so the two stay in step.
bool time_reversal_shown(int32_t p, int32_t k) { return (k == 10 || k == 15) && kv::ph(p).MAG_SYMMETRY_FLAG == 1; }

// A count above `limit` stays in its field but gets no further rows, so code that walks a count
// must test the grid's row count before it touches a cell.
void rows(int32_t grid, int32_t n, int32_t limit) {
  enable(grid, true);
  res::grid_rows(grid, std::min(n, limit));
}

// A change in one of these controls means the stored lines may no longer match the cells; a new
// control whose content ends up in those lines belongs in this list.
bool page_control(int32_t id) {
  for (int32_t c : {Laue_List, Centric, Op_Count, Op_Grid, Inversion_TR, Mag_Count, Mag_Grid, Dep_Count, Dep_Grid,
                    Bas_Count, Ci_Grid, Irrep_Count, Complex, Bas_Grid})
    if (id == c) return true;
  return false;
}

// Enables tab `page` (1 to 3) of dialog 148 and selects its page dialog.
void open_page(int32_t page, int32_t dialog) {
  // The tab control sits on dialog 148, so that dialog must be selected first. On return the page
  // dialog is selected, and callers put its fields at once.
  res::select_dialog(Symmetry);
  res::put_tab_page_state(Tabs, page, true);
  res::select_dialog(dialog);
}

// The cell pair of operator j in grid 1237: (column of "Num", row).
std::pair<int32_t, int32_t> op_cell(int32_t j) { return {j % 2 == 1 ? 1 : 4, (j + 1) / 2}; }

// Operator j of a stored line into its cell pair of grid 1237, when the grid has its row.
void put_operator(int32_t j, const std::string& content) {
  res::select_dialog(Operators_Page);
  // Operator 3 goes to columns 1 and 2 of row 2, operator 4 to columns 4 and 5 of the same row.
  // Each pair's third column, 3 or 6, holds the time-reversal check.
  const auto [c, r] = op_cell(j);
  if (r > res::grid_row_count(Op_Grid)) return;
  res::put_cell_integer(Op_Grid, c, r, j);
  res::put_cell_text(Op_Grid, c + 1, r, content);
}

// Keyword (the text before the first blank) and content (the rest, adjusted left) of a line.
std::pair<std::string, std::string> split_line(std::string_view line, std::size_t width) {
  // "SYMM x,y,z" gives the key "SYMM" and the content "x,y,z". A line without a blank is all key,
  // and one that starts with a blank has an empty key, which the fill loops skip.
  const std::string l(line);
  const std::size_t blank = l.find(' ');
  if (blank == std::string::npos) return {l, ""};
  return {l.substr(0, blank), fio::strip(l.substr(blank, width))};
}

}  // namespace

// Clears the page, then fills it either from the group generated by the symbol (source 0) or from
// the phase's own counts. For typed sources the operator texts come later, from the stored lines.
void Fill_Operators_Page(int32_t p, int32_t kind, int32_t source, const std::string& symbol) {
  const int32_t s = std::abs(source), k = std::abs(kind);
  const kv::Phase_Controls& f = kv::ph(p);
  open_page(1, Operators_Page);
  res::put_check(Centric, false);
  res::put_integer(Op_Count, 0);
  res::grid_rows(Op_Grid, 0);
  res::put_check(Inversion_TR, false);
  enable_all({Centric, Op_Count, Op_Grid, Inversion_TR, Laue_List}, false);
  int32_t rows_shown = 0;
  if (s == 0) {
    murv::Space_Group g;
    // The result of `Set_SpaceGroup` is read from a shared error record, so an earlier failure is
    // cleared before the call.
    murv::symmetry_error.clear();
    murv::Set_SpaceGroup(fio::strip(symbol), g);
    if (murv::symmetry_error.failed) {
      murv::Show_Error_Box(murv::symmetry_error.text());
    } else {
      const int32_t laue = murv::get_laue_num(g.laue_class.trimmed());
      if (laue >= 1 && laue <= 14) res::put_option(Laue_List, laue);
      res::put_check(Centric, g.centre_code == 2);
      res::put_integer(Op_Count, g.multiplicity);
      // The count field shows the full multiplicity, while the grid lists the reduced operators,
      // cut to the 48 that fit in 24 rows of two.
      const int32_t n = std::min(g.reduced_op_count, 2 * Op_Rows);
      if (n > 0) {
        // Rounded up so that an odd last operator gets its row: 5 operators need 3 rows.
        rows_shown = (n + 1) / 2;
        rows(Op_Grid, rows_shown, Op_Rows);
        for (int32_t j = 1; j <= n; ++j) {
          const auto [c, r] = op_cell(j);
          res::put_cell_integer(Op_Grid, c, r, j);
          res::put_cell_text(Op_Grid, c + 1, r, std::string(g.op_symbols[std::size_t(j - 1)].trimmed()));
        }
        // Generated operators follow from the symbol, so their texts and check columns cannot be
        // edited; the time-reversal step below may open columns 3 and 6 again.
        for (int32_t c : {2, 3, 5, 6}) res::put_column_state(Op_Grid, c, kit::FieldState::ReadOnly);
      }
    }
  } else {
    enable_all({Laue_List, Centric, Op_Count}, true);
    const int32_t n = given_operators(p);
    res::put_integer(Op_Count, n);
    // The rows must exist before the stored lines are put in, because `put_operator` drops an
    // operator whose row is not there.
    if (n > 0) {
      rows_shown = (n + 1) / 2;
      rows(Op_Grid, rows_shown, Op_Rows);
      for (int32_t c : {2, 5}) res::put_column_state(Op_Grid, c, kit::FieldState::Enabled);
      for (int32_t c : {3, 6}) res::put_column_state(Op_Grid, c, kit::FieldState::Disabled);
    }
    res::put_check(Centric, f.Cen == 2);
    const int32_t laue = kv::codes().Laue(p);
    if (laue >= 1 && laue <= 14) res::put_option(Laue_List, laue);
  }
  if (time_reversal_shown(p, k)) {
    enable(Inversion_TR, true);
    if (rows_shown > 0) {
      for (int32_t c : {3, 6}) res::put_column_state(Op_Grid, c, kit::FieldState::Enabled);
      // Bounded by the rows shown as well as by `Nsym`: with 3 rows, at most 6 signs are put.
      const int32_t n = std::min(f.Nsym, 2 * std::min(rows_shown, Op_Rows));
      for (int32_t j = 1; j <= n; ++j) {
        const auto [c, r] = op_cell(j);
        res::put_cell_check(Op_Grid, c + 2, r, f.Time_Rev(j) == -1);
      }
    }
    // The sign of the inversion sits one place after those of the operators, at `Nsym + 1`. It is
    // read only for a phase with `Cen` other than 1 and while the index stays within `N_EQ + 1`.
    if (f.Cen != 1 && f.Nsym + 1 <= kv::N_EQ + 1) res::put_check(Inversion_TR, f.Time_Rev(f.Nsym + 1) == -1);
  }
}

void Fill_Rotations_Page(int32_t kind, int32_t source, int32_t nsym, int32_t magmat, int32_t depmat) {
  const int32_t s = std::abs(source), k = std::abs(kind);
  // For other combinations the tab stays disabled, as `Fill_Symmetry_Pages` left it.
  if (!(s == 1 || (s == 2 && k != 1))) return;
  open_page(2, Rotations_Page);
  enable_all({Dep_Count, Mag_Grid, Dep_Grid}, false);
  res::put_integer(Mag_Count, magmat);
  res::grid_rows(Mag_Grid, 0);
  res::grid_rows(Dep_Grid, 0);
  // One row for each matrix of each operator: 2 matrices and 4 operators need 8 rows, in operator
  // order.
  if (magmat > 0) rows(Mag_Grid, magmat * nsym, Matrix_Rows);
  if (s == 1 && k == 15) {
    enable(Dep_Count, true);
    res::put_integer(Dep_Count, depmat);
    if (depmat > 0) rows(Dep_Grid, depmat * nsym, Matrix_Rows);
  }
}

// A negative `magmat` stands for complex basis functions; the page splits it into a positive count
// and the Complex check, and `store` joins them again.
void Fill_Irreps_Page(int32_t p, int32_t kind, int32_t source, int32_t nsym, int32_t magmat) {
  if (std::abs(source) != 2) return;
  const kv::Phase_Controls& f = kv::ph(p);
  open_page(3, Irreps_Page);
  enable_all({Ci_Grid, Bas_Grid}, false);
  res::grid_rows(Ci_Grid, 0);
  res::grid_rows(Bas_Grid, 0);
  if (source == -2) {
    res::put_integer(Bas_Count, f.N_Bas);
    if (f.N_Bas > 0) {
      rows(Ci_Grid, f.N_Bas, Ci_Rows);
      for (int32_t r = 1; r <= std::min({f.N_Bas, Ci_Rows, kv::NBASIS}); ++r) {
        res::put_cell_integer(Ci_Grid, 1, r, r);
        // Indicator 1 is option 2 and other values are option 1; `store` subtracts 1 to get back.
        res::put_cell_option(Ci_Grid, 2, r, f.Ci_Indicator(r) == 1 ? 2 : 1);
      }
    }
  }
  if (std::abs(kind) == 1) {
    res::put_integer(Irrep_Count, std::abs(magmat));
    res::put_check(Complex, magmat < 0);
    if (magmat != 0) {
      // Each basis function takes a real and an imaginary row, even when only real parts are used:
      // 4 operators with `magmat` -3 need 24 rows.
      rows(Bas_Grid, nsym * 2 * std::abs(magmat), Basis_Rows);
      for (int32_t r = 1; r <= res::grid_row_count(Bas_Grid); ++r)
        res::grid_row_label(Bas_Grid, r, r % 2 == 1 ? "Real" : "Imag");
    }
  }
}

// Walks the stored lines in order. `j` is the number of the last SYMM line, so the matrix lines
// that follow are labelled with their operator, while each matrix grid keeps its own running row.
void Fill_Operator_Lines(int32_t p) {
  const kv::Phase_Controls& f = kv::ph(p);
  int32_t j = 0, mag_row = 0, dep_row = 0;
  const auto put_matrix = [&](int32_t grid, int32_t& row, const std::string& content) {
    res::select_dialog(Rotations_Page);
    if (++row > res::grid_row_count(grid)) return;
    // The matrix itself contains commas, so the phase is what follows the last one: "u,v,w,0.5"
    // gives the matrix "u,v,w" and the phase 0.500. An unreadable phase leaves its cell alone.
    const std::size_t comma = content.rfind(',');
    res::put_cell_integer(grid, 1, row, j);
    res::put_cell_text(grid, 2, row, fio::strip(content.substr(0, comma == std::string::npos ? content.size() : comma)));
    if (comma != std::string::npos) {
      double phase = 0;
      if (fio::read_list(content.substr(comma + 1), phase).ok()) res::put_cell_real(grid, 3, row, phase, "f8.3");
    }
  };
  for (int32_t i = 1; i <= std::min(f.N_Sym_Lines, kv::N_SYM_LINES); ++i) {
    const auto [key, content] = split_line(f.Sym_Text(i).view(), 80);
    if (key == "SYMM") {
      put_operator(++j, content);
    } else if (key == "MSYM") {
      put_matrix(Mag_Grid, mag_row, content);
    } else if (key == "DSYM") {
      put_matrix(Dep_Grid, dep_row, content);
    }
  }
}

void Fill_Basis_Lines(int32_t p) {
  const kv::Phase_Controls& f = kv::ph(p);
  // Both counters move by 2, so real parts land in rows 1, 3, 5 and imaginary parts in rows 2, 4,
  // 6. Without BASI lines the even rows get no text and the real rows still fall in place.
  int32_t j = 0, real_row = -1, imag_row = 0;
  for (int32_t i = 1; i <= std::min(f.N_Sym_Lines, kv::N_SYM_LINES); ++i) {
    const auto [key, content] = split_line(f.Sym_Text(i).view(), 120);
    if (key == "SYMM") {
      put_operator(++j, content);
    } else if (key == "BASR" || key == "BASI") {
      int32_t& row = key == "BASR" ? real_row : imag_row;
      row += 2;
      res::select_dialog(Irreps_Page);
      if (row > res::grid_row_count(Bas_Grid)) continue;
      res::put_cell_integer(Bas_Grid, 1, row, j);
      res::put_cell_text(Bas_Grid, 2, row, content);
    }
  }
}

// Order matters here: all tabs are disabled, each page then opens its own tab and sizes its grids,
// and only after that are the stored lines written into the rows. Dialog 148 is selected again at
// the end.
void Fill_Symmetry_Pages(int32_t p, int32_t kind, int32_t source, const std::string& symbol, int32_t nsym,
                         int32_t magmat, int32_t depmat) {
  const int32_t s = std::abs(source);
  res::select_dialog(Symmetry);
  for (int32_t page = 1; page <= 3; ++page) res::put_tab_page_state(Tabs, page, false);
  res::put_option(Source_List, s == 0 ? 1 : s == 1 ? 2 : 3);
  enable(Automatic, s == 0);
  if (!fio::strip(symbol).empty()) res::put_text(Symbol, symbol);
  Fill_Operators_Page(p, kind, source, symbol);
  Fill_Rotations_Page(kind, source, nsym, magmat, depmat);
  Fill_Irreps_Page(p, kind, source, nsym, magmat);
  if (source == -1) Fill_Operator_Lines(p);
  if (source == -2) Fill_Basis_Lines(p);
  res::select_dialog(Symmetry);
}

namespace {

// Working state of one open dialog. `run` loads the copies, `field_changed` keeps them in step
// with the controls, and `store` reads the controls again and writes the phase.
struct SymmetryDialog {
  int32_t p = 0, k = 0, kind = 0;
  std::string symbol, opening_symbol;
  // These counts serve to fill the pages and size the grids; OK takes its own counts from the
  // fields.
  int32_t source = 0, nsym = 0, magmat = 0, depmat = 0, opening_source = 0;
  // Pages left as they were filled keep the phase's stored lines (their spacing and number
  // texts) instead of lines rebuilt from the same cells.
  bool pages_changed = false;

  // The typed operator count and the stored lines are read from the model, not from the cells, so
  // a refill does not carry over operator texts typed since opening.
  void fill() { Fill_Symmetry_Pages(p, kind, source, symbol, nsym, magmat, depmat); }

  void read_symbol_and_source() {
    res::select_dialog(Symmetry);
    symbol = fio::strip(res::get_text(Symbol));
    source = source_of_entry(res::get_option(Source_List));
  }

  void field_changed(const kit::Message& m) {
    // Choosing a source counts as a change even if the same entry is restored afterwards, because
    // the pages have been refilled.
    if (page_control(m.value1) || page_control(m.value2) || m.value2 == Source_List) pages_changed = true;
    if (m.win == Symmetry) {
      if (m.value2 == Source_List) {
        read_symbol_and_source();
        fill();
      }
      if (m.value1 == Symbol) {
        res::select_dialog(Symmetry);
        symbol = fio::strip(res::get_text(Symbol));
        if (symbol != opening_symbol) enable(Automatic, true);
      }
    } else if (m.win == Operators_Page && m.value1 == Op_Count) {
      res::select_dialog(Operators_Page);
      const int32_t n = res::get_integer(Op_Count);
      if (n < 1) enable(Op_Grid, false);
      else rows(Op_Grid, (n + 1) / 2, Op_Rows);
      // Kept because the matrix and basis grids need a row for each operator: their sizes are
      // products with this count.
      nsym = std::max(n, 0);
    } else if (m.win == Rotations_Page && (m.value1 == Mag_Count || m.value1 == Dep_Count)) {
      res::select_dialog(Rotations_Page);
      const bool mag = m.value1 == Mag_Count;
      const int32_t n = res::get_integer(m.value1), grid = mag ? Mag_Grid : Dep_Grid;
      if (n < 1) enable(grid, false);
      else rows(grid, n * nsym, Matrix_Rows);
      (mag ? magmat : depmat) = std::max(n, 0);
    } else if (m.win == Irreps_Page) {
      res::select_dialog(Irreps_Page);
      if (m.value1 == Bas_Count) {
        const int32_t n = res::get_integer(Bas_Count);
        if (n < 1) enable(Ci_Grid, false);
        else {
          // Only the added rows get a number and the default option, so choices already made in
          // the earlier rows survive a larger count.
          const int32_t before = res::grid_row_count(Ci_Grid);
          rows(Ci_Grid, n, Ci_Rows);
          for (int32_t r = before + 1; r <= res::grid_row_count(Ci_Grid); ++r) {
            res::put_cell_integer(Ci_Grid, 1, r, r);
            res::put_cell_option(Ci_Grid, 2, r, 1);
          }
        }
      } else if (m.value1 == Irrep_Count) {
        const int32_t n = res::get_integer(Irrep_Count);
        if (n < 1) enable(Bas_Grid, false);
        else {
          rows(Bas_Grid, 2 * n * nsym, Basis_Rows);
          for (int32_t r = 1; r <= res::grid_row_count(Bas_Grid); ++r)
            res::grid_row_label(Bas_Grid, r, r % 2 == 1 ? "Real" : "Imag");
        }
        // The sign must follow the Complex check here as well as when the check itself changes, or
        // a new count would drop it.
        magmat = std::max(n, 0);
        if (res::get_check(Complex)) magmat = -magmat;
      } else if (m.value1 == Complex) {
        enable(Bas_Grid, true);
        const int32_t n = std::abs(res::get_integer(Irrep_Count));
        magmat = res::get_check(Complex) ? -n : n;
      }
    }
  }

  // What OK stores, gathered before anything is written, so that a refused OK leaves the
  // phase as it was (a half-stored phase could name lines it does not have).
  struct Stored {
    // The defaults are what a source leaves unset: symbol-generated symmetry, for example, stores
    // no matrices. `magmat` keeps its negative sign for complex basis functions.
    int32_t isy = 0, nsym = 0, cen = 1, laue = 0, magmat = 0, depmat = 0, n_bas = 0;
    std::vector<int32_t> ci;
    std::vector<std::string> lines;
    // Kept apart from `lines` being empty: a rebuild with no operators must still set the phase's
    // line count to 0.
    bool lines_rebuilt = false;
  };

  // The operator texts of page 145; false when one is empty or lies beyond the grid.
  bool operator_text(int32_t j, std::string& text) {
    // Leaves page 145 selected, so callers must select their own page again before reading its
    // cells.
    res::select_dialog(Operators_Page);
    const auto [c, r] = op_cell(j);
    text = r <= res::grid_row_count(Op_Grid) ? fio::strip(res::get_cell_text(Op_Grid, c + 1, r)) : "";
    return !text.empty();
  }

  // Operator lines with their matrices; the reader takes an operator's displacement matrices
  // before its magnetic ones, so they are written in that order.
  bool operator_lines(Stored& st) {
    bool ok = true;
    // The row counters run on across operators: with 2 magnetic matrices each, operator 3 takes
    // rows 5 and 6, matching the order in which `Fill_Operator_Lines` puts them.
    int32_t mag_row = 0, dep_row = 0;
    const auto matrix_line = [&](const char* key, int32_t grid, int32_t& row) {
      res::select_dialog(Rotations_Page);
      ++row;
      if (row > res::grid_row_count(grid)) {
        ok = false;
        return std::string(key);
      }
      const std::string text = fio::strip(res::get_cell_text(grid, 2, row));
      const double phase = res::get_cell_real(grid, 3, row);
      // `last_error` refers to the phase cell read just before, so no other call may come between
      // them. A failure only clears `ok`; the loop goes on and the lines are thrown away by
      // `store`.
      if (text.empty() || res::last_error() != res::no_error) ok = false;
      // The phase is joined with a comma and written with three decimals, the form `put_matrix`
      // splits at the last comma.
      return std::string(key) + text + "," + fio::line("(f8.3)", phase);
    };
    for (int32_t j = 1; j <= st.nsym; ++j) {
      std::string text;
      if (!operator_text(j, text)) ok = false;
      st.lines.push_back("SYMM " + text);
      for (int32_t d = 1; d <= st.depmat; ++d) st.lines.push_back(matrix_line("DSYM ", Dep_Grid, dep_row));
      for (int32_t m = 1; m <= st.magmat; ++m) st.lines.push_back(matrix_line("MSYM ", Mag_Grid, mag_row));
    }
    return ok;
  }

  // Writes each operator followed by its basis functions, one BASR line each, plus a BASI line
  // when `magmat` is negative.
  bool basis_lines(Stored& st) {
    bool ok = true;
    int32_t row = -1;
    for (int32_t j = 1; j <= st.nsym; ++j) {
      std::string text;
      if (!operator_text(j, text)) ok = false;
      st.lines.push_back("SYMM " + text);
      res::select_dialog(Irreps_Page);
      for (int32_t q = 1; q <= std::abs(st.magmat); ++q) {
        // `row` is the real row of the pair and `row + 1` the imaginary one: with 2 functions per
        // operator, operator 2 starts at row 5. Both must lie inside the grid, even for real
        // functions.
        row += 2;
        const bool inside = row + 1 <= res::grid_row_count(Bas_Grid);
        const std::string re = inside ? fio::strip(res::get_cell_text(Bas_Grid, 2, row)) : "";
        const std::string im = inside ? fio::strip(res::get_cell_text(Bas_Grid, 2, row + 1)) : "";
        if (!inside || re.empty() || (st.magmat < 0 && im.empty())) ok = false;
        st.lines.push_back("BASR " + re);
        if (st.magmat < 0) st.lines.push_back("BASI " + im);
      }
    }
    return ok;
  }

  // The counts of page 145 for typed operators; false when there are more operators than the
  // grid and the phase's operator table hold.
  bool operator_counts(Stored& st) {
    res::select_dialog(Operators_Page);
    const int32_t laue = res::get_option(Laue_List);
    st.laue = laue >= 1 && laue <= 14 ? laue : 0;
    st.cen = res::get_check(Centric) ? 2 : 1;
    const int32_t n = res::get_integer(Op_Count);
    // The clamp keeps later loops within the operator table, while the return value tests the
    // typed count, so 1 too many is refused instead of being cut silently.
    st.nsym = std::clamp(n, 0, kv::N_EQ);
    return n <= kv::N_EQ;
  }

  // A changed source needs new lines even when no cell was touched. This includes a phase opened
  // with source 1 or 2, since its list entry maps to -1 or -2.
  bool rebuild(int32_t isy) const { return pages_changed || isy != opening_source; }

  // OK; false keeps the dialog open.
  bool store() {
    // Works in two stages: everything is read and checked into `st`, with each refusal returning
    // before the first write to `f`, and then the phase is written in one run.
    kv::Phase_Controls& f = kv::ph(p);
    res::select_dialog(Symmetry);
    std::string typed = res::get_text(Symbol);
    if (typed.size() > 20) typed.resize(20);
    const int32_t entry = res::get_option(Source_List);
    // Entries are compared instead of sources because 1 and -1 share entry 2, as 2 and -2 share
    // entry 3; comparing sources would make an untouched phase with source 1 look changed.
    const int32_t opening_entry = std::abs(opening_source) == 0 ? 1 : std::abs(opening_source) == 1 ? 2 : 3;
    // A dialog confirmed as it was filled changes nothing: a phase whose operators the file
    // gives as matrices (Isy 1 or 2) shows empty operator cells, and rebuilding its lines from
    // them would lose the operators.
    if (!pages_changed && entry == opening_entry && fio::strip(typed) == opening_symbol) return true;
    Stored st;
    st.isy = source_of_entry(entry);
    bool ok = true;
    if (st.isy == 0) {
      murv::Space_Group g;
      murv::symmetry_error.clear();
      murv::Set_SpaceGroup(fio::strip(typed), g);
      if (murv::symmetry_error.failed) {
        murv::Show_Error_Box(murv::symmetry_error.text());
        return false;
      }
      // The reduced count is stored, not the multiplicity shown in the count field, and a centre
      // code below 1 is raised to 1.
      st.nsym = g.reduced_op_count;
      st.cen = std::max(g.centre_code, 1);
    } else if (st.isy == -1) {
      ok = operator_counts(st);
      res::select_dialog(Rotations_Page);
      // Only the magnetic kinds read magnetic matrices, and only kind 15 displacement ones:
      // lines of another kind would be taken for the next operator.
      const int32_t mag = res::get_integer(Mag_Count), dep = k == 15 ? res::get_integer(Dep_Count) : 0;
      if (mag > kv::NMAGM || dep > kv::NMAGM) ok = false;
      // For other kinds `magmat` stays 0, so no MSYM lines are written whatever the count field
      // says.
      if (k == 1 || k == 5 || k == 10 || k == 15) st.magmat = std::clamp(mag, 0, kv::NMAGM);
      st.depmat = std::clamp(dep, 0, kv::NMAGM);
      if (rebuild(st.isy)) {
        st.lines_rebuilt = true;
        // The call stands before `ok` so that it runs even after an earlier failure, and the `&&`
        // keeps that failure.
        ok = operator_lines(st) && ok;
      }
    } else {
      ok = operator_counts(st);
      res::select_dialog(Irreps_Page);
      st.magmat = res::get_integer(Irrep_Count);
      if (res::get_check(Complex)) st.magmat = -st.magmat;
      if (k == 1 && rebuild(st.isy)) {
        st.lines_rebuilt = true;
        ok = basis_lines(st) && ok;
      }
      res::select_dialog(Irreps_Page);
      st.n_bas = std::clamp(res::get_integer(Bas_Count), 0, std::min(Ci_Rows, kv::NBASIS));
      for (int32_t r = 1; r <= st.n_bas; ++r) {
        // Option 1 stores 0 and option 2 stores 1. A missing row or an empty choice gives an
        // option below 1 and refuses the OK.
        const int32_t e = r <= res::grid_row_count(Ci_Grid) ? res::get_cell_option(Ci_Grid, 2, r) : 0;
        if (e < 1) ok = false;
        st.ci.push_back(std::max(e - 1, 0));
      }
    }
    // The total is tested too, since matrix and basis lines multiply: 48 operators with 2 matrices
    // each need 144 lines. Nothing in the phase has been written yet.
    if (!ok || int32_t(st.lines.size()) > kv::N_SYM_LINES) {
      murv::Show_Info_Box("Symmetry Operators undefined");
      return false;
    }

    f.Spg_Symbol = typed;
    // Case is ignored, so retyping the same symbol in other capitals does not reset `Irf` in the
    // patterns.
    if (fio::upper(fio::strip(typed)) != fio::upper(opening_symbol) && k == 2)
      for (int32_t i = 1; i <= kv::NPATT; ++i) kv::php(p, i).Irf = 0;
    f.Isy = st.isy;
    f.Nsym = st.nsym;
    f.Cen = st.cen;
    f.MagMat = st.magmat;
    f.DepMat = st.depmat;
    if (st.isy != 0) {
      kv::codes().Laue(p) = st.laue;
      // The block's count line lists the operators the lines give.
      f.Nsym_Listed = st.nsym;
    }
    if (st.isy == -2) {
      f.N_Bas = st.n_bas;
      for (int32_t r = 1; r <= st.n_bas; ++r) f.Ci_Indicator(r) = st.ci[std::size_t(r - 1)];
    }
    // Without a rebuild the stored lines and their count stay as they were, while the counts above
    // are still written.
    if (st.lines_rebuilt) {
      for (std::size_t i = 0; i < st.lines.size(); ++i) f.Sym_Text(int32_t(i + 1)) = st.lines[i];
      f.N_Sym_Lines = int32_t(st.lines.size());
    }
    // Comes after `Nsym` and `Cen` are stored, because the loop and the inversion's place depend
    // on the new values. An operator without a grid row gets the sign 1.
    if (time_reversal_shown(p, k)) {
      res::select_dialog(Operators_Page);
      for (int32_t j = 1; j <= f.Nsym; ++j) {
        const auto [c, r] = op_cell(j);
        f.Time_Rev(j) = r <= res::grid_row_count(Op_Grid) && res::get_cell_check(Op_Grid, c + 2, r) ? -1 : 1;
      }
      if (f.Cen != 1) f.Time_Rev(f.Nsym + 1) = res::get_check(Inversion_TR) ? -1 : 1;
    }
    mark_edited();
    return true;
  }

  void run() {
    const kv::Phase_Controls& f = kv::ph(p);
    res::load_dialog(Symmetry);
    symbol = fio::strip(std::string(f.Spg_Symbol.view()));
    opening_symbol = symbol;
    // `source` follows the list, while `opening_source` stays fixed as the reference for `store`
    // and `rebuild`.
    source = opening_source = f.Isy;
    nsym = given_operators(p);
    magmat = f.MagMat;
    depmat = f.DepMat;
    fill();
    start_dialog(Symmetry);
    while (true) {
      const kit::Message m = res::wait_message();
      // Closing the window or pressing button 2 leaves without `store`, so the phase keeps its
      // values. A refused OK stays in the loop with the typed cells intact.
      if (close_requested(m, Symmetry)) break;
      if (m.kind == kit::MsgKind::FieldChanged) {
        field_changed(m);
      } else if (is_button(m, Automatic)) {
        // Set before the refill so that an OK afterwards does not take the shortcut for an
        // unchanged dialog.
        pages_changed = true;
        read_symbol_and_source();
        fill();
        // Must follow `fill`, which enables the button again whenever the source is the symbol.
        enable(Automatic, false);
      } else if (is_button(m, 9)) {
        help("dialog_phasymmetry.htm");
      } else if (is_button(m, 2)) {
        break;
      } else if (is_button(m, 1)) {
        if (store()) break;
      }
      probe(Symmetry, &m);
    }
    finish_dialog(Symmetry);
  }
};

}  // namespace

void Dialog_PhaSymmetry(int32_t p, int32_t kind) {
  // A phase number outside 1 to `NPHT` returns before the dialog is loaded, since the code below
  // indexes the phase tables with it.
  if (p < 1 || p > kv::NPHT) return;
  SymmetryDialog d;
  d.p = p;
  d.kind = kind;
  d.k = std::abs(kind);
  d.run();
}

}  // namespace kedlo
