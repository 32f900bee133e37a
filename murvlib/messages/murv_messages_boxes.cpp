// Bindings that show boxes: the copy of each box to an output unit, the stop after a fatal
// error, and the recording binding that tests bind.
#include "murvlib/murv_messages.h"

namespace murv {

namespace {

// A fixed line, written as it stands (" " is a line of one blank).
void put_line(std::ostream& os, std::string_view text) { fio::write(os, "(a)", text); }

// A head and the caller's text without its trailing blanks.
void put_line(std::ostream& os, std::string_view head, std::string_view text) {
  fio::write(os, "(2a)", head, fio::trim_view(text));
}

}  // namespace

void BoxMessageSink::info_box(std::string_view message, std::ostream* iunit) {
  // The box comes before the copy, so the user has seen the message even when no unit is given.
  show_box(BoxKind::Info, message, box_title(BoxKind::Info));
  if (!iunit) return;
  put_line(*iunit, " ");
  put_line(*iunit, " ", message);
  put_line(*iunit, " ");
}

void BoxMessageSink::warning_box(std::string_view message, std::ostream* iunit) {
  show_box(BoxKind::Warning, message, box_title(BoxKind::Warning));
  if (!iunit) return;
  put_line(*iunit, "****");
  put_line(*iunit, "**** WARNING: ", message);
  put_line(*iunit, "****");
}

void BoxMessageSink::error_box(std::string_view message, std::ostream* iunit,
                               std::optional<std::string_view> routine, std::optional<bool> stop) {
  show_box(BoxKind::Error, message, box_title(BoxKind::Error));
  if (!iunit) return;
  put_line(*iunit, "****");
  put_line(*iunit, "**** ERROR: ", message);
  put_line(*iunit, "****");
  put_line(*iunit, " ");
  if (routine) put_line(*iunit, "**** Subroutine: ", *routine);
  // An absent stop counts as false. The flush comes before the throw so that the closing line has
  // left the stream's buffer when the exception unwinds the callers.
  if (stop && *stop) {
    put_line(*iunit, "**** The Program Will Stop Here.");
    iunit->flush();
    throw fio::ProgramStop("", 1);
  }
}

// Turns the button that show_box returns into a letter: 1 gives 'Y' and 2 gives 'N'. With another
// value, such as the 0 of a recorder without queued answers, the letter keeps the default of
// Answer.
MessageSink::Answer BoxMessageSink::question_box(BoxKind kind, std::string_view message, std::string_view title) {
  const int32_t button = show_box(kind, message, title);
  constexpr int32_t yes_button = 1, no_button = 2;
  Answer a;
  a.button = button;
  if (button == yes_button) a.letter = 'Y';
  if (button == no_button) a.letter = 'N';
  return a;
}

// ---- recording --------------------------------------------------------------------------

void RecordingMessages::error_box(std::string_view message, std::ostream* iunit,
                                  std::optional<std::string_view> routine, std::optional<bool> stop) {
  // show_box has no parameters for the unit, the routine and the stop, so they are parked in
  // members for it to collect. This must come before the base call, which calls show_box first and
  // may then throw.
  pending_unit_ = iunit != nullptr;
  // The name is copied into an owned string because the record outlives the caller's view.
  pending_routine_ = routine ? std::optional<std::string>(std::string(*routine)) : std::nullopt;
  pending_stop_ = stop;
  BoxMessageSink::error_box(message, iunit, routine, stop);
}

int32_t RecordingMessages::show_box(BoxKind kind, std::string_view message, std::string_view title) {
  Box b;
  b.kind = kind;
  b.message = std::string(message);
  b.title = std::string(title);
  b.codes = box_codes(kind);
  // The parked values belong to this error box alone; they are cleared once taken, so a later box
  // cannot inherit them.
  if (kind == BoxKind::Error) {
    b.had_unit = pending_unit_;
    b.routine = pending_routine_;
    b.stop = pending_stop_;
    pending_unit_ = false;
    pending_routine_.reset();
    pending_stop_.reset();
  }
  boxes.push_back(std::move(b));
  const bool question = kind == BoxKind::Question || kind == BoxKind::QuestionInfo;
  // Info, warning and error boxes leave the answer queue untouched. A question takes one answer
  // from the front, and an empty queue gives 0, which is neither yes nor no.
  if (!question || answers.empty()) return 0;
  const int32_t button = answers.front();
  answers.pop_front();
  return button;
}

int32_t RecordingMessages::open_info_window(int32_t mode) {
  InfoWindow w;
  // Handles count from 1, so the second window gets 2. Closing a window keeps it in the list, so
  // its number is not given out again by a close.
  w.handle = static_cast<int32_t>(windows.size()) + 1;
  w.mode = mode;
  w.editor_flags = info_editor_flags(mode);
  windows.push_back(std::move(w));
  return windows.back().handle;
}

// Returns null for an unknown handle, and the append and the close then do nothing.
RecordingMessages::InfoWindow* RecordingMessages::window(int32_t handle) {
  for (InfoWindow& w : windows)
    if (w.handle == handle) return &w;
  return nullptr;
}

void RecordingMessages::append_info_line(int32_t handle, std::string_view text) {
  InfoWindow* w = window(handle);
  if (!w || w->editor_flags == 0) return;  // no editor: nothing to put the text in
  w->text.append(text);
  w->text.append(info_line_end);
}

void RecordingMessages::close_info_window(int32_t handle) {
  // The window is marked, not removed, so a test can still read its text.
  if (InfoWindow* w = window(handle)) w->closed = true;
}

}  // namespace murv
