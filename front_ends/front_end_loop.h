// The window side the windowed front ends share: the system code, the help file, the main
// window's event loop and the text-editor window that shows a result file.
#pragma once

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

}  // namespace front_end
