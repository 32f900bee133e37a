// Where the integrated blocks and their half-wavelength companions lie in a pattern's
// reflection arrays, the indices of a row, the scale and domain slots of a phase, and the
// warnings of the integrated-data routines said once per run.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "refinement/integrated/kv_sxtal.h"
#include "refinement/integrated/kv_sxtal_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/run/kv_listing_line.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"
#include "runtime/registered_record.h"

namespace kv::sxtal_detail {

const fio::Registered_Record<SxtalRunState> sxtal_run_record{"kv::sxtal_run", fio::State_Scope::Run};

SxtalRunState& sxtal_run() { return sxtal_run_record(); }

namespace {

// Limits loops over the phases to the range the tables hold; a negative count gives no phases.
int32_t phase_count() { return std::clamp(runc().Nph, 0, NPHT); }
}  // namespace

// Cry equal to 4 makes every phase integrated, whatever its own Irf.
bool integrated_phase(int32_t ipatt, int32_t iph) { return std::abs(php(iph, ipatt).Irf) == 4 || runc().Cry == 4; }

// Sums over all phases without testing integrated_phase, in step with PhaseBlock, which counts the
// same way.
int32_t integrated_rows(int32_t ipatt) {
  int32_t s = 0;
  for (int32_t k = 1; k <= phase_count(); ++k) s += NREF_Int(k, ipatt);
  return s;
}

// Blocks fill the arrays from the top down, phase 1 highest. With MaxREFLX 1000 and 100 and 50
// reflections, phase 1 has rows 901 to 1000 and phase 2 rows 851 to 900. An empty phase gets last
// = first - 1, so loops over it do nothing.
Block PhaseBlock(int32_t ipatt, int32_t iph) {
  int32_t s = 0;
  for (int32_t k = 1; k <= iph; ++k) s += NREF_Int(k, ipatt);
  const int32_t base = std::max(0, dims().MaxREFLX - s);
  return {base + 1, base + NREF_Int(iph, ipatt)};
}

// A refined coefficient counts even at value 0, since its derivative needs the companion's
// intensity to move it away from 0.
bool half_lambda_active(int32_t ipatt, int32_t iph) {
  return params().Phase_Numbers(iph, PS_Half_Lambda, ipatt) != 0 ||
         params().Phase_Values(iph, PS_Half_Lambda, ipatt) > 1.0e-4f;
}

// Gives the counter the walk has reached when it enters phase iph. The tests must stay those of
// the walk, or companions would be looked up in the wrong slots.
int32_t companions_before(int32_t ipatt, int32_t iph) {
  int32_t c = 0;
  for (int32_t k = 1; k < iph; ++k) {
    if (!integrated_phase(ipatt, k) || !half_lambda_active(ipatt, k)) continue;
    const Block b = PhaseBlock(ipatt, k);
    for (int32_t r = b.last; r >= b.first; --r)
      if (arrays().IWW(r, ipatt) != 0) ++c;
  }
  return c;
}

int32_t companion_slot(int32_t ipatt, int32_t S, int32_t c) {
  const int32_t row = companion_row(S, c);
  // A slot below 1 or among the pattern's own rows would let a companion's FF and CORR overwrite a
  // reflection, so the run stops instead.
  if (row < 1 || row <= rows_of_pattern(ipatt)) {
    Write_Message_Value(" Too many reflections, more than :", dims().MaxREFLX, 0.0f, 1);
    stop_with_line(" Too many reflections ");
  }
  return row;
}

// Atoms of successive phases follow one another: with 5 and 3 atoms in the first two phases, phase
// 3 starts after 8.
int32_t atom_list_offset(int32_t iph) {
  int32_t n = 0;
  for (int32_t k = 1; k < iph; ++k) n += ph(k).Nat;
  return n;
}

// Returns (sin theta/lambda)^2 = 1/(4 d^2). The cross terms have no factor 2, so D, E and F must
// already include it. With A = 0.01, the reflection 2 0 0 gives 0.25 * 0.04 = 0.01.
float reflection_stl2(int32_t ipatt, int32_t iph, const HklReal3& h) {
  const fio::Array<float, 3>& v = params().Phase_Values;
  const float A = v(iph, PS_Cell_A, ipatt), B = v(iph, PS_Cell_B, ipatt), C = v(iph, PS_Cell_C, ipatt);
  const float D = v(iph, PS_Cell_D, ipatt), E = v(iph, PS_Cell_E, ipatt), F = v(iph, PS_Cell_F, ipatt);
  return 0.25f * (A * h[0] * h[0] + B * h[1] * h[1] + C * h[2] * h[2] + D * h[1] * h[2] + E * h[0] * h[2] +
                  F * h[0] * h[1]);
}

RowIndices indices_of_row(int32_t ipatt, int32_t iph, int32_t row) {
  const Refinement_Arrays& a = arrays();
  RowIndices x;
  x.hkl_int = irefs_hkl(a.IREFS(row, ipatt));
  const int32_t v = a.IHKL(row, ipatt);
  // A row with vector number 0 is a plain reflection: s cancels the vector, while k is still
  // raised to 1 to keep the lookup in range.
  const float s = v != 0 ? 1.0f : 0.0f;
  const int32_t k = std::clamp(std::max(v, 1), 1, N_EQ);
  for (int32_t c = 0; c < 3; ++c)
    x.hkl[std::size_t(c)] = float(x.hkl_int[std::size_t(c)]) + s * params().Kvec_Values(iph, k, c + 1);
  x.s2 = reflection_stl2(ipatt, iph, x.hkl);
  return x;
}

SlotParameter phase_slot_parameter(int32_t iph, int32_t slot, int32_t ipatt) {
  const Param_State& p = params();
  return {p.Phase_Values(iph, slot, ipatt), p.Phase_Numbers(iph, slot, ipatt), p.Phase_Codes(iph, slot, ipatt)};
}

DomainFractions domain_fractions_of(int32_t ipatt, int32_t iph) {
  DomainFractions d;
  d.N = std::clamp(ph(iph).N_Domains, 0, 24);
  // Fraction k sits one place further in the slot table, because place 1 belongs to the overall
  // scale.
  for (int32_t k = 1; k <= 23; ++k) d.f[std::size_t(k)] = phase_slot_parameter(iph, SCALE_SLOT[std::size_t(k + 1)], ipatt);
  if (d.N >= 1) {
    float sum = 0.0f;
    for (int32_t k = 1; k < d.N; ++k) sum += d.f[std::size_t(k)].value;
    // The last fraction is what remains, 0.2 after 0.5 and 0.3. Its number 0 marks it as not
    // refined itself; PhaseScale passes its derivative to the others with a minus sign.
    d.f[std::size_t(d.N)] = {1.0f - sum, 0, 0.0f};
  }
  return d;
}

void stop_with_line(std::string_view line) {
  listing_line(line);
  Write_Message_Line(line);
  Stop_Warning_Box(line, 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops the run
}

}  // namespace kv::sxtal_detail
