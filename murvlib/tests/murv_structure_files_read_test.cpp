// Reading a structure file by format: the mode word alone picks the reader, outputs start
// fresh, the lines come back cut to 132 characters, an empty file is reported, and the
// molecular variant takes free atoms and CFL molecules.
#include <gtest/gtest.h>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_molecules.h"
#include "murvlib/murv_structure_files.h"
#include "murv_pattern_files_support.h"

namespace {

using namespace murv;

// Each of the three fixtures has its own cell edge a: 4 here, 5 in the CFL text and 6 in the SHELX
// text. ModeWordPicksTheReader relies on this to tell which file was really read.
const char* const cif = "data_x\n_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 4.0\n"
                        "_symmetry_space_group_name_H-M 'P m -3 m'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                        "_atom_site_fract_y\n_atom_site_fract_z\nCs1 0 0 0\nCl1 0.5 0.5 0.5\n";
// Four free ATOM lines come before two MOLE blocks, whose first number is the count of atom lines
// that follow, 2 and then 1. The three molecule atoms must not be counted as free atoms, so both
// the plain and the molecular reader are expected to give 4.
const char* const cfl = "TITLE two phases\nCELL 5 5 5 90 90 90\nSPGR P -1\nATOM O1 O 0.1 0.2 0.3 0.5 1.0\n"
                        "ATOM O2 O 0.2 0.2 0.3 0.5 1.0\nATOM O3 O 0.3 0.2 0.3 0.5 1.0\nATOM O4 O 0.4 0.2 0.3 0.5 1.0\n"
                        "MOLE 2 Pair C\nC1 C 0.0 0.0 0.0 0 0 0 1.0 1.0\nC2 C 1.4 0.0 0.0 1 0 0 1.0 1.0\n"
                        "MOLE 1 Single C\nO1 O 0.0 0.0 0.0 0 0 0 1.0 1.0\n";
const char* const shx = "TITL s\nCELL 0.71 6 6 6 90 90 90\nLATT -1\nSFAC Na\nNA1 1 0.1 0.2 0.3 11.0 0.01\nEND\n";

TEST(ReadStructureFile, ModeWordPicksTheReader) {
  pattern_test::TempDir dir;
  // Extensions that would mislead: only the mode counts.
  const std::string cif_file = dir.file("a.cfl", cif), cfl_file = dir.file("b.cif", cfl),
                    shx_file = dir.file("c.cif", shx);
  // The rows fix how loosely the mode is matched: letter case is ignored, a longer word such as
  // "cif_file" still means CIF, and an unknown or empty word falls back to the CFL reader.
  struct Case {
    std::string file;
    const char* mode;
    int32_t iphase;
    int32_t natoms;
    float a;
  } cases[] = {{cif_file, "CIF", 0, 2, 4}, {cif_file, "Cif", 1, 2, 4}, {cif_file, "cif_file", 0, 2, 4},
               {cfl_file, "CFL", 0, 4, 5}, {cfl_file, "XYZ", 0, 4, 5}, {cfl_file, "", 1, 4, 5},
               {shx_file, "SHX", 7, 1, 6}};
  for (const Case& c : cases) {
    Crystal_Cell cell;
    Space_Group g;
    Atom_Site_List atoms;
    // Nine is a count that no case expects, so a list left over from before the read would fail
    // the natoms check.
    Alloc_Atom_List(9, atoms);
    Job_Info job;
    File_Lines fl;
    Read_Structure_File(c.file, cell, g, atoms, c.mode, c.iphase, &job, &fl);
    ASSERT_FALSE(err_strfile.failed) << c.mode << err_strfile.text();
    EXPECT_EQ(atoms.natoms, c.natoms) << c.mode;
    EXPECT_FLOAT_EQ(cell.cell_len[0], c.a) << c.mode;
    EXPECT_GT(fl.nlines, 5) << c.mode;
    // The reader is recognised by the cell edge and not by the mode, because "XYZ" and "" also end
    // in the CFL reader. The exact comparison is sound: 5 has an exact float value.
    const bool is_cfl = c.a == 5;
    EXPECT_EQ(job.n_phases, is_cfl ? 1 : 0) << c.mode;  // only the CFL reader fills the job
  }
}

TEST(ReadStructureFile, LinesEmptyFilesAndPcrJob) {
  pattern_test::TempDir dir;
  // The line has 6 + 194 = 200 characters, so the cut at 132 keeps "TITLE " and 126 of the x's.
  const std::string long_line = "TITLE " + std::string(194, 'x');
  const std::string f = dir.file("long.cfl", long_line + "\nCELL 5 5 5 90 90 90\nSPGR P 1\n");
  Crystal_Cell cell;
  Space_Group g;
  Atom_Site_List atoms;
  File_Lines fl;
  Read_Structure_File(f, cell, g, atoms, "", 0, nullptr, &fl);
  ASSERT_EQ(fl.nlines, 3);
  EXPECT_EQ(fl.line(1).trimmed(), long_line.substr(0, 132));

  const std::string empty = dir.file("empty.cif", "");
  Alloc_Atom_List(3, atoms);
  // The two blanks after the name must be dropped both for opening the file and in the message,
  // which is expected to hold the bare path.
  Read_Structure_File(empty + "  ", cell, g, atoms, "cif", 0, nullptr, &fl);
  EXPECT_EQ(err_strfile.text(), murv_test::module_message("The file " + empty + " contains nothing"));
  EXPECT_EQ(atoms.natoms, 0);
  EXPECT_EQ(fl.nlines, 0);

  Job_Info job;
  // A stale phase count is planted so that the zeros below prove the job is reset.
  job.n_phases = 3;
  Read_Structure_File(f, cell, g, atoms, "pcr", 0, &job);
  EXPECT_EQ(job.n_phases, 0);
  EXPECT_EQ(job.n_patterns, 0);
}

TEST(ReadStructureFile, MolecularCrystal) {
  pattern_test::TempDir dir;
  Mol_Crystal c;
  // No mode is passed, so the default must reach the CFL reader. The same crystal object serves
  // all three reads, and each later count also shows that the previous contents were dropped.
  Read_Structure_File_Mol(dir.file("m.cfl", cfl), c);
  ASSERT_FALSE(err_strfile.failed) << err_strfile.text();
  EXPECT_EQ(c.free_atom_count, 4);
  ASSERT_EQ(c.molecule_count, 2);
  EXPECT_TRUE(c.molecules(1).in_crystal);
  EXPECT_TRUE(c.molecules(2).in_crystal);

  Read_Structure_File_Mol(dir.file("m.cif", cif), c, "cif");
  ASSERT_FALSE(err_strfile.failed) << err_strfile.text();
  EXPECT_EQ(c.free_atom_count, 2);
  EXPECT_EQ(c.molecule_count, 0);
  EXPECT_EQ(c.free_atoms(2).label.trimmed(), "Cl1");

  // The appended block announces two atoms but supplies one line. The four valid ATOM lines ahead
  // of it must not survive the failure, hence the free atom count of 0.
  const std::string bad = std::string(cfl) + "MOLE 2 Two\nO1 O 0 0 0\n";
  Read_Structure_File_Mol(dir.file("bad.cfl", bad), c);
  EXPECT_TRUE(err_strfile.failed);
  EXPECT_EQ(c.free_atom_count, 0);
}

}  // namespace
