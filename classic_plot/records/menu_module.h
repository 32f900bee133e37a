// The module `menu_module`: the records of the main window's menu tree (the bar and its 34
// drop-downs, each array of its fixed number of positions), the two toolbars with their
// swaps and button groups, the status bar and the toolbar pictures (the main window's
// handle `fenetre_principale` is in the store). The kit keeps pointers to these
// records for the whole run, so they live in one instance and are never reallocated.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kit/front_items/front_items.h"

namespace tvm {

struct Menu_module {
  using Menu = kit::items::Menu;
  Menu menu_bar = Menu(11);
  Menu file_menu = Menu(25);
  Menu file_mic_menu = Menu(4);
  Menu file_save_data_as_menu = Menu(5);
  Menu file_save_graphics_menu = Menu(2);
  Menu file_export_as_menu = Menu(3);
  Menu plot_menu = Menu(20);
  Menu plot_3D_menu = Menu(5);
  Menu option_menu = Menu(9);
  Menu option_Y_scale_menu = Menu(4);
  Menu option_back_color_menu = Menu(4);
  Menu points_menu = Menu(15);
  Menu save_as_menu = Menu(5);
  Menu Xspace_menu = Menu(14);
  Menu calcul_menu = Menu(29);
  Menu DATA_SMOOTH_menu = Menu(2);
  Menu FIT_doublet_menu = Menu(4);
  Menu DATA_BG_menu = Menu(2);
  Menu PRF_menu = Menu(9);
  Menu text_menu = Menu(10);
  Menu text_color_menu = Menu(6);
  Menu text_font_menu = Menu(7);
  Menu Command_menu = Menu(22);
  Menu Command_edit_menu = Menu(15);
  Menu Command_user_progr_menu = Menu(12);
  Menu tools_menu = Menu(9);
  Menu help_menu = Menu(16);
  Menu user_guide_menu = Menu(9);
  Menu user_guide_menu_tavimore = Menu(2);
  Menu user_guide_menu_korvalin = Menu(5);
  Menu user_guide_menu_Vandrosk = Menu(2);
  Menu user_guide_menu_Pilvore = Menu(2);
  Menu tavimore_news_menu = Menu(2);
  Menu korvalin_news_menu = Menu(3);
  Menu links_to_menu = Menu(7);

  kit::items::Toolbar powder_toolbar = kit::items::Toolbar(55);
  kit::items::Toolbar single_crystal_toolbar = kit::items::Toolbar(19);
  kit::items::StatusBar status_bar = kit::items::StatusBar(6);

  // The pictures of the two toolbars: the platform's standard set, and one set per picture
  // of the program's own (both toolbars share the sets of the pictures they share).
  using Images = kit::items::ToolImages;
  Images std_tool_bitmap;
  Images resource_bitmap_frame_increase, resource_bitmap_frame_decrease, resource_bitmap_left_stop,
      resource_bitmap_left, resource_bitmap_right, resource_bitmap_right_stop, resource_bitmap_right_left,
      resource_bitmap_left_right, resource_bitmap_xmin_xmax, resource_bitmap_down_up, resource_bitmap_up_down,
      resource_bitmap_ymin_ymax, resource_bitmap_up, resource_bitmap_down, resource_bitmap_profile_fit;
  Images resource_bitmap_edit_pcr, resource_bitmap_kedlo, resource_bitmap_tervosin, resource_bitmap_nelvin,
      resource_bitmap_korvalin, resource_bitmap_open_PRF, resource_bitmap_kv_studio, resource_bitmap_kv_toolbar,
      resource_bitmap_zentova, resource_bitmap_view_cif, resource_bitmap_kv_seq, resource_bitmap_kv_plot_seq,
      resource_bitmap_kv_plot_seq_hkl, resource_bitmap_kv_plot_seq_dis, resource_bitmap_kv_plot_seq_mic,
      resource_bitmap_dicvol;
  Images resource_bitmap_hkl_moins, resource_bitmap_hkl_plus, resource_bitmap_PRF_moins, resource_bitmap_PRF_plus,
      resource_bitmap_dist_moins, resource_bitmap_dist_plus, resource_bitmap_dos, resource_bitmap_explorer,
      resource_bitmap_reset;

  // The command items of the tree by command number (filled by `menu_definition`).
  std::map<int32_t, kit::items::MenuItem*> by_command;
};

Menu_module& menu_module();
// Every record back to its empty state (a test, or a new run).
void reset_menu_module();

// The 35 menu arrays, the bar first, then the drop-downs in the order they are defined.
struct Menu_array {
  const char* name;
  Menu_module::Menu Menu_module::*menu;
};
const std::vector<Menu_array>& menu_arrays();
// The command item carrying `command`; a programming error when the tree has none.
kit::items::MenuItem& menu_item(int32_t command);
// Sets the state (checked, greyed...) of the menu item of a command.
void set_menu_item_state(int32_t command, int32_t state);
// Indexes the command items of the 35 arrays by command number.
void index_menu_commands();
// The state (shown, hidden...) of the powder toolbar's button at a position counted from 1.
void set_powder_button(int32_t position, int32_t state);
// Make one of the two toolbars the main window's (nothing while no window is open).
void set_powder_toolbar();
void set_single_crystal_toolbar();
// Each flips one button group between shown and hidden, with its flag: the navigation
// buttons, and the pairs "hkl", "prf" and "dist" (any other kind does nothing).
void modif_powder_toolbar();
void modif_toolbar(const std::string& kind);
// Whether menu_definition has filled the tree: before it (a reset run from a command file,
// or a settings load before the window exists) the menu states have nothing to change.
bool menu_tree_defined();

}  // namespace tvm
