// The main routine of the windowed refinement program: the settings directory and the
// directory file, the window's size from the dimension file, the main window with its menu,
// text area and plot pane, the command line (a job with its data file, or the sequential
// mode), and the event loop with the zoom of the plot.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_string_utilities.h"  // l_case
#include "refinement/gui/wkv2k_detail.h"
#include "refinement/gui/wkv2k_state.h"
#include "refinement/run/kv_run.h"
#include "runtime/directory_file.h"
#include "runtime/files.h"
#include "runtime/input_file.h"
#include "runtime/job_folder.h"
#include "runtime/list.h"
#include "runtime/process.h"
#include "runtime/text.h"

namespace wkv2k {

namespace {

// A run, and its last plot update drawn when the drawing interval held it back (also when
// the run stops with an error).
void run_job() {
  // The title bar names the job.
  const std::string code = kv::front().File_Code(0).trim();
  if (kit::qt::Backend::instance().main_window_open() && !code.empty() && kv::front().Sequential_Flag == 0)
    kit::res::set_main_window_title("Korvalin Program - " + code);
  struct Finish {
    ~Finish() {
      try {
        finish_live_plot();
      } catch (...) {  // nothing may leave a destructor; the picture stays as it was
      }
    }
  } finish;
  kv::Write_Banner_And_Run();
}

namespace res = kit::res;
namespace gfx = kit::gfx;
using fio::FStr;

constexpr float Default_Shorten = 0.7f;
constexpr double Plot_Lo = 0.15, Plot_Hi = 0.85;

const char* const Data_Filter = "Data files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|";
// The job's data files tried in turn: the name's tail and the extension it gives.
struct DataTry {
  const char* tail;
  const char* ext;
};
constexpr DataTry Data_Tries[] = {{".dat", ".dat"}, {".uxd", ".uxd"}, {".int", ".int"},    {"1.int", ".int"},
                                   {".udf", ".udf"}, {".csv", ".csv"}, {".xrdml", ".xrdml"}};

// Where the directory file was opened: the working directory moves after it is opened.
std::string& dir_file_path() {
  static std::string p;
  return p;
}

char sep() {
  const std::string_view s = kv::front().Path_Sep.view();
  return s.empty() ? '/' : s[0];
}

std::string with_separator(std::string dir) {
  dir = fio::trim(dir);
  if (!dir.empty() && dir.back() != sep()) dir += sep();
  return dir;
}

std::string adjusted_left(std::string_view text) {
  const std::size_t b = text.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : fio::trim(text.substr(b));
}

// The text between the first and the last double quote, when the text has one.
std::string unquoted(const std::string& text) {
  const std::size_t first = text.find('"');
  if (first == std::string::npos) return text;
  const std::size_t last = text.rfind('"');
  return last > first ? text.substr(first + 1, last - first - 1) : text.substr(first + 1);
}

bool exists(const std::string& name) { return !name.empty() && kit::os::file_exists(name); }

void change_to_working_dir() {
  // A blank working directory leaves the current directory as it is.
  const std::string dir = kv::front().Working_Dir.trim();
  if (!dir.empty()) kit::os::change_directory(dir);
}

void set_system_codes() {
  kv::Front_State& f = kv::front();
  switch (kit::os::system_kind()) {
    case kit::os::SystemKind::Windows: f.OS_Code = "WIND", f.OS_Short = "WIN"; break;
    case kit::os::SystemKind::Linux: f.OS_Code = "UNIX", f.OS_Short = "LIN"; break;
    case kit::os::SystemKind::Mac: f.OS_Code = "UNIX", f.OS_Short = "MAC"; break;
  }
  f.Path_Sep = std::string(1, kit::os::separator());
}

// The directory file at start-up: with a job given it is emptied (made when absent), the run
// writing it anew; without one the working directory of the last session is read from it, and
// an absent file is made empty. Dir_File_Open says whether that succeeded.
void open_dir_file(bool empty_it) {
  GuiState& s = gui();
  const std::string name = kv::front().Dir_File_Name.trim();
  std::error_code ec;
  dir_file_path() = std::filesystem::absolute(name, ec).string();
  if (ec) dir_file_path() = name;
  if (empty_it || !kit::os::file_exists(name)) {
    s.Dir_File_Open = fio::write_file_atomic(dir_file_path(), "", true).ok();
    return;
  }
  // The file every program of the suite reads and writes through the same routine.
  const auto lines = fio::os::read_directory_file(dir_file_path());
  s.Dir_File_Open = lines.has_value();
  if (lines) kv::front().Working_Dir = with_separator(adjusted_left(lines->working_folder));
}

// The working directory and the job code written over the directory file, replaced whole,
// so a shorter path leaves nothing of a longer one behind.
void rewrite_dir_file(bool close_it) {
  GuiState& s = gui();
  if (!s.Dir_File_Open) return;
  std::fstream& f = dir_file();
  f.close();
  f.clear();
  const kv::Front_State& front = kv::front();
  if (!fio::os::write_directory_file(dir_file_path(), front.Working_Dir.trim(), front.File_Code(0).trim()).ok())
    s.Dir_File_Open = false;
  if (close_it) s.Dir_File_Open = false;
}

void set_mode_marks(int32_t flag) {
  res::menu_check(Cmd_Sequential, flag == 1);
  res::menu_check(Cmd_Normal, flag != 1);
  kv::front().Sequential_Flag = flag;
}

void sequential_mode() {
  if (gui_links().Sequential_Mode_Gui) gui_links().Sequential_Mode_Gui();
  else kv::Error_Message_Box(" The sequential mode is not available in this build");
}

// The second argument made pattern 1's data file (File_Code(1), Data_File_Ext(1)): true when
// it stands. Its path is taken from the folder the command was typed in (`typed_folder`), as
// the job's is, and named from the job's folder, where the run works.
bool name_typed_data_file(std::span<const std::string> args, const std::string& typed_folder) {
  kv::Front_State& f = kv::front();
  const bool windows = f.OS_Code == "WIND";
  const std::string job = fio::trim(unquoted(args[0]));
  const std::string arg = fio::name_from_job_folder(adjusted_left(unquoted(args[1])),
                                                    job.substr(0, fio::job_folder_length(job, windows)), typed_folder,
                                                    windows, ".dat");
  // The extension is the text from the last dot of the file's own name, kept whole: a
  // folder's name may hold dots, and a dated scan.2023.xrdml is an .xrdml file.
  const std::size_t slash = arg.find_last_of(f.OS_Code == "WIND" ? "/\\" : "/");
  const std::size_t dot = arg.rfind('.');
  const bool own = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  std::string data = arg, ext = ".dat";
  if (own) {
    data = arg.substr(0, dot);
    ext = fio::trim(arg.substr(dot));
  }
  f.File_Code(1) = data;
  f.Data_File_Ext(1) = ext;
  return exists(data + ext) || exists(data + ".int");
}

// Pattern 1's data file for the job code: the second argument, the job's own files, or the
// data-file dialog (cancelled: blank, and the run starts all the same).
void find_data_file(std::span<const std::string> args, const std::string& code, const std::string& typed_folder) {
  if (args.size() >= 2 && name_typed_data_file(args, typed_folder)) return;
  if (!detail::find_job_data_file(code)) detail::ask_data_file();
}

// The first ten lines of the control file: what they say of the data file to look for (none
// for NPATT, whose lines name the data files, nor for a job line of |Job| 2 or 3). A control file that cannot be opened is said so in a
// box and counts as one without either: its data file is sought, and the run then reports the
// missing control file.
enum class DataNeed { Sought, Named_By_Control_File, None };
DataNeed data_file_need(const std::string& code) {
  fio::InputFile in(code + ".pcr");
  if (!in) {
    kv::Error_Message_Box("! Error opening the " + code + ".pcr file !");
    return DataNeed::Sought;
  }
  std::string line;
  for (int32_t n = 0; n < 10 && std::getline(in, line); ++n) {
    if (line.find("NPATT") != std::string::npos) return DataNeed::Named_By_Control_File;
    if (line.find("!Job") == std::string::npos) continue;
    if (!std::getline(in, line)) break;
    ++n;
    int32_t job = 0;
    if (fio::read_list(line, job).ok() && (std::abs(job) == 2 || std::abs(job) == 3)) {
      kv::front().File_Code(1) = code;
      return DataNeed::None;
    }
  }
  return DataNeed::Sought;
}

bool absolute_path(const std::string& p) {
  if (!p.empty() && (p[0] == '/' || p[0] == sep())) return true;
  return p.size() >= 2 && p[1] == ':' && kv::front().OS_Code == "WIND";
}

void start_job(std::span<const std::string> args) {
  kv::Front_State& f = kv::front();
  const std::string arg = fio::trim(unquoted(args[0]));
  // The argument is taken relative to the current directory, unless it is a full path.
  const std::string typed_folder = f.Working_Dir.trim();
  const std::string full = absolute_path(arg) ? arg : typed_folder + arg;
  std::string name, dir;
  Split_Path_Name(full, name, dir);
  f.Working_Dir = dir;
  change_to_working_dir();
  std::string code = name;
  const std::size_t dot = code.rfind('.');
  if (dot != std::string::npos) {
    const std::string ext = code.substr(dot + 1);
    if (ext == "pcr" || ext == "PCR" || ext == "Pcr" || ext == "PCr") code.resize(dot);
  }
  f.File_Code(0) = code;
  const DataNeed need = data_file_need(code);
  if (need == DataNeed::Sought) find_data_file(args, code, typed_folder);
  // The control file's lines name the data files; one typed all the same stays an input of
  // the run, which no output replaces.
  if (need == DataNeed::Named_By_Control_File && args.size() >= 2) (void)name_typed_data_file(args, typed_folder);
  set_mode_marks(0);
  run_job();
}

void command_line(std::span<const std::string> args) {
  GuiState& s = gui();
  if (args.empty()) return;
  const std::string head = murv::l_case(std::string_view(args[0]).substr(0, 3));
  if (head == "cyc" || head == "seq") {
    std::string text;
    s.Seq_Word_Blank = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
      text = fio::trim(text) + " " + fio::trim(args[i]);
      if (fio::strip(args[i]).find(' ') != std::string::npos) s.Seq_Word_Blank = true;
    }
    s.Seq_Command_Line = adjusted_left(text);
    set_mode_marks(1);
    sequential_mode();
  } else {
    start_job(args);
  }
  s.Job_Loaded = true;
}

// ---- the zoom rectangle -----------------------------------------------------------------

// A message's point as a fraction of the plot pane, y up.
std::pair<double, double> pane_point(const kit::Message& m) {
  const auto [w, h] = res::window_drawing_size();
  return {double(m.x) / std::max(w, 1), 1.0 - double(m.y) / std::max(h, 1)};
}

// The rectangle from corner 1 to (x, y) drawn over the pane, in exclusive-or or normal mode.
void band(double x, double y, gfx::DrawMode mode) {
  GuiState& s = gui();
  gfx::Graphics& g = res::graphics();
  const auto [w, h] = res::window_drawing_size();
  gfx::Target& t = *g.select(gfx::TargetKind::Window, 0, std::max(w, 1), std::max(h, 1));
  t.list.commands.clear();
  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
  g.clip_off();
  g.colour_rgb(255);
  g.mode(mode);
  g.fill(gfx::FillKind::Outline);
  g.rectangle(s.Corner1_X, s.Corner1_Y, x, y);
  g.mode(gfx::DrawMode::Normal);
  res::draw_on_window(t.list);
  s.Window_List.commands.insert(s.Window_List.commands.end(), t.list.commands.begin(), t.list.commands.end());
  s.Band_List.commands.insert(s.Band_List.commands.end(), t.list.commands.begin(), t.list.commands.end());
  t.list.commands.clear();
}

void zoom_press(const kit::Message& m) {
  GuiState& s = gui();
  res::enable_messages(kit::MsgKind::MouseMove, true);
  res::enable_messages(kit::MsgKind::MouseButUp, true);
  std::tie(s.Corner1_X, s.Corner1_Y) = pane_point(m);
  s.Corner_X = s.Corner1_X, s.Corner_Y = s.Corner1_Y;
  s.Band_List.clear();
  band(s.Corner_X, s.Corner_Y, gfx::DrawMode::Xor);
  s.Dragging = true;
}

void zoom_move(const kit::Message& m) {
  GuiState& s = gui();
  band(s.Corner_X, s.Corner_Y, gfx::DrawMode::Xor);
  std::tie(s.Corner_X, s.Corner_Y) = pane_point(m);
  band(s.Corner_X, s.Corner_Y, gfx::DrawMode::Xor);
}

// A fraction of the pane in the plot's units.
double plot_x(double fx) {
  const GuiState& s = gui();
  return s.Frame_X1 + (fx - Plot_Lo) / (Plot_Hi - Plot_Lo) * (s.Frame_X2 - s.Frame_X1);
}
double plot_y(double fy) {
  const GuiState& s = gui();
  return s.Frame_Y1 + (fy - Plot_Lo) / (Plot_Hi - Plot_Lo) * (s.Frame_Y2 - s.Frame_Y1);
}

void zoom_release(const kit::Message& m) {
  GuiState& s = gui();
  res::enable_messages(kit::MsgKind::MouseMove, false);
  res::enable_messages(kit::MsgKind::MouseButUp, false);
  band(s.Corner_X, s.Corner_Y, gfx::DrawMode::Xor);
  const auto [x, y] = pane_point(m);
  band(x, y, gfx::DrawMode::Normal);
  s.Dragging = false;
  if (std::abs(x - s.Corner1_X) <= 0.001 && std::abs(y - s.Corner1_Y) <= 0.001) return;
  const double x1 = plot_x(std::min(x, s.Corner1_X)), x2 = plot_x(std::max(x, s.Corner1_X));
  const double y1 = plot_y(std::min(y, s.Corner1_Y)), y2 = plot_y(std::max(y, s.Corner1_Y));
  // A rectangle without width or height would leave the plot no range: nothing changes.
  if (!(float(x1) < float(x2)) || !(float(y1) < float(y2))) return;
  s.Plot_Xmin = float(x1), s.Plot_Xmax = float(x2), s.Plot_Ymin = float(y1), s.Plot_Ymax = float(y2);
  s.Plot_Ymargin = 0.08f * (s.Plot_Ymax - s.Plot_Ymin);
  Set_Plot_Frame();
  Draw_Live_Pattern(1);
}

// ---- menu commands ----------------------------------------------------------------------

void load_command() {
  GuiState& s = gui();
  if (kv::front().Sequential_Flag == 0) {
    const bool cancelled = gui_links().Select_Pcr_And_Data_Files ? gui_links().Select_Pcr_And_Data_Files() : true;
    if (cancelled) return;
    run_job();
  } else {
    s.Seq_Command_Line = "";
    s.Seq_Word_Blank = false;
    sequential_mode();
  }
  s.Job_Loaded = true;
}

// The editors started and not yet seen to end: reaped as the loop goes on.
std::vector<pid_t>& editors() {
  static std::vector<pid_t> pids;
  return pids;
}

void reap_editors() {
  std::vector<pid_t>& pids = editors();
  std::erase_if(pids, [](pid_t pid) { return fio::poll_process(pid).finished; });
}

// The editor on the job's control file, started from an argument vector without waiting;
// before any job, nothing.
void edit_pcr_command() {
  if (!gui().Job_Loaded) return;
  const std::string file = kv::front().File_Code(0).trim() + ".pcr";
  fio::ProcessOptions o;
  o.wait = false;
  const fio::ProcessResult r = fio::start_process({"kedlo", file}, o);
  if (!r.status.ok()) kv::Error_Message_Box("! Error starting the program kedlo " + file + " !");
  else if (!r.finished && r.pid > 0) editors().push_back(r.pid);
}

void exit_program() {
  rewrite_dir_file(true);
  res::close_main_window();
}

}  // namespace

namespace detail {

bool find_job_data_file(const std::string& code) {
  kv::Front_State& f = kv::front();
  for (const DataTry& t : Data_Tries)
    if (exists(code + t.tail)) {
      f.File_Code(1) = code;
      f.Data_File_Ext(1) = t.ext;
      return true;
    }
  return false;
}

bool ask_data_file() {
  kv::Front_State& f = kv::front();
  std::string chosen;
  res::select_file(kit::qt::file_flags::must_exist, Data_Filter, "Select data file", chosen);
  if (res::exit_button() != 1) {
    f.File_Code(1) = "";
    f.Data_File_Ext(1) = "";
    return false;
  }
  std::string n, dir;
  Split_Path_Name(chosen, n, dir);
  f.Working_Dir = dir;
  const std::size_t dot = n.rfind('.');
  f.File_Code(1) = dot != std::string::npos ? n.substr(0, dot) : n;
  f.Data_File_Ext(1) = dot != std::string::npos ? fio::trim(n.substr(dot)) : "";
  return true;
}

std::string working_prefix() { return with_separator(kv::front().Working_Dir.trim()); }

}  // namespace detail

bool handle_message(const kit::Message& m) {
  GuiState& s = gui();
  reap_editors();
  const bool plot = s.Job_Loaded && kit::qt::Backend::instance().main_window_open();
  switch (m.kind) {
    case kit::MsgKind::MenuSelect:
      switch (m.value1) {
        case Cmd_Load: load_command(); break;
        case Cmd_Run:
          rewrite_dir_file(false);
          // Without a job there is nothing to run: a box, and the program goes on (a run of a
          // blank code would stop the program on the missing file).
          if (kv::front().Sequential_Flag == 0 && kv::front().File_Code(0).blank())
            kv::Error_Message_Box("! No PCR file has been loaded !");
          else
            run_job();
          break;
        case Cmd_Exit: exit_program(); return false;
        case Cmd_Sequential: set_mode_marks(1); break;
        case Cmd_Normal: set_mode_marks(0); break;
        case Cmd_Edit_Pcr: edit_pcr_command(); break;
        default: break;
      }
      break;
    case kit::MsgKind::CloseRequest:
      if (m.win == 0) {
        exit_program();
        return false;
      }
      break;
    case kit::MsgKind::MouseButDown:
      if (!plot) break;
      if (m.value1 == kit::mouse::button_left) {
        zoom_press(m);
      } else if (m.value1 == kit::mouse::button_right) {
        Set_Plot_Limits();
        Set_Plot_Frame();
        Draw_Live_Pattern(1);
      }
      break;
    case kit::MsgKind::MouseMove:
      if (s.Dragging) zoom_move(m);
      break;
    case kit::MsgKind::MouseButUp:
      if (plot && s.Dragging && m.value1 == kit::mouse::button_left) zoom_release(m);
      break;
    case kit::MsgKind::Expose:
      if (plot) put_plot_bitmap();
      break;
    case kit::MsgKind::Resize:
      if (plot) {
        Set_Plot_Frame();
        Draw_Live_Pattern(1);
      }
      break;
    default: break;
  }
  return true;
}

float read_shorten(const std::string& dim_file) {
  fio::InputFile in(dim_file);
  if (!in) return Default_Shorten;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, 512);
    if (line.find("shorten") == std::string::npos) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return Default_Shorten;
    float v = 0;
    if (!fio::read_list(line.substr(eq + 1), v).ok()) return Default_Shorten;
    // A share outside (0.1, 1] would make the window vanish or outgrow the screen.
    return v > 0.1f && v <= 1.0f ? v : Default_Shorten;
  }
  return Default_Shorten;
}

void Split_Path_Name(const std::string& path, std::string& name, std::string& dir) {
  // path and name may be one variable: work on a copy.
  const std::string p = path;
  const std::size_t len = fio::len_trim(p);
  const std::size_t cut = p.substr(0, len).rfind(sep());
  if (cut == std::string::npos) {
    dir = "";
    name = p.substr(0, len);
  } else {
    dir = p.substr(0, cut + 1);
    name = p.substr(cut + 1, len - cut - 1);
  }
}

void read_start_settings(std::span<const std::string> args) {
  kv::Front_State& f = kv::front();
  GuiState& s = gui();
  f.Message_Unit = 6;
  s.Seq_Command_Line = "";
  s.Seq_Word_Blank = false;
  for (int32_t i = 1; i <= kv::NPATT; ++i) f.Data_File_Ext(i) = "";
  s.Shorten = Default_Shorten;
  set_system_codes();
  // The folder and the name every program of the suite finds the directory file by.
  f.Settings_Dir = with_separator(fio::os::directory_file_folder());
  f.Dir_File_Name = adjusted_left(fio::os::directory_file());
  f.Dim_File_Name = f.Settings_Dir.trim() + "korvalin.dim";
  s.Shorten = read_shorten(f.Dim_File_Name.trim());
  if (!args.empty()) {
    f.Working_Dir = with_separator(kit::os::current_directory());
    open_dir_file(true);
  } else {
    f.Working_Dir = "";
    open_dir_file(false);
  }
  change_to_working_dir();
}

int32_t Refinement_Gui_Main(std::span<const std::string> args) {
  GuiState& s = gui();
  kv::Front_State& f = kv::front();
  bind_window_sink();
  read_start_settings(args);
  const auto [sw, sh] = res::screen_size();
  s.Window_Width = int32_t(std::lround(s.Shorten * float(sw)));
  s.Window_Height = int32_t(std::lround(s.Shorten * float(sh)));
  res::open_main_window("Korvalin Program", Main_Menu, s.Window_Width, s.Window_Height);
  res::split_main_window(1);
  s.Text_Pane = Text_Pane_Handle;
  s.Plot_Pane = Plot_Pane_Handle;
  f.File_Code(1) = "";
  f.Data_File_Ext(1) = "";
  command_line(args);
  while (handle_message(res::wait_message())) {
  }
  return 0;
}

}  // namespace wkv2k
