// reset_all puts every module of the library back to its start-up state: each module's state
// is changed, then one call must restore all of them (a module missing from reset_all fails).
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_library.h"
#include "runtime/state_registry.h"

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
  numor_data_state.Search_Year = 11;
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
  EXPECT_EQ(numor_data_state.Search_Year, 0);
  EXPECT_FALSE(err_bvs.failed);
  EXPECT_FALSE(bond_valence_state.Bvs_Table.allocated());
}

// The registry is what reset_all walks: every module state the library defines must be in it.
// The states are found in the sources by their definition lines, so a module added without
// registering its state fails here instead of keeping stale flags across runs.
namespace {

// Names of the module states that a source text defines ("inline X_State x_state;" in a
// header, "X_State x_state;" in a source file).
std::vector<std::string> defined_states(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::string s = line.rfind("inline ", 0) == 0 ? line.substr(7) : line;
    const std::size_t blank = s.find(' ');
    if (blank == std::string::npos || s.empty() || !std::isupper(static_cast<unsigned char>(s[0]))) continue;
    const std::string type = s.substr(0, blank), name = s.substr(blank + 1);
    if (type.size() < 7 || type.compare(type.size() - 6, 6, "_State") != 0) continue;
    if (name.size() < 8 || name.compare(name.size() - 7, 7, "_state;") != 0) continue;
    if (name.find_first_of(" (){}=") != std::string::npos) continue;
    out.push_back(name.substr(0, name.size() - 1));
  }
  return out;
}

std::vector<std::string> unregistered(const std::vector<std::string>& states) {
  std::vector<std::string> missing;
  for (const std::string& s : states) {
    bool found = false;
    for (const fio::State_Entry& e : fio::registered_states())
      found = found || (e.scope == fio::State_Scope::Library && s == e.name);
    if (!found) missing.push_back(s);
  }
  return missing;
}

std::vector<std::string> library_states() {
  namespace fs = std::filesystem;
  std::vector<std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(KV_SOURCE_DIR) / "murvlib")) {
    const std::string p = e.path().string();
    if (!e.is_regular_file() || p.find("/tests/") != std::string::npos) continue;
    if (e.path().extension() != ".h" && e.path().extension() != ".cpp") continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    for (std::string& s : defined_states(text.str())) all.push_back(std::move(s));
  }
  return all;
}

struct Probe_State {
  bool dirty = false;
  void reset() { dirty = false; }
};
Probe_State probe_state;

}  // namespace

TEST(LibraryReset, EveryModuleStateIsRegistered) {
  // The states defined in source files register there: touch each so that its file is linked.
  (void)&random_deviates_state, (void)&scattering_tables_state, (void)&spherical_functions_state;
  (void)&prof_finger_state, (void)&tof_profiles_state, (void)&math_3d_state;
  const std::vector<std::string> states = library_states();
  EXPECT_GE(states.size(), 23u);
  EXPECT_EQ(unregistered(states), std::vector<std::string>{});
}

TEST(LibraryReset, AStateLeftOutOfTheRegistryIsFound) {
  // A test-only state defined as a module defines its state, and not registered.
  const std::vector<std::string> states = defined_states("struct Probe_State {};\ninline Probe_State probe_state;\n");
  ASSERT_EQ(states, std::vector<std::string>{"probe_state"});
  EXPECT_EQ(unregistered(states), states);
  probe_state.dirty = true;
  reset_all();
  EXPECT_TRUE(probe_state.dirty);  // nothing reaches it

  static const fio::Registered_State registration{"probe_state", fio::State_Scope::Library,
                                                  [] { probe_state.reset(); }};
  EXPECT_EQ(unregistered(states), std::vector<std::string>{});
  reset_all();
  EXPECT_FALSE(probe_state.dirty);
}

TEST(LibraryReset, AFailedStructureReadIsCleared) {
  File_Lines lines;
  Load_File_Lines("no-such-structure-file.cfl", lines);
  ASSERT_TRUE(err_strfile.failed);
  reset_all();
  EXPECT_FALSE(err_strfile.failed);
}
