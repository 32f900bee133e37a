// The rows of the root window that start other programs: the Ext. Applications menu and the
// program toolbar, the runs offered after a peak file is saved, the Help documents, the About
// box and the text-editor window. Every program starts from an argument vector; the log shows
// the command line as the rows build it.
#include <string>
#include <string_view>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "plot/generic_graphics/pelv_generic_graphics.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/root_window/pelv_runs.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/root_window/pelv_win_root_commands.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/xspace/pelv_xspace.h"
#include "runtime/files.h"
#include "runtime/fstr.h"
#include "runtime/suite_paths.h"
#include "runtime/text.h"

namespace pelv {
namespace {

namespace res = kit::res;
namespace box = kit::qt::box;

constexpr int32_t Cut_Length = 250;
constexpr int32_t About_Dialog = 103;
constexpr const char* Editor_Title = "Tavimore text editor";

std::string separator() { return startup.Path_Sep.trim(); }

// J(e): Last_Job up to the last "." of its file's name followed by e, blank when Last_Job is
// blank, its file's name holds no "." or no such file exists. A "." of a folder's name is no
// extension: C:\data.set\job has none.
std::string job_file(std::string_view extension) {
  const std::string job = startup.Last_Job.trim();
  const std::size_t dot = name_dot(job);
  if (job.empty() || dot == std::string::npos) return "";
  const std::string name = job.substr(0, dot) + std::string(extension);
  return kit::os::file_exists(name) ? name : "";
}

// The open-file dialogs D1 to D4: the chosen file, or "" after a cancel.
std::string choose_input(const std::string& filter, const std::string& title) {
  std::string name;
  res::select_file(kit::qt::file_flags::must_exist, filter, title, name);
  return res::exit_button() == 1 ? name : "";
}

// ITO15 always reads "ito_inp.dat" of the current directory; a failed copy starts nothing.
// The chosen file may be that file already (nothing to copy); a loaded pattern of that name is
// never replaced.
bool copy_to_ito_input(const std::string& file) {
  if (fio::same_file(file, "ito_inp.dat")) return true;
  if (output_refused("ito_inp.dat", {}, true)) return false;
  if (kit::os::copy_file(file, "ito_inp.dat")) return true;
  murv::Show_Error_Box("Unable to copy " + file + " to ito_inp.dat");
  return false;
}

// A text-editor child window on an empty text, or on `file` when it reads, beside those open
// already (whose texts stay theirs); the window of a file open already comes to the front.
void open_editor(const std::string& file) {
  Root_Window_State& w = root_window;
  int32_t window = file.empty() ? 0 : res::open_text_window(file, Editor_Title);
  if (window <= 0) window = res::open_child_window(Editor_Title, 400, false);
  if (window > 0 && !w.is_editor(window)) w.Editor_Windows.push_back(window);
}

void text_editor(const std::string& file) {
  if (plot_preferences.Internal_Editor) {
    open_editor(file);
    return;
  }
  Launch_Line line;
  line.setting(startup.Editor_Prog.trim());
  if (file.empty()) line.start(false);
  else line.file_argument(file).start(false, true);
}

void suite_program_on(std::string_view program, const std::string& file, bool cut = false) {
  Launch_Line().program(Suite_Program(program)).file_argument(file).start(false, cut);
}

// The run's profile becomes the only loaded one; a refused x space empties the window again.
void refinement_run() {
  Profile_Slots& s = profile_slots;
  Set_Mode_None();
  bool error = true;
  Run_Korvalin_Job(error);
  if (error) {
    const std::string& prf = detector_runs.last_profile_file;
    murv::Show_Error_Box(prf.empty() ? "Error loading PRF file ... (no refinement was run)"
                                     : "Error loading PRF file " + prf);
  } else {
    Set_Mode_Single();
    s.ProfilePRFloaded = true;
    s.ProfilePRFactive = s.nperfiles;
    int32_t status = 0;
    std::string message;
    Check_Xspace_Merge(s.Profiles(1), s.Profiles_Info(1), status, message);
    if (status != 0) {
      murv::Show_Error_Box(message);
      Set_Mode_None();
      s.ProfilePRFloaded = false;
    }
  }
  Plot_ReMake();
}

void sequential_run() {
  std::string arguments;
  bool error = true;
  std::string message;
  Sequential_Run_Dialog(arguments, error, message);
  if (error) {
    Report_Error(error, message);
    return;
  }
  const std::string program = Suite_Program(startup.Prog_Refinement.trim());
  std::vector<std::string> argv{program};
  for (const std::string& w : kit::os::split_command(arguments)) argv.push_back(w);
  Start_Command(argv, (program + " " + fio::trim(arguments)).substr(0, Cut_Length), true);
}

void document(const std::string& viewer, std::string_view name) {
  const std::string sep = separator();
  Launch_Line()
      .setting(viewer)
      .program(startup.Suite_Dir.trim() + sep + "docs" + sep + std::string(name))
      .start(false);
}

void about_box() {
  const Startup_Configuration& c = startup;
  res::load_dialog(About_Dialog);
  res::put_text(1230, c.Program_Name.str());
  res::put_text(1231, c.Program_Version.str() + c.Program_Date.str());
  res::put_text(1232, c.About_Text1.trim());
  res::put_text(1233, c.About_Text2.trim());
  Run_Modal_Dialog(About_Dialog);
  res::select_dialog(About_Dialog);
  res::unload_dialog();
}

bool run_question(const std::string& text, const std::string& title) {
  return res::message_box(box::yes_no, box::icon_question, 2, text, title) == box::answer_yes;
}

}  // namespace

// ---- Command lines -----------------------------------------------------------------------

std::vector<std::string> Program_Words(const std::string& setting) {
  const std::string text = fio::strip(setting);
  if (text.empty()) return {};
  if (kit::os::file_exists(text)) return {text};
  return kit::os::split_command(text);
}

void Start_Command(const std::vector<std::string>& argv, const std::string& shown, bool wait, bool empty_input) {
  kit::qt::Backend::instance().log().add("command", shown);
  kit::os::CommandFlags flags;
  flags.wait = wait;
  flags.empty_input = empty_input;
  if (wait) kit::os::run_command(argv, flags, nullptr, [] { res::repaint_windows(); });
  else kit::os::run_command(argv, flags);
}

std::string Suite_Program(std::string_view name) {
  const std::string program = fio::strip(name);
  // A setting that is a whole path already (it holds a separator) is started as given.
  if (program.find_first_of("/\\") != std::string::npos) return program;
  if (startup.Suite_Dir.blank()) return program;
  return startup.Suite_Dir.trim() + separator() + program;
}

std::optional<std::string> Console_Terminal(const std::string& program) {
  // A prefix the user emptied in the preferences starts console programs without a terminal.
  if (startup.Console_Prefix.blank()) return std::string();
  // On Windows the prefix names the system's own command shell, which is always there.
  if (startup.OS_Word == "WIND") return startup.Console_Prefix.trim();
  const kit::os::Terminal t = kit::os::find_terminal(startup.Console_Prefix.trim());
  if (!t.found()) {
    murv::Show_Error_Box(kit::os::terminal_missing_message(t, program));
    return std::nullopt;
  }
  std::string text;
  for (const std::string& w : t.prefix)
    text += (text.empty() ? "" : " ") + (w.find(' ') == std::string::npos ? w : "\"" + w + "\"");
  return text;
}

void Launch_Line::separate() {
  if (!text_.empty()) text_ += ' ';
}

Launch_Line& Launch_Line::program(const std::string& path) {
  separate();
  text_ += fio::trim(path);
  argv_.push_back(fio::trim(path));
  return *this;
}

Launch_Line& Launch_Line::setting(const std::string& words) {
  const std::string text = fio::trim(words);
  if (text.empty()) return *this;
  separate();
  text_ += text;
  for (const std::string& w : Program_Words(text)) argv_.push_back(w);
  return *this;
}

Launch_Line& Launch_Line::file_argument(const std::string& file) {
  const std::string name = fio::trim(file);
  text_ += ' ';
  text_ += name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
  if (!name.empty()) argv_.push_back(name);
  return *this;
}

Launch_Line& Launch_Line::word(const std::string& word) {
  text_ += ' ';
  text_ += word;
  argv_.push_back(word);
  return *this;
}

void Launch_Line::start(bool wait, bool cut) const {
  Start_Command(argv_, cut ? text_.substr(0, Cut_Length) : text_, wait);
}

// ---- The rows ----------------------------------------------------------------------------

void Run_Question(std::string_view format, const std::string& written) {
  const Startup_Configuration& c = startup;
  if (format == "DicvolFormat") {
    if (run_question("Do you want to run DICVOL06?", "Running DICVOL06"))
      Launch_Line().program(c.Prog_Dicvol.trim()).file_argument(written).start(true, true);
  } else if (format == "ItoFormat") {
    if (run_question("Do you want to run ITO15?", "Running ITO15") && copy_to_ito_input(written))
      Launch_Line().program(c.Prog_Ito.trim()).word("ito_inp.dat").start(true, true);
  } else if (format == "hoskarinFormat") {
    if (run_question("Do you want to run hoskarin?", "Running Hoskarin"))
      if (const auto prefix = Console_Terminal(c.Prog_Propagation.trim()))
        Launch_Line()
            .setting(*prefix)
            .program(fio::program_path(c.Prog_Propagation.trim()))
            .file_argument(written)
            .start(false);
  } else if (format == "TreorFormat") {
    if (run_question("Do you want to run TREOR90?", "Running TREOR90"))
      Launch_Line().program(c.Prog_Treor.trim()).file_argument(written).start(true, true);
  }
}

bool Launch_Commands(int32_t command) {
  const Startup_Configuration& c = startup;
  std::string file;
  switch (command) {
    case 40128: Launch_Line().setting(c.Command_Prog.trim()).start(false); break;
    case 40132: Launch_Line().setting(c.Explorer_Prog.trim()).start(false); break;
    case 40107: text_editor(""); break;
    case 40104:
      if (plot_preferences.Internal_Editor) open_editor(c.Last_Job.trim());
      else Launch_Line().setting(c.Editor_Prog.trim()).file_argument(c.Last_Job.trim()).start(false, true);
      break;
    case 40135: refinement_run(); break;
    case 40161: sequential_run(); break;
    case 40155: Generic_Graphics_Main(true); break;
    case 40117: suite_program_on(c.Prog_PCR_Editor.trim(), c.Last_Job.trim(), true); break;
    case 40129: suite_program_on(c.Prog_Bond_Valence.trim(), job_file(".cfl")); break;
    case 40142: Launch_Line().program(Suite_Program(c.Prog_Irreps.trim())).start(false, true); break;
    case 40134: suite_program_on(c.Prog_Fourier.trim(), job_file(".inp")); break;
    case 40108: suite_program_on(c.Prog_Studio.trim(), job_file("1.kvs")); break;
    case 40188:
      file = choose_input("Select DICVOL06 file (*.dic)|*.dic;*.dic04;*.dic06|", "Run DICVOL06 program");
      if (!file.empty()) suite_program_on(c.Prog_Dicvol.trim(), file);
      break;
    case 40192:
      file = choose_input("Select ITO15 file (*.ito)|*.ito|", "Run ITO15 program");
      if (!file.empty() && copy_to_ito_input(file))
        Launch_Line().program(Suite_Program(c.Prog_Ito.trim())).word("ito_inp.dat").start(false);
      break;
    case 40178:
      file = choose_input("Select hoskarin file (*.sat)|*.sat;*.cfl|", "Run HOSKARIN program");
      if (!file.empty())
        if (const auto prefix = Console_Terminal(c.Prog_Propagation.trim()))
          Launch_Line()
              .setting(*prefix)
              .program(fio::program_path(Suite_Program(c.Prog_Propagation.trim())))
              .file_argument(file)
              .start(false);
      break;
    case 40193:
      file = choose_input("Select TREOR90 file (*.inp)|*.inp|", "Run TREOR90 program");
      if (!file.empty()) suite_program_on(c.Prog_Treor.trim(), file);
      break;
    // Help documents in the suite's "docs" directory; a missing one is passed on all the same.
    case 40082: document(c.Editor_Prog.trim(), "korvalin.ins"); break;
    case 40085: document(c.PDF_Viewer_Prog.trim(), "Korvalin_Manual.pdf"); break;
    case 40084: document(c.Browser_Prog.trim(), "kv_frame.htm"); break;
    case 40086: document(c.PDF_Viewer_Prog.trim(), "Manual_Korvalin_Studio.pdf"); break;
    case 40076: document(c.Editor_Prog.trim(), "tavimore-2006_news.txt"); break;
    case 40121: document(c.Editor_Prog.trim(), "kv2k.inf"); break;
    case 40156: document(c.Browser_Prog.trim(), "Korvalin_News.htm"); break;
    case 40130: Launch_Line().setting(c.Browser_Prog.trim()).word(c.Home_Page_Address.trim()).start(false); break;
    case 40080:
    case 40079: Launch_Line().setting(c.Browser_Prog.trim()).word(c.Download_Page_Address.trim()).start(false); break;
    case 40018: about_box(); break;
    default: return false;
  }
  return true;
}

}  // namespace pelv
