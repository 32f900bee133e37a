// The sequential mode of the windowed build: one control file refined over a numbered series
// of data files, each run starting from what the previous one wrote back, with the options
// from the command line or from dialog 101, a log file of the series, and the outputs asked
// for kept under each data file's name (the series itself is the run core's, kv_series.h). Also
// the stop and finish requests of the status file.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>

#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "refinement/gui/wkv2k_detail.h"
#include "refinement/gui/wkv2k_state.h"
#include "refinement/run/kv_series.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/input_file.h"
#include "runtime/job_folder.h"
#include "runtime/list.h"
#include "runtime/os.h"
#include "runtime/text.h"

namespace wkv2k {

namespace {

namespace res = kit::res;

using kv::Keep_Calc;
using kv::Keep_Prf;

constexpr int32_t Log_Unit = 34;

constexpr int32_t Field_Job = 1007, Field_Data = 1009, Field_Ext = 1011, Field_First = 1014, Field_Last = 1015;
constexpr int32_t Keep_Fields[5] = {1017, 1018, 1019, 1020, 1001};

// A word of the command line that held a blank is why the series' words did not read.
[[noreturn]] void command_line_error(std::string_view command) {
  kv::Write_Message_Line("  ==> Error in command line! cmd_line=" + fio::trim(command));
  if (gui().Seq_Word_Blank) kv::Write_Message_Line(std::string(kv::Series_Blank_Reason));
  kv::Stop_Warning_Box("Korvalin stopped!", 1);
  throw fio::ProgramStop("", 1);  // not reached: the stopping box ends the program
}

// A line straight to the log (the message forms would add their marker).
void log_line(const std::string& line) {
  if (fio::Unit* u = kv::front().Units.find(Log_Unit)) u->out() << line << '\n';
}

// The options of the command line: code, data file, first and last number, then up to five
// letters and a starting count. Too few words or numbers that do not read stop the program.
void options_from_text(const std::string& command) {
  kv::Front_State& f = kv::front();
  std::string text = fio::strip(command);
  std::size_t blank = text.find(' ');
  if (blank == std::string::npos) command_line_error(command);
  const std::string code = text.substr(0, blank);
  f.File_Code(0) = code;
  text = fio::strip(text.substr(blank));
  blank = text.find(' ');
  if (blank == std::string::npos) command_line_error(command);
  const std::string data = text.substr(0, blank);
  text = fio::strip(text.substr(blank));
  // The extension is the text from the last dot of the file's own name: a folder's dots never count.
  const std::size_t dot = data.rfind('.');
  if (dot != std::string::npos && dot >= fio::job_folder_length(data, f.OS_Code == "WIND")) {
    f.Seq_Stem = data.substr(0, dot);
    f.Data_File_Ext(1) = fio::trim(data.substr(dot));
  } else {
    f.Seq_Stem = data;
    f.Data_File_Ext(1) = ".dat";
  }
  if (!fio::read_list(text, f.Seq_First, f.Seq_Last).ok()) command_line_error(command);
  // Past the two numbers.
  for (int32_t k = 0; k < 2; ++k) {
    blank = text.find(' ');
    text = blank == std::string::npos ? std::string() : fio::strip(text.substr(blank));
  }
  for (int32_t k = Keep_Prf; k <= Keep_Calc && !text.empty(); ++k) {
    if (text[0] == 'y' || text[0] == 'Y') f.Seq_Keep(k) = true;
    text = fio::strip(text.substr(1));
  }
  if (!text.empty()) {
    int32_t start = 0;
    if (!fio::read_list(text, start).ok()) start = 0;
    f.Numfile = start;
  }
}

void write_log_header(const std::string& code) {
  kv::Front_State& f = kv::front();
  static const char* const banner[] = {
      "   **********************************************************",
      "   ** PROGRAM Korvalin.2k (Version 5.30 - Mar2012-KVR MKT) **",
      "   **********************************************************",
      "      Rietveld, Profile Matching & Integrated Intensity",
      "           Refinement of X-ray and/or Neutron Data",
      "        (Multi_Pattern: Windows-version - Sequential mode)",
  };
  log_line("");
  log_line("");
  for (const char* line : banner) log_line(std::string("     ") + line);
  log_line("");
  log_line("                     L O G   F I L E");
  log_line("");
  log_line("");
  log_line(" => Analysis of data files of code: " + f.Seq_Stem.trim());
  log_line(fio::line("(a,i4,a,i4)", "    between  numbers ", f.Seq_First, " and ", f.Seq_Last));
  log_line(" => The code of the starting *.pcr file is:" + code);
}

void write_screen_banner() {
  static const char* const banner[] = {
      " ",
      "        **********************************************************",
      "        ** PROGRAM Korvalin.2k (Version 5.30 - Mar2012-KVR MKT) **",
      "        **********************************************************",
      "                       M U L T I -- P A T T E R N",
      "            Rietveld, Profile Matching & Integrated Intensity",
      "                 Refinement of X-ray and/or Neutron Data",
      "                           Sequential Mode",
      " ",
  };
  for (const char* line : banner) kv::Write_Message_Line(line);
}

// The numbering of the series (kv_series.h); false, with its messages and box, when no file
// of the series is there.
bool find_numbering(const std::string& command) {
  const kv::Front_State& f = kv::front();
  const std::string ext = f.Data_File_Ext(1).trim();
  std::string tried;
  if (kv::find_series_numbering(ext, &tried)) return true;
  const std::string first = f.Seq_Stem.trim() + kv::series_number(std::min(f.Seq_First, f.Seq_Last));
  kv::Write_Message_Line("  Command line: " + fio::trim(command));
  kv::Write_Message_Line("  Initial file name: " + first + ext);
  kv::Error_Message_Box("Abnormal end... Illegal format of data files' names!: " + tried);
  return false;
}

// The series' reports go to the log; each number names its data file, which is run when it
// is there.
class GuiSeries : public kv::SeriesFront {
 public:
  explicit GuiSeries(std::string code) : code_(std::move(code)) {}
  void run(int32_t number) override;
  void report(const std::string& line) override { log_line(line); }

 private:
  std::string code_;
};

void GuiSeries::run(int32_t number) {
  const std::string& code = code_;
  kv::Front_State& f = kv::front();
  const std::string name = kv::series_file_name(number);
  const std::string ext = f.Data_File_Ext(1).trim();
  f.File_Code(1) = name;
  if (!fio::file_exists(name + ext)) return;
  f.File_Code(0) = code;
  kv::Run_One_Job();
  finish_live_plot();
  ++f.Numfile;
  f.Message_Unit = 6;
  kv::Write_Message_Line(
      fio::line("(t6,a,a,e12.3)", kv::series_progress_text(name + ext), ": Chi2 = ", kv::cycle().Chi2_Global));
  f.Message_Unit = Log_Unit;
  kv::keep_series_outputs(code, name, *this);
  log_line(std::string(80, '-'));
}

}  // namespace

std::string Fmt_Int_Width(int32_t n, int32_t* width) {
  int32_t w = 9;
  for (int32_t digits = 1, top = 9; digits <= 8; ++digits, top = top * 10 + 9)
    if (n >= 1 && n <= top) {
      w = digits;
      break;
    }
  if (width) *width = w;
  return "(a,i" + std::to_string(w) + ")";
}

SequentialOptions Sequential_Options_Dialog() {
  SequentialOptions o;
  res::load_dialog(101);
  res::put_text(Field_Job, "");
  res::put_text(Field_Data, "");
  res::put_text(Field_Ext, "");
  res::put_integer(Field_First, 0);
  res::put_integer(Field_Last, 0);
  for (int32_t field : Keep_Fields) res::put_check(field, false);
  res::show_dialog(res::Show::Modal);
  bool ok = false;
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::PushButton && m.win == 101 && (m.value1 == 1 || m.value1 == 2)) {
      ok = m.value1 == 1;
      break;
    }
    if (m.kind == kit::MsgKind::CloseRequest && m.win == 101) break;
  }
  if (ok) {
    o.job = fio::strip(res::get_text(Field_Job));
    o.data = fio::strip(res::get_text(Field_Data));
    o.ext = fio::strip(res::get_text(Field_Ext));
    o.first = res::get_integer(Field_First);
    o.last = res::get_integer(Field_Last);
    for (int32_t k = 0; k < 5; ++k) o.keep[k] = res::get_check(Keep_Fields[k]);
  }
  res::unload_dialog();
  return o;
}

void Sequential_Mode_Gui(std::string_view command) {
  kv::Front_State& f = kv::front();
  f.Numfile = 0;
  f.File_Code(0) = "";
  f.Data_File_Ext(1) = "";
  f.Message_Unit = 6;
  const bool from_text = !fio::trim(command).empty();
  if (from_text) {
    options_from_text(std::string(command));
  } else {
    const SequentialOptions o = Sequential_Options_Dialog();
    f.File_Code(0) = o.job;
    f.Seq_Stem = o.data;
    f.Data_File_Ext(1) = o.ext.empty() ? ".dat" : o.ext;
    f.Seq_First = o.first;
    f.Seq_Last = o.last;
    for (int32_t k = Keep_Prf; k <= Keep_Calc; ++k) f.Seq_Keep(k) = o.keep[k - 1];
  }
  if (f.File_Code(0).blank()) return;
  const std::string code = f.File_Code(0).trim();
  // Every run rewrites the control file: the starting one is kept, written whole.
  if (fio::file_exists(code + ".pcr")) {
    std::string content;
    fio::Status st = fio::read_file(code + ".pcr", content);
    if (st.ok()) st = fio::write_file_atomic(code + "_init_save.pcr", content, true);
    if (!st.ok())
      kv::Write_Message_Line(" => The file " + code + ".pcr could not be copied to " + code +
                             "_init_save.pcr: " + fio::failure_reason(st));
  }
  kv::series_step_and_count();
  std::string ext = f.Data_File_Ext(1).trim();
  if (ext.empty() || ext[0] != '.') f.Data_File_Ext(1) = "." + ext;
  // A log that is one of the series' files (the data file x1.log of the code x1) would replace
  // it before its run: it is refused, its reason said before the box.
  if (const fio::Status st = kv::refuse_log_over_series(code + ".log", f.Data_File_Ext(1).trim()); !st.ok()) {
    kv::Write_Message_Line(" => " + st.message);
    kv::Error_Message_Box("! Error opening the " + code + ".log file !");
    return;
  }
  if (!f.Units.open(Log_Unit, code + ".log", fio::OpenMode::Replace).ok()) {
    kv::Error_Message_Box("! Error opening the " + code + ".log file !");
    return;
  }
  f.Message_Unit = Log_Unit;
  write_log_header(code);
  f.Message_Unit = 6;
  write_screen_banner();
  if (!find_numbering(std::string(command))) {
    f.Units.close(Log_Unit);
    return;
  }
  kv::Write_Message_Line("    ");
  kv::Write_Message_Line("    ----------------------------------------------------------------------------");
  kv::Write_Message_Line("    -- Running Korvalin (Version 5.30 - Mar2012-KVR MKT) in sequential mode ... ");
  kv::Write_Message_Line("    ----------------------------------------------------------------------------");
  kv::Write_Message_Line("    ");
  if (from_text) {
    kv::Write_Message_Line("  Command line: " + fio::trim(command));
    kv::Write_Message_Line("    ");
  }
  f.Message_Unit = Log_Unit;
  if (f.Seq_Keep(Keep_Calc)) f.Calc_File_Switch = true;
  GuiSeries series(code);
  kv::run_series(series);
  f.Message_Unit = 6;
  f.File_Code(0) = code;
  if (f.Numfile != 0) {
    kv::Write_Message_Value(" Number of processed files: ", f.Numfile, 0.0f, 1);
    kv::Write_Message_Line(" => Normal end...Details in " + code + ".log file");
  } else {
    kv::Write_Message_Line(" WARNING!: No file processed! Check the input code for data files! ");
  }
  f.Units.close(Log_Unit);
}

void Check_Stop_Request(int32_t& cycle) {
  const std::string dir = fio::trim(kit::os::environment("KORVALIN"));
  // The separator is put in even when the variable ends with one.
  const std::string name = dir.empty() ? "korvalin.tmp" : dir + kv::front().Path_Sep.trim() + "korvalin.tmp";
  if (!fio::file_exists(name)) return;
  fio::InputFile in(name);
  std::string line;
  if (!in || !std::getline(in, line)) return;
  line = line.substr(0, 256);
  if (!line.empty() && line.back() == '\r') line.pop_back();  // a line written with CR LF
  const std::string request = fio::strip(line);
  if (request == "KORVALIN STOP REQUIRED") kv::Stop_Warning_Box("KORVALIN INTERRUPTED", 1);
  else if (request == "KORVALIN FINISH REQUIRED") cycle = kv::runc().NCY + 1;
}

void bind_gui_parts() {
  GuiLinks& l = gui_links();
  l.Select_Pcr_And_Data_Files = [] { return Select_Pcr_And_Data_Files(); };
  l.Sequential_Mode_Gui = [] { Sequential_Mode_Gui(gui().Seq_Command_Line.trim()); };
  l.Check_Stop_Request = [](int32_t& cycle) { Check_Stop_Request(cycle); };
  // Run in sequential mode repeats the series of the last arguments.
  kv::stages().Sequential_Mode = [] { Sequential_Mode_Gui(gui().Seq_Command_Line.trim()); };
}

}  // namespace wkv2k
