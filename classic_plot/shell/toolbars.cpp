// The powder and single-crystal toolbars: filled once from their tables, the pictures of the
// program's own loaded into their bitmap sets first (their swaps and button groups are in
// records/menu_module.cpp).
#include <string>

#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/menu_tables.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"

// The pictures embedded by the resource compiler (classic_plot/resources/tavimore.kres).
const kit::ResourceSet& classic_plot_resources_set();

namespace tvm {

namespace it = kit::items;

const kit::ResourceSet& toolbar_pictures() { return classic_plot_resources_set(); }

// A picture's resource name: its file name without folder and extension.
std::string picture_name(const kit::BitmapRes& bitmap) {
  std::string name = bitmap.path.substr(bitmap.path.find_last_of("/\\") + 1);
  return name.substr(0, name.rfind('.'));
}

namespace {

// The kit learns the program's pictures by name before the first one is loaded.
void add_pictures() {
  for (const auto& [number, bitmap] : toolbar_pictures().bitmaps) it::add_bitmap(picture_name(bitmap), bitmap.bytes);
}

// The tooltips that depend on the settings: the refinement program's button, and the three
// profile-file buttons by the default profile format (101 or 102; none for another value).
std::string built_tip(int32_t command) {
  if (command == 917) return refinement_program_help();
  const int32_t format = tavimore_params().my_cmd_line_default_format_prf;
  const char* kind = format == 101 ? "Korvalin" : format == 102 ? "Jana2000/Jana2006" : nullptr;
  if (!kind) return "";
  const std::string k(kind);
  switch (command) {
    case 2017: return "Open a " + k + " .PRF file";
    case 2015: return "Display previous " + k + " .PRF file present in folder";
    case 2016: return "Display next " + k + " .PRF file present in folder";
    default: return "";
  }
}

void define_toolbar(const Toolbar_table& table) {
  add_pictures();
  Menu_module& m = menu_module();
  it::Toolbar& bar = m.*table.toolbar;
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const Tool_row& row = table.rows[i];
    if (row.style == it::tool_style::separator) {
      bar[i] = it::ToolButton{};
      bar[i].style = it::tool_style::separator;
      continue;
    }
    it::ToolImages& images = m.*row.images;
    if (row.resource) {
      images.standard = -1;
      images.bitmap = it::load_bitmap(row.resource);
    } else {
      images.standard = 0;  // the platform's small standard pictures
    }
    it::set_tool_button(bar[i], images, row.image, row.command, row.tip ? row.tip : built_tip(row.command),
                        it::tool_style::button, row.state);
  }
}

}  // namespace

void powder_toolbar_definition() { define_toolbar(powder_toolbar_table()); }
void single_crystal_toolbar_definition() { define_toolbar(single_crystal_toolbar_table()); }

}  // namespace tvm
