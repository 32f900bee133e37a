// The kit's text child windows, for the script player: the editor windows' own steps and
// what a text window shows. Private to the backend.
#pragma once

#include "kit/qt/backend_impl.h"

namespace kit::qt {

// The text a top-level window shows when it is a text child window (a viewer, or an
// editor with its menu), else null.
QPlainTextEdit* text_of_window(QWidget* top);

// The user's close of child text window `handle`, through the window itself: an editor with
// unsaved changes asks first. False when `handle` is no text child window.
bool request_child_close(Backend::Impl& impl, int32_t handle);

// Each editor's unsaved changes saved or given up, asked with Save, Save As, Discard and,
// when `can_cancel`, Cancel. With Cancel (the end the program asks for) a Discard is held, the
// text kept and marked as unsaved, until the windows close; false when one was called off,
// and then every editor keeps its text as it was. The end under way, which nothing can call
// off any more, asks without Cancel the editors not given up already.
bool settle_editor_changes(Backend::Impl& impl, bool can_cancel);

// The end asked for did not come (the program waits for messages again): every Discard held
// for it is let go, the texts asked about afresh at the next close.
void release_held_discards(Backend::Impl& impl);

// The script's steps on an editor window, as a person's keys and clicks:
//   key N KEYS        a key with its modifiers ("ctrl+s", "ctrl+shift+z", "f3", "return")
//   keys N "TEXT"     the text typed, character by character
//   entry N MENU ITEM an entry of the editor's menu ("File" "Save As...")
// True when taken; false for any other verb.
bool editor_step(Backend::Impl& impl, const ScriptStep& st);

}  // namespace kit::qt
