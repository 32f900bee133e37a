// The largest control file (tools/gen_pcr_large_fixture.py: 16 phases, 830 atoms, two
// patterns) read through the real phase readers and written by the real phase writer: it
// comes back byte for byte, and the written file reads again to the same bytes. The
// benchmark of reading and writing (bench/engine_pcr_bench.cpp) uses this file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_pcr_test_support.h"
#include "refinement/kv_limits.h"
#include "refinement/kv_model.h"
#include "refinement/kv_phase_reader.h"
#include "refinement/kv_pcr_writer.h"

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> v;
  std::size_t b = 0;
  for (std::size_t e; (e = text.find('\n', b)) != std::string::npos; b = e + 1) v.push_back(text.substr(b, e - b));
  return v;
}

class Pcr_Large_File : public kv_test::Pcr_Test {
 protected:
  void SetUp() override {
    Pcr_Test::SetUp();
    kv::Bind_Phase_Readers(kv::pcr_phase_readers());
    make_files({"cw.dat", "xr.dat"});
  }
  // Reads the text, writes the control file (Pcr 2: job.new) and returns what was written.
  std::string read_and_write(const std::string& text) {
    EXPECT_TRUE(read(text)) << testing::PrintToString(kv_test::error_lines());
    EXPECT_TRUE(kv::Write_New_Pcr(5, 1)) << testing::PrintToString(kv_test::error_lines());
    return kv_test::read_text("job.new");
  }
};

TEST_F(Pcr_Large_File, SixteenPhasesOf830AtomsComeBackByteForByte) {
  const std::string f0 = kv_test::fixture("rt_large.pcr");
  const std::string f1 = read_and_write(f0);
  ASSERT_EQ(kv::runc().Nph, kv::NPHT);
  int32_t atoms = 0;
  for (int32_t k = 1; k <= kv::NPHT; ++k) atoms += kv::ph(k).Nat;
  EXPECT_EQ(atoms, kv::NATS);
  EXPECT_EQ(kv::atom(kv::NATS).Atom_Label.trimmed(), "N51");
  const std::vector<std::string> a = split_lines(f1), b = split_lines(f0);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "line " << i + 1;
  EXPECT_EQ(read_and_write(f1), f1);
}

}  // namespace
