// Automatic numbering of the refinement codes: bare multipliers take the numbers no slot uses
// (smallest first) or new ones above the highest, then the numbers above the refined count move
// into the holes left, so that the numbers in use are exactly 1 .. Refined_Count. One pass over
// the slots counts the numbers, one gives the bare codes theirs, one moves the high numbers.
#include <cmath>
#include <vector>

#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/codes/kv_code_families.h"
#include "refinement/state/kv_codes.h"

namespace kv {

namespace {

bool is_bare(float mult, int32_t number) { return number == 0 && std::fabs(mult) > 0.001f; }

struct NumberUse {
  std::vector<int32_t> free;  // numbers 1..h no slot uses, increasing
  int32_t used = 0;           // numbers 1..h in use
  int32_t bare = 0;           // bare slots
};

NumberUse count_numbers(int32_t h) {
  std::vector<char> in_use(std::size_t(h) + 1, 0);
  NumberUse u;
  for_each_code_slot([&](float& code, float&, int32_t& number) {
    if (number >= 1 && number <= h) in_use[std::size_t(number)] = 1;
    if (is_bare(code, number)) ++u.bare;
  });
  for (int32_t n = 1; n <= h; ++n) {
    if (in_use[std::size_t(n)]) ++u.used;
    else u.free.push_back(n);
  }
  return u;
}

// The bare code (in numbering order) that is the k-th to be numbered.
float bare_code_at(int32_t k) {
  float found = 0;
  int32_t seen = 0;
  for_each_code_slot([&](float& code, float&, int32_t& number) {
    if (is_bare(code, number) && ++seen == k) found = code;
  });
  return found;
}

// Old number -> free number for the numbers above the refined count, from the highest down.
std::vector<int32_t> compaction_map(int32_t h, int32_t refined, const std::vector<int32_t>& free, std::size_t next) {
  std::vector<char> in_use(std::size_t(h) + 1, 0);
  for_each_code_slot([&](float&, float&, int32_t& number) {
    if (number > refined && number <= h) in_use[std::size_t(number)] = 1;
  });
  std::vector<int32_t> to(std::size_t(h) + 1, 0);
  for (int32_t n = h; n > refined && next < free.size(); --n)
    if (in_use[std::size_t(n)]) to[std::size_t(n)] = free[next++];
  return to;
}

}  // namespace

bool number_bare_codes(int32_t h) {
  NumberUse u = count_numbers(h);
  const int32_t free_count = int32_t(u.free.size());
  if (u.bare - free_count > dims().MaxPARAM - h) {
    report_code_error(bare_code_at(free_count + dims().MaxPARAM - h + 1));
    return false;
  }
  std::size_t next = 0;
  int32_t top = h, assigned = 0;
  auto& valx = arrays().VALX;
  for_each_code_slot([&](float& code, float& value, int32_t& number) {
    if (!is_bare(code, number)) return;
    if (std::fabs(code) > 1.001f) code = code < 0.0f ? -(std::fabs(code) - 1.0f) : code - 1.0f;
    number = next < u.free.size() ? u.free[next++] : ++top;
    valx(number) = value;
    ++assigned;
  });
  if (next >= u.free.size()) {
    codes().Refined_Count = top;
    return true;
  }
  const int32_t refined = u.used + assigned;
  codes().Refined_Count = refined;
  const std::vector<int32_t> to = compaction_map(h, refined, u.free, next);
  for_each_code_slot([&](float& code, float& value, int32_t& number) {
    if (number <= refined || number > h || to[std::size_t(number)] == 0) return;
    number = to[std::size_t(number)];
    if (code > 0.0f) valx(number) = value;
  });
  return true;
}

void Number_Bare_Codes(int32_t h) { number_bare_codes(h); }

}  // namespace kv
