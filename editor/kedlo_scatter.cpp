// The user scattering sets of one pattern (dialog 122): analytical sets in grid 1193 (a
// neutron scattering length, Df' and Df'' alone, or 7 or 9 coefficients) and tabulated form
// factors in grid 1194 (a set starts at a row whose symbol cell is filled, one point a row,
// the terminator row at sin(theta)/lambda -100.0). The control file's reading decides what a
// set holds: with Nsc negative every set that carries values is a table.
#include <cmath>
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

constexpr int32_t Scatter = 122, Analytical = 1193, Tabulated = 1194;
constexpr int32_t Tab_Rows = 600, Max_Points = kv::N_FORM - 1;  // the 60th place is the terminator's
constexpr float Terminator = -100.0f;

struct Set {
  std::string name;
  float dfp = 0, dfpp = 0;
  int32_t kind = 0;
  int32_t cells = 0;  // analytical: the filled cells of its row
  std::vector<float> a, x;  // coefficients, or the table's values and abscissae
};

bool neutron_cw(int32_t job) { return std::abs(job) == 1 || std::abs(job) == 3; }

bool has_values(int32_t kind, int32_t job) { return kind != 2 && !(kind == 0 && neutron_cw(job)); }

std::string cell(int32_t grid, int32_t col, int32_t row) {
  std::string t = res::get_cell_text(grid, col, row);
  t.erase(t.find_last_not_of(' ') + 1);
  t.erase(0, std::min(t.find_first_not_of(' '), t.size()));
  return t;
}

void put_cell(int32_t grid, int32_t col, int32_t row, float v) { res::put_cell_real(grid, col, row, v, "f12.5"); }

void clear_cells(int32_t grid, int32_t row, int32_t from, int32_t to) {
  for (int32_t c = from; c <= to; ++c) res::put_cell_text(grid, c, row, "");
}

void grid_states() {
  const bool a = res::get_check(1189), t = res::get_check(1192);
  enable(1186, a);
  enable(Analytical, a && res::get_integer(1186) != 0);
  enable(1297, t);
  enable(Tabulated, t && res::get_integer(1297) != 0);
}

}  // namespace

namespace {

// What the grids show of pattern c's sets: the analytical and tabulated counts, per
// analytical row the cells the model's set fills, and the kinds of the tabulated sets.
struct ShownSets {
  int32_t na = 0, nt = 0;
  std::vector<int32_t> cells, tab_kinds;
};

// The count field and both grids filled from pattern c's scattering sets.
ShownSets fill_scatter(int32_t c) {
  const kv::Pattern_Controls& p = kv::pat(c);
  const kv::SpeciesTable& s = kv::model().Species;
  const int32_t total = std::min(std::abs(p.Nsc), kv::N_SPE);
  res::put_integer(1188, total);
  ShownSets shown;
  int32_t& na = shown.na;
  int32_t& nt = shown.nt;
  int32_t rt = 1;
  std::vector<int32_t>& shown_cells = shown.cells;
  std::vector<int32_t>& tab_kinds = shown.tab_kinds;
  for (int32_t k = 1; k <= total; ++k) {
    const int32_t kind = s.Sp_Kind(k, c);
    const bool values = has_values(kind, p.Job);
    if (values && p.Nsc < 0) {
      // A tabulated form factor: its first row holds the symbol, then a point a row and the
      // terminator, and a row with columns 1 to 3 cleared ends it.
      ++nt;
      tab_kinds.push_back(kind);
      if (rt > Tab_Rows) continue;
      res::put_cell_text(Tabulated, 1, rt, std::string(s.Sp_Name(k, c).trimmed()));
      put_cell(Tabulated, 2, rt, s.Sp_Dfp(k, c));
      put_cell(Tabulated, 3, rt, s.Sp_Dfpp(k, c));
      const int32_t n = std::min(s.Sp_TabN(k, c), Max_Points);
      for (int32_t j = 1; j <= n + 1 && rt <= Tab_Rows; ++j) {
        put_cell(Tabulated, 4, rt, j <= n ? s.Sp_TabX(j, k, c) : Terminator);
        put_cell(Tabulated, 5, rt, j <= n ? s.Sp_Coef(j, k, c) : 0.0f);
        if (++rt <= Tab_Rows) clear_cells(Tabulated, rt, 1, 3);
      }
      continue;
    }
    ++na;
    res::put_cell_text(Analytical, 1, na, std::string(s.Sp_Name(k, c).trimmed()));
    put_cell(Analytical, 2, na, s.Sp_Dfp(k, c));
    int32_t cells = 2;
    if (!(kind == 0 && neutron_cw(p.Job))) {
      put_cell(Analytical, 3, na, s.Sp_Dfpp(k, c));
      cells = 3;
      if (values) {
        // Seven coefficients for kind 1 unless the last two are given too.
        const bool nine = kind != 1 || s.Sp_Coef(8, k, c) != 0.0f || s.Sp_Coef(9, k, c) != 0.0f;
        cells = nine ? 12 : 10;
        for (int32_t i = 1; i <= cells - 3; ++i) put_cell(Analytical, 3 + i, na, s.Sp_Coef(i, k, c));
      }
    }
    clear_cells(Analytical, na, cells + 1, 12);
    shown_cells.push_back(cells);
  }
  return shown;
}

// The analytical rows 1..new_na: the filled cells up to the first empty one decide the set's
// form; rows of no known form are listed as incompatible and keep their set. bad: a cell
// that does not read, or analytical factors beside tabulated ones.
void read_analytical(int32_t c, int32_t new_na, int32_t new_nt, const std::vector<int32_t>& shown_cells,
                     std::vector<Set>& sets, std::vector<int32_t>& incompatible, bool& bad) {
  const kv::Pattern_Controls& p = kv::pat(c);
  const kv::SpeciesTable& s = kv::model().Species;
  for (int32_t r = 1; r <= new_na && !bad; ++r) {
    Set e;
    while (e.cells < 12 && !cell(Analytical, e.cells + 1, r).empty()) ++e.cells;
    const bool neutron_row = e.cells == 2 && neutron_cw(p.Job);
    if (!(neutron_row || e.cells == 3 || e.cells == 10 || e.cells == 12)) {
      incompatible.push_back(r);
      e.cells = -1;  // the set stays as it was
      sets.push_back(e);
      continue;
    }
    e.name = cell(Analytical, 1, r);
    std::vector<float> v;
    for (int32_t col = 2; col <= e.cells; ++col) {
      v.push_back(static_cast<float>(res::get_cell_real(Analytical, col, r)));
      if (res::last_error() != res::no_error) bad = true;
    }
    if (bad) break;
    e.dfp = v[0];
    if (e.cells >= 3) e.dfpp = v[1];
    e.a.assign(v.begin() + std::min<std::ptrdiff_t>(2, std::ssize(v)), v.end());
    e.kind = e.cells == 2 ? 0 : e.cells == 3 ? 2 : e.cells == 10 ? 1 : 0;
    // A row showing what the model's set held keeps that set's kind.
    if (r <= std::ssize(shown_cells) && shown_cells[r - 1] == e.cells) e.kind = s.Sp_Kind(r, c);
    if (new_nt > 0 && e.cells >= 10) {
      murv::Show_Error_Box("Tabulated form factors cannot be given beside analytical ones (row " +
                           std::to_string(r) + ")");
      bad = true;
      break;
    }
    sets.push_back(e);
  }
}

// The tabulated sets 1..new_nt: a symbol row, then a point a row up to the terminator. bad:
// a cell that does not read, a set without points or with too many, fewer sets than asked.
void read_tabulated(int32_t new_nt, const std::vector<int32_t>& tab_kinds, std::vector<Set>& tables, bool& bad) {
  int32_t row = 1;
  for (int32_t t = 0; t < new_nt && !bad; ++t) {
    while (row <= Tab_Rows && cell(Tabulated, 1, row).empty()) ++row;
    if (row > Tab_Rows) {
      bad = true;
      break;
    }
    Set e;
    e.name = cell(Tabulated, 1, row);
    e.dfp = static_cast<float>(res::get_cell_real(Tabulated, 2, row));
    if (res::last_error() != res::no_error) bad = true;
    e.dfpp = static_cast<float>(res::get_cell_real(Tabulated, 3, row));
    if (res::last_error() != res::no_error) bad = true;
    e.kind = t < std::ssize(tab_kinds) ? tab_kinds[t] : 0;
    for (bool first = true; row <= Tab_Rows && (first || cell(Tabulated, 1, row).empty()); ++row, first = false) {
      if (cell(Tabulated, 4, row).empty() || cell(Tabulated, 5, row).empty()) continue;
      const float x = static_cast<float>(res::get_cell_real(Tabulated, 4, row));
      if (res::last_error() != res::no_error) bad = true;
      const float y = static_cast<float>(res::get_cell_real(Tabulated, 5, row));
      if (res::last_error() != res::no_error) bad = true;
      if (std::fabs(x - Terminator) < 1.0e-4f) {
        ++row;
        break;
      }
      if (std::ssize(e.x) >= Max_Points) bad = true;
      e.x.push_back(x);
      e.a.push_back(y);
    }
    if (e.x.empty()) bad = true;
    tables.push_back(e);
  }
}

}  // namespace

void Dialog_PatScatterForm(int32_t c) {
  kv::Pattern_Controls& p = kv::pat(c);
  kv::SpeciesTable& s = kv::model().Species;
  res::load_dialog(Scatter);
  res::put_colours(1186, kit::no_colour, 65535);
  res::put_colours(1297, kit::no_colour, 65535);
  res::put_dialog_title("User given Scattering Sets: " + pattern_word(c));
  const ShownSets shown = fill_scatter(c);
  const int32_t na = shown.na, nt = shown.nt;
  if (na == 0) enable_all({1186, Analytical}, false);
  else res::put_check(1189, true);
  if (nt == 0) enable_all({1297, Tabulated}, false);
  else res::put_check(1192, true);
  res::put_integer(1186, na);
  res::put_integer(1297, nt);
  start_dialog(Scatter);
  while (true) {
    const kit::Message m = res::wait_message();
    if (changed(m, 1186) || changed(m, 1297) || changed_inside(m, 1189) || changed_inside(m, 1192)) {
      grid_states();
    } else if (is_button(m, 9)) {
      help("dialog_patscatterform.htm");
    } else if (is_button(m, 1)) {
      const int32_t new_na = res::get_integer(1186), new_nt = res::get_integer(1297);
      if (new_na + new_nt > kv::N_SPE) {
        murv::Show_Error_Box("At most 16 scattering sets per pattern");
        continue;
      }
      std::vector<Set> sets;
      std::vector<int32_t> incompatible;
      bool bad = false;
      read_analytical(c, new_na, new_nt, shown.cells, sets, incompatible, bad);
      std::vector<Set> tables;
      read_tabulated(new_nt, shown.tab_kinds, tables, bad);
      if (bad) {
        murv::Show_Error_Box("Input values are incorrect");
        res::select_dialog(Scatter);
        continue;
      }
      for (int32_t r : incompatible) {
        murv::Show_Error_Box("Format is incompatible");
        (void)r;
      }
      res::select_dialog(Scatter);
      // Store: the analytical sets, then the tables behind them.
      auto store = [&](int32_t k, const Set& e, bool table) {
        s.Sp_Name(k, c) = e.name;
        s.Sp_Dfp(k, c) = e.dfp;
        s.Sp_Dfpp(k, c) = e.dfpp;
        s.Sp_Kind(k, c) = e.kind;
        for (int32_t i = 1; i <= kv::N_FORM; ++i) {
          s.Sp_Coef(i, k, c) = i <= std::ssize(e.a) ? e.a[i - 1] : 0.0f;
          s.Sp_TabX(i, k, c) = table && i <= std::ssize(e.x) ? e.x[i - 1] : 0.0f;
        }
        s.Sp_TabN(k, c) = table ? static_cast<int32_t>(e.x.size()) : 0;
      };
      for (int32_t r = 1; r <= new_na; ++r)
        if (sets[r - 1].cells >= 0) store(r, sets[r - 1], false);
      for (int32_t t = 1; t <= new_nt; ++t) store(new_na + t, tables[t - 1], true);
      p.Nsc = new_nt > 0 ? -(new_na + new_nt) : new_na;
      s.Sp_Count(c) = new_na + new_nt;
      mark_edited();
      break;
    }
    if (dialog_closed(Scatter, m)) break;
  }
  finish_dialog(Scatter);
}

}  // namespace kedlo
