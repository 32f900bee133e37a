// The VTK structured-grid and PDB writers: the exact header and block layout of a 2x3x4 grid,
// its points against gemmi's orthogonalisation, an empty grid, the PDB records' columns, and
// each atom's unit-cell positions against those gemmi's operators give.
#include <gtest/gtest.h>

#include <cmath>
#include <bit>
#include <cstring>
#include <set>
#include <sstream>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_grid_export.h"
#include "murv_pattern_files_support.h"
#include "test_support.h"

namespace {

using namespace murv;

// Writes small grids and atom lists into a temporary directory, reads the files back and compares
// them with expected text and with reference numbers from the test data files. The grid tests
// build the expected header first, because its length gives the position of the first binary
// block; the byte decoders then read counts and values from there. The atom test goes through its
// reference file group by group, writes the same two-atom list for each space group and checks the
// records in file order.
Crystal_Cell monoclinic() {
  Crystal_Cell c;
  set_crystal_cell({6, 7, 8}, {90, 101, 90}, c, "A");
  return c;
}

// The extent goes in twice, for the whole grid and for its single piece. The text ends with the
// underscore that precedes the raw data, so its size() is the position of the first block, and
// offsets count from there.
std::string vts_header(const char* extent, const char* offset) {
  return std::string("<?xml version=\"1.0\"?>\n"
                     "<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">\n"
                     "<StructuredGrid WholeExtent=\"") + extent + "\">\n<Piece Extent=\"" + extent +
         "\">\n<Points>\n"
         "<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float32\" Name=\"points\" format=\"appended\"/>\n"
         "</Points>\n<PointData scalars=\"density\">\n"
         "<DataArray NumberOfComponents=\"1\" offset=\"" + offset +
         "\" type=\"Float32\" Name=\"density\" format=\"appended\"/>\n"
         "</PointData>\n</Piece>\n</StructuredGrid>\n<AppendedData encoding=\"raw\">\n_";
}

// Assembles the bytes from the highest down, so the result does not depend on the host's byte
// order. The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended over the
// others. The caller must make sure that at + 3 lies inside the string.
uint32_t le32(const std::string& s, std::size_t at) {
  uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(b)]);
  return v;
}
float lef(const std::string& s, std::size_t at) { return std::bit_cast<float>(le32(s, at)); }

TEST(GridExport, VtsOfASmallGrid) {
  fio::Array<float, 3> grid;
  grid.allocate({fio::Bounds{0, 1}, fio::Bounds{-1, 1}, fio::Bounds{5, 8}});  // lower bounds do not matter
  // Multiples of one half from -3 to 8.5 are exact in a float, so the densities can be compared
  // with EXPECT_EQ below.
  for (std::size_t k = 0; k < grid.size(); ++k) grid.flat()[k] = 0.5f * static_cast<float>(k) - 3;
  pattern_test::TempDir dir;
  // The trailing blanks must be dropped from the name before the extension is added: the file is
  // read back as map.vts.
  ASSERT_TRUE(Write_Grid_VTS(grid, monoclinic(), 0, 1, 0, 1, 0, 1, dir.path("map") + "  ").ok());
  const std::string bytes = pattern_test::slurp(dir.path("map.vts"));
  // 2x3x4 points give last indices 1, 2 and 3. The density block starts after a 4-byte count and
  // 24 * 3 * 4 = 288 bytes of coordinates, at 292.
  const std::string head = vts_header("0 1 0 2 0 3", "292");
  ASSERT_EQ(bytes.substr(0, head.size()), head);
  const std::string tail = "\n</AppendedData>\n</VTKFile>\n";
  // Asserted before any decoding, so that the reads below stay inside the string.
  ASSERT_EQ(bytes.size(), head.size() + 4 + 288 + 4 + 96 + tail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
  const std::size_t points = head.size();
  EXPECT_EQ(le32(bytes, points), 288u);
  std::istringstream ref(murv_test::read_test_data("grid_export_points.txt"));
  std::string comment;
  std::getline(ref, comment);
  for (std::size_t p = 0; p < 24; ++p)
    for (std::size_t c = 0; c < 3; ++c) {
      double expected = 0;
      ref >> expected;
      EXPECT_NEAR(lef(bytes, points + 4 + 12 * p + 4 * c), expected, 2e-5) << p << " " << c;
    }
  const std::size_t density = points + 4 + 288;
  EXPECT_EQ(le32(bytes, density), 96u);
  for (std::size_t k = 0; k < 24; ++k) EXPECT_EQ(lef(bytes, density + 4 + 4 * k), grid.flat()[k]) << k;
}

TEST(GridExport, VtsEdgesOfTheGrid) {
  Crystal_Cell cubic;
  set_crystal_cell({10, 10, 10}, {90, 90, 90}, cubic, "A");
  fio::Array<float, 3> line;
  line.allocate_extents({4, 1, 1});
  pattern_test::TempDir dir;
  ASSERT_TRUE(Write_Grid_VTS(line, cubic, 0, 1, 0, 1, 0, 1, dir.path("a")).ok());
  const std::string bytes = pattern_test::slurp(dir.path("a.vts"));
  const std::size_t at = vts_header("0 3 0 0 0 0", "52").size() + 4;
  // Four points over the range 0 to 1 of a 10 edge are 10 / 4 = 2.5 apart: 0, 2.5, 5, 7.5. The end
  // of the range is not itself a point.
  for (std::size_t p = 0; p < 4; ++p) EXPECT_NEAR(lef(bytes, at + 12 * p), 2.5f * static_cast<float>(p), 1e-5);

  fio::Array<float, 3> empty;
  empty.allocate_extents({0, 3, 4});
  ASSERT_TRUE(Write_Grid_VTS(empty, cubic, 0, 1, 0, 1, 0, 1, dir.path("e")).ok());
  // An extent of zero gives the last index -1, and both blocks shrink to their zero byte counts,
  // hence eight zero bytes with the second count at offset 4.
  EXPECT_EQ(pattern_test::slurp(dir.path("e.vts")),
            vts_header("0 -1 0 2 0 3", "4") + std::string(8, '\0') + "\n</AppendedData>\n</VTKFile>\n");
  EXPECT_FALSE(Write_Grid_VTS(empty, cubic, 0, 1, 0, 1, 0, 1, dir.path("no/dir/e")).ok());
}

TEST(GridExport, PdbRecordsAndCellPositions) {
  const Crystal_Cell cell = monoclinic();
  std::istringstream ref(murv_test::read_test_data("grid_export_pdb.txt"));
  std::string line;
  std::getline(ref, line);
  std::array<std::array<double, 3>, 3> scale{};
  for (auto& row : scale) {
    std::getline(ref, line);
    std::istringstream in(line.substr(6));
    in >> row[0] >> row[1] >> row[2];
  }
  pattern_test::TempDir dir;
  while (std::getline(ref, line)) {
    ASSERT_EQ(line.rfind("group ", 0), 0u);
    const std::string name = line.substr(6, line.find('|') - 6);
    const int32_t mult = std::stoi(line.substr(line.find('|') + 1));
    SCOPED_TRACE(name);
    Space_Group g;
    Set_SpaceGroup(name, g);
    ASSERT_EQ(g.multiplicity, mult);
    // The atoms of this group: symbol, count and Cartesian positions.
    std::vector<std::pair<std::string, std::vector<std::array<double, 3>>>> expected;
    // Peeking leaves the next "group" line unread for the outer loop.
    while (ref.peek() == 'a' || (ref.peek() != 'g' && ref.peek() != EOF)) {
      std::getline(ref, line);
      if (line.rfind("atom ", 0) == 0) {
        expected.push_back({line.substr(5, line.find(' ', 5) - 5), {}});
      } else {
        std::istringstream in(line);
        std::array<double, 3> c{};
        in >> c[0] >> c[1] >> c[2];
        expected.back().second.push_back(c);
      }
    }
    Atom_Site_List atoms;
    Alloc_Atom_List(2, atoms);
    // These must be the positions behind the reference coordinates. In P -1 the first atom sits on
    // an inversion centre: (1/2, 1/2, 0) goes to (-1/2, -1/2, 0), the same point up to lattice
    // translations.
    const std::vector<Vec3f> positions = name == "P 1 21/c 1"
        ? std::vector<Vec3f>{{0.1f, 0.2f, 0.3f}, {-0.25f, 0.5f, 1.0f}}
                                         : name == "P -1"      ? std::vector<Vec3f>{{0.5f, 0.5f, 0.0f},
                                                                                    {0.1f, 0.2f, 0.3f}}
                                                               : std::vector<Vec3f>{{0.0f, 0.3f, 0.25f},
                                                                                    {0.1f, 0.2f, 0.3f}};
    for (int32_t i = 1; i <= 2; ++i) {
      atoms.atom(i).chem_symbol = expected[static_cast<std::size_t>(i - 1)].first;
      atoms.atom(i).x = positions[static_cast<std::size_t>(i - 1)];
    }
    ASSERT_TRUE(Write_Atoms_PDB(cell, g, atoms, dir.path("s")).ok());
    std::vector<std::string> out = murv_test::lines(pattern_test::slurp(dir.path("s.pdb")));
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out[0], "TITLE     pdb (protein data bank) file generated by MURVLIB");
    std::string hm(g.hm_symbol.trimmed());
    // Pads or cuts the symbol to 11 columns, so that the multiplicity falls in the four after it.
    hm.resize(11, ' ');
    EXPECT_EQ(out[1], "CRYST1    6.000    7.000    8.000  90.00 101.00  90.00 " + hm + fio::line("(i4)", mult));
    EXPECT_EQ(out[2], "ORIGX1      1.000000  0.000000  0.000000        0.00000");
    for (std::size_t n = 0; n < 3; ++n) {
      const std::string& sc = out[5 + n];
      ASSERT_EQ(sc.size(), 55u);
      EXPECT_EQ(sc.substr(0, 10), "SCALE" + std::to_string(n + 1) + "    ");
      EXPECT_EQ(sc.substr(40), "        0.00000");
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(std::stod(sc.substr(10 + 10 * k, 10)), scale[n][k], 1.5e-6);
    }
    // Both counters run on across the atoms; records start after the eight header lines.
    std::size_t r = 8;
    int serial = 0;
    for (const auto& [symbol, cart] : expected) {
      // Multisets ignore the order of an atom's positions but still notice one that is repeated or
      // lacking.
      std::multiset<std::string> want, got;
      // Adding 0.0f turns a negative zero into a positive one, which would otherwise print with a
      // minus sign and spoil the text comparison.
      for (const auto& c : cart) want.insert(
          fio::line("(3f8.3)", float(c[0]) + 0.0f, float(c[1]) + 0.0f, float(c[2]) + 0.0f));
      for (std::size_t k = 0; k < cart.size(); ++k, ++r) {
        ASSERT_LT(r, out.size());
        const std::string& a = out[r];
        ASSERT_EQ(a.size(), 78u);
        EXPECT_EQ(a.substr(0, 6), "ATOM  ");
        EXPECT_EQ(std::stoi(a.substr(6, 5)), ++serial);
        EXPECT_EQ(a.substr(11, 5), fio::line("(a5)", symbol));
        EXPECT_EQ(a.substr(16, 14), std::string(14, ' '));
        EXPECT_EQ(a.substr(54, 12), "  1.00  0.00");
        EXPECT_EQ(a.substr(76, 2), (symbol + " ").substr(0, 2));
        got.insert(a.substr(30, 24));
      }
      EXPECT_EQ(got, want) << symbol;
    }
    EXPECT_EQ(r, out.size());  // nothing after the atoms, no END record
  }
}

}  // namespace
