// The structure report in CIF: a four-phase neutron powder run compared with a report that
// outside CIF readers checked against the model (tools/gen_structure_cif_fixtures.py), the U
// tensors against their independent conversion of the betas, and the template lines that
// change with the radiation, the form and the cell symmetry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "murvlib/tests/test_support.h"
#include "refinement/exports/kv_cif_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/tests/kv_scene_support.h"
#include "runtime/units.h"

namespace {

using kv_test::add_atom;
using kv_test::set_phase;
using kv_test::split_lines;

// One entry of the species table. Its place in the list given to species(), counted from 1, is the
// number by which atom() refers to it.
struct Species {
  const char* name;
  float b;
};

// SetUp leaves the pattern, the title and the empty parameter arrays of base() in the program
// state; a test then adds phases through species(), set_phase, phase_stats() and atom(), has the
// report written and compares whole lines of it, blanks included. The helpers write into the
// global state, not into the fixture, so a later call overrides an earlier one.
class StructureCifTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    base();
  }
  // Kept apart from SetUp because the radiation test resets the program state for each case and
  // has to lay this ground again.
  void base() {
    // The report's title is expected without the leading COMM, as 'Hematite and friends, D1B'.
    kv::runc().Pcr_Title = "COMMHematite and friends, D1B";
    kv::runc().Cry = 0;
    kv::Pattern_Controls& q = kv::pat(1);
    q.Lambda_Pair(1) = 1.594f;
    q.Thmin = 10.0f, q.Step = 0.05f, q.Thmax = 150.0f;
    // Agrees with the range above: (150 - 10) / 0.05 + 1 = 2801 points.
    kv::data().NPTS(1) = 2801;
    // Not zero, so that the measured and the processed range differ in the report: the measured
    // minimum stays 10.00000, the processed one becomes 10 - 0.05 = 9.9500.
    kv::params().Global_Values(kv::GS_Zero, 1) = 0.05f;
    // Both arrays take indices 0 to 10, so a test can call parameter() with numbers up to 10; the
    // four-phase run uses 1 to 7.
    kv::arrays().VALX.allocate({fio::Bounds{0, 10}});
    kv::arrays().SVALX.allocate({fio::Bounds{0, 10}});
    kv::codes().Refined_Count = 7;
  }
  // Gives refined parameter n its value and sigma. A quantity is tied to it by storing n in its
  // Phase_Numbers or Atom_Numbers slot; where that slot is left at zero the report shows the
  // stored value without a sigma.
  void parameter(int32_t n, float value, float sigma) {
    kv::arrays().VALX(n) = value;
    kv::arrays().SVALX(n) = sigma;
  }
  // Fills the table of pattern 1 from entry 1 on, so a second call overwrites the first list
  // instead of adding to it.
  void species(std::initializer_list<Species> list) {
    int32_t k = 0;
    for (const Species& s : list) {
      ++k;
      kv::model().Species.Sp_Name(k, 1) = s.name;
      kv::model().Species.Sp_Dfp(k, 1) = s.b;
    }
    kv::model().Species.Sp_Count(1) = k;
  }
  // Returns the atom's index in the pool, which the caller needs to attach parameter numbers to
  // it. `occ` is the site multiplicity over that of the general position for a full site, for
  // instance 12/36 for Fe1 in R -3 c, which the report turns into 1.00000.
  int32_t atom(int32_t p, const kv_test::Scene_Atom& s, int32_t species, int32_t mult, float biso, float occ) {
    const int32_t a = add_atom(p, s);
    kv::atom(a).Mult = mult;
    kv::params().Atom_Values(a, kv::AS_Biso) = biso;
    kv::params().Atom_Values(a, kv::AS_Occ) = occ;
    kv::Atom_Species(a, 1) = species;
    return a;
  }
  // Call it after set_phase, whose cell volume it copies, and before any line that changes Jtyp or
  // First_Site_Occ for the phase, since it sets both to 1.
  void phase_stats(int32_t p, int32_t laue, float rb, int32_t nref) {
    kv::codes().Laue(p) = laue;
    kv::php(p, 1).R_BRAGG_PHASE = rb;
    kv::NREF(p, 1) = nref;
    kv::php(p, 1).Jtyp = 1;
    kv::php(p, 1).Cell_Volume(1) = kv::ph(p).Phase_Cell.Vol_cel;
    kv::setup().First_Site_Occ(p) = 1.0f;
  }

  // The four-phase run of the committed report.
  void four_phases() {
    // The order fixes the species numbers used below: 1 FE, 2 O, 3 MG, 4 BA, 5 SR, 6 TI.
    species({{"FE", 0.945f}, {"O", 0.5803f}, {"MG", 0.5375f}, {"BA", 0.507f}, {"SR", 0.702f}, {"TI", -0.3438f}});
    auto& num = kv::params().Phase_Numbers;
    set_phase(1, {"Fe2O3 hematite", "R -3 c", {5.0356f, 5.0356f, 13.7489f, 90, 90, 120}, ""});
    phase_stats(1, 7, 3.21f, 142);
    // a and b share parameter 1, so both are reported as 5.0356(2) from the sigma 0.00021; c keeps
    // two sigma digits, 13.7489(11), because its sigma 0.0011 begins with a 1.
    num(1, kv::PS_Cell_A, 1) = num(1, kv::PS_Cell_B, 1) = 1;
    num(1, kv::PS_Cell_C, 1) = 2;
    parameter(1, 5.0356f, 0.00021f);
    parameter(2, 13.7489f, 0.0011f);
    kv::php(1, 1).Cell_Volume(2) = 0.0004f;
    const int32_t fe = atom(1, {"Fe1", "FE", {0, 0, 0.3553f}}, 1, 12, 0.5f, 12.0f / 36.0f);
    kv::params().Atom_Numbers(fe, kv::AS_Z) = 3;
    kv::params().Atom_Numbers(fe, kv::AS_Biso) = 4;
    parameter(3, 0.3553f, 0.00004f);
    parameter(4, 0.5f, 0.03f);
    // No parameter numbers here, so the row shows plain values: U = B / (8 pi^2) = 0.6 / 78.957 =
    // 0.00760.
    atom(1, {"O1", "O", {0.3059f, 0, 0.25f}}, 2, 18, 0.6f, 0.5f);

    // This name and that of phase 3 agree in their first 30 characters, which is what a block name
    // keeps, so the two phases compete for the same block name.
    set_phase(2, {"Spinel-like cubic test phase A one", "F d -3 m", {8.08f, 8.08f, 8.08f, 90, 90, 90}, ""});
    phase_stats(2, 14, 4.5f, 61);
    atom(2, {"Mg", "MG", {0.125f, 0.125f, 0.125f}}, 3, 8, 0.4f, 8.0f / 192.0f);
    const int32_t o = atom(2, {"O2", "O", {0.2624f, 0.2624f, 0.2624f}, "", 2}, 2, 32, 0.0f, 32.0f / 192.0f);
    // Relies on the six beta slots being consecutive from AS_Beta11: the first three share
    // parameter 5, the last three parameter 6. With a = 8.08 a beta is multiplied by a^2 / (2
    // pi^2) = 3.307, so 0.0025 becomes U 0.0083(3) and -0.0003 becomes -0.00099(17).
    for (int32_t k = 0; k < 6; ++k) {
      kv::params().Atom_Values(o, kv::AS_Beta11 + k) = k < 3 ? 0.0025f : -0.0003f;
      kv::params().Atom_Numbers(o, kv::AS_Beta11 + k) = k < 3 ? 5 : 6;
    }
    parameter(5, 0.0025f, 0.0001f);
    parameter(6, -0.0003f, 0.00005f);
    kv::codes().Aniso_Class(2) = 1;

    set_phase(3, {"Spinel-like cubic test phase A two", "P 4/m m m", {3.9f, 3.9f, 4.1f, 90, 90, 90}, ""});
    phase_stats(3, 5, 7.0f, 20);
    // Must follow phase_stats, which sets 1. The report divides by this value: Ba1 gives 0.075 *
    // 16 / 4 / 0.8 = 0.375, shown as 0.38(2) with the sigma 0.004 * 4 / 0.8 = 0.02, and Sr1 gives
    // 0.125 * 4 / 0.8 = 0.625. The two share one site and add up to 1.
    kv::setup().First_Site_Occ(3) = 0.8f;
    const int32_t ba = atom(3, {"Ba1", "BA", {0, 0.5f, 0.2f}}, 4, 4, 0.3f, 0.075f);
    kv::params().Atom_Numbers(ba, kv::AS_Occ) = 7;
    parameter(7, 0.075f, 0.004f);
    atom(3, {"Sr1", "SR", {0, 0.5f, 0.2f}}, 5, 4, 0.3f, 0.125f);

    set_phase(4, {"tetragonal Ti", "I 4/m", {5, 5, 7, 90, 90, 90}, ""});
    phase_stats(4, 4, 9.0f, 33);
    atom(4, {"Ti1", "TI", {0, 0, 0.3f}}, 6, 4, 0.2f, 0.25f);
    // The last field makes this an N_t 4 atom: its row carries "?" for U and "." for the
    // displacement type, and it gets no anisotropic row.
    atom(4, {"Ti2", "TI", {0.1f, 0.2f, 0.3f}, "", 4}, 6, 16, 0.2f, 1.0f);

    // Two distance restraints and one angle restraint, which the report adds to a single count of
    // 3.
    kv::cycle().Dist_Restr_N(1) = 2;
    kv::cycle().Ang_Restr_N(1) = 1;
    // Each figure is different, so a line filled from the wrong member shows up: the profile R
    // factor must be Rp 5.12, the expected one Rexp_B 4.6, and the echi2 line the Bragg value 5.01
    // rather than 4.85.
    kv::ReliabilitySet& all = kv::cycle().Reliability(1).All;
    all.Rp = 5.12f, all.Rwp = 6.83f, all.Rexp = 3.1f, all.Rp_B = 9.4f, all.Rwp_B = 10.2f, all.Rexp_B = 4.6f;
    all.Chi2 = 4.85f;
    kv::cycle().Reliability(1).Bragg.Chi2 = 5.01f;
  }

  std::vector<std::string> written(const std::string& name) { return split_lines(kv_test::read_text(name)); }
  // The lines from the first one equal to `from` up to (not including) the first one equal to `to` after it.
  static std::vector<std::string> section(const std::vector<std::string>& v, std::string_view from,
                                          std::string_view to, std::size_t start = 0) {
    // Whole lines are compared, so a longer line that begins with `from` does not match. If `from`
    // is absent the result is empty; if `to` is absent it runs to the end of the report.
    auto b = std::find(v.begin() + std::ptrdiff_t(start), v.end(), from);
    auto e = std::find(b, v.end(), to);
    return {b, e};
  }
  kv_test::Temp_Dir dir_;
};

TEST_F(StructureCifTest, Four_Phase_Report_Matches_The_Checked_File) {
  four_phases();
  kv::Write_Structure_Cif("job.cif", 4, 1);
  const std::string text = kv_test::read_text("job.cif");
  // With the variable set, the report is saved under that path before the comparison, so the text
  // is kept even when the comparison fails.
  if (const char* keep = std::getenv("KV_STRUCTURE_CIF_OUT")) std::ofstream(keep) << text;
  EXPECT_EQ(text, kv_test::read_text(murv_test::data_path("structure_report.cif")));
}

// U components of the report against cctbx's conversion of the same betas, to the last
// digit the value(sigma) text keeps.
TEST_F(StructureCifTest, Anisotropic_U_Agree_With_The_Outside_Conversion) {
  four_phases();
  kv::Write_Structure_Cif("job.cif", 4, 1);
  std::ifstream ref(murv_test::data_path("structure_report_u.txt"));
  std::string label;
  std::map<std::string, std::vector<double>> want;
  // Each record is a label followed by six components; the loop ends when no further label can be
  // read.
  while (ref >> label) {
    std::vector<double> u(6);
    for (double& x : u) ref >> x;
    want[label] = u;
  }
  // A reference file that could not be read leaves the map empty and stops the test here, before
  // any comparison.
  ASSERT_EQ(want.size(), 1u);
  const std::vector<std::string> v = written("job.cif");
  // O2 also has a row in the atom loop, beginning " O2 0.26240"; the "0.0" in the prefix picks the
  // anisotropic row instead.
  auto row = std::find_if(v.begin(), v.end(), [](const std::string& l) { return l.rfind(" O2 0.0", 0) == 0; });
  ASSERT_NE(row, v.end());
  // Skips the four characters " O2 ", leaving the six components at the front.
  std::istringstream in(row->substr(4));
  for (double w : want["O2"]) {
    std::string t;
    in >> t;
    const std::string v = t.substr(0, t.find('('));
    // Agreement to half a unit of the last decimal the text keeps.
    const double half = 0.5 * std::pow(10.0, -double(v.size() - v.find('.') - 1));
    // The tolerance follows the digits printed: 0.0083 has four decimals and allows 0.00005,
    // -0.00099 has five and allows 0.000005. The factor 1.0001 leaves room for floating-point
    // error when a value lies right at the half unit.
    EXPECT_NEAR(std::stod(v), w, half * 1.0001) << t;
  }
}

TEST_F(StructureCifTest, Atom_Loops_Of_The_Phases) {
  four_phases();
  kv::Write_Structure_Cif("job.cif", 4, 1);
  const std::vector<std::string> v = written("job.cif");
  // B 0.5(3) gives U 0.0063(4); unrefined values stand alone; occupancies relative to the
  // first site; the O species of phase 1 is not listed again in phase 2.
  const std::vector<std::string> types2 = section(v, "data_Spinel-like_cubic_test_phase_A", "# 6. POWDER SPECIMEN AND CRYSTAL DATA");
  // Magnesium first occurs in phase 2, so its scattering length has to be listed in that phase's
  // block.
  EXPECT_NE(std::find(types2.begin(), types2.end(),
                      "MG     0.53750 V.F.Sears,Neutron_News_3(1992)26-37"),
            types2.end());
  EXPECT_EQ(std::count_if(types2.begin(), types2.end(), [](const std::string& l) { return l.rfind("O ", 0) == 0; }), 0);
  const std::vector<std::string> want_rows = {
      " Fe1 0.00000 0.00000 0.35530(4) 0.0063(4) 1.00000 Uiso FE  ",
      " O1 0.30590 0.00000 0.25000 0.00760 1.00000 Uiso O   ",
      " Mg 0.12500 0.12500 0.12500 0.00507 1.00000 Uiso MG  ",
      " O2 0.26240 0.26240 0.26240 0.0083(3) 1.00000 Uani O   ",
      " Ba1 0.00000 0.50000 0.20000 0.00380 0.38(2) Uiso BA  ",
      " Sr1 0.00000 0.50000 0.20000 0.00380 0.62500 Uiso SR  ",
      " Ti1 0.00000 0.00000 0.30000 0.00253 1.00000 Uiso TI  ",
      " Ti2 0.10000 0.20000 0.30000 ? 1.00000 . TI  ",
  };
  for (const std::string& r : want_rows) EXPECT_NE(std::find(v.begin(), v.end(), r), v.end()) << r;
  EXPECT_NE(std::find(v.begin(), v.end(), " O2 0.0083(3) 0.0083(3) 0.0083(3) -0.00099(17) -0.00099(17) -0.00099(17)  O   "),
            v.end());
  // Only phase 2 has an anisotropic loop; the N_t 4 atom of phase 4 makes none.
  EXPECT_EQ(std::count(v.begin(), v.end(), "    _atom_site_aniso_label "), 1);
  // Phase 2 takes the shared 30-character name as it is and phase 3 gets its phase number as a
  // suffix, which keeps the block names unique within the file.
  EXPECT_EQ(std::count(v.begin(), v.end(), "data_Spinel-like_cubic_test_phase_A"), 1);
  EXPECT_EQ(std::count(v.begin(), v.end(), "data_Spinel-like_cubic_test_phase_A_3"), 1);
  EXPECT_EQ(std::count(v.begin(), v.end(), "data_Fe2O3_hematite"), 1);
}

TEST_F(StructureCifTest, Powder_Statistics_Range_And_Title) {
  four_phases();
  kv::Write_Structure_Cif("job.cif", 1, 1);
  const std::vector<std::string> v = written("job.cif");
  // The end marker itself begins with "_publ_section_title"; comparing whole lines keeps the two
  // apart.
  const std::vector<std::string> title = section(v, "_publ_section_title", "_publ_section_title_footnote");
  EXPECT_EQ(title, (std::vector<std::string>{"_publ_section_title", "; 'Hematite and friends, D1B'", ";"}));
  for (const char* l : {"_pd_meas_number_of_points         2801", "_pd_meas_2theta_range_min         10.00000",
                        "_pd_meas_2theta_range_inc         0.050000",
                        "_pd_proc_ls_prof_R_factor                5.1200",
                        "_pd_proc_ls_prof_cwR_expected             4.6000",
                        "_pd_proc_ls_prof_echi2                5.0100",
                        "_refine_ls_number_reflns                   142",
                        "_refine_ls_number_restraints                 3",
                        "_pd_proc_2theta_range_min                9.9500",
                        "_pd_proc_wavelength                    1.594000",
                        "_cell_length_a                       5.0356(2)", "_cell_length_b                       5.0356(2)",
                        "_cell_length_c                       13.7489(11)", "_cell_angle_gamma                    120.00000",
                        "_symmetry_space_group_name_H-M       'R -3 c'",
                        "_diffrn_source                   'nuclear reactor' ",
                        "_diffrn_radiation_wavelength           1.59400"})
    EXPECT_NE(std::find(v.begin(), v.end(), l), v.end()) << l;
  const std::vector<std::string> ops = section(v, "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'", " ");
  // The section includes its heading line, so 36 operators make 37 lines and the first operator,
  // the identity, is at index 1.
  EXPECT_EQ(ops.size(), 37u);  // 36 operators of R -3 c in hexagonal axes
  EXPECT_EQ(ops[1], "'x,y,z'");
  EXPECT_EQ(v.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

// The radiation lines by Jtyp, Uni and Ilo, the single-crystal form and the X-ray species rows.
TEST_F(StructureCifTest, Radiation_Form_And_Xray_Species) {
  // The settings of one run, with lines that must be in its report and lines that must not.
  struct Case {
    int32_t jtyp, uni, ilo, cry;
    std::vector<std::string> present, absent;
  };
  const std::vector<Case> cases = {
      {1, 1, 0, 0,
       {"_diffrn_radiation_type           'TOF Neutron Diffraction' ", "_pd_instr_dist_src/spec           ?",
        "_pd_meas_2theta_fixed             145.0000"},
       {"_diffrn_radiation_wavelength           1.59400", "_pd_proc_2theta_range_min                9.9500"}},
      {0, 0, 3, 0,
       {"_diffrn_source                   'Synchrotron' ",
        "_diffrn_radiation_type           ?  # Put here the name of the beam-line and site ",
        "_diffrn_radiation_wavelength           1.59400"},
       {}},
      {2, 0, 0, 0, {"_diffrn_radiation_type           'X-ray' "}, {"_diffrn_radiation_wavelength           1.59400"}},
      {4, 0, 0, 0,
       {"_diffrn_radiation_type           'Electrons' ", "_diffrn_radiation_wavelength           1.59400"}, {}},
      {0, 0, 0, 1,
       {"# 6. CRYSTAL DATA", "_computing_data_reduction            'PILVORE (MURV-v.1)'",
        "_refine_ls_number_reflns             ?"},
       {"# 6. POWDER SPECIMEN AND CRYSTAL DATA", "_pd_proc_ls_prof_R_factor                5.1200"}},
  };
  for (const Case& c : cases) {
    // Packs the case into one number for the failure message: {1, 1, 0, 0} shows as 1100 and the
    // synchrotron case {0, 0, 3, 0} as 30.
    SCOPED_TRACE(c.jtyp * 1000 + c.uni * 100 + c.ilo * 10 + c.cry);
    // The settings of the case before would otherwise remain. The overrides have to come after
    // four_phases(), which sets Jtyp of phase 1 to 1 again.
    kv::reset_program_state();
    base();
    four_phases();
    kv::php(1, 1).Jtyp = c.jtyp;
    kv::pat(1).Uni = c.uni;
    kv::pat(1).Ilo = c.ilo;
    kv::pat(1).Two_Theta_Bank = 145.0f;
    kv::runc().Cry = c.cry;
    auto& coef = kv::model().Species.Sp_Coef;
    // Nine different coefficients, 0.5 to 4.5, so that a swapped or dropped one changes the rows
    // checked below.
    for (int32_t k = 1; k <= 9; ++k) coef(k, 1, 1) = 0.5f * float(k);
    kv::model().Species.Sp_Dfp(1, 1) = 0.3f;
    kv::model().Species.Sp_Dfpp(1, 1) = 0.9f;
    kv::Write_Structure_Cif("job.cif", 1, 1);
    const std::vector<std::string> v = written("job.cif");
    for (const std::string& l : c.present) EXPECT_NE(std::find(v.begin(), v.end(), l), v.end()) << l;
    for (const std::string& l : c.absent) EXPECT_EQ(std::find(v.begin(), v.end(), l), v.end()) << l;
    // Both cases with Jtyp 0 check the first species, FE. It takes three lines: six coefficients,
    // then the other three with the two dispersion terms 0.3 and 0.9, then the source of the
    // table.
    if (c.jtyp == 0) {
      auto r = std::find(v.begin(), v.end(), "    _atom_type_scat_source          ");
      ASSERT_NE(r, v.end());
      EXPECT_EQ(*(r + 1), "FE     0.50000   1.00000   1.50000   2.00000   2.50000   3.00000");
      EXPECT_EQ(*(r + 2), "       3.50000   4.00000   4.50000   0.30000   0.90000");
      EXPECT_EQ(*(r + 3), " International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5");
    }
  }
}

// Hexagonal axes: b shows a's value and sigma even when refined on its own, angles no sigma.
TEST_F(StructureCifTest, Hexagonal_Cell_Repeats_A_And_Drops_Angle_Sigmas) {
  species({{"ZN", 0.568f}});
  set_phase(1, {"ZnO", "P 63 m c", {3.25f, 3.25f, 5.2f, 90, 90, 120}, ""});
  phase_stats(1, 12, 1.0f, 10);
  auto& num = kv::params().Phase_Numbers;
  // b gets a number and a value of its own, 3.2511(7), so that the report can show a's 3.2498(2)
  // in its place only by following the cell's symmetry. The refined angle 120.01 must likewise
  // give way to the plain 120.00000.
  num(1, kv::PS_Cell_A, 1) = 1, num(1, kv::PS_Cell_B, 1) = 2, num(1, kv::PS_Cell_F, 1) = 3;
  parameter(1, 3.2498f, 0.00021f);
  parameter(2, 3.2511f, 0.0007f);
  parameter(3, 120.01f, 0.02f);
  atom(1, {"Zn", "ZN", {1.0f / 3, 2.0f / 3, 0}}, 1, 2, 0.5f, 1.0f / 6);
  kv::Write_Structure_Cif("zno.cif", 1, 1);
  const std::vector<std::string> v = written("zno.cif");
  auto a = std::find_if(v.begin(), v.end(), [](const std::string& l) { return l.rfind("_cell_length_a", 0) == 0; });
  ASSERT_LE(a + 6, v.end());
  const std::vector<std::string> cell(a, a + 6);
  EXPECT_EQ(cell, (std::vector<std::string>{"_cell_length_a                       3.2498(2)",
                                            "_cell_length_b                       3.2498(2)",
                                            "_cell_length_c                       5.20000",
                                            "_cell_angle_alpha                    90.00000",
                                            "_cell_angle_beta                     90.00000",
                                            "_cell_angle_gamma                    120.00000"}));
  // The only species was listed; the loop is there once.
  EXPECT_EQ(std::count(v.begin(), v.end(), "    _atom_type_symbol               "), 1);
}

// A file that cannot be created stops the run with the file's name.
TEST_F(StructureCifTest, Unwritable_File_Stops_And_Keeps_Old_File) {
  four_phases();
  // The stop reaches the test as an exception, and the message with the file name is already in
  // the captured lines by then. The writer must not create the missing directory either.
  EXPECT_THROW(kv::Write_Structure_Cif("no_such_dir/job.cif", 4, 1), fio::ProgramStop);
  const auto l = lines();
  EXPECT_NE(std::find(l.begin(), l.end(), " => Error opening file: no_such_dir/job.cif"), l.end());
  EXPECT_FALSE(std::filesystem::exists("no_such_dir"));
  // The file is also rewritten when the run still holds it open on a unit.
  fio::UnitTable& units = kv::front().Units;
  // Unit 44 holds the file open with unfinished text in it. Afterwards the unit must be gone from
  // the table, and the file must begin with the report's row of "#" rather than with "partial".
  ASSERT_TRUE(units.open(44, "job.cif", fio::OpenMode::Replace).ok());
  units.find(44)->out() << "partial\n";
  kv::Write_Structure_Cif("job.cif", 4, 1);
  EXPECT_EQ(units.find(44), nullptr);
  EXPECT_EQ(kv_test::read_text("job.cif").substr(0, 6), std::string(6, '#'));
}

// Block names hold every character CIF takes in one, each blank, control character and
// character outside ASCII (one "_" for each, however long in UTF-8) replaced, and at most 75
// characters with "data_", the suffix kept.
TEST(CifBlockNames, OnlyWhatCifRefusesIsReplaced) {
  // The suffix counts towards the limit: 75 less the five of "data_" and the four of "_dis" leaves
  // 66 of the 80 x's.
  struct Case {
    std::string code, suffix, name;
  } codes[] = {
      {"sub bé/pbso4n", "", "sub_b_/pbso4n"},
      {"sub bé/pbso4_1", "_dis", "sub_b_/pbso4_1_dis"},
      {"a\tb\xC3", "_2", "a_b__2"},  // a tab; a lone lead byte
      {std::string(80, 'x'), "_dis", std::string(66, 'x') + "_dis"},
  };
  for (const Case& c : codes) EXPECT_EQ(kv::cif::block_code(c.code, c.suffix), c.name) << c.code;
  // block_name keeps 30 characters of the phase name. Leading blanks become "_" each while
  // trailing ones are dropped, so a name of blanks leaves the bare "data_"; in the second case two
  // blanks and the one non-ASCII letter give three "_" after that of "data_".
  struct Phase {
    std::string name, block;
  } phases[] = {
      {"Fe2O3 #1 'hem' [R-3c];$", "data_Fe2O3_#1_'hem'_[R-3c];$"},
      {"  Ökermanit ", "data____kermanit"},
      {"Spinel-like cubic test phase A, the second", "data_Spinel-like_cubic_test_phase_A"},
      {"   ", "data_"},
  };
  for (const Phase& p : phases) EXPECT_EQ(kv::cif::block_name(p.name), p.block) << p.name;
}

}  // namespace
