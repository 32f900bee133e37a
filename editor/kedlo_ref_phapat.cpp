// The pages of a phase in a pattern opened from the Refinement Information dialog: further
// parameters (172), integrated intensities (194) and hkl-dependent shifts (199); the size and
// strain page (198) is in kedlo_ref_phapat_micro.cpp. Each fills its grids from the model, runs
// its own loop and stores values and codes at its own OK.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "editor/kedlo_codes.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_ref_page_tools.h"
#include "editor/kedlo_ref_phapat_detail.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"

namespace kedlo {

namespace res = kit::res;
namespace rp = refpage;

namespace phapat {

// Message 2 ends the loop before the handler sees it, so leaving that way skips whatever the
// handler stores at OK. Both exits reach the close call at the end, so a handler must not close
// the dialog itself.
void run_loop(int32_t dialog, const std::function<bool(const kit::Message&)>& handle) {
  rp::show(dialog);
  rp::PageMessages messages(dialog);
  while (true) {
    const kit::Message& m = messages.next();
    // Handlers select sub-pages and may return with one of them still selected. Selecting the main
    // dialog again before each message lets a handler read its fields without checking what the
    // previous message left behind.
    res::select_dialog(dialog);
    if (m.kind == kit::MsgKind::PushButton && m.value1 == 2) break;
    if (handle(m)) break;
  }
  rp::close(dialog);
}

}  // namespace phapat

using namespace phapat;

// ---- further parameters ---------------------------------------------------------------------------

// Moves the phase's special-reflection slots of every pattern from their place after the
// further parameters to the place a count of `furth` gives; false when they would pass the
// last slot.
bool move_special_reflections(int32_t f, int32_t furth) {
  kv::Param_State& ps = kv::params();
  const int32_t from = ps.Last_Slot(f), to = kv::PS_Further + furth;
  const int32_t npatt = kv::dims().npatt;
  // The slots in use per pattern: the special reflections of the phase and those before it.
  auto used = [&](int32_t k) {
    // A special reflection takes three slots, and those of phases 1 to f are counted together.
    // With two in phase 1 and one in phase 2, phase 2 needs 3 * 3 = 9 slots; if phase 2 has none,
    // the result is 0 and nothing of it moves. A negative count adds nothing.
    int32_t m = 0;
    for (int32_t q = 1; q <= f; ++q) m += std::max(kv::php(q, k).Nsp_Ref, 0);
    return kv::php(f, k).Nsp_Ref > 0 ? 3 * m : 0;
  };
  for (int32_t k = 1; k <= npatt; ++k)
    if (to + used(k) > kv::MPAR) return false;
  if (from == to) return true;
  for (int32_t k = 1; k <= npatt; ++k) {
    const int32_t n = used(k);
    if (n == 0) continue;
    // The old and new ranges may overlap, so the block is copied out and its old slots zeroed
    // before anything is written. Moving six slots from 110 to 112 turns 111-116 into 113-118;
    // writing directly in ascending order would overwrite 113 before it had been read.
    std::vector<float> v(static_cast<std::size_t>(n)), c(static_cast<std::size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
      v[i - 1] = ps.Phase_Values(f, from + i, k);
      c[i - 1] = ps.Phase_Codes(f, from + i, k);
      ps.Phase_Values(f, from + i, k) = 0;
      ps.Phase_Codes(f, from + i, k) = 0;
    }
    for (int32_t i = 1; i <= n; ++i) {
      ps.Phase_Values(f, to + i, k) = v[i - 1];
      ps.Phase_Codes(f, to + i, k) = c[i - 1];
    }
  }
  // Set last, because the loops above still need the old start. From here on the special
  // reflections begin at the slot after Last_Slot.
  ps.Last_Slot(f) = to;
  return true;
}

namespace {

constexpr int32_t Further = 172, Further_Count = 1274, Further_Grid = 1350;
constexpr const char* Further_Format = "(f10.4)";

// Relabels from row 1 every time, so rows added by a larger count get their number as well.
void further_rows(int32_t n) {
  res::grid_rows(Further_Grid, n);
  for (int32_t k = 1; k <= n; ++k) res::grid_row_label(Further_Grid, k, "Parameter #" + std::to_string(k));
}

}  // namespace

void Dialog_RefPhaPatFurther(int32_t f, int32_t p) {
  rp::open(Further, "Futher Parameters: " + phase_pattern(f, p));
  rp::codes().build();
  kv::Phase_Controls& ph = kv::ph(f);
  // A phase of symmetry modes may hold more amplitudes than the page's usual 100: the spin
  // then reaches its count, so that confirming the page never cuts the list.
  const int32_t top = std::clamp(ph.Furth, 100, kv::MPAR - kv::PS_Further);
  res::put_range(Further_Count, 0, top);
  const int32_t n0 = std::clamp(ph.Furth, 0, top);
  if (n0 == 0) {
    res::put_integer(Further_Count, 0);
    further_rows(0);
    dlg::enable(Further_Grid, false);
  } else {
    res::put_integer(Further_Count, n0);
    further_rows(n0);
    for (int32_t k = 1; k <= n0; ++k) {
      res::put_cell_text(Further_Grid, 1, k, std::string(ph.Furth_Name(k).view()));
      rp::put_pair(Further_Grid, 2, k, pv(f, kv::PS_Further + k, p), pc(f, kv::PS_Further + k, p), Further_Format);
    }
  }
  run_loop(Further, [&](const kit::Message& m) {
    // The grid has three columns: name, value and code. The row is checked against the slot range
    // before it is used as an index, and a row outside it answers with code 0.
    if (inside(m, Further, Further_Grid)) {
      rp::click(m, Further_Grid, 3, Further_Format, [&](int32_t, int32_t row) {
        return row >= 1 && row <= kv::MPAR - kv::PS_Further ? pc(f, kv::PS_Further + row, p) : 0.0f;
      });
    } else if (m.kind == kit::MsgKind::FieldChanged && m.win == Further && m.value2 == Further_Count) {
      // The count typed is clamped to the same top as at opening. A count of 0 only disables the
      // grid and leaves its rows in place, which is why the other branches compare the count with
      // the number of rows.
      const int32_t n = std::clamp(res::get_integer(Further_Count), 0, top);
      dlg::enable(Further_Grid, n > 0);
      if (n > 0) further_rows(n);
    } else if (button(m, Further, 9)) {
      rp::help("dialog_refphapatfurther.htm");
    } else if (button(m, Further, rp::Refine_All) || button(m, Further, rp::Fix_All)) {
      // The smaller of the count and the grid's rows is used, since the two can differ: after the
      // count drops to 0 the grid still has its former rows.
      refine_column(Further_Grid, 2, std::min(res::get_integer(Further_Count), res::grid_row_count(Further_Grid)),
                    m.value1 == rp::Refine_All, Further_Format);
    } else if (button(m, Further, 1)) {
      const int32_t n = std::clamp(res::get_integer(Further_Count), 0, top);
      // The move has to come before Furth and the new parameters are stored. With a larger count,
      // the slots the new parameters need may still hold special reflections, and the loop below
      // would overwrite them. If there is no room, the page stays open with the old count.
      if (n != ph.Furth) {
        if (!move_special_reflections(f, n)) {
          rp::error("The further parameters and special reflections of the phase would pass slot " +
                    std::to_string(kv::MPAR));
          return false;
        }
        ph.Furth = n;
      }
      // A grid with fewer rows than the count counts as unread from the start, so the page cannot
      // close with parameters that were never shown.
      bool read = n <= res::grid_row_count(Further_Grid);
      for (int32_t k = 1; k <= n && k <= res::grid_row_count(Further_Grid); ++k) {
        // Names are cut to 14 characters. The name belongs to the phase, while the value and code
        // beside it are stored for pattern p alone.
        ph.Furth_Name(k) = res::get_cell_text(Further_Grid, 1, k).substr(0, 14);
        // The read stands before the && so that it still runs after an earlier row has failed. The
        // rows that do read are stored even when the page then stays open.
        read = rp::get_pair(Further_Grid, 2, k, pv(f, kv::PS_Further + k, p), pc(f, kv::PS_Further + k, p),
                            Further_Format) &&
               read;
      }
      // Marked before the result is tested, because the count, names and readable rows are in the
      // model by now even if a cell was undefined.
      mark_edited();
      if (read) return true;
      rp::error(Undefined);
    }
    return false;
  });
}

// ---- integrated intensities --------------------------------------------------------------------------

namespace {

constexpr int32_t Intensities = 194, Cell_Grid = 1267, Scale_Grid = 1359, Ext_Grid = 1369;
constexpr const char* Int_Format = "(g10.5)";

// Slot of scale pair k (1..6): Sc1..Sc5 in 1..5, Sc6 in 12.
int32_t scale_slot(int32_t k) { return k <= 5 ? k : 12; }

}  // namespace

void Dialog_RefPhaPatIntensities(int32_t f, int32_t p) {
  rp::open(Intensities, "Integrate Intensities: " + rp::phase_word(f) + "  " + rp::pattern_word(p));
  rp::codes().build();
  for (int32_t g : {Cell_Grid, Scale_Grid, Ext_Grid}) res::grid_row_label(g, 1, "Coefficients");
  auto& cell = kv::php(f, p).Cell_Patt;
  auto cell_format = [](int32_t i) { return i <= 3 ? "(f10.5)" : "(f10.2)"; };
  for (int32_t i = 1; i <= 6; ++i) res::put_cell_real(Cell_Grid, i, 1, cell(i), kit_format(cell_format(i)));
  // Pair k sits in columns 2k-1 (value) and 2k (code). The sixth pair is thus in columns 11 and 12
  // and is taken from slot 12.
  for (int32_t k = 1; k <= 6; ++k)
    rp::put_pair(Scale_Grid, 2 * k - 1, 1, pv(f, scale_slot(k), p), pc(f, scale_slot(k), p), Int_Format);
  // The seven extinction pairs follow directly after the sixth scale, in slots 13 to 19.
  for (int32_t k = 1; k <= 7; ++k)
    rp::put_pair(Ext_Grid, 2 * k - 1, 1, pv(f, 12 + k, p), pc(f, 12 + k, p), Int_Format);
  run_loop(Intensities, [&](const kit::Message& m) {
    if (inside(m, Intensities, Scale_Grid)) {
      // Halving a code column gives its pair back: column 6 is pair 3 and slot 3, column 12 is
      // pair 6 and slot 12.
      rp::click(m, Scale_Grid, 2, Int_Format, [&](int32_t col, int32_t) { return pc(f, scale_slot(col / 2), p); });
    } else if (inside(m, Intensities, Ext_Grid)) {
      rp::click(m, Ext_Grid, 2, Int_Format, [&](int32_t col, int32_t) { return pc(f, 12 + col / 2, p); });
    } else if (button(m, Intensities, 9)) {
      rp::help("dialog_refphapatintensities.htm");
    } else if (button(m, Intensities, rp::Refine_All) || button(m, Intensities, rp::Fix_All)) {
      rp::set_all(Scale_Grid, m.value1 == rp::Refine_All, Int_Format, 1);
      rp::set_all(Ext_Grid, m.value1 == rp::Refine_All, Int_Format, 1);
    } else if (button(m, Intensities, 1)) {
      // Cell, scales, extinction in turn: a step that finds an empty cell keeps the page open
      // with the earlier steps stored.
      bool read = true;
      for (int32_t i = 1; i <= 6; ++i) read = rp::get_value(Cell_Grid, i, 1, cell(i), cell_format(i)) && read;
      // Comes right after the cell is read, since cell values may be stored already when a later
      // step keeps the page open.
      mark_edited();
      if (read)
        for (int32_t k = 1; k <= 6; ++k)
          read = rp::get_pair(Scale_Grid, 2 * k - 1, 1, pv(f, scale_slot(k), p), pc(f, scale_slot(k), p), Int_Format) &&
                 read;
      if (read)
        for (int32_t k = 1; k <= 7; ++k)
          read = rp::get_pair(Ext_Grid, 2 * k - 1, 1, pv(f, 12 + k, p), pc(f, 12 + k, p), Int_Format) && read;
      if (read) return true;
      rp::error(Undefined);
    }
    return false;
  });
}

// ---- hkl shifts -------------------------------------------------------------------------------------------

namespace {

constexpr int32_t Shifts = 199, In_Use = 1386, Shift_Grid = 1259, Shift_Tabs = 1204;
constexpr int32_t Axis_Page = 130, Rules_Page = 207, General_Page = 261;
constexpr int32_t Axis_Grid = 1260, Rules_Grid = 1277, Laue_List = 1284, Terms_Grid = 1412;
constexpr const char* Shift_Format = "(f12.5)";

}  // namespace

// Lays out the general formulation's grid for one class. It may be called with any dialog
// selected, because it notes the selection and puts it back. A class without columns returns at
// once and leaves the grid as it was.
void Label_Shift_Terms(int32_t mods) {
  const ShiftTerms t = shift_terms_of(mods);
  if (t.columns == 0) return;
  const int32_t sel = res::selected_dialog();
  res::select_dialog(General_Page);
  layout_pairs(Terms_Grid, t.columns, Shift_Format);
  int32_t col = 1;
  for (const auto& list : {t.d2, t.d4})
    for (const std::string& head : list) {
      res::grid_column_title(Terms_Grid, col, head);
      col += 2;
    }
  // The column advances by two per term, so 7 here means that exactly three terms were titled. The
  // fourth pair then has no slot behind it and is blanked and locked.
  if (col == 7) {
    res::grid_column_title(Terms_Grid, 7, " ");
    res::put_column_state(Terms_Grid, 7, kit::FieldState::ReadOnly);
    res::put_column_state(Terms_Grid, 8, kit::FieldState::ReadOnly);
  }
  res::select_dialog(sel);
}

namespace {

struct ShiftsPage {
  int32_t f = 0, p = 0;
  bool ticked = false;

  // The slot of pair k (1..) of the general formulation's grid for the class of `mods`.
  static int32_t term_slot(int32_t mods, int32_t k) {
    const ShiftTerms t = shift_terms_of(mods);
    const auto n2 = static_cast<int32_t>(t.d2.size()), n4 = static_cast<int32_t>(t.d4.size());
    if (k >= 1 && k <= n2) return 63 + k;
    if (k > n2 && k <= n2 + n4) return 69 + (k - n2);
    return 0;
  }

  // Reads the class from the list on screen, which may differ from the stored ModS until OK. It
  // returns with the main dialog selected, so a caller that goes on with the terms grid must
  // select its page again.
  int32_t shown_class() {
    res::select_dialog(General_Page);
    const int32_t o = res::get_option(Laue_List);
    res::select_dialog(Shifts);
    return shift_code_of_option(o);
  }

  int32_t front_page() { return res::current_tab(Shift_Tabs); }

  // Everything but the box follows it.
  void enable_all(bool on) {
    res::select_dialog(Shifts);
    dlg::enable(Shift_Grid, on);
    dlg::enable(Shift_Tabs, on);
    for (int32_t k = 1; k <= 3; ++k) res::put_tab_page_state(Shift_Tabs, k, on);
    // Apart from the states of the three tab pages, only the sub-page in front is switched; grids
    // on the pages behind it keep the state they had.
    const int32_t front = front_page();
    if (front == 2) {
      res::select_dialog(Rules_Page);
      dlg::enable(Rules_Grid, on);
    } else if (front == 3) {
      res::select_dialog(General_Page);
      dlg::enable_all({Laue_List, Terms_Grid}, on);
    } else {
      res::select_dialog(Axis_Page);
      dlg::enable(Axis_Grid, on);
    }
    res::select_dialog(Shifts);
  }

  void open() {
    rp::open(Shifts, "HKL Shifts: " + phase_pattern(f, p));
    rp::codes().build();
    const kv::Phase_Controls& ph = kv::ph(f);
    res::grid_row_label(Shift_Grid, 1, "Coefficents");
    res::select_dialog(Axis_Page);
    res::grid_row_label(Axis_Grid, 1, "Parameters");
    res::select_dialog(Rules_Page);
    for (int32_t r = 1; r <= 10; ++r) res::grid_row_label(Rules_Grid, r, "#" + std::to_string(r));
    res::select_dialog(General_Page);
    res::grid_row_label(Terms_Grid, 1, "Coefficients");
    res::select_dialog(Shifts);
    if (ph.Sol == 0) {
      ticked = false;
      dlg::enable(Shift_Grid, false);
      for (int32_t k = 1; k <= 3; ++k) res::put_tab_page_state(Shift_Tabs, k, false);
      dlg::enable(Shift_Tabs, false);
      res::select_dialog(Axis_Page);
      dlg::enable(Axis_Grid, false);
      res::select_dialog(Shifts);
      return;
    }
    ticked = true;
    res::put_check(In_Use, true);
    for (int32_t k = 1; k <= 3; ++k) rp::put_pair(Shift_Grid, 2 * k - 1, 1, pv(f, 37 + k, p), pc(f, 37 + k, p), "(f10.5)");
    // ModS picks the sub-page: 1 or -1 is an axis, -2 to -10 is minus the number of rules, and a
    // code with an option in the list is the general formulation. Rules and general terms share
    // slots from 64 on, so those values mean something only together with ModS.
    const int32_t mods = ph.ModS;
    if (mods == 1 || mods == -1) {
      res::select_tab(Shift_Tabs, 1);
      res::select_dialog(Axis_Page);
      for (int32_t i = 1; i <= 3; ++i) res::put_cell_real(Axis_Grid, i, 1, ph.Shift_Axis(i), "f8.4");
    } else if (mods <= -2 && mods >= -10) {
      res::select_tab(Shift_Tabs, 2);
      res::select_dialog(Rules_Page);
      // A ModS of -3 fills rows 1 to 3 from slots 64 to 66. Columns 1 to 5 hold the integers of
      // the rule, columns 6 and 7 its value and code.
      for (int32_t r = 1; r <= -mods; ++r) {
        for (int32_t i = 1; i <= 5; ++i) res::put_cell_integer(Rules_Grid, i, r, ph.Shift_Cond(i, r));
        rp::put_pair(Rules_Grid, 6, r, pv(f, 63 + r, p), pc(f, 63 + r, p), Shift_Format);
      }
    } else if (shift_option_of_code(mods) != 0) {
      res::select_tab(Shift_Tabs, 3);
      res::select_dialog(General_Page);
      res::put_option(Laue_List, shift_option_of_code(mods));
      Label_Shift_Terms(mods);
      res::select_dialog(General_Page);
      for (int32_t k = 1; term_slot(mods, k) != 0; ++k) {
        const int32_t s = term_slot(mods, k);
        rp::put_pair(Terms_Grid, 2 * k - 1, 1, pv(f, s, p), pc(f, s, p), Shift_Format);
      }
    } else {
      // The disabled tab control doubles as a flag: OK tests it to recognise a model that no
      // sub-page can show.
      dlg::enable(Shift_Tabs, false);
      res::select_tab(Shift_Tabs, 1);
      res::select_dialog(Axis_Page);
      dlg::enable(Axis_Grid, false);
    }
    res::select_dialog(Shifts);
  }

  void all(bool refine) {
    res::select_dialog(Shifts);
    rp::set_all(Shift_Grid, refine, Shift_Format, 1);
    if (!res::get_check(In_Use)) return;
    // There is no branch for the axis page, as an axis vector has no refinement codes.
    const int32_t front = front_page();
    if (front == 2) {
      res::select_dialog(Rules_Page);
      refine_column(Rules_Grid, 6, 10, refine, Shift_Format);
    } else if (front == 3) {
      res::select_dialog(General_Page);
      rp::set_all(Terms_Grid, refine, Shift_Format, 1, 2, false);
    }
    res::select_dialog(Shifts);
  }

  // True when the page closes.
  bool ok() {
    kv::Phase_Controls& ph = kv::ph(f);
    res::select_dialog(Shifts);
    const bool on = res::get_check(In_Use);
    // A nonzero Sol is kept while the box stays ticked.
    if (!on) ph.Sol = 0;
    else if (ph.Sol == 0) ph.Sol = 1;
    mark_edited();
    if (!on) return true;
    bool read = true;
    for (int32_t k = 1; k <= 3; ++k)
      read = rp::get_pair(Shift_Grid, 2 * k - 1, 1, pv(f, 37 + k, p), pc(f, 37 + k, p), "(f10.5)") && read;
    if (!read) {
      rp::error("Some cells are undefined");
      return false;
    }
    // With the tab control off (a shift model the page has no sub-page for) the model is kept.
    if (!dlg::is_enabled(Shift_Tabs)) return true;
    const int32_t front = front_page();
    if (front == 1) {
      // A cosine axis stays cosine; any other model becomes the sine axis.
      if (ph.ModS != 1) ph.ModS = -1;
      res::select_dialog(Axis_Page);
      for (int32_t i = 1; i <= 3; ++i) read = rp::get_value(Axis_Grid, i, 1, ph.Shift_Axis(i), "(f8.4)") && read;
      res::select_dialog(Shifts);
      if (!read) {
        rp::error("Some cells are undefined in axis vector");
        return false;
      }
    } else if (front == 2) {
      res::select_dialog(Rules_Page);
      int32_t complete = 0;
      // A row goes through local copies and reaches the model only when all its cells read. The
      // first incomplete row ends the list: with rows 1, 2 and 4 filled, two rules are stored and
      // row 4 is ignored.
      for (int32_t r = 1; r <= 10; ++r) {
        int32_t n[5];
        bool row = true;
        for (int32_t i = 0; i < 5 && row; ++i) {
          n[i] = res::get_cell_integer(Rules_Grid, i + 1, r);
          // The error state belongs to the latest call, so it must be tested before the next cell
          // is read.
          row = res::last_error() == res::no_error;
        }
        float v = pv(f, 63 + r, p), c = pc(f, 63 + r, p);
        if (row) row = rp::get_pair(Rules_Grid, 6, r, v, c, Shift_Format);
        if (!row) break;
        for (int32_t i = 0; i < 5; ++i) ph.Shift_Cond(i + 1, r) = n[i];
        pv(f, 63 + r, p) = v;
        pc(f, 63 + r, p) = c;
        ++complete;
      }
      res::select_dialog(Shifts);
      // A single rule could not be stored as a count, because ModS = -1 already stands for the
      // sine axis. ModS is left unchanged here, though a complete first row has been stored.
      if (complete < 2) {
        rp::error("Insufficient number of relations");
        return false;
      }
      ph.ModS = -complete;
    } else {
      const int32_t mods = shown_class();
      ph.ModS = mods;
      // Needed because shown_class() went back to the main dialog, and the terms are on the
      // sub-page.
      res::select_dialog(General_Page);
      for (int32_t k = 1; term_slot(mods, k) != 0 && read; ++k) {
        const int32_t s = term_slot(mods, k);
        read = rp::get_pair(Terms_Grid, 2 * k - 1, 1, pv(f, s, p), pc(f, s, p), Shift_Format);
      }
      res::select_dialog(Shifts);
      // The page closes with what was read.
      if (!read) rp::error("Some Cells are undefined");
    }
    return true;
  }

  void run() {
    open();
    run_loop(Shifts, [&](const kit::Message& m) {
      if (inside(m, Shifts, In_Use)) {
        enable_all(res::get_check(In_Use));
      } else if (inside(m, Shifts, Shift_Grid)) {
        rp::click(m, Shift_Grid, 2, Shift_Format, [&](int32_t col, int32_t) { return pc(f, 37 + col / 2, p); });
      } else if (m.kind == kit::MsgKind::FieldChanged && m.win == Rules_Page && m.value1 == m.value2) {
        res::select_dialog(Rules_Page);
        rp::click(m, Rules_Grid, 7, Shift_Format, [&](int32_t, int32_t row) {
          return row >= 1 && row <= 10 ? pc(f, 63 + row, p) : 0.0f;
        });
      } else if (inside(m, General_Page, Laue_List)) {
        Label_Shift_Terms(shown_class());
      } else if (m.kind == kit::MsgKind::FieldChanged && m.win == General_Page && m.value1 == m.value2) {
        const int32_t mods = shown_class();
        res::select_dialog(General_Page);
        rp::click(m, Terms_Grid, 2, Shift_Format, [&](int32_t col, int32_t) {
          const int32_t s = term_slot(mods, col / 2);
          return s > 0 ? pc(f, s, p) : 0.0f;
        });
      } else if (button(m, Shifts, 9)) {
        rp::help("dialog_refphapatshifts.htm");
      } else if (button(m, Shifts, rp::Refine_All) || button(m, Shifts, rp::Fix_All)) {
        all(m.value1 == rp::Refine_All);
      } else if (button(m, Shifts, 1)) {
        return ok();
      }
      return false;
    });
  }
};

}  // namespace

void Dialog_RefPhaPatShifts(int32_t f, int32_t p) {
  ShiftsPage page;
  page.f = f;
  page.p = p;
  page.run();
}

}  // namespace kedlo
