// The console main routine of the refinement program: the job from the arguments or from a
// prompt, the banner, the log file named by a third argument, the run loop with its question
// and the closing " END" line; "seq" or "cyc" hands over to the sequential mode.
#include <algorithm>
#include <exception>
#include <string>

#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"  // l_case
#include "refinement/console/kv2k_sink.h"
#include "refinement/console/kv2k_state.h"
#include "refinement/state/kv_arrays.h"  // npatt
#include "refinement/run/kv_run.h"
#include "runtime/text.h"

namespace kv {

namespace {

// The job, data file and third argument taken from the command text.
struct JobWords {
  std::string code, data, third;
};

bool starts_sequential(std::string_view text) {
  const std::string head = murv::l_case(text.substr(0, 3));
  return head == "cyc" || head == "seq";
}

// The leading word of text: between double quotes when text begins with one, else up to the
// first blank. rest receives what follows: after the closing quote left-adjusted, after the
// blank as it stands.
std::string leading_word(std::string_view text, std::string& rest) {
  if (!text.empty() && text[0] == '"') {
    const std::size_t close = text.find('"', 1);
    if (close == std::string_view::npos) {
      rest.clear();
      return fio::strip(text.substr(1));
    }
    rest = fio::strip(text.substr(close + 1));
    return fio::strip(text.substr(1, close - 1));
  }
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) {
    rest.clear();
    return std::string(text);
  }
  rest = std::string(text.substr(blank + 1));
  return std::string(text.substr(0, blank));
}

// The code (cut at the dot of its extension), the data file and the rest. The rest after the
// data file keeps its leading blanks, so that only "lprompt" itself asks for the wait.
JobWords split_job_words(const std::string& text) {
  JobWords w;
  std::string rest;
  w.code = leading_word(text, rest);
  rest = fio::strip(rest);
  std::string after;
  w.data = leading_word(rest, after);
  w.third = fio::trim(after);
  if (!w.third.empty() && w.third[0] == '"') {
    std::string ignored;
    w.third = leading_word(w.third, ignored);
  }
  // "kv2k job lprompt": the word asks for the wait at the end; the data file is the job's own.
  if (w.data == "lprompt" && w.third.empty()) {
    w.third = w.data;
    w.data.clear();
  }
  if (std::size_t dot = extension_dot(w.code, false)) w.code.resize(dot - 1);
  return w;
}

// Stores the code and the data file (name without extension, and the extension, whole) for the
// run.
void store_job(const JobWords& w) {
  Front_State& f = front();
  std::string name = w.data.empty() ? w.code : w.data;
  std::string ext;
  if (std::size_t dot = extension_dot(name, false)) {
    ext = name.substr(dot - 1);
    name.resize(dot - 1);
  }
  f.File_Code(0) = w.code;
  f.File_Code(1) = name;
  f.Data_File_Ext(1) = ext;
}

// The log file of a named third argument: the file lines on standard output, then the log
// opened in place of any earlier one and the banner again, there. False, with a message, when
// the log cannot be created.
bool open_console_log(const std::string& log_name) {
  Front_State& f = front();
  Kv2kConsoleState& c = console_state();
  std::string name = log_name;
  if (name.find('\n') != std::string::npos) name.resize(fio::len_trim(name) - 1);
  c.Log_Name = name + ".log";
  write_console_banner();
  const std::string ext(f.Data_File_Ext(1).trimmed());
  Write_Message_Line_Console("                       PCR file: " + f.File_Code(0).trim() + ".pcr");
  Write_Message_Line_Console("                       DAT file: " + f.File_Code(1).trim() + (ext.empty() ? ".dat" : ext));
  Write_Message_Line_Console("    Korvalin log-output in file: " + c.Log_Name);
  // A log named as one of the job's files (its data file run.log in "kv2k job run.log run")
  // would replace that file before the run reads it: it is refused as an output that cannot
  // be created.
  fio::Status st = fio::check_run_files(job_named_inputs(), {c.Log_Name});
  if (st.ok()) st = f.Units.open(Console_Log_Unit, c.Log_Name, fio::OpenMode::Replace);
  if (!st.ok()) {
    // The typed name's control bytes are shown visibly: a terminal would act on them.
    console_line("  ==> The log file cannot be created: " + fio::visible_name(c.Log_Name));
    console_line("  ==> " + fio::visible_name(st.message));
    return false;
  }
  f.Message_Unit = Console_Log_Unit;
  write_console_banner();
  return true;
}

// The job of a command line; false when it cannot run (the message is out).
bool job_from_command_line() {
  Kv2kConsoleState& c = console_state();
  const JobWords w = split_job_words(c.Command_Text);
  store_job(w);
  c.From_Command_Line = true;
  if (fio::trim(w.third) == "lprompt") {
    c.Wait_At_End = true;
  } else if (!w.third.empty()) {
    return open_console_log(w.third);
  }
  write_console_banner();
  return true;
}

// The code typed at the prompt; a blank one stops the program.
void job_from_prompt() {
  Front_State& f = front();
  write_console_banner();
  std::string answer;
  ask("  ==> Give the code of the files (xx for xx.pcr): ", answer);
  std::string code = fio::strip(answer);
  if (code.size() > Console_Max_Text) {
    console_line("  ==> Code longer than 512 characters");
    code.clear();
  }
  if (code.empty()) Stop_Warning_Console("  No input file has been provided! ", 1);
  if (!starts_sequential(code)) {
    if (std::size_t dot = extension_dot(code, false)) code.resize(dot - 1);
  }
  f.File_Code(0) = code;
  f.File_Code(1) = "";
  f.Data_File_Ext(1) = "";
}

// After a run: the data files and the control file it used.
void list_run_files() {
  const Front_State& f = front();
  Write_Message_Line_Console(" ");
  Write_Message_Line_Console(" => Data Files : ");
  for (int32_t i = 1; i <= dims().npatt && i <= NPATT; ++i)
    Write_Message_Line_Console("            - " + f.File_Code(i).trim() + f.Data_File_Ext(i).trim());
  Write_Message_Line_Console(" => PCR  File  : " + f.File_Code(0).trim());
}

// Runs the job while the answer is "s"; leaves the last answer in the state. The status is 1
// when some run ended in error or could not save its model.
int32_t run_loop() {
  Front_State& f = front();
  Kv2kConsoleState& c = console_state();
  f.Sequential_Flag = 0;
  f.Numfile = 0;
  int32_t status = 0;
  while (c.Answer == 's' || c.Answer == 'S') {
    Run_One_Job();
    status = std::max(status, run().Exit_Status);
    list_run_files();
    if (c.From_Command_Line) {
      c.Answer = 'q';
      break;
    }
    console_line(" => Do you want to continue (<cr>=N)? ");
    std::string answer;
    ask("         (s:same, a:another problem): ", answer);
    c.Answer = answer.empty() ? ' ' : answer[0];
  }
  return status;
}

// The sequential mode over text; its status.
int32_t hand_over_to_sequential(std::string_view text) {
  front().Sequential_Flag = 1;
  console_state().Wait_At_End = false;
  return Sequential_Mode_Console(text);
}

// The main routine's steps from the command text on; returns the exit status.
int32_t console_session() {
  Kv2kConsoleState& c = console_state();
  Front_State& f = front();
  f.Message_Unit = 6;
  set_system_codes();
  int32_t status = 0;
  bool prompt = fio::trim(c.Command_Text).empty();
  if (!prompt && starts_sequential(c.Command_Text)) {
    status = hand_over_to_sequential(c.Command_Text.size() > 4 ? std::string_view(c.Command_Text).substr(4) : "");
  } else if (!prompt && !job_from_command_line()) {
    return 1;
  } else {
    for (;;) {
      if (prompt) job_from_prompt();
      if (starts_sequential(f.File_Code(0).view())) {
        status = hand_over_to_sequential(c.Command_Text);
        break;
      }
      status = std::max(status, run_loop());
      if (c.Answer != 'a' && c.Answer != 'A') break;
      c.Answer = 's';
      c.Command_Text.clear();
      c.From_Command_Line = false;
      prompt = true;
    }
  }
  if (c.Wait_At_End) {
    std::string ignored;
    ask("  ==> Please press <Enter> to finish ...  ", ignored);
  }
  Write_Message_Line_Console(" END ");
  return status;
}

// Restores the keyboard of the library's questions and closes the log, whatever the end.
class SessionGuard {
 public:
  explicit SessionGuard(fio::LineReader& keyboard) {
    console_state().Keyboard = &keyboard;
    murv::set_message_input(&keyboard);
  }
  ~SessionGuard() {
    front().Units.close(Console_Log_Unit);
    // Every file of a run is settled before the program ends, whatever ended it.
    close_run_units();
    front().Message_Unit = 6;
    murv::set_message_input(nullptr);
    console_state().Keyboard = nullptr;
  }
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;
};

}  // namespace

int32_t Refinement_Console_Main(std::span<const std::string> args, fio::LineReader& keyboard) {
  Kv2kConsoleState& c = console_state();
  c.reset();
  bind_console_sink();
  const SessionGuard guard(keyboard);
  if (!rebuild_command_text(args, c.Command_Text)) return 1;
  return console_session();
}

}  // namespace kv
