// The run-time edit-descriptor interpreter: format texts such as "(a,i3,2f10.4)" are parsed
// once and cached by their exact text, then drive formatted output (whole records, each
// ended by '\n') and formatted input (blank-padded records, implied decimals, status codes
// of the reference run time).
//
// Supported: A, Aw, Iw, Iw.m, Fw.d, Ew.d, Ew.dEe, ESw.d, Dw.d, Gw.d, Gw.dEe, L, Lw, nX,
// Tn, TLn, TRn, "/", ":", "$" (no advance), BN, BZ, quoted literals, repeat counts, nested
// groups and the unlimited group "*(...)". A format text in the code that is malformed, or
// an item of the wrong type, is a program fault and throws FormatError; texts from files
// are parsed with parse_format, which reports a status instead.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/edit.h"
#include "runtime/errors.h"
#include "runtime/fstr.h"
#include "runtime/items.h"
#include "runtime/line_reader.h"
#include "runtime/status.h"

namespace fio {

// Bounds on what a format text may ask for. Format texts also come from data files, and a
// damaged one must not make a statement allocate gigabytes or run for minutes; a text or a
// statement beyond them gives status 5006 (or FormatError) naming the descriptor, before
// its output is built. Reading long records is not limited: only the format's own work is.
//   - the widest field, exponent, digit count or position of one descriptor, in columns;
inline constexpr int32_t kMaxFormatColumns = 100000;
//   - the work of one pass through a group (or the whole format) beyond its data items, and
//     of all passes of a group without data items: one unit per descriptor step, per column
//     a literal or a move covers and 16 per record, nested groups multiplied by their counts;
inline constexpr int64_t kMaxFormatPassWork = 1000000;
//   - the work of one statement: this much, plus kStatementWorkPerItem per item.
inline constexpr int64_t kMaxStatementWork = 4000000;
inline constexpr int64_t kStatementWorkPerItem = 64;

// One element of a parsed format.
struct FormatToken {
  enum Kind : uint8_t {
    Data,        // letter: 'A' 'I' 'F' 'E' 'S' (ES) 'D' 'G' 'L'
    Literal,     // text at lit_off, lit_len in Format::literals
    Skip,        // nX / TRn: move right by w
    Tab,         // Tn: go to column w
    TabLeft,     // TLn: move left by w
    Slash,       // end of record, repeat times
    Colon,       // stop when no item is left
    Dollar,      // the statement does not end its last record
    BlankNull,   // BN: blanks in numeric input fields are ignored
    BlankZero,   // BZ: blanks in numeric input fields are zeros
    GroupOpen,   // repeat = count; w = index of the matching GroupClose
    GroupClose,  // w = index of the matching GroupOpen
    End          // the final ")"
  };
  Kind kind = End;
  char letter = 0;
  bool has_w = false;
  int32_t repeat = 1;
  int32_t w = 0, d = 0, e = 0, m = -1;
  uint32_t lit_off = 0, lit_len = 0;
  uint32_t src_off = 0, src_len = 0;  // the descriptor's text in the format, for messages
};

// A parsed format text: immutable, cheap to share.
class Format {
 public:
  const std::string& text() const { return text_; }
  const std::vector<FormatToken>& tokens() const { return toks_; }
  std::string_view literal(const FormatToken& t) const { return std::string_view(lits_).substr(t.lit_off, t.lit_len); }
  // Where reversion restarts: the last top-level group, or the beginning.
  std::size_t reversion() const { return reversion_; }
  // Whether a data descriptor exists in the part that reversion repeats.
  bool reversion_has_data() const { return reversion_has_data_; }
  // Whether an E, D or G descriptor has no digits after the point: fine for reading, an
  // error when a real is written with it.
  bool has_no_digits_output() const { return no_digits_output_; }
  // The text of a descriptor (a group with its parentheses), as messages name it.
  std::string_view source(const FormatToken& t) const {
    return std::string_view(text_).substr(t.src_off, t.src_len);
  }

  // Parses text; on failure returns false with a 5006 status naming the fault.
  static bool parse(std::string_view text, Format& out, Status& st);

 private:
  std::string text_;
  std::vector<FormatToken> toks_;
  std::string lits_;
  std::size_t reversion_ = 0;
  bool reversion_has_data_ = false;
  bool no_digits_output_ = false;
  friend class FormatParser;
};

// The parsed format of a text in the code, from the cache; throws FormatError when malformed.
const Format& format(std::string_view text);
// The parsed format of a text from a file or built at run time: nullptr and a 5006 status
// when it is malformed (never throws). Good formats are cached like format()'s.
const Format* parse_format(std::string_view text, Status& st);

// ---- formatted output ----------------------------------------------------------------------

// The records of one write statement. `advance` is false when the last record stays open
// (a non-advancing write, or "$" in the format).
struct Records {
  std::vector<std::string> lines;
  bool advance = true;
};
// Runs the format over the items; throws FormatError on a type mismatch or a format that
// would loop without consuming items, and FormatWorkError beyond the statement's work limit.
Records format_records(const Format& f, std::span<const OutItem> items);
// Where one data item of a statement landed: its record (from 0), first column (from 0) and
// width, with the item's kind. A writer that checks what it wrote (a number shown as
// asterisks, two numbers run together) asks for them.
struct FieldSpan {
  std::size_t record = 0, start = 0, width = 0;
  ItemKind kind = ItemKind::Int;
};
// The same, also giving the span of every data item in item order.
Records format_records(const Format& f, std::span<const OutItem> items, std::vector<FieldSpan>& spans);

void write_items(std::ostream& os, const Format& f, std::span<const OutItem> items, bool advance = true);

// Whole records to a stream, each ended by '\n'.
template <class... A>
void write(std::ostream& os, std::string_view fmt, const A&... a) {
  write_items(os, format(fmt), detail::statement_items(a...), true);
}
// A format text built at run time or taken from a file: a malformed text, one that cannot
// write reals (Ew.0, Dw.0, Gw.0) or a statement beyond the work limit gives status 5006 and
// writes nothing (items of the wrong type still throw FormatError).
Status write_checked_items(std::ostream& os, std::string_view fmt, std::span<const OutItem> items);
template <class... A>
Status write_checked(std::ostream& os, std::string_view fmt, const A&... a) {
  return write_checked_items(os, fmt, detail::statement_items(a...));
}
// The same, but the last record is not ended (a prompt); a following write continues it.
template <class... A>
void write_noadvance(std::ostream& os, std::string_view fmt, const A&... a) {
  write_items(os, format(fmt), detail::statement_items(a...), false);
}
// The records as texts without line ends.
template <class... A>
std::vector<std::string> records(std::string_view fmt, const A&... a) {
  return format_records(format(fmt), detail::statement_items(a...)).lines;
}
// The record the statement writes; when it writes several, they are joined by '\n'.
std::string line_items(const Format& f, std::span<const OutItem> items);
template <class... A>
std::string line(std::string_view fmt, const A&... a) {
  return line_items(format(fmt), detail::statement_items(a...));
}

// Internal write into a caller's text: the record is padded with blanks to the width. A
// first record longer than the text gives -2 (end of record), a statement that writes more
// than one record -1 (end of file), whichever is met first; dest is then left unchanged.
Status write_into_items(CharSpan dest, const Format& f, std::span<const OutItem> items);
template <class... A>
Status write_into(CharSpan dest, std::string_view fmt, const A&... a) {
  return write_into_items(dest, format(fmt), detail::statement_items(a...));
}
// Internal write into an array of texts, one record per element; elements not written keep
// their content. More records than elements gives -1 (end of file) and leaves all unchanged.
Status write_into_items(std::span<const CharSpan> dest, const Format& f, std::span<const OutItem> items);
template <class... A>
Status write_into(std::span<const CharSpan> dest, std::string_view fmt, const A&... a) {
  return write_into_items(dest, format(fmt), detail::statement_items(a...));
}

// ---- formatted input -----------------------------------------------------------------------

// Reads one statement. Status 0, -1 (end of file: the items read before stay assigned),
// 5006 (bad format text or wrong target type), 5010 (bad value), 5011 (integer overflow);
// the failing target and all later ones are left unchanged.
Status read_items(std::string_view record, const Format& f, std::span<const InTarget> targets);
Status read_items(LineReader& in, const Format& f, std::span<const InTarget> targets);
// The same with a format text, which may come from a file: a malformed one gives 5006.
Status read_items(std::string_view record, std::string_view fmt, std::span<const InTarget> targets);
Status read_items(LineReader& in, std::string_view fmt, std::span<const InTarget> targets);

// Scalar targets only (the usual case) are gathered without allocating.
template <class... R>
Status read(std::string_view record, std::string_view fmt, R&&... targets) {
  if constexpr (detail::all_scalar_targets<R...>)
    return read_items(record, fmt, detail::scalar_targets(std::forward<R>(targets)...));
  else
    return read_items(record, fmt, detail::collect_targets(std::forward<R>(targets)...));
}
template <class... R>
Status read(LineReader& in, std::string_view fmt, R&&... targets) {
  if constexpr (detail::all_scalar_targets<R...>)
    return read_items(in, fmt, detail::scalar_targets(std::forward<R>(targets)...));
  else
    return read_items(in, fmt, detail::collect_targets(std::forward<R>(targets)...));
}

}  // namespace fio
