// The powder-profile block: its 18 lines character for character, the block id field, a second
// write replacing the first, and a failed write reported.
#include <gtest/gtest.h>

#include "murvlib/murv_structure_files.h"
#include "murv_pattern_files_support.h"

namespace {

using namespace murv;

TEST(CifWriter, PowderProfileBlock) {
  pattern_test::TempDir dir;
  const std::string path = dir.file("p.cif", "an old and much longer file\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
  struct Case {
    int32_t block;
    const char* id_line;
  } cases[] = {{0, "_pd_block_id      ?"}, {7, "_pd_block_id         7"}, {1000, "_pd_block_id       ***"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Cif_Put_Powder_Profile(path + " ", c.block).ok());
    const std::string expected =
        std::string("data_profile\n \n") + c.id_line +
        "\n \nloop_\n_pd_proc_point_id\n"
        "_pd_proc_2theta_corrected             # one of \n"
        "_pd_proc_energy_incident              # these \n"
        "_pd_proc_d_spacing                    # three\n"
        "_pd_proc_intensity_net\n_pd_calc_intensity_net \n_pd_proc_ls_weight      \n"
        "?     ?     ?     ?     ?     ?     ?\n \n"
        "# The following lines are used to test the character set of files sent by     \n"
        "# network email or other means. They are not part of the CIF data set.        \n"
        "# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              \n"
        "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ \n";
    EXPECT_EQ(pattern_test::slurp(path), expected) << c.block;
  }
  Init_Err_StrFile();
  EXPECT_FALSE(Cif_Put_Powder_Profile(dir.path("no/such/p.cif"), 1).ok());
  EXPECT_TRUE(err_strfile.failed);
}

}  // namespace
