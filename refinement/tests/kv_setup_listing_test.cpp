// Whole set-ups of hand-made control files, read by the control-file reader and prepared by
// Conditions_Of_Run (the phase loop left to its stand-ins): the .out, .sum, .sym and .rpa texts
// against the layouts tools/gen_setup_listing_fixtures.py wrote through gfortran: a real neutron
// pattern (PbSO4), X-ray with corrections and variances, time of flight (Fourier background; Npr
// 10 with a Res 5 resolution file beside an energy-dispersive pattern), two neutron banks of one
// data file, Laue spectrum/absorption/efficiency models, and runs of Cry 1, 2 and 3.
// With KV_KEEP_LISTING set to a folder, a listing that differs from its golden is kept there.
#include <filesystem>

#include "kv_setup_test_support.h"
#include "murvlib/tests/test_support.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/data/kv_resolution.h"
#include "refinement/setup/kv_build_stages.h"

namespace kv_test {
namespace {

namespace fs = std::filesystem;

class ListingTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    kv::bind_resolution_reader();
  }
  // Reads the fixture control file as job.pcr and runs the set-up with the listing files open.
  void set_up_job(const std::string& pcr_name) {
    kv::front().File_Code(0) = "job";
    write_text("job.pcr", read_text(murv_test::data_path("pcr/" + pcr_name)));
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "job.out", fio::OpenMode::Replace).ok());
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Summary, "job.sum", fio::OpenMode::Replace).ok());
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Pcr, "job.pcr", fio::OpenMode::Old).ok());
    kv::Read_Pcr_File(std::nullopt);
    kv::front().Units.close(kv::Unit_Pcr);
    ASSERT_EQ(murv::findfmt_error_code, 0) << (error_lines().empty() ? "" : error_lines()[0]);
    ASSERT_FALSE(kv::Run_Failed()) << kv::Run_Message();
    kv::run().Date_Line = "    Date: 28/12/2026  Time: 03:00:00.000";
    kv::Conditions_Of_Run();
    kv::close_run_units();
  }
  // The file written by the set-up against its golden text.
  static void expect_golden(const std::string& file, const std::string& golden) {
    const std::string want = read_text(murv_test::data_path("setup_golden/" + golden));
    const std::vector<std::string> got_lines = split_lines(read_text(file)), want_lines = split_lines(want);
    for (std::size_t i = 0; i < std::max(got_lines.size(), want_lines.size()); ++i) {
      const std::string g = i < got_lines.size() ? got_lines[i] : "<none>";
      const std::string w = i < want_lines.size() ? want_lines[i] : "<none>";
      if (g != w) {
        if (const char* keep = std::getenv("KV_KEEP_LISTING")) write_text(
            std::string(keep) + "/" + golden, read_text(file));
        ADD_FAILURE() << file << " line " << i + 1 << "\n got: [" << g << "]\nwant: [" << w << "]";
        return;
      }
    }
    EXPECT_EQ(read_text(file), want) << file;
  }
  EnvVar no_dimension_dir_{"KORVALIN", nullptr};
};

TEST_F(ListingTest, RealNeutronPatternOfPbso4) {
  fs::copy_file(murv_test::data_path("real_patterns/pbso4_neutron.dat"), "pat1.dat",
                fs::copy_options::overwrite_existing);
  kv::front().File_Code(1) = "pat1";
  set_up_job("setup_pbso4.pcr");
  EXPECT_EQ(kv::data().NPTS(1), 2920);
  EXPECT_FLOAT_EQ(kv::pat(1).Thmax, 155.95f);
  EXPECT_EQ(kv::setup().Anom_Col(1), 0);
  // Linear background through the six points, held beyond the last one.
  EXPECT_FLOAT_EQ(kv::arrays().BK(1, 1), 210.0f);
  EXPECT_NEAR(kv::arrays().BK(401, 1), 200.0f, 1e-3f);  // 2theta = 30
  EXPECT_NEAR(kv::arrays().BK(2920, 1), 170.0f, 1e-3f);
  const std::vector<std::string> out = split_lines(read_text("job.out"));
  EXPECT_TRUE(
      contains(
          out, "     2Thmin:      10.000000  2Thmax:     155.949997  Step:       0.050000  No. of points:   2920"));
  EXPECT_TRUE(contains(out, " => Background height fixed to      210.00 at point (in excluded region):        10.00"));
  expect_golden("job.out", "pbso4.out");
  expect_golden("job.sum", "pbso4.sum");
  expect_golden("job.sym", "pbso4.sym");
  expect_golden("job.rpa", "pbso4.rpa");
}

TEST_F(ListingTest, XrayPatternWithCorrectionFiles) {
  for (const auto& [from, to] : {std::pair<const char*, const char*>{"setup_xray.dat", "pat1.dat"},
                                 {"setup_xray.cor", "job.cor"},
                                 {"setup_xray.wgt", "pat1.wgt"}})
    write_text(to, read_text(murv_test::data_path(from)));
  kv::front().File_Code(1) = "pat1";
  set_up_job("setup_xray.pcr");
  EXPECT_EQ(kv::setup().Anom_Col(1), 3);
  EXPECT_EQ(kv::setup().Xray_Flag(1), 1);
  EXPECT_EQ(kv::model().Species.Sp_Name(1, 1).trim(), "fe");
  // Corrected intensity and variance of the first point (y 1000 at 10 degrees): corr = 1.02,
  // vc = 0.01^2 + (0.0005 * 10)^2; then the curve's 2.0^2 at 10 degrees times 0.5 is taken off.
  const double corr = 1.0 + 0.002 * 10.0, vc = 1e-4 + 25e-6;
  EXPECT_NEAR(kv::arrays().Y(1, 1), 1000.0 / corr, 1e-3);
  EXPECT_NEAR(kv::arrays().VAR(1, 1), 1000.0 / (corr * corr) + vc / 1000.0 - 0.5 * 4.0, 1e-3);
  expect_golden("job.out", "xray.out");
  expect_golden("job.sum", "xray.sum");
  EXPECT_FALSE(fs::exists("job.rpa"));
}

TEST_F(ListingTest, TimeOfFlightPatternWithFourierFilteredBackground) {
  write_text("pat1.dat", read_text(murv_test::data_path("setup_tof.xy")));
  write_text("pat1.bac", read_text(murv_test::data_path("setup_tof.bac")));
  kv::front().File_Code(1) = "pat1";
  set_up_job("setup_tof.pcr");
  EXPECT_EQ(kv::pat(1).Ppl, 2);
  EXPECT_EQ(kv::data().CONST_STEP(1), 0);
  EXPECT_FLOAT_EQ(kv::arrays().BK(1, 1), 400.0f);  // the background file as read
  EXPECT_FLOAT_EQ(kv::arrays().BK(100, 1), 499.0f);
  EXPECT_EQ(kv::setup().Anom_Col(1), 0);
  expect_golden("job.out", "tof.out");
  expect_golden("job.sum", "tof.sum");
}

TEST_F(ListingTest, TwoNeutronPatternsFromOneDataFile) {
  write_text("banks.dat", read_text(murv_test::data_path("setup_banks.dat")));
  set_up_job("setup_two_banks.pcr");
  // The second pattern reads the file's second block.
  EXPECT_EQ(kv::data().NPTS(1), 301);
  EXPECT_EQ(kv::data().NPTS(2), 401);
  EXPECT_FLOAT_EQ(kv::pat(2).Thmin, 60.0f);
  EXPECT_FALSE(kv::data().KEEPOPEN);
  expect_golden("job.out", "two_banks.out");
  expect_golden("job.sum", "two_banks.sum");
  expect_golden("job.rpa", "two_banks.rpa");
}

TEST_F(ListingTest, TimeOfFlightWithResolutionFileAndEnergyDispersive) {
  for (const auto& [from, to] : {std::pair<const char*, const char*>{"setup_tofbank.xy", "tofbank.dat"},
                                 {"setup_edscan.xy", "edscan.dat"},
                                 {"setup_tofbank.irf", "tofbank.irf"}})
    write_text(to, read_text(murv_test::data_path(from)));
  set_up_job("setup_tof_ed.pcr");
  EXPECT_EQ(kv::pat(1).Npr, 10);
  EXPECT_EQ(kv::setup().Xray_Flag(2), 1);
  EXPECT_EQ(kv::setup().Anom_Col(2), 4);  // the wavelength line's 1.0 A: 0.70926 < 1.1
  expect_golden("job.out", "tof_ed.out");
  expect_golden("job.sum", "tof_ed.sum");
}

TEST_F(ListingTest, LaueSpectrumAbsorptionAndEfficiencyModels) {
  write_text("cw.dat", read_text(murv_test::data_path("setup_laue_cw.dat")));
  write_text("spec.his", read_text(murv_test::data_path("setup_laue_spec.his")));
  // The reflection files are only looked for here; the integrated-data reader reads them later.
  for (const char* name : {"lx1.int", "lx2.int", "lx3.int", "lx4.int", "lx1a.int", "lx1b.int"})
    write_text(name, "! reflections\n");
  set_up_job("setup_laue.pcr");
  EXPECT_EQ(kv::setup().Xray_Flag(3), 1);
  expect_golden("job.out", "laue.out");
  expect_golden("job.sum", "laue.sum");
}

TEST_F(ListingTest, IntegratedIntensitiesAndGlobalSearchRuns) {
  for (const char* cry : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("Cry ") + cry);
    restart();
    kv::bind_resolution_reader();
    write_text("cryscan.dat", read_text(murv_test::data_path("setup_cryscan.dat")));
    kv::front().File_Code(1) = "cryscan";  // the data file of the command line (single-pattern layout)
    set_up_job(std::string("setup_cry") + cry + ".pcr");
    EXPECT_EQ(kv::runc().Cry, std::stoi(cry));
    expect_golden("job.out", std::string("cry") + cry + ".out");
    expect_golden("job.sum", std::string("cry") + cry + ".sum");
  }
}

}  // namespace
}  // namespace kv_test
