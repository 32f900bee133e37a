// The integrated-intensity reader: rows from MaxREFLX down with their codes, absences, sigma
// floors and statistics, the listing byte for byte, the format extension and the extra text,
// F input, flipping ratios, extinction and cluster factors, propagation vectors, two phases,
// the bank angle of time-of-flight powder data, and every stop.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/tests/test_support.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/integrated/kv_integrated_file.h"
#include "refinement/tests/kv_integrated_support.h"
#include "runtime/format.h"

namespace {

using kv_test::IntegratedTest;

// Feeds small reflection files to the integrated-intensity reader and checks what it leaves
// behind. A typical test sets switches in the global phase and pattern records, writes a file with
// write_int, calls read, and then looks at the arrays, the sums and the listing. Rows fill
// downwards from top(), so the accepted reflection number i, counted from 0, stands at top() - i,
// and a second phase starts below the first. Globals and messages last through a test, so a loop
// over cases sets again the switches it varies. Two tests need no reflection file and compare the
// format and factor functions with tables.
const murv::Vec3f mono_len{5.4f, 6.1f, 7.3f}, mono_ang{90.0f, 103.5f, 90.0f};

// The cctbx sin(theta)/lambda, 2theta and path factor of the fixture reflections.
struct CctbxHkl {
  int32_t h, k, l;
  double s, tth, path;
};
// Picks the HKL rows whose cell column equals the given text character for character, so a caller
// has to spell the cell as the table does. The 2theta column is in degrees.
std::vector<CctbxHkl> cctbx_hkls(const std::string& cell) {
  std::ifstream in(murv_test::data_path("integrated_factors.tsv"));
  std::vector<CctbxHkl> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("HKL\t", 0) != 0) continue;
    std::vector<std::string> f;
    std::istringstream w(line);
    for (std::string x; std::getline(w, x, '\t');) f.push_back(x);
    if (f[1] != cell) continue;
    CctbxHkl c{};
    std::istringstream(f[3]) >> c.h >> c.k >> c.l;
    c.s = std::stod(f[4]);
    c.tth = std::stod(f[5]);
    c.path = std::stod(f[8]);
    out.push_back(c);
  }
  return out;
}

class IntRead : public IntegratedTest {
 protected:
  void SetUp() override {
    IntegratedTest::SetUp();
    set_phase(1, "-P 2ybc", mono_len, mono_ang);
    // The starting point for the tests is intensity data of phase 1 in P 21/c; a test of another
    // kind of data changes Irf or Jtyp before it calls read.
    kv::php(1, 1).Irf = 4;
  }
  void read(int32_t ph = 1) { kv::Read_Integrated_Intensities(1, ph); }
  // Reads and expects the run to stop with the box text.
  void read_stops(const std::string& box, int32_t ph = 1) {
    EXPECT_THROW(read(ph), fio::ProgramStop);
    // Trailing blanks are cut from the expected text because the stop text comes without them.
    // Leading blanks do count, so the box texts below keep theirs.
    EXPECT_EQ(stop_text(), box.substr(0, box.find_last_not_of(' ') + 1));
  }
  static std::string L(std::string_view fmt, auto... a) { return fio::line(fmt, a...) + "\n"; }
};

// The file mixes data with lines to be passed over: free text before the format, and lines that
// start with ! or #. The record 0 0 0 ends the list, so 3 2 -1 after it stays unread and the count
// is 4.
TEST_F(IntRead, F2RowsCodesStatisticsAndListing) {
  write_int(1,
            "F2 test data\n"
            "anything before the format\n"
            "  (3i4,2f10.2,i4,3f8.4)  \n"
            "!  Lambda Itypdata iPow\n"
            "   1.5406   0   0\n"
            "   1   0   0    123.45      1.23   1  0.1234  0.5600  0.0120  first\n"
            "#  comment line\n"
            "   0   1   0     10.00      0.00   2  0.1000  0.5000  0.0100\n"
            "   0   1   1     50.00      5.00  25  0.2000  0.6000  0.0200\n"
            "  -2   1   3      4.00      2.00   1  0.3000  0.7000  0.0300\n"
            "   0   0   0\n"
            "   3   2  -1     99.00      1.00   1\n");
  kv::php(1, 1).Rmub = 3.0f;
  read();
  const int32_t r = top();
  EXPECT_EQ(kv::NREF_Int(1, 1), 4);
  EXPECT_EQ(A().IREFS(r, 1), kv::irefs_code(1, 1, 1, 0, 0));
  EXPECT_EQ(A().IREFS(r - 3, 1), kv::irefs_code(1, 1, -2, 1, 3));
  EXPECT_FLOAT_EQ(A().FOBS(r, 1), 123.45f);
  EXPECT_FLOAT_EQ(A().SIGM(r, 1), 1.23f);
  EXPECT_FLOAT_EQ(A().REFS(r, 1, 1), 0.1234f);
  EXPECT_FLOAT_EQ(A().REFS(r, 2, 1), 0.56f);
  EXPECT_FLOAT_EQ(A().REFS(r, 3, 1), 0.012f);
  EXPECT_EQ(A().extraSXinfo(r, 1).trimmed(), "  first");
  EXPECT_EQ(A().ICOD(r, 1), 1);
  EXPECT_EQ(A().ICOD(r - 1, 1), 0) << "0 1 0 is absent in P 21/c";
  EXPECT_FLOAT_EQ(A().SIGM(r - 1, 1), 2.0f) << "sigma 0 becomes 2.0";
  EXPECT_EQ(A().ICOD(r - 2, 1), 0) << "Cod 25 becomes 0";
  EXPECT_EQ(A().ICOD(r - 3, 1), 1);
  for (const CctbxHkl& c : cctbx_hkls("5.4 6.1 7.3 90 103.5 90")) {
    if (c.h == 1 && c.k == 0 && c.l == 0) {
      EXPECT_NEAR(A().REFS(r, 4, 1), c.s, 2e-6);
    }
    if (c.h == -2 && c.k == 1 && c.l == 3) {
      EXPECT_NEAR(A().REFS(r - 3, 4, 1), c.s, 2e-6);
    }
  }
  // Only 1 0 0 passes F >= 3 sigma with a code.
  EXPECT_EQ(kv::Nobserv(1, 1), 1);
  EXPECT_FLOAT_EQ(kv::SumF2(1, 1), 123.45f);
  EXPECT_FLOAT_EQ(kv::SumF(1, 1), std::sqrt(123.45f));
  const float w = (123.45f / 1.23f) * (123.45f / 1.23f);
  // The weight is 1 / sigma squared, so the sum is (123.45 / 1.23) squared, about 10073.
  EXPECT_FLOAT_EQ(kv::SumF2w(1, 1), w);
  EXPECT_FLOAT_EQ(kv::MeanVariance(1, 1), 1.23f * 1.23f);
  EXPECT_FLOAT_EQ(kv::php(1, 1).Lambda, 1.5406f);
  const std::string expected =
      " => Header of the Integrated Intensity file:\n"
      " -> Title: F2 test data\n"
      " -> Format of data: (3i4,2f10.2,i4,3f8.4)\n"
      " -> Wavelength (Angstr.):   1.5406\n"
      " -> Type of data:  F2 and Sig(F2) have been input\n"
      " -> Reflection: (   0   1   0)  of domain  2 is forbidden (excluded)\n"
      " -> Reflections included only when F2> 3.0* sF2\n"
      " -> Nobserv (I>n*sigma):      1 -> Total Number of reflections:          4\n" +
      L("(3(a,f12.1))", " -> SumF:", std::sqrt(123.45f), " SumF2:", 123.45f, " SumF2w:", w) +
      "\n => Weighting Scheme:\n"
      " => Conventional weight: w(H)=1.0/Variance(GobsH)\n\n";
  // Compared as one string, so the order of the lines counts as well as their text.
  EXPECT_EQ(listing(), expected);
}

// The format supplies 2 reals where 5 are needed, so 3f8.0 is appended. A decimal point written in
// the data overrides the 0 decimals, hence 0.3. The format as read spans 12 + 20 + 4 = 36 columns,
// and what follows serves twice, as the three added reals and as extra text.
TEST_F(IntRead, ShortFormatIsExtendedAndExtraTextFollowsTheFileFormat) {
  write_int(1,
            "extension\n(3i4,2f10.2,i4)\n 1.5406 0 0\n"
            "   1   0   0     20.00      1.00   1  0.1000  0.2000  0.3000\n"
            " !   0   0     10.00      1.00   1\n"
            "   2   0   0     30.00      1.00   1\n");
  kv::pat(1).Iwg = 1;
  read();
  const int32_t r = top();
  // The good record 2 0 0 after the unreadable one is not reached, which is why the count stays at
  // 1.
  EXPECT_EQ(kv::NREF_Int(1, 1), 1) << "a line beginning ' !' is data and ends the list when unreadable";
  EXPECT_FLOAT_EQ(A().REFS(r, 3, 1), 0.3f);
  EXPECT_EQ(A().extraSXinfo(r, 1).trimmed(), "  0.1000  0.2000  0.3000")
      << "the extra text starts after the 36 columns of the format as read";
  EXPECT_TRUE(has_message(" WARNING: For integrated intensity data the program expect to read 3 final real numbers"));
  EXPECT_TRUE(has_message(" WARNING: The format has been changed accordingly to: (3i4,2f10.2,i4,3f8.0)"));
  // Unit weights: SumF2w divided by the mean variance.
  EXPECT_FLOAT_EQ(kv::SumF2w(1, 1), 400.0f);
  const std::string out = listing();
  EXPECT_NE(out.find(" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance\n"
                     "    Mean Variance for unit Weighting:         1.0\n"),
            std::string::npos)
      << out;
}

// The real-field count, the extension and the read of each line against gfortran.
TEST(Int_Format, CountExtensionAndReadsMatchGfortran) {
  std::ifstream in(murv_test::data_path("integrated_format_reads.tsv"));
  std::string line;
  int32_t cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream w(line);
    for (std::string x; std::getline(w, x, '\t');) f.push_back(x);
    ASSERT_EQ(f.size(), 7u) << line;
    // The data column is enclosed by one character at each end, removed here, so that blanks at
    // either end of a record survive in the table.
    const std::string kind = f[0], fmt = f[1], data = f[2].substr(1, f[2].size() - 2);
    const int32_t lead = kind == "vec" ? 4 : 3;
    // The number of trailing reals depends on the kind of file: four for time of flight, five or
    // six for flipping ratios without or with the nuclear pair, three otherwise.
    const int32_t nc = kind == "tof" ? 4 : kind == "flip0" ? 5 : kind == "flip1" ? 6 : 3;
    // The reals the format must supply: intensity and sigma plus the trailing ones, so 2 + 3 = 5,
    // 2 + 5 = 7 or 2 + 6 = 8. The time-of-flight kind also asks for 5, although four trailing
    // reals are read.
    const int32_t need = kind == "flip0" ? 7 : kind == "flip1" ? 8 : 5;
    const int32_t B = kv::int_format_real_fields(fmt);
    EXPECT_EQ(B, std::stoi(f[3])) << fmt;
    const std::string used = kv::int_extended_format(fmt, need - B);
    EXPECT_EQ(used, f[4]) << fmt;
    // The targets start at -999, so one that the read does not fill shows up in the comparison.
    std::vector<int32_t> ints(std::size_t(lead), -999);
    int32_t cod = -999;
    float v = -999, s = -999;
    std::vector<float> c(std::size_t(nc), -999.0f);
    // Targets are bound in record order: indices, intensity, sigma, code, then the trailing reals.
    // Both vectors already have their final size; growing one after this point would move the
    // elements the targets refer to.
    fio::InTargets t;
    for (int32_t& x : ints) t << x;
    t << v << s << cod;
    for (float& x : c) t << x;
    const fio::Status st = fio::read_items(std::string(data), used, t);
    const bool ok = std::stoi(f[5]) == 0;
    EXPECT_EQ(st.ok(), ok) << fmt << " " << data;
    // Values are compared for records that gfortran could read; for the others the failed status
    // is the whole check.
    if (ok) {
      std::vector<std::string> vals;
      std::istringstream vv(f[6]);
      for (std::string x; std::getline(vv, x, '|');) vals.push_back(x);
      std::size_t k = 0;
      for (int32_t x : ints) EXPECT_EQ(x, std::stoi(vals[k++])) << data;
      EXPECT_FLOAT_EQ(v, std::stof(vals[k++])) << data;
      EXPECT_FLOAT_EQ(s, std::stof(vals[k++])) << data;
      EXPECT_EQ(cod, std::stoi(vals[k++])) << data;
      for (float x : c) EXPECT_FLOAT_EQ(x, std::stof(vals[k++])) << data;
    }
    ++cases;
  }
  // An exact count, to be changed together with the table, so that lost rows are noticed.
  EXPECT_EQ(cases, 19);
}

TEST_F(IntRead, FInputIsSquaredAndTheSumsRebuilt) {
  write_int(1,
            "F data\n(3i4,2f10.2,i4,3f8.2)\n 1.5406 1 0\n"
            "   1   0   0      3.00      0.50   1\n"
            "   1   1   0     -2.00      0.50   1\n"
            "   2   0   0      1.00      0.50   1\n");
  kv::php(1, 1).Rmub = 3.0f;
  read();
  const int32_t r = top();
  // F = 3 with sigma 0.5 becomes 9 with sigma 2 x 3 x 0.5 = 3, and F = 1 becomes 1 with sigma 2 x
  // 1 x 0.5 = 1.
  EXPECT_FLOAT_EQ(A().FOBS(r, 1), 9.0f);
  EXPECT_FLOAT_EQ(A().SIGM(r, 1), 3.0f);
  EXPECT_FLOAT_EQ(A().FOBS(r - 1, 1), -2.0f) << "a negative F stays";
  EXPECT_FLOAT_EQ(A().SIGM(r - 1, 1), 0.5f);
  EXPECT_FLOAT_EQ(A().FOBS(r - 2, 1), 1.0f);
  EXPECT_FLOAT_EQ(A().SIGM(r - 2, 1), 1.0f);
  // Read: only F = 3 passes F >= 3 sigma; after squaring 9 >= 3*3 passes, 1 < 3*1 does not.
  EXPECT_EQ(kv::Nobserv(1, 1), 1);
  EXPECT_FLOAT_EQ(kv::SumF(1, 1), 3.0f) << "the sum of F gathered while reading";
  EXPECT_FLOAT_EQ(kv::SumF2(1, 1), 9.0f);
  // Rebuilt from the squared values: 9 squared over the variance 3 squared gives 9.
  EXPECT_FLOAT_EQ(kv::SumF2w(1, 1), 81.0f / 9.0f);
  EXPECT_FLOAT_EQ(kv::MeanVariance(1, 1), 9.0f);
  EXPECT_NE(listing().find(" -> Type of data:  F and Sig(F) have been converted to F2, Sig(F2)\n"), std::string::npos);
}

// Flipping ratios: where the c's go by UB_mat and iNuc, the polarisation defaults, the
// orientation factor from UB.
TEST_F(IntRead, FlippingRatioLayouts) {
  struct Case {
    int32_t ub, nuc;
    std::string fmt;
    float gam, r1, a, b, n1, n2;
  };
  // The record holds 0.5, 0.1, 0.58, 0.02 and 0.03. Without a matrix the first is GAM; with one
  // that column is absent and the rest move up. With iNuc 1 two nuclear values come before the
  // three others: in the last row 0.5 and 0.1 are the nuclear pair and 0.58, 0.02, 0.03 follow. In
  // the third row the sixth real lies in blank columns and reads as 0. A gam of -1 marks rows
  // where the factor is computed from the matrix.
  const Case cases[] = {
      {0, 0, "(3i4,2f10.4,i4,5f8.4)", 0.5f, 0.1f, 0.58f, 0.02f, 0, 0},
      {1, 0, "(3i4,2f10.4,i4,5f8.4)", -1, 0.5f, 0.1f, 0.58f, 0, 0},
      {0, 1, "(3i4,2f10.4,i4,6f8.4)", 0.5f, 0.02f, 0.03f, 0.0f, 0.1f, 0.58f},
      {1, 1, "(3i4,2f10.4,i4,6f8.4)", -1, 0.58f, 0.02f, 0.03f, 0.5f, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fmt + " UB " + std::to_string(c.ub) + " iNuc " + std::to_string(c.nuc));
    // The polarisations and iNuc are held for the run, and the cases vary iNuc, so each case
    // starts from a reset state.
    kv::integrated().reset();
    // The header fields are, in order, wavelength, Itypdata, iPow, polarp, polarm, UB_mat, iExt
    // and iNuc. With UB_mat 1 the three matrix rows have to follow before the first reflection.
    std::string text = "flipping\n" + c.fmt + "\n 1.5406 2 2 0.0 0.95 " + std::to_string(c.ub) + " 0 " +
                       std::to_string(c.nuc) + "\n";
    if (c.ub == 1) text += " 0.1 0.0 0.0\n 0.0 0.1 0.0\n 0.0 0.0 0.2\n";
    text += "   1   1   1    1.2500    0.0200   1  0.5000  0.1000  0.5800  0.0200  0.0300\n";
    write_int(1, text);
    read();
    const int32_t r = top();
    EXPECT_EQ(kv::php(1, 1).iPow, 0) << "iPow 2 is reset for flipping ratios";
    EXPECT_FLOAT_EQ(kv::integrated().polarp, 1.0f) << "polarp 0 becomes 1.0";
    EXPECT_FLOAT_EQ(kv::integrated().polarm, 0.95f);
    EXPECT_EQ(kv::integrated().iNuc, c.nuc);
    if (c.ub == 1) {
      // v = UB (1, 1, 1) = (0.1, 0.1, 0.2): 1 - 0.04 / 0.06.
      EXPECT_NEAR(A().GAM(r, 1), 1.0f - 0.04f / 0.06f, 1e-6);
      EXPECT_FLOAT_EQ(kv::php(1, 1).UB_Matrix(3, 3), 0.2f);
    } else {
      EXPECT_FLOAT_EQ(A().GAM(r, 1), c.gam);
    }
    EXPECT_FLOAT_EQ(A().REFS(r, 1, 1), c.r1);
    EXPECT_FLOAT_EQ(A().REFS(r, 2, 1), c.a);
    EXPECT_FLOAT_EQ(A().REFS(r, 3, 1), c.b);
    if (c.nuc != 0) {
      EXPECT_FLOAT_EQ(A().REFS(r, 5, 1), c.n1);
      EXPECT_FLOAT_EQ(A().REFS(r, 6, 1), c.n2);
    }
    // |R - 1| = 0.25 >= 0 * sigma: observed.
    EXPECT_EQ(kv::Nobserv(1, 1), 1);
    // For ratios both sums gather |R - 1| = 0.25 without squaring, and SumR gathers the ratio
    // itself.
    EXPECT_FLOAT_EQ(kv::SumF2(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(kv::SumF(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(kv::integrated().SumR(1, 1), 1.25f);
  }
}

// Extinction factors of constant-wavelength single-crystal data: the path factor and the
// Becker-Coppens functions of cos 2theta, against cctbx's 2theta and volume.
TEST_F(IntRead, ExtinctionPathFactorAndAngularFunctions) {
  const std::vector<CctbxHkl> ref = cctbx_hkls("5.4 6.1 7.3 90 103.5 90");
  // iExt 0 leaves the three reals as read. From 1 to 4 the first becomes the path factor; 1 and 2
  // also replace the second and third by the Gauss or Lorentz functions, while 3 and 4 keep the
  // file's 0.6 and 0.5.
  for (int32_t iext = 0; iext <= 4; ++iext) {
    SCOPED_TRACE("iExt " + std::to_string(iext));
    std::string text = "ext\n(3i4,2f10.2,i4,3f8.4)\n 1.5406 0 0 0 0 0 " + std::to_string(iext) + "\n";
    for (const CctbxHkl& c : ref) text += fio::line(
        "(3i4,2f10.2,i4,3f8.4)", c.h, c.k, c.l, 10.0f, 1.0f, 1, 0.7f, 0.6f, 0.5f) + "\n";
    write_int(1, text);
    read();
    for (std::size_t i = 0; i < ref.size(); ++i) {
      // The reader is expected to accept all the table's reflections, so the position in the table
      // gives the row. One dropped reflection would shift the comparisons after it.
      const int32_t r = top() - int32_t(i);
      const float x = float(std::cos(ref[i].tth * M_PI / 180.0));
      if (iext == 0) {
        EXPECT_FLOAT_EQ(A().REFS(r, 1, 1), 0.7f);
        EXPECT_FLOAT_EQ(A().REFS(r, 2, 1), 0.6f);
        continue;
      }
      EXPECT_NEAR(A().REFS(r, 1, 1), ref[i].path, 2e-5 * ref[i].path);
      const float a = iext == 1 ? kv::Becker_Coppens_Gauss_A(x) : iext == 2 ? kv::Becker_Coppens_Lorentz_A(x) : 0.6f;
      const float b = iext == 1 ? kv::Becker_Coppens_Gauss_B(x) : iext == 2 ? kv::Becker_Coppens_Lorentz_B(x) : 0.5f;
      EXPECT_NEAR(A().REFS(r, 2, 1), a, 2e-5);
      EXPECT_NEAR(A().REFS(r, 3, 1), b, 2e-5);
    }
  }
}

TEST_F(IntRead, TimeOfFlightSingleCrystal) {
  kv::php(1, 1).Jtyp = -1;
  for (int32_t model : {2, 3, 0}) {
    kv::ph(1).Ext_Model = model;
    // In f8.4 the value 120.0000 fills its eight columns and touches the 1.2000 before it; the
    // fixed columns keep them apart. The four reals are wavelength, 2theta, a value kept in REFS
    // 6, and a factor that enters the path factor.
    write_int(1,
              "tof\n(3i4,2f10.2,i4,4f8.4)\n 0.0 0 0\n"
              "   1   0   0    300.00     10.00   1  1.2000120.0000  0.9500  0.1000\n");
    read();
    const int32_t r = top();
    EXPECT_FLOAT_EQ(A().REFS(r, 5, 1), 1.2f);
    EXPECT_FLOAT_EQ(A().REFS(r, 6, 1), 0.95f);
    const float V = kv::ph(1).Phase_Cell.Vol_cel, st = std::sin(60.0f * float(M_PI) / 180.0f);
    // 2theta is 120 degrees, so the sine is that of 60 and its square is 0.75. With 1000 x 0.1 x
    // 1.2^4 = 207.36 the expected value is 207.36 / (0.75 V^2). The cosine of 120 degrees, -0.5,
    // is the argument of the functions below.
    EXPECT_NEAR(A().REFS(r, 1, 1), 1000.0f * 0.1f * std::pow(1.2f, 4.0f) / (V * V * st * st), 1e-8);
    if (model == 2) {
      EXPECT_FLOAT_EQ(A().REFS(r, 2, 1), kv::Becker_Coppens_Gauss_A(-0.5f));
    }
    if (model == 3) {
      EXPECT_FLOAT_EQ(A().REFS(r, 3, 1), kv::Becker_Coppens_Lorentz_B(-0.5f));
    }
  }
  EXPECT_NE(
      listing().find(" -> T.O.F. Single Xtal data \n -> Extinction correction of type: No correction            \n"),
            std::string::npos);
}

// Powder clusters at constant wavelength: the X-ray line, the multiplicity, the factor, Cod 1.
TEST_F(IntRead, ConstantWavelengthPowderClusters) {
  write_int(1,
            "clusters\n(3i4,2f10.2,i4,3f8.2)\n 1.5406 0 2 0.3\n 0.8 0.5 0.25\n"
            "   1   1   0    500.00     10.00   7\n"
            "   0   0   2    300.00     10.00   7\n");
  read();
  const int32_t r = top();
  // s is sin(theta) / lambda, so lambda x s is sin(theta), q is its square, and sqrt(1 - q) is the
  // cosine the factor function takes.
  const float s = A().REFS(r, 4, 1), q = (1.5406f * s) * (1.5406f * s);
  float f = 0;
  kv::Powder_LPA_Factor(0, 0.8f, 0.5f, 0.25f, q, std::sqrt(1.0f - q), f);
  EXPECT_EQ(A().MLT(r, 1), 4) << "1 1 0 in 2/m with Friedel's law";
  // The multiplicity is already multiplied into the stored factor, 4 for 1 1 0, so code that uses
  // REFS 1 must not apply MLT again.
  EXPECT_FLOAT_EQ(A().REFS(r, 1, 1), 4.0f * f);
  EXPECT_EQ(A().ICOD(r, 1), 1) << "every cluster has Cod 1";
  EXPECT_EQ(A().MLT(r - 1, 1), 2);
  const std::string out = listing();
  EXPECT_NE(out.find(" -> Wavelength (Angstr.):   1.5406\n -> Absorption ( muR   ):   0.3000\n"
                     " -> X-ray Powder data:\n                     cos2(2theta_monok)=  0.8000\n"
                     "                  Polarization constant=  0.5000\n"
                     "             Absorption correction(muR)=  0.2500\n"
                     " -> Type of data:  Powder integrated intensities of peak-clusters (C.W.)\n"),
            std::string::npos)
      << out;
}

// Irf -4: the structure-factor parts of the file (as the extracted-intensity file writes them)
// go to ASFA and BSFA; electron data list their wavelength; a named pattern widens its range.
TEST_F(IntRead, StructureFactorPartsElectronLineAndPatternRange) {
  kv::php(1, 1).Irf = -4;
  kv::php(1, 1).Jtyp = 4;
  // Marks the pattern as named, the condition for the two s limits checked below to be widened.
  kv::integrated().File_Name_Flag(1) = 1;
  write_int(1, "extracted\n(3i4,2f13.4,i3,3f10.4)\n 0.0251 0 1\n"
               "   1   0   0     100.0000       2.0000  1    3.5000   -1.2500   20.0000\n"
               "   0   0   2      50.0000       2.0000  1    1.0000    0.5000   30.0000\n");
  read();
  EXPECT_FLOAT_EQ(A().ASFA(top(), 1), 3.5f);
  EXPECT_FLOAT_EQ(A().BSFA(top(), 1), -1.25f);
  EXPECT_FLOAT_EQ(A().REFS(top(), 3, 1), 20.0f);
  const kv::Integrated_State& s = kv::integrated();
  // 1 0 0 has the smaller s, about 0.095 against 0.141 for 0 0 2, so the first row sets the lower
  // end of the range and the second the upper.
  EXPECT_FLOAT_EQ(s.Smin_Pattern(1), A().REFS(top(), 4, 1));
  EXPECT_FLOAT_EQ(s.Smax_Pattern(1), A().REFS(top() - 1, 4, 1));
  const std::string out = listing();
  EXPECT_NE(out.find(" -> Electron diffraction single crystal data, wavelength (Angstr.):    0.02510\n"
                     " -> Type of data:  F2 and Sig(F2) have been input (from powder or twinned crystal)\n"),
            std::string::npos)
      << out;
}

TEST(Int_Factors, MatchTheNumpyTranscription) {
  std::ifstream in(murv_test::data_path("integrated_factors.tsv"));
  std::string line;
  int32_t n = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream w(line);
    for (std::string x; std::getline(w, x, '\t');) f.push_back(x);
    // The table also holds the HKL rows used by cctbx_hkls; neither branch takes them and they are
    // not counted.
    if (f[0] == "BC") {
      const float x = std::stof(f[1]);
      EXPECT_FLOAT_EQ(kv::Becker_Coppens_Gauss_A(x), std::stof(f[2])) << x;
      EXPECT_FLOAT_EQ(kv::Becker_Coppens_Gauss_B(x), std::stof(f[3])) << x;
      EXPECT_FLOAT_EQ(kv::Becker_Coppens_Lorentz_A(x), std::stof(f[4])) << x;
      EXPECT_NEAR(kv::Becker_Coppens_Lorentz_B(x), std::stof(f[5]), 1e-7) << x;
      ++n;
    } else if (f[0] == "LPA") {
      float factor = 0;
      kv::Powder_LPA_Factor(std::stoi(f[1]), std::stof(f[2]), std::stof(f[3]), std::stof(f[4]), std::stof(f[5]),
                            std::stof(f[6]), factor);
      // The tolerance is relative to the tabulated factor, about the precision of a
      // single-precision real, so large and small factors are held to the same number of digits.
      EXPECT_NEAR(factor, std::stof(f[7]), 2e-6f * std::fabs(std::stof(f[7]))) << line;
      ++n;
    }
  }
  // Counts the BC and LPA rows together and has to be changed along with the table.
  EXPECT_EQ(n, 18);
}

// Time-of-flight powder clusters: the factor 1, and the bank angle the control file gave is the
// one its writer puts back while the run holds 2 sin theta_B.
TEST_F(IntRead, TimeOfFlightPowderKeepsTheBankAngleForTheWriter) {
  kv::php(1, 1).Jtyp = -1;
  kv::pat(1).Two_Theta_Bank = 150.0f;
  write_int(1, "tof clusters\n(3i4,2f10.2,i4,4f8.2)\n 0.9659 0 -2\n   1   1   0    500.00     10.00   3\n");
  read();
  EXPECT_FLOAT_EQ(A().REFS(top(), 1, 1), 1.0f);
  EXPECT_EQ(A().ICOD(top(), 1), 3);
  // Reading replaces the angle 150 by 2 sin(75) = 1.9319, so the pattern's field no longer holds
  // degrees. Whoever needs the angle of the control file has to ask bank_angle_to_write.
  EXPECT_NEAR(kv::pat(1).Two_Theta_Bank, 2.0f * std::sin(75.0f * float(M_PI) / 180.0f), 1e-6);
  EXPECT_FLOAT_EQ(kv::bank_angle_to_write(1), 150.0f);
  EXPECT_NE(listing().find(" -> T.O.F. Powder data, Sin(Theta_BANK) :   0.9659\n"), std::string::npos);
  // A second phase of the same pattern keeps the saved angle.
  set_phase(2, "-P 2ybc", mono_len, mono_ang);
  kv::php(2, 1).Jtyp = -1;
  kv::runc().Nph = 2;
  write_int(2, "tof clusters\n(3i4,2f10.2,i4,4f8.2)\n 0.9659 0 -2\n   1   0   0    500.00     10.00   3\n");
  // The pattern's field already holds 1.9319 when this file is read. Saving that as if it were the
  // angle would lose the 150.
  read(2);
  EXPECT_FLOAT_EQ(kv::bank_angle_to_write(1), 150.0f);
}

TEST_F(IntRead, AbsencesByJobAndHalfWavelengthMarks) {
  struct Case {
    int32_t jbt, magmat;
    float half;
    int32_t icod, iww_010, iww_100;
  };
  // 0 1 0 is absent, 0 2 0 is not; 2 0 0 of 1 0 0 is present.
  const Case cases[] = {{0, 0, 0.0f, 0, 0, 0}, {0, 1, 0.0f, -2, 0, 0}, {1, 0, 0.0f, 2, 0, 0}, {1, 0, 0.5f, 2, 2, 1},
                        {0, 0, 0.5f, 0, 2, 1}};
  // For the absent 0 1 0 with Cod 2, Jbt 0 gives 0, or -2 when MagMat is 1, and Jbt 1 leaves 2.
  // With a half-wavelength value set, IWW marks reflections whose doubled indices are present: 2
  // if the reflection itself is absent, 1 if it is present, whatever Jbt is.
  for (const Case& c : cases) {
    SCOPED_TRACE("Jbt " + std::to_string(c.jbt) + " MagMat " + std::to_string(c.magmat));
    kv::ph(1).Jbt = c.jbt;
    kv::ph(1).MagMat = c.magmat;
    pv(1, 35) = c.half;
    write_int(1, "abs\n(3i4,2f10.2,i4,3f8.2)\n 1.5406 0 0\n   0   1   0     10.00      1.00   2\n"
                 "   1   0   0     10.00      1.00   1\n");
    read();
    EXPECT_EQ(A().ICOD(top(), 1), c.icod);
    EXPECT_EQ(A().IWW(top(), 1), c.iww_010) << "(0 2 0) is present";
    EXPECT_EQ(A().IWW(top() - 1, 1), c.iww_100);
  }
}

// A phase with a propagation vector: vector lines, satellites, sigma floor, fund/sat sums.
TEST_F(IntRead, PropagationVectors) {
  kv::ph(1).Nvk = 1;
  kv::params().Kvec_Values(1, 1, 1) = 0.5f;
  write_int(1,
            "vectors\n(4i4,2f10.2,i4,3f8.2)\n 1.5406 0 0\n 1\n 1 0.5 0.0 0.0\n"
            "   0   0   0   1     50.00      0.00  30\n"
            "   0   1   0   0     40.00      2.00   2\n"
            "   0   0   0   0\n");
  read();
  const int32_t r = top();
  EXPECT_EQ(kv::NREF_Int(1, 1), 2) << "0 0 0 with ivk 1 does not end the list";
  EXPECT_EQ(A().IHKL(r, 1), 1);
  // The floor for a zero sigma is 0.001 here, not the 2.0 that a phase without vectors gets.
  EXPECT_FLOAT_EQ(A().SIGM(r, 1), 0.001f);
  EXPECT_EQ(A().ICOD(r, 1), 0) << "Cod 30 becomes 0";
  EXPECT_EQ(A().ICOD(r - 1, 1), 2) << "no absence test with propagation vectors";
  EXPECT_NEAR(A().REFS(r, 4, 1), murv::hs_r({0.5f, 0.0f, 0.0f}, kv::ph(1).Phase_Cell), 1e-7);
  // The satellite has code 0 and is not counted, strong as it is (50 against a sigma of 0.001).
  // The fundamental 0 1 0, with vector number 0, goes into sums of its own.
  EXPECT_EQ(kv::Nobserv_Fund(1, 1), 1);
  EXPECT_FLOAT_EQ(kv::SumF2_Fund(1, 1), 40.0f);
  EXPECT_EQ(kv::Nobserv_Sat(1, 1), 0);
  EXPECT_FLOAT_EQ(kv::SumF_Fund(1, 1), std::sqrt(40.0f));
  // The vector given otherwise, in free format, warns and goes on.
  write_int(
      1, "vectors\n(4i4,2f10.2,i4,3f8.2)\n 1.5406 0 0\n 1\n 0.5 0.1 0.0\n   0   1   0   0     40.00      2.00   2\n");
  // The vector line lacks the leading number, and its second component, 0.1, differs from the 0 of
  // the phase. The outcome is a warning, and the reflection after it is still read.
  read();
  bool warned = false;
  // The events of the earlier reads are still in the sink, so the warning is searched for by kind
  // and full text and not expected at a fixed place.
  for (const auto& e : sink_->events)
    if (e.kind == kv::RecordingSink::Kind::Value &&
        e.text == kv::message_value_text(" Difference between read and supplied K-vectors: ", 1, 0, 1,
                                         kv::MessageForm::Window_Area))
      warned = true;
  EXPECT_TRUE(warned);
  // Powder clusters of a vector phase: MLT = Cod, ICOD = 1.
  write_int(
      1, "vectors\n(4i4,2f10.2,i4,4f8.2)\n 1.5406 0 -2\n 1\n 1 0.5 0.0 0.0\n   1   0   0   1     40.00      2.00   6\n");
  // Has to be set before the read: together with iPow -2 it makes the record a powder cluster,
  // whose Cod 6 is then taken as the multiplicity.
  kv::php(1, 1).Jtyp = -1;
  read();
  EXPECT_EQ(A().MLT(top(), 1), 6);
  EXPECT_EQ(A().ICOD(top(), 1), 1);
}

// Two phases: the second phase's rows lie below the first's; a second file without a valid
// reflection is no error; DLIM drops reflections without trace.
TEST_F(IntRead, TwoPhasesAndDlim) {
  set_phase(2, "-P 2ybc", mono_len, mono_ang);
  kv::runc().Nph = 2;
  write_int(1, "one\n(3i4,2f10.2,i4,3f8.2)\n 1.5406 0 0\n   1   0   0     10.00      1.00   1\n"
               "   3   2  -1     10.00      1.00   1\n");
  kv::php(1, 1).Dlim = 2.0f;
  // 1 0 0 has d = 5.25 and stays. The dropped reflection takes no row, which is why the first
  // reflection of phase 2 lands directly below, at top() - 1.
  read(1);
  EXPECT_EQ(kv::NREF_Int(1, 1), 1) << "3 2 -1 (d = 1.55) is below DLIM 2";
  EXPECT_NE(listing().find(" => Only reflections with d > dmin:  2.0000 Angstroms are considered\n"),
            std::string::npos);
  write_int(2, "two\n(3i4,2f10.2,i4,3f8.2)\n 1.5406 0 0\n   0   0   4     20.00      1.00   1\n");
  read(2);
  EXPECT_EQ(kv::NREF_Int(2, 1), 1);
  EXPECT_EQ(A().IREFS(top() - 1, 1), kv::irefs_code(2, 1, 0, 0, 4));
  write_int(2, "two\n(3i4,2f10.2,i4,3f8.2)\n 1.5406 0 0\n   0   0   0\n");
  read(2);
  // A list that ends at once is accepted for phase 2, whereas the same records for phase 1 stop
  // the run, as the case without reflections in the damaged-file table shows.
  EXPECT_EQ(kv::NREF_Int(2, 1), 0);
  EXPECT_EQ(kv::MeanVariance(2, 1), 0.0f) << "no observation: the mean variance is 0";
}

// Phase 16 takes the negative code word with 8 in the phase field.
TEST_F(IntRead, Phase16CodeWord) {
  set_phase(16, "-P 2ybc", mono_len, mono_ang);
  kv::runc().Nph = 16;
  write_int(16, "p16\n(3i4,2f10.2,i4,3f8.2)\n 1.5406 0 0\n   1   0   0     10.00      1.00   1\n");
  read(16);
  // The indices are stored with an offset of 128, so 1 becomes 129 and 0 becomes 128. Phase 16
  // times 2^27 would be 2^31, beyond a signed 32-bit integer, while 8 times 2^27 is 2^30 and fits;
  // the minus sign marks the higher phase. The whole word is -1099006080.
  EXPECT_EQ(A().IREFS(top(), 1), -(8 * (1 << 27) + (1 << 24) + 129 * 65536 + 128 * 256 + 128));
  EXPECT_EQ(kv::irefs_phase(A().IREFS(top(), 1)), 16);
}

// The polarisations hold for the run: a second flipping-ratio file with others stops it.
TEST_F(IntRead, DifferentPolarisationsStopTheRun) {
  set_phase(2, "-P 2ybc", mono_len, mono_ang);
  kv::runc().Nph = 2;
  const std::string body = "(3i4,2f10.4,i4,5f8.4)\n";
  const std::string refl = "   1   1   1    1.2500    0.0200   1  0.5000  0.1000  0.5800  0.0200  0.0300\n";
  write_int(1, "f1\n" + body + " 0.84 2 0 0.9 0.8\n" + refl);
  read(1);
  write_int(2, "f2\n" + body + " 0.84 2 0 0.9 0.8\n" + refl);
  read(2);  // the same values: no stop
  write_int(2, "f2\n" + body + " 0.84 2 0 0.95 0.8\n" + refl);
  // This header differs from the held values in polarp alone, 0.95 against 0.9, and that is enough
  // to stop.
  read_stops(" Different beam polarisations in the flipping-ratio files ", 2);
  // The message names both files with their values, the new one first, so the user can see which
  // header to compare with which.
  const std::string msg =
      fio::line("(a,a,a,2f8.4,i3,a,a,a,2f8.4,i3)", " => The flipping-ratio file ", "job2.int",
                " gives polarisations and iNuc", 0.95f, 0.8f, 0, ", but ", "job1.int", " gave", 0.9f, 0.8f, 0);
  EXPECT_TRUE(has_message(msg)) << msg;
  EXPECT_FLOAT_EQ(kv::integrated().polarp, 0.9f) << "the held values are not changed";
}

// Every stop of the reader, from damaged files.
TEST_F(IntRead, DamagedFilesStopWithTheirTexts) {
  struct Case {
    std::string name, text, box;
    int32_t nvk = 0;
  };
  const std::string fmt = "(3i4,2f10.2,i4,3f8.2)\n";
  // Some cases rest on numbers. For 20 0 0 the wavelength times s is about 1.5406 x 1.90 = 2.9,
  // above 1, so no Bragg angle exists. Index 200 plus the offset 128 gives 328, more than the 8
  // bits of its field hold. The damaged header has 0.5 where an integer type is read.
  const Case cases[] = {
      {"empty file", "", "Error reading the format item in the integrated intensity file"},
      {"no format line", "title\nno format\n(unclosed\n",
       "Error reading the format item in the integrated intensity file"},
      {"no reflection", "t\n" + fmt + " 1.5406 0 0\n   0   0   0\n", " Zero reflections!! "},
      {"unreadable first line", "t\n" + fmt + " 1.5406 0 0\n  xx\n", " Zero reflections!! "},
      {"cluster beyond 90 degrees", "t\n" + fmt + " 1.5406 0 2 0.3\n 0 0 0\n  20   0   0     10.00      1.00   1\n",
       " Error in the list of reflections "},
      {"wrong vector count", "t\n" + fmt + " 1.5406 0 0\n 2\n", " Wrong number of k-vectors!! ", 1},
      {"unreadable vector", "t\n" + fmt + " 1.5406 0 0\n 1\n a b c\n", " Error reading the k-vectors!! ", 1},
      {"index beyond 127", "t\n" + fmt + " 1.5406 0 0\n 200   0   0     10.00      1.00   1\n",
       " Miller index out of range "},
      {"vector number beyond Nvk",
       "t\n(4i4,2f10.2,i4,3f8.2)\n 1.5406 0 0\n 1\n 1 0.5 0 0\n   1   0   0   2     10.00      1.00   1\n",
       " Wrong propagation vector number ", 1},
      {"damaged header", "t\n" + fmt + " 1.5406 0.5 0\n   1   0   0     10.00      1.00   1\n",
       " => Error reading the header line of the integrated intensity file job1.int at line 3"},
      {"intensity not a number",
       "t\n" + fmt + " 1.5406 0 0\n   1   0   0     10.00      1.00   1\n   0   0   2       NaN      1.00   1\n",
       " Value not a finite number in the integrated intensity file "},
      {"infinite sigma", "t\n" + fmt + " 1.5406 0 0\n   1   0   0     10.00  Infinity   1\n",
       " Value not a finite number in the integrated intensity file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for each case, because a vector count left from the case before would make the reader
    // look for vector lines the next file does not have.
    kv::ph(1).Nvk = c.nvk;
    kv::params().Kvec_Values(1, 1, 1) = 0.5f;
    write_int(1, c.text);
    read_stops(c.box);
  }
  kv::ph(1).Nvk = 0;
  // The messages of the loop are still in the sink and are checked together here. Records count
  // from the title line: title 1, format 2, header 3, so the infinite sigma stands in record 4.
  EXPECT_TRUE(
      has_message(" => A value that is not a finite number in record 4 of the integrated intensity file job1.int"));
  // The other stops name the file and the line too.
  EXPECT_TRUE(
      has_message(" => 2 propagation vectors at line 4 of the integrated intensity file job1.int, the phase has 1"));
  EXPECT_TRUE(
      has_message(" => Propagation vector 1 cannot be read at line 5 of the integrated intensity file job1.int"));
  // Comes from the cluster case, whose line of correction constants pushes the reflection down to
  // record 5.
  EXPECT_TRUE(has_message(" => in record 5 of the integrated intensity file job1.int"));
  EXPECT_TRUE(has_message(" => The integrated intensity file job1.int gives no reflection up to its line 4"));
  // The zero-reflection stop comes with its four lines.
  EXPECT_TRUE(has_message(" The used format is: (3i4,2f10.2,i4,3f8.2)"));
  // No file: the opener's message.
  std::filesystem::remove("job1.int");
  EXPECT_THROW(read(), fio::ProgramStop);
  // The 31 characters are the fixed part of the message, up to and including the colon; what
  // follows it is left out of the comparison.
  EXPECT_EQ(stop_text().substr(0, 31), " => Error opening a (hkl)-file:");
}

TEST_F(IntRead, TooManyReflectionsStop) {
  kv::NREF(1, 1) = 0;
  set_phase(2, "-P 2ybc", mono_len, mono_ang);
  kv::runc().Nph = 2;
  // Phase 2 fills the rows between the top and this count. The first of its two reflections takes
  // the one free row, and the second would run into the generated list.
  kv::NREF(1, 1) = top() - 1;  // the generated list of phase 1 leaves one row
  std::string text = "t\n(3i4,2f10.2,i4,3f8.2)\n 1.5406 0 0\n";
  text += "   1   0   0     10.00      1.00   1\n   0   0   2     10.00      1.00   1\n";
  write_int(2, text);
  read_stops(" Too many reflections ", 2);
  // The listing gives the limit of the arrays, 4000, and not the single row that was left for this
  // phase.
  EXPECT_NE(listing().find(" -> Too many reflections!!! More than :  4000\n"), std::string::npos);
}

}  // namespace
