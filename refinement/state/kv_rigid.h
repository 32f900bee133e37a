// State of the rigid bodies of job-4 phases: the groups with their orientation, centre of
// mass and TLS tensors, the per-atom placement results, the Z-matrix group list, the set-up
// flags of each phase and cycle, and the refinement program's own molecule records (MOLEC)
// through which Z-matrix groups are converted. Prog_Molecule_Record is not the library's
// Molecule_Record: it has no codes, no neighbour lists and a shorter listing.
//
// Angles are radians in the groups and the per-atom arrays, degrees in the molecule records.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "refinement/state/kv_limits.h"
#include "runtime/array.h"
#include "runtime/fstr.h"

namespace kv {

inline constexpr int32_t RB_MAX_GROUPS = 90;   // groups of all phases of a run
inline constexpr int32_t RB_MAX_ZGROUPS = 96;  // entries of the Z-matrix group list
inline constexpr int32_t RB_MAX_ATOMS = 832;   // per-atom entries
inline constexpr int32_t RB_MAX_MOLEC = 90;    // MOLEC slots
// TLS parameters of a phase are the phase slots TLS_FIRST_PAR + 1 .. + 21 of the first TLS
// group, 21 further ones for each later TLS group.
inline constexpr int32_t TLS_FIRST_PAR = 97;
inline constexpr int32_t TLS_PARS = 21;

// One rigid-body group.
struct Rigid_Body_Group {
  fio::FStr<2> label;              // prefix of the group's atom labels
  int32_t option = 0;              // 1..5 with its sign (negative: listed in detail)
  int32_t ipg = 0;                 // the two decimal digits of P6 (1: centre of mass)
  int32_t ref_group = 0;           // satellites: the reference group
  int32_t ref_atom1 = 0, ref_atom2 = 0;  // satellites: reference atoms (0: none)
  fio::Vec3<float> ref_pos1{}, ref_pos2{};  // their fractional positions
  float theta = 0, phi = 0, chi = 0;        // orientation (radians)
  fio::Vec3<float> centre{};                // fractional origin of the group
  fio::Mat3<float> rot_zy{};                // Rz(phi) Ry(theta)
  fio::Mat3<float> rot_z{};                 // Rz(chi)
  fio::Mat3<float> rot{};                   // R = Rz(phi) Ry(theta) Rz(chi)
  fio::Mat3<float> d_rot_theta{}, d_rot_phi{}, d_rot_chi{};  // dR / d angle
  float mass = 0;                           // mass accumulated for the centre of mass
  fio::Vec3<float> com{};                   // centre of mass, Cartesian, relative to centre
  int32_t tls = 0;                          // 1 for a TLS group
  // T11 T22 T33 T12 T13 T23 (A^2); L11 L22 L33 L12 L13 L23 (rad^2);
  // S11 S22 S33 S12 S13 S23 S21 S31 S32 (rad A), S22 = -(S11 + S33).
  std::array<float, 6> t{}, l{};
  std::array<float, 9> s{};
  int32_t tls_base = 0;   // its TLS parameters are phase slots tls_base + 1 .. + 21
  int32_t first_atom = 0; // atom number of its first atom
};

// The refinement program's molecule record.
struct Prog_Molecule_Record {
  fio::FStr<80> name;
  int32_t atom_count = 0;
  bool has_euler_matrix = false;
  bool has_connectivity = false;
  fio::FStr<1> coordinate_type;   // C Cartesian, F fractional, S spherical, Z Z-matrix
  fio::FStr<3> thermal_type;      // "T", "L", "S" at positions 1-3 announce the tensors; ISO
  fio::Vec3<float> centre{};      // fractional origin of the molecule in the cell
  fio::Vec3<float> orientation{}; // PHI, THE, CHI in degrees
  std::array<float, 6> t_tensor{}, l_tensor{};
  fio::Mat3<float> s_tensor{};    // S(i, j), stored by columns
  fio::Mat3<float> euler_matrix{};  // molecule frame -> cell's Cartesian frame, by columns
  // Per-atom arrays, index 0 is atom 1; empty when not allocated.
  std::vector<fio::FStr<6>> labels;
  std::vector<fio::FStr<4>> symbols;           // "ZE": left out of the geometrical centre
  std::vector<fio::Vec3<float>> coords;        // by coordinate_type; Z-matrix: d, angle, torsion (deg)
  std::vector<float> biso, occ;
  std::vector<std::array<int32_t, 3>> connectivity;  // N1 bonded, N2 angle, N3 torsion; 0 none
};

// The error state of the molecule operations (cleared at the start of each operation).
struct ProgMoleculeErrorState {
  bool flag = false;
  fio::FStr<132> message;
};

struct RigidState {
  // ---- groups (rebuilt at each set-up) ----
  Vec<Rigid_Body_Group, RB_MAX_GROUPS> RB_Groups;  // Rigid_Body_Group(g)
  int32_t NGRP = 0;                   // running group count
  Vec<int32_t, NPHT> NGR_PHASE;       // groups of all phases up to and including a phase
  Vec<int32_t, NPHT> NGRZ;            // Z-matrix groups of a phase
  Vec<int32_t, RB_MAX_ZGROUPS> GRP_FIRST, GRP_NATOM;  // Z-matrix groups over all phases
  // ---- per atom ----
  Vec<float, RB_MAX_ATOMS> RB_R, RB_THETA, RB_PHI;  // spherical internal coordinates (rad)
  // Cartesian position relative to the group origin after rotation; free atoms: in the cell.
  Vec<fio::Vec3<float>, RB_MAX_ATOMS> RB_XROT;
  Vec<fio::FStr<2>, RB_MAX_ATOMS> GRP_PREFIX;
  Vec<int32_t, RB_MAX_ATOMS> GRP_LABNUM;
  Vec<int32_t, RB_MAX_ATOMS> RB_ATOM_GROUP;  // the atom's group, 0 for a free atom
  Vec<float, RB_MAX_ATOMS> RB_ATOM_MASS;     // mass it added to a centre of mass (0: none)
  // ---- flags ----
  Vec<int32_t, NPHT> RB_SET;     // 1 once the phase is set up in the current cycle
  int32_t RB_CYCLE = 0;          // the cycle the flags belong to
  Vec<bool, NPHT> ORT_DONE;      // the phase's .ort file has been written in this run
  bool Banner_Done = false;      // the set-up banner has been written in this run
  bool UIJ_CONVERTED = false;    // some free atom had its Uij turned into betas
  // The stamp of the last set-up, unique in the program (runs included), so the kernels know
  // when what they took from a set-up is stale.
  int64_t Setup_Serial = 0;
  // ---- molecules ----
  std::array<Prog_Molecule_Record, RB_MAX_MOLEC> MOLEC;  // slot k: Z-matrix group k
  ProgMoleculeErrorState Prog_Molecule_Error;

  void reset() { reset_record(*this); }
};
RigidState& rigid();

inline Rigid_Body_Group& rb_group(int32_t g) { return rigid().RB_Groups(g); }

}  // namespace kv
