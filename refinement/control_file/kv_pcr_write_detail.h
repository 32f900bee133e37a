// Helpers shared by the sources of the control-file writer: the written copy of signed
// values, global slots with their codewords, and the count refusal text.
#pragma once

#include <cstdint>
#include <string>

#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"

namespace kv {
class PcrOutput;
}

namespace kv::pcr_write {

// Nba as the file gives it: negative again when it was read negative.
inline int32_t signed_nba(int32_t p) { return pat(p).Bkg_Sign < 0 ? -pat(p).Nba : pat(p).Nba; }
// Value (kv::gv) and codeword of global slot s of pattern p.
using kv::gv;
inline float gc(int32_t s, int32_t p) {
  return code_word(params().Global_Codes(s, p), params().Global_Numbers(s, p));
}
// "<n> (maximum <max>)" for a count refused.
inline std::string count_text(int32_t n, int32_t max) {
  return std::to_string(n) + " (maximum " + std::to_string(max) + ")";
}
// The VARY line block ("!" then the line) and the FIX line (alone) of pattern p, when stored.
void write_vary_block(PcrOutput& out, int32_t p);
void write_fix_line(PcrOutput& out, int32_t p);

}  // namespace kv::pcr_write
