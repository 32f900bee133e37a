// Pieces shared by the blocks of the per-cycle results listing.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv::listing_detail {

inline constexpr int32_t Unit_Rpa = 2;
inline constexpr double Deg_Per_Rad = 57.29577951308232;     // angles in degrees
inline constexpr double Mdeg_Per_Rad = 57295.77951308232;    // their sigmas in 1/1000 degree

// One write statement on a unit of the run; nothing when the unit is not open.
template <class... A>
void put(int32_t unit, std::string_view fmt, const A&... a) {
  if (fio::Unit* u = run_unit(unit)) fio::write(u->out(), fmt, a...);
}
template <class... A>
void out(std::string_view fmt, const A&... a) {
  put(Unit_Listing, fmt, a...);
}
template <class... A>
void sum(std::string_view fmt, const A&... a) {
  put(Unit_Summary, fmt, a...);
}
template <class... A>
void rpa(std::string_view fmt, const A&... a) {
  put(Unit_Rpa, fmt, a...);
}

// The integer form of a sigma in units of the last printed decimal: truncated toward zero
// (single precision as the value was computed).
inline int32_t sigma_int(float scaled) { return int32_t(scaled); }

// What the blocks of one phase need to know.
struct PhasePass {
  int32_t ph = 0, offset = 0;
  bool magnetic = false, structure = false, any_refined_pattern = false;
  bool out = false, final = false;
  int32_t rpa = 0;
};

void list_atom_block(const PhasePass& pp);
void write_wave_block(const PhasePass& pp);
void write_aniso_block(const PhasePass& pp);
void write_form_factor_block(const PhasePass& pp);
void write_restraint_summaries(int32_t ph, bool out, bool final);
void write_global_block(int32_t p, bool out, bool final, int32_t rpa);
void write_background_block(int32_t p, bool out, bool final, int32_t rpa);
void write_linear_restraints(bool out, bool final);
// The atom-block column headers of the main listing and the summary.
void write_atom_headers(const PhasePass& pp, bool main_listing);

}  // namespace kv::listing_detail
