// The largest control file (tools/gen_pcr_large_fixture.py: 16 phases, 830 atoms, two
// patterns) read through the real phase readers and written by the real phase writer: it
// comes back byte for byte, and the written file reads again to the same model and bytes. The
// benchmark of reading and writing (bench/engine_pcr_bench.cpp) uses this file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_pcr_model_support.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/control_file/kv_pcr_writer.h"

namespace {

class PcrLargeFile : public kv_test::PcrTest {
 protected:
  void SetUp() override {
    PcrTest::SetUp();
    kv::bind_phase_readers(kv::pcr_phase_readers());
    make_files({"cw.dat", "xr.dat"});
  }
  // Reads the text, writes the control file (Pcr 2: job.new) and returns what was written.
  std::string read_and_write(const std::string& text) {
    EXPECT_TRUE(read(text)) << testing::PrintToString(kv_test::error_lines());
    EXPECT_TRUE(kv::Write_New_Pcr(5, 1)) << testing::PrintToString(kv_test::error_lines());
    return kv_test::read_text("job.new");
  }
};

TEST_F(PcrLargeFile, SixteenPhasesOf830AtomsComeBackByteForByte) {
  const std::string f0 = kv_test::fixture("rt_large.pcr");
  const std::string f1 = read_and_write(f0);
  ASSERT_EQ(kv::runc().Nph, kv::NPHT);
  int32_t atoms = 0;
  for (int32_t k = 1; k <= kv::NPHT; ++k) atoms += kv::ph(k).Nat;
  EXPECT_EQ(atoms, kv::NATS);
  EXPECT_EQ(kv::atom(kv::NATS).Atom_Label.trimmed(), "N51");
  kv_test::expect_same_lines(f1, f0, "F1 against F0");
  const kv_test::WholeModel m1 = kv_test::WholeModel::take();
  EXPECT_EQ(read_and_write(f1), f1);
  kv_test::expect_same_whole_model(kv_test::WholeModel::take(), m1);
}

}  // namespace
