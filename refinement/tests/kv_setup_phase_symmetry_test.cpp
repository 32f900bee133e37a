// The symmetry block of a phase in the run conditions: operators read from the control file
// and from a space-group symbol, every table entry against the library's texts and reference
// rotations, magnetic, displacement and basis-vector lines, the indicator line, the
// hexagonal-axes flag per phase, and, against cctbx, the Laue class, centricity and general
// multiplicity of every setting with the multiplicity, site symmetry and orbit of its Wyckoff
// positions (fixture from tools/gen_setup_site_fixtures.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <tuple>

#include "kv_setup_phase_support.h"
#include "murvlib/murv_crystallographic_symmetry_texts.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/tests/test_support.h"

namespace kv_test {
namespace {

using kv::ph;

// Fixture for a phase whose symmetry is given as plain operator codes, without a space group.
// file_phase fills the state that Write_Symmetry_Operators reads, and operator_lines picks the
// numbered operator lines out of the listing. SetUp has already called start(1), so a test that
// needs a second, independent set-up calls restart() and start(1) before it fills phase 1 again.
class SymmetryBlockTest : public PhaseSetupTest {
 protected:
  // Phase 1 with operators from the file: n operators with the given codes, no translation.
  static void file_phase(const std::vector<int32_t>& code, int32_t laue, int32_t cen = 1, int32_t jbt = 0) {
    kv::Phase_Controls& f = ph(1);
    f.Jbt = jbt;
    // Isy 1 goes with the heading "Symmetry operators read from file"; group_phase leaves it at 0.
    // Cen and the Laue class are given by hand, because there is no group to take them from, and
    // Cen has to agree with the codes: {1, -1} goes with cen 2 and gives a multiplicity of 2.
    f.Isy = 1;
    f.Nsym = int32_t(code.size());
    f.Cen = cen;
    kv::codes().Laue(1) = laue;
    for (std::size_t k = 0; k < code.size(); ++k) f.Msym_Int_A(int32_t(k + 1)) = code[k];
  }
  // The operator lines written: those that begin with an operator number and ": (".
  std::vector<std::string> operator_lines() {
    std::vector<std::string> out;
    // The number fills columns 0 to 3 (i4), so ": (" stands at column 4. A matrix line such as "
    // ( 1): (-My, Mx, Mz)" has blanks there and drops out. The length is tested first because
    // substr throws when the start position lies beyond the end of a line.
    for (const std::string& l : listing())
      if (l.size() > 8 && l.substr(4, 3) == ": (") out.push_back(l);
    return out;
  }
};

// Rotation text of a table row as operator text for read_xsym: "(-x+y,-x  , z)" -> "-x+y,-x,z".
std::string bare(std::string_view t) {
  std::string s;
  for (char c : t)
    if (c != ' ' && c != '(' && c != ')') s += c;
  return s;
}

// Needs no phase: the rotation text is parsed back into a matrix and compared with the library's
// rotations, and the moment and displacement texts are then checked against the rotation text of
// the same row.
TEST(Operator_Text_Tables, RowsAreTheReferenceRotationsAndTheirInversions) {
  for (int32_t row = 1; row <= 48; ++row) {
    const murv::Operator_Texts* t = murv::cubic_operator_texts(row);
    ASSERT_NE(t, nullptr);
    fio::Mat3i r;
    murv::read_xsym(bare(t->rotation), 1, r);
    // Rows 25 to 48 repeat the first 24 with the sign changed: row 30 gives (30 - 1) % 24 = 5, the
    // reference matrix of row 6, and is compared with its negative.
    const fio::Mat3i ref = murv::Reference_Rotations[std::size_t((row - 1) % 24)];
    EXPECT_EQ(r, row <= 24 ? ref : -ref) << "cubic row " << row;
    EXPECT_EQ(t->symbol.size(), 14u);
    EXPECT_EQ(t->rotation.size(), 10u);
    // The widths count because the texts are printed as fixed columns. A cubic rotation text has
    // 10 characters and its three letters gain one prefix apiece, so 13 of the 19 characters are
    // used and the rest is blank; hence the trims below.
    ASSERT_EQ(t->moment.size(), 19u);
    // The moment text is the rotation text with Mx, My, Mz; the displacement text with D.
    std::string m;
    for (char c : t->rotation) m += (c == 'x' || c == 'y' || c == 'z') ? std::string("M") + c : std::string(1, c);
    EXPECT_EQ(fio::trim(std::string(t->moment)), m);
    std::string d = m;
    std::replace(d.begin(), d.end(), 'M', 'D');
    EXPECT_EQ(fio::trim(std::string(t->displacement)), d);
  }
  for (int32_t row = 1; row <= 24; ++row) {
    const murv::Operator_Texts* t = murv::hexagonal_operator_texts(row);
    ASSERT_NE(t, nullptr);
    fio::Mat3i r;
    murv::read_xsym(bare(t->rotation), 1, r);
    // The hexagonal rotations follow the 24 cubic ones in the same array. Row 14 gives 24 + 13 %
    // 12 = 25, the matrix of row 2, and is negated because it lies above row 12.
    const fio::Mat3i ref = murv::Reference_Rotations[std::size_t(24 + (row - 1) % 12)];
    EXPECT_EQ(r, row <= 12 ? ref : -ref) << "hexagonal row " << row;
    EXPECT_EQ(t->rotation.size(), 14u);
    // The moment and displacement texts are the rotation text with widened letter columns.
    std::string m = bare(t->moment);
    m.erase(std::remove(m.begin(), m.end(), 'M'), m.end());
    EXPECT_EQ(m, bare(t->rotation)) << "hexagonal moment row " << row;
    EXPECT_EQ(t->moment.size(), 19u);
    std::string d(t->displacement);
    std::replace(d.begin(), d.end(), 'D', 'M');
    EXPECT_EQ(d, s(t->moment));
  }
  EXPECT_EQ(murv::cubic_operator_texts(0), nullptr);
  EXPECT_EQ(murv::cubic_operator_texts(49), nullptr);
  EXPECT_EQ(murv::hexagonal_operator_texts(25), nullptr);
  EXPECT_EQ(s(murv::lattice_description(7)), "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+");
  EXPECT_EQ(murv::lattice_description(7).size(), 51u);
  EXPECT_EQ(fio::trim(s(murv::lattice_description(0))), "");
}

TEST_F(SymmetryBlockTest, EveryCubicAndHexagonalCodeListsItsTableEntry) {
  std::vector<int32_t> cubic;
  for (int32_t c = 1; c <= 24; ++c) cubic.push_back(c);
  // On cubic axes code -c stands for table row 24 + c, so line k of the listing belongs to row k.
  for (int32_t c = 1; c <= 24; ++c) cubic.push_back(-c);
  file_phase(cubic, 14, 2);
  kv::Write_Symmetry_Operators(1, kv::Unit_Listing);
  EXPECT_FALSE(murv::current_hexagonal_axes);
  std::vector<std::string> l = operator_lines();
  ASSERT_EQ(l.size(), 48u);
  for (int32_t k = 1; k <= 48; ++k) {
    const murv::Operator_Texts* t = murv::cubic_operator_texts(k);
    // The cubic rotation text has 10 characters, and four blanks in front fill the 14-character
    // column that a hexagonal text fills by itself.
    const std::string want = fio::line("(i4,a,i2,a,a14,a,a14,a,3f8.4,a)", k, ": (", k, ") ", s(t->symbol), " --> ",
                                       std::string(4, ' ') + s(t->rotation), " + {", 0.0f, 0.0f, 0.0f, "}");
    EXPECT_EQ(l[std::size_t(k - 1)], want);
  }
  EXPECT_EQ(l[24], "  25: (25)  -1            -->     (-x,-y,-z) + {  0.0000  0.0000  0.0000}");

  restart();
  start(1);
  std::vector<int32_t> hex;
  for (int32_t c = 25; c <= 36; ++c) hex.push_back(c);
  // Codes 25 to 36 are rows 1 to 12 of the hexagonal table and their negatives rows 13 to 24, so
  // code -25 is listed as entry 13.
  for (int32_t c = 25; c <= 36; ++c) hex.push_back(-c);
  file_phase(hex, 12, 2);
  kv::Write_Symmetry_Operators(1, kv::Unit_Listing);
  EXPECT_TRUE(murv::current_hexagonal_axes);
  l = operator_lines();
  ASSERT_EQ(l.size(), 24u);
  for (int32_t k = 1; k <= 24; ++k) {
    const murv::Operator_Texts* t = murv::hexagonal_operator_texts(k);
    EXPECT_EQ(l[std::size_t(k - 1)].substr(4, 40),
              fio::line("(a,i2,a,a14,a,a14)", ": (", k, ") ", s(t->symbol), " --> ", s(t->rotation)));
  }
  EXPECT_EQ(l[0], "   1: ( 1)   1            --> ( x  ,   y, z) + {  0.0000  0.0000  0.0000}");
  EXPECT_EQ(l[12].substr(0, 26), "  13: (13)  -1            ");
}

TEST_F(SymmetryBlockTest, HeadOfOperatorsReadFromTheFile) {
  file_phase({1, -1}, 1, 2);
  ph(1).MagMat = 0;
  kv::Write_Symmetry_Operators(1, kv::Unit_Listing);
  const std::vector<std::string> l = listing();
  const std::vector<std::string> want = {
      "",
      " => Symmetry operators read from file",
      "",
      "  => NUMSPG:  1 NMAGR:  0",
      "",
      " -> The multiplicity of the general position is:   2",
      " -> The structure is treated as centrosymmetric    ",
      "",
      "  No.  IT   Symmetry symbol    Rotation part     Associated Translation",
      "   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.0000}",
      "   2: (25)  -1            -->     (-x,-y,-z) + {  0.0000  0.0000  0.0000}"};
  EXPECT_EQ(l, want);

  restart();
  start(1);
  file_phase({1}, 1, 1);
  kv::Write_Symmetry_Operators(1, kv::Unit_Listing);
  EXPECT_TRUE(contains(listing(), " -> The structure is treated as non-centrosymmetric"));
}

TEST_F(SymmetryBlockTest, CodesOutsideTheTablesPrintEntryZeroAndBlanks) {
  // A cubic-range code in a hexagonal phase, a zero code, and matrix codes outside the rows.
  file_phase({1, 0}, 12, 1, 1);
  ph(1).MagMat = 2;
  ph(1).Mag_Rot_Code(1, 1) = 0;
  ph(1).Mag_Rot_Code(2, 1) = -40;
  kv::Write_Symmetry_Operators(1, kv::Unit_Listing);
  const std::vector<std::string> l = listing();
  // The line expected for operator 1: its code 1 is valid on cubic axes, but Laue class 12 selects
  // the hexagonal table, where it has no row. The entry number becomes 0 and both text columns are
  // blank.
  const std::string blank_op = fio::line("(i4,a,i2,a,a14,a,a14,a,3f8.4,a)", 1, ": (", 0, ") ", "", " --> ", "", " + {",
                                         0.0f, 0.0f, 0.0f, "}");
  EXPECT_TRUE(contains(l, blank_op));
  // The 21 blanks are the empty 19-character matrix text with one blank on either side, so the
  // phase stays in its column.
  EXPECT_TRUE(contains(l, "      ( 1):" + std::string(21, ' ') + "MPhas:       0.0000"));
  EXPECT_TRUE(contains(l, "      ( 2):" + std::string(21, ' ') + "MPhas:       0.0000"));
}

TEST_F(SymmetryBlockTest, MagneticAndDisplacementLines) {
  // Job 15 on cubic axes: displacement lines first, 13 characters of each text.
  file_phase({2}, 5, 1, 15);
  ph(1).DepMat = 1;
  ph(1).MagMat = 1;
  ph(1).DepMat_Code(1, 1) = -2;
  ph(1).DepMat_Phase(1, 1) = 0.5f;
  ph(1).Mag_Rot_Code(1, 1) = 16;
  ph(1).Mag_Phase(1, 1) = -0.25f;
  // Entry 2 of Time_Rev carries the sign for the closing sentence: -1 gives "non-centrosymmetric",
  // and 1 in the second half of the test gives "centrosymmetric", with Cen at 1 in both.
  ph(1).Time_Rev(2) = -1;
  kv::Write_Symmetry_Operators(1, kv::Unit_Listing);
  std::vector<std::string> l = listing();
  std::vector<std::string> tail(l.end() - 6, l.end());
  EXPECT_EQ(tail[0], "   1: ( 2)   2 ( 0, 0, z) -->     (-x,-y, z) + {  0.0000  0.0000  0.0000}");
  EXPECT_EQ(tail[1], "      ( 1): ( Dx, Dy,-Dz) DPhas:       0.5000");
  EXPECT_EQ(tail[2], "      ( 1): (-My, Mx, Mz) MPhas:      -0.2500");
  EXPECT_EQ(tail[3], "");
  EXPECT_EQ(tail[4], " => The magnetic structure is non-centrosymmetric");
  EXPECT_EQ(tail[5], "");

  // Hexagonal axes: the whole 19-character text; a cubic code keeps its cubic text.
  restart();
  start(1);
  file_phase({26}, 11, 1, 1);
  ph(1).MagMat = 2;
  ph(1).Mag_Rot_Code(1, 1) = -26;
  // A matrix code is looked up by its own range, not by the axes of the phase: 2 prints its cubic
  // text padded to 19 characters, whereas an operator code of the cubic range in a hexagonal phase
  // prints blanks.
  ph(1).Mag_Rot_Code(2, 1) = 2;
  ph(1).Time_Rev(2) = 1;
  kv::Write_Symmetry_Operators(1, kv::Unit_Listing);
  l = listing();
  EXPECT_TRUE(contains(l, "      ( 1): (    My,-Mx+My,-Mz) MPhas:       0.0000"));
  EXPECT_TRUE(contains(l, "      ( 2): (-Mx,-My, Mz)       MPhas:       0.0000"));
  EXPECT_TRUE(contains(l, " => The magnetic structure is centrosymmetric"));
}

TEST_F(SymmetryBlockTest, BasisVectorsWithEightFunctionsAndTheIndicatorLine) {
  file_phase({1}, 3, 1, 1);
  kv::Phase_Controls& f = ph(1);
  f.Isy = -2;
  f.MagMat = -1;  // one representation, complex basis
  f.N_Bas = 8;
  for (int32_t b = 1; b <= 8; ++b)
    for (int32_t c = 1; c <= 3; ++c) {
      // The value names its place: 2.3 is component 3 of function 2, so a swap of the first two
      // indices would show in the printed triples.
      kv::model().Basis_Real(c, b, 1, 1) = float(b) + 0.1f * float(c);
      kv::model().Basis_Imag(c, b, 1, 1) = -float(b);
    }
  for (int32_t b = 1; b <= 8; ++b) f.Ci_Indicator(b) = b % 2;
  kv::Write_Symmetry_Operators(1, kv::Unit_Listing);
  const std::vector<std::string> l = listing();
  auto at = std::find_if(l.begin(), l.end(),
                         [](const std::string& x) { return x.starts_with("   Basis Vectors (Real)"); });
  ASSERT_NE(at, l.end());
  EXPECT_EQ(*at,
            "   Basis Vectors (Real) : (  1.1000  1.2000  1.3000) (  2.1000  2.2000  2.3000) (  3.1000  3.2000  "
            "3.3000) "
            "(  4.1000  4.2000  4.3000) (  5.1000  5.2000  5.3000) (  6.1000  6.2000  6.3000) ");
  // Six triples go on a line, so eight functions break into 6 + 2. The continuation is indented by
  // 26 blanks, the length of "   Basis Vectors (Real) : ", which keeps the triples aligned.
  EXPECT_EQ(*(at + 1), std::string(26, ' ') + "(  7.1000  7.2000  7.3000) (  8.1000  8.2000  8.3000) ");
  EXPECT_TRUE((at + 2)->starts_with("   Basis Vectors (Imag) : ( -1.0000 -1.0000 -1.0000) "));
  EXPECT_EQ(*(at + 3), std::string(26, ' ') + "( -7.0000 -7.0000 -7.0000) ( -8.0000 -8.0000 -8.0000) ");
  EXPECT_EQ(*(at + 4), "");
  EXPECT_EQ(*(at + 5), " => Real(0)-Imaginary(1) indicators of basis functions coefficients");
  EXPECT_EQ(*(at + 6), "      C1:1,  C2:0,  C3:1,  C4:0,  C5:1,  C6:0,  C7:1,  C8:0,");
}

TEST_F(SymmetryBlockTest, NamedGroupStoresLaueAndCentreAndTheSameBlockGoesToTheSymmetryFile) {
  group_phase(1, "P 63/m m c");
  // Laue class and centre are cleared first, so that the 12 and the 2 checked below show that the
  // writer stores them.
  kv::codes().Laue(1) = 0;
  ph(1).Cen = 0;
  open_sym();
  kv::Write_Symmetry_Operators(1, kv::Unit_Listing);
  kv::Write_Symmetry_Operators(1, 3);
  EXPECT_EQ(kv::codes().Laue(1), 12);
  EXPECT_EQ(ph(1).Cen, 2);
  EXPECT_TRUE(murv::current_hexagonal_axes);
  const std::vector<std::string> l = listing(), y = sym_file();
  EXPECT_EQ(l, y);
  EXPECT_EQ(l[1], " => Symmetry information on space group: P 63/m m c          ");
  EXPECT_EQ(l[2], " -> The multiplicity of the general position is:  24");
  EXPECT_EQ(l[3], " -> The space group is Centric (-1 at origin)   ");
  EXPECT_EQ(l[4], " -> Lattice type  P: { 000 }" + std::string(39, ' '));
  EXPECT_EQ(l[5], " -> Reduced set of symmetry operators:");
  EXPECT_EQ(l[7], "  No.  IT   Symmetry symbol    Rotation part     Associated Translation");
  EXPECT_EQ(l[8], "   1: ( 1)   1            --> ( x  ,   y, z) + {  0.0000  0.0000  0.0000}");

  // The next phase, on cubic axes, does not inherit the flag.
  group_phase(2, "F m -3 m");
  kv::Write_Symmetry_Operators(2, kv::Unit_Listing);
  EXPECT_FALSE(murv::current_hexagonal_axes);
  EXPECT_EQ(kv::codes().Laue(2), 14);
}

TEST_F(SymmetryBlockTest, LatticeLineOfEachCentringOnCubicAndHexagonalAxes) {
  const std::vector<std::tuple<std::string, int32_t, bool>> cases = {
      {"P m -3 m", 1, false}, {"P 6/m m m", 1, true}, {"A m m 2", 2, false}, {"C 2/c", 4, false},
      {"I a -3", 5, false},   {"R -3 m", 6, true},    {"F d -3 m", 7, false}, {"P 63 m c", 1, true}};
  for (const auto& [symbol, lattice, hexagonal] : cases) {
    SCOPED_TRACE(symbol);
    restart();
    start(1);
    group_phase(1, symbol);
    kv::Write_Symmetry_Operators(1, kv::Unit_Listing);
    EXPECT_EQ(murv::current_hexagonal_axes, hexagonal);
    EXPECT_TRUE(contains(listing(), " -> Lattice type" + s(murv::lattice_description(lattice))));
  }
}

TEST_F(SymmetryBlockTest, AnUnknownSymbolStopsTheRun) {
  // The refusal names the control file and the line of the symbol when the reader noted it.
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {0, " Space Group Symbol Q 7 is illegal: reflections cannot be generated!"},
      {47, " Space Group Symbol Q 7 (job.pcr, line 47) is illegal: reflections cannot be generated!"}};
  for (const auto& [line, text] : cases) {
    SCOPED_TRACE(line);
    restart();
    start(1);
    kv::front().File_Code(0) = "job";
    group_phase(1, "P 1");
    ph(1).Spg_Symbol = "Q 7";
    ph(1).Spg_Line = line;
    ph(1).Phase_SpaceGroup.number = 0;
    EXPECT_EQ(stop_text([] { kv::Write_Symmetry_Operators(1, kv::Unit_Listing); }), text);
  }
}

// ---- against cctbx: every setting and its Wyckoff positions

struct WyckoffCase {
  // One position with its representative point, its multiplicity and the order of its
  // site-symmetry group; the product of the two numbers is the multiplicity of the general
  // position. An empty orbit means that the counts alone are compared.
  std::string letter;
  float x[3];
  int32_t mult = 0, order = 0;
  std::vector<std::array<float, 3>> orbit;
};
struct SettingCase {
  std::string hall;
  int32_t laue = 0, centric = 0, order_z = 0;
  std::vector<WyckoffCase> sites;
};

// Reads tab-separated records whose order carries the structure: S opens a setting, W adds a
// position to the latest setting, and any other record adds an orbit point to the latest position.
// A record that comes before its parent would call back() on an empty vector.
std::vector<SettingCase> read_settings() {
  std::ifstream in(murv_test::data_path("setup_sites/settings.tsv"));
  std::vector<SettingCase> out;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string w; std::getline(ss, w, '\t');) f.push_back(w);
    if (f[0] == "S") out.push_back({f[1], std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]), {}});
    else if (f[0] == "W")
      out.back().sites.push_back({f[1], {std::stof(f[2]), std::stof(f[3]), std::stof(f[4])}, std::stoi(f[5]),
                                  std::stoi(f[6]), {}});
    else
      out.back().sites.back().orbit.push_back({std::stof(f[1]), std::stof(f[2]), std::stof(f[3])});
  }
  return out;
}

// Compares modulo lattice translations: 0.9999 and 0.0 differ by 0.9999, which is 0.0001 from the
// integer 1 and within the 0.0002 allowed. The tolerance applies to fractional coordinates,
// whatever the cell.
bool same_position(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  for (int i = 0; i < 3; ++i) {
    const float d = a[std::size_t(i)] - b[std::size_t(i)];
    if (std::fabs(d - std::nearbyint(d)) > 2e-4f) return false;
  }
  return true;
}

// The orbit positions and stabiliser order of each atom as the symmetry file lists them.
struct ListedSite {
  // Starts at one to count the identity, which has no "Operator" line of its own; a general
  // position therefore ends with 1.
  int32_t operators = 1;
  std::vector<std::array<float, 3>> orbit;
};
std::vector<ListedSite> listed_sites(const std::vector<std::string>& sym) {
  std::vector<ListedSite> out;
  for (const std::string& l : sym) {
    if (l.starts_with("  -> Information on Atom: ")) out.emplace_back();
    else if (l.starts_with("     Operator ")) ++out.back().operators;
    else if (l.size() > 46 && l.starts_with("         ") && l.find('(') != std::string::npos &&
             l.find(')') < 19) {
      // Three fields of nine characters start at columns 19, 28 and 37 and end before column 46,
      // which the length test above guarantees. The bracket closed before column 19 marks the line
      // as an orbit point.
      std::array<float, 3> p{};
      for (int c = 0; c < 3; ++c) p[std::size_t(c)] = std::stof(l.substr(std::size_t(19 + 9 * c), 9));
      out.back().orbit.push_back(p);
    }
  }
  return out;
}

// A setting passes through two stages: first the symmetry block, if its group has a number, then,
// on a fresh run, one atom per Wyckoff position through write_atom_tables. No cell is set, so
// sites are counted exactly.
TEST_F(SymmetryBlockTest, EverySettingAndItsWyckoffPositionsAgreeWithCctbx) {
  const std::vector<SettingCase> settings = read_settings();
  ASSERT_EQ(settings.size(), 530u);
  int32_t checked_blocks = 0, orbits = 0;
  for (const SettingCase& c : settings) {
    SCOPED_TRACE(c.hall);
    restart();
    start(1);
    group_phase(1, c.hall, 0, true);
    kv::Phase_Controls& f = ph(1);
    ASSERT_EQ(f.Phase_SpaceGroup.multiplicity, c.order_z);
    // The symmetry block of a named group needs a symbol of the settings table.
    if (f.Phase_SpaceGroup.number != 0) {
      // group_phase stored the Hall symbol, which served to build the group; the block gets the
      // Hermann-Mauguin symbol of the group found.
      f.Spg_Symbol = f.Phase_SpaceGroup.hm_symbol.view();
      kv::Write_Symmetry_Operators(1, kv::Unit_Listing);
      EXPECT_EQ(kv::codes().Laue(1), c.laue);
      const std::vector<std::string> l = listing();
      EXPECT_TRUE(contains(l, fio::line("(a,i4)", " -> The multiplicity of the general position is:", c.order_z)));
      const auto centre = std::find_if(l.begin(), l.end(), [](const std::string& x) {
        return x.starts_with(" -> The space group is ");
      });
      ASSERT_NE(centre, l.end());
      EXPECT_EQ(centre->substr(23, 7) == "Centric", c.centric == 1) << *centre;
      ++checked_blocks;
      restart();
      start(1);
      group_phase(1, c.hall, 0, true);
    }
    kv::Phase_Controls& g = ph(1);
    g.Nat = int32_t(c.sites.size());
    for (std::size_t i = 0; i < c.sites.size(); ++i)
      atom(int32_t(i + 1), "A" + std::to_string(i + 1), "O", c.sites[i].x[0], c.sites[i].x[1], c.sites[i].x[2]);
    open_sym();
    // The tolerance is a library-wide setting: it is changed for this one call and put back right
    // after, so that the group of the next setting is built with the default.
    murv::set_epsg(0.001f);
    kv::write_atom_tables(1);
    murv::set_epsg_default();
    const std::vector<ListedSite> listed = listed_sites(sym_file());
    ASSERT_EQ(listed.size(), c.sites.size());
    for (std::size_t i = 0; i < c.sites.size(); ++i) {
      const WyckoffCase& w = c.sites[i];
      SCOPED_TRACE("position " + w.letter);
      EXPECT_EQ(kv::atom(int32_t(i + 1)).Mult, w.mult);
      EXPECT_NEAR(kv::setup().Site_Occ_Factor(int32_t(i + 1)), float(c.order_z) / float(w.mult), 1e-4);
      EXPECT_EQ(listed[i].operators, w.order);
      EXPECT_EQ(int32_t(listed[i].orbit.size()), w.mult);
      if (w.orbit.empty()) continue;
      ++orbits;
      for (const auto& p : w.orbit) {
        const bool found = std::any_of(listed[i].orbit.begin(), listed[i].orbit.end(),
                                       [&](const std::array<float, 3>& q) { return same_position(p, q); });
        EXPECT_TRUE(found) << p[0] << " " << p[1] << " " << p[2];
      }
    }
  }
  // Settings without a group number and positions without orbit points are passed over silently,
  // so these floors make sure that the bulk of the fixture was really compared.
  EXPECT_GT(checked_blocks, 500);
  EXPECT_GT(orbits, 100);
}

// A site is counted within the library's tolerance (0.01 A between an atom and its image), as
// the structure-file readers count it: an atom a hair off the mirror of P n m a (y = 1/4) has
// the mirror's multiplicity; one clearly off it, and any atom before the cell is known, the
// exact one.
TEST_F(SymmetryBlockTest, SiteMultiplicityWithinTheLibraryTolerance) {
  // With b = 5.40 A, y = 0.2502 lies 0.0002 off the mirror and its image 0.0004 * 5.40 = 0.002 A
  // away, inside the tolerance; y = 0.26 puts the image 0.02 * 5.40 = 0.108 A away, outside it.
  // Without a cell the shift cannot be turned into a distance, and 0.2502 counts as a general
  // position.
  const struct Case {
    float y;
    bool with_cell;
    int32_t mult;
  } cases[] = {{0.25f, true, 4}, {0.2502f, true, 4}, {0.26f, true, 8}, {0.2502f, false, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "y " << c.y << (c.with_cell ? " with the cell" : " without a cell"));
    restart();
    start(1);
    group_phase(1, "P n m a");
    if (c.with_cell) cell(1, 8.48f, 5.40f, 6.96f);
    ph(1).Nat = 1;
    atom(1, "Pb", "PB", 0.19f, c.y, 0.17f);
    open_sym();
    kv::write_atom_tables(1);
    EXPECT_EQ(kv::atom(1).Mult, c.mult);
    EXPECT_FLOAT_EQ(kv::params().Atom_Values(1, 2), c.y);  // the coordinate is kept as given
  }
}

}  // namespace
}  // namespace kv_test
