// The resolution reader as the control-file reader runs it: a time-of-flight and an energy
// pattern whose resolution files give the bank angle, conversion, range, wavelengths and
// monochromator angle, which the patterns take by the reader's rules; and a damaged file,
// whose message ends the reading.
#include <gtest/gtest.h>

#include "kv_pcr_test_support.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/data/kv_resolution.h"
#include "refinement/setup/kv_build_stages.h"
#include "refinement/state/kv_data.h"

namespace {

class IrfInControlFile : public kv_test::PcrTest {
 protected:
  void SetUp() override {
    PcrTest::SetUp();
    kv::bind_phase_readers(kv::pcr_phase_readers());
    kv::bind_resolution_reader();
    make_files({"tof.dat", "ed.xy"});
  }
};

TEST_F(IrfInControlFile, PatternsTakeTheFilesValues) {
  kv_test::write_text("tof.irf", "TOF bank\nTWOTH 150.0\nD2TOF 6200.0\nTOFRG 900.0 2.0 21000.0\nSIGMA 1 2 3\nEND\n");
  kv_test::write_text("ed.irf", "ED detector\nWAVE 0.5 0.6 0.3\nCTHM 0.7\nS2ENRG 0.1 0.2 0.3\n1 2 3 4 5 6\n");
  ASSERT_TRUE(read(kv_test::fixture("hand_tof_energy.pcr"))) << testing::PrintToString(kv_test::error_lines())
                                                            << kv::Run_Message();
  const kv::Data_State& d = kv::data();
  const kv::Pattern_Controls& tof = kv::pat(1);
  const kv::Pattern_Controls& ed = kv::pat(2);
  EXPECT_EQ(d.Dtt1_i(1), 6200.0f);
  EXPECT_EQ(d.Sig0_i(1), 3.0f);
  EXPECT_EQ(tof.Two_Theta_Bank, 150.0f) << "Res 6 takes the file's bank angle";
  EXPECT_EQ(tof.Npr, 10);
  // The range: the larger of the control file's values and the file's.
  EXPECT_EQ(tof.Thmin, 1000.0f);
  EXPECT_EQ(tof.Step, 2.5f);
  EXPECT_EQ(tof.Thmax, 21000.0f);
  EXPECT_EQ(d.Tof_Min(1), 900.0f);
  EXPECT_EQ(ed.Lambda_Pair(1), 0.5f) << "the file's wavelengths, not the pattern line's";
  EXPECT_EQ(ed.Lambda_Pair(2), 0.6f);
  EXPECT_EQ(ed.Lambda_Weight(2), 0.3f);
  EXPECT_EQ(ed.Cthm, 0.7f);
  EXPECT_EQ(d.Dtt1_i(2), 0.1f);
  EXPECT_EQ(d.Zero_i(2), 0.3f);
  EXPECT_EQ(d.U_inst(1, 2), 1.0f);
  EXPECT_EQ(d.Irf_Title(1).trimmed(), "TOF bank");
  EXPECT_EQ(d.Irf_Title(2).trimmed(), "ED detector");
  EXPECT_EQ(kv::front().Units.find(13), nullptr);
}

TEST_F(IrfInControlFile, ADamagedFileEndsTheReading) {
  kv_test::write_text("tof.irf", "TOF bank\nEND\n");
  kv_test::write_text("ed.irf", "ED detector\nCTHM 0.7\n1 2 3\n");
  EXPECT_FALSE(read(kv_test::fixture("hand_tof_energy.pcr")));
  EXPECT_EQ(kv::Run_Message(),
            "Error reading Instrumental Resolution File: ed.irf (pattern  2), line 3: no line of six parameters U, V, W, "
            "X, Y, Z");
  EXPECT_EQ(kv::front().Units.find(13), nullptr);
}

}  // namespace
