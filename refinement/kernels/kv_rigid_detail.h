// Helpers shared by the rigid-body set-up, its listing and the rigid-body kernels.
#pragma once

#include <initializer_list>
#include <string>

#include "refinement/kernels/kv_rigid_bodies.h"
#include "refinement/state/kv_params.h"

namespace kv {

// The .ort file of phase iph is written on unit Ort_Unit_Base + iph.
inline constexpr int32_t Ort_Unit_Base = 139;

// The listing of the groups of a phase after its set-up, with the conversion of free atoms'
// Uij into betas; listed is set when some group of the phase has a negative option.
void list_rigid_body_groups(int32_t iph, int32_t nat, int32_t iat0, bool listed);

namespace rigid_detail {

inline float& xl(int32_t a, int32_t k) { return params().Atom_Values(a, k); }

// A new set-up stamp: never repeated in the program, whatever runs were reset between.
inline int64_t next_setup_stamp() {
  static int64_t n = 0;
  return ++n;
}

// Writes the message lines, shows the box and ends the run.
[[noreturn]] void stop_run(std::initializer_list<std::string> lines, const std::string& box);

fio::Vec3<float> position(int32_t a);
void set_position(int32_t a, const fio::Vec3<float>& x);
// The trimmed label of atom a.
std::string lab(int32_t a);
void groups_before(int32_t iph, int32_t& groups, int32_t& zgroups);
void decode_p6(float& p6, int32_t& option, int32_t& digits);
void decode_p16(float p16, int32_t& atom1, int32_t& atom2);
bool internal_by_kind(int32_t a, int32_t kind, bool sa, float& r, float& t, float& p);
fio::Vec3<float> rotated(const Rigid_Body_Group& g, float r, float t, float f);

}  // namespace rigid_detail
}  // namespace kv
