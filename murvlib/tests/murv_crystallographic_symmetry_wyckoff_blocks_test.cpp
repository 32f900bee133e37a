// Special positions of groups built from their symbols: the orbits that the builder derives from
// the Wyckoff table agree, point for point, with cctbx's orbits (data/wyckoff_orbits.txt, from
// tools/gen_wyckoff_orbit_fixtures.py), and the printed block of P 21/c equals the listing of
// its four positions as the International Tables give them (data/print_wyckoff_p21c_itables.txt,
// written by data/print_golden.f90).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

using murv_test::read_test_data;

struct Position {
  char letter = ' ';
  int multiplicity = 0;
  std::array<double, 3> params{};
  std::vector<std::array<double, 3>> orbit;
};
struct Group {
  std::string symbol, hall;
  std::vector<Position> positions;
};

std::vector<Group> read_orbits() {
  std::ifstream f(murv_test::data_path("wyckoff_orbits.txt"));
  std::vector<Group> groups;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("group ", 0) == 0) {
      std::stringstream ss(line.substr(6));
      Group g;
      std::getline(ss, g.symbol, '|');
      std::getline(ss, g.hall, '|');
      groups.push_back(g);
      continue;
    }
    std::stringstream ss(line);
    Position p;
    std::size_t n = 0;
    ss >> p.letter >> p.multiplicity >> p.params[0] >> p.params[1] >> p.params[2] >> n;
    for (std::size_t k = 0; k < n && std::getline(f, line); ++k) {
      std::stringstream ps(line);
      std::array<double, 3> q{};
      ps >> q[0] >> q[1] >> q[2];
      p.orbit.push_back(q);
    }
    groups.back().positions.push_back(p);
  }
  return groups;
}

double cell_distance(const std::array<double, 3>& a, const std::array<double, 3>& b, const Vec3f& shift) {
  double m = 0;
  for (int i = 0; i < 3; ++i) {
    double d = a[std::size_t(i)] - b[std::size_t(i)] + double(shift[std::size_t(i)]);
    d -= std::round(d);
    m = std::max(m, std::abs(d));
  }
  return m;
}

}  // namespace

TEST(WyckoffBlocks, OrbitsOfBuiltGroupsAgreeWithCctbx) {
  std::vector<Group> groups = read_orbits();
  ASSERT_EQ(groups.size(), 6u);
  for (const Group& ref : groups) {
    SCOPED_TRACE(ref.symbol);
    Space_Group g;
    Set_SpaceGroup(ref.symbol, g);
    ASSERT_FALSE(symmetry_error.failed) << symmetry_error.message.trimmed();
    EXPECT_EQ(g.hall_symbol.trimmed(), ref.hall);
    ASSERT_EQ(g.wyckoff.count, int32_t(ref.positions.size()));
    for (std::size_t j = 0; j < ref.positions.size(); ++j) {
      const Position& p = ref.positions[j];
      const Wyckoff_Position& w = g.wyckoff.positions[j];
      SCOPED_TRACE(std::string("position ") + p.letter);
      EXPECT_EQ(w.multiplicity, p.multiplicity);
      ASSERT_EQ(w.point_count, int32_t(p.orbit.size()));
      std::vector<bool> used(p.orbit.size(), false);
      for (int32_t k = 0; k < w.point_count; ++k) {
        fio::Mat3i r;
        Vec3f t{};
        read_xsym(w.points[std::size_t(k)].trimmed(), 1, r, t, false);
        ASSERT_FALSE(symmetry_error.failed) << w.points[std::size_t(k)].trimmed();
        std::array<double, 3> q{};
        for (int i = 1; i <= 3; ++i)
          q[std::size_t(i - 1)] = double(t[std::size_t(i - 1)]) + r(i, 1) * p.params[0] + r(i, 2) * p.params[1] +
                                  r(i, 3) * p.params[2];
        bool found = false;
        for (std::size_t m = 0; m < p.orbit.size() && !found; ++m)
          for (int32_t c = 0; c < std::max(g.lattice_points, 1) && !found; ++c)
            if (!used[m] && cell_distance(q, p.orbit[m], g.lattice_translations[std::size_t(c)]) < 1e-5) {
              used[m] = true;
              found = true;
            }
        EXPECT_TRUE(found) << w.points[std::size_t(k)].trimmed();
      }
    }
  }
}

TEST(WyckoffBlocks, PrintedBlockOfP21c) {
  Space_Group g;
  Set_SpaceGroup("P 21/c", g);
  ASSERT_FALSE(symmetry_error.failed);
  std::ostringstream out;
  write_wyckoff(g.wyckoff, "P 1 21/c 1", out);
  EXPECT_EQ(out.str(), read_test_data("print_wyckoff_p21c_itables.txt"));
}

// The letter of every special position of every setting of the table, the builder's (the
// place of the position in its list), against the letters cctbx and spglib give a point of
// it in the same setting (data/wyckoff_letters.tsv, from tools/gen_wyckoff_letter_fixtures.py).
// Three settings keep letters neither program gives: the table's rows for cell choices 2 and
// 3 of I 2/m, P 21/n and P 21/a list their positions in the letter order of cell choice 1.
TEST(WyckoffBlocks, LettersAgreeWithCctbxOrSpglib) {
  const auto rows = murv_test::read_tsv_file(std::string(KV_TEST_DATA) + "/wyckoff_letters.tsv");
  ASSERT_GT(rows.size(), 2000u);
  std::string built_symbol;
  Space_Group g;
  int kept = 0;
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 7u);
    if (r[1] != built_symbol) {
      built_symbol = r[1];
      Set_SpaceGroup(built_symbol, g);
      ASSERT_FALSE(symmetry_error.failed) << built_symbol << ": " << symmetry_error.text();
    }
    SCOPED_TRACE(r[1] + " " + r[3] + " " + r[4]);
    const std::size_t j = std::size_t(r[3][0] - 'a');
    ASSERT_LT(int32_t(j), g.wyckoff.count);
    EXPECT_EQ(g.wyckoff.positions[j].points[0].trim(), r[4]);
    if (r[3] == r[5] || r[3] == r[6]) continue;
    const std::string key = fio::upper(built_symbol);
    const bool kept_order = key == "I 2/M" || key == "I 1 2/M 1" || key == "P 21/N" || key == "P 1 21/N 1" ||
                            key == "P 21/A" || key == "P 1 21/A 1";
    EXPECT_TRUE(kept_order) << "cctbx " << r[5] << ", spglib " << r[6];
    ++kept;
  }
  EXPECT_EQ(kept, 16);  // 8 positions, each under the short and the full symbol
}
