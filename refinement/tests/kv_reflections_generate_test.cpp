// Generation of a phase's block by Laue class: index sets and multiplicities against cctbx,
// positions against cctbx's d and 2theta, the limits of each kind, satellites, LAYER, DLIM,
// two wavelengths, the listing and the refusals.
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/tests/test_support.h"
#include "refinement/run/kv_run.h"
#include "refinement/tests/kv_reflections_support.h"

namespace {

using kv_test::ReflectionTest;

// Checks Generate_Reflections against reference lists made with cctbx and against limits worked
// out by hand. read_cases() turns the fixture text into cases, profile_matching() loads one into
// phase 1 and pattern 1, and the generator fills the shared rows that the tests decode and
// compare. CubicTest starts from the case "cubic P" and changes one setting at a time. Rows and
// counts are global, so a test that generates the same phase again first sets NREF to 0.
struct CctbxReflection {
  murv::Vec3i h;
  int32_t mult;
  double d, tth;
};
// One block of the fixture file. count is the number of reflections expected and total the sum of
// their multiplicities.
struct CctbxGenerateCase {
  std::string name, hall, hm;
  murv::Vec3f len{}, ang{};
  float lambda = 0, tthmax = 0;
  int32_t count = 0, total = 0;
  std::vector<CctbxReflection> refl;
};

// A block opens with a "case" line, which must precede its other lines because they fill
// out.back(). A line whose first word is no known key is taken as a reflection: h k l,
// multiplicity, d and 2theta. A file that cannot be opened gives an empty list, which the count of
// 21 cases in the first test catches.
std::vector<CctbxGenerateCase> read_cases() {
  std::ifstream in(murv_test::data_path("reflection_generation_cctbx.txt"));
  std::vector<CctbxGenerateCase> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string key;
    w >> key;
    if (key == "case") {
      out.emplace_back();
      // Taken by position instead of by word, since names and symbols contain blanks: 5 characters
      // for "case " and "hall ", 3 for "hm ".
      out.back().name = line.substr(5);
    } else if (key == "hall") {
      out.back().hall = line.substr(5);
    } else if (key == "hm") {
      out.back().hm = line.substr(3);
    } else if (key == "cell") {
      CctbxGenerateCase& c = out.back();
      w >> c.len[0] >> c.len[1] >> c.len[2] >> c.ang[0] >> c.ang[1] >> c.ang[2];
    } else if (key == "lambda") {
      // Swallows the word that stands between the wavelength and the 2theta limit.
      std::string t;
      w >> out.back().lambda >> t >> out.back().tthmax;
    } else if (key == "count") {
      w >> out.back().count >> out.back().total;
    } else if (key != "end") {
      // The line is parsed again from its start, because the first index has already been taken
      // from w as the key.
      CctbxReflection r{};
      std::istringstream v(line);
      v >> r.h[0] >> r.h[1] >> r.h[2] >> r.mult >> r.d >> r.tth;
      out.back().refl.push_back(r);
    }
  }
  return out;
}

class GenerationTest : public ReflectionTest {
 protected:
  // A profile-matching phase without atoms (no width margin) over 1 .. tthmax degrees.
  void profile_matching(const CctbxGenerateCase& c) {
    set_phase(1, c.hall, c.len, c.ang, 1, c.hm);
    kv::ph(1).Jbt = 2;
    kv::pat(1).Lambda_Pair(1) = c.lambda;
    kv::pat(1).Thmin = 1.0f;
    kv::pat(1).Thmax = c.tthmax;
    pv(1, kv::PS_Scale) = 1.0f;
    // The width parameter W is given both as the phase parameter and in Cag_W, with the same
    // value.
    pv(1, kv::PS_W) = 0.01f;
    kv::reflections().Cag_W(1, 1) = 0.01f;
  }
};

TEST_F(GenerationTest, IndexSetsMultiplicitiesAndPositionsAgreeWithCctbx) {
  const std::vector<CctbxGenerateCase> cases = read_cases();
  // Guards against an empty or shortened fixture file, with which the loop would pass without
  // testing anything.
  ASSERT_EQ(cases.size(), 21u);
  for (const CctbxGenerateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the rows of the case before, so that this one starts again at row 1.
    kv::NREF(1, 1) = 0;
    profile_matching(c);
    kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
    const int32_t n = kv::NREF(1, 1);
    ASSERT_EQ(n, c.count);
    // The reference entries already matched. Together with the equal counts this makes the match
    // one to one: a class given twice cannot hide one that is absent.
    std::set<std::size_t> used;
    int32_t total = 0;
    const murv::Space_Group& g = kv::ph(1).Phase_SpaceGroup;
    for (int32_t i = 1; i <= n; ++i) {
      const kv::IrefsFields f = kv::irefs_decode(A().IREFS(i, 1));
      EXPECT_EQ(f.phase, 1);
      EXPECT_EQ(f.wave, 1);
      const murv::Vec3i h{f.h, f.k, f.l};
      total += A().MLT(i, 1);
      // The list size stands for "not found", which the ASSERT_LT below turns into a failure.
      std::size_t match = c.refl.size();
      // The generator may pick another member of a class than cctbx does, so indices are compared
      // by symmetry equivalence, with H and -H taken as equal. hs_i gives 1/(2d), hence d = 0.5 /
      // hs_i.
      for (std::size_t r = 0; r < c.refl.size(); ++r)
        if (std::fabs(c.refl[r].d - 0.5 / double(murv::hs_i(h, kv::ph(1).Phase_Cell))) < 1e-3 &&
            murv::hkl_equivi(h, c.refl[r].h, g, true))
          match = r;
      ASSERT_LT(match, c.refl.size()) << h[0] << " " << h[1] << " " << h[2] << " is not in cctbx's set";
      EXPECT_TRUE(used.insert(match).second) << "class given twice";
      const CctbxReflection& r = c.refl[match];
      EXPECT_EQ(A().MLT(i, 1), r.mult);
      EXPECT_NEAR(A().REFS(i, 2, 1), r.tth, 2e-3);
      // At constant wavelength column 4 of REFS holds sin^2(theta); pi/360 turns 2theta in degrees
      // into theta in radians.
      const double s = std::sin(r.tth * M_PI / 360.0);
      EXPECT_NEAR(A().REFS(i, 4, 1), s * s, 2e-6);
      if (i > 1) {
        EXPECT_LE(A().REFS(i - 1, 2, 1), A().REFS(i, 2, 1));
      }
    }
    EXPECT_EQ(total, c.total);
  }
}

// ---- one case at a time ---------------------------------------------------------------------

class CubicTest : public GenerationTest {
 protected:
  // Leaves the phase ready for generation, so a test only has to change the setting it is about.
  void SetUp() override {
    GenerationTest::SetUp();
    const std::vector<CctbxGenerateCase> cases = read_cases();
    for (const CctbxGenerateCase& c : cases)
      if (c.name == "cubic P") cubic_ = c;
    profile_matching(cubic_);
  }
  // Decodes the rows of the whole pattern in their stored order, not just those of phase 1.
  std::vector<kv::IrefsFields> rows() const {
    std::vector<kv::IrefsFields> v;
    for (int32_t i = 1; i <= kv::rows_of_pattern(1); ++i) v.push_back(kv::irefs_decode(A().IREFS(i, 1)));
    return v;
  }
  CctbxGenerateCase cubic_;
};

// DLIM 0.9 replaces the limit of about 0.89 that 2theta = 120 degrees would give and costs one of
// the 21 reflections. The listing then shows 2 asin(1.5406 / 1.8) = 117.7161 degrees.
TEST_F(CubicTest, ListingLinesOfTheGeneration) {
  kv_test::Temp_Dir dir;
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "gen.out", fio::OpenMode::Replace).ok());
  kv::php(1, 1).Dlim = 0.9f;
  kv::ph(1).Isy = 1;
  kv::ph(1).Spg_Symbol = "P m -3 m";
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  // Closed before the file is read back, so that all lines have reached it.
  kv::front().Units.close(kv::Unit_Listing);
  const std::vector<std::string> expect = {
      " => Laue symmetry m-3m  will be used to generate HKL for pattern#  1",
      " => Reflections generated between S(1/d)min:  0.0113 A-1 and S(1/d)max:  1.1111 A-1",
      " =>                                    dmax: 88.2710 A   and      dmin:  0.9000 A",
      " => The number of reflections generated is:     20",
      " => The max. scatt. variable (gen.ref.) is:   120.0000",
      " => A new file with relevant HKLs for the present model will be written",
      "    because isym/=0",
      " => Generation of reflections limited by user to d > dmin:   0.9000 Angstroms",
      "                                         2Theta(max) =   117.7161 degrees ",
      " => The effective number of generated reflections is:     20",
  };
  EXPECT_EQ(kv_test::split_lines(kv_test::read_text("gen.out")), expect);
}

TEST_F(CubicTest, TwoWavelengthsGiveTwoRowsPerReflection) {
  kv::pat(1).Lambda_Pair(2) = 1.5444f;
  kv::pat(1).Lambda_Weight(2) = 0.5f;
  kv::reflections().Cag_W(2, 1) = 0.01f;
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  // Collects, for each index triple, the wavelength numbers it was stored with.
  std::map<std::array<int32_t, 3>, std::set<int32_t>> waves;
  for (const kv::IrefsFields& f : rows()) waves[{f.h, f.k, f.l}].insert(f.wave);
  EXPECT_EQ(waves.size(), 21u);
  // The widest reflection of lambda 1 is just beyond the reach of lambda 2 at 120 degrees.
  int32_t both = 0;
  for (const auto& [h, w] : waves) both += w.size() == 2;
  EXPECT_GE(both, 19);
  // A triple has one row, or two if both wavelengths reach it; any repeated row would break this
  // sum.
  EXPECT_EQ(kv::NREF(1, 1), int32_t(waves.size()) + both);
  // Equal wavelengths count as one.
  kv::pat(1).Lambda_Pair(2) = kv::pat(1).Lambda_Pair(1) + 5e-7f;
  // Without this the second generation would not start from an empty block. The wavelengths now
  // differ by 5e-7, and 21 rows mean that no second set was made.
  kv::NREF(1, 1) = 0;
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  EXPECT_EQ(kv::NREF(1, 1), 21);
}

TEST_F(CubicTest, SatellitesOfOneVectorWithAndWithoutLatticeReflections) {
  kv::ph(1).Nvk = 1;
  auto& k = kv::params().Kvec_Values;
  k(1, 1, 1) = 0.5f;
  k(1, 1, 2) = 0.0f;
  k(1, 1, 3) = 0.0f;
  kv::pat(1).Thmax = 30.0f;
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  std::vector<kv::IrefsFields> all = rows();
  int32_t origin = 0, lattice = 0;
  for (int32_t i = 1; i <= kv::NREF(1, 1); ++i) {
    const kv::IrefsFields f = kv::irefs_decode(A().IREFS(i, 1));
    // Index 0 0 0 can occur only as a satellite, at k itself. Its multiplicity 2 counts +k and -k.
    if (f.h == 0 && f.k == 0 && f.l == 0) {
      ++origin;
      EXPECT_EQ(A().IHKL(i, 1), 1);
      EXPECT_EQ(A().MLT(i, 1), 2);
    }
    if (A().IHKL(i, 1) == 0) ++lattice;
  }
  EXPECT_EQ(origin, 1);
  EXPECT_GT(lattice, 0);
  // Kept for the second run: with Irf -1 exactly the lattice reflections, those with IHKL 0, must
  // disappear and nothing else.
  const int32_t with_lattice = kv::NREF(1, 1);
  // Irf -1: satellites only.
  kv::php(1, 1).Irf = -1;
  kv::NREF(1, 1) = 0;
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  for (int32_t i = 1; i <= kv::NREF(1, 1); ++i) EXPECT_EQ(A().IHKL(i, 1), 1);
  EXPECT_EQ(kv::NREF(1, 1), with_lattice - lattice);
}

TEST_F(CubicTest, LayerPhaseKeepsMultiplesOfItsOrderOnTheStackingRow) {
  kv::ph(1).Layer_Axis = 1;
  kv::ph(1).Layer_Order = 3;
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  bool found300 = false;
  for (int32_t i = 1; i <= kv::NREF(1, 1); ++i) {
    const kv::IrefsFields f = kv::irefs_decode(A().IREFS(i, 1));
    // On the stacking row h 0 0 an index must be a multiple of 3; rows with k or l different from
    // zero are not restricted.
    if (f.k == 0 && f.l == 0) {
      EXPECT_EQ(f.h % 3, 0) << f.h;
    }
    if (f.h == 3 && f.k == 0 && f.l == 0) found300 = true;
  }
  // Shows that the rule thins out the row instead of emptying it.
  EXPECT_TRUE(found300);
  EXPECT_EQ(kv::NREF(1, 1), 18);  // (1 0 0), (2 0 0) and (4 0 0) dropped
}

TEST_F(CubicTest, TooManyReflectionsStopsBeforeTheLastRow) {
  // The limit goes both into dims(), which the message quotes, and into the call. The 21
  // reflections of this phase do not fit into 10 rows.
  kv::dims().MaxREFLX = 10;
  EXPECT_THROW(kv::Generate_Reflections(1, 10, 1), fio::ProgramStop);
  const auto& ev = sink_->events;
  ASSERT_GE(ev.size(), 2u);
  // The stop box must be the last event and the explanation the one just before it.
  EXPECT_EQ(ev[ev.size() - 1].kind, kv::RecordingSink::Kind::Stop_Box);
  EXPECT_EQ(ev[ev.size() - 1].text, " Too many reflections");
  // The line before it says where the limit is set.
  EXPECT_NE(ev[ev.size() - 2].text.find("The phases give more reflections than MaxREFLX = 10"), std::string::npos)
      << ev[ev.size() - 2].text;
}

// With Isy 1 the symbol is used to build the group, so one that cannot be built ends the run
// before any row is counted.
TEST_F(CubicTest, SymbolTheBuilderRefusesStopsTheRun) {
  kv::ph(1).Isy = 1;
  kv::ph(1).Spg_Symbol = "Q 9 9 9";
  EXPECT_THROW(kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1), fio::ProgramStop);
  EXPECT_EQ(kv::NREF(1, 1), 0);
}

// The replacement is written back to the phase, where later users of the symbol see P -1. In that
// group H and -H are equivalent.
TEST_F(CubicTest, TriclinicSymbolOfAMagneticJobBecomesCentric) {
  kv::ph(1).Isy = 1;
  kv::ph(1).Jbt = 5;
  kv::ph(1).Spg_Symbol = "P 1";
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  EXPECT_EQ(kv::ph(1).Spg_Symbol, "P -1");
}

// Each row of the magnetic parent table, with the lattice letters its family admits, builds
// a group of that Laue class.
TEST(Magnetic_Parent, EveryLaueRowBuildsItsClass) {
  // Laue class of the phase's group, the letters of its family, the class the symbol builds.
  struct Row {
    const char *laue, *letters, *built;
  };
  const Row rows[] = {
      {"-1", "P", "-1"},         {"2/m", "PC", "2/m"},      {"mmm", "PCIFA", "mmm"}, {"4/m", "PI", "4/m"},
      {"4/mmm", "PI", "4/mmm"},  {"-3", "PR", "-3"},        {"-3m1", "PR", "-3m1"},  {"-31m", "P", "-31m"},
      {"6/m", "P", "6/m"},       {"6/mmm", "P", "6/mmm"},   {"m-3", "PIF", "m-3"},   {"m-3m", "PIF", "m-3m"},
  };
  // Tries each lattice letter of the row in turn, since the symbol depends on the letter as well
  // as on the Laue class.
  for (const Row& r : rows)
    for (const char* l = r.letters; *l; ++l) {
      const std::string symbol = kv::magnetic_parent_symbol(std::string(1, *l), r.laue);
      murv::Space_Group g;
      // The failure flag is shared by all calls, so it is initialised before each symbol is built.
      murv::init_err_symm();
      murv::Set_SpaceGroup(symbol, g);
      EXPECT_FALSE(murv::symmetry_error.failed) << symbol;
      EXPECT_EQ(g.laue_class.trimmed(), std::string_view(r.built)) << symbol;
      EXPECT_EQ(g.lattice_letter.trimmed(), std::string_view(l, 1)) << symbol;
    }
  EXPECT_EQ(kv::magnetic_parent_symbol("F", "m-3m"), "F m - 3 m");
  EXPECT_EQ(kv::magnetic_parent_symbol("P", "-3m1"), "P -3 m 1");
  // The same class is written differently on the two lattices: P needs the trailing 1 to tell -3m1
  // from -31m, R does not.
  EXPECT_EQ(kv::magnetic_parent_symbol("R", "-3m1"), "R -3 m");
  EXPECT_EQ(kv::magnetic_parent_symbol("P", "4/mmm"), "P 4/m m m");
  // A class that is not in the table falls back to P -1.
  EXPECT_EQ(kv::magnetic_parent_symbol("P", "23"), "P -1");
}

TEST_F(CubicTest, MagneticParentGeneratesWithTheLatticeAndLaueClassOnly) {
  kv_test::Temp_Dir dir;
  // Replaces the primitive cell of the set-up by a face-centred one, so that there is a lattice
  // condition to keep.
  set_phase(1, "-F 4 2 3", {5.64f, 5.64f, 5.64f}, {90.0f, 90.0f, 90.0f});
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  const int32_t own = kv::NREF(1, 1);
  kv::NREF(1, 1) = 0;
  kv::ph(1).Jbt = 10;
  kv::ph(1).MAG_SYMMETRY_FLAG = 1;
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "mag.out", fio::OpenMode::Replace).ok());
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  kv::front().Units.close(kv::Unit_Listing);
  const std::vector<std::string> text = kv_test::split_lines(kv_test::read_text("mag.out"));
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text[0], " => Laue symmetry m-3m  will be used to generate HKL for pattern#  1");
  EXPECT_EQ(text[1], " => Only Lattice reflection conditions are considered (magnetic phase)");
  // F m -3 m has lattice conditions only: the same reflections as the group itself.
  EXPECT_EQ(kv::NREF(1, 1), own);
  // Keeps the equality above from being met by two empty or nearly empty lists.
  EXPECT_GT(own, 10);
}

TEST_F(CubicTest, SatellitesOfTwoVectorsAndTheirOpposites) {
  kv::ph(1).Nvk = 2;
  auto& k = kv::params().Kvec_Values;
  const float kv1[3] = {0.5f, 0.0f, 0.0f}, kv2[3] = {0.0f, 0.0f, 0.25f};
  for (int32_t c = 1; c <= 3; ++c) k(1, 1, c) = kv1[c - 1], k(1, 2, c) = kv2[c - 1];
  kv::pat(1).Thmax = 40.0f;
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  // Every stored vector is distinct from the others and from their opposites.
  std::vector<std::array<float, 3>> seen;
  // Rebuilds the full vector H + k of each row and compares it with all earlier ones. For example
  // 0 0 0 + k1 = (0.5, 0, 0) and -1 0 0 + k1 = (-0.5, 0, 0) are opposites, so only one of them may
  // be stored.
  for (int32_t i = 1; i <= kv::NREF(1, 1); ++i) {
    const kv::IrefsFields f = kv::irefs_decode(A().IREFS(i, 1));
    const int32_t j = A().IHKL(i, 1);
    std::array<float, 3> v{float(f.h), float(f.k), float(f.l)};
    if (j == 1) v = {v[0] + 0.5f, v[1], v[2]};
    if (j == 2) v = {v[0], v[1], v[2] + 0.25f};
    for (const auto& u : seen) {
      const bool same = std::fabs(u[0] - v[0]) + std::fabs(u[1] - v[1]) + std::fabs(u[2] - v[2]) < 1e-4f;
      const bool opposite = std::fabs(u[0] + v[0]) + std::fabs(u[1] + v[1]) + std::fabs(u[2] + v[2]) < 1e-4f;
      EXPECT_FALSE(same || opposite) << f.h << " " << f.k << " " << f.l << " +k" << j;
    }
    seen.push_back(v);
  }
  // The satellites of the origin come first in generation order: one per vector.
  int32_t origin = 0;
  for (int32_t i = 1; i <= kv::NREF(1, 1); ++i) {
    const kv::IrefsFields f = kv::irefs_decode(A().IREFS(i, 1));
    origin += f.h == 0 && f.k == 0 && f.l == 0 && A().IHKL(i, 1) != 0;
  }
  // One for each vector: neither k1 nor k2 may be lost or doubled at the origin.
  EXPECT_EQ(origin, 2);
}

TEST_F(CubicTest, EffectiveMomentOfPairedVectorsScalesTheFactor) {
  kv::ph(1).Nvk = 2;  // one vector given negative: it and its opposite
  kv::ph(1).Minus_K_Added = "Y";
  kv::ph(1).Eff_Moment = true;
  auto& k = kv::params().Kvec_Values;
  k(1, 1, 1) = 0.5f, k(1, 2, 1) = -0.5f;
  kv::pat(1).Job = 1;
  kv::pat(1).Ilo = -1;  // intensity factor 1
  kv::pat(1).Thmax = 30.0f;
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  ASSERT_GT(kv::NREF(1, 1), 0);
  for (int32_t i = 1; i <= kv::NREF(1, 1); ++i) {
    // The intensity factor of 1 is doubled because the two vectors are a pair +k and -k.
    EXPECT_FLOAT_EQ(A().REFS(i, 3, 1), 2.0f);
    const kv::IrefsFields f = kv::irefs_decode(A().IREFS(i, 1));
    // Here -k is a vector of its own, so the origin satellite counts once, not twice as it does
    // with a single vector.
    if (f.h == 0 && f.k == 0 && f.l == 0 && A().IHKL(i, 1) != 0) {
      EXPECT_EQ(A().MLT(i, 1), 1);
    }
  }
}

TEST_F(CubicTest, SecondPhaseFollowsTheFirstAndTheWholePatternSortsAcrossPhases) {
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  set_phase(2, "-P 4 2 3", {3.9f, 3.9f, 3.9f}, {90.0f, 90.0f, 90.0f});
  kv::ph(2).Jbt = 2;
  kv::runc().Nph = 2;
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 2);
  const int32_t n1 = kv::NREF(1, 1), n2 = kv::NREF(2, 1);
  EXPECT_EQ(n1, 21);
  EXPECT_GT(n2, 0);
  // The new phase is appended from row n1 + 1 on, leaving the rows of phase 1 in front until the
  // sort mixes them.
  for (int32_t i = n1 + 1; i <= n1 + n2; ++i) EXPECT_EQ(kv::irefs_phase(A().IREFS(i, 1)), 2);
  // Sorting with Sort_All_Phases orders the pattern by position regardless of phase. The count of
  // phase 1 rows afterwards shows that none was lost or relabelled.
  kv::Sort_Reflections(1, kv::dims().MaxREFLX, kv::Sort_All_Phases);
  int32_t phase1 = 0;
  for (int32_t i = 1; i <= n1 + n2; ++i) {
    if (i > 1) {
      EXPECT_LE(A().REFS(i - 1, 2, 1), A().REFS(i, 2, 1));
    }
    phase1 += kv::irefs_phase(A().IREFS(i, 1)) == 1;
  }
  EXPECT_EQ(phase1, n1);
}

TEST_F(GenerationTest, WidthMarginAndItsCapAtConstantWavelength) {
  kv_test::Temp_Dir dir;
  set_phase(1, "-P 4 2 3", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  kv::pat(1).Thmax = 178.0f;
  pv(1, kv::PS_W) = 0.0f;
  pv(1, kv::PS_U) = 0.0f;
  pv(1, kv::PS_V) = 0.0f;
  pv(1, kv::PS_GauSiz) = 0.0f;
  // H_G at 89 degrees theta from W alone: margin 2 Wdt H = 5 degrees with W = (5/16)^2.
  pv(1, kv::PS_W) = (5.0f / 16.0f) * (5.0f / 16.0f);
  // H_G is sqrt(W) = 0.3125 degrees. A margin of 5 degrees beyond 178 would pass 180, where no
  // reflection exists, so the listing must show the cap of 179.
  kv::reflections().Cag_W(1, 1) = pv(1, kv::PS_W);
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "cap.out", fio::OpenMode::Replace).ok());
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  kv::front().Units.close(kv::Unit_Listing);
  const std::string text = kv_test::read_text("cap.out");
  EXPECT_NE(text.find(" => The max. scatt. variable (gen.ref.) is:   179.0000"), std::string::npos) << text;
  // s_max = sin(1.5620697)/lambda: 1/d_min = 2 s_max.
  const float smax = std::sin(1.5620697f) / 1.5406f;
  EXPECT_NE(text.find(fio::line("(f8.4)", 2.0f * smax)), std::string::npos) << text;
}

TEST_F(GenerationTest, EnergyPatternEndingInsideItsLastExcludedRegion) {
  kv_test::Temp_Dir dir;
  set_phase(1, "-P 4 2 3", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  kv::Pattern_Controls& c = kv::pat(1);
  // In this mode the position is inversely related to d: d = 6.2 / position. The upper end of the
  // pattern therefore sets the smallest d.
  c.Uni = 2;
  c.Dtt1_Total = 6.2f;
  c.Thmin = 1.0f;
  c.Thmax = 10.0f;
  c.Nex = 2;
  c.Excl_Low(1) = 2.0f, c.Excl_High(1) = 2.5f;
  // This region covers Thmax = 10, so the usable pattern ends at 8 and dmin rises from 0.62 to
  // 0.775. The first region lies inside the pattern and has no effect on the limit.
  c.Excl_Low(2) = 8.0f, c.Excl_High(2) = 12.0f;
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "ed.out", fio::OpenMode::Replace).ok());
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  kv::front().Units.close(kv::Unit_Listing);
  const std::string text = kv_test::read_text("ed.out");
  EXPECT_NE(text.find("dmin:  0.7750 A"), std::string::npos) << text;  // 6.2 / 8
  // The variable listed here stays at Thmax, although dmin was taken from the lower end of the
  // excluded region.
  EXPECT_NE(text.find("(gen.ref.) is:    10.0000"), std::string::npos) << text;
  // Column 4 of REFS holds d for this kind of pattern, not sin^2(theta); the small tolerance
  // allows for single precision.
  for (int32_t i = 1; i <= kv::NREF(1, 1); ++i) EXPECT_GE(A().REFS(i, 4, 1), 0.775f - 1e-5f);
}

TEST_F(GenerationTest, LimitsOfATimeOfFlightPatternWithDlim) {
  kv_test::Temp_Dir dir;
  set_phase(1, "-P 4 2 3", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  kv::Pattern_Controls& c = kv::pat(1);
  c.Uni = 1;
  c.Dtt1_Total = 10000.0f;
  c.Thmin = 5500.0f;  // d0 = 0.55: dmin 0.47
  c.Thmax = 20000.0f;
  // Larger than the dmin that follows from Thmin, so DLIM decides. The matching shortest time is
  // 0.6 * 10000 = 6000 micro-seconds.
  kv::php(1, 1).Dlim = 0.6f;
  ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "tof.out", fio::OpenMode::Replace).ok());
  kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
  kv::front().Units.close(kv::Unit_Listing);
  const std::string text = kv_test::read_text("tof.out");
  EXPECT_NE(text.find("dmin:  0.6000 A"), std::string::npos) << text;
  EXPECT_NE(text.find("T.O.F.(min) =  6000.0000 micro-seconds "), std::string::npos) << text;
  for (int32_t i = 1; i <= kv::NREF(1, 1); ++i) {
    EXPECT_GE(A().REFS(i, 4, 1), 0.6f - 1e-5f);
    // With the coefficient 10000 alone, the position is simply proportional to d, the value in
    // column 4.
    EXPECT_NEAR(A().REFS(i, 2, 1), 10000.0f * A().REFS(i, 4, 1), 0.05f);
  }
}

}  // namespace
