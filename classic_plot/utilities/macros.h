// The module `macros`: small routines on texts, numbers, colours and file names, and the
// reading-state helpers every reader calls. Text arguments that a routine changes are
// fixed-width (blank-padded) and keep their width; texts that no longer fit are cut. The
// file-name routines are the exception: they take and give names whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "classic_plot/records/tvm_records.h"
#include "runtime/fstr.h"
#include "runtime/line_reader.h"

namespace tvm {

// --- line parsing ----------------------------------------------------------------------
// Blank-separated columns of a data line (a double-quoted label counts as one); sets
// Lecture_ok, false for a blank line or a column "-NaN" (outside UXD and XRDML files).
void nombre_de_colonnes(std::string_view line, int32_t& n);
// The next line that is not a "!" comment, left-adjusted; at the end of the file the line
// is blank and the end is reported through gestion_des_erreurs.
void get_texte(fio::LineReader& unit, fio::CharSpan line);
// Reads on until a line holds the keyword (lowered in place); found 1, or 0 at the end of
// the file or when the first line holding it is a "!" or "#" comment. The line comes back
// left-adjusted and in lower case.
void recherche(fio::LineReader& unit, fio::CharSpan keyword, int32_t& found, fio::CharSpan line);
// "1.234(5)": value 1.234 and esd 0.005 (the deviation in units of the last decimal).
// An unreadable field reports through gestion_des_erreurs with the file name given.
void get_value_esd(fio::CharSpan text, float& value, float& esd, std::string_view file = "");
void test_alpha_character(std::string_view text, int32_t& flag);

// --- text editing ----------------------------------------------------------------------
void remove_character_left(char c, fio::CharSpan text);
void without_car(fio::CharSpan text, char c);
std::string remove_car(std::string_view text, std::string_view sub);
void replace_car(fio::CharSpan text, std::string_view old_text, std::string_view new_text);
void macros_lower_case(fio::CharSpan text);
void macros_upper_case(fio::CharSpan text);
std::string macros_l_case(std::string_view text);
std::string macros_u_case(std::string_view text);

// --- number formatting -----------------------------------------------------------------
// Decimals that x needs, from its single-precision fraction scaled by 10^ndig (1..9).
void determ_format(float x, int32_t& ndec, int32_t ndig = 8);
// The least format writing x with ndec decimals: "(I3)", "(F5.2)".
void format_ecriture(float x, int32_t ndec, fio::CharSpan fmt);
// x with just the decimals it needs (dialog fields).
void transf_variable_text_formate(float x, fio::CharSpan text);
void chaine_caractere(float x, fio::CharSpan text);

// --- colours and logicals in text form -------------------------------------------------
// "RGB(r,g,b)": colour r + 256 g + 65536 b and ok 1; ok 0 and colour unchanged when a
// component does not read.
void decode_rgb_color(std::string_view text, int32_t& colour, int32_t& ok);
void get_rgb_color(int32_t colour, fio::CharSpan text);
void verif_logical_item(bool flag, char& c);

// --- file names ------------------------------------------------------------------------
// Splits at the last "\" or "/": directory with its separator (blank without one), name.
void get_name_directory(std::string_view path, Text_Target name, Text_Target directory);
// Appends the default extension (with its dot) to a name that holds no dot.
void test_extension(Text_Target name, std::string_view ext);
// Where the file's own name begins in path: after its last "\" or "/" (0 without one).
std::size_t name_start(std::string_view path);
// The file's own name: path from name_start on.
std::string_view own_name(std::string_view path);
// The place in path of the last "." of the file's own name (with last false, its first),
// npos when that name has none: a folder's name may hold dots, and they end no file's name.
std::size_t name_dot(std::string_view path, bool last = true);
// A file name as the item of a list line that a free-format read takes back whole: as it is,
// or in double quotes (each double quote doubled) when the read would end or change it there
// (a blank, TAB, comma, semicolon, slash, quote, or a "*" read as a repeat count).
std::string list_item_name(std::string_view name);
// The field of one text of a list read, as wide as the line it is read from: a file name read
// into it comes out whole, however long its folder.
class WholeText {
 public:
  explicit WholeText(std::string_view line) : text_(line.size() + 1, ' ') {}
  fio::CharSpan span() { return fio::CharSpan(text_.data(), text_.size()); }
  std::string trim() const { return fio::trim(text_); }

 private:
  std::string text_;
};

// --- plot and reading state ------------------------------------------------------------
// Keeps a zoom window inside the data extremes (Xmini..Xmaxi, Ymini..Ymaxi), not too
// narrow and in increasing order.
void test_min_max(float& xmin, float& xmax, float& ymin, float& ymax);
// The first point of the shown pattern beyond x; i unchanged when none.
void determine_indice(float x, int32_t& i);
// Judges ier after a read or a write: success or end of file sets Lecture_ok; an error shows
// its box and log lines and clears Lecture_ok. detail, when given, follows the box's text on a
// line of its own and the log's line in one of its own (a failed save's file and reason).
void gestion_des_erreurs(std::string_view file, std::optional<std::string_view> message = std::nullopt,
                         std::string_view detail = {});
// Pauses t seconds while the windows keep answering.
void wait(float t);

}  // namespace tvm
