// The text windows of the guides: their opening (fixed-width font, the program's icon, mouse
// drags to drag_proc) and closing, the docs-folder file names, and the window of one section
// of the program's own guide, which every dialog with a help heading opens.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

namespace tvm {

// Where a text window goes, in fractions of the screen.
struct Guide_place {
  double x, y, width, height;
};

// A text window titled `title` at `at`; its handle.
int32_t open_guide_window(const std::string& title, const Guide_place& at);

// `dir` without the path separators ('/' or '\\') at its end.
std::string without_final_separators(std::string dir);
// The next line of a guide or text file, without the carriage return a DOS file ends it
// with; false at the end of the file.
bool read_guide_line(std::istream& in, std::string& line);

// The docs-folder file `name` under `directory` (one separator between the parts), or the
// bare name when the directory is blank.
std::string docs_file(const std::string& directory, const std::string& name);

// The section of the program's guide from the heading `from` up to the heading `to` (not
// shown), in the guide window, which it replaces.
void tavimore_ins_text(const std::string& from, const std::string& to);

}  // namespace tvm
