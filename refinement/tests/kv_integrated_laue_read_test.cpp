// The Laue raw-intensity reader on the files of tools/gen_laue_fixtures.py: rows from MaxREFLX
// down with every stored field, the code word of phases 1, 8, 9 and 16, absences against
// cctbx, the wavelength and d limits, comments and the end line, sigma 0, the sums and the
// Iwg 1 division, the fourth index, multiphase codes, the listing, a second phase, the stops.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/tests/kv_laue_support.h"

namespace {

using kv_test::laue_records;
using kv_test::numbers;

const murv::Vec3f mono_len{5.2f, 7.9f, 9.3f}, mono_ang{90.0f, 104.5f, 90.0f};

// One reflection line of read_cases.tsv.
struct Case {
  std::string file;
  int32_t record = 0;
  int32_t h = 0, k = 0, l = 0, m = 0;
  float F2 = 0, sigma = 0, d = 0, beta = 0, lambda = 0, phase = 0;
  std::string expect;
};
std::vector<Case> cases(const std::string& file) {
  std::vector<Case> out;
  for (const auto& f : laue_records("read_cases.tsv", "")) {
    if (f[0] != file || f[4] == "end") continue;
    Case c;
    c.file = f[0];
    c.record = std::stoi(f[1]);
    const std::vector<double> i = numbers(f[2]), v = numbers(f[3]);
    c.h = int32_t(i[0]), c.k = int32_t(i[1]), c.l = int32_t(i[2]), c.m = int32_t(i[3]);
    c.F2 = float(v[0]), c.sigma = float(v[1]), c.d = float(v[2]), c.beta = float(v[3]), c.lambda = float(v[4]);
    c.phase = v.size() > 5 ? float(v[5]) : 0.0f;  // "-" when the line has no phase code
    c.expect = f[4];
    out.push_back(c);
  }
  return out;
}

class LaueRead : public kv_test::LaueTest {
 protected:
  void SetUp() override {
    LaueTest::SetUp();
    laue_phase(1, "-P 2ybc", mono_len, mono_ang);
    lambda_range(1, 0.8f, 3.2f);
    kv::php(1, 1).Rmub = 1.0f;
    kv::php(1, 1).Dlim = 0.8f;
  }
  void read(int32_t D = 1, int32_t n = 1) { kv::Read_Laue_Intensities(n, D); }
  void read_stops(const std::string& box, int32_t D = 1) {
    EXPECT_THROW(read(D), fio::ProgramStop);
    EXPECT_EQ(stop_text(), box.substr(0, box.find_last_not_of(' ') + 1));
  }
  // The listing from its first line that begins with `from`.
  std::string listing_from(const std::string& from) {
    const std::string text = listing();
    const std::size_t at = text.find(from);
    return at == std::string::npos ? "" : text.substr(at);
  }
};

// Every stored field of every row, the absence and wavelength exclusions, the d limit (d = dmin
// kept, below it no slot), sigma 0 read as 2.0, comment lines and the end line, two files.
TEST_F(LaueRead, RowsOfTwoFilesWithEveryField) {
  laue_files(1, {"read_set1.int", "read_set2.int"});
  read();
  std::vector<Case> all = cases("read_set1.int");
  for (const Case& c : cases("read_set2.int")) all.push_back(c);
  int32_t g = 0;
  for (const Case& c : all) {
    if (c.expect == "dropped") continue;
    const int32_t r = row(++g);
    SCOPED_TRACE(c.file + " record " + std::to_string(c.record));
    const kv::IrefsFields code = kv::irefs_decode(A().IREFS(r, 1));
    EXPECT_EQ(code, (kv::IrefsFields{1, 1, c.h, c.k, c.l}));
    EXPECT_EQ(A().ICOD(r, 1), c.expect == "used" ? 1 : 0) << c.expect;
    EXPECT_EQ(A().IWW(r, 1), c.file == "read_set1.int" ? 1 : 2);
    EXPECT_FLOAT_EQ(A().FOBS(r, 1), c.F2);
    EXPECT_FLOAT_EQ(A().SIGM(r, 1), c.sigma == 0.0f ? 2.0f : c.sigma);
    EXPECT_EQ(A().IHKL(r, 1), 0);
    EXPECT_EQ(A().Code_ph(r, 1), 1);  // not a multiphase pattern: the reading phase
    EXPECT_FLOAT_EQ(A().HALFG(r, 1), 0.5f);
    EXPECT_FLOAT_EQ(A().HALFL(r, 1), c.d);
    EXPECT_FLOAT_EQ(A().ALFI(r, 1), 1.25f);
    EXPECT_FLOAT_EQ(A().BETI(r, 1), c.beta);
    EXPECT_FLOAT_EQ(A().SL_I(r, 1), 0.0f);
    EXPECT_FLOAT_EQ(A().DL_I(r, 1), 0.0f);
    EXPECT_FLOAT_EQ(A().REFS(r, 3, 1), 4.0f * (c.d / c.lambda) * (c.d / c.lambda));
    EXPECT_FLOAT_EQ(A().REFS(r, 4, 1), 0.5f / c.d);
    EXPECT_FLOAT_EQ(A().REFS(r, 5, 1), c.lambda);
  }
  EXPECT_EQ(g, 12);
  EXPECT_EQ(kv::NREF_Int(1, 1), 12);
  EXPECT_EQ(A().IREFS(row(13), 1), 0);  // nothing after the last row
  EXPECT_TRUE(kv::integrated().LAUE_READ_DONE(1));
  EXPECT_TRUE(has_message(" => Reading Laue intensities from file read_set1.int"));
  EXPECT_TRUE(has_message(" => Reading Laue intensities from file read_set2.int"));
}

// The sums over the observations (ICOD not 0, F2 >= Rmub sigma), against sums of the fixture's
// values, and the listing of the reflections, counts, sums and weighting scheme.
TEST_F(LaueRead, SumsAndListing) {
  laue_files(1, {"read_set1.int", "read_set2.int"});
  read();
  double sum = 0, sumw = 0, roots = 0, var = 0;
  int32_t nobs = 0;
  std::vector<Case> all = cases("read_set1.int");
  for (const Case& c : cases("read_set2.int")) all.push_back(c);
  for (const Case& c : all) {
    const double s = c.sigma == 0.0f ? 2.0 : double(c.sigma), F2 = c.F2;
    if (c.expect != "used" || F2 < s) continue;
    ++nobs;
    sum += F2;
    sumw += (F2 / s) * (F2 / s);
    roots += std::sqrt(F2);
    var += s * s;
  }
  EXPECT_EQ(kv::Nobserv(1, 1), nobs);
  EXPECT_EQ(kv::Nobserv_Fund(1, 1), nobs);
  EXPECT_EQ(kv::Nobserv_Sat(1, 1), 0);
  EXPECT_NEAR(kv::SumF2(1, 1), sum, 1e-6 * sum);
  EXPECT_NEAR(kv::SumF2_Fund(1, 1), sum, 1e-6 * sum);
  EXPECT_NEAR(kv::SumF2w(1, 1), sumw, 1e-6 * sumw);
  EXPECT_NEAR(kv::SumF(1, 1), roots, 1e-6 * roots);
  EXPECT_NEAR(kv::SumF_Fund(1, 1), roots, 1e-6 * roots);
  EXPECT_NEAR(kv::MeanVariance(1, 1), var / nobs, 1e-6 * var);
  EXPECT_EQ(listing_from(" => Reading Laue"),
            " => Reading Laue (or monochromatic) raw intensity data:\n"
            " => Only reflections with d > dmin:  0.8000 Angstroms are considered\n"
            " -> Reflection: (   0   1   0) with intensity:       33.00(        4.00)  of set  1 is forbidden "
            "(excluded)\n"
            " -> Reflection: (  -1   2   1) with intensity:      150.00(        5.00)  of set  1 is excluded\n"
            "    because it is outside then considered wavelength range. Observed Lambda = 0.79990\n"
            " -> Reflection: (   1   2  -2) with intensity:       95.00(        3.00)  of set  1 is excluded\n"
            "    because it is outside then considered wavelength range. Observed Lambda = 3.20010\n"
            " -> Reflections included only when F2> 1.0* sF2\n"
            " -> Nobserv (I>n*sigma):      8 -> Total Number of reflections:         12\n"
            " -> SumF:       166.5 SumF2:      4125.8 SumF2w:    219534.6\n"
            "\n"
            " => Weighting Scheme:\n"
            " => Conventional weight: w(H)=1.0/Variance(GobsH)\n"
            "\n");
}

// The weighting texts of Iwg 1 and 2; with Iwg 1 the weighted sum is divided by the mean
// variance.
TEST_F(LaueRead, WeightingSchemes) {
  laue_files(1, {"read_set1.int", "read_set2.int"});
  kv::pat(1).Iwg = 1;
  read();
  EXPECT_NEAR(kv::SumF2w(1, 1), 219534.6 / (449.5625 / 8.0), 0.05);  // the sum of sigma^2 over 8 observations
  EXPECT_NE(listing().find(" => Weighting Scheme:\n"
                           " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance\n"
                           "    Mean Variance for unit Weighting:        56.2\n"),
            std::string::npos);
  kv::integrated().reset();
  kv::pat(1).Iwg = 2;
  read();
  EXPECT_NE(listing().find(" => Weighting Scheme:\n"
                           " => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)\n\n"),
            std::string::npos);
}

// The code word: phases 1 to 8 positive with v = phase, 9 to 16 negative with v = phase - 8,
// bit 24 set, indices offset by 128.
TEST_F(LaueRead, CodeWordOfPhases) {
  for (int32_t D : {1, 8, 9, 16}) {
    SCOPED_TRACE("phase " + std::to_string(D));
    kv::integrated().reset();
    laue_phase(D, "-P 2ybc", mono_len, mono_ang);
    kv::php(D, 1).Dlim = 0.8f;
    lambda_range(1, 0.8f, 3.2f);
    laue_files(1, {"read_set2.int"});
    read(D);
    const int64_t v = D <= 8 ? D : D - 8, s = D <= 8 ? 1 : -1;
    const int64_t word = s * ((1 + 128) * 65536 + (0 + 128) * 256 + (-2 + 128) + (int64_t(1) << 24) + (v << 27));
    EXPECT_EQ(A().IREFS(row(1), 1), word);
    EXPECT_EQ(kv::irefs_decode(A().IREFS(row(2), 1)), (kv::IrefsFields{D, 1, 2, 1, 0}));
    EXPECT_EQ(kv::NREF_Int(D, 1), 2);
  }
}

// A second phase of the pattern reads nothing: zero counts and sums, a mean variance of 0 (no
// division by it with Iwg 1), the pattern's total in the listing.
TEST_F(LaueRead, SecondPhaseListsZeros) {
  laue_files(1, {"read_set1.int", "read_set2.int"});
  laue_phase(2, "-P 2ybc", mono_len, mono_ang);
  kv::pat(1).Iwg = 1;
  read(1);
  read(2);
  EXPECT_EQ(kv::NREF_Int(2, 1), 0);
  EXPECT_EQ(kv::Nobserv(2, 1), 0);
  EXPECT_EQ(kv::MeanVariance(2, 1), 0.0f);
  EXPECT_EQ(kv::SumF2w(2, 1), 0.0f);
  EXPECT_EQ(kv::SumF(2, 1), 0.0f);
  const std::string text = listing();
  const std::size_t second = text.rfind(" -> Reflections included only when F2>");
  EXPECT_EQ(text.substr(second),
            " -> Reflections included only when F2> 0.0* sF2\n"
            " -> Nobserv (I>n*sigma):      0 -> Total Number of reflections:         12\n"
            " -> SumF:         0.0 SumF2:         0.0 SumF2w:         0.0\n"
            "\n"
            " => Weighting Scheme:\n"
            " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance\n"
            "    Mean Variance for unit Weighting:         0.0\n");
}

// The fourth index: fundamentals and satellites counted and summed apart; with Iwg 1 the three
// weighted sums are divided by the mean variance; "0 0 0 0" ends the list.
TEST_F(LaueRead, PropagationVectorIndex) {
  laue_files(1, {"read_vk.int"});
  kv::ph(1).Nvk = 1;
  kv::pat(1).Iwg = 1;
  read();
  const std::vector<Case> cs = cases("read_vk.int");
  ASSERT_EQ(kv::NREF_Int(1, 1), int32_t(cs.size()));
  double fund = 0, sat = 0, wf = 0, ws = 0, var = 0;
  int32_t nf = 0, ns = 0;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const Case& c = cs[i];
    EXPECT_EQ(A().IHKL(row(int32_t(i + 1)), 1), c.m);
    const double F2 = c.F2, sigma = c.sigma;
    if (F2 < sigma) continue;
    const double w = (F2 / sigma) * (F2 / sigma);
    var += sigma * sigma;
    if (c.m == 0) {
      ++nf, fund += F2, wf += w;
    } else {
      ++ns, sat += F2, ws += w;
    }
  }
  const double mv = var / (nf + ns);
  EXPECT_EQ(kv::Nobserv_Fund(1, 1), nf);
  EXPECT_EQ(kv::Nobserv_Sat(1, 1), ns);
  EXPECT_NEAR(kv::SumF2_Fund(1, 1), fund, 1e-3);
  EXPECT_NEAR(kv::SumF2_Sat(1, 1), sat, 1e-3);
  EXPECT_NEAR(kv::MeanVariance(1, 1), mv, 1e-4);
  EXPECT_NEAR(kv::SumF2w_Fund(1, 1), wf / mv, 1e-4 * wf);
  EXPECT_NEAR(kv::SumF2w_Sat(1, 1), ws / mv, 1e-4 * ws);
  EXPECT_NEAR(kv::SumF2w(1, 1), (wf + ws) / mv, 1e-4 * (wf + ws));
  EXPECT_NEAR(kv::SumF_Sat(1, 1), std::sqrt(40.0) + std::sqrt(25.0), 1e-4);
}

// Multiphase files: the integer part of each line's phase code goes to Code_ph.
TEST_F(LaueRead, MultiphaseCodes) {
  laue_files(1, {"read_multi.int"});
  kv::pat(1).Multiphase_Flag = true;
  read();
  const std::vector<Case> cs = cases("read_multi.int");
  ASSERT_EQ(kv::NREF_Int(1, 1), 4);
  for (std::size_t i = 0; i < cs.size(); ++i)
    EXPECT_EQ(A().Code_ph(row(int32_t(i + 1)), 1), int32_t(cs[i].phase)) << i;
}

// Systematic absences of nuclear phases against cctbx's is_sys_absent, in twelve settings:
// excluded (ICOD 0) with their listing line; a phase with magnetic matrices keeps them (-1).
TEST_F(LaueRead, AbsencesAgainstCctbx) {
  laue_files(1, {"absences.int"});
  lambda_range(1, 0.5f, 5.0f);
  kv::php(1, 1).Dlim = 0.0f;
  const auto groups = laue_records("absences.tsv", "GROUP");
  ASSERT_EQ(groups.size(), 12u);
  for (const auto& g : groups) {
    SCOPED_TRACE(g[1]);
    for (int32_t magmat : {0, 1}) {
      kv::integrated().reset();
      laue_phase(1, g[2], {9.0f, 9.0f, 9.0f}, {90.0f, 90.0f, 90.0f});
      kv::ph(1).MagMat = magmat;
      read();
      const std::string& flags = g[3];
      ASSERT_EQ(kv::NREF_Int(1, 1), int32_t(flags.size()));
      int32_t wrong = 0;
      for (std::size_t i = 0; i < flags.size(); ++i) {
        const int32_t expected = flags[i] == '1' ? (magmat != 0 ? -1 : 0) : 1;
        if (A().ICOD(row(int32_t(i + 1)), 1) != expected) ++wrong;
      }
      EXPECT_EQ(wrong, 0) << "MagMat " << magmat;
    }
  }
}

// The stops: no reflection at all; too many for the reflection slots (with the profile
// reflections of the earlier phases) or for the points; a missing file; indices the code word
// cannot hold; a d-spacing of zero.
TEST_F(LaueRead, Stops) {
  laue_files(1, {"read_empty.int"});
  read_stops(" Zero reflections!! ");
  EXPECT_TRUE(has_message(" No reflection read: Probably the format given in the INT file is wrong"));

  kv::integrated().reset();
  laue_files(1, {"read_set1.int", "read_set2.int"});
  laue_phase(2, "-P 2ybc", mono_len, mono_ang);
  kv::php(2, 1).Dlim = 0.8f;
  kv::NREF(1, 1) = top() - 11;  // 12 reflections do not fit above them
  read_stops(" Too many reflections ", 2);
  EXPECT_NE(listing().find(" -> Too many reflections!!! More than :4000\n"), std::string::npos);

  kv::integrated().reset();
  kv::NREF(1, 1) = 0;
  kv::data().NPTS(1) = kv::dims().MaxPOINT;
  read_stops(" Too many reflections ");
  kv::data().NPTS(1) = 0;

  kv::integrated().reset();
  kv::program().Laue_File_Name(1, 1) = "no_such_file.int";
  kv::pat(1).Laue_Sets = 1;
  read_stops(" => Error opening the Laue intensity file: no_such_file.int");

  kv::integrated().reset();
  kv_test::write_text("bad_index.int", "title\n 130 0 0 10.0 1.0 0 2.0 0 30 1.5 0 0\n");
  kv::program().Laue_File_Name(1, 1) = "bad_index.int";
  read_stops(" Miller index out of range ");
  EXPECT_TRUE(
      has_message(" => Miller index 130 outside -128..127 in record 2 of the Laue intensity file bad_index.int"));

  kv::integrated().reset();
  kv_test::write_text("bad_d.int", "title\n 1 0 0 10.0 1.0 0 0.0 0 30 1.5 0 0\n");
  kv::program().Laue_File_Name(1, 1) = "bad_d.int";
  kv::php(1, 1).Dlim = 0.0f;
  read_stops(" Wrong d-spacing or wavelength in a Laue intensity file ");

  kv::integrated().reset();
  kv_test::write_text("bad_f2.int", "title\n 1 0 0 NaN 1.0 0 2.0 0 30 1.5 0 0\n");
  kv::program().Laue_File_Name(1, 1) = "bad_f2.int";
  read_stops(" Value not a finite number in a Laue intensity file ");
  EXPECT_TRUE(has_message(" => A value that is not a finite number in record 2 of the Laue intensity file bad_f2.int"));
}

}  // namespace
