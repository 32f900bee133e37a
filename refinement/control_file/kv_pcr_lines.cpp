// The line conventions of the control-file readers: typed lines through the format finder,
// text lines, give-backs, the counter and the error record.
#include "refinement/control_file/kv_pcr_lines.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "murvlib/murv_string_utilities.h"
#include "refinement/state/kv_run_state.h"
#include "runtime/edit.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace kv {

namespace {

constexpr std::string_view Check_Prefix = " => Please check your input file at line: ";

struct PcrReading {
  PcrIo io;
  bool can_give_back = false;  // the last read took a line from the file
  std::vector<PcrReadNumber> numbers;
};
PcrReading& reading() {
  static PcrReading r;
  return r;
}

std::ostream* echo_stream() {
  fio::Unit* d = pcr_io().debug;
  return d ? &d->out() : nullptr;
}

void add_message(std::string_view line) {
  murv::Format_Error_Text& t = murv::findfmt_messages;
  if (t.nlines >= 5) return;
  t.txt[t.nlines] = line;
  ++t.nlines;
}

// The finder's lines end with the line number; its end-of-file line has none of its own.
void complete_finder_message() {
  const murv::Format_Error_Text& t = murv::findfmt_messages;
  if (t.nlines > 0 && t.txt[t.nlines - 1].view().starts_with(Check_Prefix)) return;
  add_message(pcr_check_line(murv::findfmt_line_number));
}

// The number of the first target (1 .. n) that no reader can use, or 0: a real that holds
// NaN or an infinity (a real beyond single precision, 1e40, reads as an infinity, and "NaN"
// and "Infinity" read as numbers: none can be refined or written back into a file that reads
// again), or the integer -2147483648, whose magnitude no 32-bit integer holds (the readers
// take signs and magnitudes of coded integers apart).
std::size_t first_unusable(const fio::InTargets& targets) {
  for (std::size_t k = 0; k < targets.size(); ++k) {
    const fio::InTarget& t = targets[k];
    if (t.kind == fio::ItemKind::Int && *static_cast<const int32_t*>(t.p) == std::numeric_limits<int32_t>::min())
      return k + 1;
    if (t.kind == fio::ItemKind::Real4 && !std::isfinite(*static_cast<const float*>(t.p))) return k + 1;
    if (t.kind == fio::ItemKind::Real8 && !std::isfinite(*static_cast<const double*>(t.p))) return k + 1;
  }
  return 0;
}

// The items of an accepted line through the format the finder built for it. A value the
// format cannot take (an integer beyond 32 bits) is a read error of that line, and so is a
// number first_unusable() finds.
void note_numbers(const fio::InTargets& targets) {
  std::vector<PcrReadNumber>& log = reading().numbers;
  for (std::size_t k = 0; k < targets.size(); ++k) {
    const fio::InTarget& t = targets[k];
    double v;
    switch (t.kind) {
      case fio::ItemKind::Int: v = *static_cast<const int32_t*>(t.p); break;
      case fio::ItemKind::Real4: v = *static_cast<const float*>(t.p); break;
      case fio::ItemKind::Real8: v = *static_cast<const double*>(t.p); break;
      default: continue;
    }
    if (v != 0) log.push_back({murv::findfmt_line_number, int32_t(k + 1), v});
  }
}

bool read_accepted(std::string_view line, std::string_view fmt, const fio::InTargets& targets) {
  const fio::Status st = fio::read_items(line, fmt, targets);
  if (st.ok()) {
    const std::size_t bad = first_unusable(targets);
    if (bad == 0) {
      note_numbers(targets);
      return true;
    }
    murv::findfmt_error_code = Pcr_Reader_Error;
    murv::findfmt_messages.clear();
    add_message(" => Number " + std::to_string(bad) + " of the line is out of range (not finite, or -2147483648):");
    add_message(fio::trim_view(line).substr(0, 132));
    add_message(pcr_check_line(murv::findfmt_line_number));
    return false;
  }
  murv::findfmt_error_code = murv::findfmt_read_failure_base - st.code;
  murv::findfmt_messages.clear();
  add_message(" => Error reading the items of the line:");
  add_message(fio::trim_view(line).substr(0, 132));
  add_message(pcr_check_line(murv::findfmt_line_number));
  return false;
}

}  // namespace

PcrIo& pcr_io() { return reading().io; }

void bind_pcr_input(fio::LineReader* in, fio::Unit* debug) {
  PcrReading& r = reading();
  r.io.in = in;
  r.io.debug = debug;
  r.io.line = "";
  r.can_give_back = false;
  if (in && in->unit_number() == 0) in->set_unit_number(Unit_Pcr);
}

PcrBinding::PcrBinding(fio::LineReader* in, fio::Unit* debug) : in_(pcr_io().in), debug_(pcr_io().debug) {
  bind_pcr_input(in, debug);
}
PcrBinding::~PcrBinding() { bind_pcr_input(in_, debug_); }

// ---- typed lines ---------------------------------------------------------------------------------

bool pcr_typed_items(std::string_view tmpl, const fio::InTargets& targets) {
  PcrReading& r = reading();
  r.can_give_back = false;
  if (!r.io.in) {
    murv::findfmt_error_code = murv::findfmt_end_of_file;
    murv::findfmt_messages.clear();
    add_message(" => Non FATAL End of file !,  logical unit: " + fio::edit_i(Unit_Pcr, 4));
    complete_finder_message();
    return false;
  }
  PcrLine fmt;
  murv::FindFMT(r.io.in, r.io.line.span(), tmpl, fmt.span(), echo_stream());
  if (murv::findfmt_error_code != 0) {
    complete_finder_message();
    // The finder's own lines say only where it stopped; a tab in the first column (an
    // editor's indentation) is named.
    if (murv::findfmt_error_code != murv::findfmt_end_of_file && !r.io.line.view().empty() &&
        r.io.line.view().front() == '\t') {
      const int32_t code = murv::findfmt_error_code;
      pcr_error({" => The line begins with a tab: the control file takes blanks between its values"}, code);
    }
    return false;
  }
  return read_accepted(r.io.line.view(), fmt.trimmed(), targets);
}

bool pcr_typed_text(std::string_view text, std::string_view tmpl, const fio::InTargets& targets) {
  PcrLine line(text);
  PcrLine fmt;
  // The finder counts the line it checks; this one was counted when it was read.
  --murv::findfmt_line_number;
  murv::FindFMT(nullptr, line.span(), tmpl, fmt.span());
  if (murv::findfmt_error_code != 0) {
    complete_finder_message();
    return false;
  }
  return read_accepted(line.view(), fmt.trimmed(), targets);
}

std::string_view pcr_last_line() { return pcr_io().line.view(); }

// ---- the numbers stored --------------------------------------------------------------------------

void pcr_clear_read_numbers() { reading().numbers.clear(); }

void pcr_note_number(double value, int32_t item) {
  if (value != 0) reading().numbers.push_back({murv::findfmt_line_number, item, value});
}

const PcrReadNumber* pcr_find_read_number(double value) {
  const std::vector<PcrReadNumber>& log = reading().numbers;
  // A number the writer refuses stands out: an exact match, as the reader stored it (a float
  // widened to double), or with its sign put back.
  for (auto it = log.rbegin(); it != log.rend(); ++it)
    if (it->value == value || it->value == -value || float(it->value) == float(value)) return &*it;
  return nullptr;
}

namespace {

template <class R>
bool finite_list(std::string_view what, const R& values) {
  for (const auto v : values)
    if (!std::isfinite(v)) {
      pcr_error({" => " + std::string(what) + " must be finite numbers"});
      return false;
    }
  return true;
}

}  // namespace

bool pcr_finite_list(std::string_view what, std::initializer_list<double> values) { return finite_list(what, values); }
bool pcr_finite_list(std::string_view what, std::span<const float> values) { return finite_list(what, values); }

// ---- text lines ----------------------------------------------------------------------------------

bool pcr_text_line(fio::CharSpan text, PcrSkip skip, bool left_adjust) {
  std::string rec;
  const bool read = pcr_name_line(rec, skip, left_adjust);
  text = rec;
  return read;
}

bool pcr_name_line(std::string& text, PcrSkip skip, bool left_adjust) {
  PcrReading& r = reading();
  r.can_give_back = false;
  std::string rec;
  for (;;) {
    if (!r.io.in || !r.io.in->next(rec)) {
      text.clear();
      return false;
    }
    ++murv::findfmt_line_number;
    if (std::ostream* echo = echo_stream()) *echo << fio::trim_view(rec) << '\n';
    if (left_adjust) rec = fio::adjustl(rec);
    const char first = rec.empty() ? ' ' : rec.front();
    const bool comment = (skip != PcrSkip::None && first == '!') || (skip == PcrSkip::Bang_Hash && first == '#');
    if (!comment) break;
  }
  text = std::move(rec);
  r.can_give_back = true;
  return true;
}

void pcr_give_back() {
  PcrReading& r = reading();
  if (!r.can_give_back || !r.io.in) return;
  r.can_give_back = false;
  r.io.in->backspace();
  --murv::findfmt_line_number;
  if (r.io.debug) r.io.debug->backspace();
}

// ---- the error record ----------------------------------------------------------------------------

std::string pcr_check_line(int32_t line_number) { return murv::check_input_line(line_number); }

void pcr_error(std::initializer_list<std::string_view> lines, int32_t code) {
  pcr_error_at(murv::findfmt_line_number, lines);
  murv::findfmt_error_code = code;
}

bool pcr_name_fits(std::string_view name, std::size_t width, std::string_view what) {
  const std::string_view whole = fio::trim_view(name);
  if (whole.size() <= width) return true;
  pcr_error({" => " + std::string(what) + " is longer than " + std::to_string(width) +
             " characters, which the job cannot hold"});
  return false;
}

void pcr_error_at(int32_t line_number, std::initializer_list<std::string_view> lines) {
  murv::findfmt_error_code = Pcr_Reader_Error;
  murv::findfmt_messages.clear();
  for (std::string_view l : lines) add_message(l);
  add_message(pcr_check_line(line_number));
}

void pcr_missing_line_error(std::initializer_list<std::string_view> lines) {
  murv::findfmt_error_code = Pcr_Reader_Error;
  murv::findfmt_messages.clear();
  for (std::string_view l : lines) add_message(l);
  add_message(pcr_check_line(murv::findfmt_line_number + 1));
}

void pcr_end_of_file(std::string_view item) {
  murv::findfmt_error_code = Pcr_Reader_Error;
  murv::findfmt_messages.clear();
  add_message(" => Unexpected end of file: " + std::string(item));
  add_message(pcr_check_line(murv::findfmt_line_number + 1));
}

void pcr_limit_error(std::string_view item, int32_t maximum) {
  const std::string text = " => Limit exceeded: " + std::string(item) + ", maximum " + std::to_string(maximum);
  pcr_error({text});
}

bool pcr_ok() { return murv::findfmt_error_code == 0; }

void pcr_name_line(int32_t line_number) {
  const murv::Format_Error_Text& t = murv::findfmt_messages;
  for (int32_t i = 0; i < t.nlines; ++i)
    if (t.txt[i].view().starts_with(Check_Prefix)) return;
  add_message(pcr_check_line(line_number));
}

std::string pcr_place(int32_t line_number) {
  return std::string(front().Job_Code()) + ".pcr, line " + std::to_string(line_number);
}

std::string pcr_place_note(int32_t line_number) {
  return line_number > 0 ? "(" + pcr_place(line_number) + ")" : std::string();
}

bool pcr_choice_known(std::string_view what, int32_t value, int32_t lo, int32_t hi, std::string_view meaning) {
  if (value >= lo && value <= hi) return true;
  pcr_error({" => " + std::string(what) + " is" + pcr_int(value, 4) + ": " + std::string(meaning) + " from " +
             std::to_string(lo) + " to " + std::to_string(hi) + " expected"});
  return false;
}

// ---- values after a keyword ----------------------------------------------------------------------

bool has_keyword(std::string_view line, std::string_view keyword) {
  return line.find(keyword) != std::string_view::npos;
}

bool keyword_number(std::string_view line, std::string_view keyword, int32_t& n) {
  const std::size_t at = line.find(keyword);
  if (at == std::string_view::npos) return false;
  int32_t v = n;
  if (!fio::read_list(line.substr(at + keyword.size()), v).ok()) return false;
  n = v;
  return true;
}

std::string pcr_int(int32_t v, int32_t w) {
  // A number wider than its columns is written whole after a blank, never as asterisks.
  const std::string s = fio::edit_i(v, w);
  return s.find('*') == std::string::npos ? s : " " + std::to_string(v);
}

}  // namespace kv
