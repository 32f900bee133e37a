// The binding kv2k and wkv2k make (bind_engine_stages after reset_program_state): every member
// of every stage and link table of the engine is bound, the services that once had stand-ins
// answer from the run's own state, and every table is in the state registry, so that a reset
// puts the program's tables back as it starts.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_irf_widths.h"
#include "refinement/integrated/kv_laue.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/listings/kv_end_of_run.h"
#include "refinement/listings/kv_listing_state.h"
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/search/kv_searches.h"
#include "refinement/setup/kv_build_stages.h"
#include "refinement/setup/kv_conditions.h"
#include "refinement/setup/kv_final_setup.h"
#include "refinement/setup/kv_profile_setup.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_search.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/state/kv_state.h"
#include "refinement/tests/kv_table_members.h"
#include "refinement/tests/kv_test_support.h"
#include "runtime/state_registry.h"

namespace {

template <class M>
bool bound(const M& m) {
  if constexpr (std::is_pointer_v<M>) return m != nullptr;
  else return static_cast<bool>(m);
}

std::string type_name(const std::type_info& t) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  return status == 0 ? d.get() : t.name();
}

// The members of table t that are empty, as "Table #index (type)", less those at the
// addresses in optional.
template <class T>
std::vector<std::string> empty_members(T& t, const std::set<const void*>& optional = {}) {
  std::vector<std::string> out;
  int32_t index = 0;
  kv_test::for_each_member(t, [&](auto& m) {
    ++index;
    if (!bound(m) && !optional.count(&m))
      out.push_back(type_name(typeid(T)) + " #" + std::to_string(index) + " (" + type_name(typeid(m)) + ")");
  });
  return out;
}

class EngineBinding : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::bind_engine_stages();
  }
};

TEST_F(EngineBinding, EveryMemberOfEveryTableIsBound) {
  std::vector<std::string> empty;
  auto add = [&](std::vector<std::string> e) { empty.insert(empty.end(), e.begin(), e.end()); };
  // The windowed front end binds the sequential mode of its menu (bind_gui_parts); kv2k runs
  // its sequential mode from its own main and never reaches this stage.
  add(empty_members(kv::stages(), {&kv::stages().Sequential_Mode}));
  add(empty_members(kv::setup_stages()));
  add(empty_members(kv::cycle_links()));
  add(empty_members(kv::listing_links()));
  add(empty_members(kv::end_of_run_links()));
  add(empty_members(kv::final_setup_services()));
  add(empty_members(kv::profile_setup_services()));
  add(empty_members(kv::reflection_services()));
  add(empty_members(kv::laue_services()));
  add(empty_members(kv::sxtal_listing_links()));
  add(empty_members(kv::pcr_phase_readers()));
  add(empty_members(kv::kernel_table()));
  add(empty_members(kv::search_services()));
  add(empty_members(kv::anneal_outputs()));
  add(empty_members(kv::species_services()));
  add(empty_members(kv::form_factor_services()));
  EXPECT_TRUE(empty.empty()) << ::testing::PrintToString(empty);
  EXPECT_TRUE(kv::pattern_irf_reader());
  EXPECT_TRUE(kv::pcr_phase_block_writer());
  // The walk reaches the last member of the largest table, and the first of the stages.
  kv::EndOfRunLinks writers = kv::end_of_run_links();
  writers.Write_Phase_Contributions = nullptr;
  EXPECT_EQ(empty_members(writers).size(), 1u);
  kv::RunStages st = kv::stages();
  st.Read_Pcr_File = nullptr;
  EXPECT_EQ(empty_members(st, {&st.Sequential_Mode}),
            (std::vector<std::string>{"kv::RunStages #1 (std::function<void (std::optional<int>)>)"}));
}

// The width service that gave no widths whatever the run held now reads the resolution
// file's widths.
TEST_F(EngineBinding, ReflectionServicesAnswerFromTheRun) {
  const kv::ReflectionServices& s = kv::reflection_services();
  kv::Dimensions& d = kv::dims();
  d.MaxREFLX = 4, d.MaxPOINT = 10, d.MaxPARAM = 4, d.MaxOVERL = 4, d.npatt = 1;
  kv::Allocate_Refinement_Arrays();
  kv::pat(1).Res = 1;
  kv::data().U_inst(1, 1) = 0.5f;
  kv::data().W_inst(1, 1) = 0.25f;
  kv::data().Y_inst(1, 1) = 0.1f;
  s.Irf_Reflection_Widths(1, 1, 2, 60.0f, 1.0f / 3.0f, 0.57735f, 0.8660254f);  // 2theta 60
  EXPECT_FLOAT_EQ(kv::arrays().GGI(2, 1), 0.5f / 3.0f + 0.25f);
  EXPECT_FLOAT_EQ(kv::arrays().CCI(2, 1), 0.1f / 0.8660254f);
}

// A test's own table is put back by the reset a program starts with: the stage tables come
// back empty (the front end binds them), the service tables with their modules' routines.
TEST_F(EngineBinding, TheResetOfTheProgramPutsEveryTableBack) {
  kv::reflection_services().Pv_Fwhm_Eta = [](float, float, float& h, float& eta) { h = eta = 5.0f; };
  kv::reset_program_state();
  EXPECT_FALSE(kv::stages().Simulated_Annealing);
  EXPECT_FALSE(kv::cycle_links().Calc_Profile_Tof);
  EXPECT_FALSE(kv::end_of_run_links().Write_Prf_File);
  EXPECT_FALSE(kv::setup_stages().final_checks);
  EXPECT_FALSE(kv::pattern_irf_reader());
  float h = 0.0f, eta = 0.0f;
  kv::reflection_services().Pv_Fwhm_Eta(0.1f, 0.0f, h, eta);  // the Gaussian width alone
  EXPECT_NEAR(h, 0.1f, 1e-5f);
  EXPECT_TRUE(empty_members(kv::profile_setup_services()).empty());
  std::set<std::string> names;
  for (const fio::State_Entry& e : fio::registered_states()) names.insert(e.name);
  for (const char* table :
       {"kv::stages", "kv::setup_stages", "kv::cycle_links", "kv::listing_links", "kv::end_of_run_links",
        "kv::final_setup_services", "kv::profile_setup_services", "kv::reflection_services", "kv::laue_services",
        "kv::sxtal_listing_links", "kv::pcr_phase_readers", "kv::pcr_phase_block_writer", "kv::kernel_table",
        "kv::search_services", "kv::anneal_outputs", "kv::species_services", "kv::form_factor_services",
        "kv::pattern_irf_reader", "kv::pcr_reading_defaults"})
    EXPECT_TRUE(names.count(table)) << table;
}

}  // namespace
