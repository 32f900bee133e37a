// The angular functions of the Becker-Coppens extinction model and the intensity factor of an
// integrated powder cluster, and the rules by which a reflection-line format is counted and
// extended.
#include <cmath>
#include <string>

#include "refinement/integrated/kv_integrated_file.h"
#include "runtime/list.h"

namespace kv {

float Becker_Coppens_Gauss_A(float x) { return 0.58f + 0.48f * x + 0.24f * x * x; }
float Becker_Coppens_Gauss_B(float x) { return 0.02f - 0.025f * x; }
float Becker_Coppens_Lorentz_A(float x) { return 0.025f + 0.285f * x; }
float Becker_Coppens_Lorentz_B(float x) {
  if (x > 0.0f) {
    const float t = 0.75f - x;
    return 0.15f - 0.2f * t * t;
  }
  return -0.45f * x;
}

void Powder_LPA_Factor(int32_t Jtyp, float cos2m, float K, float muR, float q, float cth, float& factor) {
  const float absorption = std::exp(-(1.7133f - 0.0368f * q) * muR + (0.0927f + 0.375f * q) * muR * muR);
  factor = absorption / (2.0f * q * cth);
  if (Jtyp == 0 || Jtyp == 2) {
    const float c = 1.0f - 2.0f * q;  // cos 2theta
    factor *= K > 0.0f ? (1.0f - K) + K * c * c : 1.0f + cos2m * c * c;
  }
}

int32_t int_format_real_fields(std::string_view fmt) {
  int32_t count = 0;
  const std::size_t n = fmt.size();
  for (std::size_t j = 1; j + 1 < n; ++j) {  // from the second to the last but one character
    if (fmt[j] != 'f' && fmt[j] != 'F') continue;
    const std::size_t comma = fmt.substr(0, j).rfind(',');
    if (comma != std::string_view::npos && comma + 1 == j) {
      ++count;
      continue;
    }
    const std::string_view repeat = comma == std::string_view::npos ? fmt.substr(0, j) : fmt.substr(comma + 1, j - comma - 1);
    int32_t r = 0;
    count += fio::read_list(repeat, r).ok() ? r : 1;
  }
  return count;
}

std::string int_extended_format(std::string_view fmt, int32_t missing) {
  if (missing <= 0) return std::string(fmt);
  const std::size_t close = fmt.rfind(')');
  std::string out(fmt.substr(0, close == std::string_view::npos ? fmt.size() : close));
  out += ',';
  out += char('0' + missing % 10);
  out += "f8.0)";
  return out;
}

}  // namespace kv
