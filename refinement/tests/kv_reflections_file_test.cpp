// The reflection-file reader: rows and their set-up by Irf, Sol and Jbt, ATZ from the header,
// propagation vectors, the acceptance window, a list written in the end-of-run layout read
// back to the generated rows, skipped records and the stops.
#include <cmath>
#include <filesystem>
#include <string>

#include "murvlib/murv_math_general.h"  // asind_sp
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/tests/kv_integrated_support.h"
#include "runtime/format.h"

namespace {

using kv_test::IntegratedTest;
using kv_test::write_text;

// Tests Read_Reflection_File on a cubic phase with cell edge 4: a test writes a short text as
// cubic.hkl, calls read() and checks the rows left in the shared arrays. Indices arrive packed in
// IREFS, multiplicities in MLT, satellite numbers in IHKL and positions in column 2 of REFS, while
// NREF counts the rows. Phase and pattern settings must be in place before read(), because they
// decide how a record is interpreted. Inputs that end the run go through read_stops(), which
// checks both the exception and the stop text.
class HklRead : public IntegratedTest {
 protected:
  // The base set-up runs first and the fields below are written on top of it, so a test that needs
  // another Irf, Thmax or file name changes it afterwards, before reading.
  void SetUp() override {
    IntegratedTest::SetUp();
    set_phase(1, "-P 4 2 3", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
    kv::php(1, 1).Irf = 1;
    kv::php(1, 1).Npr = 5;
    kv::pat(1).Thmax = 100.0f;
    kv::php(1, 1).Hkl_File_Name = "cubic.hkl";
  }
  void read(int32_t ph = 1) { kv::Read_Reflection_File(1, top(), ph); }
  // Trailing blanks of box are cut before the comparison, so " Wrong number of k-vectors!! " is
  // compared without its last blank; the leading blank still counts.
  void read_stops(const std::string& box, int32_t ph = 1) {
    EXPECT_THROW(read(ph), fio::ProgramStop);
    EXPECT_EQ(stop_text(), box.substr(0, box.find_last_not_of(' ') + 1));
  }
  // For the cell edge 4, s = 1/(2d) = |hkl|/8 and 2theta = 2 asin(lambda s). For 1 1 0 this gives
  // s = 0.1768, sin(theta) = 0.2723 and 2theta of about 31.6 degrees. The indices are floats so
  // that a satellite such as 1.5 0 0 can be passed.
  static float two_theta(float h, float k, float l) {
    const float s = std::sqrt(h * h + k * k + l * l) / 8.0f;
    return 2.0f * std::asin(1.5406f * s) * 180.0f / float(M_PI);
  }
};

// The records after the unreadable one and after the blank one must still be read. 9 9 9 cannot be
// reached at this wavelength: s = 1.95 would need sin(theta) = 3.0.
TEST_F(HklRead, RowsAtzSkippedRecordsAndListing) {
  write_text("cubic.hkl",
             "title of the list\n"
             "   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:       "
             "123.4567\n"
             "   2   0   0   6   1.0\n"
             "   1   0   0   6\n"
             "   9   9   9   8\n"
             "   1   1   x\n"
             "\n"
             "   1   1   0  12\n"
             "   1   0   0   6\n");
  read();
  EXPECT_EQ(kv::NREF(1, 1), 4) << "9 9 9 lies beyond the range; two equal records give two rows";
  EXPECT_FLOAT_EQ(kv::ph(1).ATZ, 123.4567f);
  // Sorted by position: 100, 100, 110, 200.
  EXPECT_EQ(A().IREFS(1, 1), kv::irefs_code(1, 1, 1, 0, 0));
  EXPECT_EQ(A().IREFS(2, 1), kv::irefs_code(1, 1, 1, 0, 0));
  EXPECT_EQ(A().IREFS(3, 1), kv::irefs_code(1, 1, 1, 1, 0));
  EXPECT_EQ(A().MLT(3, 1), 12);
  EXPECT_EQ(A().IREFS(4, 1), kv::irefs_code(1, 1, 2, 0, 0));
  EXPECT_NEAR(A().REFS(3, 2, 1), two_theta(1, 1, 0), 2e-3);
  // Records are counted from 1 with the title and the header included, which makes "1 1 x" record
  // 6.
  const std::string skipped = " => Unreadable reflection skipped: record 6 of the reflection file cubic.hkl";
  EXPECT_TRUE(has_message(skipped));
  // The whole listing is compared, so it also proves that neither the blank record nor 9 9 9
  // leaves a line of its own.
  EXPECT_EQ(listing(),
            "\n => Given Laue symmetry m-3m  Indices are read from file\n"
            " => Reflections file name: cubic.hkl\n" +
                skipped +
                "\n => The Number of Reflections read for phase     1 and pattern#   1 is:      4\n");
}

// By Irf and Jbt: the intensity factor, the given structure factor, the phase value, the
// starting intensities of profile matching.
TEST_F(HklRead, ValuesByIrfAndJbt) {
  struct Case {
    int32_t irf, jbt, sol;
    std::string record;
  };
  const Case cases[] = {{2, 0, 0, "   1   1   0  12   250.0"},  {-2, 0, 0, "   1   1   0  12   250.0"},
                        {3, 0, 0, "   1   1   0  12  3.5 -1.5"}, {1, 0, 1, "   1   1   0  12  0.75"},
                        {2, 2, 0, "   1   1   0  12   250.0"},  {2, -2, 0, "   1   1   0  12   250.0"},
                        {2, 3, 0, "   1   1   0  12   250.0"}};
  // A scale other than 1 makes its use visible: the Jbt 2 check below contains the factor 2, the
  // Jbt 3 check does not.
  pv(1, kv::PS_Scale) = 2.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE("Irf " + std::to_string(c.irf) + " Jbt " + std::to_string(c.jbt));
    kv::php(1, 1).Irf = c.irf;
    kv::ph(1).Jbt = c.jbt;
    kv::ph(1).Sol = c.sol;
    // Cleared for each case, so that a value left by the case before cannot satisfy the checks.
    A().FF(1, 1) = A().CORR(1, 1) = 0.0f;
    write_text("cubic.hkl", "t\nh\n" + c.record + "\n");
    read();
    ASSERT_EQ(kv::NREF(1, 1), 1);
    // The expected values need the factor L of this reflection, so it is computed here from sin^2,
    // sin and cos of theta and the position that the reader stored.
    const float s = std::sqrt(2.0f) / 8.0f, st = 1.5406f * s;
    float L = 0;
    kv::Lorentz_Polar_Absorption(1, 1, st * st, st, std::sqrt(1.0f - st * st), A().REFS(1, 2, 1), L, 1);
    // Without profile matching, column 3 of REFS takes the intensity read times L, for either sign
    // of Irf 2.
    if (std::abs(c.irf) == 2 && c.jbt == 0) {
      EXPECT_FLOAT_EQ(A().REFS(1, 3, 1), 250.0f * L);
    }
    // The two numbers of the record are the real and imaginary parts here, and column 3 is left
    // with L alone.
    if (c.irf == 3) {
      EXPECT_FLOAT_EQ(A().ASFA(1, 1), 3.5f);
      EXPECT_FLOAT_EQ(A().BSFA(1, 1), -1.5f);
      EXPECT_FLOAT_EQ(A().REFS(1, 3, 1), L);
    }
    if (c.sol == 1) {
      EXPECT_FLOAT_EQ(A().FHASEN(1, 1), 0.75f);
    }
    // The starting FF is the intensity with multiplicity, L, scale and CORR divided out: 250 / (12
    // L 2 CORR). Multiplying them back must return 250.
    if (c.jbt == 2) {
      EXPECT_FLOAT_EQ(A().FF(1, 1) * 12.0f * L * 2.0f * A().CORR(1, 1), 250.0f);
    }
    // With a negative Jbt the number read is taken as an amplitude and stored squared, 250 to
    // 62500, with no division by L, multiplicity or scale.
    if (c.jbt == -2) {
      EXPECT_FLOAT_EQ(A().FF(1, 1), 250.0f * 250.0f);
    }
    if (c.jbt == 3) {
      EXPECT_FLOAT_EQ(A().FF(1, 1) * 12.0f * L * A().CORR(1, 1), 250.0f);
    }
    if (std::abs(c.jbt) >= 2) {
      EXPECT_FLOAT_EQ(A().CORR(1, 1), 1.0f) << "no preferred orientation";
    }
  }
}

// A phase with one propagation vector: the count line, the vector lines, satellites placed at
// H + k, and the two extra lines of Irf 1 with |Jbt| 1.
TEST_F(HklRead, PropagationVectors) {
  kv::ph(1).Nvk = 1;
  kv::params().Kvec_Values(1, 1, 1) = 0.5f;
  const std::string head = "t\n   h   k   l ivk Mult\n Number of propagation vectors:  1\n";
  // The file gives the satellite of 1 0 0 first; the rows come out sorted by position, so the one
  // of 0 0 0 has to move ahead of it.
  write_text("cubic.hkl", head + "  1   0.50000   0.00000   0.00000\n   1   0   0   1   2\n   0   0   0   1   2\n");
  read();
  ASSERT_EQ(kv::NREF(1, 1), 2);
  EXPECT_EQ(A().IHKL(1, 1), 1);
  EXPECT_EQ(A().IREFS(1, 1), kv::irefs_code(1, 1, 0, 0, 0)) << "0.5 0 0 lies before 1.5 0 0";
  EXPECT_NEAR(A().REFS(2, 2, 1), two_theta(1.5f, 0, 0), 2e-3);
  // Irf 1 and |Jbt| 1: a line after the count and one after the vectors are skipped; a vector
  // that differs warns with its label.
  kv::ph(1).Jbt = 1;
  // The vector read differs from the supplied 0.5 by 0.0001, which is enough for the warning but
  // does not stop the reading.
  write_text("cubic.hkl",
             head + "  skipped\n  7   0.50010   0.00000   0.00000\n  skipped heading\n   1   0   0   1   2\n");
  read();
  EXPECT_EQ(kv::NREF(1, 1), 1);
  bool warned = false;
  for (const auto& e : sink_->events)
    warned |= e.text == kv::message_value_text(" Warning! difference between read and supplied K-vectors:", 7, 0, 1,
                                               kv::MessageForm::Window_Area);
  EXPECT_TRUE(warned);
  // A wrong count stops after showing the header line.
  write_text("cubic.hkl", "t\n   h   k   l ivk Mult\n Number of propagation vectors:  2\n");
  read_stops(" Wrong number of k-vectors!! ");
  EXPECT_TRUE(has_message(" => Header: " + std::string(fio::FStr<132>("   h   k   l ivk Mult").view())));
}

// A list in the end-of-run layout (header with ATZ, then h k l Mult and the values) read back
// gives the rows the generator made.
TEST_F(HklRead, EndOfRunListReadsBackToTheGeneratedRows) {
  // Generated with Irf 0 and read with Irf 1 below, so the same phase serves both ways of filling
  // the rows.
  kv::php(1, 1).Irf = 0;
  kv::ph(1).ATZ = 55.5f;
  kv::Generate_Reflections(1, top(), 1);
  const int32_t n = kv::NREF(1, 1);
  ASSERT_GT(n, 5);
  std::string text = "generated\n" + fio::line("(a,f15.4)", "   h   k   l  Mult     S.Factor        2T             D(A)"
                                                            "        Q(A-1)         F^2    ATZ:", 55.5f) + "\n";
  std::vector<int32_t> codes, mults;
  std::vector<float> pos;
  for (int32_t i = 1; i <= n; ++i) {
    const auto hkl = kv::irefs_hkl(A().IREFS(i, 1));
    // Bragg's law solved for d: d = lambda / (2 sin(theta)), where 2theta in degrees times pi/360
    // is theta in radians.
    const float d = 0.5f / std::sin(A().REFS(i, 2, 1) * float(M_PI) / 360.0f) * 1.5406f;
    text += fio::line("(3i4,i5,f16.4,3f14.4,f16.4)", hkl[0], hkl[1], hkl[2], A().MLT(i, 1), 1.0f, A().REFS(i, 2, 1), d,
                      6.2831853f / d, 1.0f) + "\n";
    codes.push_back(A().IREFS(i, 1));
    mults.push_back(A().MLT(i, 1));
    pos.push_back(A().REFS(i, 2, 1));
  }
  write_text("cubic.hkl", text);
  // The generated rows and ATZ are wiped before reading, so whatever the checks find afterwards
  // came from the file.
  kv::reflections().reset();
  kv::ph(1).ATZ = 0.0f;
  kv::php(1, 1).Irf = 1;
  read();
  ASSERT_EQ(kv::NREF(1, 1), n);
  EXPECT_FLOAT_EQ(kv::ph(1).ATZ, 55.5f);
  for (int32_t i = 1; i <= n; ++i) {
    EXPECT_EQ(A().IREFS(i, 1), codes[std::size_t(i - 1)]) << i;
    EXPECT_EQ(A().MLT(i, 1), mults[std::size_t(i - 1)]) << i;
    // The text carries 2theta with four decimals, too coarse for this comparison in general;
    // agreement calls for positions worked out from the indices.
    EXPECT_FLOAT_EQ(A().REFS(i, 2, 1), pos[std::size_t(i - 1)]) << i;
  }
}

// Two wavelengths: each entry is accepted in the window on its own.
TEST_F(HklRead, AcceptanceWindowPerWavelength) {
  kv::pat(1).Lambda_Pair(2) = 1.5444f;
  kv::pat(1).Lambda_Weight(2) = 0.5f;
  kv::pat(1).Thmax = 75.1f;  // 3 1 0 lies at 75.02 degrees for Lambda1 and 75.24 for Lambda2
  write_text("cubic.hkl", "t\nh\n   1   0   0   6\n   3   1   0  24\n");
  read();
  // Two rows for 1 0 0, one per wavelength, and a single one for 3 1 0.
  ASSERT_EQ(kv::NREF(1, 1), 3);
  // Indexed by the wavelength number 1 or 2; element 0 stays unused.
  int32_t w310[3] = {0, 0, 0};
  for (int32_t i = 1; i <= 3; ++i) {
    const kv::IrefsFields f = kv::irefs_decode(A().IREFS(i, 1));
    if (f.h == 3) ++w310[f.wave];
  }
  EXPECT_EQ(w310[1], 1);
  EXPECT_EQ(w310[2], 0);
}

// A comment line before the header; DLIM narrows the window with its lines (typo kept).
TEST_F(HklRead, CommentedHeaderAndUserLimit) {
  kv::php(1, 1).Dlim = 1.5f;
  write_text("cubic.hkl", "t\n! ATZ: 9.0\n   h   k   l  Mult\n   1   0   0   6\n   2   2   2   8\n");
  read();
  EXPECT_FLOAT_EQ(kv::ph(1).ATZ, 0.0f) << "ATZ: of a comment line is not read";
  EXPECT_EQ(kv::NREF(1, 1), 1) << "2 2 2 (d = 1.15) is below DLIM";
  const std::string out = listing();
  const std::string expected = fio::line(
      "(a,f14.6,a)", " => Reading of reflections limited by user to d > ", 1.5f, " Angtroms") +
                               "\n" +
                               fio::line("(a,f14.6,a)", "                                2Theta(max) = ",
                                         2.0f * murv::asind_sp(0.5f * 1.5406f / 1.5f), " degrees ") +
                               "\n";
  // Compared as a prefix, since other listing lines follow. DLIM 1.5 corresponds to 2 asin(1.5406
  // / 3), about 61.8 degrees.
  EXPECT_EQ(out.substr(0, expected.size()), expected);
}

// Phase settings carry over from one part of this test to the next, so Nvk, Jbt and Irf are put
// back before a part that depends on them.
TEST_F(HklRead, DamagedFilesStop) {
  struct Case {
    std::string name, text, box;
    int32_t nvk = 0, jbt = 0;
  };
  const Case cases[] = {
      {"index beyond 127", "t\nh\n 130 0 0 6\n", " Miller index out of range "},
      {"vector number beyond Nvk", "t\nh\n Number of propagation vectors:  1\n 1 0.5 0 0\n 1 0 0 3 2\n",
       " Wrong propagation vector number ", 1},
      {"unreadable vector", "t\nh\n Number of propagation vectors:  1\n x y\n", " Error reading the k-vectors!! ", 1},
      {"Jbt 3 without intensities", "t\nh\n 1 0 0 6\n", " Jbt 3 needs a reflection file with intensities ", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::ph(1).Nvk = c.nvk;
    kv::ph(1).Jbt = c.jbt;
    kv::params().Kvec_Values(1, 1, 1) = 0.5f;
    write_text("cubic.hkl", c.text);
    read_stops(c.box);
  }
  EXPECT_TRUE(has_message(" => Miller index 130 outside -128..127 in record 3 of the reflection file cubic.hkl"));
  kv::ph(1).Jbt = 0;
  kv::ph(1).Nvk = 2;
  write_text("cubic.hkl", "t\nh\n Number of propagation vectors:  1\n 1 0.5 0 0\n");
  read_stops(" Wrong number of k-vectors!! ");
  EXPECT_TRUE(has_message(" => 1 propagation vectors at record 3 of the reflection file cubic.hkl, the phase has 2"));
  kv::ph(1).Nvk = 0;
  kv::ph(1).Jbt = 0;
  // An intensity (Irf 2) or structure factor (Irf 3) that is not a finite number.
  for (const auto& [irf, row] : {std::pair{2, " 1 0 0 6 NaN\n"}, std::pair{3, " 1 0 0 6 1.0 Infinity\n"}}) {
    // The good row ahead of the bad one puts the fault in record 4. For Irf 3 it is the second
    // number that is infinite, so both parts must be checked.
    SCOPED_TRACE(irf);
    kv::php(1, 1).Irf = irf;
    write_text("cubic.hkl", std::string("t\nh\n 1 1 0 12 5.0 1.0\n") + row);
    read_stops(" Value not a finite number in the reflection file ");
    EXPECT_TRUE(has_message(" => A value that is not a finite number in record 4 of the reflection file cubic.hkl"));
  }
  kv::php(1, 1).Irf = 1;
  kv::php(1, 1).Hkl_File_Name = "missing.hkl";
  read_stops(" => Error opening the file missing.hkl (No such file or directory)");
  // Without a name the run's opener looks for the default names.
  kv::php(1, 1).Hkl_File_Name = "";
  // Only the first 31 characters are compared, hence the direct call instead of read_stops().
  EXPECT_THROW(read(), fio::ProgramStop);
  EXPECT_EQ(stop_text().substr(0, 31), " => Error opening a (hkl)-file:");
  // Too many rows.
  set_phase(2, "-P 4 2 3", {4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  kv::runc().Nph = 2;
  // Phase 1 is merely declared to fill all rows but one; nothing is stored for it. A single
  // reflection of phase 2 is then already too many.
  kv::NREF(1, 1) = top() - 1;
  kv::php(2, 1).Irf = 1;
  kv::php(2, 1).Hkl_File_Name = "cubic.hkl";
  write_text("cubic.hkl", "t\nh\n 1 0 0 6\n");
  read_stops(" Too many reflections ", 2);
}

}  // namespace
