// The command tables of the root window, one routine per group of menus: each runs the row
// of a command number it owns and says whether it owned it. Also the start of the programs
// the rows launch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelv {

// The File and Plot menus and the view toolbar.
bool File_Plot_Commands(int32_t command);
// The Profiles, Options, X space and Tools menus.
bool Profile_Option_Commands(int32_t command);
// The Calculations menu.
bool Calculation_Commands(int32_t command);
// The Ext. Applications and Help menus and the program toolbar buttons.
bool Launch_Commands(int32_t command);

// After a peak file was written in `format` under the name `written`: the question whether
// to run the program that reads it (formats without a program ask nothing).
void Run_Question(std::string_view format, const std::string& written);

// The words a program setting starts with: the whole text when it names an existing file
// (a path with blanks), else its blank-separated words, so that a setting may carry options
// ("gzip -d", "open -a firefox").
std::vector<std::string> Program_Words(const std::string& setting);

// Starts a program from its argument vector, never through a command interpreter, and logs
// `shown`, the command line as the user reads it. `wait` returns after its end while the
// windows keep repainting; `empty_input` gives it an empty standard input.
void Start_Command(const std::vector<std::string>& argv, const std::string& shown, bool wait,
                   bool empty_input = false);

// A command line built piece by piece, as text and as arguments. A file argument with a blank
// is quoted in the text only; a blank one leaves a trailing blank in the text and no argument.
class Launch_Line {
 public:
  Launch_Line& program(const std::string& path);   // one argument, whatever it holds
  Launch_Line& setting(const std::string& words);  // Program_Words of a tool or prefix setting
  Launch_Line& file_argument(const std::string& file);
  Launch_Line& word(const std::string& word);      // a blank and one argument
  // Starts it; `cut` shows only the first 250 characters of the text (the arguments are whole).
  void start(bool wait, bool cut = false) const;
  const std::string& text() const { return text_; }
  const std::vector<std::string>& argv() const { return argv_; }

 private:
  void separate();
  std::string text_;
  std::vector<std::string> argv_;
};

// The suite's own copy of program `name`: Suite_Dir, the separator, the name; without a
// Suite_Dir the bare name, found beside this program or on PATH.
std::string Suite_Program(std::string_view name);

// The prefix a console program starts behind: the suite's terminal rule over the
// Console_Prefix setting (kit::os::find_terminal), its words as a setting text; blank when the
// user emptied the setting (no terminal). Nothing, after a box naming the terminal programs
// looked for, when none is there.
std::optional<std::string> Console_Terminal(const std::string& program);

}  // namespace pelv
