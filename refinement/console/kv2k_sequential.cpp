// The console sequential mode: one control file refined over a numbered series of data files,
// each run starting from what the previous one wrote back. Options come from the command line
// or from four prompts; the log file code.log holds every run's messages; standard output
// shows one progress line per file. The series itself (numbering, walk, kept outputs) is the
// run core's (kv_series.h); its reports go to the screen and the log.
#include <ostream>
#include <string>

#include "refinement/console/kv2k_sink.h"
#include "refinement/console/kv2k_state.h"
#include "refinement/run/kv_series.h"
#include "refinement/state/kv_cycle.h"  // Chi2_Global
#include "refinement/state/kv_model.h"  // Nph
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/list.h"
#include "runtime/os.h"
#include "runtime/text.h"

namespace kv {

namespace {

bool yes(std::string_view text) { return !text.empty() && (text[0] == 'y' || text[0] == 'Y'); }

// The command text quotes a word that holds a blank: then the series' split at blanks is
// why its words did not read, and the message says so.
[[noreturn]] void command_line_error(std::string_view rest) {
  console_line("  ==> Error in command line! cmd_line=" + fio::trim(rest));
  if (console_state().Command_Text.find('"') != std::string::npos) console_line(Series_Blank_Reason);
  throw fio::ProgramStop("", 1);
}

// The rest after the first blank, left-adjusted; false when text has no blank in it.
bool after_first_blank(std::string& text, std::string& word) {
  const std::string t = fio::trim(text);
  const std::size_t blank = t.find(' ');
  if (blank == std::string::npos) return false;
  word = t.substr(0, blank);
  text = fio::strip(t.substr(blank));
  return true;
}

// Drops the first character of text and left-adjusts the rest.
void drop_first(std::string& text) { text = text.empty() ? text : fio::strip(text.substr(1)); }

// The series' base name and extension from the data code (its first dot; ".dat" without one),
// both kept whole.
void split_data_code(const std::string& data_code) {
  Front_State& f = front();
  Kv2kConsoleState& c = console_state();
  std::string base = data_code;
  c.Seq_Ext = ".dat";
  if (std::size_t dot = extension_dot(base, true)) {
    c.Seq_Ext = fio::trim(base.substr(dot - 1));
    base.resize(dot - 1);
  }
  f.Seq_Stem = base;
}

// Options from the command line: code, data code, first and last number, then the letters,
// the wait letter and the starting count.
bool options_from_text(const std::string& command) {
  Front_State& f = front();
  Kv2kConsoleState& c = console_state();
  std::string text = fio::strip(command), code, data_code;
  if (!after_first_blank(text, code)) command_line_error(text);
  if (!after_first_blank(text, data_code)) command_line_error(text);
  if (!fio::read_list(text, f.Seq_First, f.Seq_Last).ok()) command_line_error(text);
  f.File_Code(0) = code;
  split_data_code(data_code);
  std::string ignored;
  for (int32_t i = 0; i < 2; ++i)
    if (!after_first_blank(text, ignored)) text.clear();
  for (int32_t k = Keep_Prf; k <= Keep_Calc; ++k) {
    f.Seq_Keep(k) = yes(text);
    drop_first(text);
  }
  if (!text.empty()) {
    if (text[0] == 'n' || text[0] == 'N') c.Seq_Wait_At_End = false;
    drop_first(text);
    if (!text.empty()) {
      int32_t start = 0;
      if (!fio::read_list(text, start).ok()) start = 0;
      f.Numfile = start;
    }
  }
  return true;
}

// One number asked for; a missing or unreadable answer stops the program.
void ask_number(std::string_view prompt, int32_t& n) {
  fio::console() << prompt;
  fio::console().flush();
  fio::LineReader* k = console_state().Keyboard;
  if (!fio::read_list(k ? *k : fio::console_in(), n).ok()) {
    console_line("");
    console_line("  ==> Error reading the number of a data file!");
    throw fio::ProgramStop("", 1);
  }
}

// Options by the prompts: code, data code, first and last number, four letters.
bool options_from_prompts() {
  Front_State& f = front();
  std::string code, data_code, answer;
  ask("  ==> Code of the starting *.pcr file (xx for xx.pcr): ", answer);
  code = fio::strip(answer);
  if (code.empty() || code.size() > Console_Max_Text) Stop_Warning_Console("  No input file has been provided! ", 1);
  f.File_Code(0) = code;
  console_line("  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  ");
  std::string shown = code;
  if (shown.size() < 17) shown.resize(17, ' ');
  ask("                               (<cr> =" + shown + "): ", answer);
  data_code = fio::strip(answer);
  if (data_code.empty()) data_code = code;
  split_data_code(data_code);
  ask_number("  ==> Number of the starting *.dat file: ", f.Seq_First);
  ask_number("  ==> Number of the     last *.dat file: ", f.Seq_Last);
  static const char* const questions[] = {
      "  ==> Do you want to save PRF files (<cr>=n)?: ",
      "  ==> Do you want to save HKL files of each phase (<cr>=n)?: ",
      "  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: ",
      "  ==> Do you want to save DIS files of each phase (<cr>=n)?: ",
  };
  for (int32_t k = Keep_Prf; k <= Keep_Dis; ++k) {
    ask(questions[k - 1], answer);
    f.Seq_Keep(k) = yes(answer);
  }
  return true;
}

// The log file code.log with its header; false, with a message, when it cannot be created.
bool open_sequential_log() {
  Front_State& f = front();
  const std::string code = f.File_Code(0).trim(), log = code + ".log";
  // A log that is one of the series' files (the data file x1.log of the code x1) would replace
  // it before its run: it is refused as a log that cannot be created.
  fio::Status st = refuse_log_over_series(log, console_state().Seq_Ext);
  if (st.ok()) st = f.Units.open(Console_Log_Unit, log, fio::OpenMode::Replace);
  if (!st.ok()) {
    // The typed code's control bytes are shown visibly: a terminal would act on them.
    console_line("  ==> The log file cannot be created: " + fio::visible_name(log));
    console_line("  ==> " + fio::visible_name(st.message));
    return false;
  }
  f.Message_Unit = Console_Log_Unit;
  std::ostream& os = f.Units.find(Console_Log_Unit)->out();
  static const char* const banner[] = {
      "   **********************************************************",
      "   ** PROGRAM Korvalin.2k (Version 5.30 - Mar2012-KVR MKT) **",
      "   **********************************************************",
      "                  M U L T I -- P A T T E R N                ",
      "       Rietveld, Profile Matching & Integrated Intensity",
      "            Refinement of X-ray and/or Neutron Data",
  };
  os << "\n\n";
  for (const char* line : banner) os << "     " << line << '\n';
  const std::string platform = f.OS_Short == "WIN"   ? "           (WindowsConsole-version - Sequential mode)"
                               : f.OS_Short == "LIN" ? "            (LinuxConsole-version - Sequential mode)"
                               : f.OS_Short == "MAC" ? "           (MacOS Console-version - Sequential mode)"
                                                     : "                (Console-version - Sequential mode)";
  os << "     " << platform << "\n\n";
  os << "                       L O G   F I L E\n\n\n";
  os << " => Analysis of data files of code: " << f.Seq_Stem.trim() << '\n';
  fio::write(os, "(a,i4,a,i4)", "    between  numbers ", f.Seq_First, " and ", f.Seq_Last);
  os << " => The code of the starting *.pcr file is:" << code << '\n';
  console_line(" ");
  console_line("");
  return true;
}

// The series' reports go to the screen and to the log; each number is run when its file is there.
class ConsoleSeries : public SeriesFront {
 public:
  void run(int32_t n) override;
  void report(const std::string& line) override {
    console_line(line);
    Write_Message_Line_Console(line);
  }
};

// The global Chi2 of the run's last cycle, shown on the progress line.
float run_chi2() { return cycle().Chi2_Global; }

// Runs the job on data file number n when it is there.
void ConsoleSeries::run(int32_t n) {
  Front_State& f = front();
  Kv2kConsoleState& c = console_state();
  const std::string code = f.File_Code(0).trim();
  const std::string name = series_file_name(n);
  if (!fio::file_exists(name + c.Seq_Ext)) return;
  f.File_Code(0) = code;
  f.File_Code(1) = name;
  f.Data_File_Ext(1) = c.Seq_Ext;
  Run_One_Job();
  ++f.Numfile;
  ++c.Seq_Processed;
  console_line(fio::line("(5x,a,a,g12.3)", series_progress_text(name + c.Seq_Ext), ": Chi2 = ", run_chi2()));
  keep_series_outputs(code, name, *this);
  if (fio::Unit* log = f.Units.find(Console_Log_Unit)) log->out() << std::string(80, '-') << '\n';
}

void write_summary() {
  const Front_State& f = front();
  const Kv2kConsoleState& c = console_state();
  console_line("");
  console_line("");
  console_line("    ");
  if (c.Seq_Processed == 0) console_line(" => No file processed! Check the input code for data files! ");
  console_line(fio::line("(a,i5)", " => Number of processed files: ", f.Numfile));
  console_line(" => Normal end...Details in " + f.File_Code(0).trim() + ".log file");
  if (c.Seq_Wait_At_End) {
    console_line(" => Press <Enter> to close this session ....");
    std::string ignored;
    ask("", ignored);
  }
}

}  // namespace

int32_t Sequential_Mode_Console(std::string_view command) {
  Front_State& f = front();
  Kv2kConsoleState& c = console_state();
  f.File_Code(0) = "";
  f.Data_File_Ext(1) = "";
  f.Numfile = 0;
  c.Seq_Processed = 0;
  const bool options = fio::trim(command).empty() ? options_from_prompts() : options_from_text(std::string(command));
  if (!options) return 1;
  f.Calc_File_Switch = f.Seq_Keep(Keep_Calc);
  c.Seq_Files = series_step_and_count();
  if (!open_sequential_log()) return 1;
  if (!find_series_numbering(c.Seq_Ext)) {
    console_line(" => Abnormal end... Illegal format of names of data files! ");
    console_line(" => Press <Enter> to close this session ....");
    std::string ignored;
    ask("", ignored);
    return 1;
  }
  console_line("");
  console_line("    ----------------------------------------------------------------------------");
  console_line("    -- Running Korvalin (Version 5.20 - Jul2011-KVR MKT) in sequential mode ... ");
  console_line("    ----------------------------------------------------------------------------");
  console_line("");
  ConsoleSeries series;
  run_series(series);
  write_summary();
  return c.Seq_Processed == 0 ? 1 : 0;
}

}  // namespace kv
