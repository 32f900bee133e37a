// The command line (a data file with its format and pattern numbers, a buffer file, "last"
// or a command file) and the command files (.cmd: one keyword a line).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvm {

// The words of a command line or of a command-file line: blanks and TABs separate words,
// and commas too outside double quotes; double quotes keep blanks and commas inside a word
// and are not part of it, but for a doubled quote inside them, which is one quote of the
// word; "/" and "\" belong to the word.
std::vector<std::string> command_words(std::string_view text);
// The program's arguments as one line: an argument holding a blank, TAB, comma or quote (or
// none at all) is quoted, its quotes doubled, so that the words of the line are the
// arguments again.
std::string command_line_text(const std::vector<std::string>& arguments);

// The whole command-line start: loads what the arguments name and runs the program on it,
// or runs a command file and ends the program. On return run_Tavimore_by_command_line says
// whether the main routine still has to open the empty program.
void ligne_commande(const std::vector<std::string>& arguments);
// The format number from the name's extension (compared in lower case); unchanged for an
// extension outside the table or a name without ".".
void get_numero_format(std::string_view name, int32_t& format);
// Whether the number is a plot-file kind (-1, -2) or lies in one of the four ranges.
void test_format(int32_t format, bool& ok);
// Loads current_file_name with the reader of the format's kind; error only for a number
// beyond every range.
void lecture_fichier_cmd(int32_t format, bool& error);
// With ok: the main window with the plot, and the program runs until it is closed.
void plot_from_cmd(bool ok);

// Runs the command file; the caller ends the program afterwards.
void run_command_file(const std::string& name);
// a <= b afterwards.
void permut_real(float& a, float& b);

}  // namespace tvm
