// The set-up of one reflection row: positions, widths of every profile branch and pattern kind,
// layer terms and intensity factor against an independent transcription
// (tools/gen_reflection_row_fixtures.py); special reflections and the starting intensity.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/tests/test_support.h"
#include "refinement/cycle/kv_irf_widths.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/tests/kv_reflections_support.h"

namespace {

using kv_test::ReflectionTest;

using Items = std::map<std::string, std::vector<double>>;

// Sets up single reflection rows and compares what is written to the reflection arrays with stored
// numbers or with expressions worked out in the test. Each test fills the phase and pattern state,
// lets reflection_entry_position turn an index vector into a position, and passes that position to
// set_up_reflection_row. For the fixture test, read_rows parses lines into named maps and
// RowTest::configure spreads one map over the shared state and the replaceable services. The other
// tests cover special reflections and the starting intensity, taken from a profile or from a
// nuclear kernel.
std::vector<std::pair<std::string, Items>> read_rows() {
  std::ifstream in(murv_test::data_path("reflection_rows.txt"));
  std::vector<std::pair<std::string, Items>> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string item, name;
    Items m;
    while (w >> item) {
      const std::size_t eq = item.find('=');
      const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
      if (key == "case") {
        name = value;
        continue;
      }
      std::istringstream vs(value);
      std::string x;
      while (std::getline(vs, x, ',')) m[key].push_back(std::stod(x));
    }
    out.emplace_back(name, m);
  }
  return out;
}

class RowTest : public ReflectionTest {
 protected:
  // Runs once per fixture row, on state left by the row before. Keys are read with at, so a
  // missing one throws; the cell is cubic and needs only a.
  void configure(const Items& m) {
    const auto g = [&](const char* k) { return float(m.at(k).at(0)); };
    const auto gi = [&](const char* k) { return int32_t(m.at(k).at(0)); };
    set_phase(1, "-P 4 2 3", {g("a"), g("a"), g("a")}, {90.0f, 90.0f, 90.0f});
    kv::Pattern_Controls& c = kv::pat(1);
    c.Uni = gi("uni");
    c.Npr = gi("pnpr");
    c.Res = gi("res");
    c.Job = 1;
    c.Ilo = -1;
    c.Lambda_Pair(1) = g("lam1");
    c.Lambda_Pair(2) = g("lam2");
    c.Cos2T_Flag = gi("cos2t") != 0;
    c.Dtt1_Total = g("dtt1"), c.Dtt2_Total = g("dtt2"), c.Dtt1t_Total = g("dtt1t"), c.Dtt2t_Total = g("dtt2t");
    gv(kv::GS_Zero) = g("zero"), gv(kv::GS_SyCos) = g("sycos"), gv(kv::GS_SySin) = g("sysin");
    gv(kv::GS_Zerot) = g("zerot"), gv(kv::GS_Xcross) = g("xcross"), gv(kv::GS_Width) = g("width");
    gv(kv::GS_Lambda) = g("twosb");
    kv::Data_State& d = kv::data();
    d.Zero_i(1) = g("zero_i"), d.Sig0_i(1) = g("sig0_i"), d.Sig1_i(1) = g("sig1_i"), d.Sig2_i(1) = g("sig2_i");
    d.Gamma0_i(1) = g("gam0_i"), d.Gamma1_i(1) = g("gam1_i"), d.Gamma2_i(1) = g("gam2_i");
    d.Alpha0_i(1) = g("alph0_i"), d.Alpha1_i(1) = g("alph1_i"), d.Beta0_i(1) = g("beta0_i"),
    d.Beta1_i(1) = g("beta1_i");
    d.Irf_List_SigGam(1) = c.Res != 0;
    kv::ReflectionState& r = kv::reflections();
    r.Cag_U(1, 1) = g("u1"), r.Cag_V(1, 1) = g("v1"), r.Cag_W(1, 1) = g("w1");
    r.Cag_U(2, 1) = g("u2"), r.Cag_V(2, 1) = g("v2"), r.Cag_W(2, 1) = g("w2");
    r.Cag_X(1) = g("xp"), r.Cag_Y(1) = g("yp");
    kv::php(1, 1).Npr = gi("npr");
    pv(1, kv::PS_GauSiz) = g("gausiz"), pv(1, 33) = g("xi"), pv(1, 41) = g("shp1"), pv(1, 42) = g("shp2");
    // The two branches read different keys but share slots 46 to 48, which hold gam2, gam1 and
    // gam0 in one and ur, vr and wr in the other. Either branch overwrites all three, so none
    // survives from the row before.
    if (c.Uni == 1) {
      pv(1, 3) = g("sig2"), pv(1, 4) = g("sig1"), pv(1, 5) = g("sig0");
      pv(1, 46) = g("gam2"), pv(1, 47) = g("gam1"), pv(1, 48) = g("gam0"), pv(1, 49) = g("lstr");
    } else {
      pv(1, 46) = g("ur"), pv(1, 47) = g("vr"), pv(1, 48) = g("wr");
    }
    pv(1, 14) = g("alph0"), pv(1, 35) = g("beta0"), pv(1, 36) = g("alph1"), pv(1, 37) = g("beta1");
    pv(1, 60) = g("alph0t"), pv(1, 61) = g("beta0t"), pv(1, 62) = g("alph1t"), pv(1, 63) = g("beta1t");
    kv::ph(1).Layer_Axis = gi("layer_axis");
    kv::ph(1).Layer_Order = gi("layer_order");
    kv::ReflectionServices& s = kv::reflection_services();
    // Read into plain floats first so that the closures below hold copies; they are called after
    // configure has returned, when its local readers no longer exist.
    const float S = g("S"), FL = g("FL"), shift = g("shift");
    const float ggi = g("ggi"), cci = g("cci"), alfi = g("alfi"), beti = g("beti");
    // These three return the fixture's constants whatever the reflection, so the test checks how
    // the row set-up combines strain, size and shift, not the models behind them.
    s.STRAIN = [=](int32_t, int32_t, const murv::Vec3f&, int32_t, float, int32_t) { return S; };
    s.Aniso_Size_Broadening = [=](int32_t, int32_t, int32_t, const murv::Vec3f&, int32_t, float) { return FL; };
    s.Hkl_Peak_Shift = [=](int32_t, int32_t, int32_t, const murv::Vec3f&, int32_t, float, float) { return shift; };
    // Supplies only the two widths, whereas the lookup below also fills ALFI and BETI. Both write
    // at the row and pattern they are handed.
    s.Irf_Reflection_Widths = [=](int32_t p, int32_t, int32_t i, float, float, float, float) {
      A().GGI(i, p) = ggi;
      A().CCI(i, p) = cci;
    };
    s.Irf_Lookup_Reflection = [=](int32_t p, int32_t i, float) {
      A().GGI(i, p) = ggi, A().CCI(i, p) = cci, A().ALFI(i, p) = alfi, A().BETI(i, p) = beti;
    };
  }
};

TEST_F(RowTest, PositionsWidthsAndFactorsAgreeWithTheIndependentTranscription) {
  const auto rows = read_rows();
  // A file that cannot be opened gives no rows, and the loop would then check nothing.
  ASSERT_EQ(rows.size(), 18u);
  for (const auto& [name, m] : rows) {
    SCOPED_TRACE(name);
    configure(m);
    const murv::Vec3f v{float(m.at("v")[0]), float(m.at("v")[1]), float(m.at("v")[2])};
    // Depends on the cell that configure has just set, so it cannot be taken earlier.
    const float s = murv::hs_r(v, kv::ph(1).Phase_Cell);
    const int32_t w = int32_t(m.at("w")[0]);
    // Row 1 is reused for every case; clearing it keeps a value from the previous case from
    // passing as the result of this one.
    for (int32_t k = 1; k <= 6; ++k) A().REFS(1, k, 1) = 0.0f;
    A().HALFG(1, 1) = A().HALFL(1, 1) = A().GAM(1, 1) = 0.0f;
    const kv::ReflectionPosition pos = kv::reflection_entry_position(1, 1, w, 1, v, s);
    ASSERT_TRUE(pos.made);
    // The last argument holds the integer indices, the multiplicity and the vector number; the
    // first two are read back below from IREFS and MLT.
    kv::set_up_reflection_row(1, 1, w, 1, v, s, pos, {{1, 1, 0}, 12, 0});
    const auto near = [&](const char* key, float got) {
      const double e = m.at(key)[0];
      // The bound is 2e-5 absolute for values up to 1 and relative above, so a position of 50 may
      // differ by 1e-3.
      EXPECT_NEAR(got, e, 2e-5 * std::max(std::fabs(e), 1.0)) << key;
    };
    near("bare", pos.bare);
    near("D", pos.D);
    near("Z", pos.Z);
    near("P", pos.P);
    const char* refs[] = {"refs1", "refs2", "refs3", "refs4", "refs5", "refs6"};
    for (int32_t k = 1; k <= 6; ++k) near(refs[k - 1], A().REFS(1, k, 1));
    near("halfg", A().HALFG(1, 1));
    near("halfl", A().HALFL(1, 1));
    near("gam", A().GAM(1, 1));
    EXPECT_EQ(kv::irefs_decode(A().IREFS(1, 1)), (kv::IrefsFields{1, w, 1, 1, 0}));
    EXPECT_EQ(A().MLT(1, 1), 12);
  }
}

TEST_F(ReflectionTest, SpecialReflectionsMatchAllFourIntegers) {
  set_phase(1, "-P 4 2 3", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  set_phase(2, "-P 4 2 3", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  kv::runc().Nph = 2;
  kv::php(1, 1).Nsp_Ref = 4;  // the earlier phase's entries shift the parameter numbers
  kv::php(2, 1).Nsp_Ref = 3;
  kv::params().Last_Slot(2) = 101;
  auto& t = kv::model().Spec_Ref_Hkl;
  // The subscripts are the integer within an entry, the entry, the phase and the pattern.
  t.allocate({fio::Bounds{1, 4}, fio::Bounds{1, 80}, fio::Bounds{1, 16}, fio::Bounds{1, 50}});
  // Entry 1 has the right h, k, l but vector number 1, so a match on three integers alone would
  // stop there and give the wrong code.
  const int32_t list[3][4] = {{1, 1, 0, 1}, {1, 1, 0, 0}, {2, 0, 0, 0}};
  for (int32_t j = 1; j <= 3; ++j)
    for (int32_t k = 1; k <= 4; ++k) t(k, j, 2, 1) = list[j - 1][k - 1];
  const murv::Vec3f v{1.0f, 1.0f, 0.0f};
  const float s = murv::hs_r(v, kv::ph(2).Phase_Cell);
  const kv::ReflectionPosition pos = kv::reflection_entry_position(1, 2, 1, 5, v, s);
  kv::set_up_reflection_row(1, 2, 1, 5, v, s, pos, {{1, 1, 0}, 12, 0});
  EXPECT_EQ(A().SPEC_REF(5, 1), 1);
  // Three numbers per entry: the 4 entries of phase 1 and 1 earlier entry of phase 2 take 15, so
  // the code is 15 + 101 + 1 = 117.
  EXPECT_EQ(A().ICOD(5, 1), 3 * (4 + 2 - 1) + 101 + 1);  // entry 2: same h, k, l and vector 0
  kv::set_up_reflection_row(1, 2, 1, 6, v, s, pos, {{1, 1, 0}, 12, 2});
  EXPECT_EQ(A().SPEC_REF(6, 1), 0);  // another vector number does not match
  EXPECT_EQ(A().ICOD(6, 1), 0);
}

TEST_F(ReflectionTest, StartingIntensityOfAProfileMatchingPhase) {
  set_phase(1, "-P 4 2 3", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  kv::Phase_Controls& f = kv::ph(1);
  f.Jbt = 2;
  pv(1, kv::PS_Scale) = 2.0f;
  kv::reflections().Cag_W(1, 1) = 0.04f;  // H = 0.2 degrees
  kv::pat(1).Job = 1;
  kv::pat(1).Ilo = -1;  // intensity factor 1
  // A pattern of equal steps, 10 .. 60 degrees, counts 100 + 2theta over a background of 40.
  const int32_t npts = 1001;
  for (int32_t j = 1; j <= npts; ++j) {
    // Point 1 lies at 10 and point 1001 at 60 degrees.
    A().TXV(j, 1) = 10.0f + 0.05f * float(j - 1);
    A().Y(j, 1) = 100.0f + A().TXV(j, 1);
    A().BK(j, 1) = 40.0f;
  }
  kv::pat(1).Thmin = 10.0f;
  kv::pat(1).Step = 0.05f;
  // The same points are run twice: first the row of the peak follows from the start and step, then
  // it has to be searched for in TXV.
  for (bool equal_steps : {true, false}) {
    kv::data().NPTS(1) = npts;
    kv::data().CONST_STEP(1) = equal_steps ? 1 : 0;
    const murv::Vec3f v{1.0f, 1.0f, 0.0f};
    const float s = murv::hs_r(v, f.Phase_Cell);
    const kv::ReflectionPosition pos = kv::reflection_entry_position(1, 1, 1, 1, v, s);
    kv::set_up_reflection_row(1, 1, 1, 1, v, s, pos, {{1, 1, 0}, 12, 0});
    // Adding 1.5 rounds to the nearest point and makes it 1-based. The (1, 1, 0) peak falls near
    // 31.607 degrees, so 432.15 + 1.5 truncates to point 433, which lies at 31.6.
    const int32_t j = equal_steps ? int32_t((pos.P - 10.0f) / 0.05f + 1.5f) : murv::locate_r(
        std::span<const float>(&A().TXV(1, 1), std::size_t(npts)), npts, pos.P);
    const float V = f.Phase_Cell.Vol_cel,
    K = V * 0.8772982f * 0.05f / (1.5406f * 1.5406f * 1.5406f) * pos.sin2 * pos.costh;
    // The net count, about 131.6 - 40 = 91.6 here, is scaled by column 1 and divided by K, which
    // is not allowed below 1. The floor of 0.001 keeps a point at or below background from
    // starting at zero or less. The last division takes out the scale 2, the correction and the
    // multiplicity 12.
    const float expect = std::max((A().Y(j, 1) - 40.0f) * A().REFS(1, 1, 1) / std::max(K, 1.0f), 0.001f) /
                         (1.0f * 2.0f * A().CORR(1, 1) * 12.0f);
    EXPECT_FLOAT_EQ(A().FF(1, 1), expect);
    EXPECT_FLOAT_EQ(A().CORR(1, 1), 1.0f);  // no texture, no displacement factor
  }
  // With atoms the nuclear kernel gives the starting value.
  f.Nat = 3;
  kv::kernel_table().Sfac_Nuclear = [](const kv::KernelCall& c, float& F2, const kv::SfacOptions&) {
    F2 = 7.0f * c.s2 + float(c.nat);
  };
  const murv::Vec3f v{2.0f, 0.0f, 0.0f};
  const float s = murv::hs_r(v, f.Phase_Cell);
  kv::set_up_reflection_row(1, 1, 1, 2, v, s, kv::reflection_entry_position(1, 1, 1, 2, v, s), {{2, 0, 0}, 6, 0});
  // For (2, 0, 0) in a cell of 4, s = 0.25, so the value is 7 * 0.0625 + 3 = 3.4375.
  EXPECT_FLOAT_EQ(A().FF(2, 1), 7.0f * s * s + 3.0f);
}

// Without a bound stand-in the row's starting value is the nuclear kernel's F2: one atom of
// length b in P1 gives (b Occ exp(-B s^2))^2 (the zero stand-in would leave 0).
TEST_F(ReflectionTest, StartingIntensityFromTheNuclearKernel) {
  set_phase(1, "P 1", {4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f});
  kv::Phase_Controls& f = kv::ph(1);
  f.Jbt = 2;
  f.Nat = 1;
  // One operation and no centre leave a single term in the structure factor, so the atom's
  // position changes only its phase and not F^2.
  f.Nsym = 1, f.Cen = 1, f.CenMult = 1.0f, f.CenMult2 = 1;
  kv::pat(1).Job = 1;
  kv::php(1, 1).Jtyp = 1;
  kv::model().Species.Sp_Dfp(1, 1) = 0.9405f;  // a neutron length
  kv::Atom_Species(1, 1) = 1;
  auto& a = kv::params().Atom_Values;
  a(1, kv::AS_X) = 0.1f, a(1, kv::AS_Y) = 0.2f, a(1, kv::AS_Z) = 0.3f, a(1, kv::AS_Biso) = 0.8f;
  a(1, kv::AS_Occ) = 0.5f;
  const murv::Vec3f v{1.0f, 1.0f, 0.0f};
  const float s = murv::hs_r(v, f.Phase_Cell);
  kv::set_up_reflection_row(1, 1, 1, 1, v, s, kv::reflection_entry_position(1, 1, 1, 1, v, s), {{1, 1, 0}, 1, 0});
  // s^2 = (1/16 + 1/25) / 4 = 0.0256, so F = 0.47025 * exp(-0.0205) = 0.4607 and F^2 = 0.2123. The
  // exponent has no factor 2 because it applies to the amplitude; squaring supplies it.
  const float F = 0.9405f * 0.5f * std::exp(-0.8f * s * s);
  EXPECT_NEAR(A().FF(1, 1), F * F, 1e-5f * F * F);
}

}  // namespace
