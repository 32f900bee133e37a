// CFL item readers: atom and anisotropic lines, cells, wavelength, range, space group and
// transformation, with their failure messages; files loaded as lines.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "murvlib/murv_structure_files.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"

namespace {

using namespace murv;

// Gives the reader its own copy of the text, because the span is built over a string that is not
// const. Success or failure does not show in the returned atom: it is left in the shared
// err_strfile, so a test must look there before the next read replaces it.
Atom_Site read_atom(const std::string& line) {
  std::string copy = line;
  Atom_Site a;
  Cfl_Get_Atom_Line(fio::CharSpan(copy), a);
  return a;
}

TEST(CflItems, AtomLines) {
  Atom_Site o = read_atom("ATOM O1 O-2 0.1 0.2 0.3");
  EXPECT_FALSE(err_strfile.failed);
  // view() shows the padded field, here two characters wide, while trimmed() drops the trailing
  // blanks. The charge comes from the symbol with the digit after the sign, O-2, or before it,
  // FE3+.
  EXPECT_EQ(o.chem_symbol.view(), "O ");
  EXPECT_EQ(o.scatt_symbol.trimmed(), "O-2");
  EXPECT_FLOAT_EQ(o.charge, -2);
  EXPECT_FLOAT_EQ(o.biso, 0);
  // The keyword may be in mixed case. The numbers after the coordinates are biso, occupancy and
  // moment in that order; with no charge after them, the 3 comes from FE3+.
  Atom_Site fe = read_atom("Atom Fe1 FE3+ 0 0 0 0.5 1.0 4.5");
  EXPECT_EQ(fe.chem_symbol.view(), "FE");
  EXPECT_FLOAT_EQ(fe.biso, 0.5f);
  EXPECT_FLOAT_EQ(fe.occ, 1.0f);
  EXPECT_FLOAT_EQ(fe.moment, 4.5f);
  EXPECT_FLOAT_EQ(fe.charge, 3);
  // An explicit charge of zero is replaced by the symbol's.
  EXPECT_FLOAT_EQ(read_atom("ATOM Na1 Na+1 0 0 0 0 1 0 0").charge, 1);
  EXPECT_FLOAT_EQ(read_atom("ATOM O2 O2- 0 0 0").charge, -2);
  // Labels keep the ten characters the writer writes.
  EXPECT_EQ(read_atom("ATOM Label12 C 0 0 0").label.trimmed(), "Label12");
  // A deviation in parentheses counts units of the last decimal written: 0.1234(5) gives 5 x
  // 0.0001 = 0.0005 and 1.5(2) gives 0.2. The text behind # is kept in info with its leading
  // blank.
  Atom_Site d = read_atom("ATOM C1 C 0.1234(5) 0.5 0.25 1.5(2) # ring");
  EXPECT_FLOAT_EQ(d.x_std[0], 0.0005f);
  EXPECT_FLOAT_EQ(d.biso_std, 0.2f);
  EXPECT_EQ(d.info.trimmed(), " ring");
  struct Bad {
    const char* line;
    const char* message;
  } bad[] = {{"ATOX C1 C 0 0 0", " Error reading the ATOM keyword"},
             {"ATOM C1 C", "Error reading parameters of atom:C1        "},
             {"ATOM C1 C 0.1 0.2", "Error reading Coordinates of atom:C1        "}};
  // The message is compared as well as the flag, as it tells which stage failed: keyword, missing
  // parameters, or too few coordinates. Trimming removes the blanks that pad the atom name in two
  // of the messages.
  for (const Bad& b : bad) {
    read_atom(b.line);
    EXPECT_TRUE(err_strfile.failed) << b.line;
    EXPECT_EQ(err_strfile.text(), fio::trim(b.message)) << b.line;
  }
}

TEST(CflItems, AtomListsWithAnisotropicLines) {
  std::vector<std::string> lines = {"Title with ATOM inside", "ATOM Si1 Si 0.1 0.2 0.3 0.5 1.0",
                                    "   U_IJ 0.01 0.02 0.03 0 0 0", "  ATOM Xx1 C 0 0 0", "ATOM O1 O 0.5 0.5 0.5",
                                    "U_IJ 0.01 0.02 0.03 0 0", "ATOM O2 O 0.25 0.25 0.25", "BETA 1 2 3 4 5 6"};
  Atom_Site_List list;
  // Five places are more than the lines need, so the count of 2 below comes from rejected lines
  // and not from lack of room.
  Alloc_Atom_List(5, list);
  // Line numbers are 1-based and both ends are included, so 1 to 8 covers the whole vector. Si1 is
  // stored with its U values, O1 is dropped because its U_IJ line has five numbers, and O2 with
  // its BETA line becomes atom 2.
  Cfl_Get_Atoms_Aniso(Const_Text_List(lines), 1, 8, list);
  ASSERT_EQ(list.natoms, 2);  // the indented ATOM and the atom with five U values are not stored
  EXPECT_EQ(list.atom(1).label.trimmed(), "Si1");
  EXPECT_EQ(list.atom(1).thermal_type.view(), "aniso");  // an indented anisotropic line is read
  EXPECT_FLOAT_EQ(list.atom(1).u[2], 0.03f);
  EXPECT_EQ(list.atom(2).u_type.view(), "beta");
  EXPECT_FALSE(err_strfile.failed);  // the last line read succeeded
  // No room for more atoms than the list holds.
  Atom_Site_List one;
  Alloc_Atom_List(1, one);
  // Si1 takes the single place; the atoms that follow raise the error, but the one already stored
  // still counts.
  Cfl_Get_Atoms_Aniso(Const_Text_List(lines), 1, 8, one);
  EXPECT_EQ(one.natoms, 1);
  EXPECT_TRUE(err_strfile.failed);
  Point_List points;
  // The arrays are given their size here before the call: four points, with three coordinates for
  // each.
  points.label.allocate_extents({4});
  points.tag.allocate_extents({4});
  points.coord.allocate_extents({3, 4});
  Cfl_Get_Atom_Points(Const_Text_List(lines), 1, 8, points);
  // The point reader takes no account of anisotropic lines, so O1 is kept here although the atom
  // list above dropped it. The indented ATOM line is again left out, giving Si1, O1 and O2.
  EXPECT_EQ(points.num_points, 3);
  EXPECT_EQ(points.label(2).trimmed(), "O1");
  // The first index is the coordinate and the second the point, so this is x of O2.
  EXPECT_FLOAT_EQ(points.coord(1, 3), 0.25f);
}

TEST(CflItems, CellsWavelengthRangeSpaceGroupTransform) {
  std::vector<std::string> f = {"TITLE a cell of silicon", "CELL 5.43(1) 5.431 5.431 90 90 90", "! spgr P 1",
                                "SPGR F d -3 m", "WAVE 1.5406 1.5444", "RNGSL 0.6", "TRANS 1 0 0 0 1 0 0 0 1 0.5 0 0"};
  Const_Text_List lines(f);
  std::array<float, 6> cell{};
  Cfl_Get_Cell_Array(lines, 1, 7, cell);  // the title holding "cell" is passed over
  EXPECT_EQ(err_strfile.text(), " Bad Cell Parameters...");
  const std::vector<std::string> titled_lines = {"TITLE Fe3O4 supercell", "unitcell 8.39 8.39 8.39 90 90 90"};
  Const_Text_List titled(titled_lines);
  Cfl_Get_Cell_Array(titled, 1, 2, cell);  // found inside a longer word, but not in the title
  EXPECT_FALSE(err_strfile.failed);
  EXPECT_FLOAT_EQ(cell[0], 8.39f);
  Cfl_Get_Cell_Array(lines, 2, 7, cell);  // 5.43(1) is no plain number
  EXPECT_TRUE(err_strfile.failed);
  Crystal_Cell c;
  // Unlike the array reader, this one accepts deviations: 5.43(1) becomes 5.43 with 0.01.
  Cfl_Get_Cell(lines, 2, 7, c);
  EXPECT_FALSE(err_strfile.failed);
  EXPECT_FLOAT_EQ(c.cell_len[0], 5.43f);
  EXPECT_FLOAT_EQ(c.cell_len_std[0], 0.01f);
  std::string sg;
  Cfl_Get_Space_Group(lines, 1, 7, sg);  // comment lines are searched too
  EXPECT_EQ(sg, "P 1");
  Cfl_Get_Space_Group(lines, 4, 7, sg);
  EXPECT_EQ(sg, "F d -3 m");
  Cfl_Get_Space_Group(lines, 5, 7, sg);
  EXPECT_EQ(err_strfile.text(), " Problems reading the Space Group symbol/number");
  // The ratio starts at 9, which is no expected result, so the checks prove that the reader wrote
  // it. Two wavelengths without a ratio give 0.5.
  float l1 = 0, l2 = 0, ratio = 9;
  Cfl_Get_Wavelength(lines, 1, 7, l1, l2, ratio);
  EXPECT_FLOAT_EQ(l2, 1.5444f);
  EXPECT_FLOAT_EQ(ratio, 0.5f);
  Cfl_Get_Wavelength(lines, 1, 4, l1, l2, ratio);
  EXPECT_FLOAT_EQ(l1, 1.54056f);
  EXPECT_FLOAT_EQ(l2, 1.54056f);
  EXPECT_FLOAT_EQ(ratio, 0);
  float smin = 9, smax = 9;
  // A single number is the upper limit, and the lower one becomes 0.
  Cfl_Get_Stl_Range(lines, 1, 7, smin, smax);
  EXPECT_FLOAT_EQ(smin, 0);
  EXPECT_FLOAT_EQ(smax, 0.6f);
  fio::Mat3f m;
  Vec3f origin{};
  // Nine numbers fill the matrix and three the origin; the list of eleven further down is one
  // short and fails.
  Cfl_Get_Transform(lines, 1, 7, m, origin);
  EXPECT_EQ(m, fio::Mat3f::identity());
  EXPECT_FLOAT_EQ(origin[0], 0.5f);
  std::vector<std::string> eleven = {"TRANS 1 0 0 0 1 0 0 0 1 0.5 0"};
  Cfl_Get_Transform(Const_Text_List(eleven), 1, 1, m, origin);
  EXPECT_EQ(err_strfile.text(), " Bad matrix/origin setting...");
  std::string line = "CELX 1 2 3 90 90 90";
  Cfl_Get_Cell_Values(fio::CharSpan(line), cell);
  EXPECT_EQ(err_strfile.text(), " Error reading the CELL keyword");
  line = "Cell 1 2 3 90 90";
  // The span is built again after the assignment, since a string may move its storage when it gets
  // new text. Five numbers instead of six give the parameter message, while CELX above already
  // failed on the keyword.
  Cfl_Get_Cell_Values(fio::CharSpan(line), cell);
  EXPECT_EQ(err_strfile.text(), " Error reading the Cell Parameters");
}

TEST(CflItems, FilesLoadedAsLines) {
  const murv_test::ScratchDir dir("cfl_lines");
  const std::string path = dir.file("cfl_lines.cfl", "TITLE x\nCELL 1 1 1 90 90 90\n");
  File_Lines f;
  // The error state is shared by the whole module, so it is cleared first to keep an earlier
  // failure out of the check below.
  Init_Err_StrFile();
  Load_File_Lines(path, f);
  EXPECT_FALSE(err_strfile.failed);
  ASSERT_EQ(f.nlines, 2);
  EXPECT_EQ(f.line(2).trimmed(), "CELL 1 1 1 90 90 90");
  // Opening with trunc empties the file, and the temporary stream is closed at the end of this
  // statement, before the file is loaded again. Loading into the same f shows that the old count
  // of 2 is replaced by 0.
  std::ofstream(path, std::ios::trunc).flush();
  Load_File_Lines(path, f);
  EXPECT_EQ(f.nlines, 0);
  EXPECT_EQ(err_strfile.text(), murv_test::module_message("The file " + path + " contains nothing"));
}

}  // namespace
