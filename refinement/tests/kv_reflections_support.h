// Shared set-up of the reflection-list tests: a run of one pattern with the refinement arrays
// allocated for small dimensions, phases built from a Hall symbol and a cell (their metric
// coefficients in phase slots 6 to 11), and the stand-ins of the other modules' services.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/tests/kv_test_support.h"

namespace kv_test {

class ReflectionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::reset_reflection_services();
    kv::reflections().reset();
    kv::Dimensions& d = kv::dims();
    d.MaxREFLX = 4000;
    d.MaxPOINT = 6000;
    d.MaxPARAM = 40;
    d.MaxOVERL = 16;
    d.npatt = 1;
    kv::Allocate_Refinement_Arrays();
    kv::runc().Nph = 1;
    kv::Pattern_Controls& c = kv::pat(1);
    c.Lambda_Pair(1) = 1.5406f;
    c.Lambda_Weight(1) = 1.0f;
    c.Thmin = 1.0f;
    c.Thmax = 120.0f;
    c.Step = 0.05f;
    c.Wdt = 8.0f;
    for (int32_t ph = 1; ph <= kv::NPHT; ++ph) kv::params().Last_Slot(ph) = 97;
  }
  void TearDown() override {
    kv::reset_reflection_services();
    EngineTest::TearDown();
  }

  // Phase ph with the group of a Hall symbol (Isy 0: the record is used as it is), the cell
  // and its metric coefficients in pattern p. With hm, the Hall symbol (cctbx's, with a change
  // of basis where the setting is not cctbx's reference) must build the group of that
  // Hermann-Mauguin symbol, with its row's Laue class and point group.
  void set_phase(int32_t ph, const std::string& hall, const murv::Vec3f& len, const murv::Vec3f& ang,
                 int32_t p = 1, const std::string& hm = "") {
    kv::Phase_Controls& f = kv::ph(ph);
    murv::init_err_symm();
    murv::Set_SpaceGroup(hall, f.Phase_SpaceGroup, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(murv::symmetry_error.failed) << hall << ": " << murv::symmetry_error.text();
    if (!hm.empty()) {
      auto row = std::make_unique<murv::Space_Group>();
      murv::Set_SpaceGroup(hm, *row);
      ASSERT_FALSE(murv::symmetry_error.failed) << hm << ": " << murv::symmetry_error.text();
      EXPECT_EQ(f.Phase_SpaceGroup.multiplicity, row->multiplicity) << hall;
      EXPECT_EQ(f.Phase_SpaceGroup.laue_class.trim(), row->laue_class.trim()) << hall;
      EXPECT_EQ(f.Phase_SpaceGroup.point_group.trim(), row->point_group.trim()) << hall;
    }
    murv::set_crystal_cell(len, ang, f.Phase_Cell);
    set_metric(ph, p);
    kv::php(ph, p).Contrib = 1;
    kv::php(ph, p).Cell_Volume(1) = f.Phase_Cell.Vol_cel;
  }
  // Phase slots 6 to 11 from the cell: 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk.
  static void set_metric(int32_t ph, int32_t p) {
    const fio::Mat3f& g = kv::ph(ph).Phase_Cell.GR;
    auto& v = kv::params().Phase_Values;
    v(ph, kv::PS_Cell_A, p) = g(1, 1);
    v(ph, kv::PS_Cell_B, p) = g(2, 2);
    v(ph, kv::PS_Cell_C, p) = g(3, 3);
    v(ph, kv::PS_Cell_D, p) = 2.0f * g(2, 3);
    v(ph, kv::PS_Cell_E, p) = 2.0f * g(1, 3);
    v(ph, kv::PS_Cell_F, p) = 2.0f * g(1, 2);
  }
  static float& pv(int32_t ph, int32_t slot, int32_t p = 1) { return kv::params().Phase_Values(ph, slot, p); }
  static int32_t& pn(int32_t ph, int32_t slot, int32_t p = 1) { return kv::params().Phase_Numbers(ph, slot, p); }
  static float& gv(int32_t slot, int32_t p = 1) { return kv::params().Global_Values(slot, p); }
  static int32_t& gn(int32_t slot, int32_t p = 1) { return kv::params().Global_Numbers(slot, p); }
  static kv::Refinement_Arrays& A() { return kv::arrays(); }
};

}  // namespace kv_test
