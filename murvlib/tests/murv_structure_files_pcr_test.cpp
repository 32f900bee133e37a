// The structure of a phase of a refinement control file, found by the writer's comment
// lines and tags: two phases, comments after values, anisotropic atoms, and the errors.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "murvlib/tests/test_support.h"  // lines

namespace {

using namespace murv;

// Phase 1 has one isotropic atom and trailing remarks after its symbol, atom and cell values.
// Phase 2 has two atoms; Fe1 has 2 in the N_t column and two more lines after its codes, the betas
// and their codes, which a reader must skip to reach O1. The failure cases edit this text by
// searching for exact strings, so changing its spacing or numbers can break them.
const char* two_phases =
    "COMM Two phases\n"
    "!-------------------------------------------------------------------------------\n"
    "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
    "!-------------------------------------------------------------------------------\n"
    "Silicon\n"
    "!\n"
    "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
    "   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0\n"
    "!\n"
    "F d -3 m                 <--Space group symbol\n"
    "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
    "Si      SI     0.12500  0.12500  0.12500  0.45000   0.04167   0   0   0    0  # site 8a\n"
    "                  0.00     0.00     0.00     0.00      0.00\n"
    "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
    "   5.431000   5.431000   5.431000  90.000000  90.000000  90.000000    # 1 2 3\n"
    "!-------------------------------------------------------------------------------\n"
    "!  Data for PHASE number:   2  ==> Current R_Bragg for Pattern#  1:     0.00\n"
    "!-------------------------------------------------------------------------------\n"
    "Hematite\n"
    "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
    "  2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0\n"
    "R -3 c                   <--Space group symbol\n"
    "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
    "Fe1     Fe+3   0.00000  0.00000  0.35530  0.30000   0.5   0   0   2    0\n"
    "                  0.00     0.00     0.00     0.00      0.00\n"
    "  0.00100  0.00100  0.00050  0.00050  0.00000  0.00000\n"
    "     0.00     0.00     0.00     0.00     0.00     0.00\n"
    "O1      O-2    0.30590  0.00000  0.25000  0.40000   0.5   0   0   0    0\n"
    "                  0.00     0.00     0.00     0.00      0.00\n"
    "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
    "   5.035000   5.035000  13.750000  90.000000  90.000000 120.000000\n";

// Filled through references, so after a failed read it still holds what was read before the error;
// the failure cases rely on that.
struct Read {
  Crystal_Cell cell;
  Space_Group group;
  Atom_Site_List atoms;
};

// Phase 0, the default, reads the first phase here. Each call clears err_strfile, so a test must
// check the error of one read before starting the next.
Read read(const std::string& text, int32_t phase = 0) {
  auto lines = murv_test::lines(text);
  Read r;
  Init_Err_StrFile();
  Pcr_Get_Structure(Const_Text_List(lines), static_cast<int32_t>(lines.size()), r.cell, r.group, r.atoms, "", phase);
  return r;
}

TEST(PcrStructure, PhasesAtomsAndAnisotropicBetas) {
  Read p1 = read(two_phases);
  ASSERT_FALSE(err_strfile.failed) << err_strfile.text();
  EXPECT_FLOAT_EQ(p1.cell.cell_len[0], 5.431f);  // the comment after the cell values is cut off
  // The site multiplicity of 8 checked below fits the file's occupancy: 8 / 192 = 0.04167.
  EXPECT_EQ(p1.group.multiplicity, 192);
  ASSERT_EQ(p1.atoms.natoms, 1);
  EXPECT_EQ(p1.atoms.atom(1).label.trimmed(), "Si");
  // The chemical symbol is the first two characters of the type column with their case kept: "SI"
  // stays "SI", "Fe+3" gives "Fe" and "O-2" gives "O-".
  EXPECT_EQ(p1.atoms.atom(1).chem_symbol.view(), "SI");
  EXPECT_EQ(p1.atoms.atom(1).mult, 8);
  Read p2 = read(two_phases, 2);
  ASSERT_FALSE(err_strfile.failed) << err_strfile.text();
  EXPECT_FLOAT_EQ(p2.cell.cell_ang[2], 120);
  EXPECT_EQ(p2.group.multiplicity, 36);
  ASSERT_EQ(p2.atoms.natoms, 2);
  const Atom_Site& fe = p2.atoms.atom(1);
  EXPECT_EQ(fe.chem_symbol.view(), "Fe");
  EXPECT_FLOAT_EQ(fe.occ, 0.5f);  // as written, not scaled by the multiplicity
  EXPECT_EQ(fe.thermal_type.view(), "aniso");
  // The fourth number of the beta line, stored as written with no conversion.
  EXPECT_FLOAT_EQ(fe.u[3], 0.0005f);
  EXPECT_EQ(p2.atoms.atom(2).label.trimmed(), "O1");  // the beta lines were not taken for atoms
  EXPECT_EQ(p2.atoms.atom(2).chem_symbol.view(), "O-");
  // The site x, 0, 1/4 lies on a twofold axis, so it has half of the 36 general positions.
  EXPECT_EQ(p2.atoms.atom(2).mult, 18);
}

// Each case damages one spot in a fresh copy of the good text and expects the message for that
// part alone.
TEST(PcrStructure, Failures) {
  read("just a line\n");
  EXPECT_EQ(err_strfile.text(), " => No Phase information was found!");
  std::string text = two_phases;
  std::string bad_cell = text;
  // Only the cell line of phase 2 has an angle of 120, so the first match is the right one;
  // removing it leaves five cell parameters.
  bad_cell.replace(bad_cell.find(" 120.000000"), 11, "");
  read(bad_cell, 2);
  EXPECT_EQ(err_strfile.text(), " => Problems reading Cell Parameters on PCR file");
  std::string bad_group = text;
  // Nine blanks replace nine characters, so the line keeps its length and its "<--Space group
  // symbol" tag but holds no symbol.
  bad_group.replace(bad_group.find("R -3 c   "), 9, "         ");
  read(bad_group, 2);
  EXPECT_EQ(err_strfile.text(), " => Problems reading Space group on PCR file");
  std::string bad_atom = text;
  const std::string o1 = "O1      O-2    0.30590  0.00000  0.25000  0.40000   0.5   0   0   0    0";
  // The atom line now ends after y, with no z, B or occupancy.
  bad_atom.replace(bad_atom.find(o1), o1.size(), "O1      O-2    0.30590  0.00000");
  Read a = read(bad_atom, 2);
  EXPECT_EQ(err_strfile.text(), " => Problems reading Atoms on PCR file");
  // Fe1, read before the bad line, stays in the list, so the atom count alone does not show that a
  // read succeeded.
  EXPECT_EQ(a.atoms.natoms, 1);
  // Fewer atom lines than the count announces: an error naming the phase, no phantom atoms.
  // (the atoms are the last lines of the phase: the cell lines stand before them)
  std::string short_phase = text.substr(0, text.rfind("!     a"));
  // rfind picks the last "!Atom", the one of phase 2, and puts the cell lines cut from the end in
  // front of it. The text then stops right after the lines of O1, where a third atom would be
  // expected.
  short_phase.insert(short_phase.rfind("!Atom"), text.substr(text.rfind("!     a")));
  // Matching the zeros after the count keeps the search from hitting another 2; the count goes
  // from 2 to 3 while the atoms stay two.
  short_phase.replace(short_phase.find("  2   0   0 0.0"), 3, "  3");
  Read s = read(short_phase, 2);
  EXPECT_EQ(err_strfile.text(), " => Phase 2 of the PCR file announces 3 atoms but holds 2");
  // The list must shrink to the atoms found, not keep the announced size of 3.
  EXPECT_EQ(s.atoms.natoms, 2);
}

}  // namespace
