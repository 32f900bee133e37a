// The pages of a phase in a pattern opened from the Refinement Information dialog: further
// parameters (172), integrated intensities (194), hkl-dependent shifts (199) and size and
// strain (198). Each fills its grids from the model, runs its own loop and stores values and
// codes at its own OK.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "editor/kedlo_codes.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_ref_page_tools.h"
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

namespace {

constexpr const char* Undefined = "Some fields are undefined";

using kv::pv;
float& pc(int32_t f, int32_t slot, int32_t p) { return kv::params().Phase_Codes(f, slot, p); }

std::string phase_pattern(int32_t f, int32_t p) { return rp::phase_word(f) + " " + rp::pattern_word(p); }

// Runs a page's loop: `handle` gets every message but the closing ones and returns true to
// close the page (an OK that stored).
void run_loop(int32_t dialog, const std::function<bool(const kit::Message&)>& handle) {
  rp::show(dialog);
  kit::Message last{};
  const kit::Message* prev = nullptr;
  while (true) {
    const kit::Message m = rp::next(dialog, prev);
    last = m;
    prev = &last;
    res::select_dialog(dialog);
    if (m.kind == kit::MsgKind::PushButton && m.value1 == 2) break;
    if (handle(m)) break;
  }
  rp::close(dialog);
}

// The page's push buttons (its sub-pages have none).
bool button(const kit::Message& m, int32_t, int32_t id) { return m.kind == kit::MsgKind::PushButton && m.value1 == id; }

// A field change that stays in one field of the given dialog.
bool inside(const kit::Message& m, int32_t dialog, int32_t field) {
  return m.kind == kit::MsgKind::FieldChanged && m.win == dialog && m.value1 == field && m.value2 == field;
}

}  // namespace

// ---- further parameters ---------------------------------------------------------------------------

// Moves the phase's special-reflection slots of every pattern from their place after the
// further parameters to the place a count of `furth` gives; false when they would pass the
// last slot.
bool Move_Special_Reflections(int32_t f, int32_t furth) {
  kv::Param_State& ps = kv::params();
  const int32_t from = ps.Last_Slot(f), to = kv::PS_Further + furth;
  const int32_t npatt = kv::dims().npatt;
  // The slots in use per pattern: the special reflections of the phase and those before it.
  auto used = [&](int32_t k) {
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
  ps.Last_Slot(f) = to;
  return true;
}

namespace {

constexpr int32_t Further = 172, Further_Count = 1274, Further_Grid = 1350;
constexpr const char* Further_Format = "(f10.4)";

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
    if (inside(m, Further, Further_Grid)) {
      rp::click(m, Further_Grid, 3, Further_Format, [&](int32_t, int32_t row) {
        return row >= 1 && row <= kv::MPAR - kv::PS_Further ? pc(f, kv::PS_Further + row, p) : 0.0f;
      });
    } else if (m.kind == kit::MsgKind::FieldChanged && m.win == Further && m.value2 == Further_Count) {
      const int32_t n = std::clamp(res::get_integer(Further_Count), 0, top);
      dlg::enable(Further_Grid, n > 0);
      if (n > 0) further_rows(n);
    } else if (button(m, Further, 9)) {
      rp::help("dialog_refphapatfurther.htm");
    } else if (button(m, Further, rp::Refine_All) || button(m, Further, rp::Fix_All)) {
      Refine_Column(Further_Grid, 2, std::min(res::get_integer(Further_Count), res::grid_row_count(Further_Grid)),
                    m.value1 == rp::Refine_All, Further_Format);
    } else if (button(m, Further, 1)) {
      const int32_t n = std::clamp(res::get_integer(Further_Count), 0, top);
      if (n != ph.Furth) {
        if (!Move_Special_Reflections(f, n)) {
          rp::error("The further parameters and special reflections of the phase would pass slot " +
                    std::to_string(kv::MPAR));
          return false;
        }
        ph.Furth = n;
      }
      bool read = n <= res::grid_row_count(Further_Grid);
      for (int32_t k = 1; k <= n && k <= res::grid_row_count(Further_Grid); ++k) {
        ph.Furth_Name(k) = res::get_cell_text(Further_Grid, 1, k).substr(0, 14);
        read = rp::get_pair(Further_Grid, 2, k, pv(f, kv::PS_Further + k, p), pc(f, kv::PS_Further + k, p),
                            Further_Format) &&
               read;
      }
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
  for (int32_t i = 1; i <= 6; ++i) res::put_cell_real(Cell_Grid, i, 1, cell(i), Kit_Format(cell_format(i)));
  for (int32_t k = 1; k <= 6; ++k)
    rp::put_pair(Scale_Grid, 2 * k - 1, 1, pv(f, scale_slot(k), p), pc(f, scale_slot(k), p), Int_Format);
  for (int32_t k = 1; k <= 7; ++k)
    rp::put_pair(Ext_Grid, 2 * k - 1, 1, pv(f, 12 + k, p), pc(f, 12 + k, p), Int_Format);
  run_loop(Intensities, [&](const kit::Message& m) {
    if (inside(m, Intensities, Scale_Grid)) {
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

void Label_Shift_Terms(int32_t mods) {
  const Shift_Terms t = Shift_Terms_Of(mods);
  if (t.columns == 0) return;
  const int32_t sel = res::selected_dialog();
  res::select_dialog(General_Page);
  Layout_Pairs(Terms_Grid, t.columns, Shift_Format);
  int32_t col = 1;
  for (const auto& list : {t.d2, t.d4})
    for (const std::string& head : list) {
      res::grid_column_title(Terms_Grid, col, head);
      col += 2;
    }
  if (col == 7) {
    res::grid_column_title(Terms_Grid, 7, " ");
    res::put_column_state(Terms_Grid, 7, kit::FieldState::ReadOnly);
    res::put_column_state(Terms_Grid, 8, kit::FieldState::ReadOnly);
  }
  res::select_dialog(sel);
}

namespace {

struct Shifts_Page {
  int32_t f = 0, p = 0;
  bool ticked = false;

  // The slot of pair k (1..) of the general formulation's grid for the class of `mods`.
  static int32_t term_slot(int32_t mods, int32_t k) {
    const Shift_Terms t = Shift_Terms_Of(mods);
    const auto n2 = static_cast<int32_t>(t.d2.size()), n4 = static_cast<int32_t>(t.d4.size());
    if (k >= 1 && k <= n2) return 63 + k;
    if (k > n2 && k <= n2 + n4) return 69 + (k - n2);
    return 0;
  }

  int32_t shown_class() {
    res::select_dialog(General_Page);
    const int32_t o = res::get_option(Laue_List);
    res::select_dialog(Shifts);
    return Shift_Code_Of_Option(o);
  }

  int32_t front_page() { return res::current_tab(Shift_Tabs); }

  // Everything but the box follows it.
  void enable_all(bool on) {
    res::select_dialog(Shifts);
    dlg::enable(Shift_Grid, on);
    dlg::enable(Shift_Tabs, on);
    for (int32_t k = 1; k <= 3; ++k) res::put_tab_page_state(Shift_Tabs, k, on);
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
    const int32_t mods = ph.ModS;
    if (mods == 1 || mods == -1) {
      res::select_tab(Shift_Tabs, 1);
      res::select_dialog(Axis_Page);
      for (int32_t i = 1; i <= 3; ++i) res::put_cell_real(Axis_Grid, i, 1, ph.Shift_Axis(i), "f8.4");
    } else if (mods <= -2 && mods >= -10) {
      res::select_tab(Shift_Tabs, 2);
      res::select_dialog(Rules_Page);
      for (int32_t r = 1; r <= -mods; ++r) {
        for (int32_t i = 1; i <= 5; ++i) res::put_cell_integer(Rules_Grid, i, r, ph.Shift_Cond(i, r));
        rp::put_pair(Rules_Grid, 6, r, pv(f, 63 + r, p), pc(f, 63 + r, p), Shift_Format);
      }
    } else if (Shift_Option_Of_Code(mods) != 0) {
      res::select_tab(Shift_Tabs, 3);
      res::select_dialog(General_Page);
      res::put_option(Laue_List, Shift_Option_Of_Code(mods));
      Label_Shift_Terms(mods);
      res::select_dialog(General_Page);
      for (int32_t k = 1; term_slot(mods, k) != 0; ++k) {
        const int32_t s = term_slot(mods, k);
        rp::put_pair(Terms_Grid, 2 * k - 1, 1, pv(f, s, p), pc(f, s, p), Shift_Format);
      }
    } else {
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
    const int32_t front = front_page();
    if (front == 2) {
      res::select_dialog(Rules_Page);
      Refine_Column(Rules_Grid, 6, 10, refine, Shift_Format);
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
      for (int32_t r = 1; r <= 10; ++r) {
        int32_t n[5];
        bool row = true;
        for (int32_t i = 0; i < 5 && row; ++i) {
          n[i] = res::get_cell_integer(Rules_Grid, i + 1, r);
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
      if (complete < 2) {
        rp::error("Insufficient number of relations");
        return false;
      }
      ph.ModS = -complete;
    } else {
      const int32_t mods = shown_class();
      ph.ModS = mods;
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
  Shifts_Page page;
  page.f = f;
  page.p = p;
  page.run();
}

// ---- size and strain -----------------------------------------------------------------------------------

namespace {

constexpr int32_t Micro = 198, Model_List = 1413, Micro_Tabs = 1208;
constexpr int32_t Strain_Page = 210, Strain_List = 1310, Str_Grid = 1385, Xi_Grid = 1414, Strain_Tabs = 1410;
constexpr int32_t Axial_Page = 169, Axial_Grid = 1247, Extra_Page = 244, Extra_Grid = 1398;
constexpr int32_t Quartic_Page = 269, Quartic_List = 1392, Quartic_Grid = 1402;
constexpr int32_t Size_Page = 134, Size_List = 1255, Size_Tabs = 1290;
constexpr int32_t Platelet_Page = 205, Platelet_Grid = 1294, Rules_Size_Page = 265, Size_Rules_Grid = 1387;
constexpr int32_t Harmonic_Page = 280, Harmonic_List = 1393, Harmonic_Grid = 1391;
constexpr int32_t General_Size_Page = 286, General_Size_Grid = 1394;
constexpr const char* Fill_Format = "(f14.5)";
constexpr const char* Click_Format = "(f12.5)";
constexpr const char* All_Format = "(f10.5)";

// List 1413 and Str.
int32_t str_option(int32_t str) {
  switch (str) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case -1: return 4;
    case 3: return 5;
    default: return 0;
  }
}
int32_t str_of_option(int32_t o) {
  constexpr int32_t v[5] = {0, 1, 2, -1, 3};
  return o >= 1 && o <= 5 ? v[o - 1] : 0;
}

// Grid 1398: five pairs "Str4".."Str8" (slots 21-25) for Str 0, else twelve "Str1".."Str12"
// (slots 21-32).
void layout_extra(bool twelve) {
  res::select_dialog(Extra_Page);
  Layout_Pairs(Extra_Grid, twelve ? 24 : 10, Fill_Format);
  for (int32_t k = 1; k <= (twelve ? 12 : 5); ++k)
    res::grid_column_title(Extra_Grid, 2 * k - 1, "Str" + std::to_string(twelve ? k : k + 3));
}

}  // namespace

void Label_Strain_Terms(int32_t code) {
  const std::vector<std::string>& terms = Strain_Terms_Of(code);
  if (terms.empty()) return;
  const int32_t sel = res::selected_dialog();
  res::select_dialog(Quartic_Page);
  res::put_option(Quartic_List, Strain_Option_Of_Code(code));
  Layout_Pairs(Quartic_Grid, Strain_Columns_Of(code), Fill_Format);
  const auto n = static_cast<int32_t>(terms.size());
  for (int32_t k = 1; k <= n; ++k) res::grid_column_title(Quartic_Grid, 2 * k - 1, terms[k - 1]);
  for (int32_t k = n + 1; k <= 4; ++k) {
    res::grid_column_title(Quartic_Grid, 2 * k - 1, " ");
    res::put_column_state(Quartic_Grid, 2 * k - 1, kit::FieldState::ReadOnly);
    res::put_column_state(Quartic_Grid, 2 * k, kit::FieldState::ReadOnly);
  }
  res::select_dialog(sel);
}

void Label_Size_Terms(int32_t code) {
  const std::vector<std::string>& terms = Size_Terms_Of(code);
  if (terms.empty()) return;
  const int32_t sel = res::selected_dialog();
  res::select_dialog(Harmonic_Page);
  res::put_option(Harmonic_List, Size_Option_Of_Code(code));
  const auto n = static_cast<int32_t>(terms.size());
  Layout_Pairs(Harmonic_Grid, 2 * n, Fill_Format);
  for (int32_t k = 1; k <= n; ++k) res::grid_column_title(Harmonic_Grid, 2 * k - 1, terms[k - 1]);
  res::select_dialog(sel);
}

namespace {

struct Microstructure_Page {
  int32_t f = 0, p = 0;
  int32_t str_shown = 0;     // the option of list 1413 at opening
  bool strain_filled = false;  // grid 1385 shows the model's Str1-Str3
  // The options lists 1310 and 1255 showed at opening: a list the user left as it was keeps
  // the model's code where the code is one of those the option stands for (a strain model
  // the formulation does not list, 10 for the additional parameters, -1 for the platelets).
  int32_t strain_opened = 1, size_opened = 1;

  kv::Phase_Controls& ph() { return kv::ph(f); }

  void page(int32_t d) { res::select_dialog(d); }

  void strain_tab(int32_t k, bool on) {
    page(Strain_Page);
    res::put_tab_page_state(Strain_Tabs, k, on);
  }
  void size_tab(int32_t k, bool on) {
    page(Size_Page);
    res::put_tab_page_state(Size_Tabs, k, on);
  }
  void strain_front(int32_t k) {
    page(Strain_Page);
    res::select_tab(Strain_Tabs, k);
  }
  void size_front(int32_t k) {
    page(Size_Page);
    res::select_tab(Size_Tabs, k);
  }

  void fill_pairs(int32_t dialog, int32_t grid, int32_t first_slot, int32_t n) {
    page(dialog);
    for (int32_t k = 1; k <= n; ++k)
      rp::put_pair(grid, 2 * k - 1, 1, pv(f, first_slot + k - 1, p), pc(f, first_slot + k - 1, p), Fill_Format);
  }

  void open_strain() {
    const kv::Phase_Controls& c = ph();
    const int32_t str = c.Str, sm = c.Strain_Model;
    page(Strain_Page);
    res::grid_row_label(Str_Grid, 1, "Coefficients");
    res::grid_row_label(Xi_Grid, 1, "Coefficient");
    strain_filled = str == 0 || str == 3 || (str == 1 && sm == 0);
    for (int32_t k = 1; k <= 3; ++k) {
      if (strain_filled) rp::put_pair(Str_Grid, 2 * k - 1, 1, pv(f, 17 + k, p), pc(f, 17 + k, p), "(f10.5)");
      else Put_Grid_Code(Str_Grid, 2 * k - 1, 1, 0.0f, "fixed", "(f10.5)");
    }
    if ((sm != 0 || str == 1 || str == 3) && kv::php(f, p).Npr >= 7)
      rp::put_pair(Xi_Grid, 1, 1, pv(f, 33, p), pc(f, 33, p), Fill_Format);
    else dlg::enable(Xi_Grid, false);
    for (int32_t k = 1; k <= 3; ++k) res::put_tab_page_state(Strain_Tabs, k, false);
    res::put_option(Strain_List, 1);
    page(Axial_Page);
    res::grid_row_label(Axial_Grid, 1, "Coefficients");
    page(Extra_Page);
    res::grid_row_label(Extra_Grid, 1, "Coefficents");
    page(Quartic_Page);
    res::grid_row_label(Quartic_Grid, 1, "Coefficients");
    page(Strain_Page);
    const int32_t a = std::abs(str);
    if (a == 0) {
      if (sm == 7) {
        res::put_option(Strain_List, 2);
        strain_tab(1, true);
        strain_front(1);
        page(Axial_Page);
        for (int32_t i = 1; i <= 3; ++i) res::put_cell_real(Axial_Grid, i, 1, c.Strain_Axis(i), "f8.4");
      } else if (sm >= 9) {
        res::put_option(Strain_List, 3);
        strain_tab(2, true);
        strain_front(2);
        layout_extra(false);
        fill_pairs(Extra_Page, Extra_Grid, 21, 5);
      } else {
        strain_front(1);
        page(Axial_Page);
        dlg::enable(Axial_Grid, false);
      }
    } else if (a == 1) {
      if (sm == 0) {
        res::put_option(Strain_List, 3);
        res::put_tab_page_title(Strain_Tabs, 2, "General Parameters");
        strain_tab(2, true);
        strain_front(2);
        layout_extra(true);
        fill_pairs(Extra_Page, Extra_Grid, 21, 12);
      } else {
        res::put_option(Strain_List, 4);
        strain_tab(3, true);
        strain_front(3);
        Label_Strain_Terms(sm);
        fill_pairs(Quartic_Page, Quartic_Grid, 18, static_cast<int32_t>(Strain_Terms_Of(sm).size()));
      }
    } else if (a == 3) {
      res::put_option(Strain_List, 3);
      res::put_tab_page_title(Strain_Tabs, 2, "General Parameters");
      strain_front(2);
      layout_extra(true);
      fill_pairs(Extra_Page, Extra_Grid, 21, 12);
    }
  }

  void open_size() {
    const kv::Phase_Controls& c = ph();
    const int32_t str = c.Str, szm = c.Size_Model;
    page(Size_Page);
    for (int32_t k = 1; k <= 4; ++k) res::put_tab_page_state(Size_Tabs, k, false);
    res::put_option(Size_List, 1);
    page(Platelet_Page);
    res::grid_row_label(Platelet_Grid, 1, "Coefficients");
    page(Rules_Size_Page);
    for (int32_t r = 1; r <= 9; ++r) res::grid_row_label(Size_Rules_Grid, r, "#" + std::to_string(r));
    page(Harmonic_Page);
    res::grid_row_label(Harmonic_Grid, 1, "Coefficients");
    page(General_Size_Page);
    res::grid_row_label(General_Size_Grid, 1, "Coefficients");
    const bool general = str == -1 || str == 2 || str == 3;
    if (general) size_tab(4, true);
    page(Size_Page);
    if (szm >= -9 && szm <= -2) {
      size_tab(2, true);
      res::put_option(Size_List, 3);
    } else if (szm == 1 || szm == -1) {
      size_tab(1, true);
      res::put_option(Size_List, 2);
    } else if (szm >= 15 && szm <= 22) {
      size_tab(3, true);
      res::put_option(Size_List, 4);
    }
    if (general) {
      size_front(4);
      fill_pairs(General_Size_Page, General_Size_Grid, 51, 6);
    }
    if (szm >= -9 && szm <= -2) {
      size_front(2);
      page(Rules_Size_Page);
      for (int32_t r = 1; r <= -szm; ++r) {
        for (int32_t i = 1; i <= 5; ++i) res::put_cell_integer(Size_Rules_Grid, i, r, c.Size_Cond(i, r));
        rp::put_pair(Size_Rules_Grid, 6, r, pv(f, 50 + r, p), pc(f, 50 + r, p), Fill_Format);
      }
    } else if (szm == 1 || szm == -1) {
      size_front(1);
      page(Platelet_Page);
      for (int32_t i = 1; i <= 3; ++i) res::put_cell_real(Platelet_Grid, i, 1, c.Size_Axis(i), "f14.5");
    } else if (szm >= 15 && szm <= 22) {
      size_front(3);
      Label_Size_Terms(szm);
      fill_pairs(Harmonic_Page, Harmonic_Grid, 51, static_cast<int32_t>(Size_Terms_Of(szm).size()));
    } else {
      size_front(1);
      page(Platelet_Page);
      dlg::enable(Platelet_Grid, false);
    }
  }

  void open() {
    rp::open(Micro, "Size / Strain Information: " + phase_pattern(f, p));
    rp::codes().build();
    str_shown = str_option(ph().Str);
    res::put_option(Model_List, str_shown == 0 ? 1 : str_shown);
    open_strain();
    open_size();
    strain_opened = option(Strain_Page, Strain_List);
    size_opened = option(Size_Page, Size_List);
    page(Micro);
  }

  int32_t option(int32_t dialog, int32_t list) {
    page(dialog);
    return res::get_option(list);
  }

  // The Str the list 1413 stands for: a value the list cannot show is kept while the list is
  // left at its first option.
  int32_t chosen_str() {
    const int32_t o = option(Micro, Model_List);
    if (str_shown == 0 && o == 1) return ph().Str;
    return str_of_option(o);
  }

  void strain_list_changed() {
    const int32_t o = option(Strain_Page, Strain_List);
    for (int32_t k = 1; k <= 3; ++k) strain_tab(k, o == k + 1);
    if (o <= 2) {
      strain_front(1);
      page(Axial_Page);
      dlg::enable(Axial_Grid, o == 2);
    } else if (o == 3) {
      strain_front(2);
      // The pairs follow the formulation chosen in list 1413.
      layout_extra(chosen_str() != 0);
      page(Extra_Page);
      dlg::enable(Extra_Grid, true);
    } else {
      strain_front(3);
      page(Quartic_Page);
      dlg::enable_all({Quartic_List, Quartic_Grid}, true);
      Label_Strain_Terms(Strain_Code_Of_Option(res::get_option(Quartic_List)));
    }
  }

  void size_list_changed() {
    const int32_t o = option(Size_Page, Size_List);
    for (int32_t k = 1; k <= 3; ++k) size_tab(k, o == k + 1);
    if (o <= 2) {
      size_front(1);
      page(Platelet_Page);
      dlg::enable(Platelet_Grid, o == 2);
    } else if (o == 3) {
      size_front(2);
      page(Rules_Size_Page);
      dlg::enable(Size_Rules_Grid, true);
    } else {
      size_front(3);
      page(Harmonic_Page);
      dlg::enable_all({Harmonic_List, Harmonic_Grid}, true);
      Label_Size_Terms(Size_Code_Of_Option(res::get_option(Harmonic_List)));
    }
  }

  // The model code of the pair a click hit: the slot of pair k of each grid.
  float code_at(int32_t grid, int32_t col, int32_t row) {
    const int32_t k = col / 2;
    int32_t s = 0;
    switch (grid) {
      case Str_Grid: s = strain_filled ? 17 + k : 0; break;
      case Xi_Grid: s = 33; break;
      case Extra_Grid: s = 20 + k; break;
      case Quartic_Grid: s = 17 + k; break;
      case Size_Rules_Grid: s = row >= 1 && row <= 9 ? 50 + row : 0; break;
      case Harmonic_Grid:
      case General_Size_Grid: s = 50 + k; break;
      default: break;
    }
    return s > 0 ? pc(f, s, p) : 0.0f;
  }

  void click(const kit::Message& m, int32_t grid, int32_t step) {
    page(m.win);
    rp::click(m, grid, step, Click_Format, [&](int32_t col, int32_t row) { return code_at(grid, col, row); });
  }

  void all(bool refine) {
    page(Micro);
    if (res::current_tab(Micro_Tabs) == 1) {
      page(Strain_Page);
      rp::set_all(Str_Grid, refine, All_Format, 1);
      rp::set_all(Xi_Grid, refine, All_Format, 1);
      const int32_t front = res::current_tab(Strain_Tabs);
      if (front == 2) {
        page(Extra_Page);
        rp::set_all(Extra_Grid, refine, All_Format, 1, 2, false);
      } else if (front == 3) {
        page(Quartic_Page);
        rp::set_all(Quartic_Grid, refine, All_Format, 1, 2, false);
      }
    } else {
      page(Size_Page);
      const int32_t front = res::current_tab(Size_Tabs);
      if (front == 3) {
        page(Harmonic_Page);
        rp::set_all(Harmonic_Grid, refine, All_Format, 1, 2, false);
      } else if (front == 4) {
        page(General_Size_Page);
        rp::set_all(General_Size_Grid, refine, All_Format, 1, 2, false);
      } else if (front == 2) {
        page(Rules_Size_Page);
        Refine_Column(Size_Rules_Grid, 6, 9, refine, All_Format);
      }
    }
    page(Micro);
  }

  // Pairs 1..n of a grid from slot `first` on; false at the first cell that does not read.
  bool read_pairs(int32_t dialog, int32_t grid, int32_t first, int32_t n) {
    page(dialog);
    if (2 * n > res::grid_column_count(grid)) return false;
    for (int32_t k = 1; k <= n; ++k)
      if (!rp::get_pair(grid, 2 * k - 1, 1, pv(f, first + k - 1, p), pc(f, first + k - 1, p), Fill_Format))
        return false;
    return true;
  }

  bool fail(const char* message) {
    rp::error(message);
    page(Micro);
    return false;
  }

  // The steps of OK in order; true when the page closes.
  bool ok() {
    kv::Phase_Controls& c = ph();
    const int32_t str_before = c.Str;
    c.Str = chosen_str();
    mark_edited();
    // Str1-Str3 pass through held copies: they are stored only for the formulations that
    // keep them in slots 18-20.
    float held_v[3], held_c[3];
    page(Strain_Page);
    for (int32_t k = 1; k <= 3; ++k) {
      held_v[k - 1] = pv(f, 17 + k, p);
      held_c[k - 1] = pc(f, 17 + k, p);
      if (!rp::get_pair(Str_Grid, 2 * k - 1, 1, held_v[k - 1], held_c[k - 1], "(f10.5)"))
        return fail("Undefine Values parameters");
    }
    if (dlg::is_enabled(Xi_Grid) && !rp::get_pair(Xi_Grid, 1, 1, pv(f, 33, p), pc(f, 33, p), Fill_Format))
      return fail("Lorentzian Strain mixing is undefined");
    const int32_t strain_option = option(Strain_Page, Strain_List);
    const int32_t sm_before = c.Strain_Model, szm_before = c.Size_Model;
    const bool strain_kept = strain_option == strain_opened && c.Str == str_before;
    switch (strain_option) {
      case 2: {
        c.Strain_Model = 7;
        page(Axial_Page);
        bool read = true;
        for (int32_t i = 1; i <= 3; ++i) read = rp::get_value(Axial_Grid, i, 1, c.Strain_Axis(i), "(f8.4)") && read;
        if (!read) return fail("Axial vector is undefined");
        break;
      }
      case 3:
        if (c.Str == 0) {
          c.Strain_Model = strain_kept && sm_before >= 9 ? sm_before : 9;
          if (!read_pairs(Extra_Page, Extra_Grid, 21, 5)) return fail("Additional Strain Parameters are undefined");
        } else {
          // The general formulation of Str 3 takes any strain model code: an untouched one stays.
          c.Strain_Model = strain_kept ? sm_before : 0;
          if (!read_pairs(Extra_Page, Extra_Grid, 21, 12)) return fail("Additional Strain Parameters are undefined");
        }
        break;
      case 4: {
        // The blank entry names no class: nothing is stored for it.
        const int32_t code = Strain_Code_Of_Option(option(Quartic_Page, Quartic_List));
        if (code == 0) return fail("Broadening model was not completly fill");
        c.Strain_Model = code;
        if (!read_pairs(Quartic_Page, Quartic_Grid, 18, static_cast<int32_t>(Strain_Terms_Of(code).size())))
          return fail("Broadening model was not completly fill");
        break;
      }
      default: c.Strain_Model = strain_kept ? sm_before : 0; break;
    }
    if (c.Str == 0 || c.Str == 3 || (c.Str == 1 && c.Strain_Model == 0))
      for (int32_t k = 1; k <= 3; ++k) {
        pv(f, 17 + k, p) = held_v[k - 1];
        pc(f, 17 + k, p) = held_c[k - 1];
      }
    const int32_t size_option = option(Size_Page, Size_List);
    switch (size_option) {
      case 2: {
        c.Size_Model = size_option == size_opened && szm_before == -1 ? -1 : 1;
        page(Platelet_Page);
        bool read = true;
        for (int32_t i = 1; i <= 3; ++i) read = rp::get_value(Platelet_Grid, i, 1, c.Size_Axis(i), "(f14.5)") && read;
        if (!read) return fail("Platelets vector is undefined");
        break;
      }
      case 3: {
        // Complete rows from the first: the model takes their count once they are counted.
        page(Rules_Size_Page);
        int32_t complete = 0;
        for (int32_t r = 1; r <= 9; ++r) {
          int32_t n[5];
          bool row = true;
          for (int32_t i = 0; i < 5 && row; ++i) {
            n[i] = res::get_cell_integer(Size_Rules_Grid, i + 1, r);
            row = res::last_error() == res::no_error;
          }
          float v = pv(f, 50 + r, p), code = pc(f, 50 + r, p);
          if (row) row = rp::get_pair(Size_Rules_Grid, 6, r, v, code, Fill_Format);
          if (!row) break;
          for (int32_t i = 0; i < 5; ++i) c.Size_Cond(i + 1, r) = n[i];
          pv(f, 50 + r, p) = v;
          pc(f, 50 + r, p) = code;
          ++complete;
        }
        if (complete < 2) return fail("Incorrect number of rules");
        c.Size_Model = -complete;
        break;
      }
      case 4: {
        const int32_t code = Size_Code_Of_Option(option(Harmonic_Page, Harmonic_List));
        if (code == 0) return fail("Broadening Spherical Model are undefined");
        c.Size_Model = code;
        if (!read_pairs(Harmonic_Page, Harmonic_Grid, 51, static_cast<int32_t>(Size_Terms_Of(code).size())))
          return fail("Broadening Spherical Model are undefined");
        break;
      }
      default: c.Size_Model = size_option == size_opened ? szm_before : 0; break;
    }
    if ((c.Str == -1 || c.Str == 2 || c.Str == 3) && !read_pairs(General_Size_Page, General_Size_Grid, 51, 6))
      return fail("Generalized Size Parameters undefined");
    page(Micro);
    return true;
  }

  void run() {
    open();
    run_loop(Micro, [&](const kit::Message& m) {
      if (m.kind == kit::MsgKind::FieldChanged && m.value1 == m.value2) {
        const int32_t d = m.win, field = m.value1;
        if (d == Micro && field == Model_List) {
          const int32_t o = option(Micro, Model_List);
          size_tab(4, o >= 3);
          // The additional strain parameters follow the formulation: five pairs for Str 0,
          // twelve for the others.
          if (option(Strain_Page, Strain_List) == 3) layout_extra(chosen_str() != 0);
        } else if (d == Strain_Page && field == Strain_List) {
          strain_list_changed();
        } else if (d == Strain_Page && (field == Str_Grid || field == Xi_Grid)) {
          click(m, field, 2);
        } else if (d == Extra_Page) {
          click(m, Extra_Grid, 2);
        } else if (d == Quartic_Page && field == Quartic_List) {
          Label_Strain_Terms(Strain_Code_Of_Option(option(Quartic_Page, Quartic_List)));
        } else if (d == Quartic_Page) {
          click(m, Quartic_Grid, 2);
        } else if (d == Size_Page && field == Size_List) {
          size_list_changed();
        } else if (d == Rules_Size_Page) {
          click(m, Size_Rules_Grid, 7);
        } else if (d == Harmonic_Page && field == Harmonic_List) {
          Label_Size_Terms(Size_Code_Of_Option(option(Harmonic_Page, Harmonic_List)));
        } else if (d == Harmonic_Page) {
          click(m, Harmonic_Grid, 2);
        } else if (d == General_Size_Page) {
          click(m, General_Size_Grid, 2);
        }
        page(Micro);
      } else if (button(m, Micro, 9)) {
        rp::help("dialog_refphapatmicrostruct.htm");
      } else if (button(m, Micro, rp::Refine_All) || button(m, Micro, rp::Fix_All)) {
        all(m.value1 == rp::Refine_All);
      } else if (button(m, Micro, 1)) {
        return ok();
      }
      return false;
    });
  }
};

}  // namespace

void Dialog_RefPhaPatMicrostruct(int32_t f, int32_t p) {
  Microstructure_Page page;
  page.f = f;
  page.p = p;
  page.run();
}

}  // namespace kedlo
