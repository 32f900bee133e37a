// The viewers, the PDF reader and the browser. A program path may be stored in the settings
// between quotes: the quotes are dropped for the existence test and for the start, and the
// file or address is one argument, so names with blanks reach the program whole.
#include "classic_plot/launch/tvm_appl.h"

#include "classic_plot/utilities/launcher.h"
#include "classic_plot/shell/services.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/fstr.h"

namespace tvm {

namespace it = kit::items;

namespace {

constexpr const char* title = "Tavimore message: ";

void show(const std::string& text) { tavimore_params().info_box = it::message_box(text, title); }

bool is_quote(char c) { return c == '"' || c == '\''; }

// The existence test of a program path; a failure is shown as "<path> doesn't exist !".
bool program_exists(const Text& path) {
  if (kit::os::file_exists(unquoted_path(path.trim()))) return true;
  show(path.trim() + " doesn't exist !");
  return false;
}

void start(const Text& program, const std::string& argument) {
  launch({{unquoted_path(program.trim()), fio::trim(argument)}, tavimore_params().data_directory.trim(), false, false, false});
}

// A file of the kind chosen in data_directory; false when cancelled.
bool choose(const std::string& caption, const std::string& description, const std::string& pattern,
            std::string& path) {
  const Tavimore_params& p = tavimore_params();
  return it::get_open_file_name(path, caption, p.data_directory.trim(), {{description, pattern}});
}

struct Viewer {
  const char* kind;
  Text Paths_params::*program;
  const char* description;
  const char* pattern;
  Text Scroll_names::*field;
};
constexpr Viewer viewers[] = {
    {"PDF", &Paths_params::system_PDF_reader, "PDF file", "*.pdf", &Scroll_names::pdf},
    {"POSTSCRIPT", &Paths_params::system_PS_viewer, "PostScript file", "*.PS;*.EPS", &Scroll_names::ps},
    {"BITMAP", &Paths_params::system_BMP_viewer, "Bitmap file", "*.BMP", &Scroll_names::bmp},
    {"HGL", &Paths_params::system_HGL_viewer, "HGL file", "*.HGL", &Scroll_names::hgl},
    {"CIF", &Paths_params::system_CIF_viewer, "CIF file", "*.CIF", &Scroll_names::cif},
};

// The export viewers: the exported file (the exporter left it in current_file_name and the
// kind's field), or one chosen when the field is blank.
// `file` receives the name handed to the viewer (a chosen one whole, however long).
bool export_file(Text Scroll_names::*field, const char* caption, const char* description, const char* pattern,
                 std::string& file) {
  Tavimore_params& p = tavimore_params();
  file = p.current_file_name.trim();
  if (!(p.scroll_name.*field).blank()) return true;
  if (!choose(caption, description, pattern, file)) return false;
  p.current_file_name = file;
  return true;
}

void export_viewer(const Text& program, Text Scroll_names::*field, const char* caption, const char* description,
                   const char* pattern, const char* no_viewer) {
  std::string file;
  if (!export_file(field, caption, description, pattern, file)) return;
  if (program.blank()) return show(no_viewer);
  if (!program_exists(program)) return;
  start(program, file);
}

}  // namespace

std::string unquoted_path(const std::string& path) {
  const std::string p = fio::trim(path);
  if (p.size() >= 2 && is_quote(p.front()) && is_quote(p.back())) return p.substr(1, p.size() - 2);
  return p;
}

void run_viewer(const std::string& kind) {
  Tavimore_params& p = tavimore_params();
  const Viewer* v = nullptr;
  for (const Viewer& w : viewers)
    if (kind == w.kind) v = &w;
  if (!v) return;
  Text& field = p.scroll_name.*(v->field);
  std::string file = field.trim();
  if (kind == "CIF") {
    // The CIF of the current control file: job.pcr gives job.CIF.
    const std::string pcr = p.file_name.PCR.trim();
    const std::size_t dot = pcr.find('.');
    if (dot != std::string::npos) {
      file = pcr.substr(0, dot + 1) + "CIF";
      field = file;
      p.current_file_name = file;
    }
  }
  const Text& program = p.*(v->program);
  if (program.blank()) return show(" Please define a " + kind + " viewer in the Tavimore.set file!");
  if (!program_exists(program)) return;
  if (file.empty()) {
    if (!choose("Select a " + kind + " file:", v->description, v->pattern, file)) return;
    field = file;
    p.scroll_name.selected = file;
  }
  p.current_file_name = file;
  start(program, file);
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
  const Text& program = tavimore_params().system_PS_viewer;
  if (program.blank()) show(" No PostScript viewer defined in the Tavimore.Set file!");
  else if (!program_exists(program)) return;
  std::string file;
  if (!export_file(&Scroll_names::ps, "Select a PostScript file:", "PostScript file", "*.PS;*.EPS", file)) return;
  if (program.blank()) return;
  start(program, file);
}

void run_pdf_reader(const std::string& name) {
  Tavimore_params& p = tavimore_params();
  const char sep = kit::os::separator();
  const std::string suite = p.korvalin_path_name.trim();
  std::string file = p.korvalin_getenv ? suite + sep + "docs" + sep + name : name;
  if (!kit::os::file_exists(file) && p.korvalin_getenv) file = suite + sep + "tutorials" + sep + name;
  p.current_file_name = file;
  if (!kit::os::file_exists(file)) return show(file + " doesn't exist !");
  if (p.system_PDF_reader.blank()) return show(" No PDF reader defined in the Tavimore.Set file!");
  if (!program_exists(p.system_PDF_reader)) return;
  start(p.system_PDF_reader, file);
}

void bind_application_services() {
  Services& s = services();
}

}  // namespace tvm
