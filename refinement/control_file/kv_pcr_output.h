// The lines of a control file being written: every statement goes through the runtime's
// edit-descriptor writer with the layout's own descriptor text, the lines are counted, and a
// number that would not read back fails the write instead of reaching the file.
//
// The rules every block writer follows: each line is one put() with the layout's descriptor
// text; every code is written through code_word (kv_codes.h), so the codes need not be
// encoded first; the model is read-only, so signs, units and layer factors are applied to the
// written copy (converted units only while the phase's Run_Units_Set says the set-up holds
// them); the frame writes text() whole through the atomic file helpers only when failed() is
// false, so a refused number never leaves a half-written control file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "refinement/codes/kv_codewords.h"
#include "runtime/format.h"

namespace kv {

// A control file held whole until it is written out. A number shown as asterisks, or one
// that fills its field right after a non-blank character without a sign to part them (f9.5
// of 135.0 after a digit), would be misread: the first one fails the write with
// findfmt_error_code 100 and the line " => Value too wide for its field at line " + n +
// " of the new control file" (with ", field " and the heading word of its column when the
// block writes one), and later statements are dropped. A negative number touching its neighbour reads back (the
// format finder parts fields at a sign) and passes. A NaN or an infinity fails the write in
// the same way, with " => Value not finite (NaN or Infinity) at line " + n and the heading
// word of its column.
//
// The number refused is kept (refused()), so that the reader can check a model it has just
// read by writing it, and name the line of its file that holds the number.
struct PcrRefusedNumber {
  bool set = false;
  bool finite = true;  // false: NaN or an infinity; true: too wide for its field
  double value = 0;
  int32_t line = 0;     // of the new control file
  std::string field;    // the heading word of the column, or blank
  std::string format;   // the edit descriptor of the field ("f9.4")
};

class PcrOutput {
 public:
  // One write statement: the records of fmt over the items.
  template <class... A>
  void put(std::string_view fmt, const A&... a) {
    put_items(fio::format(fmt), fio::detail::collect(a...));
  }
  void put_items(const fio::Format& f, std::span<const fio::OutItem> items);

  // Fails the write with one message line of the caller's (a count outside its table): the
  // error record as for a number too wide, later statements dropped.
  void refuse(std::string_view message);
  bool failed() const { return failed_; }
  // The number that failed the write (set false when the write failed otherwise).
  const PcrRefusedNumber& refused() const { return refused_; }
  // Lines written so far (the number of the last one).
  int32_t line_count() const { return lines_; }
  // Everything written, each line ended by '\n'.
  const std::string& text() const { return text_; }
  void clear();

 private:
  void fail(int32_t line, const fio::FieldSpan& span, const fio::OutItem& item);
  void fail_non_finite(int32_t line, const fio::FieldSpan& span, const fio::OutItem& item);
  void note_refused(int32_t line, const fio::FieldSpan& span, const fio::OutItem& item, bool finite);
  PcrRefusedNumber refused_;
  std::string text_;
  std::vector<fio::FieldSpan> spans_;
  int32_t lines_ = 0;
  bool failed_ = false;
};

}  // namespace kv
