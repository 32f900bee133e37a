// One line in every one-line field of the kit. Qt's QLineEdit keeps a line break that is
// pasted, dropped or composed into it, and a form then writes that text into its job file as
// lines of its own, which the program run on the job reads: a title pasted over two lines
// carried a space group the form did not show. A one-line field (the kit's line edits, the
// editable parts of combo boxes, dialogs' fields, the file chooser's name) keeps only the
// first line of what the user puts in, as it arrives, before the field or the program sees
// the text. A blank in place of the break would not do: the suite's job readers find a
// keyword anywhere in a line, and quendale took "SPGR  P -1" from a title that held it.
// The file chooser's name field also takes no name longer than the system accepts (a path of
// PATH_MAX bytes with its end, a file or folder name of NAME_MAX): Qt's chooser puts the name
// it did not find into a box that grew with it, 7275 pixels tall for a pasted megabyte; such a
// name is refused at once in a short box of the kit's own. Private to the backend.
#pragma once

#include <QString>

class QLineEdit;

namespace kit::qt {

// What a one-line field keeps of `text`, the field's text after an edit that put a line break
// in and left the cursor at `pos` (the end of what it put in; the end of the text when null):
// of what the edit put in, its first line, the cursor at that line's end. A break the field
// held before (none, once it is watched) becomes a blank. The breaks: CR LF, LF, CR, and the
// others of Unicode (VT, FF, NEL, the line and paragraph separators).
QString keep_first_line(QString text, int* pos = nullptr);

// The longest path and the longest file or folder name the system takes, in bytes.
int longest_path_bytes();
int longest_name_bytes();

// Whether the text of a chooser's name field names no path longer than the system takes: each
// quoted name of a list and the whole text when it holds no quote, and each of their folder
// and file names, in UTF-8.
bool chooser_name_fits(const QString& text);

// What the kit's box says of a name the chooser's name field refused.
QString chooser_name_refusal();

// Makes `edit` a field of one line (and the file chooser's name field one within the system's
// limits), ahead of the validator it has (a spin box's, a numeric field's), which then judges
// the line kept. Called for every line edit of the program as Qt readies it for its first
// showing; a validator the program sets afterwards takes the place of this one.
void hold_one_line(QLineEdit* edit);

}  // namespace kit::qt
