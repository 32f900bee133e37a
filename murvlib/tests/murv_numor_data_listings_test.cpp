// Numor listings against gfortran goldens (tools/gen_numor_listing_fixtures.py): the generic
// numor of D20, D1B and D2B, the powder header and information (25 cells in lines of 10, 10
// and 5), the single-crystal header and information of a "phi" and an "omega" scan.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "murvlib/murv_numor_data.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

std::string golden(const std::string& name) {
  // Binary mode keeps the line ends, so the comparison is byte for byte. A golden that cannot be
  // opened gives an empty string, and the comparison with a listing then fails.
  std::ifstream in(murv_test::data_path("numor_data/listings/") + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Listings : public ::testing::Test {
 protected:
  void SetUp() override {
    numor_data_state.reset();
    // No instrument file is read in these tests, so the unit of the angles is given by hand, after
    // the reset.
    Current_Instrument.Angl_Units = "deg";
  }
};

Powder_Numor powder() {
  Powder_Numor n;
  // Init_Powder_Numor has to run before the loops below, because it allocates the counts they
  // fill.
  Init_Powder_Numor(n, 1, 25, 2);
  n.numor = 1234;
  n.instrument = "D1B";
  n.header = "user01       27-Dec-26";
  n.title = "Silicon 300K";
  n.scan_type = "2theta";
  n.angles = {1.5f, -2.25f, 30.125f, 0.0f, 0.0f};
  n.scan = {10.0f, 0.1f, 80.0f};
  n.monitor = 100000.0f;
  n.counting_time = 60.5f;
  n.conditions = {295.0f, 294.5f, 293.75f, 1.25f, 0.5f};
  n.principal_angle = 1;
  // Each count follows from its place: cell 25 of frame 2 holds 10 * 2 + 25 + 0.5 = 45.5. Cell 1
  // of frame 1 is then changed from 11.5 to -2.5 to bring in a negative number.
  for (int f = 1; f <= 2; ++f)
    for (int p = 1; p <= 25; ++p) n.counts(p, f) = float(10 * f + p) + 0.5f;
  n.counts(1, 1) = -2.5f;
  return n;
}

SXTAL_Numor sxtal(const char* scan_type) {
  SXTAL_Numor n;
  Init_SXTAL_Numor(n, 5, 4, 2);
  // The arrays get room for five values a frame, while n_angles is set to 2 afterwards.
  n.n_angles = 2;
  n.numor = 300001;
  n.instrument = "D9";
  n.header = "user01       27-Dec-26 10:11:12";
  n.title = "Ylid";
  n.scan_type = scan_type;
  n.hkl_min = {-1, -2, -3};
  n.hkl_max = {1, 2, 3};
  n.hkl_step = {0.01f, 0.02f, 0.03f};
  n.angles = {10.0f, 20.5f, 30.25f, 40.125f, 50.0f};
  n.scan = {-0.5f, 0.01f, 1.0f};
  n.preset = 1000.0f;
  n.coupling_factor = 1.5f;
  n.conditions = {20.0f, 19.5f, 19.75f, 0.0f, 2.5f};
  n.ub = fio::Mat3f::from_rows({{{0.1f, 0.0f, 0.03f}, {0.0f, -0.2f, 0.0f}, {0.01f, 0.02f, 0.15f}}});
  n.angle_calc_type = 1;
  n.principal_angle = 3;
  for (int f = 1; f <= 2; ++f) {
    const float ff = float(f);
    // The five values differ between the frames: frame 2 gets 3, 1002, 101.5, 14.25 and 47.5.
    const std::array<float, 5> v{1.5f * ff, 1000.0f + ff, 99.5f + ff, 12.25f + ff, 45.5f + ff};
    for (int r = 1; r <= 5; ++r) n.frame_values(r, f) = v[std::size_t(r - 1)];
    for (int p = 1; p <= 4; ++p) n.counts(p, f) = float(p * f) + 0.25f;
  }
  return n;
}

Param_Group reals(std::vector<std::string> names, std::vector<float> values) {
  Param_Group g;
  // The count is taken before values is moved into the group, since a moved-from vector no longer
  // has a size to rely on.
  g.n = int32_t(values.size());
  for (auto& s : names) g.names.emplace_back(s);
  g.reals = std::move(values);
  return g;
}

Generic_Numor generic(const char* instr) {
  Generic_Numor n;
  n.numor = 1234;
  n.instr = instr;
  n.header_1 = "Smith";
  n.header_2 = "27-Dec-26 10:11";
  Param_Group& s = n.groups[0];
  s.n = 4;
  s.names = {"Name", "Local Contact", "Experimentalist", "Proposal Number"};
  s.texts = {"silicon", "A. Contact", "B. User", "5-21-1000"};
  // The std::string makes this a comparison of characters; two const char pointers would be
  // compared by address.
  if (std::string(instr) == "D20") {
    n.groups[1] = reals({"Wavelength", ""}, {2.41f, 9.0f});  // a blank name is not listed
    n.groups[2] = reals({"Mono theta"}, {21.5f});
    n.groups[3] = reals({"2theta"}, {-0.125f});
    n.groups[4] = reals({"Cells"}, {1600.0f});
    n.groups[6] = reals({"Monitor"}, {250000.0f});
    n.groups[7] = reals({"Temperature"}, {293.75f});
    // This group carries a number and a name but no values.
    n.groups[8].n = 1600;
    n.groups[8].names = {" N. of Counts"};
  } else {
    Param_Group& flags = n.groups[5];
    flags.n = 3;
    flags.names = {"Flag A", "", "Flag C"};
    flags.ints = {1, 2, -3};
    n.groups[6] = reals({"Monitor"}, {250000.0f});
    Param_Group& c = n.groups[8];
    c.n = 3;
    c.names = {"Total", "Detector", "Monitor"};
    c.ints = {123456, 400, 7};
  }
  return n;
}

TEST_F(Listings, GenericNumors) {
  // D1B and D2B get the same groups, so their listings can differ only through the instrument
  // name. Each has its own golden, named in lower case.
  for (const char* instr : {"D20", "D1B", "D2B"}) {
    std::ostringstream out;
    Write_Numor_Info(generic(instr), out);
    EXPECT_EQ(out.str(), golden("generic_" + fio::lower(instr) + ".info")) << instr;
  }
}

TEST_F(Listings, PowderNumor) {
  const Powder_Numor n = powder();
  std::ostringstream header, info;
  Write_Powder_Numor_Header(n, header);
  Write_Powder_Numor_Info(n, info);
  EXPECT_EQ(header.str(), golden("powder.header"));
  EXPECT_EQ(info.str(), golden("powder.info"));
}

TEST_F(Listings, SingleCrystalNumors) {
  for (const char* scan : {"phi", "omega"}) {
    const SXTAL_Numor n = sxtal(scan);
    std::ostringstream header, info;
    Write_SXTAL_Numor_Header(n, header);
    Write_SXTAL_Numor_Info(n, info);
    EXPECT_EQ(header.str(), golden(std::string("sxtal_") + scan + ".header")) << scan;
    EXPECT_EQ(info.str(), golden(std::string("sxtal_") + scan + ".info")) << scan;
  }
}

TEST_F(Listings, NoFramesNoProfile) {
  SXTAL_Numor n = sxtal("phi");
  // The arrays for two frames stay allocated, so the writer has to go by n_frames and not by the
  // extents.
  n.n_frames = 0;
  std::ostringstream info;
  Write_SXTAL_Numor_Info(n, info);
  // The heading with its line end is 40 characters long, so the check means that nothing follows
  // it.
  EXPECT_EQ(info.str().substr(info.str().size() - 40), "  Profile with all counts in detector: \n");
  // The reverse case: frames and pixels are announced but counts was not allocated, and the writer
  // has to stop after the heading without reading the array.
  Powder_Numor p;  // header alone: no arrays
  p.n_frames = 2;
  p.n_pixels = 25;
  std::ostringstream pinfo;
  Write_Powder_Numor_Info(p, pinfo);
  EXPECT_EQ(pinfo.str().substr(pinfo.str().size() - 40), "  Profile with all counts in detector: \n");
}

}  // namespace
