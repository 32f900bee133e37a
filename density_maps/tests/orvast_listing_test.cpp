// The listing and the peaks file byte for byte on two runs. The lines of the program's own
// layouts (banner, files, map statistics, peaks, reflection table, closing block) are written
// here by hand; the blocks the library writes into the listing (cell, space group, atoms,
// distances) come from those routines. Both maps are sums of three cosines of amplitude 0.2 on
// an F000 of 5, so their statistics are known: largest 5.6 at the origin, smallest 4.4,
// average 5 and spread sqrt(3 x 0.02) = 0.245.
#include <gtest/gtest.h>

#include <memory>

#include "density_maps/tests/orvast_test_support.h"
#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_geometry.h"

namespace {

using namespace orvast_test;

// The amplitude follows from the cell: each reflection adds 2 x 10 / 100 = 0.2 times its cosine,
// and F000 / V is 500 / 100 = 5. The phase 360 of the last line is the same angle as 0, so the
// third term is also a plain cosine, and the listing is expected to print it as 0.000. With these
// phases the map has an inversion centre at the origin, so the same file serves the P 1 and the P
// -1 job.
const std::string cosines_fou =
    "! three reflections on F000 = 500 in a cell of 100 cubic angstrom\n"
    "   1   0   0   10.0   10.0    0.0\n"
    "   0   1   0   10.0   10.0    0.0\n"
    "   0   0   1   10.0   10.0  360.0\n";

const std::string box = " !***************************************************************************!";

// The date and time are fixed text, so the byte comparison holds only if the run reports exactly
// this clock; closing() carries the same pair and a CPU time of 0.00. Trailing blanks, such as the
// one on the blank line at the end, count too.
std::string banner() {
  return box + "\n" + " !****  FOURIER MAPS CALCULATION PROGRAM (Version: Windows XP/Vista/7)   ****!\n" +
         " !****                                                   Release:  04.06 ****!\n" +
         " !****  Date: 27/12/2026                                 Time: 02:00:00  ****!\n" + box + "\n \n";
}

// `name` brings its own " !----" prefix, while `title` gets one here. `title` is the job's title
// as the program keeps it, in lower case and perhaps shortened, not as the control file spells it.
std::string header(const std::string& name, const std::string& title) {
  return " !----\n !----  ORVAST  PROGRAM (Version: Windows XP/Vista/7)   \n" + name + "\n !----  " + title +
         "\n !----\n \n";
}

// `title63` has to be exactly 63 characters, since nothing is padded or cut here and the
// right-hand stars would move: 8 characters before it, 63 and 7 after it make 78, the width of the
// starred line below it.
std::string closing(const std::string& title63) {
  return " \n       Cpu Time:     0.00 secs\n \n       Orvast Program finished OK\n \n" + box + "\n !****  " +
         title63 + "  ****!\n !****  Date: 27/12/2026                                 Time: 02:00:00  ****!\n" +
         " !****                                                                   ****!\n" + box + "\n";
}

// Shared by both listing tests, so a change to the cell, F000 or reflections of one job must be
// made in the other as well. The steps are fractions of the cell edge: 1/16 = 0.0625 is printed as
// 0.062 and 1/32 = 0.03125 as 0.031.
const std::string statistics =
    "       Type: Fourier Fo     \n"
    " \n"
    "       Grid Dimensions:    Nx =   16   Dx =  0.062\n"
    "                           Ny =   32   Dy =  0.031\n"
    "                           Nz =   32   Dz =  0.031\n"
    " \n"
    "       Reflections used:        3\n"
    " \n"
    "                           H max =    1     H min =    0     \n"
    "                           K max =    1     K min =    0     \n"
    "                           L max =    1     L min =    0     \n"
    " \n"
    "       F000 =    500.000             Scale =      1.000\n"
    " \n"
    "       Density Max:        5.600     Density Min:        4.400\n"
    "       Average Den:        5.000       Sigma Den:        0.245\n";

// All three cosines reach their top together only at the origin, so the cell has one maximum, 5 +
// 3 x 0.2 = 5.6. The same text is expected inside the listing and as the whole of the peaks file.
const std::string peaks_text =
    "       Number of Peaks =     1\n"
    " \n"
    "       Peak    x/a       y/b       z/c      Occ      Density\n"
    " \n"
    "       Pk_1    0.0000    0.0000    0.0000    1.0000    5.6000\n";

// Turns whatever a library routine writes to a stream into a string, so that its output can be
// joined to the handwritten lines.
template <class F>
std::string block(F&& write) {
  std::ostringstream os;
  write(os);
  return os.str();
}

// Must repeat the numbers of the "cell 4 5 5 90 90 90" line in the control files, because the
// expected cell and distance blocks are computed from it. Its volume, 4 x 5 x 5 = 100, also fixes
// the densities above.
murv::Crystal_Cell cell_4_5_5() {
  murv::Crystal_Cell c;
  murv::set_crystal_cell({4.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, c);
  return c;
}

murv::Space_Group group(const std::string& symbol) {
  murv::Space_Group g;
  murv::Set_SpaceGroup(symbol, g);
  return g;
}

TEST(OrvastListing, MapWithPeaksAndReflectionTable) {
  Scratch dir;
  dir.file("cos.fou", cosines_fou);
  // The mixed-case title and instruction show that case does not matter on input and that the
  // title comes out in lower case. "file bin" gives no name, so the map is expected as a.bin
  // beside the job. The line after "end" would be out of place if it were read.
  const std::string inp = dir.file("a.inp",
                                   "! a map of three cosines\n"
                                   "Title Three Cosines\n"
                                   "cell 4 5 5 90 90 90\n"
                                   "spgr P 1\n"
                                   "f000 500\n"
                                   "Fourier fobs sflist\n"
                                   "file fou " + dir.path("cos.fou") + "\n"
                                   "file bin\n"
                                   "scan 3\n"
                                   "end\n"
                                   "this line is never read\n");
  const Outcome o = run({inp});
  ASSERT_EQ(o.status, 0) << o.console;
  EXPECT_EQ(o.console, "");
  const std::string t = "three cosines";
  const murv::Crystal_Cell cell = cell_4_5_5();
  const murv::Space_Group p1 = group("P 1");
  // The blocks stand in the order the program writes them, and each " \n" between them belongs to
  // the layout. In the reflection table the last column is 1/d for this cell: 1/4 = 0.25 for 1 0 0
  // and 1/5 = 0.20 for the other two.
  const std::string expected =
      banner() + header(" !----     Files Information", t) + "         Input Data:  " + inp + "\n" +
      "        Output Data:  " + dir.path("a.fout") + "\n" + "        HKL- F Data:  " + dir.path("cos.fou") + "\n" +
      "        Binary Data:  " + dir.path("a.bin") + "\n" + "         Peaks Data:  " + dir.path("a.pks") + "\n \n" +
      header(" !----     Cell parameters Information", t) +
      block([&](std::ostream& os) { murv::write_crystal_cell(cell, os); }) + " \n" +
      header(" !----     Space Group Information", t) +
      block([&](std::ostream& os) { murv::write_spacegroup(p1, os); }) + " \n" +
      header(" !----     FFT Information", t) + statistics + " \n" + header(" !----     Scan Peaks Information", t) +
      peaks_text + " \n" + header(" !----     Structure factors list in the reflections file", t) + "\n" +
      "  LIST OF HKL AND STRUCTURE FACTORS READ FROM " + dir.path("cos.fou") + "\n" +
      "  ===================================================================== \n" + "\n" +
      "        H   K   L     Obs-SFactor   Calc-SFactor      Phase    2sinTheta/Lambda\n" +
      "        1   0   0         10.00000      10.00000         0.000         0.25000\n" +
      "        0   1   0         10.00000      10.00000         0.000         0.20000\n" +
      "        0   0   1         10.00000      10.00000         0.000         0.20000\n" + "\n\n\n" +
      closing(t + std::string(63 - t.size(), ' '));
  EXPECT_EQ(dir.read("a.fout"), expected);
  EXPECT_EQ(dir.read("a.pks"), peaks_text);
}

TEST(OrvastListing, AtomsDistancesAndALongTitle) {
  Scratch dir;
  dir.file("cos.fou", cosines_fou);
  // 80 characters are more than the program keeps: the listing is expected to show 72 of them, in
  // lower case, followed by "...".
  const std::string title(80, 'T');
  // There is no "scan" and no "file bin" line here, so the expected file table ends at the
  // reflection file and no peaks block follows the statistics.
  const std::string inp = dir.file("b.inp",
                                   "titl " + title + "\n"
                                   "cell 4 5 5 90 90 90\n"
                                   "spgr P -1\n"
                                   "atom Cuprum1 0.0 0.0 0.0\n"
                                   "atom O1 0.3 0.2 0.1 0.5\n"
                                   "f000 500\n"
                                   "four fobs\n"
                                   "file fou " + dir.path("cos.fou") + "\n"
                                   "list atom\n"
                                   "list dist 3.0 0.5\n");
  const Outcome o = run({inp});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::string t = std::string(72, 't') + "...";
  const murv::Crystal_Cell cell = cell_4_5_5();
  const murv::Space_Group pm1 = group("P -1");
  // The atoms as the program keeps them: labels of 4 characters, the site occupancies.
  murv::Atom_Site_List atoms;
  // Room for both atoms has to be made before they are filled in; atom() counts from 1.
  murv::Alloc_Atom_List(2, atoms);
  atoms.atom(1).label = "Cupr", atoms.atom(1).chem_symbol = "Cu", atoms.atom(1).x = {0.0f, 0.0f, 0.0f};
  // The origin is an inversion centre of P -1, so this atom is its own image and has multiplicity
  // 1. O1 lies off every centre and has a second image at -x, -y, -z, hence 2.
  atoms.atom(1).mult = 1, atoms.atom(1).occ = 0.5f;
  atoms.atom(2).label = "O1", atoms.atom(2).chem_symbol = "O", atoms.atom(2).x = {0.3f, 0.2f, 0.1f};
  atoms.atom(2).mult = 2, atoms.atom(2).occ = 1.0f;
  murv::Atom_Site_List cell_atoms;
  // Builds the list for the whole unit cell from the two atoms and the symmetry of P -1; the
  // listing prints it under its own heading, after the list of the atoms as given.
  murv::Expand_Atom_List_P1(pm1, atoms, cell_atoms, true);
  // The atoms are written twice, once under their own heading and again ahead of the distances.
  // The distance block is computed with 3.0 and 0.0 as its first two arguments. The closing line
  // takes the first 63 of the 75 title characters, so the "..." does not appear there.
  const std::string expected =
      banner() + header(" !----     Files Information", t) + "         Input Data:  " + inp + "\n" +
      "        Output Data:  " + dir.path("b.fout") + "\n" + "        HKL- F Data:  " + dir.path("cos.fou") +
      "\n \n" + header(" !----     Cell parameters Information", t) +
      block([&](std::ostream& os) { murv::write_crystal_cell(cell, os); }) + " \n" +
      header(" !----     Space Group Information", t) +
      block([&](std::ostream& os) { murv::write_spacegroup(pm1, os); }) + " \n" + header(" !----     FFT Information", t) +
      statistics + " \n" + header(" !----     Atoms Information", t) +
      block([&](std::ostream& os) { murv::Write_Atoms_Info(atoms, 0, &os); }) + " \n" +
      header(" !----     Atoms List in the Unit Cell", t) +
      block([&](std::ostream& os) { murv::Write_Atoms_Info(cell_atoms, 0, &os); }) + " \n" +
      header(" !----     List of Distance/Angles (Atoms - Peaks)", t) + " \n" +
      "   In the following list <Chem> corresponds to the number of the peak that \n" +
      "   is close to a given atom, or to ** when no atom is close to the found peak\n" +
      block([&](std::ostream& os) { murv::Write_Atoms_Info(atoms, 0, &os); }) + " \n" +
      block([&](std::ostream& os) { murv::Print_Distances_Angles(3.0f, 0.0f, cell, pm1, atoms, &os); }) + " \n" +
      closing(t.substr(0, 63));
  EXPECT_EQ(dir.read("b.fout"), expected);
  EXPECT_FALSE(dir.exists("b.pks") || dir.exists("b.bin"));
}

// Calls the peak writer directly on a state filled by hand, without running the program, because
// the cosine map gives only one peak and cannot show a label with two digits.
TEST(OrvastListing, PeakLabelsMoveToTheRightOfTheirField) {
  const auto record = std::make_unique<orvast::Orvast_State>();
  orvast::Orvast_State& st = *record;
  st.reset();
  st.Peaks.allocate({fio::Bounds{1, 5}, fio::Bounds{1, 12}});
  st.Peaks.fill(0.0f);
  // Row 1 is x/a, row 4 the occupancy and row 5 the density; rows 2 and 3 keep the zeros of
  // fill(). A different x for each peak ties a printed line to its peak, and the negative density
  // checks the sign's place in the column.
  for (int32_t p = 1; p <= 12; ++p) st.Peaks(1, p) = 0.01f * float(p), st.Peaks(4, p) = 0.5f, st.Peaks(5, p) = -1.25f;
  st.peaks_found = 12;
  std::ostringstream os;
  orvast::List_Fourier_Peaks(st, &os);
  const std::vector<std::string> lines = lines_of(os.str());
  // Four heading lines come before the 12 peaks, so peak p stands at lines[p + 3]: peak 7 at 10
  // and peak 12 at 15. Both labels end in column 11, the longer one taking one of the leading
  // blanks.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "       Number of Peaks =    12");
  EXPECT_EQ(lines[10], "       Pk_7    0.0700    0.0000    0.0000    0.5000   -1.2500");
  EXPECT_EQ(lines[15], "      Pk_12    0.1200    0.0000    0.0000    0.5000   -1.2500");
  st.reset();
}

}  // namespace
