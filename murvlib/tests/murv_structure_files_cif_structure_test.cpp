// The CIF structure reader: data blocks, atom and anisotropic loops, the space group from a
// symbol, a Hall symbol, operators or a number, and the completed atoms; CIFs written by gemmi
// read to gemmi's cell, operators, sites and multiplicities.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "structure_files_test_support.h"
#include "test_support.h"
#include "murvlib/tests/test_support.h"

namespace {

using namespace murv;

struct Read {
  Crystal_Cell cell;
  Space_Group group;
  Atom_Site_List atoms;
};

Read read(const std::vector<std::string>& lines, int32_t block = 1) {
  Read r;
  Init_Err_StrFile();
  Cif_Get_Structure(Const_Text_List(lines), static_cast<int32_t>(lines.size()), r.cell, r.group, r.atoms, "", block);
  return r;
}

const char* const p21c_atoms =
    "_cell_length_a 5.0\n_cell_length_b 6.0\n_cell_length_c 7.0\n_cell_angle_beta 100.0(1)\n"
    "_symmetry_space_group_name_H-M 'P 21/c'\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
    "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n_atom_site_occupancy\n"
    "_atom_site_calc_flag\n"
    "Fe1 Fe3+ 0.1(1) 0.2 0.3 0.0123(4) Uani 1 d\n"
    "O2 O2- 0.5\n 0.0 0.5 0.010(2) Uiso 0 d\n"
    "# a comment inside the loop\n"
    "C1012 C 0.3 0.3 0.3 0.02 Uani 1 d\n"
    "C10 C 0.4 0.4 0.4 0.02 Uani 1 d\n"
    "C101 C 0.6 0.6 0.6 0.02 Uiso 1 d\n"
    "\nloop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
    "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
    "Fe1 0.011(1) 0.012 0.013 0.001 0.002 0.003\n"
    "C10 0.021 0.022 0.023 0 0 0\n"
    "C10A 0.5 0.5 0.5 0 0 0\n"
    "loop_\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n_geom_bond_distance\n"
    "_geom_bond_site_symmetry_2\n_geom_bond_publ_flag\n_geom_bond_extra_1\n_geom_bond_extra_2\n"
    "C1012 C10 1.50(1) . ? 1 2\n";

TEST(CifStructure, AtomRecordsAndCompletion) {
  Read r = read(murv_test::lines(p21c_atoms));
  ASSERT_FALSE(err_strfile.failed) << err_strfile.text();
  EXPECT_EQ(r.group.multiplicity, 4);
  EXPECT_FLOAT_EQ(r.cell.cell_ang[1], 100.0f);
  EXPECT_NEAR(r.cell.cell_ang_std[1], 0.1f, 1e-6);
  ASSERT_EQ(r.atoms.natoms, 5);  // the split record is one atom, the comment does not end the loop
  const Atom_Site& fe = r.atoms.atom(1);
  EXPECT_EQ(fe.label.trimmed(), "Fe1");
  EXPECT_EQ(fe.chem_symbol.trimmed(), "Fe");
  EXPECT_EQ(fe.scatt_symbol.trimmed(), "Fe3+");
  EXPECT_NEAR(fe.x_std[0], 0.1f, 1e-6);
  EXPECT_FLOAT_EQ(fe.ueq, 0.0123f);
  EXPECT_EQ(fe.biso_std, 0.0f);
  EXPECT_EQ(fe.thermal_type.trimmed(), "aniso");
  EXPECT_EQ(fe.u_type.trimmed(), "beta");
  EXPECT_EQ(fe.biso, 0.0f);
  Adp6 beta = convert_u_betas({0.011f, 0.012f, 0.013f, 0.001f, 0.002f, 0.003f}, r.cell);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(fe.u[k], beta[k], 1e-7f) << k;
  EXPECT_NEAR(fe.u_std[0], 0.001f, 1e-7);

  // O2 on an inversion centre (multiplicity 2 of 4) with occupancy 0: a vacant site stays
  // vacant (the site's share of nothing).
  const Atom_Site& o = r.atoms.atom(2);
  EXPECT_EQ(o.chem_symbol.trimmed(), "O");
  EXPECT_EQ(o.mult, 2);
  EXPECT_FLOAT_EQ(o.occ, 0.0f);
  EXPECT_FLOAT_EQ(o.x[2], 0.5f);
  EXPECT_NEAR(o.biso, 0.010f * 78.95683f, 1e-5);
  EXPECT_NEAR(o.biso_std, 0.002f * 78.95683f, 1e-6);
  EXPECT_EQ(o.thermal_type.trimmed(), "isotr");

  // Anisotropic records go to the atom with the same full label only; the bond loop after
  // the anisotropic loop is not read as anisotropic records.
  EXPECT_EQ(r.atoms.atom(3).label.trimmed(), "C1012");
  EXPECT_EQ(r.atoms.atom(3).thermal_type.trimmed(), "isotr");
  EXPECT_NEAR(r.atoms.atom(3).biso, 0.02f * 78.95683f, 1e-5);
  EXPECT_EQ(r.atoms.atom(4).thermal_type.trimmed(), "aniso");
  EXPECT_NEAR(r.atoms.atom(4).u[0], convert_u_betas({0.021f, 0.022f, 0.023f, 0, 0, 0}, r.cell)[0], 1e-7f);
  EXPECT_EQ(r.atoms.atom(5).thermal_type.trimmed(), "isotr");
  EXPECT_FLOAT_EQ(r.atoms.atom(1).occ, 1.0f);
}

TEST(CifStructure, BlocksSymmetrySourcesAndFailures) {
  auto cell = [](const char* a) { return std::string("_cell_length_a ") + a + "\n_cell_length_b 5\n_cell_length_c 5\n"; };
  const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                            "Cl2 0.1 0.2 0.3\nO1 0 0.25 0\n";
  struct Case {
    std::string text;
    int32_t block;
    const char* error;  // "" when it reads
    int32_t multiplicity;
    float a;
  } cases[] = {
      {"data_global\n_cell_length_a 9\ndata_x\n" + cell("4") + "_symmetry_space_group_name_H-M 'P 21/c'\n" + atoms, 1,
       "", 4, 4},
      {"data_a\n" + cell("3") + "_symmetry_space_group_name_H-M 'P -1'\n" + atoms +
           "data_b\n" + cell("6") + "_symmetry_space_group_name_Hall '-P 2ybc'\n" + atoms,
       2, "", 4, 6},
      {"data_a\n" + cell("3") + atoms + "data_b\n" + cell("6") + atoms, 3, " Error reading atoms", 0, 0},
      {"data_c\n" + cell("1") + "loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-x,-y,-z'\n\n" + atoms, 1, "", 2, 1},
      {"data_c\n" + cell("1") + "_space_group_IT_number 14\n" + atoms, 1, "", 4, 1},
      // A loop whose names hold "_atom_site_" before the atom-site loop is not taken for it.
      {"data_c\n" + cell("1") + "_symmetry_space_group_name_H-M 'P -1'\nloop_\n_geom_bond_atom_site_label_1\n"
       "_geom_bond_atom_site_label_2\nCl2 O1\n" + atoms, 1, "", 2, 1},
      {"data_c\n" + cell("1") + atoms, 1, " => No Space Group/No Symmetry information in this file", 0, 1},
      {"data_c\n_symmetry_space_group_name_H-M 'P 21/c'\n", 1, " Error reading atoms", 0, 0},
      {"data_c\n" + cell("1") + "_symmetry_space_group_name_H-M 'Q 9'\n" + atoms, 1, " => Space group not built", 0, 1},
  };
  for (const Case& c : cases) {
    Read r = read(murv_test::lines(c.text), c.block);
    EXPECT_EQ(err_strfile.failed, *c.error != 0) << c.text << err_strfile.text();
    EXPECT_EQ(std::string(err_strfile.text()).substr(0, std::string(c.error).size()), c.error) << c.text;
    EXPECT_FLOAT_EQ(r.cell.cell_len[0], c.a) << c.text;
    if (*c.error) continue;
    EXPECT_EQ(r.group.multiplicity, c.multiplicity) << c.text;
    ASSERT_EQ(r.atoms.natoms, 2);
    EXPECT_EQ(r.atoms.atom(1).chem_symbol.trimmed(), "Cl");  // from the label without a type column
    EXPECT_GT(r.atoms.atom(2).occ, 0.0f);
  }

  std::string many;
  for (int i = 0; i < 21; ++i) many += "data_b" + std::to_string(i) + "\n";
  read(murv_test::lines(many));
  EXPECT_EQ(err_strfile.text(), " => Too many phases in this file");
}

// A fixture line: "atom label x y z occ uiso mult [six betas]".
struct Ref_Atom {
  std::string label;
  double x[3], occ, uiso;
  int mult;
  std::vector<double> betas;
};

// Reads data file name.cif and compares it with name.ref (cell, operator count, and per site
// the label, position, occupancy as a share of the general position, U and betas).
void expect_reference_reading(const std::string& name) {
  SCOPED_TRACE(name);
  File_Lines f;
  Init_Err_StrFile();
  Load_File_Lines(murv_test::data_path(name + ".cif"), f);
  ASSERT_FALSE(err_strfile.failed);
  Read r;
  Cif_Get_Structure(Const_Text_List(f.line.flat()), f.nlines, r.cell, r.group, r.atoms);
  ASSERT_FALSE(err_strfile.failed) << err_strfile.text();

  std::istringstream ref(murv_test::read_test_data(name + ".ref"));
  const int ops = murv_test::expect_reference_cell_and_ops(ref, r.cell, r.group);
  std::string tag;
  std::vector<Ref_Atom> expected;
  for (std::string line; std::getline(ref, line);) {
    std::istringstream in(line);
    Ref_Atom a;
    if (!(in >> tag >> a.label >> a.x[0] >> a.x[1] >> a.x[2] >> a.occ >> a.uiso >> a.mult)) continue;
    for (double b; in >> b;) a.betas.push_back(b);
    expected.push_back(a);
  }
  ASSERT_EQ(r.atoms.natoms, static_cast<int32_t>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Ref_Atom& e = expected[i];
    const Atom_Site& a = r.atoms.atom(static_cast<int32_t>(i + 1));
    SCOPED_TRACE(e.label);
    EXPECT_EQ(a.label.trimmed(), e.label);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(a.x[k], e.x[k], 1e-6);
    EXPECT_EQ(a.mult, e.mult);
    EXPECT_NEAR(a.occ, e.occ * e.mult / ops, 1e-6);
    EXPECT_NEAR(a.ueq, e.uiso, 1e-7);
    if (e.betas.empty()) {
      EXPECT_EQ(a.thermal_type.trimmed(), "isotr");
      EXPECT_NEAR(a.biso, e.uiso * 78.95683, 1e-5);
    } else {
      EXPECT_EQ(a.thermal_type.trimmed(), "aniso");
      for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(a.u[k], e.betas[k], 2e-7) << k;
    }
  }
}

TEST(CifStructure, GemmiWrittenFilesReadAsGemmiReadsThem) {
  for (const char* name : {"cif_old_p21c", "cif_new_fd3m", "cif_hall_pnma", "cif_ops_c2m"})
    expect_reference_reading(name);
}

// Entries of the Crystallography Open Database shipped by a Debian package (sources and
// licence in data/cif_cod_sources.txt).
TEST(CifStructure, RealFilesReadAsGemmiReadsThem) {
  for (const char* name : {"cif_cod_catio3", "cif_cod_paracetamol_meoh", "cif_cod_caffeine", "cif_cod_si_origin2"})
    expect_reference_reading(name);
}

}  // namespace
