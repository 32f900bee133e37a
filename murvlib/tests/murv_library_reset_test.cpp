// reset_all puts every module of the library back to its start-up state: each module's state
// is changed, then one call must restore all of them (a module missing from reset_all fails).
#include <gtest/gtest.h>

#include <array>

#include "murvlib/murv_library.h"

using namespace murv;

TEST(LibraryReset, EveryModuleStartsClean) {
  const float first_draw = (reset_all(), random_number());

  set_epsg(0.5f);
  err_mathgen.set("x");
  set_eps(0.25f);
  math_3d_state.error.set("x");
  string_utilities_state.string_error.set("x");
  string_utilities_state.findfmt_error_code = 9;
  string_utilities_state.findfmt_line_number = 4;
  random_seed_put(std::array<int32_t, 2>{77, 88});
  spherical_functions_state.error.set("x");
  crys_error.set("x");
  set_spgr_info();
  set_system_equiv();
  symmetry_tables_state.tables_error.set("x");
  crystallographic_symmetry_state.symmetry_error.set("x");
  crystallographic_symmetry_state.current_lattice.points = 4;
  crystallographic_symmetry_state.current_hexagonal_axes = true;
  crystallographic_symmetry_state.sense_point = Vec3f{1, 2, 3};
  err_atoms.set("x");
  err_geom.set("x");
  messages_state.answer_char = 'Y';
  tof_profiles_state.tof_lorentzian_on = true;
  prof_finger_state.gl_tables_ready = true;
  err_refl.set("x");
  reflections_utilities_state.ref_cond_ready = true;
  pattern_error.set("x");
  pattern_files_state.socabim_separator = ';';
  Fill_Element_Table();
  err_maps.set("x");
  optimization_lsq_state.lsq_err = true;
  err_molec.set("x");
  numor_error.set("x");
  numor_data_state.search_year = 11;
  err_bvs.set("x");
  Fill_Bvs_Parameter_Table();
  Set_Frame_Codes(100.0f, 1.0f, 1.0f, 32, 32, 2);

  reset_all();

  EXPECT_EQ(epsg, epsg_default);
  EXPECT_FALSE(err_mathgen.failed);
  EXPECT_EQ(eps3d, 1e-5f);
  EXPECT_FALSE(math_3d_state.error.failed);
  EXPECT_FALSE(string_utilities_state.string_error.failed);
  EXPECT_EQ(string_utilities_state.findfmt_error_code, 0);
  EXPECT_EQ(string_utilities_state.findfmt_line_number, 0);
  EXPECT_EQ(random_number(), first_draw);
  EXPECT_FALSE(spherical_functions_state.error.failed);
  EXPECT_FALSE(crys_error.failed);
  EXPECT_FALSE(symmetry_tables_state.spgr_info);
  EXPECT_FALSE(symmetry_tables_state.setting_equiv);
  EXPECT_FALSE(symmetry_tables_state.tables_error.failed);
  EXPECT_FALSE(crystallographic_symmetry_state.symmetry_error.failed);
  EXPECT_EQ(crystallographic_symmetry_state.current_lattice.points, 1);
  EXPECT_FALSE(crystallographic_symmetry_state.current_hexagonal_axes);
  EXPECT_EQ(crystallographic_symmetry_state.sense_point, Vec3f{});
  EXPECT_FALSE(err_atoms.failed);
  EXPECT_FALSE(err_geom.failed);
  EXPECT_EQ(messages_state.answer_char, ' ');
  EXPECT_FALSE(tof_profiles_state.tof_lorentzian_on);
  EXPECT_FALSE(prof_finger_state.gl_tables_ready);
  EXPECT_FALSE(err_refl.failed);
  EXPECT_FALSE(reflections_utilities_state.ref_cond_ready);
  EXPECT_FALSE(pattern_error.failed);
  EXPECT_EQ(pattern_files_state.socabim_separator, ' ');
  EXPECT_FALSE(scattering_tables_state.Element_Table.allocated());
  EXPECT_FALSE(err_maps.failed);
  EXPECT_FALSE(optimization_lsq_state.lsq_err);
  EXPECT_FALSE(err_molec.failed);
  EXPECT_FALSE(Detector_Frame.frame_set);
  EXPECT_EQ(Detector_Frame.dist, 0.0f);
  EXPECT_FALSE(numor_error.failed);
  EXPECT_EQ(numor_data_state.search_year, 0);
  EXPECT_FALSE(err_bvs.failed);
  EXPECT_FALSE(bond_valence_state.Bvs_Table.allocated());
}
