// The per-cycle results listing: after the normal equations of a cycle are solved it applies
// the shifts to every atom, global and background quantity (one update step for all of
// them), records the value, shift and sigma of each refined parameter, and writes the main
// listing (.out), the summary (.sum) and the refined-parameters file (.rpa). Also the limits
// on parameter shifts and the eigen-analysis of a displacement tensor.
#pragma once

#include <cstdint>
#include <span>

namespace kv {

// Status of the final pass of the cycles (convergence reached).
inline constexpr int32_t Converged_Status = 123;

// The results of cycle `cycle`; status 123 when the cycle driver found convergence.
void Write_Refinement_Results(int32_t cycle, int32_t status);

// ---- the update step ------------------------------------------------------------------------

// Updates one refinable quantity listed under slot k, tied to parameter p (0: not refined)
// with multiplier m, relaxed by R: sigma |m sqrt|RJAC(p,p)||, shift R m VX(p), applied within
// the parameter's limits when limits are in force, recorded in VALX, DVX, SVALX by the first
// quantity with a positive multiplier; Cur_Shift(k) and Cur_Sigma(k) receive what the block
// prints (the sigma capped at 0.999999 when cap is true). A guard above 0 sets shift and
// sigma to 0 when |shift| exceeds it, and the call returns true.
bool update_quantity(float& value, int32_t p, float m, float R, int32_t k, bool cap, float guard = 0.0f);
// The same step for a listing with work arrays of its own (the magnetic and profile
// listings): the listed shift and sigma go to shift_out and sigma_out.
bool update_quantity_into(float& value, int32_t p, float m, float R, float& shift_out, float& sigma_out, bool cap,
                          float guard = 0.0f);

// ---- parameter limits ---------------------------------------------------------------------------

// Applies shift d (already relaxed and multiplied) of a quantity with multiplier m driven by
// parameter p: freely without a limits line; the stored shift SHF(p) times m once p was
// handled this cycle; else clamped into [VLIM1(p), VLIM2(p)] (strict comparisons), with the
// clamp noted in JPOUT(++count) as -p (lower) or p (upper).
void Apply_Limited_Shift(float& value, float d, float m, int32_t p, int32_t& count);
inline void Apply_Shift_Limits(float& value, float d, float m, int32_t p, int32_t& count) {
  Apply_Limited_Shift(value, d, m, p, count);
}
// The warning naming the clamped parameters and their limits: main listing, and the summary
// when final.
void Check_Param_Limits(bool final, int32_t count, int32_t np);

// ---- displacement tensor ----------------------------------------------------------------------

// Eigenvalues and eigenvectors of U = M B M^T (M the phase's Cr_Orth_cel, B = beta / 2 pi^2)
// of six betas x 10000 (11, 22, 33, 12, 13, 23), with Uequiv, Bequiv and, for a positive
// definite tensor, the r.m.s. displacements and the angles of the axes with A, B, C; to the
// main listing.
void Write_U_Eigen(int32_t phase, std::span<const float, 6> beta);

}  // namespace kv
