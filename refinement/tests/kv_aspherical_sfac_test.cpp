// The flipping-ratio kernel: nuclear and aspherical magnetic structure factors of two phases
// against whole-group sums of the transforms of every image's density, the flipping ratio
// without extinction and with the four extinction models (refinement/tests/data/
// aspherical_cases.txt, tools/gen_aspherical_fixtures.py), the extinction factors' edge
// cases, the scale selector, and the derivatives of R against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_messages.h"
#include "refinement/kernels/kv_aspherical.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_search.h"
#include "refinement/tests/kv_sfac_support.h"

namespace kv_test {
namespace {

// Tests the flipping-ratio kernel on reference cases read from a text file. flip_cases parses the
// file into FlipCase values; load copies one of them into the global kv state as phase 1 of
// pattern 1; extinction then selects a model and writes its parameters, which has to come after
// load because load resets all parameters. ratio runs the kernel for one reflection and returns R,
// while the structure factors and derivatives stay in the shared arrays, where the tests read
// them. Reflections and atoms count from 0 in a FlipCase but from 1 in the kv state.
struct FlipCase {
  struct Atom {
    std::string label, code;
    int32_t species = 0;
    float b1 = 0, b2 = 0, x = 0, y = 0, z = 0, biso = 0, occ = 0;
    std::array<float, 6> beta{};
    // Row-major: load reads element (row, col) from 3 * (row - 1) + col - 1, so (2, 3) is M[5].
    std::array<float, 9> M{};
    std::array<int32_t, 6> e{};
    // Its length differs between atoms and stands in the file before the values; load puts p[k] in
    // atom slot 19 + k.
    std::vector<float> p;
  };
  struct Refl {
    std::array<float, 3> h{};
    float q2 = 0;
    int32_t icod = 0;
    std::array<float, 3> refs{};
    double AN = 0, BN = 0, E = 0, F = 0;
    // Indexed by extinction model: R[0] is the ratio without extinction, R[1] to R[4] those of
    // models 1 to 4.
    std::array<double, 5> R{};
  };
  std::string name, group;
  std::array<float, 6> cell{};
  float pp = 0, pm = 0, lambda = 0;
  // The first five go to phase rows 1 to 5, but the sixth goes to row 12.
  std::array<float, 6> sc{};
  float e1 = 0;
  std::array<float, 2> e2{};
  std::array<float, 6> e4{};
  std::vector<Atom> atoms;
  std::array<float, 28> rec{};
  std::vector<Refl> refl;
};

// Parses line by line on the first word. A case begins at "fcase" and later lines add to the last
// case, so the order of atom and reflection lines fixes their numbers in the kv state.
std::vector<FlipCase> flip_cases() {
  std::vector<FlipCase> out;
  std::ifstream in(murv_test::data_path("aspherical_cases.txt"));
  std::string line;
  while (std::getline(in, line)) {
    // A prefix test: only lines whose first character is f belong to these cases.
    if (line.rfind("f", 0) != 0) continue;
    std::istringstream is(line);
    std::string key;
    is >> key;
    if (key == "fcase") {
      out.emplace_back();
      is >> out.back().name;
      continue;
    }
    // Data before the first "fcase" has no case to go to, so it is dropped and out.back() is never
    // called on an empty vector.
    if (out.empty() || key == "ff" || key == "fend") continue;
    FlipCase& c = out.back();
    // The group symbol contains spaces, so the rest of the line is taken; is >> would stop after
    // the lattice letter.
    if (key == "fgroup") std::getline(is >> std::ws, c.group);
    else if (key == "fcell") for (float& v : c.cell) is >> v;
    else if (key == "fpol") is >> c.pp >> c.pm >> c.lambda;
    else if (key == "fscale") for (float& v : c.sc) is >> v;
    else if (key == "fext1") is >> c.e1;
    else if (key == "fext2") is >> c.e2[0] >> c.e2[1];
    else if (key == "fext4") for (float& v : c.e4) is >> v;
    else if (key == "frec") for (float& v : c.rec) is >> v;
    else if (key == "fatom") {
      FlipCase::Atom a;
      int32_t n = 0;
      is >> a.label >> a.code >> a.species >> a.b1 >> a.b2 >> a.x >> a.y >> a.z >> a.biso >> a.occ;
      for (float& v : a.beta) is >> v;
      for (float& v : a.M) is >> v;
      for (int32_t& v : a.e) is >> v;
      is >> n;
      // The vector must have its size before the loop below, which fills existing elements and
      // does not append.
      a.p.resize(std::size_t(n));
      for (float& v : a.p) is >> v;
      c.atoms.push_back(a);
    } else if (key == "frefl") {
      FlipCase::Refl r;
      is >> r.h[0] >> r.h[1] >> r.h[2] >> r.q2 >> r.icod >> r.refs[0] >> r.refs[1] >> r.refs[2] >> r.AN >> r.BN >> r.E >>
          r.F;
      for (double& v : r.R) is >> v;
      c.refl.push_back(r);
    }
  }
  return out;
}

// The species record that holds the multipole coefficients. load writes rec there and gives MPOL
// atoms the negated number, -10, as their magnetic species, so both uses must stay in step.
constexpr int32_t mpol_record = 10;

class AsphericalSfacTest : public SfacTest {
 protected:
  void SetUp() override {
    SfacTest::SetUp();
    // Routes message boxes into boxes_, so a test can count the warnings and read their text.
    messages_ = std::make_unique<murv::ScopedMessageBinding>(boxes_);
  }
  void TearDown() override {
    // The binding is released before the base class tears down, the reverse of the order in SetUp.
    messages_.reset();
    SfacTest::TearDown();
  }

  // The case as phase 1 of pattern 1, its reflections 1.. with q2, ICOD and REFS 1..3.
  void load(const FlipCase& c) {
    kv::params().reset();  // no value or parameter number of an earlier case is left
    set_phase(1, c.group, c.cell);
    kv::Phase_Controls& f = kv::ph(1);
    f.Nat = int32_t(c.atoms.size());
    f.Jbt = 10;
    kv::php(1, 1).Lambda = c.lambda;
    kv::php(1, 1).iPow = 0;
    kv::php(1, 1).Itypdata = 2;
    kv::integrated().polarp = c.pp;
    kv::integrated().polarm = c.pm;
    for (int32_t k = 1; k <= 5; ++k) kv::params().Phase_Values(1, k, 1) = c.sc[std::size_t(k - 1)];
    kv::params().Phase_Values(1, 12, 1) = c.sc[5];
    kv::SpeciesTable& sp = kv::model().Species;
    for (int32_t j = 1; j <= 28; ++j) sp.Sp_Coef(j, mpol_record, 1) = c.rec[std::size_t(j - 1)];
    auto& v = kv::params().Atom_Values;
    for (std::size_t j = 0; j < c.atoms.size(); ++j) {
      const int32_t i = int32_t(j + 1);
      const FlipCase::Atom& a = c.atoms[j];
      kv::atom(i).Atom_Label = a.label;
      kv::atom(i).Typ = a.code;
      kv::atom(i).Spc = i;
      // A negative species number marks a magnetic atom. The sign stays in Atom_Species, and only
      // the absolute value indexes the species tables below.
      kv::atom(i).N_t = a.species < 0 ? 4 : 0;
      kv::Atom_Species(i, 1) = a.species;
      kv::Atom_Mag_Species(i, 1) = a.code == "MPOL" ? -mpol_record : 0;
      const int32_t s = std::abs(a.species);
      sp.Sp_Dfp(s, 1) = a.b1;
      sp.Sp_Dfpp(s, 1) = a.b2;
      v(i, kv::AS_X) = a.x, v(i, kv::AS_Y) = a.y, v(i, kv::AS_Z) = a.z;
      v(i, kv::AS_Biso) = a.biso, v(i, kv::AS_Occ) = a.occ;
      for (int32_t m = 0; m < 6; ++m) v(i, 13 + m) = a.beta[std::size_t(m)];
      for (std::size_t k = 0; k < a.p.size(); ++k) v(i, 19 + int32_t(k)) = a.p[k];
      kv::Local_Frame_Record& r = kv::model().Local_Frames.at(j);
      // Starts from a fresh record, so that fields not set below keep nothing from an earlier
      // case.
      r = kv::Local_Frame_Record{};
      for (int32_t q = 1; q <= 6; ++q) r.Exponents(q) = a.e[std::size_t(q - 1)];
      for (int32_t row = 1; row <= 3; ++row)
        for (int32_t col = 1; col <= 3; ++col) r.Frame_Matrix(row, col) = a.M[std::size_t(3 * (row - 1) + col - 1)];
    }
    for (std::size_t k = 0; k < c.refl.size(); ++k) {
      const int32_t r = int32_t(k + 1);
      // This is the q2 that weights the magnetic terms; the kernel takes it from GAM and not as an
      // argument, so tests change it here.
      kv::arrays().GAM(r, 1) = c.refl[k].q2;
      kv::arrays().ICOD(r, 1) = c.refl[k].icod;
      for (int32_t q = 1; q <= 3; ++q) kv::arrays().REFS(r, q, 1) = c.refl[k].refs[std::size_t(q - 1)];
    }
  }
  // The extinction model m of the case and its parameters.
  static void extinction(const FlipCase& c, int32_t m) {
    kv::ph(1).Ext_Model = m;
    // All six rows are cleared first, because the models use different numbers of them: going from
    // model 4 to model 1 would otherwise leave rows 14 to 18 filled.
    for (int32_t e = 0; e < 6; ++e) kv::params().Phase_Values(1, 13 + e, 1) = 0.0f;
    if (m == 1) kv::params().Phase_Values(1, 13, 1) = c.e1;
    // Models 2 and 3 share one parameter pair, in rows 13 and 14.
    if (m == 2 || m == 3) kv::params().Phase_Values(1, 13, 1) = c.e2[0], kv::params().Phase_Values(1, 14, 1) = c.e2[1];
    if (m == 4)
      for (int32_t e = 0; e < 6; ++e) kv::params().Phase_Values(1, 13 + e, 1) = c.e4[std::size_t(e)];
  }
  // Returns (sin theta / lambda)^2 as a quarter of the quadratic form of h with the metric GR,
  // summed over all nine terms.
  static float stl2(const std::array<float, 3>& h) {
    const auto& G = kv::ph(1).Phase_Cell.GR;
    float s = 0;
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) s += h[std::size_t(a - 1)] * G(a, b) * h[std::size_t(b - 1)];
    return 0.25f * s;
  }
  // Besides returning R, the call fills GGI, CCI, ASFA and BSFA for row r, so r and h must name
  // the same reflection.
  static float ratio(int32_t r, const std::array<float, 3>& h) {
    const kv::Phase_Controls& f = kv::ph(1);
    float R = 0;
    kv::Aspherical_Sfac({1, r, 1, f.Nsym, f.Nat, 0, f.Cen, h, stl2(h)}, R);
    return R;
  }

  // Declared before messages_ and therefore destroyed after it, so the binding never outlives the
  // object it refers to.
  murv::RecordingMessages boxes_;
  std::unique_ptr<murv::ScopedMessageBinding> messages_;
};

TEST_F(AsphericalSfacTest, StructureFactorsAndRatiosAgreeWithWholeGroupSums) {
  const std::vector<FlipCase> cases = flip_cases();
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(kv::search_services().Aspherical_Sfac, &kv::Aspherical_Sfac);
  for (const FlipCase& c : cases) {
    load(c);
    const float cen = float(kv::ph(1).Cen);
    EXPECT_EQ(kv::ph(1).Cen, c.name == "centric" ? 2 : 1);
    double sn = 0, sm = 0;
    // The largest components in the case set the scale of the absolute tolerances, since a
    // relative one would fail on reflections whose factor is close to 0.
    for (const auto& r : c.refl) sn = std::max({sn, std::abs(r.AN), std::abs(r.BN)}),
    sm = std::max({sm, std::abs(r.E), std::abs(r.F)});
    for (int32_t m = 0; m <= 4; ++m) {
      extinction(c, m);
      for (std::size_t k = 0; k < c.refl.size(); ++k) {
        const auto& x = c.refl[k];
        const int32_t r = int32_t(k + 1);
        const float R = ratio(r, x.h);
        EXPECT_NEAR(R, x.R[std::size_t(m)], 5e-4 * std::abs(x.R[std::size_t(m)])) << c.name << " model " << m <<
            " refl " << k;
        // The file has five ratios per reflection but one set of structure factors, so these are
        // compared once, without extinction.
        if (m != 0) continue;
        const kv::Refinement_Arrays& a = kv::arrays();
        EXPECT_NEAR(a.GGI(r, 1), double(cen) * x.AN, 2e-5 * sn) << c.name << " refl " << k;
        EXPECT_NEAR(a.CCI(r, 1), double(cen) * x.BN, 2e-5 * sn) << c.name << " refl " << k;
        EXPECT_NEAR(a.ASFA(r, 1), double(cen) * x.E, 3e-4 * sm) << c.name << " refl " << k;
        EXPECT_NEAR(a.BSFA(r, 1), double(cen) * x.F, 3e-4 * sm) << c.name << " refl " << k;
        // The arrays carry the factor Cen but the stored magnetic part is compared without it:
        // with Cen = 2, E = 3 and F = 4, ASFA is 6, BSFA is 8 and this is 25, not 100.
        EXPECT_NEAR(kv::stored_magnetic_part(r, 1), x.E * x.E + x.F * x.F, 6e-4 * sm * sm) << c.name << " refl " << k;
      }
    }
  }
}

TEST_F(AsphericalSfacTest, EdgeCasesOfTheRatio) {
  // The case is copied, because the vector returned by flip_cases is a temporary.
  const FlipCase c = flip_cases()[0];
  load(c);
  extinction(c, 0);
  // Element 3 here is reflection 4 in the kv arrays, hence the row number 4 below.
  const std::array<float, 3> h = c.refl[3].h;
  // ICOD 7: one warning for the phase in the run, F_M = 0 and so R = 1.
  kv::arrays().ICOD(4, 1) = 7;
  EXPECT_FLOAT_EQ(ratio(4, h), 1.0f);
  EXPECT_EQ(kv::arrays().ASFA(4, 1), 0.0f);
  ratio(4, h);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].message, "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.");
  // ICOD -6 selects Sc6 (row 12, not row 6).
  kv::arrays().ICOD(4, 1) = -6;
  const float r6 = ratio(4, h);
  kv::params().Phase_Values(1, 6, 1) = 99.0f;
  EXPECT_FLOAT_EQ(ratio(4, h), r6);
  kv::params().Phase_Values(1, 12, 1) *= 2.0f;
  EXPECT_NE(ratio(4, h), r6);
  // q2 = 0 gives 1; no magnetic atom (every species positive) gives 1.
  kv::arrays().GAM(4, 1) = 0.0f;
  EXPECT_FLOAT_EQ(ratio(4, h), 1.0f);
  // A nonzero q2 is put back, so that the next ratio of 1 can come only from the positive species.
  kv::arrays().GAM(4, 1) = 0.7f;
  for (int32_t i = 1; i <= kv::ph(1).Nat; ++i) kv::Atom_Species(i, 1) = 5;
  EXPECT_FLOAT_EQ(ratio(4, h), 1.0f);
  // A multipole atom whose populations are all 0 still has derivatives (a refinement can start
  // from zero populations).
  load(c);
  for (int32_t s = 19; s <= 50; ++s) {
    // These six slots keep their loaded values; the other 26 of slots 19 to 50 become 0, among
    // them 19 and 28, which are refined below.
    const bool zed = s == 20 || s == 22 || s == 26 || s == 32 || s == 40 || s == 50;
    if (!zed) kv::params().Atom_Values(2, s) = 0.0f;
  }
  kv::runc().Cry = 1;
  kv::codes().Refined_Count = 2;
  kv::params().Atom_Numbers(2, 19) = 1;  // A(00+)
  kv::params().Atom_Numbers(2, 28) = 2;  // A(21-)
  kv::params().Atom_Codes(2, 19) = kv::params().Atom_Codes(2, 28) = 1.0f;
  // Cleared so that a nonzero value afterwards must come from this one call.
  kv::arrays().DERIV(1) = kv::arrays().DERIV(2) = 0.0f;
  ratio(4, h);
  EXPECT_NE(kv::arrays().DERIV(1), 0.0f);
  EXPECT_NE(kv::arrays().DERIV(2), 0.0f);
  // load does not touch this count, so it is set back here for the calls that follow.
  kv::codes().Refined_Count = 0;
  // Nuclear structure factors from the file.
  load(c);
  kv::integrated().iNuc = 1;
  // With iNuc = 1 the real and imaginary nuclear parts are expected from REFS columns 5 and 6, not
  // from the atoms.
  kv::arrays().REFS(4, 5, 1) = 2.0f;
  kv::arrays().REFS(4, 6, 1) = -1.0f;
  ratio(4, h);
  EXPECT_EQ(kv::arrays().GGI(4, 1), 2.0f);
  EXPECT_EQ(kv::arrays().CCI(4, 1), -1.0f);
  kv::integrated().iNuc = 0;
  // The phase of E + iF when asked for.
  kv::pat(1).Fou = 1;
  ratio(4, h);
  const float E = kv::arrays().ASFA(4, 1), F = kv::arrays().BSFA(4, 1);
  float psi = std::atan2(F, E);
  // atan2 returns -pi to pi while the stored phase runs from 0 to 2 pi: -1 becomes about 5.283.
  if (psi < 0) psi += 6.2831855f;
  EXPECT_NEAR(kv::arrays().FHASEN(4, 1), psi, 2e-5f);
}

TEST_F(AsphericalSfacTest, OctuAtomContributesNothingAndIsNamedOnce) {
  Temp_Dir dir;
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "job.out", fio::OpenMode::Replace).ok());
  const FlipCase c = flip_cases()[0];
  load(c);
  extinction(c, 0);
  const std::array<float, 3> h = c.refl[3].h;
  kv::atom(4).Typ = "OCTU";  // the f orbital's atom
  const float r1 = ratio(4, h);
  const float asfa = kv::arrays().ASFA(4, 1);
  kv::params().Atom_Values(4, 20) = 5.0f;  // its parameters change nothing
  EXPECT_EQ(ratio(4, h), r1);
  EXPECT_EQ(kv::arrays().ASFA(4, 1), asfa);
  // A second reflection, to show that the warning is given once for the atom and not once per
  // reflection.
  ratio(5, c.refl[4].h);
  // The listing must be closed before it is read back, or buffered text could be absent.
  kv::close_run_units();
  const std::string out = read_text("job.out");
  EXPECT_EQ(
      out, " => Warning: atom Ce1 has the form-factor code OCTU, which has no terms: its magnetic form factor is 0\n");
}

TEST_F(AsphericalSfacTest, ExtinctionFactorEdgeCases) {
  const FlipCase c = flip_cases()[0];
  load(c);
  // One entry per extinction parameter, in the order of phase rows 13 to 18.
  std::array<float, 6> dp, dm, ds, dF;
  float yp = 0, ym = 0, ys = 0;
  // A reflection 0 0 0, powder data or no model: 1.
  extinction(c, 1);
  kv::Polarised_Extinction(1, 1, 1, {0, 0, 0}, 0.0f, 1, 0, 0.5f, 0, yp, ym, ys, dp, dm, ds, dF);
  EXPECT_EQ(yp, 1.0f);
  kv::php(1, 1).iPow = 2;
  kv::Polarised_Extinction(1, 1, 1, {1, 0, 0}, 0.01f, 1, 0, 0.5f, 0, yp, ym, ys, dp, dm, ds, dF);
  EXPECT_EQ(ym, 1.0f);
  kv::php(1, 1).iPow = 0;
  // Model 1 with g = 0: y = 1 and dy/dg = -x/2.
  kv::params().Phase_Values(1, 13, 1) = 0.0f;
  kv::arrays().GAM(1, 1) = 0.5f;
  const float s2 = 0.04f, lam = c.lambda;
  kv::Polarised_Extinction(1, 1, 1, {1, 1, 0}, s2, 3.0f, 1.0f, 0.5f, -0.2f, yp, ym, ys, dp, dm, ds, dF);
  // sl2 is sin^2 theta, so s2t is sin 2 theta, from 2 sin theta cos theta.
  const float sl2 = s2 * lam * lam, s2t = 2.0f * std::sqrt(sl2 * (1.0f - sl2));
  // The intensity for one polarisation with F_N = 3 + i, F_M = 0.5 - 0.2i and q2 = 0.5: 10 is
  // |F_N|^2, 0.29 is |F_M|^2 and 1.5 - 0.2 is their product term, which gives 11.445.
  const float Ip = 10.0f + 0.5f * (0.29f + 2.0f * (1.5f - 0.2f));
  EXPECT_EQ(yp, 1.0f);
  EXPECT_NEAR(dp[0], -0.5f * Ip * lam * lam * lam * 0.001f / s2t, 1e-6f);
  // F_M = 0: y+ = y-, y_s = 1.
  kv::params().Phase_Values(1, 13, 1) = 0.8f;
  // Without a magnetic part both polarisations have the same intensity, so the two factors must be
  // exactly equal, even with g = 0.8 reducing them.
  kv::Polarised_Extinction(1, 1, 1, {1, 1, 0}, s2, 3.0f, 1.0f, 0.0f, 0.0f, yp, ym, ys, dp, dm, ds, dF);
  EXPECT_LT(yp, 1.0f);
  EXPECT_EQ(yp, ym);
  EXPECT_EQ(ys, 1.0f);
  // Model 4 with only Ext1: extinction depends on h1^2 alone.
  extinction(c, 4);
  for (int32_t e = 2; e <= 6; ++e) kv::params().Phase_Values(1, 12 + e, 1) = 0.0f;
  kv::Polarised_Extinction(1, 1, 1, {0, 2, 3}, s2, 3.0f, 1.0f, 0.5f, 0.1f, yp, ym, ys, dp, dm, ds, dF);
  EXPECT_EQ(yp, 1.0f);
  // The second parameter is 0 but its derivative must not vanish for k = 2, or a refinement could
  // never move it from 0.
  EXPECT_NE(dp[1], 0.0f);
}

TEST_F(AsphericalSfacTest, DerivativesAgreeWithDifferences) {
  for (const FlipCase& c : flip_cases()) {
    for (const int32_t model : {0, 1, 2, 4}) {
      SCOPED_TRACE(c.name + " model " + std::to_string(model));
      load(c);
      extinction(c, model);
      kv::runc().Cry = 1;
      // Parameters: the six scales, the model's extinction parameters and form-factor slots
      // of every model atom, with multipliers other than 1.
      struct Place {
        // Chooses the table: a phase row of Phase_Values if true, otherwise a slot of atom who in
        // Atom_Values.
        bool phase;
        int32_t who, slot;
        float mult;
      };
      std::vector<Place> places;
      for (int32_t row : {1, 2, 3, 4, 5, 12}) places.push_back({true, 1, row, row == 2 ? -0.5f : 1.0f});
      // The number of extinction parameters the model reads: none for 0, one for 1, two for 2, six
      // for 4.
      const int32_t next = model == 1 ? 1 : model == 4 ? 6 : model == 0 ? 0 : 2;
      for (int32_t e = 0; e < next; ++e) places.push_back({true, 1, 13 + e, e == 1 ? 2.0f : 1.0f});
      for (std::size_t j = 0; j < c.atoms.size(); ++j) {
        const FlipCase::Atom& a = c.atoms[j];
        // Atoms with a positive species are not magnetic, so their form-factor slots are not
        // tested.
        if (a.species > 0) continue;
        const int32_t n = int32_t(a.p.size());
        for (int32_t k : {0, 1, 3, n / 2, n - 1}) {
          if (k >= n) continue;
          bool dup = false;
          // The sampled positions can coincide, and a slot holds only one parameter number. With n
          // = 7 both 3 and n / 2 give slot 22, which is added once.
          for (const Place& q : places) dup |= !q.phase && q.who == int32_t(j + 1) && q.slot == 19 + k;
          if (!dup) places.push_back({false, int32_t(j + 1), 19 + k, k == 1 ? 2.0f : 1.0f});
        }
      }
      const int32_t npar = int32_t(places.size());
      ASSERT_LE(npar, max_param_);
      kv::codes().Refined_Count = npar;
      for (int32_t p = 1; p <= npar; ++p) {
        const Place& q = places[std::size_t(p - 1)];
        if (q.phase) {
          kv::params().Phase_Numbers(1, q.slot, 1) = p;
          kv::params().Phase_Codes(1, q.slot, 1) = q.mult;
        } else {
          kv::params().Atom_Numbers(q.who, q.slot) = p;
          kv::params().Atom_Codes(q.who, q.slot) = q.mult;
        }
      }
      // Returns a reference, so the shift below changes the stored value itself.
      auto value = [&](const Place& q) -> float& {
        return q.phase ? kv::params().Phase_Values(1, q.slot, 1) : kv::params().Atom_Values(q.who, q.slot);
      };
      check_derivatives(
          npar, c.refl.size(), [&](std::size_t j) { return ratio(int32_t(j + 1), c.refl[j].h); },
          [&](int32_t p, float d) {
            const Place& q = places[std::size_t(p - 1)];
            // The multiplier scales the shift as it scales the derivative: with -0.5, a step of
            // 0.01 lowers the second scale by 0.005. Without it the differences would not match.
            value(q) += q.mult * d;
          },
          [&](int32_t p) {
            const Place& q = places[std::size_t(p - 1)];
            const float v = std::abs(value(q));
            // The step is 2% of the value, with a floor that keeps it above 0 when the value is 0.
            // Extinction rows, 13 and up, get the smaller floor; a value of 0.5 gives a step of
            // 0.01.
            return std::max(2e-2f * v, q.phase && q.slot >= 13 ? 2e-4f : 2e-3f);
          });
    }
  }
}

}  // namespace
}  // namespace kv_test
