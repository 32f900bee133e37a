// The two output files of whole calculation jobs against the files gfortran writes from the
// layouts (tools/gen_selvora_run_goldens.py computes every number in single precision apart
// from the C++ code): a neutron and an X-ray strontium titanate job with their reflection
// lists, and a displaced supercell of a triclinic job under a fixed seed. Each job is read
// from its job file and calculated as the Pattern Calculation command does it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "murvlib/murv_messages.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"
#include "pattern_calculator/selvora.h"
#include "runtime/state_registry.h"

namespace {

namespace fs = std::filesystem;
using namespace selvora;

class SelvoraGoldens : public ::testing::Test {
 protected:
  void SetUp() override { fio::reset_states(fio::State_Scope::Library); }
  murv_test::ScratchDir dir{"selvora_goldens", true};
  murv::RecordingMessages boxes;
  murv::ScopedMessageBinding binding{boxes};
};

// Line by line, so that a difference names its line.
void expect_same_text(const std::string& got, const std::string& golden, const std::string& what) {
  const std::vector<std::string> g = murv_test::lines(got), w = murv_test::lines(golden);
  for (std::size_t i = 0; i < std::min(g.size(), w.size()); ++i)
    if (g[i] != w[i]) {
      ADD_FAILURE() << what << " line " << i + 1 << "\n  got: [" << g[i] << "]\n want: [" << w[i] << "]";
      return;
    }
  EXPECT_EQ(g.size(), w.size()) << what;
  EXPECT_EQ(got, golden) << what;  // the line ends too
}

TEST_F(SelvoraGoldens, PatternFileAndListingOfWholeJobs) {
  struct Case {
    const char* code;
    std::optional<std::vector<int32_t>> seed;
  };
  const Case cases[] = {{"srtio3_neutrons", std::nullopt}, {"srtio3_xrays", std::nullopt},
                        {"supercell", std::vector<int32_t>{7, 9}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string code = c.code;
    fs::copy_file(murv_test::data_path("selvora_" + code + ".cfl"), code + ".cfl",
                  fs::copy_options::overwrite_existing);
    Selvora_State st;
    st.Job_File_Name = code + ".cfl";
    st.Job_Code = code;
    Read_Job_File(st);
    ASSERT_EQ(st.Command_State, command_state::ok) << (boxes.boxes.empty() ? "" : boxes.boxes[0].message);
    st.Random_Seed = c.seed;
    Calc_Powder_Pattern(st);
    ASSERT_EQ(st.Command_State, command_state::ok) << (boxes.boxes.empty() ? "" : boxes.boxes[0].message);
    const std::string pattern = dir.read(std::string(st.Output_Data_File.trimmed()));
    const std::string listing = dir.read(code + ".powder");
    expect_same_text(pattern, murv_test::read_test_data("selvora_" + code + ".dat"), code + " pattern file");
    expect_same_text(listing, murv_test::read_test_data("selvora_" + code + ".powder"), code + " listing");
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
