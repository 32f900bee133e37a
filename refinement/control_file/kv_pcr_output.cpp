// The control-file line writer and its check that every number reads back.
#include "refinement/control_file/kv_pcr_output.h"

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

}  // namespace

void Pcr_Output::put_items(const fio::Format& f, std::span<const fio::OutItem> items) {
  if (failed_) return;
  const fio::Records r = fio::format_records(f, items, spans_);
  for (const fio::FieldSpan& s : spans_)
    if (numeric(s.kind) && unreadable(r.lines[s.record], s)) return fail(lines_ + int32_t(s.record) + 1);
  for (const std::string& rec : r.lines) {
    text_ += rec;
    text_ += '\n';
  }
  lines_ += int32_t(r.lines.size());
}

void Pcr_Output::fail(int32_t line) {
  failed_ = true;
  murv::findfmt_error_code = 100;
  murv::findfmt_messages.clear();
  murv::findfmt_messages.nlines = 1;
  murv::findfmt_messages.txt[0] = " => Value too wide for its field at line " + std::to_string(line);
}

void Pcr_Output::refuse(std::string_view message) {
  if (failed_) return;
  failed_ = true;
  murv::findfmt_error_code = 100;
  murv::findfmt_messages.clear();
  murv::findfmt_messages.nlines = 1;
  murv::findfmt_messages.txt[0] = message;
}

void Pcr_Output::clear() {
  text_.clear();
  lines_ = 0;
  failed_ = false;
}

}  // namespace kv
