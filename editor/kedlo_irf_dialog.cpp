// The resolution-file editor (305): one instrumental resolution file viewed, made or changed
// through the page of its kind (310 constant wavelength, 309 time of flight, 308 the table of
// widths). Load and Save move the values between the pages and an IrfContent, which the file
// module turns into lines and back. The control-file model is never touched.
#include <algorithm>
#include <array>
#include <string>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_irf_file.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"

namespace kedlo {

namespace res = kit::res;
namespace flags = kit::qt::file_flags;
using namespace dlg;

namespace {

// Numbers of the dialogs, pages and controls as the res calls take them. They act on the dialog
// selected at that moment, so the right select_dialog has to come before each use.
constexpr int32_t Irf_Dialog = 305, Cw_Page = 310, Tof_Page = 309, Table_Page = 308, Tabs = 1131;
constexpr int32_t File_Name = 1460, Browse = 1105, Load = 1459, Save = 1458, Exit = 1486;
constexpr int32_t Title = 1463, Kind = 1488;
constexpr int32_t Jobt = 1501, Jobt_List = 1465;
// Constant wavelength.
constexpr int32_t Prof = 1467, Prof_List = 1470, Shapes = 1461, Wave = 1466, Lambdas = 1469, Geom = 1496,
                  Geom_List = 1499, Geom_Value = 1500, Cthm = 1494, Cthm_Value = 1497, Rkk = 1495, Rkk_Value = 1498,
                  Thrg = 1502, Th_Range = 1503, Asym = 1468, Asym_Values = 1471, Uvw = 1484, Uvw_Grid = 1485;
// Time of flight.
constexpr int32_t Tofrg = 1504, Tof_Range = 1505, Twoth = 1475, Twoth_Value = 1481, D2tof = 1472, Dtt = 1480,
                  Sigma = 1476, Sig = 1482, Gamma = 1477, Gam = 1483, D2tot = 1474, Dtt_T = 1462, Alfbe = 1478,
                  Alf_Be = 1464, Alfbt = 1479, Alf_Bt = 1473;
// Width table.
constexpr int32_t Points = 1493, Point_Grid = 1489, Point_Rows = 30;

const char* const No_Name = "You need introduce the name of the IRF file";

// The check boxes of each page and the value controls each one enables.
struct Section {
  // A check box and up to two controls that depend on it; a 0 in controls means there is no second
  // one.
  int32_t check;
  std::array<int32_t, 2> controls;
};
// These tables drive clear_page, the refresh after a load and the handling of changed check boxes.
// A new check box needs an entry here, or its value controls will not follow it. Jobt and its list
// stand in both tables because both pages carry them under the same numbers.
constexpr Section Cw_Sections[] = {{Jobt, {Jobt_List, 0}},    {Prof, {Prof_List, Shapes}}, {Wave, {Lambdas, 0}},
                                   {Geom, {Geom_List, Geom_Value}}, {Cthm, {Cthm_Value, 0}},   {Rkk, {Rkk_Value, 0}},
                                   {Thrg, {Th_Range, 0}},     {Asym, {Asym_Values, 0}},    {Uvw, {Uvw_Grid, 0}}};
constexpr Section Tof_Sections[] = {{Jobt, {Jobt_List, 0}}, {Tofrg, {Tof_Range, 0}}, {Twoth, {Twoth_Value, 0}},
                                    {D2tof, {Dtt, 0}},      {Sigma, {Sig, 0}},       {Gamma, {Gam, 0}},
                                    {D2tot, {Dtt_T, 0}},    {Alfbe, {Alf_Be, 0}},    {Alfbt, {Alf_Bt, 0}}};

// Tabs are counted from 1, so 0 can stand for a page that has no tab.
int32_t tab_of_page(int32_t page) { return page == Cw_Page ? 1 : page == Tof_Page ? 2 : page == Table_Page ? 3 : 0; }

// Only the page of the kind is enabled and shown; kind 0 leaves every page disabled.
void show_page_of_kind(int32_t ireso) {
  const int32_t page = irf_page_of_kind(ireso);
  res::select_dialog(Irf_Dialog);
  // For a kind without a page tab_of_page gives 0, which matches none of the three tabs, so all
  // are disabled and no tab is selected.
  for (int32_t t = 1; t <= 3; ++t) res::put_tab_page_state(Tabs, t, t == tab_of_page(page));
  if (page != 0) res::select_tab(Tabs, tab_of_page(page));
}

// Used both to enable the value field and to decide whether saving reads it, so the two stay in
// step.
bool geometry_has_value(int32_t item) { return item == 3 || item == 4 || item == 6; }

// The enabled state of a section's value controls under its check box, with the rules of
// the profile (no shapes for profile 7) and the geometry (a value for three of them).
void section_rule(const Section& s) {
  // The page that holds the section must be the selected dialog, as the control numbers alone do
  // not tell the two Jobt boxes apart.
  const bool on = res::get_check(s.check);
  for (int32_t c : s.controls)
    if (c != 0) enable(c, on);
  // These two rules come after the loop because it has just enabled both controls; they take one
  // back when the list choice has no use for it. With the box unchecked they are skipped and both
  // controls stay disabled.
  if (s.check == Prof && on) enable(Shapes, res::get_option(Prof_List) != 10);
  if (s.check == Geom && on) enable(Geom_Value, geometry_has_value(res::get_option(Geom_List)));
}

template <std::size_t N>
const Section* find_section(const Section (&table)[N], int32_t id) {
  // Returns null for a number that is not a check box of the table, which is the normal case for
  // messages from lists and value fields.
  for (const Section& s : table)
    if (s.check == id) return &s;
  return nullptr;
}

// A number of a field or cell; one that does not read counts as 0.
float real_or_zero(int32_t field) {
  // The error state belongs to the latest res call, so it is tested at once, before another call
  // can replace it.
  const double v = res::get_real(field);
  return res::last_error() == res::no_error ? float(v) : 0.0f;
}
float cell_or_zero(int32_t grid, int32_t col, int32_t row) {
  const double v = res::get_cell_real(grid, col, row);
  return res::last_error() == res::no_error ? float(v) : 0.0f;
}
template <std::size_t N>
void read_cells(int32_t grid, std::array<float, N>& out) {
  // The size of the array sets how many columns of row 1 are read, so it has to match the grid.
  for (std::size_t i = 0; i < N; ++i) out[i] = cell_or_zero(grid, int32_t(i + 1), 1);
}
template <std::size_t N>
void put_cells(int32_t grid, const std::array<float, N>& v) {
  for (std::size_t i = 0; i < N; ++i) res::put_cell_real(grid, int32_t(i + 1), 1, v[i]);
}

// Rows of the width table for n points: the cells of the rows in use enabled, the rest cleared
// and disabled, and the second half of the last row too when n is odd.
void layout_points(int32_t n) {
  // Leaves the table page selected; callers that go on with another dialog must select it again.
  res::select_dialog(Table_Page);
  if (n < 1) {
    enable(Point_Grid, false);
    return;
  }
  enable(Point_Grid, true);
  // Two points share a row, the first in columns 1 to 4 and the second in columns 5 to 8. Five
  // points need (5 + 1) / 2 = 3 rows, and in row 3 only columns 1 to 4 are in use.
  const int32_t rows = std::min((n + 1) / 2, Point_Rows);
  for (int32_t r = 1; r <= Point_Rows; ++r)
    for (int32_t c = 1; c <= 8; ++c) {
      const bool used = r < rows || (r == rows && (c <= 4 || n % 2 == 0));
      if (!used) res::put_cell_text(Point_Grid, c, r, "");
      res::put_cell_state(Point_Grid, c, r, used ? kit::FieldState::Enabled : kit::FieldState::Disabled);
    }
}

void clear_page(int32_t page) {
  res::select_dialog(page);
  if (page == Cw_Page) {
    // The boxes are unchecked first and section_rule runs last, so the emptied controls also end
    // up disabled.
    for (const Section& s : Cw_Sections) res::put_check(s.check, false);
    // The row count is asked from each grid because they differ in height; the width grid has a
    // second row that must be emptied too.
    for (int32_t g : {Shapes, Lambdas, Th_Range, Asym_Values, Uvw_Grid})
      for (int32_t r = 1; r <= res::grid_row_count(g); ++r)
        for (int32_t c = 1; c <= res::grid_column_count(g); ++c) res::put_cell_text(g, c, r, "");
    for (int32_t f : {Geom_Value, Cthm_Value, Rkk_Value}) res::put_text(f, "");
    for (const Section& s : Cw_Sections) section_rule(s);
  } else if (page == Tof_Page) {
    for (const Section& s : Tof_Sections) res::put_check(s.check, false);
    for (int32_t g : {Tof_Range, Dtt, Sig, Gam, Dtt_T, Alf_Be, Alf_Bt})
      for (int32_t c = 1; c <= res::grid_column_count(g); ++c) res::put_cell_text(g, c, 1, "");
    res::put_text(Twoth_Value, "");
    for (const Section& s : Tof_Sections) section_rule(s);
  } else if (page == Table_Page) {
    res::put_integer(Points, 0);
    for (int32_t r = 1; r <= Point_Rows; ++r)
      for (int32_t c = 1; c <= 8; ++c) res::put_cell_text(Point_Grid, c, r, "");
    layout_points(0);
  }
}

}  // namespace

// The dialog's title, kind and the page of that kind as one file's content; the file is
// written only when the radiation of JOBT suits the kind.
void Write_IRF_Template(const std::string& name) {
  // Sections whose box is not checked keep the values an IrfContent starts with; their fields on
  // the page are not read.
  IrfContent c;
  res::select_dialog(Irf_Dialog);
  c.title = res::get_text(Title);
  if (c.title.size() > 150) c.title.resize(150);
  c.ireso = res::get_integer(Kind);
  const int32_t page = irf_page_of_kind(c.ireso);
  if (page == Cw_Page || page == Tof_Page) {
    res::select_dialog(page);
    c.jobt = res::get_check(Jobt);
    if (c.jobt) c.jobt_item = res::get_option(Jobt_List);
  }
  if (page == Cw_Page) {
    // The assignment inside the condition is intended: it stores the flag in the content and tests
    // it in one step. The sections below follow the same pattern.
    if ((c.prof = res::get_check(Prof))) {
      const int32_t item = res::get_option(Prof_List);
      // List items count from 1 and the table from 0, hence item - 1. An item outside 1 to 13
      // gives profile 0.
      c.profile = item >= 1 && item <= 13 ? Irf_Profile_Of_Item[item - 1] : 0;
      if (item != 10) read_cells(Shapes, c.shape);
    }
    if ((c.wave = res::get_check(Wave))) read_cells(Lambdas, c.lambda);
    if ((c.geom = res::get_check(Geom))) {
      c.geom_item = res::get_option(Geom_List);
      if (geometry_has_value(c.geom_item)) c.geom_value = real_or_zero(Geom_Value);
    }
    if ((c.cthm = res::get_check(Cthm))) c.cthm_value = real_or_zero(Cthm_Value);
    if ((c.rkk = res::get_check(Rkk))) c.rkk_value = real_or_zero(Rkk_Value);
    if ((c.thrg = res::get_check(Thrg))) read_cells(Th_Range, c.th_range);
    if ((c.asym = res::get_check(Asym))) read_cells(Asym_Values, c.asym_values);
    if ((c.uvw = res::get_check(Uvw))) {
      c.uvw_rows = 1;
      for (int32_t k = 0; k < 6; ++k) c.uvw_values[0][std::size_t(k)] = cell_or_zero(Uvw_Grid, k + 1, 1);
      // The second row counts when its first cell holds a number; from the first cell that
      // does not read on, its values are 0.
      res::get_cell_real(Uvw_Grid, 1, 2);
      if (res::last_error() == res::no_error) {
        c.uvw_rows = 2;
        bool valid = true;
        for (int32_t k = 0; k < 6; ++k) {
          const double v = res::get_cell_real(Uvw_Grid, k + 1, 2);
          // Once a cell fails, valid stays false for the rest of the row. Cells 1, 2, blank, 4, 5,
          // 6 are stored as 1, 2, 0, 0, 0, 0.
          valid = valid && res::last_error() == res::no_error;
          c.uvw_values[1][std::size_t(k)] = valid ? float(v) : 0.0f;
        }
      }
    }
  } else if (page == Tof_Page) {
    if ((c.tofrg = res::get_check(Tofrg))) read_cells(Tof_Range, c.tof_range);
    if ((c.twoth = res::get_check(Twoth))) c.twoth_value = real_or_zero(Twoth_Value);
    if ((c.d2tof = res::get_check(D2tof))) {
      c.dtt[0] = cell_or_zero(Dtt, 1, 1);
      // Only kind 5 uses the second coefficient, and loading applies the same condition.
      if (c.ireso == 5) c.dtt[1] = cell_or_zero(Dtt, 2, 1);
    }
    if ((c.sigma = res::get_check(Sigma))) read_cells(Sig, c.sig);
    if ((c.gamma = res::get_check(Gamma))) read_cells(Gam, c.gam);
    if ((c.d2tot = res::get_check(D2tot))) read_cells(Dtt_T, c.dtt_t);
    if ((c.alfbe = res::get_check(Alfbe))) read_cells(Alf_Be, c.alf_be);
    if ((c.alfbt = res::get_check(Alfbt))) read_cells(Alf_Bt, c.alf_bt);
  } else if (page == Table_Page) {
    res::select_dialog(Table_Page);
    // The entered count is held between 0 and Irf_Max_Points before it is used as an index into
    // points.
    c.npoints = std::clamp(res::get_integer(Points), 0, Irf_Max_Points);
    for (int32_t k = 1; k <= c.npoints; ++k) {
      // Columns 1 and 5 hold the point's number, so its three values start at column 2 or 6. Point
      // 6 is read from row 3, columns 6 to 8.
      const int32_t row = (k + 1) / 2, col = k % 2 == 1 ? 2 : 6;
      for (int32_t j = 0; j < 3; ++j) c.points[std::size_t(k - 1)][std::size_t(j)] = cell_or_zero(Point_Grid, col + j, row);
    }
  }
  const fio::Status st = write_irf_file(name, c);
  if (!st.ok()) murv::Show_Error_Box(st.message);
  // Both the reader and the writer end with the main dialog selected, after working on the pages.
  res::select_dialog(Irf_Dialog);
}

// The file's title and kind into the dialog and its values into the page of that kind; a
// file that cannot be read leaves the dialog as it was.
void Read_IRF_Template(const std::string& name, int32_t ireso) {
  IrfContent c;
  const fio::Status st = read_irf_content(name, ireso, c);
  if (!st.ok()) {
    murv::Show_Error_Box(st.message);
    return;
  }
  // Nothing on the screen has been touched before this point, so a failed read needs no undoing.
  res::select_dialog(Irf_Dialog);
  res::put_text(Title, c.title);
  res::put_integer(Kind, ireso);
  const int32_t page = irf_page_of_kind(ireso);
  // A kind without a page still gets its title and number shown, but there is nowhere to put
  // values.
  if (page == 0) return;
  // The page is emptied first, because only checked sections are filled below and the others would
  // otherwise go on showing the previous file's values.
  clear_page(page);
  res::select_dialog(page);
  if (page == Cw_Page || page == Tof_Page) {
    res::put_check(Jobt, c.jobt);
    if (c.jobt && c.jobt_item >= 1) res::put_option(Jobt_List, c.jobt_item);
  }
  if (page == Cw_Page) {
    res::put_check(Prof, c.prof);
    if (c.prof) {
      // An item of 0 means that the list has no entry for the profile, and the selection is then
      // left alone.
      if (const int32_t item = irf_item_of_profile(c.profile)) res::put_option(Prof_List, item);
      put_cells(Shapes, c.shape);
    }
    res::put_check(Wave, c.wave);
    if (c.wave) put_cells(Lambdas, c.lambda);
    res::put_check(Geom, c.geom);
    if (c.geom) {
      if (c.geom_item >= 1) res::put_option(Geom_List, c.geom_item);
      res::put_real(Geom_Value, c.geom_value, "f10.4");
    }
    res::put_check(Cthm, c.cthm);
    if (c.cthm) res::put_real(Cthm_Value, c.cthm_value, "f10.4");
    res::put_check(Rkk, c.rkk);
    if (c.rkk) res::put_real(Rkk_Value, c.rkk_value, "f10.4");
    res::put_check(Thrg, c.thrg);
    if (c.thrg) put_cells(Th_Range, c.th_range);
    res::put_check(Asym, c.asym);
    if (c.asym) put_cells(Asym_Values, c.asym_values);
    res::put_check(Uvw, c.uvw);
    // The flag is part of the loop condition, so no row is written for an unchecked section, and
    // the row count is capped at Irf_Max_Rows.
    for (int32_t r = 1; c.uvw && r <= std::min(c.uvw_rows, Irf_Max_Rows); ++r)
      for (int32_t k = 0; k < 6; ++k) res::put_cell_real(Uvw_Grid, k + 1, r, c.uvw_values[std::size_t(r - 1)][std::size_t(k)]);
    // Runs after all boxes and lists are set, since the rules read both of them back from the
    // page.
    for (const Section& s : Cw_Sections) section_rule(s);
  } else if (page == Tof_Page) {
    res::put_check(Tofrg, c.tofrg);
    if (c.tofrg) put_cells(Tof_Range, c.tof_range);
    res::put_check(Twoth, c.twoth);
    if (c.twoth) res::put_real(Twoth_Value, c.twoth_value, "f10.4");
    res::put_check(D2tof, c.d2tof);
    if (c.d2tof) {
      res::put_cell_real(Dtt, 1, 1, c.dtt[0]);
      if (ireso == 5) res::put_cell_real(Dtt, 2, 1, c.dtt[1]);
    }
    res::put_check(Sigma, c.sigma);
    if (c.sigma) put_cells(Sig, c.sig);
    res::put_check(Gamma, c.gamma);
    if (c.gamma) put_cells(Gam, c.gam);
    res::put_check(D2tot, c.d2tot);
    if (c.d2tot) put_cells(Dtt_T, c.dtt_t);
    res::put_check(Alfbe, c.alfbe);
    if (c.alfbe) put_cells(Alf_Be, c.alf_be);
    res::put_check(Alfbt, c.alfbt);
    if (c.alfbt) put_cells(Alf_Bt, c.alf_bt);
    for (const Section& s : Tof_Sections) section_rule(s);
  } else {
    const int32_t n = std::min(c.points_read, Irf_Max_Points);
    res::put_integer(Points, n);
    // The layout is done before the cells are filled because it enables the rows in use and blanks
    // the others.
    layout_points(n);
    res::select_dialog(Table_Page);
    for (int32_t k = 1; k <= n; ++k) {
      // The mirror of the saving code, starting one column earlier to write the point's number as
      // well. Point 7 goes to row 4, with its number in column 1 and its values in columns 2 to 4.
      const int32_t row = (k + 1) / 2, col = k % 2 == 1 ? 1 : 5;
      res::put_cell_text(Point_Grid, col, row, fio::line("(i2)", k));
      for (int32_t j = 0; j < 3; ++j)
        res::put_cell_real(Point_Grid, col + 1 + j, row, c.points[std::size_t(k - 1)][std::size_t(j)], "f10.4");
    }
  }
  res::select_dialog(Irf_Dialog);
}

void Dialog_IRF_Editor() {
  res::load_dialog(Irf_Dialog);
  // No kind is chosen yet, so all pages start disabled. They are still cleared one by one, so that
  // each starts with unchecked boxes and empty fields.
  show_page_of_kind(0);
  clear_page(Cw_Page);
  clear_page(Tof_Page);
  clear_page(Table_Page);
  res::select_dialog(Irf_Dialog);
  res::show_dialog(res::Show::SemiModeless);
  // Field messages are switched on only after the pages have been cleared.
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  // The last kind and point count acted on. A change message that leaves the number as it was is
  // ignored by comparing with these.
  int32_t kind_shown = res::get_integer(Kind), points_shown = 0;
  probe(Irf_Dialog, nullptr);
  while (true) {
    const kit::Message m = res::wait_message();
    if (closed(m, Irf_Dialog, Exit)) break;
    // The tests below read fields of the main dialog, while the handlers may have selected a page,
    // so the main dialog is selected again for each message.
    res::select_dialog(Irf_Dialog);
    if (is_button(m, Browse)) {
      std::string name;
      res::select_file(flags::must_exist, "Name of Instrumental Resolution File|*.irf|", "Template Files for Korvalin",
                       name);
      if (res::exit_button() == 1) {
        const std::size_t dot = name.rfind('.');
        res::select_dialog(Irf_Dialog);
        // The field keeps the name without its extension; loading adds ".irf" itself when it reads
        // the kind.
        res::put_text(File_Name, dot == std::string::npos ? name : name.substr(0, dot));
      }
    } else if (is_button(m, Save) || is_button(m, Load)) {
      const std::string name = fio::strip(res::get_text(File_Name));
      if (name.empty()) {
        murv::Show_Error_Box(No_Name);
      } else if (is_button(m, Save)) {
        Write_IRF_Template(name);
      } else {
        const int32_t ireso = Read_IRF_Kind(name + ".irf");
        // With kind 0 the visible page stays as it is, but the read is still attempted, and a
        // failure there is reported by Read_IRF_Template.
        if (ireso != 0) {
          res::put_integer(Kind, ireso);
          show_page_of_kind(ireso);
        }
        Read_IRF_Template(name, ireso);
        res::select_dialog(Irf_Dialog);
        // Loading has set the kind and the point count from the program. Taking them over here
        // keeps a later change message from treating them as new input and redoing the page or the
        // layout.
        kind_shown = res::get_integer(Kind);
        res::select_dialog(Table_Page);
        points_shown = res::get_integer(Points);
      }
    } else if (m.kind == kit::MsgKind::FieldChanged) {
      // A change message can name the field in either of its two values, so both are compared.
      if (m.win == Irf_Dialog && (m.value1 == Kind || m.value2 == Kind)) {
        const int32_t k = res::get_integer(Kind);
        if (k != kind_shown) {
          // Remembered before the kind is checked, so a refused number brings up the error box
          // once and not again with each further message.
          kind_shown = k;
          if (irf_page_of_kind(k) != 0) show_page_of_kind(k);
          else murv::Show_Error_Box("Zero value is not permitted");
        }
      } else if (m.win == Cw_Page || m.win == Tof_Page) {
        res::select_dialog(m.win);
        // Both controls named by the message are handled, since either may be a check box or a
        // list with a rule.
        for (int32_t id : {m.value1, m.value2}) {
          const Section* s = m.win == Cw_Page ? find_section(Cw_Sections, id) : find_section(Tof_Sections, id);
          if (s) section_rule(*s);
          // The profile and geometry lists are not check boxes, so find_section does not find them
          // and their rules are applied here directly. The box must be checked, or a change in the
          // list would enable a control that should stay disabled.
          if (m.win == Cw_Page && id == Prof_List && res::get_check(Prof)) enable(Shapes, res::get_option(Prof_List) != 10);
          if (m.win == Cw_Page && id == Geom_List && res::get_check(Geom))
            enable(Geom_Value, geometry_has_value(res::get_option(Geom_List)));
        }
      } else if (m.win == Table_Page && (m.value1 == Points || m.value2 == Points)) {
        res::select_dialog(Table_Page);
        const int32_t n = res::get_integer(Points);
        if (n != points_shown) {
          // Stored as entered, even if it is below 1; layout_points then disables the whole grid.
          points_shown = n;
          layout_points(n);
        }
      }
    }
    res::select_dialog(Irf_Dialog);
    probe(Irf_Dialog, &m);
  }
  finish_dialog(Irf_Dialog);
}

}  // namespace kedlo
