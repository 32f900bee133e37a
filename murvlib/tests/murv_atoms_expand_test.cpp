// Atom lists expanded by symmetry, peaks merged with atoms, and the atom printouts and
// CFL writer: image counts against the group's site multiplicities, the occupancy of
// special positions, labels, and the exact listing lines.
#include <gtest/gtest.h>

#include <sstream>

#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystallographic_symmetry.h"

namespace {

using namespace murv;

// Small groups, cells and atom lists are built from literals by the helpers, passed to the
// expansion, peak and printing routines, and checked by counts, labels, occupancies and exact
// text. Expected numbers follow from the symmetry operators or from simple cells, so a changed
// input needs its expected values worked out again. The tests share one piece of state, the global
// err_atoms, which the test that provokes an error clears before and after.
Space_Group group_of(const char* symbol) {
  Space_Group g;
  Set_SpaceGroup(symbol, g);
  return g;
}

Crystal_Cell cell_of(float a, float b, float c, float al = 90, float be = 90, float ga = 90) {
  Crystal_Cell cell;
  set_crystal_cell({a, b, c}, {al, be, ga}, cell);
  return cell;
}

Atom_Site atom(const char* label, Vec3f x, float occ = 1) {
  Atom_Site a;
  // The reset must come first, as it would otherwise undo the values set below.
  Reset_Atom_Site(a);
  a.label = label;
  // Two characters of the label, whatever they are: "Fe1" gives "Fe", but "O1" gives "O1", digit
  // included.
  a.chem_symbol = std::string_view(label).substr(0, 2);
  a.x = x;
  a.occ = occ;
  return a;
}

Atom_Site_List list_of(std::initializer_list<Atom_Site> atoms) {
  Atom_Site_List l;
  Alloc_Atom_List(static_cast<int32_t>(atoms.size()), l);
  int32_t i = 0;
  // Raised before use because atom() counts from 1.
  for (const Atom_Site& a : atoms) l.atom(++i) = a;
  return l;
}

TEST(AtomExpansion, ImagesMatchSiteMultiplicitiesAndSpecialSitesGatherOccupancy) {
  Space_Group g = group_of("P 1 21/c 1");
  Atom_Site inactive = atom("Xx", {0.3f, 0.3f, 0.3f});
  // Must add no image: the total below has no term for this atom.
  inactive.active = false;
  Atom_Site_List atoms =
      list_of({atom("Fe1", {0.1f, 0.2f, 0.3f}), atom("O1", {0, 0, 0}, 0.25f), inactive,
               atom("LongLabel9", {0.1f, 0.7f, 0.2f})});
  Atom_Site_List p1;
  Expand_Atom_List_P1(g, atoms, p1, true);
  // Fe1 and LongLabel9 sit on general positions with four images each, O1 on an inversion centre
  // with two.
  ASSERT_EQ(p1.natoms, 4 + 2 + 4);
  EXPECT_EQ(p1.atom(1).label.trimmed(), "Fe1");
  EXPECT_EQ(p1.atom(4).label.trimmed(), "Fe1_4");
  // Each image is an atom in its own right in P 1, hence multiplicity 1.
  EXPECT_EQ(p1.atom(4).mult, 1);
  // O1 on the inversion centre: two images, each reached by two operators.
  EXPECT_EQ(p1.atom(5).label.trimmed(), "O1");
  // Four operators over two images put two on each: 2 x 0.25 = 0.5.
  EXPECT_FLOAT_EQ(p1.atom(5).occ, 0.5f);
  EXPECT_EQ(p1.atom(6).label.trimmed(), "O1_2");
  EXPECT_FLOAT_EQ(p1.atom(6).occ, 0.5f);
  // The images of LongLabel9 start at 7, after 4 + 2 others, so 8 is its second.
  EXPECT_EQ(p1.atom(8).label.view(), "LongLabel9");  // "LongLabel9_2" cut to 10 characters
  // Every site of some groups: images equal the site multiplicity of the group.
  for (const char* sym : {"F m -3 m", "P 63/m m c", "I a -3 d", "R -3 m"}) {
    Space_Group h = group_of(sym);
    for (Vec3f x : {Vec3f{0, 0, 0}, Vec3f{0.25f, 0.25f, 0.25f}, Vec3f{0.1f, 0.2f, 0.3f}, Vec3f{0.5f, 0, 0.25f}}) {
      Atom_Site_List one = list_of({atom("A", x)}), out;
      Expand_Atom_List_P1(h, one, out, true);
      EXPECT_EQ(out.natoms, get_multip_pos(x, h)) << sym << " " << x[0] << "," << x[1] << "," << x[2];
      float occ = 0;
      for (int32_t i = 1; i <= out.natoms; ++i) occ += out.atom(i).occ;
      // Each image gathers one occupancy per operator that reaches it, so the sum is the group's
      // multiplicity. At the origin of F m -3 m, 4 images of 48 make 192.
      EXPECT_FLOAT_EQ(occ, static_cast<float>(h.multiplicity)) << sym;
    }
  }
}

TEST(AtomExpansion, PeaksClaimedWithinAQuarterAngstrom) {
  Space_Group g = group_of("P 1");
  // With edges of 10 A, a fractional shift of 0.025 along one axis is 0.25 A.
  Crystal_Cell cell = cell_of(10, 10, 10);
  Atom_Site_List atoms = list_of(
      {atom("Na1", {0.1f, 0.1f, 0.1f}), atom("Cl1", {0.5f, 0.5f, 0.5f}), atom("O1", {0.3f, 0.3f, 0.3f})});
  fio::Array<float, 2> points;
  points.allocate_extents({4, 3});
  // One row per peak: three fractional coordinates, then a value that becomes the occupancy of a
  // peak no atom claims.
  const float p[3][4] = {{0.5f, 0.5f, 0.525f, 7}, {0.7f, 0.7f, 0.7f, 3}, {0.1f, 0.1f, 0.126f, 2}};
  // The indices swap between the two arrays: a peak is a row of p but a column of points.
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 4; ++i) points(i, j) = p[j - 1][i - 1];
  Atom_Site_List out;
  Peaks_To_Atom_List(cell, atoms, 3, points, g, out);
  // Three atoms and the two peaks left over, 2 and 3.
  ASSERT_EQ(out.natoms, 5);
  // The claimed atom moves to the front, though it was given second; the others follow in their
  // given order.
  EXPECT_EQ(out.atom(1).label.trimmed(), "Cl1");     // 0.25 A from peak 1
  EXPECT_EQ(out.atom(1).chem_symbol.view(), " 1");
  EXPECT_EQ(out.atom(2).label.trimmed(), "Na1");     // peak 3 is 0.26 A away
  EXPECT_EQ(out.atom(3).label.trimmed(), "O1");
  // The number is the place in the output list, not that of the peak: peak 2 becomes Pk_4.
  EXPECT_EQ(out.atom(4).label.trimmed(), "Pk_4");
  EXPECT_EQ(out.atom(4).chem_symbol.view(), "**");
  EXPECT_FLOAT_EQ(out.atom(4).occ, 3);
  EXPECT_EQ(out.atom(5).label.trimmed(), "Pk_5");
  EXPECT_FLOAT_EQ(out.atom(5).x[2], 0.126f);
}

TEST(AtomExpansion, AtomsInCellListing) {
  Space_Group g = group_of("P 1 21/c 1");
  // The negative x tells the images apart: the first is printed as given, the others are brought
  // into the cell. The inversion gives (0.1, -0.2, -0.3), printed as 0.1, 0.8, 0.7.
  Atom_Site a = atom("Fe1", {-0.1f, 0.2f, 0.3f});
  a.charge = 3;
  Atom_Site_List atoms = list_of({a});
  Cell_Atom_Table table;
  // Room for exactly the four images of the one atom.
  Alloc_Cell_Atom_Table(1, 4, 3.0f, table);
  std::ostringstream out;
  Write_Atoms_In_Cell(out, true, true, g, atoms, table);
  EXPECT_EQ(out.str(),
            "\n     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL \n"
            "     =============================================== \n\n"
            // The label fields are the first five characters, blanks included.
            "\n => Equivalent positions of atom: Fe1  \n"
            "       Fe1_1    -0.10000   0.20000   0.30000   M =  0.000 Q =  3.000\n"
            "       Fe1_2     0.10000   0.70000   0.20000   M =  0.000 Q =  3.000\n"
            "       Fe1_3     0.10000   0.80000   0.70000   M =  0.000 Q =  3.000\n"
            "       Fe1_4     0.90000   0.30000   0.80000   M =  0.000 Q =  3.000\n"
            "\n\n");
  // The call also writes the multiplicity back into the atom list it was given.
  EXPECT_EQ(atoms.atom(1).mult, 4);
  EXPECT_EQ(table.n_atoms, 4);
  // A table too small keeps what fits and says so.
  Cell_Atom_Table small;
  Alloc_Cell_Atom_Table(1, 2, 3.0f, small);
  // Cleared first, so that a failure seen below comes from this call; cleared again at the end, so
  // that it does not reach a later test.
  Init_Err_Atoms();
  std::ostringstream quiet;
  Write_Atoms_In_Cell(quiet, false, true, g, atoms, small);
  EXPECT_EQ(small.n_atoms, 2);
  EXPECT_TRUE(err_atoms.failed);
  Init_Err_Atoms();
}

TEST(AtomPrintouts, AtomsInfoWithTheEllipsoidAxes) {
  Crystal_Cell cell = cell_of(5, 5, 5);
  Atom_Site a = atom("Si1", {0.125f, 0.125f, 0.125f});
  a.biso = 0.5f;
  a.mult = 8;
  a.thermal_type = "aniso";
  a.u_type = "u_ij";
  // In this cubic cell Uequiv is the mean of the diagonal: (0.01 + 0.02 + 0.03) / 3 = 0.02, the
  // value expected in the printout.
  a.u = {0.01f, 0.02f, 0.03f, 0, 0, 0};
  Atom_Site neg = atom("Bad", {0, 0, 0});
  neg.thermal_type = "aniso";
  neg.u_type = "u_ij";
  // A negative diagonal element is enough to make the matrix non-positive definite.
  neg.u = {-0.01f, 0.02f, 0.03f, 0, 0, 0};
  Atom_Site_List atoms = list_of({a, neg});
  std::ostringstream out;
  Write_Atoms_Info(atoms, 0, &out, &cell);
  std::string s = out.str();
  EXPECT_NE(s.find("    Si1        Si       0.1250    0.1250    0.1250    0.5000    1.0000        8  \n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("    Si1        u_ij    0.010000    0.020000    0.030000    0.000000    0.000000    0.000000\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("               Isotropic temperature factor Uequiv(A**2):   0.0200\n"), std::string::npos) << s;
  EXPECT_NE(s.find("   -> Matrix U non-positive definite!"), std::string::npos);
  std::ostringstream none;
  Atom_Site_List empty;
  Write_Atoms_Info(empty, 0, &none);
  EXPECT_EQ(none.str(), "\n  => No atoms provided!\n\n");
}

TEST(AtomPrintouts, CflFileLines) {
  Crystal_Cell cell = cell_of(5.431f, 5.431f, 5.431f);
  Space_Group g = group_of("F d -3 m");
  Atom_Site a = atom("Si1", {0.125f, 0.125f, -0.125f});
  // Only x has a deviation, so only x is printed with brackets: 0.0012 is 12 units of the fourth
  // decimal, giving 0.1250(12). The other two coordinates get five decimals.
  a.x_std = {0.0012f, 0, 0};
  a.biso = 0.5f;
  Atom_Site_List atoms = list_of({a});
  std::ostringstream out;
  Write_CFL(out, cell, g, atoms, "Silicon");
  std::istringstream lines(out.str());
  std::vector<std::string> l;
  for (std::string s; std::getline(lines, s);) l.push_back(s);
  // Has to stop the test on failure, since the checks below index up to l[6].
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0], "TITLE Silicon");
  EXPECT_EQ(l[1], "!  Automatically generated CFL file (Write_CFL)");
  // Compares the first cell length only; the rest of the line is left open.
  EXPECT_EQ(l[3].substr(0, 17), "Cell  5.43100    ");
  EXPECT_EQ(l[4], "Spgr  F d -3 m            ");
  // Trailing blanks count: forty of them must follow the hash sign.
  EXPECT_EQ(
      l[6], "Atom   Si1       Si      0.1250(12)    0.12500      -0.12500       0.50000       1.00000          0.00"
                  "    0.00   # " + std::string(40, ' '));
  std::ostringstream empty;
  Atom_Site_List none;
  Write_Atoms_Block_CFL(none, &empty);
  EXPECT_EQ(empty.str(), "!  No atoms ...\n");
}

}  // namespace
