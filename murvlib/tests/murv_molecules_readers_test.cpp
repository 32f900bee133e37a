// Molecule block readers and the free-atom reader: the examples of the block layouts and
// every message, from a file and from lines held in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_molecules.h"

namespace murv {
namespace {

// Feeds short text blocks to the molecule and free-atom readers and checks the records, the error
// messages and the place where reading stops. One path reads through a line reader, the other
// through a vector of lines with a first and last index; split_lines prepares the latter, keeping
// blank lines inside the text but adding none after a final newline. The outcome is reported in
// the shared err_molec, not in a return value, so each test has to look at it before the next read
// replaces it.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t e = text.find('\n', p);
    // Without another newline the rest of the text is the last line; p then moves past the end and
    // the loop stops.
    if (e == std::string_view::npos) e = text.size();
    out.emplace_back(text.substr(p, e - p));
    p = e + 1;
  }
  return out;
}

// Hands back the record even when the read fails, so that tests can see how far it got; success is
// known only from err_molec.
Molecule_Record read_file(std::string_view text) {
  fio::LineReader in = fio::LineReader::from_text(text);
  Molecule_Record m;
  read_molecule(in, m);
  return m;
}

// The index first counts from one and goes both ways: it enters as the line to start at and
// returns the last line read. A negative last stands for the end of the text.
Molecule_Record read_lines(std::string_view text, int32_t& first, int32_t last = -1) {
  const std::vector<std::string> lines = split_lines(text);
  Molecule_Record m;
  Read_Molecule_Lines(lines, first, last < 0 ? int32_t(lines.size()) : last, m);
  return m;
}

TEST(MoleculeReader, PlainBlockAfterTitleAndComments) {
  const Molecule_Record m = read_file(
      "A title line\n! comment\n   mole 3 water c\nO1 O 0 0 0\nH1 H 0.96 0 0 1\n! between atoms\nH2 H -0.24 0.93 0\n");
  // The title and the comment lines are passed over, and the keyword is accepted indented and in
  // lower case.
  ASSERT_FALSE(err_molec.failed) << err_molec.text();
  EXPECT_EQ(m.atom_count, 3);
  EXPECT_EQ(m.name, "water");
  EXPECT_EQ(m.coordinate_type, "C");
  EXPECT_FALSE(m.in_crystal);
  EXPECT_FALSE(m.euler_matrix_set);
  EXPECT_EQ(m.centre, (Vec3f{0, 0, 0}));
  EXPECT_EQ(m.atom_labels(3), "H2");
  EXPECT_EQ(m.atom_symbols(2), "H");
  // The first index is the coordinate and the second the atom, so this is x of atom 3.
  EXPECT_FLOAT_EQ(m.atom_coordinates(1, 3), -0.24f);
  // The atom line gives neither value, so the defaults 0.5 and 1 apply.
  EXPECT_FLOAT_EQ(m.atom_biso(1), 0.5f);
  EXPECT_FLOAT_EQ(m.atom_occupancy(1), 1.0f);
  // Atom 2 names atom 1 as its bond partner; atom 3 has none: not a Z-matrix connectivity.
  EXPECT_EQ(m.connectivity(1, 2), 1);
  // The flag only records the state of the partners; for Cartesian coordinates this is no error
  // and err_molec stays clear.
  EXPECT_FALSE(m.connectivity_ok);
}

TEST(MoleculeReader, ExtendedBlockWithTlTensors) {
  const Molecule_Record m = read_file(
      "MOLEX 2 benz f ! placed\n"
      "0.25 0.5 0.0 10 20 30 e TL\n"
      "1 2 3 4 5 6\n"
      "0.01 0.02 0.03 0.004 0.005 0.006\n"
      "! codes of T\n"
      "11 12 13 14 15 16\n"
      "1.1 1.2 1.3 1.4 1.5 1.6\n"
      "21 22 23 24 25 26\n"
      "C1 C 0.1 0.2 0.3\n"
      "C2 C 0.2 0.3 0.4 0 0 0 1.5 0.5\n");
  ASSERT_FALSE(err_molec.failed) << err_molec.text();
  EXPECT_TRUE(m.in_crystal);
  EXPECT_TRUE(m.euler_matrix_set);
  EXPECT_EQ(m.angle_type, "E");
  // TL asks for T and L, each followed by its codes, and for no S, so the atoms start right after
  // the L codes.
  EXPECT_EQ(m.tls_type.view(), "TL ");
  EXPECT_EQ(m.coordinate_type, "F");
  EXPECT_EQ(m.centre, (Vec3f{0.25f, 0.5f, 0.0f}));
  EXPECT_EQ(m.orientation, (Vec3f{10, 20, 30}));
  // The line after the position holds six codes, the first three for the centre and the rest for
  // the angles.
  EXPECT_EQ(m.centre_codes, (Vec3f{1, 2, 3}));
  EXPECT_EQ(m.orientation_codes, (Vec3f{4, 5, 6}));
  EXPECT_FLOAT_EQ(m.t_tensor[5], 0.006f);
  EXPECT_FLOAT_EQ(m.t_codes[0], 11.0f);
  EXPECT_FLOAT_EQ(m.l_tensor[2], 1.3f);
  EXPECT_FLOAT_EQ(m.l_codes[5], 26.0f);
  fio::Mat3f e;
  Euler_Rotation_Matrix("E", 10, 20, 30, e);
  // Exact equality holds because the reader's matrix must come from the same calculation with the
  // same angles.
  EXPECT_EQ(m.euler_matrix, e);
  // On an atom line the three bond partners stand between the coordinates and biso, so the zeros
  // are needed before 1.5 and 0.5 can be given.
  EXPECT_FLOAT_EQ(m.atom_biso(2), 1.5f);
  EXPECT_FLOAT_EQ(m.atom_occupancy(2), 0.5f);
}

TEST(MoleculeReader, KeywordsLettersAndTensorWords) {
  struct Case {
    const char* text;
    const char* angle;
    const char* tls;
    bool extended;
  };
  // An X right after MOLE makes the block a placed one, so MOLECULE is plain and MOLEXT is
  // extended. An angle letter other than E gives P. The tensor letters count only in their own
  // column, T first, L second, S third: the word S alone announces no tensor lines, while --S
  // announces two lines of nine numbers.
  const Case cases[] = {
      {"MOLECULE 1 a c\nO O\n", " ", "   ", false},
      {"MOLEXT 1 a c\n0 0 0 0 0 0 x NO\n0 0 0 0 0 0\nO O\n", "P", "NO ", true},
      {"MOLEX 1 a c\n0 0 0 0 0 0 polar S\n0 0 0 0 0 0\nO O\n", "P", "S  ", true},
      {"MOLEX 1 a c\n0 0 0 0 0 0 E --S\n0 0 0 0 0 0\n1 2 3 4 5 6 7 8 9\n9 8 7 6 5 4 3 2 1\nO O\n", "E", "--S", true},
  };
  for (const Case& c : cases) {
    const Molecule_Record m = read_file(c.text);
    ASSERT_FALSE(err_molec.failed) << c.text << err_molec.text();
    EXPECT_EQ(m.in_crystal, c.extended) << c.text;
    // The views are compared with their padding, so the expected strings carry the trailing
    // blanks.
    EXPECT_EQ(m.angle_type.view(), std::string_view(c.angle)) << c.text;
    EXPECT_EQ(m.tls_type.view(), std::string_view(c.tls)) << c.text;
  }
  // S11 S12 S13 S21 .. fill the matrix by rows.
  const Molecule_Record s = read_file(cases[3].text);
  EXPECT_FLOAT_EQ(s.s_tensor(1, 2), 2.0f);
  EXPECT_FLOAT_EQ(s.s_tensor(2, 1), 4.0f);
  EXPECT_FLOAT_EQ(s.s_codes(3, 3), 1.0f);
}

TEST(MoleculeReader, QuotedAndLongNames) {
  // Quotes keep a name with a blank together as one word.
  EXPECT_EQ(read_file("MOLE 1 \"two words\" c\nO O\n").name, "two words");
  // Of the 26 letters the first 20 are kept, without an error.
  EXPECT_EQ(read_file("MOLE 1 abcdefghijklmnopqrstuvwxyz c\nO O\n").name, "abcdefghijklmnopqrst");
}

TEST(MoleculeReader, AtomLines) {
  const Molecule_Record m = read_file(
      "MOLE 5 a z\nA C\nB C 0.1\nC C 1.5 109.5 -120 1 2 0 2.0 ! comment 7 7\nD C 1.54 109.47 200.0 3 2 1\n"
      "E C 1.54 109.47 -300.0 3 2 1 vary\n! a comment\n1 0 0\n");
  ASSERT_FALSE(err_molec.failed) << err_molec.text();
  // The line for B names no partner; in a Z-matrix atom 2 can only be bonded to atom 1, so that is
  // filled in.
  EXPECT_EQ(m.connectivity(1, 2), 1);  // atom 2 bonded to atom 1
  EXPECT_FLOAT_EQ(m.atom_coordinates(1, 2), 0.1f);
  EXPECT_FLOAT_EQ(m.atom_coordinates(2, 2), 0.0f);
  // Text after the exclamation mark is cut off before the numbers are counted; otherwise the 7
  // would be taken as the occupancy.
  EXPECT_FLOAT_EQ(m.atom_biso(3), 2.0f);
  EXPECT_FLOAT_EQ(m.atom_occupancy(3), 1.0f);
  // Torsions are brought into the range around zero: 200 - 360 = -160, and for the next atom -300
  // + 360 = 60.
  EXPECT_FLOAT_EQ(m.atom_coordinates(3, 4), -160.0f);
  EXPECT_FLOAT_EQ(m.atom_coordinates(3, 5), 60.0f);
  // The comment between the atom and its codes line is skipped. The codes line has three numbers
  // only, and the codes it does not give are zero.
  EXPECT_EQ(m.coordinate_codes(1, 5), 1.0f);
  EXPECT_EQ(m.biso_codes(5), 0.0f);
  EXPECT_TRUE(m.connectivity_ok);
  // One step of 360 only: 600 becomes 240.
  const Molecule_Record t = read_file("MOLE 4 a z\nA C\nB C 1\nC C 1 90 0 1 2\nD C 1 90 600 3 2 1\n");
  EXPECT_FLOAT_EQ(t.atom_coordinates(3, 4), 240.0f);
}

TEST(MoleculeReader, ConnectivityOfCartesianMolecules) {
  // The flag needs one partner for atom 2 and two for atom 3. The first text gives none, the
  // second gives 1 and then 1 2, and the third lacks the second partner of atom 3.
  EXPECT_FALSE(read_file("MOLE 3 a c\nA C 0 0 0\nB C 1 0 0\nC C 0 1 0\n").connectivity_ok);
  EXPECT_TRUE(read_file("MOLE 3 a c\nA C 0 0 0\nB C 1 0 0 1\nC C 0 1 0 1 2\n").connectivity_ok);
  EXPECT_FALSE(read_file("MOLE 3 a c\nA C 0 0 0\nB C 1 0 0 1\nC C 0 1 0 2 0\n").connectivity_ok);
  // Negative partners never make a valid connectivity.
  EXPECT_FALSE(read_file("MOLE 3 a c\nA C 0 0 0\nB C 1 0 0 1\nC C 0 1 0 -1 2\n").connectivity_ok);
  // A blank line among the atoms is an atom with blank label and zero coordinates.
  const Molecule_Record b = read_file("MOLE 3 a c\nA C 0 0 0\n\nC C 0 1 0\n");
  ASSERT_FALSE(err_molec.failed);
  EXPECT_EQ(b.atom_labels(2), "");
  EXPECT_FLOAT_EQ(b.atom_biso(2), 0.5f);
}

TEST(MoleculeReader, LinesHandBackTheLastLineRead) {
  std::string text;
  for (int i = 1; i <= 20; ++i) {
    if (i == 9) text += "MOLE 3 w c\n";
    else if (i >= 10 && i <= 12) text += "O O 0 0 0\n";
    else text += "line\n";
  }
  int32_t first = 5;
  read_lines(text, first, 20);
  EXPECT_FALSE(err_molec.failed);
  // The index is that of the last atom line, not of the line after it, so a search for the next
  // molecule has to start at first + 1.
  EXPECT_EQ(first, 12);
  // Codes lines count as read lines too.
  first = 1;
  read_lines("MOLE 1 w c\nO O 0 0 0 vary\n1 1 1\nrest\n", first);
  EXPECT_EQ(first, 3);
  first = 13;
  read_lines(text, first, 20);
  EXPECT_EQ(err_molec.text(), "Not found Molecule");
  // When nothing is found the index ends one past the range searched, 20 + 1.
  EXPECT_EQ(first, 21);
  // A last line beyond the text reads no further than the text.
  first = 1;
  read_lines("x\ny\n", first, 50);
  EXPECT_TRUE(err_molec.failed);
  // The limit of 50 is cut to the two lines present, so the index ends at 3.
  EXPECT_EQ(first, 3);
}

TEST(MoleculeReader, FailuresLeaveWhatWasRead) {
  const Molecule_Record m = read_file("MOLE 2 a c\n");
  EXPECT_EQ(err_molec.text(), "Error reading Molecule information!");
  // The count was read and the arrays were set up before the missing atom line was noticed, so the
  // count stays.
  EXPECT_EQ(m.atom_count, 2);
  const Molecule_Record e = read_file("MOLE 1 a\n");
  // Here the instruction itself is incomplete, so nothing has been set up.
  EXPECT_EQ(e.atom_count, 0);
  EXPECT_FALSE(e.atom_labels.allocated());
  const Molecule_Record u = read_file("MOLE 1 a Cart\nO O\n");
  // The count is taken before the coordinates type is examined; an unknown type leaves the type
  // blank.
  EXPECT_EQ(u.atom_count, 1);
  EXPECT_EQ(u.coordinate_type, "");
}

// Every message of the block readers; "file" reads through read_molecule, "lines" through
// Read_Molecule_Lines.
TEST(MoleculeReader, Messages) {
  // A placed block up to the angle letter. The rows append the tensor word and as many following
  // lines as are needed to reach the step that has to fail.
  const std::string placed = "MOLEX 1 w f\n0.25 0.5 0 10 20 30 e ";
  struct Case {
    bool lines;
    std::string text;
    std::string message;
  };
  // The texts break off one step later from group to group, in the order in which a block is read.
  // The two readers word some messages differently, so a row names its reader. A codes line with
  // five numbers instead of six is reported as an error of the position and angles.
  const Case cases[] = {
      {false, "title\n", "Molecule not found in file!"},
      {true, "title\n", "Not found Molecule"},
      {false, "MOLE 3 water\n", "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file!"},
      {true, "MOLE 3 water c extra\n", "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found!"},
      {false, "MOLE 0 water c\n", "Error reading the number of atoms in a molecule: MOLE 0 water c"},
      {true, "MOLE x water c ! note\n", "Error reading the number of atoms in a molecule: MOLE x water c"},
      {false, "MOLE 1 w Cart\n", "Coordinates Type for Molecule Unknown!"},
      {false, placed + "\n", "Error reading the position and angles of the molecule: w"},
      {true, "MOLEX 1 w f\n0.25 0.5 a 10 20 30 e T\n", "Error reading the position and angles of the molecule: w"},
      {false, placed + "T\n1 2 3 4 5\n", "Error reading the position and angles of the molecule: w"},
      {false, placed + "T\n0 0 0 0 0 0\n1 2 3 4 5\n", "Error reading the tensor T of the molecule: w"},
      {false, placed + "T\n0 0 0 0 0 0\n1 2 3 4 5 6\n1\n", "Error reading the codes of tensor T of the molecule: w"},
      {false, placed + "TL\n0 0 0 0 0 0\n1 2 3 4 5 6\n1 2 3 4 5 6\n1\n",
       "Error reading the tensor L of the molecule: w"},
      {false, placed + "-L\n0 0 0 0 0 0\n1 2 3 4 5 6\n1 2 3 4 5 6 7\n",
       "Error reading the codes of the tensor L of the molecule: w"},
      {false, placed + "--S\n0 0 0 0 0 0\n1 2 3 4 5 6\n", "Error reading the tensor S of the molecule: w"},
      {false, placed + "--S\n0 0 0 0 0 0\n1 2 3 4 5 6 7 8 9\n1 2\n",
       "Error reading the code of tensor S of the molecule: w"},
      {false, placed + "T\n0 0 0 0 0 0\n", "Error reading Molecule information!"},
      {true, "MOLE 2 w c\nO1 O 0 0 0\n", "Error reading Molecule information!"},
      // More atoms than lines left: refused before any array is sized for them.
      {true, "MOLE 2000000000 w c\nO1 O 0 0 0\n", "Error reading Molecule information!"},
      {false, "MOLE 1 w c\nO1 O VARY\n", "Error reading Molecule information (II)!"},
      {false, "MOLE 1 w c\nO1 O 1 2 3 4 5 6 7 8 9\n", "Error reading the atoms in the molecule: w"},
      {false, "MOLE 1 w c\nO1 O 1 2 3 4 5 6 7 8 9 10 11 12\n", "Error reading the atoms in the molecule: w"},
      {false, "MOLE 3 w z\nA C\nB C 1.5\nC C 1.2 120 0 2 0\n", "The Z-matrix connectivity is wrong: 1.2 120 0 2 0"},
      {true, "MOLE 2 w z\nA C\nB C 1.5 0 0 3\n", "The Z-matrix connectivity is wrong: 1.5 0 0 3"},
      {false, "MOLE 2 w z\nA C\nB C 1.5 0 0 -1\n", "The Z-matrix connectivity is wrong: 1.5 0 0 -1"},
      {false, "MOLE 1 w c\nO1 O 0 0 0 vary\n1 0 0 0\n",
       "Error reading the refinement codes of atoms in the molecule: w"},
      {true, "MOLE 1 w c\nO1 O 0 0 0 vary\n! only a comment\n",
       "Error reading the refinement codes of atoms in the molecule: w"},
  };
  for (const Case& c : cases) {
    // Cleared before each row, so that a message left by the row before cannot pass for this one.
    err_molec.clear();
    // Set anew for each row because reading moves it.
    int32_t first = 1;
    if (c.lines) read_lines(c.text, first);
    else read_file(c.text);
    EXPECT_TRUE(err_molec.failed) << c.text;
    EXPECT_EQ(err_molec.text(), c.message) << c.text;
  }
  // A later successful read clears the state.
  read_file("MOLE 1 w c\nO O\n");
  EXPECT_FALSE(err_molec.failed);
  EXPECT_TRUE(err_molec.message.blank());
}

TEST(MoleculeReader, FileIsLeftAfterTheLastLineRead) {
  fio::LineReader in = fio::LineReader::from_text("MOLE 1 a c\nO O\nMOLE 1 b c\nN N\n");
  Molecule_Record m;
  read_molecule(in, m);
  EXPECT_EQ(in.line_number(), 2u);
  read_molecule(in, m);
  EXPECT_EQ(m.name, "b");
}

// ---- Free atoms ---------------------------------------------------------------------------

std::vector<Atom_Site> read_free(std::string_view text, int32_t& n, std::size_t room = 5) {
  fio::LineReader in = fio::LineReader::from_text(text);
  // The caller provides the room and the reader does not extend it: with the usual five places, a
  // count of 6 is refused.
  std::vector<Atom_Site> atoms(room);
  Read_Free_Atoms(in, atoms, n);
  return atoms;
}

TEST(FreeAtomReader, AtomLinesAndCodes) {
  int32_t n = 0;
  auto atoms = read_free(
      "title\nother\nAtom 4\nFe1 Fe3+ 0.1 0.2\nOxygen12 O 0.1 0.2 0.3\nC1 C 0.1 0.2 0.3 1.5 vary 9 9\n! c\n"
      "1 2 3 4 5\nN1 N 0.1 0.2 0.3 0.7 0.5 0.9 0.9\n",
      n);
  ASSERT_FALSE(err_molec.failed) << err_molec.text();
  EXPECT_EQ(n, 4);
  EXPECT_EQ(atoms[0].label, "Fe1");
  EXPECT_EQ(atoms[0].chem_symbol, "Fe");
  // Two numbers are too few for a position, so neither is used and the coordinates stay zero.
  EXPECT_EQ(atoms[0].x, (Vec3f{0, 0, 0}));
  EXPECT_EQ(atoms[0].biso, 0.0f);
  EXPECT_EQ(atoms[0].occ, 1.0f);
  // The label is cut to six characters.
  EXPECT_EQ(atoms[1].label, "Oxygen");
  EXPECT_EQ(atoms[2].biso, 1.5f);
  // The numbers after vary are not taken as values, so the occupancy keeps its default instead of
  // becoming 9.
  EXPECT_EQ(atoms[2].occ, 1.0f);
  // The codes come from the next line that is not a comment, in the order x, y, z, biso,
  // occupancy.
  EXPECT_EQ(atoms[2].x_mult, (Vec3f{1, 2, 3}));
  EXPECT_EQ(atoms[2].biso_mult, 4.0f);
  EXPECT_EQ(atoms[2].occ_mult, 5.0f);
  // More than five numbers: the first five count.
  EXPECT_EQ(atoms[3].occ, 0.5f);
  EXPECT_EQ(atoms[3].biso, 0.7f);
}

TEST(FreeAtomReader, Counts) {
  int32_t n = 0;
  read_free("ATOMS 3\na A\nb B\nc C\n", n);
  // The plural keyword is accepted too, and the label and symbol alone make a valid atom line.
  EXPECT_EQ(n, 3);
  read_free("atom 0\n", n);
  EXPECT_EQ(n, 0);
  // No free atoms is a valid answer, not an error.
  EXPECT_FALSE(err_molec.failed);
  read_free("atom -1\n", n);
  EXPECT_EQ(n, -1);
  read_free("atom 2.7\na A\nb B\n", n);
  // The fraction is dropped, not rounded: rounding up to 3 would ask for a line that is not there.
  EXPECT_EQ(n, 2);
  // A comment line among the atom lines is an atom.
  auto atoms = read_free("atom 2\n! note\nb B\n", n);
  // The molecule reader skips such a line; here it uses up one of the two atoms.
  EXPECT_EQ(atoms[0].label, "!");
}

TEST(FreeAtomReader, Messages) {
  struct Case {
    const char* text;
    const char* message;
    int32_t n;
  };
  const Case cases[] = {
      {"title\n", "Atoms Information not found in file! ", 0},
      {"ATOM 2 3\n", "Number of Free atoms not found in file! ", 0},
      {"ATOM\n", "Number of Free atoms not found in file! ", 0},
      {"ATOM 3\na A 0 0 0\n", "Free atoms Information was incomplete ", 3},
      {"ATOM 1\na A 0 0 0 vary\n! only\n", "Error reading the refinement codes of free atoms ", 1},
      {"ATOM 1\na A 0 0 0 vary\n1 2 3 4\n", "Error reading the refinement codes of free atoms  ", 1},
      {"ATOM 6\n", "Number of Free atoms exceeds the room of the atom array! ", 0},
  };
  for (const Case& c : cases) {
    // Starts at 99 so that a failing read that left the count untouched would be noticed. Once a
    // usable count has been read it stays, as 3 does for the incomplete list; otherwise it is 0.
    int32_t n = 99;
    auto atoms = read_free(c.text, n);
    EXPECT_TRUE(err_molec.failed) << c.text;
    // Both sides are padded to the full 150 characters, so differences in trailing blanks do not
    // matter.
    EXPECT_EQ(err_molec.message.view(), fio::cut_pad(c.message, 150)) << c.text;
    EXPECT_EQ(n, c.n) << c.text;
  }
  // The atom before the missing line is written.
  int32_t n = 0;
  auto atoms = read_free("ATOM 3\na A 0.5 0 0\n", n);
  EXPECT_EQ(atoms[0].x[0], 0.5f);
}

}  // namespace
}  // namespace murv
