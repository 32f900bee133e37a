// The 300-byte image of the cell record against a golden dump packed independently
// (tests/data/cell_image_triclinic.txt, Python's struct), and its round trip.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/tests/cell_test_records.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

using murv_test::triclinic_record;

// High half of the byte first and lower-case digits without separators; the golden text must use
// the same form, since the two are compared as strings.
std::string hex(std::span<const uint8_t> b) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) {
    s += digits[x >> 4];
    s += digits[x & 15];
  }
  return s;
}

// Lines are joined without a separator, so the fixture may break the dump anywhere. An unreadable
// file gives an empty string and the comparison fails.
std::string golden_hex() {
  std::ifstream in(murv_test::data_path("cell_image_triclinic.txt"));
  std::string line, all;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') all += line;
  return all;
}

}  // namespace

TEST(CellImage, MatchesTheGoldenDump) {
  const fio::ByteImage img = crystal_cell_to_image(triclinic_record());
  // Fatal, because the lines below index bytes up to 299.
  ASSERT_EQ(img.size(), 300u);
  EXPECT_EQ(hex(img.bytes()), golden_hex());
  EXPECT_EQ(img.data()[296], uint8_t('A'));
  // The OR is zero only if all three padding bytes are zero.
  EXPECT_EQ(img.data()[297] | img.data()[298] | img.data()[299], 0);
}

TEST(CellImage, RoundTripsABuiltCell) {
  Crystal_Cell cell;
  set_crystal_cell({4.5f, 6.25f, 7.75f}, {77.5f, 101.25f, 93.0f}, cell, "a", Vec3f{0.01f, 0.02f, 0.03f},
                   Vec3f{0.1f, 0.2f, 0.3f});
  const fio::ByteImage img = crystal_cell_to_image(cell);
  const Crystal_Cell back = crystal_cell_from_image(img);
  // Comparing images covers every stored byte, including fields not checked one by one below.
  EXPECT_EQ(hex(crystal_cell_to_image(back).bytes()), hex(img.bytes()));
  EXPECT_EQ(back.GD, cell.GD);
  EXPECT_EQ(back.BL_Minv, cell.BL_Minv);
  EXPECT_EQ(back.cell_ang_std, cell.cell_ang_std);
  EXPECT_EQ(back.Cart_Frame, 'a');
  // Padding is ignored on reading.
  fio::Bytes raw = img.vector();
  raw[297] = 0x55;
  raw[299] = 0xff;
  EXPECT_EQ(crystal_cell_from_image(fio::ByteImage(raw)).Vol_cel, cell.Vol_cel);
  // A truncated image reads as zeros beyond its end, without reading past it.
  raw.resize(100);
  // The image is a named object so that its overrun flag can be asked after the read. cell_len
  // lies within the first 100 bytes and Vol_cel beyond them.
  const fio::ByteImage part(raw);
  const Crystal_Cell cut = crystal_cell_from_image(part);
  EXPECT_TRUE(part.overrun());
  EXPECT_EQ(cut.cell_len, cell.cell_len);
  EXPECT_EQ(cut.Vol_cel, 0.0f);
}
