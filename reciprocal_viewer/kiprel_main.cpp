// The viewer's shell: the settings file kipr.set with the last working directory, the
// command line, the main window with its menu, tool bar and seven-part status bar, the
// status texts, the start screen and the About box.
#include <fstream>
#include <string>
#include <vector>

#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "reciprocal_viewer/kiprel.h"
#include "murvlib/murv_messages.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/input_file.h"

namespace kiprel {

namespace res = kit::res;
namespace gfx = kit::gfx;

namespace {

constexpr int32_t yellow = rgb(255, 255, 0);

bool on_windows() { return viewer.os_code == "WIND"; }

std::string trim(const std::string& s) { return fio::trim(s); }

// The line's key test: its first five characters, lower-cased, are "lastd".
bool is_last_directory_line(const std::string& text) {
  if (text.size() < 5) return false;
  for (std::size_t i = 0; i < 5; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != "lastd"[i]) return false;
  return true;
}

}  // namespace

std::string Viewer_Settings_Path(bool for_writing) {
  const char sep = viewer.dir_separator;
  const char* name = for_writing ? "kipr.set" : "Kipr.set";
  if (on_windows()) {
    const std::string suite = trim(viewer.suite_dir);
    return suite.empty() ? std::string(name) : suite + sep + name;
  }
  return trim(kit::os::environment("HOME")) + sep + ".kvh" + sep + "kipr.set";
}

void Read_Viewer_Settings() {
  viewer.suite_dir = kit::os::environment("KORVALIN");
  viewer.os_code = kit::os::system_kind() == kit::os::SystemKind::Windows ? "WIND" : "UNIX";
  viewer.dir_separator = kit::os::separator();
  viewer.settings_path = trim(Viewer_Settings_Path(false));
  viewer.start_dir = kit::os::current_directory();
  const std::string path = viewer.settings_path;
  if (!kit::os::file_exists(path)) return;
  fio::InputFile in(path);
  std::string line;
  while (in && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text = fio::adjustl(line);
    if (trim(text).empty() || text[0] == '!') continue;
    if (!is_last_directory_line(text)) continue;
    const std::size_t eq = text.find('=');
    std::string dir = fio::adjustl(eq == std::string::npos ? text : text.substr(eq + 1));
    viewer.last_dir = dir;
    // A directory that cannot be entered leaves the working directory as it is.
    if (!viewer.last_dir.blank()) kit::os::change_directory(trim(dir));
  }
}

void Write_Viewer_Settings() {
  const std::string path = Viewer_Settings_Path(true);
  viewer.settings_path = path;
  if (!on_windows()) {
    const std::string dir = trim(kit::os::environment("HOME")) + viewer.dir_separator + ".kvh";
    if (!kit::os::directory_exists(dir)) kit::os::make_directory(dir);
  }
  viewer.last_dir = kit::os::current_directory();
  {
    // A file that cannot be written is not reported: the program ends all the same.
    (void)fio::write_file_atomic(path, "! Last Working Directory \n  LastDirectory = " +
                                           trim(kit::os::current_directory()) + "\n   \n");
  }
  if (!trim(viewer.start_dir).empty()) kit::os::change_directory(trim(viewer.start_dir));
}

void Read_Viewer_Command_Line(const std::vector<std::string>& args) {
  viewer.file_code = "";
  if (args.empty()) return;
  const std::string& arg = args[0];
  const std::size_t sep = arg.find_last_of(viewer.dir_separator);
  if (sep == std::string::npos) {
    viewer.file_code = trim(arg);
    return;
  }
  const std::string dir = arg.substr(0, sep);
  viewer.file_code = trim(arg.substr(sep + 1));
  if (!trim(dir).empty()) kit::os::change_directory(dir);
}

void Open_Viewer_Window() {
  res::bind_window_messages();
  res::open_main_window("Kiprel Program", ctl::main_menu);
  res::put_toolbar(0, 1, ctl::main_toolbar);
  Set_Status_Bar_Labels();
  viewer.child_window = -1;
}

void Set_Status_Bar_Labels() {
  // Widths in the kit's 1/10000 of the window, in the proportions 900 5000 720 850 290 600,
  // the last part the rest.
  res::status_bar_parts({900, 5000, 720, 850, 290, 600, -1});
  res::status_bar_text(1, "Cell Parameters:");
  res::status_bar_text(3, "Space group:");
  res::status_bar_text(5, "HKL:");
}

std::string Cell_Status_Text(const murv::Crystal_Cell& cell) {
  return fio::trim(fio::line("(3f12.4,3f8.2)", cell.cell_len[0], cell.cell_len[1], cell.cell_len[2],
                             cell.cell_ang[0], cell.cell_ang[1], cell.cell_ang[2]));
}

void Show_Cell_Status(const murv::Crystal_Cell& cell) { res::status_bar_text(2, Cell_Status_Text(cell)); }

void Show_Space_Group_Status(const murv::Space_Group& group) {
  const std::string hm = trim(std::string(group.hm_symbol.view()));
  const std::string hall = trim(std::string(group.hall_symbol.view()));
  const std::string text = !hm.empty() ? hm : !hall.empty() ? hall : std::string("Unknown");
  res::status_bar_text(4, fio::adjustl(text));
}

std::string Hkl_Status_Text(int32_t h, int32_t k, int32_t l) {
  auto one = [](int32_t v) { return fio::trim(fio::adjustl(fio::line("(i5)", v))); };
  return one(h) + "  " + one(k) + "  " + one(l);
}

void Show_Hkl_Status(int32_t h, int32_t k, int32_t l) { res::status_bar_text(6, Hkl_Status_Text(h, k, l)); }

void Draw_Title_Screen() {
  gfx::Graphics& g = res::graphics();
  g.clear(0);
  g.colour_rgb(yellow);
  g.justify(gfx::Justify::Centre);
  g.font(103);
  g.char_size(0.04, 0.06);
  g.text(0.5, 0.65, "Kiprel");
  g.font(101);
  g.char_size(0.015, 0.03);
  g.text(0.5, 0.35, std::string(version) + "  " + version_date);
  g.font(0);
  g.justify(gfx::Justify::Left);
}

void Show_About_Box() {
  res::load_dialog(ctl::about_dialog);
  res::put_text(ctl::about_version, version);
  res::put_text(ctl::about_date, version_date);
  res::put_text(ctl::about_credit, "Reciprocal-space viewer of the Korvalin Suite");
  res::show_dialog(res::Show::Modal);
  for (;;) {
    const kit::Message m = res::wait_message();
    if ((m.kind == kit::MsgKind::PushButton && m.value1 == kit::id_ok) ||
        (m.kind == kit::MsgKind::CloseRequest && m.win == ctl::about_dialog))
      break;
  }
  res::select_dialog(ctl::about_dialog);
  res::unload_dialog();
}

namespace {

// The files of the job shown (its CFL, reflection, reference and angle files) are the
// program's loaded files: no picture, page or other output of the program or of the kit
// replaces one, under any name that reaches it.
void gate_writes_by_the_job_files() {
  murv::name_loaded_files([] {
    std::vector<std::string> files;
    for (const fio::PathText* f : {&viewer.cfl_file, &viewer.hkl_file, &viewer.reference_file, &viewer.angle_file})
      if (!f->trimmed().empty()) files.push_back(f->trim());
    return files;
  });
}

}  // namespace

int Reciprocal_Viewer_Main(const std::vector<std::string>& args) {
  gate_writes_by_the_job_files();
  Read_Viewer_Settings();
  Read_Viewer_Command_Line(args);
  Open_Viewer_Window();
  Reciprocal_Viewer_Loop();
  Write_Viewer_Settings();
  res::close_main_window();
  return 0;
}

}  // namespace kiprel
