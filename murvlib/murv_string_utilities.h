// Text tools of the library: words and numbers in free format (values with standard
// deviations in parentheses), keyword readers and text-file lines, the data-line format
// finder, and fractions, matrix symbols and values with standard deviations as text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace murv {

// ==== Module state: error state ========================================================
// (owned by the free-format words and numbers section below)

// Message lines of the data-line format finder: up to five lines of 132 characters.
struct Format_Error_Text {
  int32_t nlines = 0;
  fio::FStr<132> txt[5];
  void clear() {
    nlines = 0;
    for (auto& t : txt) t = "";
  }
};

// The module's state, which outlives calls: the error state `string_error` (set by the
// readers, cleared by init_err_string and by the readers that clear it on entry) and the
// format finder's message lines, result code and line counter. reset() restores the
// start-up state.
struct String_Utilities_State {
  fio::ModuleError string_error;
  Format_Error_Text findfmt_messages;
  int32_t findfmt_error_code = 0;
  int32_t findfmt_line_number = 0;
  void reset() {
    string_error.clear();
    findfmt_messages.clear();
    findfmt_error_code = 0;
    findfmt_line_number = 0;
  }
};
inline String_Utilities_State string_utilities_state;
inline const fio::Registered_State string_utilities_state_registration{"string_utilities_state", fio::State_Scope::Library, [] { string_utilities_state.reset(); }};

// The names the module's routines use for its state.
inline fio::ModuleError& string_error = string_utilities_state.string_error;
inline Format_Error_Text& findfmt_messages = string_utilities_state.findfmt_messages;
inline int32_t& findfmt_error_code = string_utilities_state.findfmt_error_code;
inline int32_t& findfmt_line_number = string_utilities_state.findfmt_line_number;

void init_err_string();  // flag false, message blank

// ==== Free-format words and numbers ====================================================

// A caller's array of fixed-width texts (element width chosen by the caller), as the word
// splitter, the keyword readers and the list comparison take it. Elements count from 1.
class Text_List {
 public:
  Text_List() = default;
  template <std::size_t N>
  Text_List(std::span<fio::FStr<N>> s) : base_(s.data()), width_(N), n_(s.size()), at_(&at_fstr<N>) {}
  template <std::size_t N, std::size_t M>
  Text_List(std::array<fio::FStr<N>, M>& a) : Text_List(std::span<fio::FStr<N>>(a)) {}
  template <std::size_t N>
  Text_List(std::vector<fio::FStr<N>>& v) : Text_List(std::span<fio::FStr<N>>(v)) {}
  template <std::size_t N, int R>
  Text_List(fio::Array<fio::FStr<N>, R>& a) : Text_List(a.flat()) {}

  std::size_t size() const { return n_; }
  std::size_t width() const { return width_; }
  fio::CharSpan operator()(std::size_t i) const {
    if (i < 1 || i > n_) throw std::out_of_range("element outside the text array");
    return fio::CharSpan(at_(base_, i - 1), width_);
  }
  std::string_view view(std::size_t i) const { return (*this)(i).view(); }

 private:
  template <std::size_t N>
  static char* at_fstr(void* b, std::size_t i) { return static_cast<fio::FStr<N>*>(b)[i].data(); }
  void* base_ = nullptr;
  std::size_t width_ = 0;
  std::size_t n_ = 0;
  char* (*at_)(void*, std::size_t) = nullptr;
};

// The same for texts that are only read: fixed-width arrays as above, or a list of lines of
// their own lengths (a loaded file kept as std::string).
class Const_Text_List {
 public:
  Const_Text_List() = default;
  Const_Text_List(const Text_List& t) : list_(t), n_(t.size()), width_(t.width()) {}
  template <std::size_t N>
  Const_Text_List(std::span<const fio::FStr<N>> s)
      : Const_Text_List(Text_List(std::span<fio::FStr<N>>(const_cast<fio::FStr<N>*>(s.data()), s.size()))) {}
  template <std::size_t N>
  Const_Text_List(std::span<fio::FStr<N>> s) : Const_Text_List(Text_List(s)) {}
  template <std::size_t N, std::size_t M>
  Const_Text_List(const std::array<fio::FStr<N>, M>& a) : Const_Text_List(std::span<const fio::FStr<N>>(a)) {}
  template <std::size_t N>
  Const_Text_List(const std::vector<fio::FStr<N>>& v) : Const_Text_List(std::span<const fio::FStr<N>>(v)) {}
  Const_Text_List(std::span<const std::string> s) : strings_(s.data()), n_(s.size()) {
    for (const auto& x : s) width_ = std::max(width_, x.size());
  }
  Const_Text_List(const std::vector<std::string>& v) : Const_Text_List(std::span<const std::string>(v)) {}

  std::size_t size() const { return n_; }
  // The element width (for lists of strings: the longest one).
  std::size_t width() const { return width_; }
  // False for lists of strings, whose elements have no common declared width.
  bool fixed_width() const { return strings_ == nullptr; }
  std::string_view view(std::size_t i) const {
    if (!strings_) return list_.view(i);
    if (i < 1 || i > n_) throw std::out_of_range("element outside the text array");
    return strings_[i - 1];
  }

 private:
  Text_List list_;
  const std::string* strings_ = nullptr;
  std::size_t n_ = 0;
  std::size_t width_ = 0;
};

// Cuts the first blank-separated word off line (which is shifted left): rest_length is the
// trimmed length of what is left, word (absent when its data is null) receives the word cut
// or padded to its width, word_length the word's length in the line.
void cutst(fio::CharSpan line, int32_t* rest_length = nullptr, fio::CharSpan word = {},
           int32_t* word_length = nullptr);

// Splits line into blank-separated words; a word that begins with a double quote runs to the
// next double quote (the quotes are not kept). Clears string_error first.
void getword(std::string_view line, Text_List words, int32_t& count);

// Reads every blank-separated word of line as a number: vet gets the real values, ivet the
// integer parts. Clears string_error first. Each real is the float nearest to the decimal
// value, as the list-directed reader gives it. At most min(vet.size(), ivet.size()) numbers are stored; a line with more sets
// string_error and returns with the numbers stored so far.
void GETNUM(std::string_view line, std::span<float> vet, std::span<int32_t> ivet, int32_t& iv);

// Reads every word as a number with an optional standard deviation in parentheses, as in
// 1.2345(12), whose deviation is 0.0012. Clears string_error first; stores at most
// min(vet.size(), std.size()) pairs (more words set string_error).
void getnum_std(std::string_view line, std::span<float> vet, std::span<float> std, int32_t& iv);

// Positions (1-based) of the separator outside double-quoted runs. At most pos.size() are
// stored; a line with more sets string_error and stops there.
void get_separator_pos(std::string_view line, char car, std::span<int32_t> pos, int32_t& ncar);

// Case conversion of ASCII letters (copies, and in place).
std::string u_case(std::string_view text);
std::string l_case(std::string_view text);
void ucase(fio::CharSpan text);
void lcase(fio::CharSpan text);

// The text without blanks, in a field as wide as its trimmed length.
std::string pack_string(std::string_view text);
// The trimmed text cut just before the last occurrence of the trimmed substring, in a field as
// wide as the text's trimmed length.
std::string strip_string(std::string_view text, std::string_view substring);

// True when both lists hold the same texts (each of the first n1 texts found among the first
// n2 of the other list); false when the counts or the element widths differ.
bool equal_sets_text(Const_Text_List text1, int32_t n1, Const_Text_List text2, int32_t n2);

// Parts of a file name: after the last separator, before the last backslash, after the last
// dot (with the dot unless dotted is false).
std::string get_basename(std::string_view filename, std::string_view separator);
std::string get_dirname(std::string_view filename);
std::string get_extension(std::string_view filename, bool dotted = true);

// The lowest unit number from 1 to 499 that no file of the program's unit table is connected
// to, or -1 when all are in use.
void get_logunit(int32_t& lun, const fio::UnitTable& units);

// ==== Keyword readers and text-file lines ==============================================

// Number of lines (records) of a file; 0 when it does not exist or cannot be read. When the
// file is connected to a unit of units, that unit is read from its start and rewound.
void number_lines(std::string_view filename, int32_t& n, fio::UnitTable* units = nullptr);

// Loads the first nlines lines of a file into lines(1..nlines), each cut or padded to the
// element width (from its unit, rewound, when the file is connected to one of units). Clears
// string_error; a missing file sets it ("Not exist the file"). Only as many lines as the
// array holds are stored; lines asked for beyond the end of the file are left blank.
void reading_lines(std::string_view filename, int32_t nlines, Text_List lines, fio::UnitTable* units = nullptr);

// Keyword readers: the first line of lines(n_ini..n_end) whose first word begins with the
// keyword (ignoring case) gives what follows that word; n_ini becomes that line's number.
// Lines whose first non-blank character is "!" (except for read_key_strval) or the comment
// character are skipped.

// The rest of the keyword's line as written.
void read_key_str(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string_view keyword,
                  fio::CharSpan string, char comment = ' ');
// The rest of the keyword's line as written ("!" lines are searched too).
void read_key_strval(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string_view keyword,
                     fio::CharSpan string, char comment = ' ');
// The word after the keyword, and the numbers after that word (GETNUM).
void read_key_strval(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string_view keyword,
                     fio::CharSpan string, std::span<float> vet, std::span<int32_t> ivet, int32_t& iv,
                     char comment = ' ');
// The numbers after the keyword (GETNUM); n_ini is set only when they were read without failure.
void read_key_value(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string_view keyword,
                    std::span<float> vet, std::span<int32_t> ivet, int32_t& iv, char comment = ' ');
// The numbers after the keyword with their standard deviations (as getnum_std reads them); n_ini
// is set only when they were read without failure.
void read_key_valuestd(Const_Text_List lines, int32_t& n_ini, int32_t n_end, std::string_view keyword,
                       std::span<float> vet1, std::span<float> vet2, int32_t& iv, char comment = ' ');

// ==== Data-line format finder ==========================================================

// Field kinds of a data-line template, as the format finder's helpers pass them: an integer,
// a real, the blanks before a text (the tr part), or a text of at most w characters, coded -w.
// findfmt_no_field means the template is used up.
inline constexpr int32_t findfmt_no_field = 0;
inline constexpr int32_t findfmt_integer = 1;
inline constexpr int32_t findfmt_real = 2;
inline constexpr int32_t findfmt_blanks = 3;

// The format finder's result codes (findfmt_error_code); each positive code indexes the
// finder's message text. Below -100: a read failure, -100 - its status.
inline constexpr int32_t findfmt_ok = 0;
inline constexpr int32_t findfmt_end_of_file = -1;
inline constexpr int32_t findfmt_empty_template = 1;       // no field in the template
inline constexpr int32_t findfmt_integer_found_real = 3;   // a point or exponent in an I field
inline constexpr int32_t findfmt_misplaced_mark = 4;       // a point, sign or exponent out of place
inline constexpr int32_t findfmt_invalid_template = 6;     // a template character that names no field
inline constexpr int32_t findfmt_invalid_numeric = 7;      // a character that no number holds
inline constexpr int32_t findfmt_empty_field = 8;          // no character where a field must be
inline constexpr int32_t findfmt_format_too_long = 9;      // the built format exceeds its text
inline constexpr int32_t findfmt_separator_missing = 10;   // fields not parted by a blank
inline constexpr int32_t findfmt_incomplete_exponent = 11; // a sign after E or D with no digit
inline constexpr int32_t findfmt_incomplete_number = 12;   // a sign with no digit
inline constexpr int32_t findfmt_read_failure_base = -100;

// Reads the next data line from lun (skipping comment lines beginning with "!" or "#" and
// empty lines, each echoed to echo when given), or uses aline as passed when lun is null,
// checks it against the template fmtfields (I integer, F real, 1-9 and A-E texts of up to 1-9
// and 10-14 characters) and builds in fmtstring the read format of that line, such as
// (i4,f6.0,tr1,a3). Sets findfmt_error_code (0 on success, -1 at end of file) and, on
// failure, the message lines findfmt_messages.
void FindFMT(fio::LineReader* lun, fio::CharSpan aline, std::string_view fmtfields, fio::CharSpan fmtstring,
             std::ostream* echo = nullptr);
// The same with unit numbers of the program's unit table: a unit lun above 0 is read (a unit
// that is not connected is a read failure), an echo unit above 0 receives the records.
void FindFMT(fio::UnitTable& units, int32_t lun, fio::CharSpan aline, std::string_view fmtfields,
             fio::CharSpan fmtstring, int32_t echo = 0);
// Sets the line counter (0 when nline is absent) and clears the message lines.
void init_findfmt(int32_t nline = 0);
// Counts n lines read by the caller itself.
void inc_linenum(int32_t n);
// The line that points a reader of a job file at the line at fault:
// " => Please check your input file at line: " + I6 + " !".
std::string check_input_line(int32_t line_number);
// Fills the message lines from findfmt_error_code: the message, the data line and a caret
// under column ic.
void findfmt_err(std::string_view aline, int32_t ic);
// Appends one field (kind ifld, width or blank count nchar) to fmtstring, whose last character
// in use is at lenfmt; error 9 when fmtstring is too short.
void buildfmt(int32_t ifld, int32_t nchar, int32_t& lenfmt, fio::CharSpan fmtstring);
// Advances ifmt and decodes that letter of the template (nfmt letters) into ifld.
void sgetftmfield(int32_t& ifld, std::string_view fmtfields, int32_t& ifmt, int32_t nfmt);
// Scans one numeric field of aline (trimmed length l_line) after position ipos; ncar is the
// field's width, leading blanks included.
void treatnumerfield(int32_t ifld, fio::CharSpan aline, int32_t l_line, int32_t& ipos, int32_t& ncar);
// Scans one text field: ifld is -(maximum width) on entry and the width found on return;
// nblank counts the blanks before the text.
void treatmcharfield(int32_t& ifld, fio::CharSpan aline, int32_t l_line, int32_t& ipos, int32_t& nblank);
// Number of columns covered by a numeric format text such as (i4,2f10.4,3x); sets string_error
// for texts with other items.
void NumCol_from_NumFmt(std::string_view str, int32_t& n);

// ==== Fractions, matrix symbols and values with standard deviations as text ============

// The value as a signed whole number ("+3", " 0", "-2") or the first fraction num/den within
// epsg ("+1/2", "-3/4"): numerators and denominators of one digit (2 to 9 below the line), or
// up to 24 for the two-digit form; "**/*" or "***/**" when none fits. The text is cut or
// padded to the caller's width.
void get_fraction_1dig(float v, fio::CharSpan fracc);
void get_fraction_2dig(float v, fio::CharSpan fracc);
// A translation as "( 1/2, 0  ,-1/4)" (three 4-character fields), and as "(1/2,0,-1/4)"
// without blanks.
fio::FStr<16> frac_trans_1dig(std::span<const float, 3> vet);
fio::FStr<22> frac_trans_2dig(std::span<const float, 3> vet);

// The coefficient a text gives: blank or "+" 1, "-" -1, "p/q" p divided by q, else the text
// read as a real. An unreadable part (or a zero denominator) gives 0 and sets string_error.
void read_fract(std::string_view str, float& value);
// The coefficients of the three code letters (for example "abc" or "xyz") in one expression
// such as "2a-b+1/2c"; a missing letter gives 0.
void get_num_string(std::string_view str, std::span<float, 3> v, std::string_view code);
// A matrix from a symbol such as "a-b,a+b,c": row i holds the coefficients of the i-th
// comma-separated part. A symbol without two commas sets string_error.
void get_mat_from_symb(std::string_view symb, fio::Mat3f& mat, std::string_view code);

// value(deviation) as " 1.2346(12)": the deviation keeps two digits when its leading digit is
// 1, else one, and the value as many decimals; a deviation below 1e-7 writes the value alone
// with 5 decimals. Texts begin with a blank unless they begin with a minus sign.
void setnum_std(float value, float std, fio::CharSpan line);

// The text as a CIF value that a CIF reader reads back whole: bare where a bare word reads as
// the text, else between single quotes, else between double quotes (a quote followed by a
// blank ends a quoted value), else as a text field (a line feed, ";" and the text, a line
// feed and ";"). A bare word holds only printable ASCII, no blank, and is neither "?" nor
// ".", nor begins with _ # $ ' " [ ] ; or a reserved word (data_, save_, loop_, global_,
// stop_, in any case: readers take "loop_/x" for the word). The empty text is ''.
std::string cif_value(std::string_view text);

}  // namespace murv
