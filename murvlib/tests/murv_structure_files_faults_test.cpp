// Structure files as real programs write them: one small file for each way a reader went
// wrong (origin choices, operator lists, symbol spellings, rounded special positions, loop
// layouts, B values, SHELX continuations, free variables and comments), each read as gemmi
// (CIF) or cctbx (SHELX) reads it, and damaged files refused with a message naming the file
// and line. References: tools/gen_structure_fault_fixtures.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "structure_files_test_support.h"
#include "test_support.h"

namespace {

using namespace murv;

struct Read {
  Crystal_Cell cell;
  Space_Group group;
  Atom_Site_List atoms;
};

// Read from a copy in the test's working folder (its scratch folder), by the bare name: the
// messages name the file and are cut at 150 characters, which the fixture's whole path may pass.
Read read_file(const std::string& name) {
  Read r;
  const bool cif = name.substr(name.size() - 4) == ".cif";
  std::filesystem::copy_file(murv_test::data_path("faults/" + name), name,
                             std::filesystem::copy_options::overwrite_existing);
  Read_Structure_File(name, r.cell, r.group, r.atoms, cif ? "cif" : "shx");
  return r;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Compares a reading with the reference: cell, order, and per atom the label (blanks written
// as "_" in the reference, SHELX labels in cctbx's capitals), position, multiplicity,
// occupancy as a share of the general position, and U or betas.
void expect_reference(const std::string& name, const Read& r) {
  const bool cif = name.substr(name.size() - 4) == ".cif";
  std::istringstream ref(murv_test::read_test_data("faults/" + name.substr(0, name.size() - 4) + ".ref"));
  const int ops = murv_test::expect_reference_cell_and_ops(ref, r.cell, r.group);
  int32_t i = 0;
  for (std::string line; std::getline(ref, line);) {
    std::istringstream in(line);
    std::string tag, label, type, kind;
    double x[3], occ, u = 0;
    int mult = 0;
    in >> tag >> label;
    if (!cif) in >> type;
    in >> x[0] >> x[1] >> x[2] >> occ;
    if (cif) in >> u >> mult;
    else in >> mult >> kind;
    std::vector<double> betas;
    if (!cif && kind == "iso") in >> u;
    for (double b; in >> b;) betas.push_back(b);
    ASSERT_LT(i, r.atoms.natoms) << name;
    const Atom_Site& a = r.atoms.atom(++i);
    SCOPED_TRACE(name + " " + label);
    std::replace(label.begin(), label.end(), '_', ' ');
    std::string ours(a.label.trimmed());
    std::replace(ours.begin(), ours.end(), '_', ' ');
    EXPECT_EQ(cif ? ours : upper(ours), label.substr(0, 10));
    // cctbx moves a site onto its special position; ours stay as written (within 1e-4).
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(a.x[k], x[k], cif ? 1e-6 : 1e-4);
    EXPECT_EQ(a.mult, mult);
    EXPECT_NEAR(a.occ, cif ? occ * mult / ops : occ * mult / ops, 2e-5);
    if (betas.empty()) {
      EXPECT_EQ(a.thermal_type.trimmed(), "isotr");
      EXPECT_NEAR(a.ueq, u, 2e-6);
      EXPECT_NEAR(a.biso, u * 78.95683, 2e-4);
    } else {
      ASSERT_EQ(betas.size(), 6u);
      EXPECT_EQ(a.thermal_type.trimmed(), "aniso");
      for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(a.u[k], betas[k], 2e-7) << k;
    }
  }
  EXPECT_EQ(i, r.atoms.natoms) << name;
}

TEST(StructureFaults, FilesReadAsTheOraclesReadThem) {
  struct Case {
    const char* file;
    const char* warning;  // a fragment of the warning the read leaves, "" for none
  } cases[] = {
      {"cif_bare_origin1.cif", ""},
      {"cif_anatase_origin1.cif", ""},
      {"cif_ops_unquoted.cif", ""},
      {"cif_rhombohedral_axes.cif", ""},
      {"cif_hexagonal_h.cif", ""},
      {"cif_glide_e.cif", ""},
      {"cif_hm_ref.cif", ""},
      {"cif_special_rounded.cif", ""},
      {"cif_loop_layout.cif", ""},
      {"cif_b_and_occupancy.cif", ""},
      {"cif_hall_over_hm.cif", "Symmetry items disagree: the Hall symbol '-P 2yn'"},
      {"shx_u33_continued.ins", ""},
      {"shx_one_line_aniso.ins", ""},
      {"shx_free_variables.ins", ""},
      {"shx_special_rounded.ins", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Read r = read_file(c.file);
    ASSERT_FALSE(err_strfile.failed) << err_strfile.text();
    const auto& w = structure_files_state.warnings;
    if (*c.warning) {
      ASSERT_EQ(w.size(), 1u);
      EXPECT_NE(w[0].find(c.warning), std::string::npos) << w[0];
    } else {
      EXPECT_TRUE(w.empty()) << w.front();
    }
    expect_reference(c.file, r);
  }
}

TEST(StructureFaults, DamagedFilesAreRefusedNamingFileAndLine) {
  struct Case {
    const char* file;
    const char* message;  // a fragment of the message
    int32_t line;         // the line named, 0 when the message names none
  } cases[] = {
      {"cif_bad_number.cif", "Value 7.060+2 of _cell_length_a is not a number", 2},
      {"cif_missing_cell.cif", "Cell value _cell_length_c missing in block data_x", 1},
      {"cif_negative_cell.cif", "Cell value -5 of _cell_length_b out of range", 3},
      {"cif_empty_atom_loop.cif", "The atom-site loop holds no atom", 9},
      {"cif_nan_coordinate.cif", "Value nan of _atom_site_fract_x is not a number", 17},
      {"cif_open_text_field.cif", "CIF syntax: text field from line 9 does not end", 9},
      {"cif_open_quote.cif", "CIF syntax: quoted value does not end", 17},
      {"cif_op_overflow.cif", "Space group not built: operator -x,-y,-z+1/99999999999: Denominator too large", 0},
      {"shx_latt_overflow.ins", "LATT needs one lattice code", 3},
      {"shx_no_atoms.ins", "No atom in this file", 0},
      {"shx_symm_overflow.ins", "Space group not built from LATT and SYMM:  Denominator too large", 0},
      {"shx_free_variable_missing.ins", "Free variable 3 of the occupancy of C1 not given by FVAR", 5},
      {"shx_bad_number.ins", "Value 0.2x of atom C1 is not a number", 4},
      {"shx_nan.ins", "CELL needs the wavelength and six cell parameters", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Read r = read_file(c.file);
    ASSERT_TRUE(err_strfile.failed);
    const std::string m(err_strfile.text());
    EXPECT_NE(m.find(c.message), std::string::npos) << m;
    if (c.line > 0) {
      EXPECT_NE(m.find(", line " + std::to_string(c.line) + " of "), std::string::npos) << m;
      EXPECT_NE(m.find(c.file), std::string::npos) << m;
    }
  }
}

// The caller may ask the coordinates moved onto the special position they stand near; the
// multiplicity is the same either way, and a tolerance of zero sees only the mirror that
// 0.3333, 0.6667 lies on exactly, not the threefold axis.
TEST(StructureFaults, SitesMovedOntoTheirPositionWhenAsked) {
  structure_files_state.move_to_site = true;
  Read r = read_file("cif_special_rounded.cif");
  structure_files_state.move_to_site = false;
  ASSERT_FALSE(err_strfile.failed) << err_strfile.text();
  EXPECT_NEAR(r.atoms.atom(1).x[0], 1.0 / 3, 1e-6);
  EXPECT_NEAR(r.atoms.atom(1).x[1], 2.0 / 3, 1e-6);
  EXPECT_EQ(r.atoms.atom(1).mult, 2);
  EXPECT_FLOAT_EQ(r.atoms.atom(4).x[0], 0.1f);  // a general position stays

  structure_files_state.site_tolerance = 0;
  r = read_file("cif_special_rounded.cif");
  structure_files_state.site_tolerance = 0.01f;
  EXPECT_EQ(r.atoms.atom(1).mult, 6);
  EXPECT_EQ(r.atoms.atom(3).mult, 3);  // an exact site is still one
}

}  // namespace
