// Detail of the phase-block writer: slot values and codes of a phase and pattern, the prepared
// Str and LorSiz columns, and the writers of a comment line with its slot pair.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_writer.h"

namespace kv::phase_write {

inline float value(int32_t p, int32_t s, int32_t k) { return params().Phase_Values(p, s, k); }
// The codeword the file carries for slot s.
inline float code(int32_t p, int32_t s, int32_t k) {
  return code_word(params().Phase_Codes(p, s, k), params().Phase_Numbers(p, s, k));
}
inline int32_t abs_jbt(int32_t p) { return ph(p).Jbt < 0 ? -ph(p).Jbt : ph(p).Jbt; }
inline bool integrated(int32_t p, int32_t k) {
  const int32_t irf = php(p, k).Irf;
  return irf == 4 || irf == -4 || runc().Cry == 4;
}
// The layout the whole-file writer chose (the title rule included).
inline bool single_layout() { return pcr_single_layout(); }

// Str1..Str3 of the scale line: slots 18-20 when Str is 0 or 3, or 1 with Strain_Model 0,
// else zeros; LorSiz: slot 51 when Size_Model is -1..14 or -10 and below, else zero.
struct PreparedColumns {
  float str[3] = {0, 0, 0}, str_code[3] = {0, 0, 0};
  float lorsiz = 0, lorsiz_code = 0;
};
PreparedColumns prepared_columns(int32_t p, int32_t k);

// The values of the slots in one statement with fmt_values, then their codes with fmt_codes.
void slot_pair(PcrOutput& out, int32_t p, int32_t k, std::initializer_list<int32_t> slots,
               std::string_view fmt_values, std::string_view fmt_codes);
// The same for slots first .. first + n - 1.
void slot_run(PcrOutput& out, int32_t p, int32_t k, int32_t first, int32_t n, std::string_view fmt_values,
              std::string_view fmt_codes);

// The constant-wavelength cell pair (also used by the other layouts).
void write_cell_pair(PcrOutput& out, int32_t p, int32_t k);

}  // namespace kv::phase_write
