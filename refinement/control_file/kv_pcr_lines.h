// How every reader of the control file takes its lines: typed lines through the format
// finder, whole text lines, the one-line give-back of an optional line, the line counter the
// messages quote, the echo to the debug listing and the error record the run routine shows.
//
// The readers work on the control file bound here (input unit 1 of the run) and on the debug
// listing "debug_PCR.lst" (unit 111) while it is open. The line counter is the format finder's
// `findfmt_line_number`: typed reads count the lines the finder reads, text reads count the
// lines they read, and a give-back counts its line off again, so a message always names the
// line of the file it is about.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/fstr.h"
#include "runtime/items.h"
#include "runtime/line_reader.h"
#include "runtime/units.h"

namespace kv {

// Units of the control file and of its debug listing.
inline constexpr int32_t Unit_Pcr = 1;
inline constexpr int32_t Unit_Pcr_Debug = 111;
inline constexpr const char* Pcr_Debug_File = "debug_PCR.lst";

// Codes the readers set themselves in findfmt_error_code.
inline constexpr int32_t Pcr_First_Line_Error = -2;  // the title cannot be read
inline constexpr int32_t Pcr_Reader_Error = 100;     // every error a reader finds itself

// Widths of the line buffers.
inline constexpr std::size_t Pcr_Line_Width = 512;
using PcrLine = fio::FStr<Pcr_Line_Width>;

// ---- the file being read ---------------------------------------------------------------------

// The control file and the debug listing (null when closed). Bound for one reading.
struct PcrIo {
  fio::LineReader* in = nullptr;
  fio::Unit* debug = nullptr;
  PcrLine line;  // the data line the last typed read accepted
};
PcrIo& pcr_io();
void bind_pcr_input(fio::LineReader* in, fio::Unit* debug = nullptr);

// Binds a reader and a debug unit for a scope, restoring the former binding afterwards.
class PcrBinding {
 public:
  explicit PcrBinding(fio::LineReader* in, fio::Unit* debug = nullptr);
  ~PcrBinding();
  PcrBinding(const PcrBinding&) = delete;
  PcrBinding& operator=(const PcrBinding&) = delete;

 private:
  fio::LineReader* in_;
  fio::Unit* debug_;
};

// ---- typed lines -------------------------------------------------------------------------------

// Reads the next data line (blank lines and lines beginning with "!" or "#" are passed over,
// echoed and counted) with the template ("i" integer, "f" real, digit n a word of n
// characters), then its items into the targets in template order; items missing at the end
// of the line read as zero. False when the line is missing or malformed: the error record
// then holds the finder's lines and the line number.
bool pcr_typed_items(std::string_view tmpl, const fio::InTargets& targets);
template <class... R>
bool pcr_typed_line(std::string_view tmpl, R&&... targets) {
  fio::InTargets t;
  (fio::add_target(t, targets), ...);
  return pcr_typed_items(tmpl, t);
}
// The same checks on a text given by the caller (a CONTENT line, a line already read): no
// line is read or counted.
bool pcr_typed_text(std::string_view text, std::string_view tmpl, const fio::InTargets& targets);
// The data line the last typed read accepted.
std::string_view pcr_last_line();

// ---- the numbers stored ------------------------------------------------------------------------

// Every number a typed line of this reading stored, with its line and its place (1 .. n) on
// the line: the reader checks at its end that the writer can write each one back, and names
// the line of a number that does not fit. Cleared at the start of each reading.
struct PcrReadNumber {
  int32_t line = 0;
  int32_t item = 0;
  double value = 0;
};
void pcr_clear_read_numbers();
// A number a list-read line stored (the typed lines note theirs themselves).
void pcr_note_number(double value, int32_t item);
// The last number stored with this value, or with its negative (the writer puts back signs
// the reader took off); null when none was.
const PcrReadNumber* pcr_find_read_number(double value);
// Item 0: the place on the line is not known (a value after a keyword or an operator).
// A list-read line that stored a value that is not a finite number: the error naming the item
// and the line (what names the values, as " => The weights of the patterns (W_PAT line)").
// True when every value is finite.
bool pcr_finite_list(std::string_view what, std::initializer_list<double> values);
bool pcr_finite_list(std::string_view what, std::span<const float> values);

// ---- text lines --------------------------------------------------------------------------------

enum class PcrSkip {
  None,       // the next line, whatever it holds
  Bang,       // lines beginning with "!" are passed over
  Bang_Hash,  // lines beginning with "!" or "#" are passed over (the Laue lists)
};
// Reads the next line whole into text (cut or padded to its width), echoed and counted;
// left_adjust moves it left before the comment test. Blank lines are not passed over. False
// at the end of the file (text is then blank); the error record is left to the caller, who
// names the item (pcr_end_of_file).
bool pcr_text_line(fio::CharSpan text, PcrSkip skip = PcrSkip::None, bool left_adjust = false);
template <std::size_t N>
bool pcr_text_line(fio::FStr<N>& text, PcrSkip skip = PcrSkip::None, bool left_adjust = false) {
  return pcr_text_line(text.span(), skip, left_adjust);
}
// The same for a line that names a file: the line is kept whole, however long.
bool pcr_name_line(std::string& text, PcrSkip skip = PcrSkip::None, bool left_adjust = false);

// Gives the line last read back to the file: the next read sees it again, the counter and
// the debug listing drop it (so the listing holds each line once).
void pcr_give_back();

// ---- the error record ----------------------------------------------------------------------------

// The line that names the line at fault: " => Please check your input file at line: " + I6 + " !".
std::string pcr_check_line(int32_t line_number);
// A reader's own error: code (100 as a rule), the message lines from line 1, then the
// check line naming the current line.
void pcr_error(std::initializer_list<std::string_view> lines, int32_t code = Pcr_Reader_Error);
// The same naming the line given: an error of a block found after its last line was read,
// which belongs to the block's first line.
void pcr_error_at(int32_t line_number, std::initializer_list<std::string_view> lines);
// The same when the file ended where the line should be: the check line names that line.
void pcr_missing_line_error(std::initializer_list<std::string_view> lines);
// The file ended where the reader needed a line: " => Unexpected end of file: " + item,
// naming the line that is missing.
void pcr_end_of_file(std::string_view item);
// An open limit refused: " => Limit exceeded: " + item + ", maximum " + maximum.
void pcr_limit_error(std::string_view item, int32_t maximum);
// A file name (or the line that holds it) for a record's field of width characters (the
// engine's records are copied byte for byte, so their texts are fixed): true when it fits,
// else the error " => " + what + " is longer than <width> characters ...", with the check line
// naming the line; a name is refused, never cut to another file's name.
bool pcr_name_fits(std::string_view name, std::size_t width, std::string_view what);
// True while the error record is clear.
bool pcr_ok();
// An error found after its line was read (a check of values from several lines, a routine of
// the set-up called by the reader): the check line naming that line is added to the error
// record, unless the record names a line already.
void pcr_name_line(int32_t line_number);
// The place of a line of the job's control file in a message found after reading: "job.pcr, line N".
std::string pcr_place(int32_t line_number);
// The same in parentheses, "(job.pcr, line N)", for a stop of the set-up about a value read on
// that line; empty when no line was read (0).
std::string pcr_place_note(int32_t line_number);
// A choice the calculations take only from lo to hi (a profile function, a model): outside,
// " => " + what + " is" + value + ": " + meaning + " from lo to hi expected" on the line just
// read, and false (what as "Npr of pattern  1").
bool pcr_choice_known(std::string_view what, int32_t value, int32_t lo, int32_t hi, std::string_view meaning);

// ---- values after a keyword -------------------------------------------------------------------------

// Whether the keyword stands anywhere in the line (case-sensitive).
bool has_keyword(std::string_view line, std::string_view keyword);
// The integer read free-format from the character after the first occurrence of the keyword;
// false when the keyword is absent or no number follows it (n is then left as it was).
bool keyword_number(std::string_view line, std::string_view keyword, int32_t& n);

// The text of a number in a message: the integer right-aligned in w columns, or after a blank
// in as many as it needs.
std::string pcr_int(int32_t v, int32_t w);

}  // namespace kv
