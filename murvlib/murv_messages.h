// The library's messages to the user: information, warning and error boxes, two question
// boxes and the scrolling "Info Window". Library and engine code call the routines below;
// what the user sees is decided by the sink the program binds at start-up:
//  - ConsoleMessages: the " => " lines of the console programs (the default binding);
//  - RecordingMessages: keeps every box and info-window line for tests;
//  - a windowed binding, built on the GUI kit by deriving from BoxMessageSink, which gives the
//    copy of each box to an output unit ("****" lines) and the stop after a fatal error.
// A stop ends the program by throwing fio::ProgramStop with a non-zero status.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace murv {

// ==== The routines the library and the engine call ======================================

// Box titled "Information Message"; with a unit, the message is copied to it.
void Show_Info_Box(std::string_view message, std::ostream* iunit = nullptr);
// Box titled "Warning Message"; with a unit, the message is copied to it.
void Show_Warning_Box(std::string_view message, std::ostream* iunit = nullptr);
// Box titled "Error Message"; with a unit, the message and the routine name are copied to it
// and, when stop is true, the program ends there (without a unit it never stops).
void Show_Error_Box(std::string_view message, std::ostream* iunit = nullptr,
                    std::optional<std::string_view> routine = std::nullopt,
                    std::optional<bool> stop = std::nullopt);
// The program's loaded files named to the write gate, by the function that lists them now
// (fio::loaded_files::set_source), and the gate's refusals shown in the error box.
void name_loaded_files(std::function<std::vector<std::string>()> loaded);
// Yes/no question boxes (two icons). The answer is left in the module state (answer_char,
// answer_button) for the caller to ask for.
void Show_Question_Box(std::string_view message, std::optional<std::string_view> title = std::nullopt);
void Show_Question_Box_Info(std::string_view message, std::optional<std::string_view> title = std::nullopt);
// Appends the text (trailing blanks dropped) as a new line of the info window, opening the
// window first when it is closed. mode 0 (default) or 1 chooses the editor's options.
void Append_Info_Window(std::string_view text, std::optional<int32_t> mode = std::nullopt);
// Closes the info window if it is open.
void Close_Info_Window();

// Whether the last question was answered yes (answer "Y" or "y", or the first button).
bool question_answered_yes();

// ==== Module state ======================================================================

struct Messages_State {
  int32_t info_handle = -1;   // the info window's handle, -1 while closed
  bool info_open = false;
  fio::FStr<80> question_title;       // title buffer of Show_Question_Box
  fio::FStr<80> question_info_title;  // title buffer of Show_Question_Box_Info
  char answer_char = ' ';             // the answer to the last question (console: first character typed)
  int32_t answer_button = 0;          // the button pressed for the last question (0: none)
  void reset();
};
inline Messages_State messages_state;
inline const fio::Registered_State messages_state_registration{"messages_state", fio::State_Scope::Library, [] { messages_state.reset(); }};

// ==== Codes and texts shared by the bindings ============================================

enum class BoxKind { Info, Warning, Error, Question, QuestionInfo };

// The kit's codes for a box: button set, icon and default button.
struct BoxCodes {
  int32_t buttons = 0;
  int32_t icon = 0;
  int32_t default_button = 1;
};
BoxCodes box_codes(BoxKind kind);
// The fixed title of the information, warning and error boxes (blank for the questions).
std::string_view box_title(BoxKind kind);

inline constexpr std::string_view info_window_title = "Info Window";
// Option flags of the info window's editor: 0x80002C for mode 0, 0x800024 for mode 1 (they
// differ in bit 3); 0 for any other mode, which opens no editor.
int32_t info_editor_flags(int32_t mode);
// The line end the info window's editor puts after each appended text.
inline constexpr std::string_view info_line_end = "\r\n";

// ==== Binding ===========================================================================

// What a program binds. The routines above keep the module state (titles, the info window's
// open flag and handle, the answer) and pass the rest here.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void info_box(std::string_view message, std::ostream* iunit) = 0;
  virtual void warning_box(std::string_view message, std::ostream* iunit) = 0;
  virtual void error_box(std::string_view message, std::ostream* iunit, std::optional<std::string_view> routine,
                         std::optional<bool> stop) = 0;
  // kind is Question or QuestionInfo; title is the 80-character title buffer. Returns the
  // answer: a character (console) and a button number (boxes, 0 when none).
  struct Answer {
    char letter = ' ';
    int32_t button = 0;
  };
  virtual Answer question_box(BoxKind kind, std::string_view message, std::string_view title) = 0;
  // Opens the info window (and, for modes 0 and 1, its editor); returns its handle.
  virtual int32_t open_info_window(int32_t mode) = 0;
  // Adds one line (already without trailing blanks) at the end of the window's text.
  virtual void append_info_line(int32_t handle, std::string_view text) = 0;
  virtual void close_info_window(int32_t handle) = 0;
};

// Binds the sink (nullptr: the default console binding) and returns the one bound before.
MessageSink* bind_messages(MessageSink* sink);
MessageSink& bound_messages();

// Binds a sink for the lifetime of the object and restores the previous one afterwards.
class ScopedMessageBinding {
 public:
  explicit ScopedMessageBinding(MessageSink& sink) : previous_(bind_messages(&sink)) {}
  ~ScopedMessageBinding() { bind_messages(previous_); }
  ScopedMessageBinding(const ScopedMessageBinding&) = delete;
  ScopedMessageBinding& operator=(const ScopedMessageBinding&) = delete;

 private:
  MessageSink* previous_;
};

// ==== Bindings that show boxes (windowed, recording) ====================================

// Shows each box through show_box, then copies it to the unit when one is given:
//   information: " ", " " + message, " "
//   warning:     "****", "**** WARNING: " + message, "****"
//   error:       "****", "**** ERROR: " + message, "****", " ", then "**** Subroutine: " + name
//                when a name is given, then "**** The Program Will Stop Here." and the stop
//                when stop is true.
// Texts are written without trailing blanks.
class BoxMessageSink : public MessageSink {
 public:
  void info_box(std::string_view message, std::ostream* iunit) override;
  void warning_box(std::string_view message, std::ostream* iunit) override;
  void error_box(std::string_view message, std::ostream* iunit, std::optional<std::string_view> routine,
                 std::optional<bool> stop) override;
  Answer question_box(BoxKind kind, std::string_view message, std::string_view title) override;

 protected:
  // Shows one modal box and returns the button pressed (1 the first button, 0 none).
  virtual int32_t show_box(BoxKind kind, std::string_view message, std::string_view title) = 0;
};

// Records boxes and info-window lines instead of showing them; the copies to output units and
// the stop behave as in the windowed programs. Answers to questions are taken from `answers`
// (button numbers, 1 yes, 2 no), 0 when it is empty.
class RecordingMessages : public BoxMessageSink {
 public:
  struct Box {
    BoxKind kind = BoxKind::Info;
    std::string message;  // as passed
    std::string title;
    BoxCodes codes;
    bool had_unit = false;                // error boxes: the call passed an output unit
    std::optional<std::string> routine;   // error boxes
    std::optional<bool> stop;             // error boxes
  };
  struct InfoWindow {
    int32_t handle = 0;
    int32_t mode = 0;
    int32_t editor_flags = 0;  // 0: no editor was opened
    std::string text;          // the editor's text, each line ended by "\r\n"
    bool closed = false;
  };
  std::vector<Box> boxes;
  std::vector<InfoWindow> windows;  // in the order they were opened
  std::deque<int32_t> answers;

  void error_box(std::string_view message, std::ostream* iunit, std::optional<std::string_view> routine,
                 std::optional<bool> stop) override;
  int32_t open_info_window(int32_t mode) override;
  void append_info_line(int32_t handle, std::string_view text) override;
  void close_info_window(int32_t handle) override;
  void clear() {
    boxes.clear();
    windows.clear();
    answers.clear();
  }

 protected:
  int32_t show_box(BoxKind kind, std::string_view message, std::string_view title) override;

 private:
  InfoWindow* window(int32_t handle);
  std::optional<std::string> pending_routine_;
  std::optional<bool> pending_stop_;
  bool pending_unit_ = false;
};

// ==== Console forms =====================================================================

// " => " followed by the text at its full length (trailing blanks kept), to the unit
// (standard output when absent).
void Print_Info_Message(std::string_view text, std::ostream* iunit = nullptr);
// To standard output: a blank text gives a line of two blanks; a text with "=" in its first or
// second column is written without trailing blanks and unchanged; any other as " =>" + text.
void Print_Info_Line(std::string_view text);
// Writes a line of one blank, then the text without ending the line, then reads one line of
// standard input and keeps its first character in answer_char (blank for an empty line or at
// the end of the input).
void Print_Question_Message(std::optional<std::string_view> text = std::nullopt);
// The text without trailing blanks, to standard output.
void Print_Plain_Message(std::string_view text);
// To the unit (standard output when absent): " => Error in Subroutine: " + routine when
// given, " => Message Error: " + text; when fatal is true, " => Fatal error: the program stops
// here.", then on standard output an empty line and " => Press <enter> to finish ", one line
// read from standard input, and the program stops with a non-zero status.
void Print_Error_Message(std::string_view text, std::ostream* iunit = nullptr,
                         std::optional<std::string_view> routine = std::nullopt,
                         std::optional<bool> fatal = std::nullopt);

// The standard input of the console forms: nullptr (default) is fio::console_in().
void set_message_input(fio::LineReader* in);

// The console programs' binding: boxes become the console forms above; the info window is
// standard output. Warnings, which have no console form, are written as information lines.
class ConsoleMessages : public MessageSink {
 public:
  void info_box(std::string_view message, std::ostream* iunit) override;
  void warning_box(std::string_view message, std::ostream* iunit) override;
  void error_box(std::string_view message, std::ostream* iunit, std::optional<std::string_view> routine,
                 std::optional<bool> stop) override;
  Answer question_box(BoxKind kind, std::string_view message, std::string_view title) override;
  int32_t open_info_window(int32_t mode) override;
  void append_info_line(int32_t handle, std::string_view text) override;
  void close_info_window(int32_t handle) override;
};

}  // namespace murv
