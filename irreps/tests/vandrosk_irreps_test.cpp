// The little group G_k against cctbx over every setting, and its irreps: the sum of squared
// dimensions, the homomorphism with the translation phase, the great orthogonality and the
// characters against an independent construction (numpy, tools/gen_irreps_fixtures.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "irreps/vandrosk.h"
#include "murvlib/murv_symmetry_tables.h"
#include "murvlib/tests/test_support.h"

namespace {

using cplx = std::complex<double>;
// The record of the runs and steps of a test, for the checks that look into it.
vdk::Vandrosk_State& state() {
  // Built on the first call and kept for the whole program, so results of one test are still there
  // in the next; the tests that fill it call reset() first.
  static vdk::Vandrosk_State s;
  return s;
}

// Writes the nine entries row by row with one blank between them, the form the fixture uses, so
// that rotations can be sorted and compared as text. The identity gives "1 0 0 0 1 0 0 0 1".
std::string rotation_text(const fio::Mat3i& r) {
  std::string s;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) s += (s.empty() ? "" : " ") + std::to_string(r(i, j));
  return s;
}

// Each fixture line holds a row of the settings table, an index into ks, the order of G_k and its
// rotations joined by ";". The test lists the cosets of the group, keeps those whose rotation
// belongs to the little group and compares both the count and the joined text.
TEST(LittleGroup, RotationsOfGkMatchCctbxOverEverySetting) {
  // The fixture refers to these vectors by their position, counted from 0, so their order is part
  // of its format.
  const std::array<murv::Vec3f, 7> ks{{{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f},
                                       {0.5f, 0.5f, 0.5f}, {1.0f / 3, 1.0f / 3, 0}, {0.25f, 0, 0}}};
  std::ifstream f(murv_test::data_path("gk_settings_cctbx.txt"));
  ASSERT_TRUE(f) << "fixture missing";
  // The table of settings is dereferenced in the loop, so it has to be set up before the first
  // line is handled.
  murv::set_spgr_info();
  std::string line;
  int32_t last_row = -1, checked = 0;
  std::vector<vdk::Seitz_Matrix> cosets;
  int32_t n = 0;
  murv::Space_Group g;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    int32_t row = 0, ik = 0, order = 0;
    in >> row >> ik >> order;
    std::string rest;
    std::getline(in, rest);
    rest.erase(0, rest.find_first_not_of(" \t"));
    // Order 0 stands for an empty list, whatever text follows it; the joined text of no rotations
    // is empty too.
    if (order == 0) rest.clear();
    // The group and its cosets are built once for a run of lines with the same row. Starting
    // last_row at -1 makes the first line build them.
    if (row != last_row) {
      // Rows count from 1 in the fixture and from 0 in the table.
      const auto& setting = murv::symmetry_tables_state.spgr_info->at(std::size_t(row - 1));
      murv::Set_SpaceGroup(setting.hall_symbol.trimmed(), g, std::nullopt, std::nullopt, "HAL");
      ASSERT_FALSE(murv::symmetry_error.failed) << row;
      std::vector<vdk::Seitz_Matrix> gens;
      vdk::group_generators(g, gens);
      vdk::coset_list(gens, cosets, n);
      last_row = row;
    }
    std::vector<std::string> ours;
    // The cosets are read from index 1 to n; entry 0 takes no part.
    for (int32_t j = 1; j <= n; ++j)
      if (vdk::in_little_group(ks[std::size_t(ik)], cosets[std::size_t(j)].rotation(), g))
        ours.push_back(rotation_text(cosets[std::size_t(j)].rotation()));
    // The order of the cosets depends on how the generators were multiplied, so it is removed
    // here. The fixture must be sorted by the same plain text order.
    std::sort(ours.begin(), ours.end());
    std::string joined;
    for (const std::string& s : ours) joined += (joined.empty() ? "" : ";") + s;
    EXPECT_EQ(int32_t(ours.size()), order) << "row " << row << " k " << ik << " " << g.hm_symbol.trimmed();
    EXPECT_EQ(joined, rest) << "row " << row << " k " << ik;
    ++checked;
  }
  // 612 settings times 7 vectors make 4284 lines; without this count a shortened fixture would
  // pass.
  EXPECT_EQ(checked, 612 * 7);
}

// One reference group at one k. The translations in ops are in 24ths of a cell edge, and each
// irrep holds its dimension and then its characters in the order of ops.
struct Reference_Case {
  std::string name;
  int32_t number = 0;
  std::string symbol;
  murv::Vec3f k{};
  std::vector<std::pair<fio::Mat3i, std::array<int32_t, 3>>> ops;
  std::vector<std::pair<int32_t, std::vector<cplx>>> irreps;
};

// Each line is read by its first word. "op" and "irrep" lines are added to the last case, so they
// must follow a "case" line. A file that cannot be opened gives an empty list, which the test's
// bound check then reports.
std::vector<Reference_Case> read_reference() {
  std::ifstream f(murv_test::data_path("irreps_characters_numpy.txt"));
  std::vector<Reference_Case> cases;
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "case") {
      Reference_Case c;
      int32_t order = 0, n = 0;
      in >> c.name >> c.number >> c.k[0] >> c.k[1] >> c.k[2] >> order >> n;
      // The symbol may contain blanks, so it is the whole rest of the line.
      std::getline(in, c.symbol);
      c.symbol.erase(0, c.symbol.find_first_not_of(" \t"));
      cases.push_back(c);
    } else if (tag == "op") {
      fio::Mat3i r;
      std::array<int32_t, 3> t{};
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) in >> r(i, j);
      in >> t[0] >> t[1] >> t[2];
      cases.back().ops.emplace_back(r, t);
    } else if (tag == "irrep") {
      int32_t d = 0;
      in >> d;
      std::vector<cplx> chars;
      double re = 0, im = 0;
      while (in >> re >> im) chars.emplace_back(re, im);
      cases.back().irreps.emplace_back(d, chars);
    }
  }
  return cases;
}

using CMatrix = std::vector<std::vector<cplx>>;

// Rebuilds the complex matrix of element el in irrep ir, both counted from 1, out of the stored
// moduli and phases. Phases are in turns: modulus 1 with phase 0.5 gives exp(iπ) = -1.
CMatrix matrix(int32_t el, int32_t ir) {
  const int32_t d = state().irreps.irrep_dim[std::size_t(ir - 1)];
  CMatrix m(std::size_t(d), std::vector<cplx>(std::size_t(d), cplx(0.0)));
  for (int32_t p = 1; p <= d; ++p)
    for (int32_t q = 1; q <= d; ++q)
      m[std::size_t(p - 1)][std::size_t(q - 1)] = std::polar(double(state().irreps.irrep_modulus(el, ir, p, q)),
                                                             2 * std::numbers::pi * double(state().irreps.irrep_phase(
                                                                 el, ir, p, q)));
  return m;
}

// Translation of element el in whole 24ths, so that sums and differences are exact. Rounding
// removes the error of the stored single reals: 1/3 becomes 8 and 1/4 becomes 6.
std::array<int32_t, 3> t24(int32_t el) {
  std::array<int32_t, 3> t{};
  for (std::size_t c = 0; c < 3; ++c) t[c] = int32_t(
      std::lround(24.0 * double(state().gk.gk_translation[std::size_t(el - 1)][c])));
  return t;
}

// Finds an element by its rotation alone and returns its number from 1, or 0 when the group has
// none, which the caller checks.
int32_t element_with(const fio::Mat3i& r) {
  for (int32_t i = 1; i <= state().gk.gk_order; ++i)
    if (state().gk.gk_rotation[std::size_t(i - 1)] == r) return i;
  return 0;
}

// exp(2πi k·T) for T in 24ths: k = (0.5, 0, 0) and T = (24, 0, 0) give half a turn, that is -1.
cplx k_phase(const murv::Vec3f& k, const std::array<int32_t, 3>& T) {
  double x = 0;
  for (std::size_t c = 0; c < 3; ++c) x += double(k[c]) * T[c] / 24.0;
  return std::polar(1.0, 2 * std::numbers::pi * x);
}

class Irreps : public ::testing::TestWithParam<std::size_t> {};

// Builds the irreps of one reference case, then checks them in four steps: squared dimensions,
// products, orthogonality and characters. The matrices themselves depend on the basis chosen, so
// only their traces are compared with the reference.
TEST_P(Irreps, AreSmallIrrepsOfGk) {
  // Read once and shared by all parameter values.
  static const std::vector<Reference_Case> cases = read_reference();
  ASSERT_LT(GetParam(), cases.size());
  const Reference_Case& rc = cases[GetParam()];
  SCOPED_TRACE(rc.name);
  state().reset();
  std::ostringstream out;
  // as the input reader calls it: tabulated generators when the symbol names a standard setting
  fio::FStr<120> gens;
  murv::get_generators(rc.symbol, gens);
  // The error flag is that of the lookup just above, so it must be read before another table call.
  // A symbol without tabulated generators is passed on as a null pointer.
  const bool standard = !murv::tables_error().failed;
  vdk::Little_Group_Irreps(state(), out, rc.k, "GM", rc.symbol, false, standard ? &rc.symbol : nullptr);
  const vdk::Little_Group_Record& gk = state().gk;
  const vdk::Irreps_Record& ir = state().irreps;
  const int32_t n = gk.gk_order, ni = ir.n_irreps;
  ASSERT_EQ(n, int32_t(rc.ops.size()));
  int32_t sum = 0;
  // For a complete set without repeats this sum equals the order of G_k: order 4 is filled by four
  // irreps of dimension 1 or by one of dimension 2.
  for (int32_t a = 0; a < ni; ++a) sum += ir.irrep_dim[std::size_t(a)] * ir.irrep_dim[std::size_t(a)];
  EXPECT_EQ(sum, n);
  ASSERT_EQ(ni, int32_t(rc.irreps.size()));

  // D(g1)D(g2) = exp(2πi k·T) D(g3) for g1·g2 = g3 + T
  for (int32_t a = 1; a <= ni; ++a) {
    const int32_t d = ir.irrep_dim[std::size_t(a - 1)];
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = 1; j <= n; ++j) {
        const fio::Mat3i& ri = gk.gk_rotation[std::size_t(i - 1)];
        const fio::Mat3i r = ri * gk.gk_rotation[std::size_t(j - 1)];
        // The product of {ri|ti} and {rj|tj} has the translation ti + ri·tj, built in this line
        // and the next.
        murv::Vec3i t = t24(i);
        t += ri * t24(j);
        const int32_t l = element_with(r);
        ASSERT_GT(l, 0);
        const std::array<int32_t, 3> tl = t24(l);
        // The product may differ from the listed element by a lattice translation T. A twofold
        // screw with translation 12 along its axis squares to the identity with T = 24; at k = 0.5
        // along that axis the factor is -1.
        const cplx f = k_phase(rc.k, t - tl);
        const CMatrix A = matrix(i, a), B = matrix(j, a), C = matrix(l, a);
        double worst = 0;
        for (int32_t p = 0; p < d; ++p)
          for (int32_t q = 0; q < d; ++q) {
            cplx s = 0;
            for (int32_t m = 0; m < d; ++m) s += A[std::size_t(p)][std::size_t(m)] * B[std::size_t(m)][std::size_t(q)];
            worst = std::max(worst, std::abs(s - f * C[std::size_t(p)][std::size_t(q)]));
          }
        ASSERT_LT(worst, 1e-4) << "irrep " << a << " elements " << i << "·" << j;
      }
  }
  // Σ_g D^a_pq(g)·conj(D^b_rs(g)) = |G|/d δab δpr δqs
  for (int32_t a = 1; a <= ni; ++a)
    for (int32_t b = 1; b <= ni; ++b) {
      const int32_t da = ir.irrep_dim[std::size_t(a - 1)], db = ir.irrep_dim[std::size_t(b - 1)];
      for (int32_t p = 0; p < da; ++p)
        for (int32_t q = 0; q < da; ++q)
          for (int32_t r = 0; r < db; ++r)
            for (int32_t s = 0; s < db; ++s) {
              cplx sum2 = 0;
              for (int32_t g = 1; g <= n; ++g)
                sum2 += matrix(g, a)[std::size_t(p)][std::size_t(q)] * std::conj(
                    matrix(g, b)[std::size_t(r)][std::size_t(s)]);
              // Order 4 and dimension 2 give 2 where all indices agree. The zeros elsewhere show
              // that each irrep is irreducible and that no two are equivalent.
              const double want = (a == b && p == r && q == s) ? double(n) / da : 0.0;
              ASSERT_LT(std::abs(sum2 - want), 1e-4) << a << " " << b << " " << p << q << r << s;
            }
    }
  // the characters, as a multiset, against the reference's (phases moved to our translations)
  std::vector<bool> used(rc.irreps.size(), false);
  for (int32_t a = 1; a <= ni; ++a) {
    std::vector<cplx> ours;
    for (int32_t i = 1; i <= n; ++i) {
      const CMatrix m = matrix(i, a);
      cplx tr = 0;
      for (std::size_t p = 0; p < m.size(); ++p) tr += m[p][p];
      ours.push_back(tr);
    }
    bool matched = false;
    for (std::size_t f = 0; f < rc.irreps.size() && !matched; ++f) {
      if (used[f] || rc.irreps[f].first != ir.irrep_dim[std::size_t(a - 1)]) continue;
      bool same = true;
      for (int32_t i = 1; i <= n && same; ++i) {
        // The reference lists the elements in its own order, so the partner is looked up by
        // rotation.
        std::size_t fe = 0;
        while (!(rc.ops[fe].first == gk.gk_rotation[std::size_t(i - 1)])) ++fe;
        const std::array<int32_t, 3> ti = t24(i), tf = rc.ops[fe].second;
        // Both sides may use different translations for the same rotation; shifting by ti - tf
        // multiplies the character by the phase of that lattice vector.
        const cplx want = rc.irreps[f].second[fe] * k_phase(rc.k, {ti[0] - tf[0], ti[1] - tf[1], ti[2] - tf[2]});
        same = std::abs(want - ours[std::size_t(i - 1)]) < 1e-4;
      }
      if (same) used[f] = matched = true;
    }
    EXPECT_TRUE(matched) << "irrep " << a << " has no partner among the reference characters";
  }
}

// The values 0 to 6 are positions in the reference file, which must hold at least seven cases.
INSTANTIATE_TEST_SUITE_P(Cases, Irreps, ::testing::Range<std::size_t>(0, 7));

// Every standard group at the zone centre, the boundary points and a general line: the chain
// of generators exhausts G_k and the irreps built along it fill the regular representation.
TEST(Irreps, SquaredDimensionsSumToTheOrderForEveryGroup) {
  const std::array<murv::Vec3f, 8> ks{{{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f},
                                       {0.5f, 0.5f, 0.5f}, {1.0f / 3, 1.0f / 3, 0}, {0.25f, 0, 0}, {1, 0, 0}}};
  for (int32_t n = 1; n <= 230; ++n)
    for (const murv::Vec3f& k : ks) {
      state().reset();
      std::ostringstream out;
      const std::string number = std::to_string(n);
      // The group number serves both as the symbol and as the name of a standard setting, so the
      // tabulated generators are used here.
      ASSERT_NO_THROW(vdk::Little_Group_Irreps(state(), out, k, "GM", number, false, &number)) << n;
      int32_t sum = 0;
      for (int32_t a = 0; a < state().irreps.n_irreps; ++a)
        sum += state().irreps.irrep_dim[std::size_t(a)] * state().irreps.irrep_dim[std::size_t(a)];
      EXPECT_EQ(sum, state().gk.gk_order) << "group " << n << " k " << k[0] << " " << k[1] << " " << k[2];
    }
}

}  // namespace
