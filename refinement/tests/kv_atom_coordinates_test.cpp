// The atom-coordinates file: positions of one atom against cctbx's expansion to P1
// (tools/gen_atm_positions.py), the header, the names and the reduction into the cell, the
// operator range of an atom, a multiple cell, the magnetic, moment and modulated records, and
// a file that cannot be opened.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/exports/kv_atom_coordinates.h"
#include "refinement/state/kv_params.h"
#include "refinement/tests/kv_scene_support.h"

namespace {

using kv_test::add_atom;
using kv_test::set_phase;
using kv_test::split_lines;

class AtomCoordinatesTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::front().File_Code(0) = "abc";
  }
  std::vector<std::string> write(int32_t p = 1, int32_t before = 0) {
    std::ostringstream out;
    EXPECT_TRUE(kv::Write_Atom_Coordinates(out, p, before));
    return split_lines(out.str());
  }
  kv_test::Temp_Dir dir_;
};

// Distance of two positions in the cell, coordinates near 0 and 1 counting as close.
float cell_distance(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  float d = 0;
  for (int32_t i = 0; i < 3; ++i) {
    const float t = std::abs(a[std::size_t(i)] - b[std::size_t(i)]);
    d = std::max(d, std::min(t, 1.0f - t));
  }
  return d;
}

TEST_F(AtomCoordinatesTest, Positions_Equal_The_Expansion_To_P1) {
  std::ifstream in(murv_test::data_path("atm_p1_positions.txt"));
  std::string head;
  int32_t cases = 0;
  while (std::getline(in, head)) {
    const std::size_t a = head.find('|'), b = head.rfind('|');
    const std::string group = head.substr(0, a);
    std::istringstream xs(head.substr(a + 1, b - a - 1));
    std::array<float, 3> x{};
    xs >> x[0] >> x[1] >> x[2];
    const int32_t count = std::stoi(head.substr(b + 1));
    std::vector<std::array<float, 3>> ref(static_cast<std::size_t>(count));
    for (auto& r : ref) in >> r[0] >> r[1] >> r[2];
    std::getline(in, head);
    SCOPED_TRACE(group + " " + std::to_string(x[0]) + " " + std::to_string(x[1]) + " " + std::to_string(x[2]));
    ++cases;
    kv::model().Phases.assign(kv::model().Phases.size(), kv::Phase_Controls{});
    set_phase(1, {"n", group, {5, 5, 5, 90, 90, 90}, ""});
    // An identity multiple cell: the centring and inversion copies are completed.
    kv::ph(1).Jdi = 2;
    for (int32_t i = 1; i <= 3; ++i) kv::ph(1).Trans_Matrix(i, i) = 1;
    add_atom(1, {"Oxygen", "O", x});
    const std::vector<std::string> v = write();
    ASSERT_EQ(int32_t(v.size()) - 3, count) << ::testing::PrintToString(v);
    if (count >= 100) {
      EXPECT_EQ(v[102].substr(0, 9), "Oxygen_1 ");  // Oxygen_100 cut to eight characters
    }
    for (std::size_t k = 3; k < v.size(); ++k) {
      std::istringstream r(v[k].substr(9));
      std::array<float, 3> y{};
      r >> y[0] >> y[1] >> y[2];
      for (float c : y) EXPECT_TRUE(c >= 0.0f && c < 0.99999f) << v[k];
      float best = 1;
      for (const auto& e : ref) best = std::min(best, cell_distance(y, e));
      EXPECT_LT(best, 2e-5f) << v[k];
    }
  }
  EXPECT_EQ(cases, 9);
}

TEST_F(AtomCoordinatesTest, Header_Names_Reduction_And_Operator_Range) {
  set_phase(1, {"n", "P 1", {5, 6, 7, 90, 95, 90}, ""});
  set_phase(2, {"n", "F m -3 m", {8, 8, 8, 90, 90, 90}, ""});
  kv::ph(2).Jdi = 3;
  add_atom(1, {"X", "C", {0, 0, 0}});
  add_atom(2, {"Fe1", "FE", {0.999995f, -0.25f, 0.5f}});
  kv::atom(2).In = 3, kv::atom(2).Fin = 2;  // an empty range writes nothing
  add_atom(2, {"Oxygen", "O", {0.1f, 0.2f, 0.36f}});
  const int32_t fe = add_atom(2, {"Fe2", "FE", {0.999995f, -0.25f, 0.5f}});
  kv::atom(fe).In = 1, kv::atom(fe).Fin = 1;  // the identity, then operator 1 again
  const std::vector<std::string> v = write(2, 1);
  // Centring copies are left out: 192 / 4 positions, and Fe2 once.
  ASSERT_EQ(v.size(), 3u + 48u + 1u);
  EXPECT_EQ(v[0], "TITLE  Atom coordinates of phase no:  2");
  EXPECT_EQ(v[1], "CELL    8.000000   8.000000   8.000000  90.000000  90.000000  90.000000");
  EXPECT_EQ(v[2], "SPGR F m -3 m            ");
  EXPECT_EQ(v[3], "Oxygen_1  0.10000 0.20000 0.36000");
  EXPECT_EQ(v[12].substr(0, 9), "Oxygen_1 ");  // Oxygen_10 cut to eight characters
  EXPECT_EQ(v.back(), "Fe2_1     0.00000 0.75000 0.50000");
}

TEST_F(AtomCoordinatesTest, Multiple_Cell_And_Run_File) {
  set_phase(1, {"n", "P -1", {5, 6, 7, 90, 95, 90}, ""});
  kv::Phase_Controls& f = kv::ph(1);
  f.Jdi = 2;
  // a' = 2a.
  f.Trans_Matrix(1, 1) = 2, f.Trans_Matrix(2, 2) = 1, f.Trans_Matrix(3, 3) = 1;
  add_atom(1, {"Ni", "NI", {0.2f, 0.3f, 0.4f}});
  kv::Write_Atom_Coordinates(1, 0);
  const std::vector<std::string> v = split_lines(kv_test::read_text("abc1.atm"));
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[3], "Ni_1      0.10000 0.30000 0.40000");
  EXPECT_EQ(v[4], "Ni_2      0.90000 0.70000 0.60000");
}

// A magnetic phase with the centre (the negated identity completes the list, moments turned by
// the magnetic matrix, phases MagPh + k.L + the operator's phase), a Jdi -1 phase (ATOM with
// its first MK_P, a further MK_P) and a modulated phase in a doubled cell, against the files of
// tools/gen_atm_moment_goldens.py. The completed list is the writer's own: the group record
// the later writers read is unchanged.
TEST_F(AtomCoordinatesTest, Magnetic_Moment_And_Modulated_Records) {
  set_phase(1, {"m", "P 1", {5, 5, 5, 90, 90, 90}, "", 1});
  kv::Phase_Controls& f1 = kv::ph(1);
  f1.Cen = 2;
  f1.Jdi = 3;
  kv_test::set_vectors(1, {{0.5f, 0, 0}, {0, 0, 0.25f}});
  f1.Vek_Used(1) = 1, f1.Vek_Used(2) = 1, f1.Dvek_Used(2) = 1;
  f1.Mag_Rot_Code(1, 1) = 2;  // -x,-y,z
  f1.Mag_Phase(1, 1) = 0.25f;
  const int32_t fe = add_atom(1, {"Fe1", "FE3", {0.1f, 0.2f, -0.3f}, "", 0, 1, 1,
                                  {{kv::AS_Biso, 0.5f}, {6, 1.5f}, {8, -2.0f}, {10, 0.5f}, {12, 0.1f},
                                   {kv::AS_Beta11, 0.001f}, {kv::AS_Beta22, 0.002f}, {kv::AS_Beta33, 0.003f}}});
  kv::params().Atom_Codes(fe, kv::AS_X) = 11, kv::params().Atom_Codes(fe, 6) = 21, kv::params().Atom_Codes(fe, 12) = 31;

  set_phase(2, {"m2", "P 1", {4, 4, 6, 90, 90, 120}, "", 1});
  kv::ph(2).Jdi = -1;
  kv_test::set_vectors(2, {{0, 0, 0}, {0.5f, 0.5f, 0}});
  add_atom(2, {"Mn1", "MN3", {0.25f, 0.5f, 0.75f}, "", 0, 0, 1, {{kv::AS_Biso, 0.4f}, {8, 3.0f}}});
  add_atom(2, {"Mn1", "MN3", {0.25f, 0.5f, 0.75f}, "", 0, 0, 2, {{6, 1.0f}, {10, 1.0f}, {12, 0.5f}}});

  set_phase(3, {"mod", "P 1", {3, 4, 5, 90, 90, 90}, "", 15});
  kv::Phase_Controls& f3 = kv::ph(3);
  f3.Jdi = 2;
  f3.Trans_Matrix(1, 1) = 2, f3.Trans_Matrix(2, 2) = 1, f3.Trans_Matrix(3, 3) = 1;
  kv_test::set_vectors(3, {{0.5f, 0, 0}});
  f3.Dvek_Used(1) = 1;
  const int32_t si = add_atom(3, {"Si1", "SI", {0.1f, 0.1f, 0.1f}, "", 0, 0, 0, {{kv::AS_Biso, 0.3f}}});
  kv::params().Atom_Codes(si, kv::AS_X) = 11;

  const murv::Space_Group before = f1.Phase_SpaceGroup;
  EXPECT_EQ(write(1, 0), split_lines(kv_test::read_text(murv_test::data_path("atm_magnetic.atm"))));
  EXPECT_EQ(f1.Phase_SpaceGroup.multiplicity, before.multiplicity);
  EXPECT_EQ(f1.Phase_SpaceGroup.ops.size(), before.ops.size());
  EXPECT_EQ(write(2, 1), split_lines(kv_test::read_text(murv_test::data_path("atm_moments.atm"))));
  EXPECT_EQ(write(3, 3), split_lines(kv_test::read_text(murv_test::data_path("atm_modulated.atm"))));

  // Vector numbers from 10 on keep all their digits.
  std::vector<std::array<float, 3>> ks(10, {0, 0, 0});
  ks[9] = {0.1f, 0.2f, 0.3f};
  int32_t k = 0;
  for (const auto& v : ks) {
    ++k;
    for (int32_t c = 0; c < 3; ++c) kv::params().Kvec_Values(2, k, c + 1) = v[std::size_t(c)];
  }
  kv::ph(2).Nvk = 10;
  const std::vector<std::string> v = write(2, 1);
  EXPECT_EQ(v[14].substr(0, 33), "Vk_10   0.10000  0.20000  0.30000");
}

// A file that cannot be created: the message names it and the run goes on.
TEST_F(AtomCoordinatesTest, Failed_Open_Leaves_The_Run_Going) {
  set_phase(1, {"n", "P 1", {5, 5, 5, 90, 90, 90}, ""});
  kv::ph(1).Jdi = 1;
  std::filesystem::create_directory("abc1.atm");
  kv::Write_Atom_Coordinates(1, 0);
  EXPECT_TRUE(std::filesystem::is_directory("abc1.atm"));
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find("abc1.atm"), std::string::npos) << lines().back();
}

}  // namespace
