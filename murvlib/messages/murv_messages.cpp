// The message routines: they keep the module state (question titles, the info window's
// handle and open flag, the last answer) and hand the rest to the bound sink.
#include "murvlib/murv_messages.h"

#include "runtime/loaded_files.h"

namespace murv {

namespace {

// Routes every message call to one shared sink: the bound one, or a console sink built on first
// use when none is bound. Questions leave their letter and button in messages_state, where
// question_answered_yes reads them, so the answer must be read before the next question replaces
// it. The info window is opened by the first appended line, and its handle stays in the same state
// for later lines and for the close.
ConsoleMessages& default_sink() {
  static ConsoleMessages sink;
  return sink;
}

MessageSink*& bound_sink() {
  static MessageSink* sink = nullptr;
  return sink;
}

// Sets the title buffer to blanks, then to the title when one is given, and asks the sink.
void ask(BoxKind kind, fio::FStr<80>& title_buffer, std::string_view message,
         std::optional<std::string_view> title) {
  title_buffer = "";
  if (title) title_buffer = *title;
  const MessageSink::Answer a = bound_messages().question_box(kind, message, title_buffer.view());
  Messages_State& st = messages_state;
  // The console sink has already put its letter in answer_char; storing the whole answer here also
  // replaces the button left by an earlier question.
  st.answer_char = a.letter;
  st.answer_button = a.button;
}

}  // namespace

void Messages_State::reset() { *this = Messages_State{}; }

// The pointer is kept, not owned, so the sink must outlive its binding. The previous pointer is
// returned so that the caller can bind it again; null goes back to the console sink.
MessageSink* bind_messages(MessageSink* sink) {
  MessageSink* previous = bound_sink();
  bound_sink() = sink;
  return previous;
}

MessageSink& bound_messages() {
  MessageSink* s = bound_sink();
  return s ? *s : default_sink();
}

BoxCodes box_codes(BoxKind kind) {
  switch (kind) {
    case BoxKind::Info: return {0, 4, 1};
    case BoxKind::Warning: return {0, 3, 1};
    case BoxKind::Error: return {0, 3, 1};
    case BoxKind::Question: return {3, 2, 1};
    case BoxKind::QuestionInfo: return {3, 1, 1};
  }
  return {};
}

std::string_view box_title(BoxKind kind) {
  switch (kind) {
    case BoxKind::Info: return "Information Message";
    case BoxKind::Warning: return "Warning Message";
    case BoxKind::Error: return "Error Message";
    default: return "";
  }
}

// A mode other than 0 or 1 yields 0, which RecordingMessages treats as a window without an editor.
int32_t info_editor_flags(int32_t mode) {
  constexpr int32_t mode0_flags = 0x80002C;
  constexpr int32_t mode1_flags = 0x800024;
  if (mode == 0) return mode0_flags;
  if (mode == 1) return mode1_flags;
  return 0;
}

void Show_Info_Box(std::string_view message, std::ostream* iunit) { bound_messages().info_box(message, iunit); }

void Show_Warning_Box(std::string_view message, std::ostream* iunit) {
  bound_messages().warning_box(message, iunit);
}

void Show_Error_Box(std::string_view message, std::ostream* iunit, std::optional<std::string_view> routine,
                    std::optional<bool> stop) {
  bound_messages().error_box(message, iunit, routine, stop);
}

void name_loaded_files(std::function<std::vector<std::string>()> loaded) {
  // The refusal handler looks up the sink when it runs, so a sink bound after this call still gets
  // the refusals.
  fio::loaded_files::set_source(std::move(loaded));
  fio::loaded_files::set_refusal_shown([](const fio::Status& st) { Show_Error_Box(st.message); });
}

void Show_Question_Box(std::string_view message, std::optional<std::string_view> title) {
  ask(BoxKind::Question, messages_state.question_title, message, title);
}

void Show_Question_Box_Info(std::string_view message, std::optional<std::string_view> title) {
  ask(BoxKind::QuestionInfo, messages_state.question_info_title, message, title);
}

void Append_Info_Window(std::string_view text, std::optional<int32_t> mode) {
  Messages_State& st = messages_state;
  MessageSink& sink = bound_messages();
  // The mode counts at opening alone; while the window is open, a different mode has no effect.
  if (!st.info_open) {
    st.info_handle = sink.open_info_window(mode.value_or(0));
    st.info_open = true;
  }
  sink.append_info_line(st.info_handle, fio::trim_view(text));
}

void Close_Info_Window() {
  Messages_State& st = messages_state;
  if (st.info_open) bound_messages().close_info_window(st.info_handle);
  st.info_handle = -1;
  st.info_open = false;
}

bool question_answered_yes() {
  const Messages_State& st = messages_state;
  // A letter outranks the button: 'N' with button 1 is a no. The button decides when the letter is
  // blank.
  if (st.answer_char == 'Y' || st.answer_char == 'y') return true;
  return st.answer_char == ' ' && st.answer_button == 1;
}

}  // namespace murv
