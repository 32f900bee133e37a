// The refinement run. Files named without a folder are opened in data_directory, and the
// refinement program runs there, so the run never depends on the process's current folder.
#include "classic_plot/launch/tvm_kv.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classic_plot/utilities/launcher.h"
#include "classic_plot/launch/tvm_appl.h"
#include "classic_plot/launch/tvm_ext.h"
#include "classic_plot/launch/tvm_text.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/records/menu_state.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/append_file.h"
#include "runtime/clock.h"
#include "runtime/directory_file.h"
#include "runtime/fstr.h"
#include "runtime/files.h"
#include "runtime/input_file.h"

namespace tvm {

namespace it = kit::items;

namespace {

constexpr const char* title = "Tavimore message:";

void show(const std::string& text) {
  Tavimore_params& p = tavimore_params();
  p.info_text = text;
  p.info_box = it::message_box(p.info_text.trim(), title);
}

// The refinement program's directory file, where that program writes it.
std::string korvalin_dir() { return fio::os::directory_file(); }

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool read_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Reports an error of the file through gestion_des_erreurs.
void file_error(const std::string& file, const char* message = nullptr) {
  Tavimore_params& p = tavimore_params();
  p.ier = 1;
  if (message) gestion_des_erreurs(file, std::string_view(message));
  else gestion_des_erreurs(file);
}

// The first integer of a text in free format; false when the first field is not one.
bool first_integer(const std::string& text, int32_t& value) {
  std::string t = text;
  for (char& c : t)
    if (c == ',') c = ' ';
  std::istringstream in(t);
  std::string field;
  if (!(in >> field)) return false;
  try {
    std::size_t used = 0;
    const long v = std::stol(field, &used);
    if (used != field.size()) return false;
    value = static_cast<int32_t>(v);
    return true;
  } catch (...) {
    return false;
  }
}

std::string hashes() { return "!" + std::string(80, '#'); }

std::string padded(int32_t v, int width) {
  std::string t = std::to_string(v);
  return std::string(t.size() < static_cast<std::size_t>(width) ? width - t.size() : 0, '0') + t;
}
std::string two(int32_t v) { return padded(v, 2); }

void append_history(const std::string& code, const std::string& pcr) {
  fio::AppendFile history;
  if (!history.open(in_data_directory(code + "_pcr_history.lst")).ok()) return;  // the run does not depend on its history
  std::ostream& out = history.stream();
  const fio::DateTime t = fio::local_date_time();
  out << hashes() << '\n'
      << "! Date: " << two(t.day) << '/' << two(t.month) << '/' << padded(t.year, 4)
      << "     Time: " << two(t.hour) << ':' << two(t.minute) << ':' << two(t.second) << '\n'
      << hashes() << '\n';
  fio::InputFile in(in_data_directory(pcr), std::ios::binary);
  if (!in) {
    file_error(pcr, "\"OPEN PCR file\" error");
  } else {
    for (std::string line; read_line(in, line);) out << fio::trim(line) << '\n';
  }
  out << hashes() << '\n';
}

// The control file's name ready for the run, or empty when the run stops. A .new file is
// copied over the .pcr of the same code first. The name keeps its case (on this system
// "Job.PCR" and "job.pcr" are two files); only its ending is compared case-blind.
std::string prepare_control_file(std::string name) {
  Tavimore_params& p = tavimore_params();
  p.file_name.PCR = name;
  const std::size_t L = name.size();
  std::string last = L >= 3 ? name.substr(L - 3) : name;
  it::lower_case(last);
  const std::size_t dot = name_dot(name);
  if (last == "new") {
    const std::string pcr = name.substr(0, dot) + ".pcr";
    if (!kit::os::copy_file(in_data_directory(name), in_data_directory(pcr))) {
      show("Korvalin input file " + name + " cannot be copied to " + pcr + ": Korvalin is not launched");
      return "";
    }
    p.file_name.PCR = pcr;
    show("Korvalin input file .NEW is copied to .PCR file before launching Korvalin");
    return pcr;
  }
  if (last != "pcr") {
    const std::string text = "Incorrect Korvalin input file: the corresponding " + name.substr(0, L >= 3 ? L - 3 : 0) +
                       "PCR file will be used";  // the name whole, however deep its folder
    show(text);
  }
  return name;
}

// The scan of code.pcr: job number and pattern count. False when the run stops.
bool scan_control_file(const std::string& pcr, int32_t& job) {
  Tavimore_params& p = tavimore_params();
  fio::InputFile in(in_data_directory(pcr), std::ios::binary);
  if (!in) {
    file_error(pcr, "\"OPEN file\" error");
    return false;
  }
  std::string line;
  if (!read_line(in, line)) {
    file_error(pcr, "\"READ line\" error");
    return false;
  }
  while (read_line(in, line)) {
    if (line.starts_with("!") || line.starts_with("W_PAT")) continue;
    if (line.starts_with("NPATT")) {
      p.multi_pattern = true;
      int32_t n = 0;
      if (!first_integer(line.substr(5), n)) {
        file_error(pcr);
        return false;
      }
      p.multi_NPAT = n;
      continue;
    }
    if (!first_integer(line, job)) {
      file_error(pcr);
      return false;
    }
    return true;
  }
  return false;  // the end of the file ends the run silently
}

// The data-file argument: empty for none, " " when the code1.int form is present, or the
// name found or chosen. False when the choice was cancelled.
bool data_argument(const std::string& code, bool is_link, std::string& argument) {
  Tavimore_params& p = tavimore_params();
  for (const char* ext : {".dat", ".uxd", ".int", "1.int", ".acq", ".udf", ".csv", ".xrdml"}) {
    const std::string name = code + ext;
    if (kit::os::file_exists(in_data_directory(name))) {
      argument = std::string(ext) == "1.int" ? " " : name;
      return true;
    }
  }
  std::string path;
  if (!it::get_open_file_name(path, "Select Korvalin data file", p.data_directory.trim(),
                              {{"data files", "*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml "}},
                              it::file_must_exist))
    return false;
  if (is_link) {
    argument = path;
  } else {
    fio::PathText name;
    get_name_directory(path, name, p.data_directory);
    argument = name.trim();
  }
  return true;
}

void start_editor(const std::string& file) {
  const Tavimore_params& p = tavimore_params();
  launch_program(p.num_edit, {p.my_editor.trim(), file}, false, p.my_editor.trim());
}

}  // namespace

void run_korvalin() {
  Tavimore_params& p = tavimore_params();
  // The working directory of the last run.
  if (!p.korvalin_getenv) {
    show("No KORVALIN environment variable has been defined:");
  } else if (const auto lines = fio::os::read_directory_file(korvalin_dir()); lines && lines->has_folder_line) {
    p.data_directory = lines->working_folder;
  }
  if (p.follow_tkv_folder) get_tkv_working_directory();
  const bool is_link = own_name(p.Korvalin.trim()).find(".lnk") != std::string::npos;

  // The control file.
  std::string path;
  if (!it::get_open_file_name(path, "Select Korvalin input file", p.data_directory.trim(),
                              {{"PCR files", "*.PCR;*.NEW"}}, it::file_must_exist))
    return;
  if (is_link) {
    p.file_name.PCR = path;
  } else {
    fio::PathText name;
    get_name_directory(path, name, p.data_directory);
    p.file_name.PCR = name.trim();
  }
  const std::string chosen = prepare_control_file(p.file_name.PCR.trim());
  if (chosen.empty()) return;
  // The job code is cut at the last "." of the file's name, so that a code may itself hold
  // dots; its folder's dots are no extension.
  const std::size_t dot = name_dot(chosen);
  const std::string code = fio::trim(dot == std::string::npos ? std::string() : chosen.substr(0, dot));
  const std::string pcr = code + ".pcr";

  // Job and pattern count from the file the refinement program reads.
  int32_t job = 0;
  if (!scan_control_file(pcr, job)) return;

  // The data file.
  std::string data;
  if (job != 2 && job != 3 && job != -3 && !p.multi_pattern)
    if (!data_argument(code, is_link, data)) return;

  // The directory file, only when it exists; then the history.
  if (p.korvalin_getenv && kit::os::file_exists(korvalin_dir())) {
    if (!fio::os::write_directory_file(korvalin_dir(), p.data_directory.trim(), code).ok()) {
      file_error(korvalin_dir());
      return;
    }
  }
  if (p.PCR_history) append_history(code, chosen);

  // The run, waited for, with an empty standard input.
  std::vector<std::string> argv{p.Korvalin.trim(), code};
  if (!data.empty()) argv.push_back(data == " " ? data : fio::trim(data));
  launch_program(p.num_korvalin, argv, true, p.Korvalin.trim());

  // The profile, the editors and the viewer.
  if (p.plot_prf) {
    if (!p.korvalin_getenv) {
      show("No KORVALIN environment variable defined : PRF file cannot be displayed !");
    } else {
      get_dernier_fichier_pcr();
      if (p.Lecture_ok) trace_dernier_fichier_prf();
    }
  }
  if (p.Lecture_ok) {
    std::string edit;
    if (p.edit_pcr) {
      edit = fio::trim(p.file_name.PCR.trim());
      if (edit.empty()) return;
    }
    if (p.edit_new) {
      const std::string pcr_name = p.file_name.PCR.trim();
      const std::size_t last = name_dot(pcr_name);
      p.file_name.NEW = (last == std::string::npos ? pcr_name : pcr_name.substr(0, last)) + ".new";
      edit = fio::trim(p.file_name.NEW.trim());
      if (edit.empty()) return;
    }
    if (p.edit_pcr || p.edit_new) {
      start_editor(edit);
    } else if (p.edit_kedlo) {
      launch({{p.kedlo.trim(), p.file_name.PCR.trim()}, p.data_directory.trim(), false, false, false});
    }
  }
  if (p.draw_kvs) launch_kv_studio("auto");
}

void get_dernier_fichier_pcr() {
  Tavimore_params& p = tavimore_params();
  p.Lecture_ok = false;
  const bool is_link = own_name(p.Korvalin.trim()).find(".lnk") != std::string::npos;
  const auto lines = fio::os::read_directory_file(korvalin_dir());
  if (!lines || !lines->has_job_line) return;
  std::string directory = lines->working_folder;
  directory = fio::trim(directory.substr(std::min(directory.find_first_not_of(' '), directory.size())));
  if (directory.empty() || !is_separator(directory.back())) directory += kit::os::separator();
  const std::string code = fio::trim(lines->job_code);
  if (!is_link) p.file_name.PCR = directory + code + ".pcr";
  p.Lecture_ok = true;
  const std::string pcr = p.file_name.PCR.trim();
  const std::size_t dot = name_dot(pcr);
  const std::string stem = dot == std::string::npos ? pcr : pcr.substr(0, dot);
  const std::string ending = p.multi_pattern && p.multi_NPAT >= 2 ? "_1.PRF" : ".PRF";
  // The refinement program names its profile in lower case: on a system whose names keep
  // their case that is the file to draw when the upper-case one is not there.
  const std::string lower_ending = p.multi_pattern && p.multi_NPAT >= 2 ? "_1.prf" : ".prf";
  const bool lower_only = !kit::os::file_exists(stem + ending) && kit::os::file_exists(stem + lower_ending);
  p.current_file_name = stem + (lower_only ? lower_ending : ending);
}

void trace_dernier_fichier_prf() {
  Tavimore_params& p = tavimore_params();
  if (kit::os::file_exists(p.current_file_name.trim())) {
    const fio::PathText current = p.current_file_name, pcr = p.file_name.PCR;
    const int32_t npat = p.multi_NPAT;
    const bool multi = p.multi_pattern;
    reinitialisation();
    p.current_file_name = current, p.file_name.PCR = pcr, p.multi_NPAT = npat, p.multi_pattern = multi;
    p.Num_file_format = 101;
    p.index_prf = 1;
    lecture_rietveld_file();
    p.sup_file = p.Npat + 1 != p.MaxCourbes;
    if (p.Lecture_ok) {
      p.zoom = false, p.focus = false, p.powder_toolbar_enabled = true;
      if (p.multi_NPAT > 1) {
        p.PRF_buttons = false;
        modif_toolbar("prf");
      }
      redraw_plot();
    }
    modification_menus();
  }
  if (menu_tree_defined()) it::update_menu_item(menu_item(703), 0);
}

void launch_kv_studio(const std::string& mode) {
  Tavimore_params& p = tavimore_params();
  std::string code;
  if (p.korvalin_getenv) {
    if (const auto lines = fio::os::read_directory_file(korvalin_dir())) {
      if (lines->has_folder_line) p.data_directory = lines->working_folder;
      code = fio::trim(lines->job_code);
    }
  }
  const std::string default_name = fio::trim(p.data_directory.trim()) + code + "1.kvs";
  std::string scene = p.file_name.KVS.trim();
  if (mode == "auto") {
    if (scene.empty()) {
      if (!kit::os::file_exists(default_name)) return;
      scene = default_name;
      p.file_name.KVS = scene;
    }
  } else {
    if (scene.empty()) {
      if (!kit::os::file_exists(default_name)) {
        launch({{"kv_studio"}, p.data_directory.trim(), false, false, false});
        return;
      }
      scene = default_name;
    }
    if (!it::get_open_file_name(scene, "Select Kv_studio file", p.data_directory.trim(),
                                {{"KVS files for KV_studio", "*.KVS"}}, it::file_must_exist))
      return;
    p.file_name.KVS = scene;
  }
  launch({{"kv_studio", scene}, p.data_directory.trim(), false, false, false});
}

}  // namespace tvm
