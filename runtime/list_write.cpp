// List-directed writing: one record per statement, fields as the reference run time lays
// them out. Reals use the same fixed-or-exponent decision as the G edit descriptor.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "runtime/edit.h"
#include "runtime/list.h"

namespace fio {

namespace {

// real(4): G16.9 (fixed F12.d + 4 blanks, or d.ddddddddE+dd); real(8): G25.17 with a
// three-digit exponent (fixed F20.d + 5 blanks, or d.ddddddddddddddddE+ddd).
template <class T>
void append_real(std::string& out, T x) {
  constexpr bool dbl = sizeof(T) == sizeof(double);
  constexpr int w = dbl ? 25 : 16;
  constexpr int d = dbl ? 17 : 9;
  constexpr int exp_digits = dbl ? 3 : 2;
  if (!std::isfinite(x)) return append_nonfinite(out, std::isnan(x), std::signbit(x), w);
  const int k = g_fixed_decimals(std::fabs(x), d);
  if (k >= 0) {
    const int blanks = exp_digits + 2;
    append_f(out, x, w - blanks, k);
    out.append(static_cast<std::size_t>(blanks), ' ');
    return;
  }
  // One digit before the point, d - 1 after it, and the exponent with its sign.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, d - 1);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  std::size_t epos = s.find('e');
  int e = 0;
  std::string_view es = s.substr(epos + 1);
  bool eneg = !es.empty() && es[0] == '-';
  if (!es.empty() && (es[0] == '+' || es[0] == '-')) es.remove_prefix(1);
  std::from_chars(es.data(), es.data() + es.size(), e);
  std::string field;
  if (std::signbit(x)) field.push_back('-');
  field.append(s.substr(0, epos));
  field.push_back('E');
  field.push_back(eneg ? '-' : '+');
  char eb[8];
  auto er = std::to_chars(eb, eb + sizeof eb, e);
  std::size_t elen = static_cast<std::size_t>(er.ptr - eb);
  if (elen < static_cast<std::size_t>(exp_digits)) field.append(static_cast<std::size_t>(exp_digits) - elen, '0');
  field.append(eb, elen);
  if (field.size() < static_cast<std::size_t>(w)) out.append(static_cast<std::size_t>(w) - field.size(), ' ');
  out.append(field);
}

}  // namespace

std::string list_record(const OutItems& items) {
  std::string out;
  bool prev_char = false;
  for (std::size_t n = 0; n < items.size(); ++n) {
    const OutItem& it = items[n];
    const bool is_char = it.kind == ItemKind::Char;
    // The record's leading blank, then one blank between items except between two texts.
    if (n == 0 || !(is_char && prev_char)) out.push_back(' ');
    switch (it.kind) {
      case ItemKind::Int: append_i(out, it.i, 11); break;
      case ItemKind::Real4: append_real(out, it.f); break;
      case ItemKind::Real8: append_real(out, it.d); break;
      case ItemKind::Logical: out.push_back(it.l ? 'T' : 'F'); break;
      case ItemKind::Char: out.append(it.s); break;
    }
    prev_char = is_char;
  }
  return out;
}

void write_list(std::ostream& os, const OutItems& items) {
  std::string rec = list_record(items);
  rec.push_back('\n');
  os.write(rec.data(), static_cast<std::streamsize>(rec.size()));
}

Status write_list_into(CharSpan dest, const OutItems& items) {
  std::string rec = list_record(items);
  if (rec.size() > dest.size()) return Status::error(iostat::end_of_record, "End of record");
  dest = std::string_view(rec);
  return {};
}

}  // namespace fio
