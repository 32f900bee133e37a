// The VARY and FIX lines of a pattern, kept as read, and the code effects of their keywords
// that the coefficient readers apply right after their lines.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_pcr_reader_detail.h"

namespace kv {

namespace {

constexpr float Zero_Code = 0.001f;

// Comment lines are consumed; the first other line is kept when it holds the keyword, else
// given back. An end of file ends the lines quietly: the next typed line reports it.
void optional_line(std::string_view keyword, fio::FStr<512>& line, bool& flag) {
  PcrLine text;
  if (!pcr_text_line(text, PcrSkip::Bang)) return;
  if (!has_keyword(text.view(), keyword)) {
    pcr_give_back();
    return;
  }
  line = text.view();
  flag = true;
}

}  // namespace

void Read_Vary_Fix_Lines(int32_t n) {
  Pattern_Controls& c = pat(n);
  optional_line("VARY", c.Vary_Line, c.Vary_Flag);
  optional_line("FIX", c.Fix_Line, c.Fix_Flag);
}

namespace pcr {

void refine_where_zero(float& code) {
  if (std::abs(code) < Zero_Code) code = 1.0f;
}

bool vary_has(int32_t p, std::string_view keyword) {
  const Pattern_Controls& c = pat(p);
  return c.Vary_Flag && has_keyword(c.Vary_Line.view(), keyword);
}
bool fix_has(int32_t p, std::string_view keyword) {
  const Pattern_Controls& c = pat(p);
  return c.Fix_Flag && has_keyword(c.Fix_Line.view(), keyword);
}

void vary_fix_keys(int32_t p, std::initializer_list<std::string_view> keys, int32_t first, int32_t last) {
  if (last == INT32_MIN) last = first;
  bool vary = false, fix = false;
  for (std::string_view k : keys) {
    vary = vary || vary_has(p, k);
    fix = fix || fix_has(p, k);
  }
  if (vary)
    for (int32_t j = first; j <= last; ++j) refine_where_zero(coeff_code(j, p));
  if (fix)
    for (int32_t j = first; j <= last; ++j) coeff_code(j, p) = 0.0f;
}

bool keyword_count(int32_t p, bool vary, std::string_view keyword, int32_t lo, int32_t hi, int32_t& n) {
  const Pattern_Controls& c = pat(p);
  if (!(vary ? c.Vary_Flag : c.Fix_Flag)) return false;
  int32_t v = 0;
  if (!keyword_number((vary ? c.Vary_Line : c.Fix_Line).view(), keyword, v)) return false;
  n = std::clamp(v, lo, hi);
  return true;
}

std::string i3(int32_t v) { return pcr_int(v, 3); }
std::string i4(int32_t v) { return pcr_int(v, 4); }

ReadingState& reading() {
  static ReadingState r;
  return r;
}

}  // namespace pcr

}  // namespace kv
