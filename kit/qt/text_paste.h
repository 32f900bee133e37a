// Pasting into the kit's texts only what there is to paste. Qt's text controls crash when they
// paste from a clipboard or an X selection that holds nothing at all (a fresh X display on
// which nothing was ever copied): Qt 6.4's QPlainTextEdit and QTextEdit end the program by
// SIGSEGV on Ctrl+V, Shift+Insert or a middle click there. Every paste of the kit's editable
// texts passes here and pastes only when the clipboard (the X selection for the middle button)
// holds text; else it does nothing. Private to the backend.
#pragma once

#include <QClipboard>

#include "kit/qt/backend_impl.h"

class QApplication;
class QPlainTextEdit;

namespace kit::qt {

// Whether the clipboard, or the X selection, holds text to paste (false for a selection on a
// platform that has none).
bool clipboard_holds_text(QClipboard::Mode mode);

// An Edit menu's Paste: the clipboard's text into `edit` at its cursor, or nothing when the
// clipboard holds no text.
void paste_text(QPlainTextEdit* edit);

// One guard for every editable text of the program (the editor windows, dialog fields, any
// text box: line edits, spin boxes, editable combo boxes, plain and rich text edits): a key
// that pastes (Ctrl+V, Shift+Insert), the middle button that pastes the X selection and the
// Paste entry of a text's context menu do nothing while there is no text to paste; and every
// line edit holds one line (line_fields.h). Installed on the application once, when the
// backend starts it.
void install_paste_guard(QApplication* app);

// The script's middle-button click in a text window, as a person's paste of the X selection:
//   middle N [X,Y]   pressed and released over text window N's text, at X,Y (pixels of the
//                    text area) or in its middle
// True when taken; false for any other verb.
bool text_mouse_step(Backend::Impl& impl, const ScriptStep& st);

}  // namespace kit::qt
