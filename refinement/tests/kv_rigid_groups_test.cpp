// The rigid-body set-up: decodings of P6, P16 and labels, placement by every option, the stop
// texts, the mass table against periodictable, TLS tensors against mmtbx and betas against
// cctbx (tools/gen_rigid_fixtures.py), the Uij conversion of free atoms, the group listing,
// the Z-matrix groups with their listing, and the geometric factors of the derivatives
// against central differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "refinement/kernels/kv_rigid_bodies.h"
#include "refinement/kernels/kv_rigid_detail.h"
#include "refinement/run/kv_run.h"
#include "refinement/tests/kv_rigid_support.h"
#include "runtime/errors.h"

namespace {

using kv_test::RigidGroupAtom;
using kv_test::V3;
using kv_test::xl;

TEST(Rigid_Decoding, P6P16AndLabels) {
  struct P6 {
    float p6;
    int32_t option, digits;
    float after;
  };
  for (const P6& c : {P6{1.01f, 1, 1, 1.01f}, P6{-5.01f, -5, 1, -5.01f}, P6{2.03f, 2, 3, 2.03f},
                      P6{0.0f, 1, 0, 1.0f}, P6{2.60f, 3, 40, 2.60f}, P6{4.0f, 4, 0, 4.0f}}) {
    float p = c.p6;
    int32_t o = 0, d = 0;
    kv::rigid_detail::decode_p6(p, o, d);
    EXPECT_EQ(o, c.option) << c.p6;
    EXPECT_EQ(d, c.digits) << c.p6;
    EXPECT_EQ(p, c.after) << c.p6;
  }
  int32_t a1 = 0, a2 = 0;
  kv::rigid_detail::decode_p16(7.12f, a1, a2);
  EXPECT_EQ(a1, 7);
  EXPECT_EQ(a2, 12);
  kv::rigid_detail::decode_p16(7.0f, a1, a2);
  EXPECT_EQ(a1, 7);
  EXPECT_EQ(a2, 0);
  struct Lab {
    const char* label;
    const char* prefix;
    int32_t number;
  };
  for (const Lab& l : {Lab{"OW", "OW", 0}, Lab{"C1", "C ", 1}, Lab{"C12", "C ", 12}, Lab{"N3", "N ", 3},
                       Lab{"CA1", "CA", 1}, Lab{"O", "O ", 0}, Lab{"FE2A", "FE", 0}}) {
    fio::FStr<2> p;
    int32_t n = -1;
    kv::Split_Label(l.label, p, n);
    EXPECT_EQ(std::string(p.view()), l.prefix) << l.label;
    EXPECT_EQ(n, l.number) << l.label;
  }
}

TEST(Rigid_Decoding, MassTableAgainstPeriodictable) {
  std::ifstream in(murv_test::data_path("rigid_masses.tsv"));
  std::map<std::string, double> ref;
  std::string s;
  double m = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream(line) >> s >> m;
    ref[s] = m;
  }
  ASSERT_EQ(ref.size(), 98u);
  ASSERT_EQ(kv::Atomic_Mass_Table.size(), 98u);
  for (const kv::MassRow& r : kv::Atomic_Mass_Table) {
    const std::string sym = std::string(r.symbol).substr(0, r.symbol[1] == ' ' ? 1 : 2);
    ASSERT_TRUE(ref.count(sym)) << sym;
    const double d = std::abs(double(r.mass) - ref[sym]);
    if (sym == "TC" || sym == "ES" || sym == "LR") {
      EXPECT_GT(d, 0.3) << sym;
    } else {
      EXPECT_LE(d, 0.3) << sym;
    }
  }
  fio::FStr<2> sym{"fe"};
  float mass = -1;
  int32_t missing = -1;
  kv::Atomic_Mass(sym, mass, missing);
  EXPECT_EQ(sym, "FE");
  EXPECT_EQ(mass, 55.85f);
  EXPECT_EQ(missing, 0);
  sym = "He";
  kv::Atomic_Mass(sym, mass, missing);
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(mass, 55.85f);
  sym = "c";
  kv::Atomic_Mass(sym, mass, missing);
  EXPECT_EQ(mass, 12.01f);
}

TEST(Rigid_Tls, AgainstMmtbxAndCctbx) {
  std::ifstream in(murv_test::data_path("rigid_tls_cases.txt"));
  std::string line;
  std::array<float, 6> t{}, l{};
  std::array<float, 9> s{};
  V3 origin{};
  int32_t sites = 0, betas = 0;
  const float d = 0.017453292519943295f;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string key;
    is >> key;
    if (key == "tls") {
      float v[24];
      for (float& x : v) is >> x;
      for (int i = 0; i < 6; ++i) t[std::size_t(i)] = v[i];
      for (int i = 0; i < 6; ++i) l[std::size_t(i)] = v[6 + i] * d * d;
      // The suite's order S11 S22 S33 S12 S13 S23 S21 S31 S32 from mmtbx's row order.
      const int from[9] = {0, 4, 8, 1, 2, 5, 3, 6, 7};
      for (int i = 0; i < 9; ++i) s[std::size_t(i)] = v[12 + from[i]] * d;
      origin = {v[21], v[22], v[23]};
    } else if (key == "site") {
      double x[3], u[6];
      is >> x[0] >> x[1] >> x[2];
      for (double& v : u) is >> v;
      const std::array<float, 6> mine =
          kv::tls_u_cart(t, l, s, V3{float(x[0]), float(x[1]), float(x[2])} - origin);
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(mine[std::size_t(k)], u[k], 1e-6) << "site " << sites << " U" << k;
      ++sites;
    } else if (key == "beta") {
      float cellp[6];
      double o[9], u[6], b[6];
      for (float& v : cellp) is >> v;
      for (double& v : o) is >> v;
      for (double& v : u) is >> v;
      for (double& v : b) is >> v;
      // U from cctbx's Cartesian frame into the suite's: Q = A_suite O^-1.
      murv::Crystal_Cell cell;
      murv::set_crystal_cell({cellp[0], cellp[1], cellp[2]}, {cellp[3], cellp[4], cellp[5]}, cell);
      const fio::Mat3f om = fio::Mat3f::from_rows({{{float(o[0]), float(o[1]), float(o[2])},
                                                    {float(o[3]), float(o[4]), float(o[5])},
                                                    {float(o[6]), float(o[7]), float(o[8])}}});
      const fio::Mat3f q = cell.Cr_Orth_cel * murv::invert_sp(om);
      const fio::Mat3f uc = fio::Mat3f::from_rows({{{float(u[0]), float(u[3]), float(u[4])},
                                                    {float(u[3]), float(u[1]), float(u[5])},
                                                    {float(u[4]), float(u[5]), float(u[2])}}});
      const fio::Mat3f us = (q * uc) * fio::transposed(q);
      const std::array<float, 6> mine =
          kv::beta_from_u_cart({us(1, 1), us(2, 2), us(3, 3), us(1, 2), us(1, 3), us(2, 3)}, cell.Orth_Cr_cel);
      for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(mine[std::size_t(k)], b[k], 2e-5 * std::abs(b[k]) + 1e-7) << "beta " << betas << " " << k;
      ++betas;
    }
  }
  EXPECT_EQ(sites, 20);
  EXPECT_EQ(betas, 6);
}

// ---- the set-up -------------------------------------------------------------------------------

class RigidGroups : public kv_test::RigidTest {
 protected:
  void SetUp() override {
    RigidTest::SetUp();
    set_phase(1, "P 1", {6.1f, 7.3f, 8.2f, 78.0f, 96.0f, 107.0f});
    kv::ph(1).Jbt = 4;
  }
  const murv::Crystal_Cell& cell() const { return kv::ph(1).Phase_Cell; }
  void phase_atoms(const std::vector<RigidGroupAtom>& at, int32_t iat0 = 0) {
    for (std::size_t k = 0; k < at.size(); ++k) kv_test::put_atom(iat0 + int32_t(k) + 1, at[k]);
  }
  RigidGroupAtom grp(const std::string& label, int32_t kind, const V3& x, const V3& origin, const V3& angles) const {
    RigidGroupAtom r;
    r.label = label;
    r.type = "C";
    r.kind = kind;
    r.internal = kv_test::internal_for(cell(), x, origin, angles, kind);
    return r;
  }
  // Runs the set-up, catching a stop; returns the box text ("" when none).
  std::string setup(int32_t nat, int32_t iph = 1, int32_t iat0 = 0) {
    kv::ph(iph).Nat = nat;
    try {
      kv::Rigid_Body_Groups(1, iph, nat, iat0);
    } catch (const fio::ProgramStop&) {
      for (const auto& e : sink_->events)
        if (e.kind == kv::RecordingSink::Kind::Stop_Box) return e.text;
      return "stopped";
    }
    return "";
  }
};

TEST_F(RigidGroups, PlacementByOption) {
  const V3 o1{0.3f, 0.2f, 0.1f}, a1{0.6f, 1.9f, -0.35f};
  const V3 x[4] = {{0.35f, 0.22f, 0.18f}, {0.45f, 0.31f, 0.07f}, {0.20f, 0.38f, 0.15f}, {0.61f, 0.52f, 0.44f}};
  std::vector<RigidGroupAtom> at{grp("C1", 0, x[0], o1, a1), grp("C2", 1, x[1], o1, a1), grp("C3", 2, x[2], o1, a1)};
  at[0].p6 = -1.0f, at[0].angles = a1, at[0].origin = o1;
  // A satellite of group 1 on C2 with its axis from C3 to C2, then one copying the angles.
  RigidGroupAtom s1{"S1", "O"};
  s1.p6 = 2.01f, s1.p16 = 2.03f, s1.internal = {1.5f, 0.0f, 0.0f};
  RigidGroupAtom t1{"T1", "O"};
  t1.p6 = 2.01f, t1.p16 = 1.0f, t1.internal = {1.2f, 0.4f, 0.0f}, t1.angles = {0, 0, 0.25f};
  // Three points: the first atom at x[3], its point and the origin.
  RigidGroupAtom p1{"P1", "C"};
  p1.p6 = 3.01f, p1.x = x[3], p1.internal = {0.7f, 0.6f, 0.5f}, p1.origin = {0.55f, 0.45f, 0.40f}, p1.kind = 1;
  RigidGroupAtom p2{"P2", "N"};
  p2.x = {0.66f, 0.41f, 0.39f}, p2.kind = 1;
  at.insert(at.end(), {s1, t1, p1, p2});
  phase_atoms(at);
  ASSERT_EQ(setup(7), "");
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(xl(i + 1, k + 1), x[i][std::size_t(k)], 2e-6f) << i << k;
  // Satellite 1: origin on C2, z from C3 to C2, so its atom at 1.5 A along that line.
  const V3 c2 = x[1], c3 = x[2];
  const V3 dz = cell().Cr_Orth_cel * (c2 - c3);
  const V3 s = c2 + cell().Orth_Cr_cel * (dz * (1.5f / std::sqrt(dot(dz, dz))));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(xl(4, k + 1), s[std::size_t(k)], 2e-6f);
  EXPECT_EQ(xl(4, 12), c2[0]);
  EXPECT_FLOAT_EQ(xl(5, 7), a1[0]);  // copied from group 1
  EXPECT_FLOAT_EQ(xl(5, 8), a1[1]);
  const kv::Rigid_Body_Group& g4 = kv::rb_group(4);
  EXPECT_EQ(g4.option, 3);
  EXPECT_EQ(g4.ipg, 1);
  // Option 3 keeps the atoms where they are and becomes option 1 with spherical coordinates.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(xl(6, k + 1), x[3][std::size_t(k)], 2e-6f);
  EXPECT_NEAR(xl(7, 1), 0.66f, 2e-6f);
  EXPECT_EQ(xl(6, 6), 1.0f);
  EXPECT_EQ(kv::atom(7).Mag, 0);
  EXPECT_GT(g4.mass, 26.0f);  // C + N
  // The next set-up reads it as option 1 and puts the atoms at the same places.
  const float before[3] = {xl(7, 1), xl(7, 2), xl(7, 3)};
  ASSERT_EQ(setup(7), "");
  EXPECT_EQ(kv::rb_group(4).option, 1);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(xl(7, k + 1), before[k], 2e-6f);
  EXPECT_EQ(kv::rigid().NGR_PHASE(1), 4);
}

TEST_F(RigidGroups, StopTexts) {
  struct Case {
    std::function<void(std::vector<RigidGroupAtom>&)> edit;
    std::vector<std::string> lines;
    std::string box;
  };
  auto base = [&] {
    std::vector<RigidGroupAtom> at{{"C1", "C"}, {"C2", "C"}, {"OW", "O"}, {"S1", "O"}};
    at[0].p6 = 1.01f;
    at[0].internal = {0, 0, 0};
    at[1].internal = {1.4f, 1.0f, 0.5f};
    at[3].p6 = 2.01f, at[3].p16 = 1.0f;
    return at;
  };
  const std::vector<Case> cases{
      {[](auto& a) { a[0].p6 = 6.0f; }, {" => Group No 1 unknown option"},
       " abs(P6) must be equal to: 1, 2, 3, 4 OR 5"},
      {[](auto& a) { a[3].p16 = 4.0f; },
       {" => The satellite group No 2 has not a reference group", "   or the reference group is not correct"},
       " Satellite group without ref. group"},
      {[](auto& a) { a[3].p6 = 2.02f, a[3].p16 = 4.0f; }, {}, "Put Main Group before its satellites"},
      {[](auto& a) { a[1].label = "N3"; },
       {" =>PB : Atoms in a group must have the same label i.e \"C \""}, "  Atoms in a group must have the same label"},
      {[](auto& a) { a[1].type = "He"; }, {" => Undefined atom : He   in centre of mass calculations"},
       " Problem with IPG=1 option"},
      {[](auto& a) { a[2].beta = {0.01f, 0, 0, 0, 0, 0}, a[2].kind = 0, a[2].p16 = 0; },
       {}, ""},  // betas as given: no stop
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    kv::reset_run_state();
    SetUp();
    std::vector<RigidGroupAtom> at = base();
    cases[k].edit(at);
    phase_atoms(at);
    EXPECT_EQ(setup(4), cases[k].box);
    const std::vector<std::string>& got = raw();
    // The lines before the box, after the banner's four.
    std::vector<std::string> tail(got.begin() + std::min<std::size_t>(4, got.size()), got.end());
    if (!cases[k].box.empty()) {
      EXPECT_EQ(tail, cases[k].lines);
    }
  }
  // Column 15 of a free atom neither 0 nor 1: the line naming the atom precedes the stop.
  {
    kv::reset_run_state();
    SetUp();
    std::vector<RigidGroupAtom> at = base();
    at[2].beta = {0.01f, 0, 0, 0, 0, 0};
    phase_atoms(at);
    xl(3, 15) = 2.0f;
    EXPECT_EQ(setup(4), "Parameter xl(iat,15) is 1 (Uij)");
    const std::vector<std::string> got = raw();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2], " => Atom OW: xl(iat,15) =    2.0000");
    EXPECT_EQ(got.back(), "Error in converting atomic temperature factors");
  }
  // More atoms than the list holds, the 91st group and the 34th TLS group.
  {
    kv::reset_run_state();
    SetUp();
    EXPECT_EQ(setup(831), " Number of atoms greater than the maximum:830");
    EXPECT_EQ(raw().back(), " Number of atoms greater than the maximum:830");
  }
  {
    kv::reset_run_state();
    SetUp();
    std::vector<RigidGroupAtom> at(91, RigidGroupAtom{"C1", "C"});
    for (auto& a : at) a.p6 = 1.0f;
    phase_atoms(at);
    EXPECT_EQ(setup(91), "  Number of groups greater than maximum:  90");
    EXPECT_EQ(raw().back(), "  Number of groups greater than maximum:  90");
  }
  {
    kv::reset_run_state();
    SetUp();
    std::vector<RigidGroupAtom> at(34, RigidGroupAtom{"C1", "C"});
    for (auto& a : at) a.p6 = 5.0f;
    phase_atoms(at);
    EXPECT_EQ(setup(34), "Dimension out of range with TLS option");
    EXPECT_EQ(raw().back(), "==> Dimension of MPAR = 800 too low ! Dimension required :  811");
    EXPECT_EQ(kv::rb_group(33).tls_base, 769);
  }
  // A refined internal coordinate without derivatives (a Z-matrix atom).
  {
    kv::reset_run_state();
    SetUp();
    std::vector<RigidGroupAtom> at{{"Z1", "C"}, {"Z2", "C"}};
    at[0].p6 = 4.0f;
    at[1].kind = 3;
    phase_atoms(at);
    kv::params().Atom_Numbers(2, 10) = 7;
    EXPECT_EQ(setup(2), " Refined internal coordinates without derivatives");
    EXPECT_EQ(raw().back(),
              " => Atom Z2: internal coordinate 2 is refined as parameter   7, but its description has no derivatives");
  }
}

// A free atom's Uij become betas once, column 15 then reads 0; listed free atoms and groups.
TEST_F(RigidGroups, FreeAtomsAndListing) {
  kv_test::Temp_Dir dir;
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "rb.out", fio::OpenMode::Replace).ok());
  std::vector<RigidGroupAtom> at{{"OW", "O"}, {"C1", "C"}, {"C2", "C"}};
  at[0].x = {0.1f, 0.2f, 0.3f};
  at[0].p6 = -1.0f;
  at[0].beta = {0.01f, 0.02f, 0.015f, 0.001f, -0.002f, 0.003f};
  at[1].p6 = -1.0f, at[1].origin = {0.5f, 0.5f, 0.5f};
  at[2].internal = {1.5f, 0.5f, 0.25f};
  phase_atoms(at);
  xl(1, 15) = 1.0f;
  ASSERT_EQ(setup(3), "");
  const std::array<float, 6> b =
      kv::beta_from_u_cart({0.01f, 0.02f, 0.015f, 0.001f, -0.002f, 0.003f}, cell().Orth_Cr_cel);
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(xl(1, 9 + k), b[std::size_t(k)]);
  EXPECT_EQ(xl(1, 15), 0.0f);
  EXPECT_TRUE(kv::rigid().UIJ_CONVERTED);
  // The second set-up leaves the betas.
  ASSERT_EQ(setup(3), "");
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(xl(1, 9 + k), b[std::size_t(k)]);
  kv::front().Units.close(kv::Unit_Listing);
  const std::vector<std::string> got = kv_test::split_lines(kv_test::read_text("rb.out"));
  const std::vector<std::string> expected{
      "",
      "        Rigid-body-constraints / TLS option  Version 2.0 (January 2005)",
      "",
      "    " + std::string(72, '='),
      "",
      "",
      " ==========> Phase  1",
      " OW     0.100 0.200 0.300  Biso: 0.500",
      "==> Converting Uij factors into Betaij factors",
      fio::line("(a,6F10.5)", " Betaij: ", b[0], b[1], b[2], b[3], b[4], b[5]),
      "",
      " ==> Standard option : rigid-body group C  Nr  1",
      " C  : 0.500 0.500 0.500    Theta : 0.000  Phi : 0.000  Chi : 0.000",
      " Nr   X     Y     Z     Biso      D     Alpha     Rz",
      "  1 0.500 0.500 0.500   0.500   0.000   0.000   0.000",
      fio::line("(1X,I2,3F6.3,4F8.3)", 2, xl(3, 1), xl(3, 2), xl(3, 3), 0.5f, 1.5f, 0.5f, 0.25f),
  };
  ASSERT_GE(got.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(got[k], expected[k]) << "line " << k;
  // The window got the same lines after its own banner and header.
  const std::vector<std::string> win = raw();
  EXPECT_NE(std::find(win.begin(), win.end(), "==> Standard option : rigid-body group C  Nr  1"), win.end());
  EXPECT_NE(std::find(win.begin(), win.end(), "==========> Phase  1"), win.end());
}

// Monte Carlo and annealing runs drop the sign of the options silently.
TEST_F(RigidGroups, SearchRunsListNothing) {
  kv::runc().Cry = 2;
  std::vector<RigidGroupAtom> at{{"C1", "C"}, {"C2", "C"}};
  at[0].p6 = -1.0f;
  at[1].internal = {1.5f, 0.5f, 0.25f};
  phase_atoms(at);
  ASSERT_EQ(setup(2), "");
  EXPECT_EQ(xl(1, 6), 1.0f);
  EXPECT_EQ(raw().size(), 4u);  // the banner only
}

// The TLS group with its listing: table, eigen-analysis, and the summary in the last cycle.
TEST_F(RigidGroups, TlsGroupListing) {
  kv_test::Temp_Dir dir;
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "rb.out", fio::OpenMode::Replace).ok());
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Summary, "rb.sum", fio::OpenMode::Replace).ok());
  set_phase(1, "P 1", {6.0f, 7.0f, 8.0f, 90.0f, 90.0f, 90.0f});
  kv::ph(1).Jbt = 4;
  std::vector<RigidGroupAtom> at{{"C1", "C"}, {"C2", "O"}};
  at[0].p6 = -5.0f, at[0].origin = {0.5f, 0.5f, 0.5f};
  at[1].internal = {1.6f, 0.0f, 0.0f};
  phase_atoms(at);
  const float tls[21] = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f, 0.001f, 0.002f, 0.003f, 0, 0, 0,
                         0.001f, 9.0f, 0.002f, 0, 0, 0, 0, 0, 0};
  for (int j = 0; j < 21; ++j) kv::params().Phase_Values(1, 98 + j, 1) = tls[j];
  kv::cycle().Icyc = 3;  // the last cycle
  ASSERT_EQ(setup(2), "");
  EXPECT_FLOAT_EQ(kv::params().Phase_Values(1, 111, 1), -0.003f);
  kv::front().Units.close(kv::Unit_Listing);
  kv::front().Units.close(kv::Unit_Summary);
  const std::string out = kv_test::read_text("rb.out");
  const V3 c = V3{0.5f, 0.5f, 0.5f};
  EXPECT_NE(out.find(fio::line("(a,a,3f6.3)", " ==> TLS option: coord. ", "of centre of mass:", c[0], c[1], c[2])),
            std::string::npos);
  EXPECT_NE(out.find("    |0.0100 0.0010 0.0020 |    |  3.28   0.00   0.00 |    |0.0573 0.0000 0.0000 |\n"
                     " T= |       0.0200 0.0030 | L= |         6.57   0.00 | S= |0.0000 -.1719 0.0000 |\n"
                     "    |              0.0300 |    |                9.85 |    |0.0000 0.0000 0.1146 |\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 1(C )\n"
                     "    Eigen Value ---->    Eigen vector(Orth. syst.)\n"),
            std::string::npos);
  EXPECT_NE(out.find(" => Diagonalization of L-tensor(degrees**2) of RBG no.  1(C )"), std::string::npos);
  const std::string sum = kv_test::read_text("rb.sum");
  EXPECT_EQ(sum.find(" => TL-tensors of RBG defined for the refined phase(s) below:\n"
                     " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 1(C )"),
            0u);
}

// Z-matrix groups: counted by the set-up, placed through MOLEC, listed three times in the first
// cycle only.
TEST_F(RigidGroups, ZmatrixGroups) {
  kv_test::Temp_Dir dir;
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "rb.out", fio::OpenMode::Replace).ok());
  std::vector<RigidGroupAtom> at{{"OW", "O"}, {"CA1", "C"}, {"CA2", "C"}, {"CA3", "N"}, {"CA4", "O"}};
  at[1].p6 = 4.0f, at[1].origin = {0.5f, 0.5f, 0.5f};
  at[2].internal = {1.5f, 0.0f, 0.0f};
  at[3].internal = {1.4f, 110.0f * 0.017453292f, 0.0f};
  at[4].internal = {1.3f, 100.0f * 0.017453292f, 60.0f * 0.017453292f};
  for (auto& a : at) a.kind = 3;
  phase_atoms(at);
  xl(3, 6) = 1;
  xl(4, 6) = 2.5f, xl(4, 7) = 1;          // 2.5 rounds to 3 (a bad bond: stopped below), first 2
  xl(5, 6) = 3, xl(5, 7) = 2, xl(5, 8) = 1;
  xl(4, 6) = 2.49f;
  kv::rigid().RB_CYCLE = 1;
  ASSERT_EQ(setup(5), "");
  kv::Set_Zmatrix_Rigid_Bodies(1);
  EXPECT_EQ(kv::rigid().NGRZ(1), 1);
  EXPECT_EQ(kv::rigid().GRP_FIRST(1), 2);
  EXPECT_EQ(kv::rigid().GRP_NATOM(1), 4);
  const kv::Prog_Molecule_Record& m = kv::rigid().MOLEC[0];
  EXPECT_EQ(m.name, "RGB_CA");
  EXPECT_EQ(m.coordinate_type, "Z");
  EXPECT_EQ(m.connectivity[0], (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(m.connectivity[2], (std::array<int32_t, 3>{2, 1, 0}));
  // E = I and the centre at 1/2: atom 1 on the centre, atom 2 at centre + N (d, 0, 0).
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(xl(2, k + 1), 0.5f, 1e-6f);
  const V3 two = V3{0.5f, 0.5f, 0.5f} + cell().Orth_Cr_cel * V3{1.5f, 0, 0};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(xl(3, k + 1), two[std::size_t(k)], 1e-6f);
  EXPECT_NEAR(kv::rigid().RB_R(5), std::sqrt(dot(kv::rigid().RB_XROT(5), kv::rigid().RB_XROT(5))), 1e-5f);
  // The torsion of atom 4 (1-based in the group) is +60 degrees by the IUPAC rule.
  const auto frac = [&](int32_t i) { return cell().Cr_Orth_cel * V3{xl(i, 1), xl(i, 2), xl(i, 3)}; };
  EXPECT_NEAR(murv::Dihedral_Angle_Points(frac(5), frac(4), frac(3), frac(2)), 60.0f, 1e-3f);
  kv::front().Units.close(kv::Unit_Listing);
  std::string out = kv_test::read_text("rb.out");
  auto count = [](const std::string& s, const std::string& w) {
    std::size_t n = 0;
    for (std::size_t p = s.find(w); p != std::string::npos; p = s.find(w, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(out, " =>  MOLECULE of name :  RGB_CA"), 3u);
  EXPECT_EQ(count(out, "Type of Molecular description: Z-MATRIX"), 1u);
  EXPECT_EQ(count(out, "Type of Molecular description: CARTESIAN COORDINATES"), 1u);
  EXPECT_EQ(count(out, "Type of Molecular description: FRACTIONAL COORDINATES"), 1u);
  // Cycle 2: nothing listed.
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "rb2.out", fio::OpenMode::Replace).ok());
  kv::rigid().RB_CYCLE = 2;
  ASSERT_EQ(setup(5), "");
  kv::Set_Zmatrix_Rigid_Bodies(1);
  kv::front().Units.close(kv::Unit_Listing);
  EXPECT_EQ(kv_test::read_text("rb2.out").find("MOLECULE"), std::string::npos);
  // A reference that is no earlier atom stops the set-up naming the molecule and atom.
  xl(5, 8) = 4;
  EXPECT_THROW(kv::Set_Zmatrix_Rigid_Bodies(1), fio::ProgramStop);
  EXPECT_EQ(raw().back(), "Error in Zmatrix_to_Cartesian: bad connectivity in molecule RGB_CA, atom  4 (CA4)");
}

// Groups are numbered over the phases whatever order the phases are set up in.
TEST_F(RigidGroups, NumberingOverPhases) {
  std::vector<RigidGroupAtom> at{{"C1", "C"}, {"C2", "C"}, {"N1", "N"}};
  at[0].p6 = 1.0f, at[2].p6 = 4.0f;
  phase_atoms(at);
  kv::runc().Nph = 2;
  kv::ph(2) = kv::ph(1);
  std::vector<RigidGroupAtom> at2{{"O1", "O"}, {"K1", "K"}};
  at2[0].p6 = 1.0f, at2[1].p6 = 4.0f;
  phase_atoms(at2, 3);
  kv::ph(1).Nat = 3;
  ASSERT_EQ(setup(2, 2, 3), "");  // phase 2 first
  EXPECT_EQ(kv::rb_group(3).label, "O");
  EXPECT_EQ(kv::rigid().GRP_FIRST(2), 5);
  ASSERT_EQ(setup(3, 1, 0), "");
  EXPECT_EQ(kv::rb_group(3).label, "O");  // untouched by phase 1
  EXPECT_EQ(kv::rigid().NGR_PHASE(1), 2);
  EXPECT_EQ(kv::rigid().NGR_PHASE(2), 4);
}

}  // namespace

namespace {

// A listed satellite: its header, an atom on its first reference atom (the zero-distance line,
// the short form without an angle) and an atom with its distance and angle.
TEST_F(RigidGroups, SatelliteListing) {
  set_phase(1, "P 1", {6.0f, 7.0f, 8.0f, 90.0f, 90.0f, 90.0f});
  kv::ph(1).Jbt = 4;
  std::vector<RigidGroupAtom> at{{"C1", "C"}, {"C2", "C"}, {"C3", "C"}, {"S1", "O"}, {"S2", "O"}};
  at[0].p6 = 1.0f, at[0].origin = {0.5f, 0.5f, 0.5f};
  at[1].internal = {1.5f, 1.5707964f, 0.0f};
  at[2].internal = {1.5f, 1.5707964f, 1.5707964f};
  at[3].p6 = -2.01f, at[3].p16 = 2.03f;  // S1 on C2
  at[4].internal = {1.2f, 1.0f, 0.0f};   // S2 1.2 A from C2, 1 rad off the line C3 -> C2
  phase_atoms(at);
  ASSERT_EQ(setup(5), "");
  const std::vector<std::string>& got = raw();
  auto has = [&](const std::string& l) { return std::find(got.begin(), got.end(), l) != got.end(); };
  EXPECT_TRUE(has(" ==> Satellite group S  Nr  2  -> reference atoms : (C2,C3) of group Nr  1"));
  EXPECT_TRUE(has(" **** The distance (S1)-(C2) is zero ****"));
  EXPECT_TRUE(has(fio::line("(1X,I2,3F6.3,F8.3,2(A,I2),2(A,F6.3))", 1, xl(4, 1), xl(4, 2), xl(4, 3), 0.5f, " D(", 4,
                            "-", 2, ") :", 0.0f, "                      RZ:", 0.0f)));
  // S2: the angle at C2 between S2 and C3 is 180 - 57.2958 degrees.
  const std::string head = fio::line("(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' (',i2,'-',i2,'-',i2,') :')", 2,
                                     xl(5, 1), xl(5, 2), xl(5, 3), 0.5f, 5, 2, 1.2f, 5, 2, 3);
  const auto line = std::find_if(got.begin(), got.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
  ASSERT_NE(line, got.end()) << head << "\n" << ::testing::PrintToString(got);
  EXPECT_EQ(line->size(), head.size() + 8 + 10);
  EXPECT_NEAR(std::stod(line->substr(head.size(), 8)), 122.704, 0.002);
  EXPECT_EQ(line->substr(head.size() + 8, 4), " RZ:");
  // The group is not listed as a standard group.
  EXPECT_FALSE(has("==> Standard option : rigid-body group S  Nr  2"));
}

// ---- geometric factors of the derivatives ----------------------------------------------------

// R . (r sin t cos f, r sin t sin f, r cos t) with R = Rz(phi) Ry(theta) Rz(chi), in double.
std::array<double, 3> rotated_position(const std::array<double, 6>& v) {
  const double th = v[0], ph = v[1], ch = v[2], r = v[3], t = v[4], f = v[5];
  const double x = r * std::sin(t) * std::cos(ch + f), y = r * std::sin(t) * std::sin(ch + f), z = r * std::cos(t);
  const double xp = std::cos(th) * x + std::sin(th) * z, zp = -std::sin(th) * x + std::cos(th) * z;
  return {std::cos(ph) * xp - std::sin(ph) * y, std::sin(ph) * xp + std::cos(ph) * y, zp};
}

// Both forms of the position block against central differences of the rotated position: the
// one from the angles for several orientations, the one from a group's stored matrices for a
// KIND 0 atom of a placed group (same block).
TEST_F(RigidGroups, PositionDerivativesAgreeWithCentralDifferences) {
  const std::array<double, 6> points[] = {
      {0.6, 1.9, -0.35, 1.4, 0.8, 2.2}, {-1.2, 0.3, 2.5, 2.1, 2.6, -0.9}, {0.05, -2.8, 0.0, 0.9, 1.5707963, 0.4}};
  for (const auto& v : points) {
    std::array<float, 18> block{};
    kv::Group_Position_Derivatives(float(v[0]), float(v[1]), float(v[2]), float(v[3]), float(v[4]), float(v[5]), block);
    for (int j = 0; j < 6; ++j) {
      std::array<double, 6> up = v, down = v;
      const double h = 1e-6;
      up[std::size_t(j)] += h, down[std::size_t(j)] -= h;
      const auto a = rotated_position(up), b = rotated_position(down);
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(block[std::size_t(6 * c + j)], (a[std::size_t(c)] - b[std::size_t(c)]) / (2 * h), 2e-5)
            << "component " << c << " parameter " << j << " at theta " << v[0];
    }
  }
  const V3 o1{0.3f, 0.2f, 0.1f}, a1{0.6f, 1.9f, -0.35f};
  std::vector<RigidGroupAtom> at{grp("C1", 0, {0.35f, 0.22f, 0.18f}, o1, a1),
                                 grp("C2", 0, {0.45f, 0.31f, 0.07f}, o1, a1)};
  at[0].p6 = 1.0f, at[0].angles = a1, at[0].origin = o1;
  phase_atoms(at);
  ASSERT_EQ(setup(2), "");
  for (int32_t a = 1; a <= 2; ++a) {
    const kv::RigidState& rs = kv::rigid();
    std::array<float, 18> from_angles{}, from_matrices{};
    kv::Group_Position_Derivatives(a1[0], a1[1], a1[2], rs.RB_R(a), rs.RB_THETA(a), rs.RB_PHI(a), from_angles);
    ASSERT_TRUE(kv::Group_Position_Derivatives_Tab(1, a, from_matrices));
    for (std::size_t k = 0; k < 18; ++k) EXPECT_NEAR(from_matrices[k], from_angles[k], 2e-5f) << "atom " << a <<
        " entry " << k;
  }
}

// The TLS exponent E = -2 pi^2 (q T q + p L p + 2 p S q), q = N^T h, p = r x q, in double, the
// 21 parameters in the order T11 T22 T33 T12 T13 T23, L the same, S11 S22 S33 S12 S13 S23 S21
// S31 S32, with S22 following S11 and S33 (the trace held at zero).
double tls_exponent(const std::array<double, 21>& w, const std::array<double, 3>& q, const std::array<double, 3>& r) {
  const std::array<double, 3> p{r[1] * q[2] - r[2] * q[1], r[2] * q[0] - r[0] * q[2], r[0] * q[1] - r[1] * q[0]};
  auto sym = [&](int o) {
    return std::array<std::array<double, 3>, 3>{{{w[o], w[o + 3], w[o + 4]}, {w[o + 3], w[o + 1], w[o + 5]},
                                                 {w[o + 4], w[o + 5], w[o + 2]}}};
  };
  const auto t = sym(0), l = sym(6);
  const double s22 = -(w[12] + w[14]);
  const double s[3][3] = {{w[12], w[15], w[16]}, {w[18], s22, w[17]}, {w[19], w[20], w[14]}};
  double e = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e += q[i] * t[i][j] * q[j] + p[i] * l[i][j] * p[j] + 2 * p[i] * s[i][j] * q[j];
  return -2 * std::numbers::pi * std::numbers::pi * e;
}

TEST(Rigid_Tls, ExponentDerivativesAgreeWithCentralDifferences) {
  const fio::Mat3f n = fio::Mat3f::from_rows({{{0.17f, 0.021f, -0.034f}, {0.0f, 0.14f, 0.012f}, {0.0f, 0.0f, 0.12f}}});
  const std::array<float, 3> h{2.0f, -3.0f, 1.0f};
  const float x = 0.8f, y = -1.3f, z = 2.1f;
  std::array<float, 21> e{};
  kv::TLS_Derivatives(h, n, x, y, z, e);
  const fio::Vec3<float> qf = fio::Vec3<float>(h) * n;
  const std::array<double, 3> q{qf[0], qf[1], qf[2]}, r{x, y, z};
  std::array<double, 21> w{};
  for (std::size_t k = 0; k < 21; ++k) w[k] = 0.01 * double(k % 7) - 0.02;
  double big = 0;
  for (float v : e) big = std::max(big, double(std::fabs(v)));
  for (std::size_t k = 0; k < 21; ++k) {
    std::array<double, 21> up = w, down = w;
    up[k] += 1e-4, down[k] -= 1e-4;
    EXPECT_NEAR(e[k], (tls_exponent(up, q, r) - tls_exponent(down, q, r)) / 2e-4, 1e-5 * big) << "parameter " << k;
  }
  EXPECT_EQ(e[13], 0.0f);  // S22 is not free
}

}  // namespace
