// The console forms of the messages: " => " lines on standard output or on a unit, one-letter
// answers read from standard input, and the console programs' binding built on them.
#include "murvlib/murv_messages.h"


namespace murv {

namespace {

// Writes messages as text lines to a given unit or the console, and reads answers as whole lines
// from a reader that can be replaced. ConsoleMessages passes the sink calls on to these print
// routines. A question travels through shared state: the print routine stores the letter in
// messages_state and the sink reads it back at once. A fatal error waits for one line of input and
// then throws ProgramStop.
fio::LineReader*& message_input() {
  static fio::LineReader* in = nullptr;
  return in;
}

fio::LineReader& input() {
  fio::LineReader* in = message_input();
  return in ? *in : fio::console_in();
}

// One line of input; empty at the end of the input.
std::string read_answer_line() {
  std::string line;
  // At the end of the input the line is emptied, so a question gets a blank answer and the wait
  // after a fatal error ends.
  if (!input().next(line)) line.clear();
  return line;
}

std::ostream& unit_or_console(std::ostream* iunit) { return iunit ? *iunit : fio::console(); }

bool has_equals_lead(std::string_view text) {
  return (text.size() >= 1 && text[0] == '=') || (text.size() >= 2 && text[1] == '=');
}

}  // namespace

// The reader is not owned and must live until it is replaced; null returns to the console input.
void set_message_input(fio::LineReader* in) { message_input() = in; }

void Print_Info_Message(std::string_view text, std::ostream* iunit) {
  fio::write(unit_or_console(iunit), "(2a)", " => ", text);
}

// Text with '=' as its first or second character, such as a ruled line, is printed without the
// arrow. Other text follows the arrow directly: "abc" gives " =>abc", so a caller who wants a gap
// starts the text with a blank.
void Print_Info_Line(std::string_view text) {
  std::ostream& os = fio::console();
  const std::string_view t = fio::trim_view(text);
  if (t.empty())
    fio::write(os, "(a)", "  ");
  else if (has_equals_lead(text))
    fio::write(os, "(a)", t);
  else
    fio::write(os, "(2a)", " =>", t);
}

void Print_Question_Message(std::optional<std::string_view> text) {
  std::ostream& os = fio::console();
  fio::write(os, "(a)", " ");
  if (text) os << *text;
  // The prompt has no line end, so it is flushed to be visible before the read blocks.
  os.flush();
  const std::string line = read_answer_line();
  // The first character counts as typed: " y" gives a blank, not 'y'.
  messages_state.answer_char = line.empty() ? ' ' : line[0];
}

void Print_Plain_Message(std::string_view text) { fio::write(fio::console(), "(a)", fio::trim_view(text)); }

void Print_Error_Message(std::string_view text, std::ostream* iunit, std::optional<std::string_view> routine,
                         std::optional<bool> fatal) {
  std::ostream& os = unit_or_console(iunit);
  if (routine) fio::write(os, "(2a)", " => Error in Subroutine: ", fio::trim_view(*routine));
  fio::write(os, "(2a)", " => Message Error: ", fio::trim_view(text));
  if (!(fatal && *fatal)) return;
  fio::write(os, "(a)", " => Fatal error: the program stops here.");
  // The unit may be another stream than the console, so it is flushed before the program waits for
  // the user.
  os.flush();
  std::ostream& con = fio::console();
  fio::write(con, "(a)", "");
  fio::write(con, "(a)", " => Press <enter> to finish ");
  con.flush();
  read_answer_line();
  throw fio::ProgramStop("", 1);
}

// ---- binding ----------------------------------------------------------------------------

void ConsoleMessages::info_box(std::string_view message, std::ostream* iunit) {
  Print_Info_Message(message, iunit);
}

void ConsoleMessages::warning_box(std::string_view message, std::ostream* iunit) {
  Print_Info_Message(message, iunit);
}

void ConsoleMessages::error_box(std::string_view message, std::ostream* iunit,
                                std::optional<std::string_view> routine, std::optional<bool> stop) {
  Print_Error_Message(message, iunit, routine, stop);
}

// The kind and the title are not shown, and the button keeps the default of Answer, so the letter
// alone carries the reply.
MessageSink::Answer ConsoleMessages::question_box(BoxKind, std::string_view message, std::string_view) {
  Print_Question_Message(message);
  Answer a;
  a.letter = messages_state.answer_char;
  return a;
}

// The console needs no window: the handle 0 is a placeholder that the append and the close ignore.
int32_t ConsoleMessages::open_info_window(int32_t) { return 0; }

void ConsoleMessages::append_info_line(int32_t, std::string_view text) { Print_Info_Line(text); }

void ConsoleMessages::close_info_window(int32_t) {}

}  // namespace murv
