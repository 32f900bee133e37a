// The names record of a binary map file: each file name stands in 150 characters, read back
// whole; a longer name (a deep folder's file) is refused, naming the map file, and no file is
// left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "murvlib/fourier_bin.h"
#include "murvlib/tests/scratch_support.h"

namespace {

fourier::Fourier_Bin_Header header_naming(const std::string& input) {
  fourier::Fourier_Bin_Header h;
  h.title = "map";
  h.input_file = input;
  h.bin_file = "job.bin";
  h.hkl_file = "job.hkl";
  h.atm_file = "";
  h.ngrid = {2, 2, 2};
  return h;
}

TEST(FourierBinNames, NamesUpToTheRecordWidthAreKeptAndLongerOnesRefused) {
  murv_test::ScratchDir dir("fourier_names", true);
  fio::Array<float, 3> rho;
  rho.allocate_extents({2, 2, 2});
  const murv::Atom_Site_List atoms;
  const std::string at_width = "/" + std::string(144, 'd') + "/a.in";  // 150 characters
  const fio::Status fits = fourier::Write_Fourier_Bin_File("fits.bin", header_naming(at_width), atoms, rho, nullptr);
  ASSERT_TRUE(fits.ok()) << fits.message;
  fourier::Fourier_Bin_Map back;
  ASSERT_TRUE(fourier::Read_Fourier_Bin_File("fits.bin", back).ok());
  EXPECT_EQ(back.header.input_file.trim(), at_width);
  EXPECT_EQ(back.header.bin_file.trim(), "job.bin");

  const std::string longer = "/" + std::string(300, 'd') + "/a.in";
  const fio::Status st = fourier::Write_Fourier_Bin_File("long.bin", header_naming(longer), atoms, rho, nullptr);
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.message.find("long.bin"), std::string::npos) << st.message;
  EXPECT_NE(st.message.find(longer), std::string::npos) << st.message;
  EXPECT_FALSE(std::filesystem::exists("long.bin"));
}

}  // namespace
