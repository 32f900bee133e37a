// State of the structure-factor module: the scattering and magnetic species of every atom in
// every pattern, the prepared marks of the kernels, and the one signature that every
// structure-factor kernel has, with the table of kernels by phase job through which the
// profile paths, the integrated-data code and the searches reach them.
//
// None of it is re-entrant: the kernels share work storage and their calls never overlap.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "refinement/state/kv_limits.h"
#include "runtime/array.h"

namespace kv {

// ---- kernel state ------------------------------------------------------------------------------

// The share of one mode amplitude in the displaced position of an atom of a job +-6 phase:
// d(x, y, z) / d(amplitude), the sum of the amplitude's records for the atom.
struct ModePosTerm {
  int32_t Amplitude = 0;
  std::array<float, 3> D{};
};

// Particles of the object form factors: the atoms 1..100 by global index.
inline constexpr int32_t N_PARTICLES = 100;
// A particle set up in the cycle of Particle_Cycle: its slots 19..31 as they were at its first
// evaluation and its rotation R = Rz(Phi) Ry(Th.) Rz(Chi) (Rotation[i][j] is R(i+1, j+1)).
struct ParticleRecord {
  bool Ready = false;
  std::array<float, 13> Slots{};
  std::array<std::array<float, 3>, 3> Rotation{};
};

// The moment description of one atom for the magnetic kernels of moments and helices, in
// components along the unit vectors of the cell axes (Bohr magnetons): the real and imaginary
// vectors R and I, and for the moment slots 6..11 the derivatives (dR, dI) of both with
// respect to that slot (per degree for angles).
struct MomentVectors {
  std::array<float, 3> R{}, I{};
  std::array<std::array<float, 3>, 6> dR{}, dI{};
};

struct SfacState {
  // (atom, kind, pattern): kind 1 the scattering species (Atom_Species), kind 2 the magnetic
  // one (Atom_Mag_Species, Magnetic_FF_Number). k > 0 species k; -k a form-factor model
  // built on species k; 0 none (scattering factor 1).
  fio::Array<int32_t, 3> Atom_Species;
  // The displacive-mode positions of a phase are built (the other of the cycle's two rows of
  // prepared marks; the first is Mag_Setup_Done, kv_setup.h). The cycle driver, the defaults
  // and the annealing cost clear both.
  Vec<int32_t, NPHT> Mode_Pos_Ready;
  // The mode cache of the job +-6 phases, by global atom: the displaced positions (x, y, z)
  // and the amplitudes' shares in them. A phase's rebuild replaces only its own atoms'
  // entries, so the other phases' cache stays valid with their ready marks.
  Mat<float, NATS, 3> Mode_Positions;
  Vec<std::vector<ModePosTerm>, NATS> Mode_Pos_Deriv;
  // The particle cache: valid for the cycle counter Particle_Cycle (cycle().Icyc; the
  // annealing cost advances it per step), cleared when the counter differs.
  int32_t Particle_Cycle = -1;
  Vec<ParticleRecord, N_PARTICLES> Particles;

  // The magnetic kernels' prepared moments, per phase and pattern (each pattern's cell
  // lengths give its own vectors): ready while Mag_Vectors_Ready(ph, p) holds their kind (1
  // moment components, 2 helices), 0 when none is. The shared set-up
  // of a phase (magnetic_phase_setup, run when Mag_Setup_Done is clear) clears the phase's
  // row, so a kernel never takes vectors from before the mark was cleared. Moments(p) holds
  // every atom of the run by global index once pattern p has been used.
  Mat<int32_t, NPHT, NPATT> Mag_Vectors_Ready;
  Vec<std::vector<MomentVectors>, NPATT> Moments;
  // The cone axis of a job +-5 phase in fractional components and its derivatives with respect
  // to the first atom's Phi and Theta (per degree): (1..3, 4..6, 7..9, phase).
  Mat<float, 9, NPHT> Cone_Axis;

  SfacState();
  void reset();
};
SfacState& sfac();

inline int32_t& Atom_Species(int32_t i, int32_t p) { return sfac().Atom_Species(i, 1, p); }
inline int32_t& Atom_Mag_Species(int32_t i, int32_t p) { return sfac().Atom_Species(i, 2, p); }

// ---- the kernel signature ----------------------------------------------------------------------

// Miller indices as reals (plus or minus the propagation vector for a satellite).
using HklReal3 = std::array<float, 3>;

// The optional trailing arguments of a kernel call; the profile drivers pass none.
struct SfacOptions {
  // Chirality flag: only its presence counts (the structure of opposite chirality).
  bool Chirality = false;
  // Transformation D of a magnetic domain, by rows: D[k][i] is D(k+1, i+1).
  std::optional<std::array<std::array<int32_t, 3>, 3>> D;
  // With D: atom positions become D x + t.
  std::optional<std::array<float, 3>> t;
  // 'T': h becomes h D and the moments are left alone; any other letter (default 'N'): D acts
  // on the moments.
  std::optional<char> Option;
  // Propagation-vector number to use instead of IHKL(reflection, pattern).
  std::optional<int32_t> Kvec;
  // The integer indices h, k, l of the reflection (the job +-5 kernel's extra argument).
  std::optional<std::array<int32_t, 3>> Hkl_Int;
  // The first reflection of the caller's form-factor cache (the variants without derivatives).
  std::optional<int32_t> First_Reflection;
  // 0 a plain call, 1 one domain of a domain set (with D). A call in mode 1 adds the
  // derivatives of that domain's F2 unweighted: the caller weights them by the population.
  std::optional<int32_t> Mode;
};

// What every kernel is asked: the pattern, the reflection row, the phase, its operator count
// Nsym and atom count Nat, the atoms of the phases before it (Iat0), its centring flag Cen, the
// indices as reals and (sin theta / lambda)^2. A kernel body names the fields as the kernels
// always have: const auto& [Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, Hkl_Real, Stl2] = call.
struct KernelCall {
  int32_t pattern = 0, row = 0, phase = 0, nsym = 0, nat = 0, atom_offset = 0, cen = 0;
  HklReal3 hkl{};
  float s2 = 0;
};

// Every kernel: (the call, result F2, options). It may write ASFA, BSFA, FHASEN, Mhv and add
// its derivatives, times each parameter's multiplier, into DERIV.
using SfacKernel = void (*)(const KernelCall& call, float& F2, const SfacOptions& options);

// The kernels the choice by phase job reaches. An empty entry is a kernel this build does not
// have: a phase whose job needs it is refused at set-up (check_kernel_choice).
struct KernelTable {
  SfacKernel Sfac_Nuclear = nullptr;         // job 0, the nuclear part of +-10
  SfacKernel Sfac_Magnetic = nullptr;        // jobs +-1, +-10: moment components
  SfacKernel Sfac_Magnetic_Basis = nullptr;  // the same with Isy = -2: basis functions
  SfacKernel Sfac_Magnetic_Helix = nullptr;  // the same with Hel = 2
  SfacKernel Sfac_Rigid_Body = nullptr;      // job 4
  SfacKernel Sfac_Magnetic_Job5 = nullptr;   // jobs +-5 (takes Hkl_Int)
  SfacKernel Sfac_Job6 = nullptr;            // jobs +-6: displacive modes
  SfacKernel Sfac_Job15 = nullptr;           // jobs +-15: displacive modulations
};
// The program's table (program scope: reset_program_state restores the built-in kernels).
KernelTable& kernel_table();

}  // namespace kv
