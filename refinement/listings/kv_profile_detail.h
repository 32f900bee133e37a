// Pieces shared by the blocks of the profile listing of one phase in one pattern.
#pragma once

#include <cstdint>
#include <string_view>

#include "refinement/listings/kv_listing_state.h"
#include "runtime/items.h"

namespace kv::profile_detail {

float& value(int32_t ph, int32_t k, int32_t p);
float& mult(int32_t ph, int32_t k, int32_t p);
int32_t number(int32_t ph, int32_t k, int32_t p);
// Halves the multiplier of slot k (a correction; it stays for the rest of the run).
void halve(int32_t ph, int32_t k, int32_t p);
// A range warning: shown to the user and written to the main listing whatever Out says.
void warn(std::string_view text);

// Value, shift and sigma of slot k of the phase in the pattern after this cycle's update.
struct ProfRef {
  int32_t ph = 0, p = 0;
  float v(int32_t k) const { return value(ph, k, p); }
  float s(int32_t k) const { return profile_listing().Prof_Shift(k); }
  float sd(int32_t k) const { return profile_listing().Prof_Sigma(k); }
};
void add_triplet(fio::Items& it, const ProfRef& r, int32_t k);
void add_pair(fio::Items& it, const ProfRef& r, int32_t k);

// Scale factors, domain fractions and extinction of an integrated-intensity phase.
void write_integrated_main(const ProfRef& r, int32_t ph, int32_t p);
void write_integrated_summary(const ProfRef& r, int32_t ph, int32_t p, bool rpa);
// The propagation vectors: main listing (when out), summary and VECK records.
void write_vectors_main(int32_t ph, bool out);
void write_vectors_summary(int32_t ph, bool rpa);
// The hkl-dependent peak shifts (Sol not 0).
void write_hkl_shifts(const ProfRef& r, int32_t ph, int32_t p, bool out, bool final, bool rpa);
// Strain and size models and the special reflections.
void write_strain_size(const ProfRef& r, int32_t ph, int32_t p, bool out, bool final, bool rpa);

}  // namespace kv::profile_detail
