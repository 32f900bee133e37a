// "Profile Parameters" (dialog 200): the parameters of one phase in one pattern — scale and
// overall displacement, the phase's cell in the pattern, the width and shape terms, the
// asymmetry (or exponential-decay) terms and the preferred orientation — laid out by the
// pattern's scattering variable and the phase's profile function. Time-of-flight and energy
// patterns share one layout. OK stores in five steps; a step that meets an unreadable cell
// shows its message and leaves the page open with the earlier steps stored.
#include <algorithm>
#include <array>
#include <vector>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kedlo {

namespace res = kit::res;

namespace {

constexpr int32_t Dialog = 200, Tabs = 1441;
constexpr int32_t Fwhm_Page = 143, Asym_Page = 266, Po_Page = 287;
constexpr int32_t Factors = 1266, Cell = 1378;
constexpr int32_t Width = 1381, Shape = 1380, Second_Box = 1104, Second = 1222;
constexpr int32_t Sl_Dl = 1383, Asym = 1382, Thermal = 1384;
constexpr int32_t Pref = 1068, Axes_Count = 1511, Steps = 1512, Axes = 1069;
constexpr const char* Factor_Format = "(g12.5)";
constexpr const char* Length_Format = "(f11.6)";
constexpr const char* Angle_Format = "(f11.3)";
constexpr const char* Format = "(f12.6)";
constexpr int32_t Max_Axes = 5;

// The slots a grid's value columns 1, 3, 5, ... show (0: the column holds nothing).
struct Layout {
  // Entry i belongs to the pair in columns 2i + 1 (value) and 2i + 2 (code box). Filling, reading
  // on OK and click lookup all go through these two lists, so a slot changed here moves in all
  // three.
  std::vector<int32_t> width, shape;
  // True when the matching grid was filled at opening. OK reads the grid back on the same flag, so
  // a disabled grid never reaches the model.
  bool sl_dl = false, thermal = false;
};

// State of the one open page. It is set at opening and the layout does not change while the dialog
// runs, even though the stored values do.
struct Page {
  int32_t phase = 0, pattern = 0;
  bool tof = false;  // time of flight or energy
  int32_t npr = 0, nor = 0;
  Layout layout;
};

// A single static instance, because the OK steps are plain function pointers and the slot
// accessors take only a slot number. A second page opened while one is running would overwrite it.
Page& page() {
  static Page p;
  return p;
}

// Returns a reference into the parameter store, so a reader handed value(slot) writes straight to
// the model. The phase and pattern of page() must be set before any call; the same holds for
// code() and php().
float& value(int32_t slot) { return kv::params().Phase_Values(page().phase, slot, page().pattern); }
float& code(int32_t slot) { return kv::params().Phase_Codes(page().phase, slot, page().pattern); }
kv::Phase_Pattern_Controls& php() { return kv::php(page().phase, page().pattern); }

// Each axis owns two neighbouring slots: axis 1 has 85 and 86, axis 2 has 87 and 88, up to 93 and
// 94 for axis 5.
int32_t md_slot(int32_t r) { return 83 + 2 * r; }
int32_t fraction_slot(int32_t r) { return 84 + 2 * r; }

// Heads only the value columns: the third heading (i = 2) goes over column 5, and the code column
// 6 beside it keeps its own title.
void titles(int32_t grid, const std::vector<const char*>& heads) {
  for (std::size_t i = 0; i < heads.size(); ++i) res::grid_column_title(grid, 2 * static_cast<int32_t>(i) + 1, heads[i]);
}

// The grids of the page have one row: its cells carry the states.
void read_only_columns(int32_t grid, int32_t from, int32_t to) {
  for (int32_t c = from; c <= to; ++c) res::put_cell_state(grid, c, 1, kit::FieldState::ReadOnly);
}

// The pairs of a grid's one row from the slots (0 leaves the pair empty and read-only).
void fill_row(int32_t grid, const std::vector<int32_t>& slots) {
  // Pair i sits in columns 2i + 1 and 2i + 2, so with slots {17, 0} columns 1 and 2 show slot 17
  // while columns 3 and 4 become read-only.
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const int32_t c = 2 * static_cast<int32_t>(i) + 1;
    if (slots[i] == 0) read_only_columns(grid, c, c + 1);
    else refpage::put_pair(grid, c, 1, value(slots[i]), code(slots[i]), Format);
  }
}

// Counterpart of fill_row over the same slot list. The pair is read before the && ok, so one
// unreadable pair does not stop the later ones from being read; the result is false if one or more
// failed.
bool read_row(int32_t grid, const std::vector<int32_t>& slots) {
  bool ok = true;
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i] != 0)
      ok = refpage::get_pair(grid, 2 * static_cast<int32_t>(i) + 1, 1, value(slots[i]), code(slots[i]), Format) && ok;
  return ok;
}

// ---- the layout by the scattering variable and the profile function -----------------------------------

void width_layout(Page& p) {
  // The page stays selected on return, and shape_layout relies on that when it titles its own
  // grid.
  res::select_dialog(Fwhm_Page);
  if (p.tof) {
    // Ten pairs need 20 columns, and the last two are given their kinds here: a real value and a
    // check box, as in the other pairs.
    res::grid_columns(Width, 20);
    res::grid_column_kind(Width, 19, kit::ControlKind::Real);
    res::grid_column_kind(Width, 20, kit::ControlKind::Check);
    titles(Width, {"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "Gam_2", "LStr", "LSiz"});
    // "LSiz" is shown but neither filled nor read.
    p.layout.width = {3, 4, 5, 34, 46, 47, 48, 49, 50, 0};
  } else if (p.npr == 11) {
    titles(Width, {"Ul", "Vl", "Wl", "IG", "U_r", "V_r", "W_r", "Shp1", "Shp2"});
    p.layout.width = {3, 4, 5, 34, 46, 47, 48, 41, 42};
  } else {
    // Four pairs, hence eight columns. The npr 11 branch sets no count and needs nine pairs, so
    // the grid must come with at least 18 columns.
    res::grid_columns(Width, 8);
    titles(Width, {"U", "V", "W", "IG"});
    p.layout.width = {3, 4, 5, 34};
  }
}

void shape_layout(Page& p) {
  const int32_t npr = p.npr;
  std::vector<const char*> heads;
  std::vector<int32_t> slots;
  if (p.tof) {
    heads = {"Extinc", "Abs1", "Abs2", " "};
    slots = {17, 0, 0, 0};
    // Slots 41 and 42 appear here for these profiles only; fill_asymmetry looks for 41 in this
    // list before it opens the Sl_Dl grid.
    if (npr == 4 || npr >= 8) slots = {17, 41, 42, 0};
  } else if (npr >= 0 && npr <= 3) {
    // Blank headings overwrite whatever titles the grid came with, and the zero slots make all
    // eight cells read-only.
    heads = {" ", " ", " ", " "};
    slots = {0, 0, 0, 0};
  } else {
    switch (npr) {
      case 4: heads = {"Eta_0", "X", "Y", "Shp1"}, slots = {17, 15, 16, 41}; break;
      case 5: heads = {"Eta_0", "X", " ", " "}, slots = {17, 15, 0, 0}; break;
      case 6: heads = {"m_0", "X", "Y", " "}, slots = {17, 15, 16, 0}; break;
      case 7: heads = {"X", "Y", "SZ", " "}, slots = {15, 16, 51, 0}; break;
      case 8:
      case 9:
      case 10: heads = {"Shp1", "Shp2", " ", " "}, slots = {41, 42, 0, 0}; break;
      case 11: heads = {"Eta_0l", "X_l", "Eta_0r", "X_r "}, slots = {17, 15, 49, 50}; break;
      case 12: heads = {"Eta_0", "X", " ", " "}, slots = {17, 15, 0, 0}; break;
      default: slots = {0, 0, 0, 0}; break;  // no headings set, nothing filled
    }
  }
  titles(Shape, heads);
  p.layout.shape = slots;
}

// Both layouts must be chosen before the rows are filled, since fill_row works from the slot lists
// they leave in p.layout.
void fill_fwhm(Page& p) {
  width_layout(p);
  shape_layout(p);
  fill_row(Width, p.layout.width);
  fill_row(Shape, p.layout.shape);
  // Slots 43, 44 and 45 go to columns 1, 3 and 5 even when the grid is about to be disabled, so
  // ticking the box later reveals the stored values and not an empty row.
  for (int32_t s = 0; s < 3; ++s) refpage::put_pair(Second, 2 * s + 1, 1, value(43 + s), code(43 + s), Format);
  const bool second = kv::pat(p.pattern).Ratio_Negative_Flag == 1;
  if (p.tof) {
    dlg::enable(Second_Box, false);
    dlg::enable(Second, false);
  } else {
    res::put_check(Second_Box, second);
    dlg::enable(Second, second);
  }
}

void fill_asymmetry(Page& p) {
  res::select_dialog(Dialog);
  // The tab title belongs to the main dialog, so it is set before the selection moves to the page.
  if (p.tof) res::put_tab_page_title(Tabs, 2, "Exponential Decay Parameters");
  res::select_dialog(Asym_Page);
  dlg::enable(Thermal, false);
  if (!p.tof) titles(Asym, {"Asym1", "Asym2", "Asym3", "Asym4"});
  else if (p.npr == 13) titles(Asym, {"Alph0", "Beta0", "Alph1", "kappa"});
  else titles(Asym, {"Alph0", "Beta0", "Alph1", "Beta1"});
  // The same four slots serve every profile; only the headings above them differ.
  fill_row(Asym, {14, 35, 36, 37});
  p.layout.thermal = p.tof && p.npr == 10;
  if (p.layout.thermal) {
    dlg::enable(Thermal, true);
    titles(Thermal, {"Alph0T", "Beta0T", "Alph1T", "Beta1T"});
    fill_row(Thermal, {60, 61, 62, 63});
  }
  // S_L and D_L, unless the shape grid shows their slots already.
  p.layout.sl_dl = (p.npr == 7 || p.npr == 12) &&
                   std::find(p.layout.shape.begin(), p.layout.shape.end(), 41) == p.layout.shape.end();
  // For npr 7 outside time of flight the shape slots are {15, 16, 51, 0}, so this grid opens. For
  // npr 12 in time of flight they are {17, 41, 42, 0}, so it stays disabled; otherwise the
  // asymmetry step, which runs later, would overwrite what the width step had just stored in 41
  // and 42.
  if (p.layout.sl_dl) fill_row(Sl_Dl, {41, 42});
  else dlg::enable(Sl_Dl, false);
}

// Rows 1 to n of the axes editable but the last axis's fraction box, the others read-only.
void axes_states(int32_t n) {
  // With n = 2, row 1 is open in columns 1 to 7, row 2 in columns 1 to 6, and rows 3 to 5 are
  // closed. With n = 0 the whole grid is read-only.
  for (int32_t r = 1; r <= Max_Axes; ++r)
    for (int32_t c = 1; c <= 7; ++c)
      res::put_cell_state(Axes, c, r,
                          r <= n && !(r == n && c == 7) ? kit::FieldState::Enabled : kit::FieldState::ReadOnly);
}

void fill_orientation(Page& p) {
  res::select_dialog(Po_Page);
  const kv::Phase_Pattern_Controls& c = php();
  if (p.nor >= 2) {
    // The clamp keeps the rows inside the grid and the slots within 85 to 94, whatever count is
    // stored.
    const int32_t n = std::clamp(c.naxes, 0, Max_Axes);
    res::put_integer(Axes_Count, n);
    if (p.nor == 2) dlg::enable(Steps, false);
    else res::put_integer(Steps, c.N_Int_steps);
    for (int32_t r = 1; r <= n; ++r) {
      for (int32_t i = 1; i <= 3; ++i) res::put_cell_real(Axes, i, r, c.PO_Axes(i, r), kit_format(Format));
      refpage::put_pair(Axes, 4, r, value(md_slot(r)), code(md_slot(r)), Format);
      refpage::put_pair(Axes, 6, r, value(fraction_slot(r)), code(fraction_slot(r)), Format);
    }
    axes_states(n);
  } else {
    // The 1 is display only: with nor below 2 the OK step neither reads this field nor changes
    // naxes.
    res::put_integer(Axes_Count, 1);
    dlg::enable(Axes_Count, false);
    dlg::enable(Steps, false);
    for (int32_t i = 1; i <= 3; ++i) res::put_cell_real(Axes, i, 1, c.Pref_Dir(i, 1), kit_format(Format));
    // Row 1 keeps its three direction cells editable and closes columns 4 to 7; the other rows are
    // closed entirely.
    for (int32_t r = 1; r <= Max_Axes; ++r)
      for (int32_t col = r == 1 ? 4 : 1; col <= 7; ++col) res::put_cell_state(Axes, col, r, kit::FieldState::ReadOnly);
  }
  fill_row(Pref, {12, 13});
}

// ---- the buttons -------------------------------------------------------------------------------------

void refine_all(bool refine) {
  // Works on the scale and cell grids plus the grids of the tab in front; the other tabs keep
  // their codes.
  res::select_dialog(Dialog);
  refpage::set_all(Factors, refine, Factor_Format, 1, 2, false);
  refpage::set_all(Cell, refine, Length_Format, 1, 2, false, 6);
  // Columns 7, 9 and 11 hold the cell angles, which use three decimals where the lengths use six,
  // so they are handled apart from the set_all call above.
  for (int32_t c = 7; c <= 11; c += 2) {
    const double v = res::get_cell_real(Cell, c, 1);
    // The error state must be tested right after the read. An unreadable angle is skipped and its
    // code stays as it was.
    if (res::last_error() == res::no_error)
      Put_Grid_Code(Cell, c, 1, static_cast<float>(v), refine ? "refin" : "fixed", Angle_Format);
  }
  // The tab control is on the main dialog, so the tab is asked for before a page is selected.
  const int32_t tab = res::current_tab(Tabs);
  if (tab == 1) {
    res::select_dialog(Fwhm_Page);
    for (int32_t g : {Width, Shape, Second}) refpage::set_all(g, refine, Format);
  } else if (tab == 2) {
    res::select_dialog(Asym_Page);
    for (int32_t g : {Sl_Dl, Asym, Thermal}) refpage::set_all(g, refine, Format);
  } else if (tab == 3) {
    res::select_dialog(Po_Page);
    refpage::set_all(Pref, refine, Format);
  }
  res::select_dialog(Dialog);
}

// ---- storing ----------------------------------------------------------------------------------------------

bool step_factors() {
  res::select_dialog(Dialog);
  bool ok = refpage::get_pair(Factors, 1, 1, value(1), code(1), Factor_Format);
  return refpage::get_pair(Factors, 3, 1, value(2), code(2), Factor_Format) && ok;
}

bool step_cell() {
  res::select_dialog(Dialog);
  bool ok = true;
  // Values go to Cell_Patt and codes to slots 6 to 11. For i = 4, the first angle, that is column
  // 7, code slot 9 and the angle format.
  for (int32_t i = 1; i <= 6; ++i)
    ok = refpage::get_pair(Cell, 2 * i - 1, 1, php().Cell_Patt(i), code(5 + i), i <= 3 ? Length_Format : Angle_Format) &&
         ok;
  return ok;
}

bool step_fwhm() {
  const Page& p = page();
  res::select_dialog(Fwhm_Page);
  bool ok = read_row(Width, p.layout.width);
  ok = read_row(Shape, p.layout.shape) && ok;
  if (!p.tof) {
    const bool second = res::get_check(Second_Box);
    // The flag is held by the pattern, not the phase, so this choice also shows when another phase
    // of the same pattern is opened. With the box clear, slots 43 to 45 keep their earlier values.
    kv::pat(p.pattern).Ratio_Negative_Flag = second ? 1 : 0;
    if (second) ok = read_row(Second, {43, 44, 45}) && ok;
  }
  return ok;
}

bool step_asymmetry() {
  const Page& p = page();
  res::select_dialog(Asym_Page);
  bool ok = read_row(Asym, {14, 35, 36, 37});
  if (p.layout.thermal) ok = read_row(Thermal, {60, 61, 62, 63}) && ok;
  if (p.layout.sl_dl) ok = read_row(Sl_Dl, {41, 42}) && ok;
  return ok;
}

bool step_orientation() {
  const Page& p = page();
  kv::Phase_Pattern_Controls& c = php();
  res::select_dialog(Po_Page);
  bool ok = true;
  if (p.nor >= 2) {
    const int32_t n = res::get_integer(Axes_Count);
    // Without a count the number of rows to read is unknown, so the step ends before anything on
    // this page is stored.
    if (res::last_error() != res::no_error) return false;
    // A typed 9 is stored as 5. Rows beyond the count are not read, and their slots keep what they
    // had.
    c.naxes = std::clamp(n, 0, Max_Axes);
    if (p.nor == 3) {
      const int32_t steps = res::get_integer(Steps);
      if (res::last_error() != res::no_error) ok = false;
      else c.N_Int_steps = steps;
    }
    for (int32_t r = 1; r <= c.naxes; ++r) {
      for (int32_t i = 1; i <= 3; ++i) ok = refpage::get_value(Axes, i, r, c.PO_Axes(i, r), Format) && ok;
      ok = refpage::get_pair(Axes, 4, r, value(md_slot(r)), code(md_slot(r)), Format) && ok;
      ok = refpage::get_pair(Axes, 6, r, value(fraction_slot(r)), code(fraction_slot(r)), Format) && ok;
    }
  } else {
    for (int32_t i = 1; i <= 3; ++i) ok = refpage::get_value(Axes, i, 1, c.Pref_Dir(i, 1), Format) && ok;
  }
  return read_row(Pref, {12, 13}) && ok;
}

// OK: true when every step read.
bool store() {
  struct Step {
    bool (*run)();
    const char* message;
  };
  // The order follows the page: main dialog first, then tabs 1 to 3, whose numbers appear in the
  // last three messages.
  static const Step steps[5] = {
      {step_factors, "Undefine Scale or Overall Displacement parameters"},
      {step_cell, "Undefine Cell parameters"},
      {step_fwhm, "Some fields are undefined (1)"},
      {step_asymmetry, "Some fields are undefined (2)"},
      {step_orientation, "Some fields are undefined (3)"},
  };
  // Comes before the steps because a failing one still leaves earlier values changed in the model.
  mark_edited();
  for (const Step& s : steps) {
    if (!s.run()) {
      // The failed step left its own page selected, and the caller goes on working with the main
      // dialog.
      res::select_dialog(Dialog);
      refpage::error(s.message);
      return false;
    }
  }
  res::select_dialog(Dialog);
  return true;
}

// ---- clicks ------------------------------------------------------------------------------------------------

// The slot of the pair whose box is in column `col` of one of the page's grids.
int32_t slot_of(int32_t grid, int32_t col, int32_t row) {
  const Page& p = page();
  // Box column 6 gives index 2, the third pair. Columns 0 and 1 give -1, which wraps to a huge
  // unsigned index, so at() answers 0 for no slot.
  const std::size_t i = static_cast<std::size_t>(col / 2 - 1);
  auto at = [i](const std::vector<int32_t>& v) { return i < v.size() ? v[i] : 0; };
  switch (grid) {
    case Factors: return col == 2 ? 1 : col == 4 ? 2 : 0;
    case Cell: return col >= 2 && col <= 12 ? 5 + col / 2 : 0;
    case Width: return at(p.layout.width);
    case Shape: return at(p.layout.shape);
    case Second: return at({43, 44, 45});
    case Asym: return at({14, 35, 36, 37});
    case Thermal: return at({60, 61, 62, 63});
    case Sl_Dl: return at({41, 42});
    case Pref: return at({12, 13});
    case Axes: return row >= 1 && row <= Max_Axes ? (col == 5 ? md_slot(row) : col == 7 ? fraction_slot(row) : 0) : 0;
    default: return 0;
  }
}

bool click(const kit::Message& m, int32_t grid, int32_t step, const char* format) {
  return refpage::click(m, grid, step, format, [grid](int32_t col, int32_t row) {
    const int32_t s = slot_of(grid, col, row);
    return s > 0 ? code(s) : 0.0f;
  });
}

}  // namespace

void Dialog_RefPhaPatProfile(int32_t f, int32_t pattern) {
  Page& p = page();
  // The static page outlives the dialog, so the previous layout is dropped first. The phase and
  // pattern must then be set before php() is used for npr.
  p = Page{};
  p.phase = f;
  p.pattern = pattern;
  p.tof = kv::pat(pattern).Uni != 0;
  p.npr = php().Npr;
  p.nor = kv::pat(pattern).Nor;
  refpage::open(Dialog, "Profile Parameters: " + refpage::phase_word(f) + " " + refpage::pattern_word(pattern));
  refpage::codes().build();
  refpage::put_pair(Factors, 1, 1, value(1), code(1), Factor_Format);
  refpage::put_pair(Factors, 3, 1, value(2), code(2), Factor_Format);
  for (int32_t i = 1; i <= 6; ++i)
    refpage::put_pair(Cell, 2 * i - 1, 1, php().Cell_Patt(i), code(5 + i), i <= 3 ? Length_Format : Angle_Format);
  // Must run before fill_asymmetry, which examines the shape slots chosen here.
  fill_fwhm(p);
  fill_asymmetry(p);
  fill_orientation(p);
  res::select_dialog(Dialog);
  refpage::show(Dialog);
  refpage::PageMessages messages(Dialog);
  while (true) {
    const kit::Message& m = messages.next();
    if (m.kind == kit::MsgKind::FieldChanged) {
      // A message with window 0 is treated as coming from the main dialog; for the others the page
      // must be selected before its controls are touched.
      res::select_dialog(m.win == 0 ? Dialog : m.win);
      if (m.win == Dialog || m.win == 0) {
        if (m.value1 == Factors) click(m, Factors, 2, Factor_Format);
        else if (m.value1 == Cell) click(m, Cell, 2, m.col_entered >= 7 ? Angle_Format : Length_Format);
      } else if (m.win == Fwhm_Page) {
        if (m.value2 == Second_Box || m.value1 == Second_Box) dlg::enable(Second, res::get_check(Second_Box));
        for (int32_t g : {Width, Shape, Second})
          if (m.value1 == g) click(m, g, 2, Format);
      } else if (m.win == Asym_Page) {
        for (int32_t g : {Sl_Dl, Asym, Thermal})
          if (m.value1 == g) click(m, g, 2, Format);
      } else if (m.win == Po_Page) {
        if (m.value1 == Pref) click(m, Pref, 2, Format);
        else if (m.value1 == Axes) {
          // The boxes of this grid are in columns 5 and 7 only, so each is tried in turn instead
          // of stepping by 2 as in the other grids.
          if (!click(m, Axes, 5, Format)) click(m, Axes, 7, Format);
        } else if (m.value1 == Axes_Count || m.value2 == Axes_Count) {
          // Only the cell states follow the typed count; naxes itself changes on OK.
          if (p.nor >= 2) axes_states(std::clamp(res::get_integer(Axes_Count), 0, Max_Axes));
        }
      }
      res::select_dialog(Dialog);
      continue;
    }
    if (m.kind != kit::MsgKind::PushButton || m.win != Dialog) continue;
    res::select_dialog(Dialog);
    if (m.value1 == kit::id_help) {
      refpage::help(p.tof ? "dialog_refphapatprofiletof.htm" : "dialog_refphapatprofile.htm");
    } else if (m.value1 == kit::id_cancel) {
      break;
    } else if (m.value1 == kit::id_ok) {
      // A failed store keeps the loop running so that the user can correct the cell and press OK
      // again.
      if (store()) break;
    } else if (m.value1 == refpage::Refine_All || m.value1 == refpage::Fix_All) {
      refine_all(m.value1 == refpage::Refine_All);
    }
  }
  refpage::close(Dialog);
}

}  // namespace kedlo
