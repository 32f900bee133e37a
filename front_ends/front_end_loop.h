// The window side the windowed front ends share: the system code, the help file, the main
// window's event loop, the text-editor window that shows a result file and the check of a
// job's fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "kit/core/messages.h"

namespace front_end {

// "WIND", "LINU" or "MACO", as the kit reports the system.
std::string os_code();
// The manual in the suite directory: Help/<chm> on Windows, Html/<html> elsewhere; empty when
// the suite directory is blank.
std::string help_file(const std::string& suite_dir, const std::string& os_code, char sep, const std::string& chm,
                      const std::string& html);
// The main loop: waits for each message and hands it to `step` with `dialog` selected, until a
// close request or a `step` that returns false; `probe` (tests) sees an empty message first and
// then each message that did not end the loop.
void event_loop(int32_t dialog, const std::function<bool(const kit::Message&)>& step,
                const std::function<void(const kit::Message&)>& probe);
// The main window's whole run: field-change messages on, `event_loop` until a close request or
// a menu command that `ends` names, each other message handed to `dispatch`, then field-change
// messages off and the main window closed.
void run_main_window(int32_t dialog, const std::function<bool(int32_t command)>& ends,
                     const std::function<void(const kit::Message&)>& dispatch,
                     const std::function<void(const kit::Message&)>& probe);
// Shows the file in a text-editor child window titled `title` and takes every message without
// action until the first close request, then selects `dialog` again. False when the editor
// opened nothing.
bool show_text_file(const std::string& name, const std::string& title, int32_t dialog);

// The check of a job's fields in `dialog`: a fault shows its text in the error box, marks the
// check failed and selects the dialog again, and the check goes on to the next field.
class JobCheck {
 public:
  // Selects the dialog; `failed` is false until a fault.
  JobCheck(int32_t dialog, bool& failed);
  void fault(const char* text);
  // The field's text cut to n characters (whole with std::string::npos, for a code or a name
  // that may carry a folder); the fault `missing` when it is blank.
  std::string required(int32_t field, std::size_t n, const char* missing);
  // The working folder in the field, whole; made the current folder when given.
  std::string working_folder(int32_t field);

 private:
  int32_t dialog_;
  bool& failed_;
};

}  // namespace front_end
