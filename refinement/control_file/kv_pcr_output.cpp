// The control-file line writer and its check that every number reads back.
#include "refinement/control_file/kv_pcr_output.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "murvlib/murv_string_utilities.h"

namespace kv {

namespace {

bool numeric(fio::ItemKind k) { return k != fio::ItemKind::Char && k != fio::ItemKind::Logical; }

// The field cannot be read back as the number it holds: all asterisks, or full to its first
// column with a non-blank character before it and no sign to start a new field.
bool unreadable(const std::string& rec, const fio::FieldSpan& s) {
  if (s.width == 0 || s.start + s.width > rec.size()) return false;
  const std::string_view f = std::string_view(rec).substr(s.start, s.width);
  if (f.find_first_not_of('*') == std::string_view::npos) return true;
  if (f.front() == ' ' || f.front() == '-' || s.start == 0) return false;
  const char before = rec[s.start - 1];
  return before != ' ' && before != '\t';
}

bool finite(const fio::OutItem& it) {
  if (it.kind == fio::ItemKind::Real4) return std::isfinite(it.f);
  if (it.kind == fio::ItemKind::Real8) return std::isfinite(it.d);
  return true;
}

// The word of a heading line ("!    Zero    Code ...") over the field's columns (the last one
// when two share them), or blank.
std::string word_above(std::string_view heading, std::size_t start, std::size_t width) {
  if (heading.empty() || heading.front() != '!') return {};
  std::string word;
  for (std::size_t b = 1; b < heading.size();) {
    if (heading[b] == ' ' || heading[b] == '!') {
      ++b;
      continue;
    }
    std::size_t e = b;
    while (e < heading.size() && heading[e] != ' ') ++e;
    if (b < start + width && e > start) word = std::string(heading.substr(b, e - b));
    b = e;
  }
  return word;
}

double item_value(const fio::OutItem& it) {
  switch (it.kind) {
    case fio::ItemKind::Int: return it.i;
    case fio::ItemKind::Real4: return it.f;
    case fio::ItemKind::Real8: return it.d;
    default: return 0;
  }
}

}  // namespace

void PcrOutput::put_items(const fio::Format& f, std::span<const fio::OutItem> items) {
  if (failed_) return;
  const fio::Records r = fio::format_records(f, items, spans_);
  for (std::size_t k = 0; k < spans_.size() && k < items.size(); ++k)
    if (!finite(items[k])) return fail_non_finite(lines_ + int32_t(spans_[k].record) + 1, spans_[k], items[k]);
  for (std::size_t k = 0; k < spans_.size() && k < items.size(); ++k) {
    const fio::FieldSpan& s = spans_[k];
    if (numeric(s.kind) && unreadable(r.lines[s.record], s)) return fail(lines_ + int32_t(s.record) + 1, s, items[k]);
  }
  for (const std::string& rec : r.lines) {
    text_ += rec;
    text_ += '\n';
  }
  lines_ += int32_t(r.lines.size());
}

namespace {

// The heading line above the next line to be written (the last line written), or blank.
std::string_view last_line(const std::string& text) {
  if (text.empty()) return {};
  const std::size_t end = text.size() - 1;  // the newline of the last line
  const std::size_t begin = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
  const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
  return std::string_view(text).substr(from, end - from);
}

}  // namespace

void PcrOutput::note_refused(int32_t line, const fio::FieldSpan& span, const fio::OutItem& item, bool finite) {
  refused_.set = true;
  refused_.finite = finite;
  refused_.value = item_value(item);
  refused_.line = line;
  refused_.field = span.record == 0 ? word_above(last_line(text_), span.start, span.width) : std::string();
  refused_.format = (item.kind == fio::ItemKind::Int ? "i" : "f") + std::to_string(span.width);
}

void PcrOutput::fail(int32_t line, const fio::FieldSpan& span, const fio::OutItem& item) {
  note_refused(line, span, item, true);
  refuse(" => Value too wide for its field at line " + std::to_string(line) + " of the new control file" +
         (refused_.field.empty() ? std::string() : ", field " + refused_.field));
}

// A value that is not a finite number (a refinement that diverged) would be written as "NaN"
// or "Infinity", which no reader takes back: the write is refused, naming the line and the
// heading word of its column when the block writes one.
void PcrOutput::fail_non_finite(int32_t line, const fio::FieldSpan& span, const fio::OutItem& item) {
  note_refused(line, span, item, false);
  refuse(" => Value not finite (NaN or Infinity) at line " + std::to_string(line) + " of the new control file" +
         (refused_.field.empty() ? std::string() : ", field " + refused_.field));
}

void PcrOutput::refuse(std::string_view message) {
  if (failed_) return;
  failed_ = true;
  murv::findfmt_error_code = 100;
  murv::findfmt_messages.clear();
  murv::findfmt_messages.nlines = 1;
  murv::findfmt_messages.txt[0] = message;
}

void PcrOutput::clear() {
  text_.clear();
  lines_ = 0;
  failed_ = false;
  refused_ = PcrRefusedNumber{};
}

}  // namespace kv
