// The data-line format finder: checks a data line against a template of field kinds and
// builds the fixed-column read format of that very line, with the message block (text, line,
// caret, line number) that readers show when the line does not fit. Also the column count
// of a numeric format text.
#include <algorithm>
#include <ostream>
#include <string>

#include "murvlib/murv_string_utilities.h"
#include "runtime/edit.h"
#include "runtime/list.h"

namespace murv {

namespace {

// The position in this table is the error code, so entries cannot be reordered or inserted without
// changing the codes. findfmt_err looks up 1 to 12 directly, and treatnumerfield passes 5 and 11
// as plain numbers.
constexpr const char* findfmt_texts[] = {
    "FindFMT: no error",
    "FindFMT: empty format descriptor (0 field) !",
    "FindFMT: data string, read error !",
    "FindFMT: integer field found real !",
    "FindFMT: begged dot, sign or 'e' character !",
    "FindFMT: invalid character in an integer field !",
    "FindFMT: invalid field in format descriptor !",
    "FindFMT: invalid character in a numeric field !",
    "FindFMT: 0 character in current field !",
    "FindFMT: format string length exceeded !",
    "FindFMT: separator missing !",
    "FindFMT: incomplete E or D format !",
    "FindFMT: incomplete number !",
};
// Used for failed reads, whose codes are formed from the read status and have no entry in the
// table.
constexpr const char* findfmt_read_error_text = "FindFMT: read error on the data line ! status:";

using fio::is_digit;
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Adds a line to the message block; a sixth line is dropped.
void append_message(std::string_view line) {
  if (findfmt_messages.nlines >= 5) return;
  findfmt_messages.txt[findfmt_messages.nlines] = line;
  ++findfmt_messages.nlines;
}

// The message block of a failure at column ipos of the data line.
void report(std::string_view aline, int32_t ipos) {
  // findfmt_err clears the block before filling it, so the line with the file position has to be
  // appended afterwards.
  findfmt_err(aline, ipos);
  append_message(check_input_line(findfmt_line_number));
}

}  // namespace

void init_findfmt(int32_t nline) {
  findfmt_line_number = nline;
  findfmt_messages.clear();
}

// For lines the caller consumes itself, since the finder counts only the ones it handles.
void inc_linenum(int32_t n) { findfmt_line_number += n; }

std::string check_input_line(int32_t line_number) {
  return " => Please check your input file at line: " + fio::edit_i(line_number, 6) + " !";
}

void findfmt_err(std::string_view aline, int32_t ic) {
  const int32_t code = findfmt_error_code;
  // End of file returns before the block is cleared, so the notice find_format has put there
  // survives a call to this function.
  if (code == findfmt_ok || code == findfmt_end_of_file) return;
  findfmt_messages.clear();

  std::string first;
  if (code >= 1 && code <= 12)
    first = std::string(" ") + findfmt_texts[code];
  else if (code > 12)
    first = " FMT decode error number:" + fio::edit_i(code, 2);
  else
    first = std::string(" ") + findfmt_read_error_text + fio::edit_i(findfmt_read_failure_base - code, 4);
  findfmt_messages.txt[0] = first;
  findfmt_messages.nlines = 1;

  // A blank or empty line is still shown as one blank column, so the quotes below enclose
  // something.
  const std::size_t n = std::max<std::size_t>(fio::len_trim(aline), 1);
  std::string shown(aline.substr(0, std::min(n, aline.size())));
  shown.resize(n, ' ');
  findfmt_messages.nlines = 2;
  if (n <= 129) {
    findfmt_messages.txt[1] = " '" + shown + "'";
    if (ic == 1) {
      findfmt_messages.txt[2] = "   ^----";
      findfmt_messages.nlines = 3;
    } else if (ic > 1) {
      // The text starts after a blank and a quote, so character ic stands in column ic + 2. For ic
      // = 4 one blank and four dashes put the caret in column 6. With ic = 0 no caret line is
      // written.
      findfmt_messages.txt[2] = " " + std::string(static_cast<std::size_t>(std::min(ic, 200)), '-') + "^";
      findfmt_messages.nlines = 3;
    }
  } else {
    findfmt_messages.txt[1] = " " + std::string(aline);
    if (ic >= 1) {
      // Long lines are shown without quotes, so the text starts one column earlier and one dash
      // fewer is needed.
      findfmt_messages.txt[2] = " " + std::string(static_cast<std::size_t>(std::min(ic - 1, 200)), '-') + "^";
      findfmt_messages.nlines = 3;
    }
  }
}

// Appends one edit descriptor with its comma; lenfmt is the last position filled and moves along.
// An integer of 4 columns gives "i4,", a real of 8 gives "f8.0,", two skipped columns give "tr2,".
// The .0 is harmless to data with a written decimal point, which takes precedence in a formatted
// read. A negative kind is text, and its width comes from nchar, not from the kind.
void buildfmt(int32_t ifld, int32_t nchar, int32_t& lenfmt, fio::CharSpan fmtstring) {
  std::string piece;
  const std::string n = std::to_string(nchar);
  if (ifld == findfmt_integer)
    piece = "i" + n + ",";
  else if (ifld == findfmt_real)
    piece = "f" + n + ".0,";
  else if (ifld == findfmt_blanks)
    piece = "tr" + n + ",";
  else if (ifld < 0)
    piece = "a" + n + ",";
  for (char c : piece) {
    // A piece that does not fit is left partly written, so the format is usable only when the
    // error code is still ok after the call.
    if (lenfmt < 0 || static_cast<std::size_t>(lenfmt) + 1 > fmtstring.size()) {
      findfmt_error_code = findfmt_format_too_long;
      return;
    }
    ++lenfmt;
    fmtstring(static_cast<std::size_t>(lenfmt)) = c;
  }
}

// Steps to the next template character, so ifmt starts at 0. Text fields come back as minus their
// largest width: '7' gives -7, and the letters continue after 9, so 'C' gives -(10 + 2) = -12. The
// end of the template gives findfmt_no_field without an error; an unknown character, '0' included,
// gives the same value with an error.
void sgetftmfield(int32_t& ifld, std::string_view fmtfields, int32_t& ifmt, int32_t nfmt) {
  ifld = findfmt_no_field;
  ++ifmt;
  if (ifmt > nfmt || ifmt < 1 || static_cast<std::size_t>(ifmt) > fmtfields.size()) return;
  const char c = fio::upper_char(fmtfields[static_cast<std::size_t>(ifmt - 1)]);
  if (c == 'I')
    ifld = findfmt_integer;
  else if (c == 'F')
    ifld = findfmt_real;
  else if (c >= '1' && c <= '9')
    ifld = -(c - '0');
  else if (c >= 'A' && c <= 'E')
    ifld = -(10 + (c - 'A'));
  else
    findfmt_error_code = findfmt_invalid_template;
}

// Measures one number, counting in ncar the blanks and sign before it as well, because the field
// built from ncar must cover every column since the previous one. From the start of the line, "
// -12" gives ncar = 5 and so i5. The value itself is not computed.
void treatnumerfield(int32_t ifld, fio::CharSpan aline, int32_t l_line, int32_t& ipos, int32_t& ncar) {
  // Positions are 1-based; ipos is the last character consumed. On an error ipos is left at
  // the character at fault.
  ncar = 0;
  if (ipos < 0) ipos = 0;  // nothing lies before the line's first character
  const int32_t start = ipos;
  const bool real = ifld == findfmt_real;
  const int32_t end = std::min<int32_t>(l_line, static_cast<int32_t>(aline.size()));
  auto at = [&](int32_t p) -> char& { return aline(static_cast<std::size_t>(p)); };
  auto fail = [&](int32_t code) {
    ++ipos;
    findfmt_error_code = code;
  };

  // Leading blanks and sign.
  bool sign = false;
  for (;;) {
    if (ipos >= end) return;
    char c = at(ipos + 1);
    if (c == '\t') {
      // The first tab after an earlier field acts as the separator and is overwritten with a blank
      // in the caller's line, so a fixed-column read of that line meets a blank there. In "12" tab
      // "34" the second field becomes three columns wide. A tab after a blank, or in column one,
      // ends the field instead.
      if (ncar == 0 && ipos + 1 != 1) {
        at(ipos + 1) = ' ';
        c = ' ';
      } else {
        if (sign) fail(findfmt_incomplete_number);
        return;
      }
    }
    if (c == ' ') {
      // A sign must touch its number, so "- 5" is refused.
      if (sign) return fail(findfmt_incomplete_number);
      ++ipos;
      ++ncar;
    } else if (is_sign(c)) {
      if (sign) return fail(findfmt_misplaced_mark);
      sign = true;
      ++ipos;
      ++ncar;
    } else {
      break;
    }
  }

  // The first significant character.
  char c = at(ipos + 1);
  // No blank, tab or sign came before this digit, so it runs on from the previous field. A sign
  // alone is enough to separate. A field that starts at column 1 or 2 is exempt, so a
  // one-character label may be followed directly by its number.
  if (start > 1 && ncar == 0) return fail(findfmt_separator_missing);
  bool dot = false;
  if (c == '.') {
    if (!real) return fail(findfmt_integer_found_real);
    dot = true;
  } else if (is_exponent(c)) {
    // The codes are positions in findfmt_texts: 11 for an exponent without a mantissa in a real
    // field, 5 for the same letter in an integer field.
    return fail(real ? 11 : 5);
  } else if (!is_digit(c)) {
    return fail(findfmt_invalid_numeric);
  }
  ++ipos;
  ++ncar;
  char prev = c;

  // The rest of the number.
  while (ipos < end) {
    c = at(ipos + 1);
    if (c == '.') {
      if (dot) return fail(findfmt_misplaced_mark);
      if (!real) return fail(findfmt_integer_found_real);
      dot = true;
    } else if (c == ' ' || c == '\t') {
      // The leading sign was consumed before this loop, so a previous sign can only belong to an
      // exponent, as in "1E- ".
      if (is_sign(prev)) return fail(findfmt_incomplete_number);
      return;
    } else if (is_sign(c)) {
      if (is_sign(prev)) return fail(findfmt_misplaced_mark);
      // After a digit or a point a sign belongs to the next field and is left unconsumed: "12-34"
      // under two integer fields is measured as 2 and 3 columns. Directly after the exponent
      // letter of a real it is part of this number.
      if (!(real && is_exponent(prev))) return;  // the next number begins here
    } else if (is_exponent(c)) {
      if (is_sign(prev)) return fail(findfmt_incomplete_exponent);
      if (c == prev) return fail(findfmt_misplaced_mark);
    } else if (!is_digit(c)) {
      return fail(findfmt_invalid_numeric);
    }
    ++ipos;
    ++ncar;
    prev = c;
  }
}

// On entry ifld is minus the largest width; on success it becomes the positive width found, while
// nblank counts the columns to skip first. With ifld = -4 and ipos = 2 on "12  Fe 7" the result is
// nblank = 2, ifld = 2 and ipos = 6. After an error ifld is still negative.
void treatmcharfield(int32_t& ifld, fio::CharSpan aline, int32_t l_line, int32_t& ipos, int32_t& nblank) {
  const int32_t maxw = -ifld;
  nblank = 0;
  if (ipos < 0) ipos = 0;
  const int32_t end = std::min<int32_t>(l_line, static_cast<int32_t>(aline.size()));
  auto at = [&](int32_t p) { return aline(static_cast<std::size_t>(p)); };
  if (ipos >= end) {
    ifld = maxw;
    return;
  }
  // The separator is counted in nblank so that the skip descriptor passes over it. As in the
  // numeric fields, text starting at column 1 or 2 needs none. ipos has already moved, so on an
  // error it marks the offending character.
  if (ipos >= 2) {
    // The text must be separated from the previous field.
    ++ipos;
    const char c = at(ipos);
    if (c != ' ' && c != '\t') {
      findfmt_error_code = findfmt_separator_missing;
      return;
    }
    nblank = 1;
  }
  while (ipos < end && at(ipos + 1) == ' ') {
    ++ipos;
    ++nblank;
  }
  if (ipos >= end) {
    ifld = maxw;
    return;
  }
  int32_t w = 0;
  // Longer text is cut at maxw and the remainder is left for the next field, which normally then
  // reports a missing separator.
  while (ipos < end && w < maxw && at(ipos + 1) != ' ' && at(ipos + 1) != '\t') {
    ++ipos;
    ++w;
  }
  // Blanks were passed over above and maxw is at least 1, so a zero width means that a tab stands
  // here.
  if (w == 0) {
    ++ipos;
    findfmt_error_code = findfmt_empty_field;
    return;
  }
  ifld = w;
}

namespace {

// The format finder on a source of records (null: the line as passed) whose unit number is
// shown at end of file; read_status, when not 0, is the status of a read that cannot be done.
void find_format(fio::LineReader* lun, int32_t unit, int read_status, fio::CharSpan aline,
                 std::string_view fmtfields, fio::CharSpan fmtstring, std::ostream* echo);

}  // namespace

void FindFMT(fio::LineReader* lun, fio::CharSpan aline, std::string_view fmtfields, fio::CharSpan fmtstring,
             std::ostream* echo) {
  find_format(lun, lun ? lun->unit_number() : 0, 0, aline, fmtfields, fmtstring, echo);
}

void FindFMT(fio::UnitTable& units, int32_t lun, fio::CharSpan aline, std::string_view fmtfields,
             fio::CharSpan fmtstring, int32_t echo) {
  std::ostream* echo_stream = nullptr;
  if (echo > 0) {
    fio::Unit* e = units.find(echo);
    // An echo unit that is unknown or not writable is ignored, and the line is still processed.
    if (e && e->writable()) echo_stream = &e->out();
  }
  if (lun <= 0) return find_format(nullptr, lun, 0, aline, fmtfields, fmtstring, echo_stream);
  fio::Unit* u = units.find(lun);
  // An unknown unit is passed on as a read status instead of being reported here, so that the line
  // count, the template check and the message block work as for other failures.
  if (!u) return find_format(nullptr, lun, fio::iostat::bad_unit, aline, fmtfields, fmtstring, echo_stream);
  find_format(&u->in(), lun, 0, aline, fmtfields, fmtstring, echo_stream);
}

namespace {

void find_format(fio::LineReader* lun, int32_t unit, int read_status, fio::CharSpan aline,
                 std::string_view fmtfields, fio::CharSpan fmtstring, std::ostream* echo) {
  // lenfmt = 1 counts the opening parenthesis; the first piece overwrites the closing one. A
  // return before any field is built leaves "()".
  fmtstring = "()";
  int32_t lenfmt = 1;
  findfmt_error_code = findfmt_ok;
  int32_t ipos = 0;
  // Counted before anything can fail, so that messages name the line being handled. Skipped
  // records add their own count in the loop below.
  ++findfmt_line_number;

  if (fio::len_trim(fmtfields) == 0) {
    findfmt_error_code = findfmt_empty_template;
    report(aline.view(), ipos);
    return;
  }
  const std::string fields = fio::upper(fmtfields);
  const auto nfmt = static_cast<int32_t>(fio::len_trim(fields));

  if (read_status != 0) {
    findfmt_error_code = findfmt_read_failure_base - read_status;
    return report(aline.view(), ipos);
  }
  if (lun) {
    std::string rec;
    for (;;) {
      if (!lun->next(rec)) {
        findfmt_error_code = findfmt_end_of_file;
        // End of file is not treated as a fault: the notice is appended to whatever the block
        // holds, without the text, caret and line number of report.
        append_message(" => Non FATAL End of file !,  logical unit: " + fio::edit_i(unit, 4));
        return;
      }
      aline = rec;
      // The echo comes before the test for comments, so skipped lines appear in the listing too.
      if (echo) *echo << aline.trimmed() << '\n';
      // The blank test comes first, so column one is examined only on a line with text. A mark
      // further right does not make a comment, and a line passed in directly is not filtered at
      // all.
      if (aline.len_trim() == 0 || aline(1) == '!' || aline(1) == '#') {
        ++findfmt_line_number;
        continue;
      }
      break;
    }
  }

  // Trailing blanks do not count, so a line with fewer values than the template ends at its last
  // character and the rest is filled in below.
  const auto l_line = static_cast<int32_t>(aline.len_trim());
  int32_t ifmt = 0;
  int32_t ifld = findfmt_no_field;

  // Fields found in the line, while both the line and the template last.
  while (ipos < l_line) {
    sgetftmfield(ifld, fields, ifmt, nfmt);
    if (findfmt_error_code != findfmt_ok) return report(aline.view(), ipos);
    if (ifld == findfmt_no_field) break;  // the rest of the line is ignored
    if (ifld > 0) {
      int32_t ncar = 0;
      treatnumerfield(ifld, aline, l_line, ipos, ncar);
      if (findfmt_error_code != findfmt_ok) return report(aline.view(), ipos);
      if (ncar == 0) {
        findfmt_error_code = findfmt_empty_field;
        return;
      }
      buildfmt(ifld, ncar, lenfmt, fmtstring);
    } else {
      // treatmcharfield replaces ifld with the positive width found, but buildfmt recognises text
      // by a negative kind, so the original is kept.
      const int32_t text_kind = ifld;
      int32_t nblank = 0;
      treatmcharfield(ifld, aline, l_line, ipos, nblank);
      if (findfmt_error_code != findfmt_ok) return report(aline.view(), ipos);
      if (nblank > 0) buildfmt(findfmt_blanks, nblank, lenfmt, fmtstring);
      // The skip may already have filled the format string, and a second piece after that must not
      // be tried.
      if (findfmt_error_code == findfmt_ok) buildfmt(text_kind, ifld, lenfmt, fmtstring);
    }
    if (findfmt_error_code != findfmt_ok) return report(aline.view(), ipos);
  }

  // The line is used up: the remaining fields read one blank column each.
  if (ipos >= l_line) {
    for (;;) {
      sgetftmfield(ifld, fields, ifmt, nfmt);
      if (findfmt_error_code != findfmt_ok) return report(aline.view(), ipos);
      if (ifld == findfmt_no_field) break;
      if (ifld > 0) {
        buildfmt(ifld, 1, lenfmt, fmtstring);
      } else {
        buildfmt(findfmt_blanks, 1, lenfmt, fmtstring);
        if (findfmt_error_code == findfmt_ok) buildfmt(ifld, -ifld, lenfmt, fmtstring);
      }
      if (findfmt_error_code != findfmt_ok) return report(aline.view(), ipos);
    }
  }

  // Each piece ends in a comma, so lenfmt points at the last one and the parenthesis replaces it.
  // No extra room is needed.
  fmtstring(static_cast<std::size_t>(lenfmt)) = ')';
}

}  // namespace

// Adds up the columns of a numeric format: "(3F8.2,2X,I5)" gives 3*8 + 2 + 5 = 31. string_error is
// set on failure but not cleared at the start, so an earlier error is still there after a success.
void NumCol_from_NumFmt(std::string_view str, int32_t& n) {
  n = 0;
  std::string s;
  for (char c : fio::upper(str))
    if (c != ' ') s.push_back(c);
  // The first and last characters are dropped without checking that they are parentheses.
  s = s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string();

  auto fail = [&] {
    n = 0;
    string_error.set("Illegal format string passed to subroutine:  NumCol_from_NumFmt");
  };
  // A number as the list-directed reader reads it; 0 when it cannot be read.
  auto number = [](std::string_view text) {
    int32_t v = 0;
    if (!fio::read_list(text, v).ok()) return int32_t{0};
    return v;
  };

  // Kept in 64 bits because a repeat count times a width can exceed 32 bits; the range is tested
  // before the result is narrowed.
  int64_t total = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = s.find(',', from);
    std::string item = s.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    item = item.substr(0, 10);
    // The decimals do not add columns, so "3F8.2" is reduced to "3F8".
    item = item.substr(0, item.find('.'));
    const std::size_t k = item.find_first_of("FIGEX");
    // An empty item, as after a trailing comma, fails here, and so does a text descriptor such as
    // A4.
    if (k == std::string::npos) return fail();
    // Without a repeat count the number after the letter is the width, counted once. For X the
    // number stands in front and is itself the column count.
    if (k == 0)
      total += number(std::string_view(item).substr(1));
    else if (item[k] == 'X')
      total += number(std::string_view(item).substr(0, k));
    else
      total += int64_t{number(std::string_view(item).substr(0, k))} * number(std::string_view(item).substr(k + 1));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (total <= 0 || total > INT32_MAX) return fail();
  n = static_cast<int32_t>(total);
}

}  // namespace murv
