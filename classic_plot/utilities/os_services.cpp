// The operating-system services and small helpers.
#include "classic_plot/utilities/os_services.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "classic_plot/records/launch_state.h"
#include "classic_plot/utilities/launcher.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/output_files.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/core/os.h"
#include "kit/core/scratch_folder.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/suite_paths.h"

namespace tvm {

namespace it = kit::items;

// Carries out the chores that reach outside the plot, such as starting programs, listing a folder
// and making scratch files, along with small updates of the plot state. Most routines read their
// settings from tavimore_params and leave message answers in its info_box. The editor and the
// user's programs both go through launch_program, while the command window is started directly.
// The buffer file routine links several steps: it asks for an extension, checks the output against
// the loaded files, writes the list and may open it in the editor.
std::string scratch_file(const std::string& name, fio::Status& failure) {
  // One folder for the run, made when it is first asked for; a static TemporaryPath goes at
  // the program's end.
  static fio::TemporaryPath folder;
  const auto unmade = [&](const kit::ScratchFailure& f) {
    failure = f.no_temporary_folder
                  ? fio::Status::error(f.status.code, "the temporary folder cannot be used: " + f.status.message)
                  : f.status;
  };
  // Once the folder has a path, later calls only join the name to it and leave failure untouched.
  if (folder.path().empty() && !kit::make_scratch_folder(folder, "tavimore", unmade)) return {};
  return (std::filesystem::path(folder.path()) / name).string();
}

// Runs cmd on Windows and the terminal that was found elsewhere, starting in data_directory;
// without a terminal the user gets a message and nothing is run.
void open_dos_window() {
  const Tavimore_params& p = tavimore_params();
  kit::os::CommandFlags flags;
  flags.directory = p.data_directory.trim();
  std::vector<std::string> argv;
  if (kit::os::system_kind() == kit::os::SystemKind::Windows) {
    argv = {"cmd"};
  } else {
    // The terminal alone, chosen by the suite's rule.
    const kit::os::Terminal t = kit::os::find_terminal();
    if (!t.found()) {
      tavimore_params().info_box = it::message_box(kit::os::terminal_missing_message(t, "a shell"), "Tavimore message: ");
      return;
    }
    argv = {t.prefix.front()};
  }
  kit::os::run_command(argv, flags);
}

// The file name travels as one separate argument, so a blank inside it does not split it.
void edition_fichier(const std::string& file) {
  const Tavimore_params& p = tavimore_params();
  launch_program(p.num_edit, {p.my_editor.trim(), fio::trim(file)}, false, p.my_editor.trim());
}

void execute(int32_t i, const std::string& program, const std::string& label, const std::optional<std::string>& file,
             std::array<std::string, 3>* args) {
  std::vector<std::string> argv{fio::trim(program)};
  if (file) argv.push_back(fio::trim(*file));
  // Cleared before the launch so that args cannot receive the answers of an earlier program.
  launch_state().dos_args = {};
  launch_program(i, argv, false, fio::trim(label));
  if (args) *args = launch_state().dos_args;
}

void get_environment_variables() {
  Tavimore_params& p = tavimore_params();
  auto read = [](const char* name, fio::PathText& path, bool& set) {
    std::string v = kit::os::environment(name);
    set = !v.empty();
    // The test on set comes first because back() needs a non-empty string. One trailing separator
    // is dropped: /opt/tvm/ becomes /opt/tvm.
    if (set && (v.back() == '\\' || v.back() == '/')) v.pop_back();
    path = set ? v : "";
    return set ? std::string(" ") + name + ":   " + v : std::string(" ") + name + ":  not defined";
  };
  const std::string first = read("TAVIMORE", p.tavimore_path_name, p.tavimore_getenv);
  const std::string second = read("KORVALIN", p.korvalin_path_name, p.korvalin_getenv);
  p.info_box = it::message_box("\n     " + first + "\n     " + second, "Tavimore message: Environment variables:");
}

void create_buffer_file() {
  Tavimore_params& p = tavimore_params();
  std::string extension;
  // Cleared before the dialog, so that a true left by an earlier read is not taken for a confirmed
  // extension.
  p.Lecture_ok = false;
  get_extension_box(extension);
  if (!p.Lecture_ok) return;
  extension = fio::trim(extension);
  // The first two characters of the pattern are cut off: *.dat gives data_dat.buf.
  const std::string name = "data_" + (extension.size() > 2 ? extension.substr(2) : std::string()) + ".buf";
  const std::string folder = kit::os::current_directory();
  const std::vector<std::string> files = kit::os::list_files(folder, extension);
  if (files.empty()) {
    p.info_text = " no data file with " + extension + " extension in the current folder !";
    p.info_box = it::message_box(p.info_text.trim(), "Tavimore");
    return;
  }
  // The list never goes over a loaded pattern or one of the files it lists. It is a new file
  // renamed into place: over a hard link of one of them it leaves that file as it was.
  std::vector<std::string> listed;
  // The full paths serve only the check below; the list itself receives the bare names.
  for (const std::string& f : files) listed.push_back(folder + kit::os::separator() + f);
  // output_refused has already shown the reason, so returning is enough.
  if (output_refused(folder + kit::os::separator() + name, listed)) return;
  {
    fio::AtomicFile out(folder + kit::os::separator() + name, true);
    // A name that a free-format read would cut (a blank in it) is written in quotes.
    for (const std::string& f : files) out.stream() << list_item_name(f) << '\n';
    // The list takes its final name only at the commit, so success is reported after it and a
    // failure ends the routine before the editor is offered.
    if (const fio::Status st = out.commit(); !st.ok()) {
      p.info_box = it::message_box(st.message, "Tavimore");
      return;
    }
  }
  p.info_text = " data.buf buffer file has been created (" + fio::line("(i4)", static_cast<int32_t>(files.size())) +
                " with files extension = " + extension + ").";
  p.info_box = it::message_box(p.info_text.trim(), "Tavimore");
  // info_box now holds the answer to the question, which the next line tests.
  p.info_box = it::message_box("Edit buffer file ?", "Tavimore", it::box_style::yes_no + it::box_style::question);
  if (p.info_box == it::box_answer::yes) edition_fichier(name);
}

// 01:02:03.500 gives 3600 + 120 + 3 + 0.5 = 3723.5. The value drops back to 0 at midnight, and
// from 65536 seconds on a float moves in steps of 1/128 second, so single milliseconds are lost.
void get_time(float& t) {
  const fio::DateTime now = fio::local_date_time();
  t = static_cast<float>(now.hour * 3600 + now.minute * 60 + now.second) + static_cast<float>(now.millisecond) * 0.001f;
}

void create_selected_hkl_file(int32_t i, int32_t& n) {
  Tavimore_params& p = tavimore_params();
  // n goes up before any test, so points are counted even when none is collected. It is also the
  // row written in the extra slot, so the caller starts it at 0.
  ++n;
  if (!p.sup_file) return;
  if (p.Npat >= p.MaxCourbes) {
    // No slot after the last one: the points are counted, not collected.
    if (n == 1)
      p.info_box = it::message_box("! No free pattern slot for the selected points (Max_Patterns = " +
                                       std::to_string(p.MaxCourbes) + ") !",
                                   "Tavimore message: ");
    return;
  }
  const int32_t slot = p.Npat + 1, k = p.num_file_on_screen;
  if (n > p.MaxPoints || k < 1 || k > p.MaxCourbes || i < 1 || i > p.MaxPoints) return;
  // With sup set, last_slot in mapping.h takes in slot Npat + 1.
  p.sup = true;
  p.X(n, slot) = p.X(i, k);
  p.Y(n, slot) = p.Y(i, k);
  Pattern_features& style = p.MIC_pattern(slot);
  style.color = 255;
  // The copy keeps the marker shape and size of the pattern it came from.
  style.type = p.MIC_pattern(k).type;
  style.size = p.MIC_pattern(k).size;
  style.style = 0;
}

void use_font(int32_t& new_font, Surface& surface, int32_t font, float angle) {
  // Set before the early return, so the caller gets 0 back when no font is chosen.
  new_font = font;
  if (font == 0) return;  // no font chosen: the surface keeps its own
  if (angle != 0.0f) new_font = it::turned_font(font, angle);
  surface.font(new_font);
}

// Copies the present extent, so Xmini to Ymaxi must be up to date before the call.
void init_grad() {
  Tavimore_params& p = tavimore_params();
  p.zoom_Xmin = p.Xmini;
  p.zoom_Xmax = p.Xmaxi;
  p.zoom_Ymin = p.Ymini;
  p.zoom_Ymax = p.Ymaxi;
  p.zoom = false;
  p.grad_auto_X = p.grad_auto_Y = true;
  p.auto_first_grad_X = p.auto_first_grad_Y = p.auto_last_grad_X = p.auto_last_grad_Y = true;
}

// The handle is cleared even when the window is already gone, so a second call does nothing.
void close_window(int32_t& window) {
  if (window != 0 && it::window_exists(window)) it::destroy_window(window);
  window = 0;
}

}  // namespace tvm
