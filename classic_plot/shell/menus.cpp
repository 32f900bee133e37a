// The menu tree: every position of the 35 arrays filled once from the tables, then the
// items whose texts the settings file gives.
#include "classic_plot/shell/menus.h"

#include <string>

#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/menu_tables.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"

namespace tvm {

namespace it = kit::items;

namespace {

void fill_position(it::MenuItem& item, const Menu_row& row, Menu_module& m) {
  switch (row.kind) {
    case Menu_row::item: it::set_menu_entry(item, row.label, row.help ? row.help : "", row.command, row.options); break;
    case Menu_row::opens: it::set_menu_drop_down(item, row.label, row.help, m.*row.child, row.options); break;
    case Menu_row::separator: it::set_menu_separator(item); break;
    case Menu_row::built: break;  // filled from the settings below
  }
}

// Entry k of a settings list without its trailing blanks; blank when the list is shorter.
template <class List>
std::string entry(const List& list, int32_t k) {
  if (!list.allocated() || k > list.extent(1)) return "";
  return list(k).trim();
}

// The items of the user files, the user programs and the web sites: always 4, 12 and 5,
// whatever the settings define, enabled.
void built_items(Menu_module& m, const Tavimore_params& p) {
  for (int32_t k = 1; k <= 4; ++k)
    it::set_menu_entry(m.Command_edit_menu[static_cast<std::size_t>(6 + k)], entry(p.user_file_extension, k),
                       "Edit " + entry(p.user_file_name, k), 909 + k);
  for (int32_t k = 1; k <= 12; ++k)
    it::set_menu_entry(m.Command_user_progr_menu[static_cast<std::size_t>(k - 1)], entry(p.user_progr_name, k),
                       entry(p.user_progr_help, k), 929 + k);
  for (int32_t k = 1; k <= 5; ++k)
    it::set_menu_entry(m.links_to_menu[static_cast<std::size_t>(1 + k)], entry(p.web_site_name, k),
                       "Link to the " + entry(p.web_site_comment, k), 1132 + k);
}

}  // namespace

std::string refinement_program_help() {
  return "Run " + tavimore_params().Korvalin.trim() + " Rietveld program";
}

void menu_definition() {
  Menu_module& m = menu_module();
  const Tavimore_params& p = tavimore_params();
  for (const Menu_table& table : menu_tables()) {
    it::Menu& menu = m.*table.menu;
    for (std::size_t i = 0; i < table.rows.size(); ++i) fill_position(menu[i], table.rows[i], m);
  }
  built_items(m, p);
  // "Run &Korvalin" (917), position 4 of the External applications menu.
  it::MenuItem& run = m.Command_menu[3];
  it::set_menu_entry(run, run.text, refinement_program_help(), run.command, run.options);
  it::MenuItem& help_files = m.help_menu[5];  // "Help Files (ON/OFF)" (1124)
  help_files.options = p.help_files ? it::menu_flag::checked : it::menu_flag::enabled;
  index_menu_commands();
}

}  // namespace tvm
