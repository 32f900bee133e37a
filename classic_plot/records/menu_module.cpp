// The one instance of the menu, toolbar and status-bar records, the lookup of a menu item
// by its command number, and the toolbar swaps and button groups.
#include "classic_plot/records/menu_module.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/drawing.h"
#include "runtime/fstr.h"

namespace tvm {

Menu_module& menu_module() {
  static Menu_module m;
  return m;
}

// Assigning a fresh record also empties by_command, so the next lookup indexes the new items
// instead of following pointers to the old ones.
void reset_menu_module() { menu_module() = Menu_module{}; }

const std::vector<Menu_array>& menu_arrays() {
  using M = Menu_module;
  // The entries are pointers to members, not addresses of menus, so the table still holds after
  // reset_menu_module. An array left out here is never indexed, and menu_item throws for its
  // commands.
  static const std::vector<Menu_array> arrays = {
      {"menu_bar", &M::menu_bar},
      {"file_menu", &M::file_menu},
      {"file_mic_menu", &M::file_mic_menu},
      {"file_save_data_as_menu", &M::file_save_data_as_menu},
      {"file_save_graphics_menu", &M::file_save_graphics_menu},
      {"file_export_as_menu", &M::file_export_as_menu},
      {"plot_menu", &M::plot_menu},
      {"plot_3D_menu", &M::plot_3D_menu},
      {"option_menu", &M::option_menu},
      {"option_Y_scale_menu", &M::option_Y_scale_menu},
      {"option_back_color_menu", &M::option_back_color_menu},
      {"points_menu", &M::points_menu},
      {"save_as_menu", &M::save_as_menu},
      {"Xspace_menu", &M::Xspace_menu},
      {"calcul_menu", &M::calcul_menu},
      {"DATA_SMOOTH_menu", &M::DATA_SMOOTH_menu},
      {"FIT_doublet_menu", &M::FIT_doublet_menu},
      {"DATA_BG_menu", &M::DATA_BG_menu},
      {"PRF_menu", &M::PRF_menu},
      {"text_menu", &M::text_menu},
      {"text_color_menu", &M::text_color_menu},
      {"text_font_menu", &M::text_font_menu},
      {"Command_menu", &M::Command_menu},
      {"Command_edit_menu", &M::Command_edit_menu},
      {"Command_user_progr_menu", &M::Command_user_progr_menu},
      {"tools_menu", &M::tools_menu},
      {"help_menu", &M::help_menu},
      {"user_guide_menu", &M::user_guide_menu},
      {"user_guide_menu_tavimore", &M::user_guide_menu_tavimore},
      {"user_guide_menu_korvalin", &M::user_guide_menu_korvalin},
      {"user_guide_menu_Vandrosk", &M::user_guide_menu_Vandrosk},
      {"user_guide_menu_Pilvore", &M::user_guide_menu_Pilvore},
      {"tavimore_news_menu", &M::tavimore_news_menu},
      {"korvalin_news_menu", &M::korvalin_news_menu},
      {"links_to_menu", &M::links_to_menu},
  };
  return arrays;
}

void index_menu_commands() {
  Menu_module& m = menu_module();
  m.by_command.clear();
  // Items with command 0 are skipped because they cannot be looked up by number. If two items
  // carry the same command, the later one in table order wins. The map stores addresses into the
  // arrays, so it has to be rebuilt if an array is ever resized.
  for (const Menu_array& a : menu_arrays())
    for (kit::items::MenuItem& item : m.*a.menu)
      if (item.command != 0) m.by_command[item.command] = &item;
}

bool menu_tree_defined() {
  Menu_module& m = menu_module();
  // Indexing is tried again on each call while the map is empty, so a tree filled later is picked
  // up. Once the map has entries it is not refreshed here; commands added after that need
  // index_menu_commands.
  if (m.by_command.empty()) index_menu_commands();
  return !m.by_command.empty();
}

kit::items::MenuItem& menu_item(int32_t command) {
  Menu_module& m = menu_module();
  if (m.by_command.empty()) index_menu_commands();
  const auto found = m.by_command.find(command);
  // An unknown command throws instead of being ignored, so code that may run before the tree is
  // filled has to ask menu_tree_defined first.
  if (found == m.by_command.end())
    throw std::logic_error("the menu tree has no item with command " + std::to_string(command));
  return *found->second;
}

void set_menu_item_state(int32_t command, int32_t state) { kit::items::update_menu_item(menu_item(command), state); }

namespace {

void show_if_open(kit::items::Toolbar& bar) {
  if (kit::items::main_window() != 0) kit::items::show_toolbar(bar);
}

// Flips a button group and its flag: shown when the flag is false, hidden when it is true.
void flip_group(bool& flag, std::initializer_list<int32_t> positions) {
  // The new state comes from the flag as it was before the call, so the flag must be inverted
  // last. With the flag true, the buttons are hidden and the flag ends false.
  const int32_t state = flag ? kit::items::tool_state::hidden : kit::items::tool_state::shown;
  for (int32_t position : positions) set_powder_button(position, state);
  flag = !flag;
}

}  // namespace

void set_powder_button(int32_t position, int32_t state) {
  // Position 23 is element 22. Positions must lie in 1-55, the size of the powder toolbar.
  kit::items::change_tool_button(menu_module().powder_toolbar[static_cast<std::size_t>(position - 1)], state);
}

void set_powder_toolbar() { show_if_open(menu_module().powder_toolbar); }
void set_single_crystal_toolbar() { show_if_open(menu_module().single_crystal_toolbar); }

void modif_powder_toolbar() {
  flip_group(tavimore_params().powder_toolbar_enabled, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22});
}

void modif_toolbar(const std::string& kind) {
  Tavimore_params& p = tavimore_params();
  // Trimming lets a padded kind match. The comparison is case-sensitive, so "HKL" flips nothing.
  const std::string k(fio::trim(kind));
  if (k == "hkl") flip_group(p.hkl_buttons, {43, 44});
  else if (k == "prf") flip_group(p.PRF_buttons, {46, 47});
  else if (k == "dist") flip_group(p.dist_buttons, {49, 50});
}

}  // namespace tvm
