// The search's form-factor cache and its nuclear kernels without derivatives: structure
// factors against cctbx's direct summation (refinement/tests/data/search_sfac_cases.txt),
// cached form factors against cctbx's it1992 values and periodictable's <j0>
// (search_ff_cache.txt; both written by tools/gen_search_fixtures.py), the cache's capacity
// stop, the stored parts of Irf 3 and -4, and the symmetry-mode displacements.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/tests/kv_sfac_support.h"
#include "runtime/edit.h"
#include "runtime/errors.h"

namespace {

using kv_test::SfacCase;

class SearchKernels : public kv_test::SfacTest {
 protected:
  // The reflections of a case in slots refl_high, refl_high - 1, ... of pattern 1, as the
  // integrated-data reader stores them, and the cache built for them.
  void load(const SfacCase& c) {
    load_case(c);
    high_ = kv::dims().MaxREFLX;
    kv::Refinement_Arrays& ra = kv::arrays();
    const int32_t n = int32_t(c.refl.size());
    ASSERT_LE(n * int32_t(c.atoms.size()), kv::dims().MaxPOINT);
    for (int32_t k = 0; k < n; ++k) {
      const int32_t o = high_ - k;
      const auto& h = c.refl[std::size_t(k)].h;
      ra.IREFS(o, 1) = kv::irefs_code(1, 1, int32_t(h[0]), int32_t(h[1]), int32_t(h[2]));
      ra.REFS(o, 4, 1) = std::sqrt(c.refl[std::size_t(k)].stl2);
    }
    low_ = high_ - n + 1;
    kv::Check_Natm_Nref(1, 1, 0, high_, low_, kv::ph(1).Phase_Cell.GR);
  }
  float f2(int32_t o, const SfacCase& c, bool modes = false) {
    const kv::Phase_Controls& f = kv::ph(1);
    float v = 0;
    const auto& h = c.refl[std::size_t(high_ - o)].h;
    const float s2 = c.refl[std::size_t(high_ - o)].stl2;
    if (modes) {
      kv::Sfac_Modes_SA({1, o, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2}, high_, v);
    } else {
      kv::Sfac_Nuclear_SA({1, o, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2}, high_, v);
    }
    return v;
  }
  int32_t high_ = 0, low_ = 0;
};

TEST_F(SearchKernels, AgreeWithDirectSummation) {
  const auto cases = kv_test::read_sfac_cases("search_sfac_cases.txt");
  ASSERT_EQ(cases.size(), 2u);
  for (const SfacCase& c : cases) {
    SCOPED_TRACE(c.name);
    load(c);
    double top = 0;
    for (const auto& r : c.refl) top = std::max(top, std::norm(r.fp));
    kv::Refinement_Arrays& ra = kv::arrays();
    const float mult = kv::ph(1).CenMult;
    for (int32_t o = high_; o >= low_; --o) {
      const SfacCase::Refl& r = c.refl[std::size_t(high_ - o)];
      // The powder form: the mean of |F(h)|^2 and |F(-h)|^2; ASFA, BSFA the parts of F(h).
      kv::php(1, 1).Irf = 0;
      const double mean = (std::norm(r.fp) + std::norm(r.fm)) / 2;
      EXPECT_NEAR(f2(o, c), mean, 1e-5 * mean + 1e-6 * top) << o;
      EXPECT_NEAR(mult * ra.ASFA(o, 1), r.fp.real(), 1e-5 * std::sqrt(top));
      EXPECT_NEAR(mult * ra.BSFA(o, 1), r.fp.imag(), 1e-5 * std::sqrt(top));
      // Single-crystal data, Irf -4 with ipow 0: |F(h)|^2 itself, the stored parts (here 0)
      // added and left as they were.
      kv::php(1, 1).Irf = -4;
      kv::php(1, 1).iPow = 0;
      ra.ASFA(o, 1) = 0, ra.BSFA(o, 1) = 0;
      EXPECT_NEAR(f2(o, c), std::norm(r.fp), 1e-5 * std::norm(r.fp) + 1e-6 * top) << o;
      EXPECT_EQ(ra.ASFA(o, 1), 0.0f);
      // ipow 2 and above keep the Friedel mean.
      kv::php(1, 1).iPow = 2;
      EXPECT_NEAR(f2(o, c), mean, 1e-5 * mean + 1e-6 * top) << o;
      kv::php(1, 1).iPow = 0;
    }
  }
}

// A move changes one atom: the kernel takes the other atoms' sums from its last evaluation and
// must give the same bits as an evaluation from scratch, before and after the move, and when
// the moved atom comes back to where it was.
TEST_F(SearchKernels, KeptSumsOfUnmovedAtomsGiveTheSameBits) {
  const SfacCase c = kv_test::read_sfac_cases("search_sfac_cases.txt").at(1);
  load(c);
  ASSERT_GE(kv::ph(1).Nat, 2);
  auto all = [&] {
    std::vector<float> v;
    for (int32_t o = high_; o >= low_; --o) v.push_back(f2(o, c));
    return v;
  };
  auto fresh = [&] {
    kv::Check_Natm_Nref(1, 1, 0, high_, low_, kv::ph(1).Phase_Cell.GR);  // a new cache, no kept sums
    return all();
  };
  float& x2 = kv::params().Atom_Values(2, kv::AS_X);
  const float x0 = x2;
  const std::vector<float> before = all();
  EXPECT_EQ(all(), before);
  x2 = x0 + 0.0137f;
  const std::vector<float> moved = all();
  EXPECT_NE(moved, before);
  EXPECT_EQ(moved, fresh());
  x2 = x0;
  EXPECT_EQ(all(), before);
  kv::params().Atom_Values(1, kv::AS_Beta11) = 0.002f;  // an anisotropic term is part of the sums
  const std::vector<float> aniso = all();
  EXPECT_EQ(aniso, fresh());
  EXPECT_NE(aniso, before);
}

TEST_F(SearchKernels, StoredPartsAreAddedForIrf3AndAnEmptyAtomAddsNothing) {
  auto cases = kv_test::read_sfac_cases("search_sfac_cases.txt");
  SfacCase c = cases.at(1);  // acentric
  for (auto& s : c.species) s.fpp = 0;  // without f'' the parts are A and B themselves
  load(c);
  kv::Refinement_Arrays& ra = kv::arrays();
  const float m = float(kv::ph(1).CenMult2);
  for (int32_t o = high_; o >= high_ - 10; --o) {
    kv::php(1, 1).Irf = 0;
    const float plain = f2(o, c);
    const float a = ra.ASFA(o, 1), b = ra.BSFA(o, 1);
    kv::php(1, 1).Irf = 3;
    ra.ASFA(o, 1) = 1.5f, ra.BSFA(o, 1) = -0.5f;
    const float with = f2(o, c);
    EXPECT_FLOAT_EQ(with, m * ((a + 1.5f) * (a + 1.5f) + (b - 0.5f) * (b - 0.5f))) << o;
    EXPECT_EQ(ra.ASFA(o, 1), 1.5f);
    EXPECT_EQ(ra.BSFA(o, 1), -0.5f);
    EXPECT_GT(plain, 0.0f);
  }
  // An atom of zero occupancy contributes nothing, wherever it sits.
  kv::php(1, 1).Irf = 0;
  auto& v = kv::params().Atom_Values;
  v(2, kv::AS_Occ) = 0;
  const float one = f2(high_ - 3, c);
  v(2, kv::AS_X) += 0.37f, v(2, kv::AS_Biso) = 5.0f, v(2, kv::AS_Beta11) = 0.01f;
  EXPECT_EQ(f2(high_ - 3, c), one);
}

TEST_F(SearchKernels, ModesMoveTheMatchingAtomOnly) {
  auto cases = kv_test::read_sfac_cases("search_sfac_cases.txt");
  const SfacCase& c = cases.at(1);
  load(c);
  kv::Model& md = kv::model();
  md.N_vector_modes(1) = 2;
  md.Mode_Vectors.assign(2 * kv::NPHT, kv::Symmetry_Mode_Vector{});
  kv::Symmetry_Mode_Vector& v1 = kv::mode_vector(1, 1);
  v1.Nm = 1, v1.Atm = "S1", v1.Coeff = 0.5f, v1.Vx = 0.02f, v1.Vy = -0.01f, v1.Vz = 0.03f;
  kv::Symmetry_Mode_Vector& v2 = kv::mode_vector(2, 1);
  v2.Nm = 2, v2.Atm = "Zz9", v2.Coeff = 1, v2.Vx = 0.3f;  // matches no atom
  kv::Mode_Amp(1, 1) = 1.7f;
  kv::Mode_Amp(1, 2) = 4.0f;
  const int32_t o = high_ - 5;
  kv::sfac().Mode_Pos_Ready(1) = 0;
  const float moved = f2(o, c, true);
  EXPECT_EQ(kv::sfac().Mode_Pos_Ready(1), 1);
  // The same value from the plain kernel with S1 displaced by hand.
  auto& x = kv::params().Atom_Values;
  const float x0 = x(2, 1), y0 = x(2, 2), z0 = x(2, 3);
  x(2, 1) = x0 + 0.5f * 0.02f * 1.7f, x(2, 2) = y0 + 0.5f * -0.01f * 1.7f, x(2, 3) = z0 + 0.5f * 0.03f * 1.7f;
  EXPECT_EQ(f2(o, c), moved);
  x(2, 1) = x0, x(2, 2) = y0, x(2, 3) = z0;
  // While the mark stays set the positions of the first call are kept; cleared, they follow
  // the amplitudes.
  kv::Mode_Amp(1, 1) = 0;
  EXPECT_EQ(f2(o, c, true), moved);
  kv::sfac().Mode_Pos_Ready(1) = 0;
  EXPECT_EQ(f2(o, c, true), f2(o, c));
}

// ---- the cache --------------------------------------------------------------------------------

struct CacheRows {
  struct Species {
    std::string kind, label;
    int32_t z = 0;
    float fp = 0;
    std::vector<float> coef;
    std::vector<std::pair<float, double>> values;
  };
  std::vector<Species> species;
};

CacheRows read_cache_rows() {
  std::ifstream in(murv_test::data_path("search_ff_cache.txt"));
  CacheRows r;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string key;
    is >> key;
    if (key == "value") {
      float s;
      double v;
      is >> s >> v;
      r.species.back().values.push_back({s, v});
      continue;
    }
    CacheRows::Species sp;
    sp.kind = key;
    is >> sp.label;
    if (key != "magnetic") is >> sp.z;
    if (key == "xray") is >> sp.fp;
    float c;
    while (is >> c) sp.coef.push_back(c);
    r.species.push_back(sp);
  }
  return r;
}

TEST_F(SearchKernels, CachedFactorsAgreeWithTheOutsideTables) {
  const CacheRows rows = read_cache_rows();
  ASSERT_EQ(rows.species.size(), 7u);
  // One atom per row, one reflection per s value: the atom's species carries the row's
  // coefficients; magnetic rows fill the magnetic column of an atom without nuclear species.
  set_phase(1, "P 1", {5, 6, 7, 90, 90, 90});
  kv::Phase_Controls& f = kv::ph(1);
  f.Nat = int32_t(rows.species.size());
  kv::SpeciesTable& t = kv::model().Species;
  for (int32_t i = 1; i <= f.Nat; ++i) {
    const auto& sp = rows.species[std::size_t(i - 1)];
    for (std::size_t k = 0; k < sp.coef.size(); ++k) t.Sp_Coef(int32_t(k + 1), i, 1) = sp.coef[k];
    t.Sp_Coef(11, i, 1) = float(sp.z);
    t.Sp_Dfp(i, 1) = sp.fp;
    kv::Atom_Species(i, 1) = sp.kind == "magnetic" ? 0 : i;
    kv::Atom_Mag_Species(i, 1) = sp.kind == "magnetic" ? (i % 2 == 0 ? i : -i) : 0;
  }
  const auto& s_values = rows.species[0].values;
  const int32_t high = kv::dims().MaxREFLX;
  // Reflections (h 0 0) with G* chosen so that s^2 = h^2 G11 / 4 is the row's s^2.
  kv::Refinement_Arrays& ra = kv::arrays();
  for (int32_t pass = 0; pass < 2; ++pass) {
    kv::php(1, 1).Jtyp = pass == 0 ? 0 : 4;
    for (int32_t k = 0; k < int32_t(s_values.size()); ++k) {
      const int32_t o = high - k;
      const float s = s_values[std::size_t(k)].first;
      ra.IREFS(o, 1) = kv::irefs_code(1, 1, 1, 0, 0);
      fio::Mat3f g{};
      g(1, 1) = 4 * s * s;
      for (float& e : ra.VAR.flat()) e = -7.0f;
      kv::Check_Natm_Nref(1, 1, 0, o, o, g);
      for (int32_t i = 1; i <= f.Nat; ++i) {
        const auto& sp = rows.species[std::size_t(i - 1)];
        const double want = sp.values[std::size_t(k)].second;
        const float nuc = ra.VAR(kv::cache_entry(f.Nat, o, o, i), 1);
        const float mag = ra.VAR(kv::cache_entry(f.Nat, o, o, i), 2);
        SCOPED_TRACE(sp.label + " s=" + std::to_string(s));
        if (sp.kind == "magnetic") {
          EXPECT_EQ(nuc, 0.0f);  // species 0
          EXPECT_NEAR(mag, want, 2e-5);
        } else {
          EXPECT_EQ(mag, -7.0f);  // no magnetic species: column 2 untouched
          if ((sp.kind == "electron") == (pass == 1)) {
            EXPECT_NEAR(nuc, want, 2e-5 * std::max(1.0, std::abs(want)));
          }
        }
      }
    }
  }
}

TEST_F(SearchKernels, CacheUsesUserTablesAndTheReflectionsWavelength) {
  set_phase(1, "P 1", {5, 6, 7, 90, 90, 90});
  kv::ph(1).Nat = 2;
  kv::SpeciesTable& t = kv::model().Species;
  kv::pat(1).Nsc = -2;
  // Species 1 tabulated (f 10 at x 0, 4 at x 2000), species 2 with an empty table falls back
  // to its coefficients (c = 3).
  t.Sp_TabN(1, 1) = 2;
  t.Sp_TabX(1, 1, 1) = 0, t.Sp_TabX(2, 1, 1) = 2000;
  t.Sp_Coef(1, 1, 1) = 10, t.Sp_Coef(2, 1, 1) = 4;
  t.Sp_Dfp(1, 1) = 0.5f;
  t.Sp_Coef(9, 2, 1) = 3;
  kv::Atom_Species(1, 1) = 1, kv::Atom_Species(2, 1) = 2;
  static std::vector<float> lambdas;
  lambdas.clear();
  kv::search_services().Extinction_Correction = [](int32_t p, int32_t r, int32_t, const kv::HklReal3&, float,
                                                   float lambda) {
    lambdas.push_back(lambda);
    kv::arrays().CORR(r, p) = 0.25f;
  };
  kv::Refinement_Arrays& ra = kv::arrays();
  const int32_t o = kv::dims().MaxREFLX;
  ra.IREFS(o, 1) = kv::irefs_code(1, 1, 1, 0, 0);
  ra.REFS(o, 5, 1) = 1.2f;
  kv::php(1, 1).Lambda = 2.4f;
  fio::Mat3f g{};
  g(1, 1) = 4 * 0.25f;  // s = 0.5: x = 1000, halfway
  kv::Check_Natm_Nref(1, 1, 0, o, o, g);
  EXPECT_FLOAT_EQ(ra.VAR(1, 1), 7.0f + 0.5f);
  EXPECT_FLOAT_EQ(ra.VAR(2, 1), 3.0f);
  EXPECT_EQ(ra.CORR(o, 1), 0.25f);
  kv::php(1, 1).Jtyp = -1;
  kv::Check_Natm_Nref(1, 1, 0, o, o, g);
  EXPECT_EQ(lambdas, (std::vector<float>{2.4f, 1.2f}));
  // Without an extinction routine the correction is 1.
  kv::search_services().Extinction_Correction = nullptr;
  kv::Check_Natm_Nref(1, 1, 0, o, o, g);
  EXPECT_EQ(ra.CORR(o, 1), 1.0f);
}

TEST_F(SearchKernels, CacheCapacityStopsOneEntryBeyondMaxPoint) {
  set_phase(1, "P 1", {5, 6, 7, 90, 90, 90});
  kv::ph(1).Nat = 4;
  const int32_t fits = kv::dims().MaxPOINT / 4;  // MaxPOINT = MaxREFLX + 600, a multiple of 4
  ASSERT_EQ(fits * 4, kv::dims().MaxPOINT);
  const int32_t high = kv::dims().MaxREFLX;
  EXPECT_NO_THROW(kv::Check_Natm_Nref(1, 1, 0, high, high - fits + 1, fio::Mat3f{}));
  EXPECT_TRUE(lines().empty());
  kv::ph(1).Nat = 5;  // 5 x fits > MaxPOINT
  try {
    kv::Check_Natm_Nref(1, 1, 0, high, high - fits + 1, fio::Mat3f{});
    FAIL() << "no stop";
  } catch (const fio::ProgramStop&) {
  }
  const auto& ev = sink_->events;
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].text, " =>W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =" +
                            fio::edit_i(5 * fits, 8));
  EXPECT_EQ(ev[1].kind, kv::RecordingSink::Kind::Stop_Box);
  EXPECT_EQ(ev[1].text, " To overcome this problem increase MaxPOINT above NATM x NREF in korvalin.dim");
}

}  // namespace
