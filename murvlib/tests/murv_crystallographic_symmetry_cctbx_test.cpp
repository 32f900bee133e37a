// The symmetry module against cctbx (sgtbx) over every setting it lists: operator texts read
// and written back, groups built from Hall symbols and from generators, crystal systems,
// Laue classes and point groups. Fixture from tools/gen_symmetry_fixtures.py.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_symmetry_tables.h"
#include "murvlib/tests/test_support.h"
#include "murvlib/tests/symmetry_test_support.h"

using namespace murv;

namespace {

// Checks the symmetry module against a table of 530 space-group settings produced with cctbx. Each
// table row becomes a Setting, and the tests feed its operator texts, Hall symbol or
// representative operators to the library. The builders return a reduced list, so it is expanded
// with inversion partners and centring translations and then compared as a set with the row's full
// operator list. The centring comes from the global current_lattice, which the latest build leaves
// behind, so an expansion must follow its own build before another one runs.
struct Setting {
  int number = 0;
  std::string hm, hall, system, laue, pg, centring;
  // centre_code is 1 without an inversion, 2 with it at the origin and 0 with it elsewhere; n_ltr
  // counts lattice points per cell, the origin included.
  int centre_code = 0, n_ltr = 0;
  // The list all holds the whole group, centring copies included; reduced holds only
  // representatives and needs centring and inversion added before it generates the group.
  std::vector<std::string> reduced, all;
};

using murv_test::split;

// The table is read once, on the first call, and shared by the tests. Rows without exactly 11
// fields are dropped silently here; the count of 530 in SetUp is what reveals them.
const std::vector<Setting>& settings() {
  static std::vector<Setting> v = [] {
    std::vector<Setting> r;
    for (const std::vector<std::string>& f : murv_test::read_tsv_file(murv_test::data_path("symmetry_settings.txt"))) {
      if (f.size() != 11) continue;
      Setting s;
      s.number = std::stoi(f[0]);
      s.hm = f[1];
      s.hall = f[2];
      s.system = f[3];
      s.laue = f[4];
      s.pg = f[5];
      s.centring = f[6];
      s.centre_code = std::stoi(f[7]);
      s.n_ltr = std::stoi(f[8]);
      s.reduced = split(f[9], ';');
      s.all = split(f[10], ';');
      r.push_back(s);
    }
    return r;
  }();
  return v;
}

// An operator up to whole cell translations.
using Key = murv_test::TwelfthsKey;
using murv_test::twelfths_key;

// The set ignores order and merges operators that differ by whole cells, so two lists compare
// equal whenever they describe the same group.
std::set<Key> cctbx_ops(const Setting& s) {
  std::set<Key> out;
  for (const auto& text : s.all) {
    fio::Mat3i r;
    Vec3f t;
    read_xsym(text, 1, r, t);
    out.insert(twelfths_key(r, t));
  }
  return out;
}

// The full operator set of a reduced list: inversion partners and centring translations added.
std::set<Key> expand(int32_t n, const std::vector<fio::Mat3i>& rot, const std::vector<Vec3f>& tr, int32_t centre,
                     const Vec3f& c) {
  const std::vector<Sym_Op> ops = murv_test::with_inversion_partners(n, rot, tr, centre, c);
  std::set<Key> out;
  for (int32_t p = 1; p <= current_lattice.points; ++p)
    for (const Sym_Op& o : ops) {
      Vec3f t = o.translation;
      // A sum may leave the cell, as 1/2 + 1/2 = 1 does; twelfths_key brings it back to 0, so no
      // reduction is needed here.
      for (int i = 0; i < 3; ++i) t[std::size_t(i)] += current_lattice.translations[std::size_t(p - 1)][std::size_t(i)];
      out.insert(twelfths_key(o.rotation, t));
    }
  return out;
}

// Gives the library's crystal system code for the table's name; a name outside the map makes at()
// throw.
int system_number(const std::string& s) {
  static const std::map<std::string, int> m = {{"Triclinic", 1}, {"Monoclinic", 2}, {"Orthorhombic", 3},
                                               {"Tetragonal", 4}, {"Trigonal", 5},   {"Hexagonal", 6},
                                               {"Cubic", 7}};
  return m.at(s);
}

class CctbxSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library keeps its state in globals, so it is reset to keep one test's lattice or error
    // from reaching the next.
    crystallographic_symmetry_state.reset();
    // A fatal failure in SetUp skips the test body; without it the loops over a missing table
    // would run zero times and pass.
    ASSERT_EQ(settings().size(), 530u) << "fixture symmetry_settings.txt missing or incomplete";
  }
};

}  // namespace

TEST_F(CctbxSettings, OperatorTextsReadAndWriteBack) {
  int checked = 0;
  for (const Setting& s : settings())
    for (const auto& text : s.all) {
      fio::Mat3i r;
      Vec3f t;
      read_xsym(text, 1, r, t);
      ASSERT_FALSE(symmetry_error.failed) << text << ": " << symmetry_error.text();
      fio::FStr<40> bi, br;
      get_symsymbi(r, t, bi);
      fio::Mat3f rf;
      // get_symsymbr takes a real matrix, so the integer rotation is copied to check both writers
      // on the same operator.
      for (int i = 0; i < 9; ++i) rf.a[std::size_t(i)] = float(r.a[std::size_t(i)]);
      get_symsymbr(rf, t, br);
      EXPECT_EQ(bi.trim(), text) << s.hall;
      EXPECT_EQ(br.trim(), text) << s.hall;
      ++checked;
    }
  EXPECT_GT(checked, 7000);
}

TEST_F(CctbxSettings, HallSymbolsCloseToTheSameGroup) {
  for (const Setting& s : settings()) {
    SCOPED_TRACE(s.hall + " (" + s.hm + ")");
    // Starting from -1 makes an output that the build leaves unset fail the comparisons below.
    int32_t sys = -1, centre = -1, lat = -1, n = -1, ngen = -1;
    // 24 slots are enough because the inversion is split off: m-3m has 48 operators, kept as 24
    // rotations and a centre code.
    std::vector<fio::Mat3i> rot(24);
    std::vector<Vec3f> tr(24);
    fio::FStr<2> bravais;
    Vec3f c{};
    get_so_from_hall(sys, centre, lat, n, rot, tr, bravais, c, ngen, s.hall);
    ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
    EXPECT_EQ(centre, s.centre_code);
    EXPECT_EQ(sys, system_number(s.system));
    // The lattice letter follows an optional leading minus: index 1 in "-P 2", index 0 in "P 2".
    const char letter = s.hall[s.hall[0] == '-' ? 1 : 0];
    EXPECT_EQ(bravais[1], letter);
    EXPECT_EQ(current_lattice.letter[0], letter);
    EXPECT_EQ(std::string(1, letter), s.centring);
    EXPECT_EQ(current_lattice.points, s.n_ltr);
    const std::set<Key> ours = expand(n, rot, tr, centre, c);
    EXPECT_EQ(ours, cctbx_ops(s));
    // The set comparison hides repeated operators, so the sizes are compared too: 4 operators, 2
    // lattice points and an inversion must give 4 * 2 * 2 = 16 texts.
    EXPECT_EQ(std::size_t(n * current_lattice.points * (centre == 1 ? 1 : 2)), s.all.size());
  }
}

TEST_F(CctbxSettings, LaueClassAndPointGroupFromHallOperators) {
  auto g = std::make_unique<Space_Group>();
  for (const Setting& s : settings()) {
    SCOPED_TRACE(s.hall + " (" + s.hm + ")");
    int32_t sys, centre, lat, n, ngen;
    std::vector<fio::Mat3i> rot(24);
    std::vector<Vec3f> tr(24);
    fio::FStr<2> bravais;
    Vec3f c{};
    get_so_from_hall(sys, centre, lat, n, rot, tr, bravais, c, ngen, s.hall);
    ASSERT_FALSE(symmetry_error.failed);
    murv_test::hold_reduced_ops(*g, n, rot, tr, centre);
    fio::FStr<5> laue, pg;
    get_laue_pg(*g, laue, pg);
    EXPECT_EQ(laue.trim(), s.laue);
    EXPECT_EQ(pg.trim(), murv_test::classified_point_group(s.hall, s.pg));
  }
}

TEST_F(CctbxSettings, GeneratorsWithCentringAndInversionCloseToTheSameGroup) {
  for (const Setting& s : settings()) {
    SCOPED_TRACE(s.hall + " (" + s.hm + ")");
    // cctbx's representative operators, then the pure centring translations and the inversion.
    const std::set<Key> target = cctbx_ops(s);
    std::vector<fio::Mat3i> rot;
    std::vector<Vec3f> tr;
    for (const auto& text : s.reduced) {
      fio::Mat3i r;
      Vec3f t;
      read_xsym(text, 1, r, t);
      rot.push_back(r);
      tr.push_back(t);
    }
    for (const auto& text : s.all) {
      fio::Mat3i r;
      Vec3f t;
      read_xsym(text, 1, r, t);
      const bool identity = r == fio::Mat3i::identity();
      fio::Mat3i minus;
      for (int i = 0; i < 9; ++i) minus.a[std::size_t(i)] = -fio::Mat3i::identity().a[std::size_t(i)];
      // Adds an identity with a translation that is not a whole cell, such as x+1/2,y+1/2,z, and
      // at most one inversion: the count over rot skips it if a representative or an earlier text
      // already supplied one.
      if ((identity && twelfths_key(r, t) != twelfths_key(r, Vec3f{})) || (r == minus && s.centre_code != 1 &&
                                                               std::count(rot.begin(), rot.end(), minus) == 0)) {
        rot.push_back(r);
        tr.push_back(t);
      }
    }
    // n must be taken before the resize, or the padding would count as generators. The build reads
    // n generators and returns the closed list in the same arrays, with n as its new length.
    int32_t n = int32_t(rot.size());
    rot.resize(std::max<std::size_t>(rot.size(), 24));
    tr.resize(rot.size());
    int32_t sys, centre, lat, ngen;
    fio::FStr<2> bravais;
    fio::FStr<1> letter;
    Vec3f c{};
    init_err_symm();
    get_so_from_gener(sys, centre, lat, n, rot, tr, bravais, c, ngen, letter);
    ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
    EXPECT_EQ(sys, system_number(s.system));
    // Only the presence of an inversion is compared, so codes 0 and 2 count as equal; its position
    // is covered by the operator sets below.
    EXPECT_EQ(centre == 1, s.centre_code == 1);
    EXPECT_EQ(expand(n, rot, tr, centre, c), target);
  }
}

// The International Tables generators of each of the 230 groups close, through
// get_so_from_gener, to the group of one of cctbx's settings of that number.
TEST_F(CctbxSettings, InternationalTablesGeneratorsCloseToTheirGroups) {
  for (int number = 1; number <= 230; ++number) {
    SCOPED_TRACE(number);
    fio::FStr<130> text;
    get_generators(std::to_string(number), text);
    ASSERT_FALSE(tables_error().failed);
    std::vector<fio::Mat3i> rot(24);
    std::vector<Vec3f> tr(24);
    int32_t n = 0;
    for (const std::string& g : split(text.trim(), ';')) {
      // Stops before a generator would be written past the 24 slots.
      ASSERT_LT(n, 24);
      read_xsym(fio::trim(fio::adjustl(g)), 1, rot[std::size_t(n)], tr[std::size_t(n)]);
      ASSERT_FALSE(symmetry_error.failed) << g;
      ++n;
    }
    int32_t sys, centre, lat, ngen;
    fio::FStr<2> bravais;
    fio::FStr<1> letter;
    Vec3f c{};
    init_err_symm();
    get_so_from_gener(sys, centre, lat, n, rot, tr, bravais, c, ngen, letter);
    ASSERT_FALSE(symmetry_error.failed) << symmetry_error.text();
    const std::set<Key> ours = expand(n, rot, tr, centre, c);
    bool found = false;
    // One group number can have several settings with different axes or origins, so a single match
    // is enough, and the system and centre are checked against each setting that matches.
    for (const Setting& s : settings())
      if (s.number == number && cctbx_ops(s) == ours) {
        found = true;
        EXPECT_EQ(sys, system_number(s.system));
        EXPECT_EQ(centre == 1, s.centre_code == 1);
      }
    EXPECT_TRUE(found) << text.trim();
  }
}
