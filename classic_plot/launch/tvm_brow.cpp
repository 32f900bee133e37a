// The applications dialog (seven program paths with their Browse buttons) and the browser's
// pages: the suite's web pages and local manuals by key, any other key as an address.
#include <array>

#include "classic_plot/utilities/launcher.h"
#include "classic_plot/launch/tvm_appl.h"
#include "classic_plot/utilities/export_viewers.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/fstr.h"

namespace tvm {

namespace it = kit::items;

namespace {

// The pages of the browser keys; a local page is a file of the suite's docs folder.
struct Page {
  const char* key;
  const char* address;  // the web address, or the file name in the docs folder
  bool local;
};
constexpr Page pages[] = {
    {"tavimore.htm", "https://korvalin.example.org/tavimore/", false},
    {"download_tavimore", "https://korvalin.example.org/download/tavimore/", false},
    {"kvh", "https://korvalin.example.org/", false},
    {"download_kvh", "https://korvalin.example.org/download/", false},
    {"kvh_news_web", "https://korvalin.example.org/news/", false},
    {"ccp14", "http://www.ccp14.ac.uk/", false},
    {"iucr_powder", "https://www.iucr.org/iucr/commissions/powder-diffraction", false},
    {"Korvalin_news.htm", "Korvalin_news.htm", true},
    {"tavimore_news.htm", "tavimore_news.htm", true},
    {"kv_frame.htm", "kv_frame.htm", true},
    {"vandrosk", "vandrosk.htm", true},
    {"pilvore", "pilvore.htm", true},
};

struct Application_row {
  fio::PathText Paths_params::*path;
  const char* label;
  const char* browse_title;
};
constexpr std::array<Application_row, 7> rows = {{
    {&Paths_params::my_editor, "Editor:", "Select editor"},
    {&Paths_params::system_browser, "Browser:", "Select Internet browse"},
    {&Paths_params::system_PS_viewer, "PostScript viewer:", "Select PostScript viewer"},
    {&Paths_params::system_PDF_reader, "PDF reader:", "Select PDF reader"},
    {&Paths_params::system_BMP_viewer, "BMP viewer:", "Select BMP viewer"},
    {&Paths_params::system_HGL_viewer, "HGL reader:", "Select HGL viewer"},
    {&Paths_params::system_CIF_viewer, "CIF reader:", "Select CIF viewer"},
}};

// The Browse button of row r (item number 3r + 3): an executable chosen, shown in the row's
// field; the path itself changes only when the dialog ends with OK.
int32_t browse_exe(it::DialogItems& items, std::size_t r) {
  const Application_row& row = rows[r];
  std::string stored = fio::trim((tavimore_params().*(row.path)).trim());
  if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"') stored = stored.substr(1, stored.size() - 2);
  std::string path = stored;
  if (it::get_open_file_name(path, row.browse_title, "", {{"executable file", "*.exe"}}, it::file_must_exist))
    it::change_item_text(items[3 * r + 1], fio::trim(path));
  return 0;
}

}  // namespace

std::string browser_target(const std::string& key) {
  const Tavimore_params& p = tavimore_params();
  const std::string k = fio::trim(key);
  for (const Page& page : pages) {
    if (k != page.key) continue;
    if (!page.local) return page.address;
    // Built from the suite's folder even while KORVALIN is unset.
    const char sep = kit::os::separator();
    return p.korvalin_path_name.trim() + sep + "docs" + sep + page.address;
  }
  return k;
}

void launch_browser(const std::string& key) {
  Tavimore_params& p = tavimore_params();
  const std::string browser = p.system_browser.trim();
  if (!browser.empty() && !kit::os::file_exists(unquoted_path(browser))) {
    p.info_box = it::message_box(browser + " doesn't exist !", "Tavimore message: ");
    return;
  }
  const std::size_t first = key.find_first_not_of(' ');
  const std::string target = browser_target(first == std::string::npos ? std::string() : key.substr(first));
  if (browser.empty()) {
    p.info_box = it::message_box(" No browser defined in the Tavimore.Set file!", "Tavimore message: ");
    return;
  }
  launch({{unquoted_path(browser), target}, p.data_directory.trim(), false, false, false});
}

void define_system_applications() {
  Tavimore_params& p = tavimore_params();
  p.click_on_ok = false;
  it::DialogItems items;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int32_t y = 10 + 20 * static_cast<int32_t>(r);
    items.push_back(it::item(it::item_kind::text, rows[r].label, 10, y));
    items.push_back(it::path_field("", (p.*(rows[r].path)).trim(), 75, y, 200));
    it::DialogItem browse = it::item(it::item_kind::button, "Browse", 290, y);
    browse.callback = [&items, r](it::DialogItem&) { return browse_exe(items, r); };
    items.push_back(browse);
  }
  items.push_back(it::item(it::item_kind::ok, "OK", 60, 170));
  items.push_back(it::item(it::item_kind::cancel, "Cancel", 160, 170));
  it::DialogPlacement at;
  at.width = 350;
  if (it::dialog_box(items, "Define system applications:", at, false, p.dialog_box_font) != it::item_kind::ok) return;
  for (std::size_t r = 0; r < rows.size(); ++r) p.*(rows[r].path) = items[3 * r + 1].text;
  p.click_on_ok = true;
}

}  // namespace tvm
