// Shared set-up of the rigid-body tests: job-4 phases built atom by atom (labels, P6, the
// orientation, origin and internal coordinates by KIND), and helpers that turn a fractional
// position into a group's internal coordinates.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "murvlib/murv_geometry.h"
#include "murvlib/murv_math_3d.h"
#include "refinement/kernels/kv_rigid_bodies.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/tests/kv_sfac_support.h"

namespace kv_test {

using V3 = fio::Vec3<float>;

inline float& xl(int32_t a, int32_t k) { return kv::params().Atom_Values(a, k); }

// One atom of a job-4 phase as the control file gives it.
struct RigidGroupAtom {
  std::string label, type;
  float p6 = 0;                 // first atom of a group: option and digits
  V3 angles{};                  // THETA, PHI, CHI (radians) of a first atom
  V3 origin{};                  // X0, Y0, Z0 of a first atom
  V3 internal{};                // columns 9-11
  int32_t kind = 0;
  float biso = 0.5f, occ = 1.0f, p16 = 0;
  V3 x{};                       // columns 1-3 (free atoms, option 3)
  std::array<float, 6> beta{};  // free atoms: columns 9-14
};

// Atom i (numbered over all phases) from a description.
inline void put_atom(int32_t i, const RigidGroupAtom& r) {
  kv::atom(i).Atom_Label = r.label;
  kv::atom(i).Typ = r.type;
  kv::atom(i).Mag = r.kind;
  for (int32_t c = 1; c <= 16; ++c) xl(i, c) = 0.0f;
  xl(i, 1) = r.x[0], xl(i, 2) = r.x[1], xl(i, 3) = r.x[2];
  xl(i, 4) = r.biso, xl(i, 5) = r.occ, xl(i, 6) = r.p6;
  xl(i, 7) = r.angles[0], xl(i, 8) = r.angles[1], xl(i, 15) = r.angles[2];
  xl(i, 9) = r.internal[0], xl(i, 10) = r.internal[1], xl(i, 11) = r.internal[2];
  xl(i, 12) = r.origin[0], xl(i, 13) = r.origin[1], xl(i, 14) = r.origin[2];
  xl(i, 16) = r.p16;
  bool free_atom = r.label.find_first_of("0123456789") == std::string::npos;
  if (free_atom)
    for (int32_t m = 0; m < 6; ++m) xl(i, 9 + m) = r.beta[std::size_t(m)];
}

// The internal coordinates (by KIND) that put an atom at fractional x in a group with this
// origin and orientation (radians), on the phase's cell.
inline V3 internal_for(const murv::Crystal_Cell& cell, const V3& x, const V3& origin, const V3& angles,
                       int32_t kind) {
  const fio::Mat3f r = murv::Matrix_PhiTheChi(angles[1], angles[0], angles[2]);
  const V3 v = fio::transposed(r) * (cell.Cr_Orth_cel * (x - origin));
  V3 out = v;
  if (kind == 0) murv::get_spheric_coord_sp(v, out[0], out[1], out[2]);
  if (kind == 2) murv::get_cylindr_coord_sp(v, out[0], out[1], out[2]);
  return out;
}

// A recording sink that also keeps the message lines as the engine gave them.
class RawSink : public kv::RecordingSink {
 public:
  void message_line(std::string_view msg) override {
    raw.emplace_back(msg);
    RecordingSink::message_line(msg);
  }
  std::vector<std::string> raw;
};

// A rigid-body test: a clean run with small arrays, phase 1 of job 4, cycle 1, no .ort files.
class RigidTest : public SfacTest {
 protected:
  void SetUp() override {
    SfacTest::SetUp();
    raw_ = std::make_shared<RawSink>();
    sink_ = raw_;
    kv::bind_sink(raw_);
    kv::ph(1).Jbt = 4;
    kv::cycle().Icyc = 1;
    kv::runc().NCY = 3;
    kv::rigid().ORT_DONE.fill(true);
  }
  const std::vector<std::string>& raw() const { return raw_->raw; }
  std::shared_ptr<RawSink> raw_;
  static float rigid_f2(int32_t p, int32_t r, const std::array<float, 3>& h, float stl2, int32_t iph = 1,
                        int32_t iat0 = 0) {
    const kv::Phase_Controls& f = kv::ph(iph);
    float f2 = 0;
    kv::Sfac_Rigid_Body({p, r, iph, f.Nsym, f.Nat, iat0, f.Cen, h, stl2}, f2);
    return f2;
  }
};

}  // namespace kv_test
