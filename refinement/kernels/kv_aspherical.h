// Aspherical magnetic form factors of polarised-neutron single-crystal data: the radial
// integrals of orbital densities (hydrogen-like, Slater, tabulated), the form factors of one p,
// d or f orbital, of an sp hybrid, of a multipole expansion and of a <j_l> sum, the dispatcher
// of an atom's model, the extinction of polarised intensities, the flipping-ratio kernel, and
// the real-space magnetization density of the same models written as a map.
//
// Derivative arrays of form factors have 64 elements, element e - 1 for atom slot e; the models
// write only slots 19 .. 64 (FF1 .. FF46). Wave numbers k are 4 pi sin(theta) / lambda in 1/A.
// Nothing here is re-entrant.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "refinement/state/kv_sfac.h"
#include "runtime/array.h"

namespace kv {

inline constexpr float Bohr_Radius = 0.52917725f;     // A
inline constexpr float Magnetic_Amplitude = 0.2696f;  // units of the magnetic scattering amplitude

// ---- radial integrals -----------------------------------------------------------------------

// <j_0>, <j_2>, .. <j_Lmax> of the normalised hydrogen-like density (n, l, Zeff) in J[0 ..
// Lmax/2] and their derivatives with respect to Zeff in dJ; every element of J and dJ is
// cleared first. l >= n or Zeff <= 0 stop the run.
void Hydrogen_Radial_Integrals(int32_t n, int32_t l, int32_t Lmax, float Zeff, float k, std::span<float> J,
                               std::span<float> dJ);
// The same for the Slater density (2 zeta)^(2n+3) / (2n+2)! r^(2n) exp(-2 zeta r), zeta in 1/A;
// dJ the derivatives with respect to zeta.
void Slater_Radial_Integrals(int32_t n, int32_t Lmax, float zeta, float k, std::span<float> J, std::span<float> dJ);
// J[0] = integral of R_n0(r; Zs) R_n1(r; Zp) j_1(kr) r^2 dr, dJ[0] = d/dZp, dJ[1] = d/dZs.
// n < 2 or a non-positive charge stop the run.
void Hydrogen_Sp_Cross_Integrals(int32_t n, float Zp, float Zs, float k, std::span<float> J, std::span<float> dJ);
// <j_0>, <j_2>, <j_4>, <j_6> of the Gaussian sums of form-factor record `record` of pattern
// Ipat at (sin theta / lambda)^2, in J[0 .. min(size, 4) - 1]; dJ all 0. A record outside
// 1..16 gives zeros.
void Tabulated_Radial_Integrals(int32_t Ipat, int32_t record, float Stl2, std::span<float> J, std::span<float> dJ);

// ---- form factors of one atom (before the factor 0.2696 unless said otherwise) ---------------

// One orbital of angular momentum 1, 2 or 3 ("DIPO", "QUAD", "HXAP") at the direction d of the
// scattering vector in the atom's local frame; f_im is 0. The phases are reduced modulo 360 in
// the parameter table.
void P_Orbital_FF(int32_t Ipat, int32_t atom, float Stl2, const std::array<float, 3>& d, float& f_re, float& f_im,
                  float* dRe, float* dIm);
void D_Orbital_FF(int32_t Ipat, int32_t atom, float Stl2, const std::array<float, 3>& d, float& f_re, float& f_im,
                  float* dRe, float* dIm);
void F_Orbital_FF(int32_t Ipat, int32_t atom, float Stl2, const std::array<float, 3>& d, float& f_re, float& f_im,
                  float* dRe, float* dIm);
// The Gaunt integral over the sphere of harmonics i and j of an orbital of order l (1..3; in
// the order of its parameters, from 0: (l, l, +), (l, l, -), (l, l-1, +), .. (l, 0, +)) with the
// density harmonic (L, M, t), t 1 cosine type, -1 sine type; 0 outside the table.
float orbital_gaunt(int32_t l, int32_t i, int32_t j, int32_t L, int32_t M, int32_t t);
// The sp hybrid ("DISP"): the p part as a p orbital, the s part, and the s-p cross term in f_im.
void Sp_Hybrid_Form_Factor(int32_t atom, float Stl2, const std::array<float, 3>& d, float& f_re, float& f_im,
                           float* dRe, float* dIm);
// The multipole expansion ("MULT") with Slater radial functions, Zed in inverse Bohr radii.
void Multipole_Expansion_FF(int32_t atom, float Stl2, const std::array<float, 3>& d, float& f_re, float& f_im,
                            float* dRe, float* dIm);
// The <j_l> sum ("MPOL") of record `record` of pattern Ipat, times 0.2696; f_im 0.
void Expsum_Form_Factor(int32_t Ipat, int32_t record, int32_t atom, float Stl2, float& f, float& f_im, float* dRe,
                        float* dIm);
// The model of the atom's Typ ("DIPO", "QUAD", "HXAP", "DISP", "MULT"), times 0.2696; any
// other Typ leaves the caller's f times 0.2696. Derivative arrays are cleared first; slots
// 19..32 without a parameter number are cleared after the model.
void Multipole_Terms(int32_t Ipat, int32_t atom, float Stl2, const std::array<float, 3>& d, float& f_re,
                     float& f_im, float* dRe, float* dIm);
void Multipole_Terms_Entry(int32_t Ipat, int32_t atom, float Stl2, const std::array<float, 3>& d, float& f_re,
                           float& f_im, float* dRe, float* dIm);

// ---- polarised single-crystal data --------------------------------------------------------------

// Extinction factors of I+, I- and the spin-flip intensity of a flipping-ratio reflection by
// the phase's model (1-4), with their derivatives by extinction parameter (6 each) and by the
// scaled magnetic structure factor (dF: y+ by A_M, B_M; y- by A_M, B_M; y_s by A_M, B_M).
void Polarised_Extinction(int32_t Ipat, int32_t Iref, int32_t Iph, const HklReal3& h, float Stl2, float AN,
                          float BN, float AM, float BM, float& yp, float& ym, float& ys, std::array<float, 6>& dYp,
                          std::array<float, 6>& dYm, std::array<float, 6>& dYs, std::array<float, 6>& dF);
// The flipping ratio R = I+/I- of a reflection of a job +-10 phase from its nuclear and
// aspherical magnetic structure factors; writes GGI, CCI, ASFA, BSFA (times Cen), |F_M|^2 in the
// magnetic part, FHASEN when asked, and the derivatives of R (scale, extinction, form-factor
// parameters) times each multiplier.
void Aspherical_Sfac(const KernelCall& call, float& R, const SfacOptions& options = {});

// ---- magnetization density ----------------------------------------------------------------------

// The normalised hydrogen-like radial function R_nl(r) of charge Z at r (A), in A^(-3/2).
float Hydrogen_Radial(int32_t l, int32_t n, float Z, float r);
// The grid limits along a, b, c: (min, max) each.
using GridLimits = std::array<float, 6>;
// Add the density of global atom `atom` of phase Iph to the grid's periodic points (1..N-1 per
// axis), the grid spanning the limits inclusively.
void P_Orbital_Density(int32_t Iph, int32_t atom, const GridLimits& lim, fio::Array<float, 3>& grid);
void D_Orbital_Density(int32_t Iph, int32_t atom, const GridLimits& lim, fio::Array<float, 3>& grid);
void F_Orbital_Density(int32_t Iph, int32_t atom, const GridLimits& lim, fio::Array<float, 3>& grid);
void SP_Hybrid_Density(int32_t Iph, int32_t atom, const GridLimits& lim, fio::Array<float, 3>& grid);
void Multipole_Density(int32_t Iph, int32_t atom, const GridLimits& lim, fio::Array<float, 3>& grid);
// The magnetization-density map of phase Iph (atoms Iat0 + 1 .. Iat0 + Nat) over the unit
// cell: job code + "_dens_" + phase + ".bin" and ".vts". Without a grid its counts follow the
// cell (5 points per A, 32 to 61). A file that cannot be written is reported (message line,
// stop box) and no partial file is left.
void Write_Density_Map(int32_t Iph, int32_t Iat0, int32_t Nat,
                       std::optional<std::array<int32_t, 3>> grid = std::nullopt);

}  // namespace kv
