// The viewers of the hard copies just written: the question after an export, and the
// PostScript, bitmap and HP-GL viewers started on the exported file (or on one chosen). A
// program path may be stored between quotes: they are dropped for the existence test and the
// start, and the file is one argument.
#include "classic_plot/utilities/export_viewers.h"

#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/launcher.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/fstr.h"

namespace tvm {

namespace it = kit::items;

namespace {

constexpr const char* title = "Tavimore message: ";

void show(const std::string& text) { tavimore_params().info_box = it::message_box(text, title); }

bool is_quote(char c) { return c == '"' || c == '\''; }

// The export viewers: the exported file (the exporter left it in current_file_name and the
// kind's field), or one chosen when the field is blank.
// `file` receives the name handed to the viewer (a chosen one whole, however long).
bool export_file(fio::PathText Scroll_names::*field, const char* caption, const char* description, const char* pattern,
                 std::string& file) {
  Tavimore_params& p = tavimore_params();
  file = p.current_file_name.trim();
  if (!(p.scroll_name.*field).blank()) return true;
  if (!choose_data_file(caption, description, pattern, file)) return false;
  p.current_file_name = file;
  return true;
}

void export_viewer(const fio::PathText& program, fio::PathText Scroll_names::*field, const char* caption, const char* description,
                   const char* pattern, const char* no_viewer) {
  std::string file;
  if (!export_file(field, caption, description, pattern, file)) return;
  if (program.blank()) return show(no_viewer);
  if (!viewer_program_exists(program)) return;
  start_viewer(program, file);
}

}  // namespace

std::string unquoted_path(const std::string& path) {
  const std::string p = fio::trim(path);
  if (p.size() >= 2 && is_quote(p.front()) && is_quote(p.back())) return p.substr(1, p.size() - 2);
  return p;
}

bool viewer_program_exists(const fio::PathText& path) {
  if (kit::os::file_exists(unquoted_path(path.trim()))) return true;
  show(path.trim() + " doesn't exist !");
  return false;
}

void start_viewer(const fio::PathText& program, const std::string& argument) {
  launch({{unquoted_path(program.trim()), fio::trim(argument)}, tavimore_params().data_directory.trim(), false, false, false});
}

bool choose_data_file(const std::string& caption, const std::string& description, const std::string& pattern,
                      std::string& path) {
  const Tavimore_params& p = tavimore_params();
  return it::get_open_file_name(path, caption, p.data_directory.trim(), {{description, pattern}});
}

void launch_appli(const std::string& kind) {
  const char* question = kind == "BMP"                ? "Launch the BMP viewer ?"
                         : kind == "PS" || kind == "EPS" ? "Launch the PostScript viewer ?"
                         : kind == "HGL"               ? "Launch the HGL viewer ?"
                                                       : nullptr;
  if (!question) return;
  // Wide enough for the longest question in the kit's dialog units.
  constexpr int32_t width = 140;
  it::DialogItems items = {it::item(it::item_kind::text, question, 0, 0, width),
                           it::item(it::item_kind::text, "", 0, 0, width), it::item(it::item_kind::ok, "OK"),
                           it::item(it::item_kind::no, "NO")};
  it::DialogPlacement at;
  at.x = 0.45, at.y = 0.5;
  if (it::dialog_box(items, "Tavimore", at, false, tavimore_params().dialog_box_font) != it::item_kind::ok) return;
  if (kind == "BMP") run_bmp_viewer();
  else if (kind == "HGL") run_hgl_viewer();
  else run_ps_viewer();
}

void run_bmp_viewer() {
  export_viewer(tavimore_params().system_BMP_viewer, &Scroll_names::bmp, "Select a BITMAP file:", "Bitmap file",
                "*.BMP", " No BMP viewer defined in the Tavimore.Set file!");
}

void run_hgl_viewer() {
  export_viewer(tavimore_params().system_HGL_viewer, &Scroll_names::hgl, "Select a HGL file:", "HGL file", "*.HGL",
                " No HGL viewer defined in the Tavimore.Set file!");
}

void run_ps_viewer() {
  const fio::PathText& program = tavimore_params().system_PS_viewer;
  if (program.blank()) show(" No PostScript viewer defined in the Tavimore.Set file!");
  else if (!viewer_program_exists(program)) return;
  std::string file;
  if (!export_file(&Scroll_names::ps, "Select a PostScript file:", "PostScript file", "*.PS;*.EPS", file)) return;
  if (program.blank()) return;
  start_viewer(program, file);
}

}  // namespace tvm
