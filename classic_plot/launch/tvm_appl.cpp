// The viewers, the PDF reader and the browser. A program path may be stored in the settings
// between quotes: the quotes are dropped for the existence test and for the start, and the
// file or address is one argument, so names with blanks reach the program whole.
#include "classic_plot/launch/tvm_appl.h"

#include "classic_plot/utilities/export_viewers.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/macros.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/fstr.h"

namespace tvm {

namespace it = kit::items;

namespace {

constexpr const char* title = "Tavimore message: ";

void show(const std::string& text) { tavimore_params().info_box = it::message_box(text, title); }

struct Viewer {
  const char* kind;
  fio::PathText Paths_params::*program;
  const char* description;
  const char* pattern;
  fio::PathText Scroll_names::*field;
};
constexpr Viewer viewers[] = {
    {"PDF", &Paths_params::system_PDF_reader, "PDF file", "*.pdf", &Scroll_names::pdf},
    {"POSTSCRIPT", &Paths_params::system_PS_viewer, "PostScript file", "*.PS;*.EPS", &Scroll_names::ps},
    {"BITMAP", &Paths_params::system_BMP_viewer, "Bitmap file", "*.BMP", &Scroll_names::bmp},
    {"HGL", &Paths_params::system_HGL_viewer, "HGL file", "*.HGL", &Scroll_names::hgl},
    {"CIF", &Paths_params::system_CIF_viewer, "CIF file", "*.CIF", &Scroll_names::cif},
};

}  // namespace

void run_viewer(const std::string& kind) {
  Tavimore_params& p = tavimore_params();
  const Viewer* v = nullptr;
  for (const Viewer& w : viewers)
    if (kind == w.kind) v = &w;
  if (!v) return;
  fio::PathText& field = p.scroll_name.*(v->field);
  std::string file = field.trim();
  if (kind == "CIF") {
    // The CIF of the current control file: job.pcr gives job.CIF (its folder's dots stay).
    const std::string pcr = p.file_name.PCR.trim();
    const std::size_t dot = name_dot(pcr, false);
    if (dot != std::string::npos) {
      file = pcr.substr(0, dot + 1) + "CIF";
      field = file;
      p.current_file_name = file;
    }
  }
  const fio::PathText& program = p.*(v->program);
  if (program.blank()) return show(" Please define a " + kind + " viewer in the Tavimore.set file!");
  if (!viewer_program_exists(program)) return;
  if (file.empty()) {
    if (!choose_data_file("Select a " + kind + " file:", v->description, v->pattern, file)) return;
    field = file;
    p.scroll_name.selected = file;
  }
  p.current_file_name = file;
  start_viewer(program, file);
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
  if (!viewer_program_exists(p.system_PDF_reader)) return;
  start_viewer(p.system_PDF_reader, file);
}

}  // namespace tvm
