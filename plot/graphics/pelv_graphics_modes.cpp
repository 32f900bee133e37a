// The graphic modes of the main window and the item states of each mode.
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/state/pelv_xspace_state.h"

namespace pelv {
namespace {

// Columns of the state table.
enum Column { C_None, C_Single, C_Multi, C_Contour, C_3D, C_Surface, C_Calc0 };

// One row of item states: a character per column (none, single, multi, contour, 3-D,
// surface, then calculation 0 to 4): E enabled, D greyed, - unchanged, P enabled only while
// a .prf profile is loaded.
struct Item_Row {
  std::vector<int32_t> items;
  const char* states;
};

const std::vector<Item_Row>& item_rows() {
  static const std::vector<Item_Row> rows = {
      {{40014, 40016, 40015, 40157, 40006}, "EEEDDDDDDDD"},
      {{40009, 40044, 40122}, "DEEEEEEEEEE"},
      {{40021}, "DEEDDDEEEEE"},
      {{40020, 40023, 40025, 40034, 40037, 40102, 40110, 40115, 40124, 40149, 40151, 40154, 40162, 40163, 40035,
        40105},
       "DEEDDDDDDDD"},
      {{40026, 40100, 40101, 40123, 40141, 40158}, "DDEDDDDDDDD"},
      {{40027}, "DDDEEEDDDDD"},
      {{40028}, "DDEEDEDDDDD"},
      {{40031}, "DDEDEEDDDDD"},
      {{40125}, "DDEEEDDDDDD"},
      {{40022}, "DDEEEEDDDDD"},
      {{40113}, "DDDDDDDDDDD"},
      {{40024}, "DEDDDD-----"},
      {{40091, 40120}, "DEDDDDE----"},
      {{40095}, "E-DDDDEDDDD"},
      {{40096, 40138}, "E-----EDDDD"},
      {{40099, 40150}, "D-DDDDDEDDD"},
      {{40194, 40146}, "D-----DEDDD"},
      {{40097, 40092, 40147, 40093, 40094, 40008}, "D-----DDEDD"},
      {{40180}, "D-----DDPDD"},
      {{40139, 40159, 40148, 40144, 40145, 40002}, "D-----DDDED"},
      {{40042, 40043, 40017, 40089, 40081, 40087, 40088}, "D----------"},
  };
  return rows;
}

// The toolbar buttons that have no menu entry: the kit knows them only once their toolbar
// has been shown, and every later mode sets them again.
bool toolbar_only(int32_t item) { return item == 40105 || item == 40113; }

void apply_column(int32_t column) {
  if (!root_window.window_open) return;
  for (const Item_Row& row : item_rows()) {
    const char c = row.states[column];
    if (c == '-') continue;
    const bool on = c == 'E' || (c == 'P' && profile_slots.ProfilePRFloaded);
    for (int32_t item : row.items) {
      if (toolbar_only(item) && !root_window.ViewToolbarKnown) continue;
      kit::res::command_enable(0, item, on);
    }
  }
}

void check_tools(bool fitting, bool peaks, bool background) {
  if (!root_window.window_open) return;
  kit::res::menu_check(40024, fitting);
  kit::res::menu_check(40091, peaks);
  kit::res::menu_check(40120, background);
}

// Status bar, mouse messages and cursor of a drawing mode.
void window_of_mode(bool mouse) {
  if (!root_window.window_open) return;
  kit::res::status_bar_text(5, Graphic_Mode());
  kit::res::enable_messages(kit::MsgKind::MouseMove, mouse);
  kit::res::enable_messages(kit::MsgKind::MouseButDown, mouse);
  kit::res::enable_messages(kit::MsgKind::MouseButUp, false);
  kit::res::set_cursor(0, kit::res::CursorShape::Arrow);
}

void put_toolbars(int32_t row1, int32_t row4) {
  if (!root_window.window_open) return;
  kit::res::put_toolbar(0, 1, row1);
  kit::res::put_toolbar(0, 4, row4);
  if (row4 == Toolbar_View) root_window.ViewToolbarKnown = true;
}

// The common steps of the view modes.
void set_view_mode(const char* mode, Column column) {
  const bool two_d = column == C_Single || column == C_Multi;
  if (two_d && Graphic_Mode() != mode) put_toolbars(column == C_Single ? Toolbar_Single : Toolbar_Multi, Toolbar_View);
  graphics_state.GraphicMode = mode;
  graphics_state.MoveMode = 0;
  if (column == C_Single) Clear_Peak_Lists();
  window_of_mode(true);
  if (!two_d) put_toolbars(Toolbar_Multi, 0);
  apply_column(column);
}

}  // namespace

std::string Graphic_Mode() { return std::string(graphics_state.GraphicMode.trimmed()); }

void Clear_Peak_Lists() {
  fit_state.reset();
  peak_fit.reset();
}

void Set_Mode_Single() { set_view_mode("single", C_Single); }
void Set_Mode_Multi() { set_view_mode("multi", C_Multi); }
void Set_Mode_Graph2DContour() { set_view_mode("graph2dcontour", C_Contour); }
void Set_Mode_Graph3D() { set_view_mode("graph3d", C_3D); }
void Set_Mode_Graph3DSurf() { set_view_mode("graph3dsurf", C_Surface); }

void Set_Mode_Calculation(int32_t n) {
  const int32_t sub = n >= 0 && n <= 4 ? n : 4;
  check_tools(false, false, false);
  graphics_state.CalcMode = n;
  check_tools(sub == 1, sub == 2, sub == 3);
  graphics_state.GraphicMode = "calculation";
  graphics_state.MoveMode = 0;
  window_of_mode(true);
  apply_column(C_Calc0 + sub);
}

void Set_Mode_None() {
  Set_Mode_Calculation(0);
  graphics_state.GraphicMode = "none";
  xspace.PresentXspace = "----";
  xspace.XAxisTitle = std::string(30, ' ');
  xspace.YAxisTitle = std::string(30, ' ');
  xspace.MixedXspace = false;
  graphics_state.MoveMode = 0;
  profile_slots.nperfiles = 0;
  profile_slots.ProfilePRFloaded = false;
  profile_slots.ProfilePRFactive = 0;
  window_of_mode(false);
  put_toolbars(Toolbar_None, 0);
  check_tools(false, false, false);
  apply_column(C_None);
}

}  // namespace pelv
