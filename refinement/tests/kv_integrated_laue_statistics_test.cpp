// The agreement factors of Laue integrated intensities against numpy for every weighting
// scheme (with the fundamental and satellite factors and the Chi2 rule of the scaling), the
// summary block against gfortran's layouts, and the end-of-run files: the reflection list
// sorted by sin theta/lambda, the badly fitted reflections, the five Fourier records,
// correction_file.inf, the simulation that overwrites Iobs and the live-plot pseudo-pattern.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "refinement/tests/kv_laue_lsq_support.h"
#include "runtime/format.h"
#include "runtime/units.h"

namespace {

using kv_test::laue_records;
using kv_test::numbers;

class LaueStats : public kv_test::LaueLsqTest {
 protected:
  void SetUp() override {
    LaueLsqTest::SetUp();
    laue_phase(1, "-P 2ybc", {5.2f, 7.9f, 9.3f}, {90.0f, 104.5f, 90.0f});
    kv::ph(1).Nvk = 1;
    kv::ph(1).Phase_Name = "Laue test phase with a long name beyond thirty";
    kv::setup().NPAR_PHASE(1) = 3;
    kv::runc().Pcr_Title = "COMM Laue statistics";
    const auto scale = laue_records("stats.tsv", "SCALE")[0];
    pv(1, 1) = std::stof(scale[1]);
    pv(1, 3) = std::stof(scale[2]);
    rows_ = laue_records("stats.tsv", "ROW");
    kv::NREF_Int(1, 1) = int32_t(rows_.size());
    for (const auto& w : rows_) {
      const int32_t r = row_of(w);
      const std::vector<double> h = numbers(w[2]);
      A().IREFS(r, 1) = kv::irefs_code(1, 1, int32_t(h[0]), int32_t(h[1]), int32_t(h[2]));
      A().IHKL(r, 1) = std::stoi(w[3]);
      A().ICOD(r, 1) = std::stoi(w[4]);
      A().FOBS(r, 1) = std::stof(w[5]);
      A().SIGM(r, 1) = std::stof(w[6]);
      A().FF(r, 1) = std::stof(w[7]);
      A().CORR(r, 1) = std::stof(w[8]);
      tail(r) = std::stof(w[9]);
      A().REFS(r, 4, 1) = std::stof(w[10]);
      A().REFS(r, 5, 1) = std::stof(w[11]);
      A().extraSXinfo(r, 1) = w.size() > 12 ? w[12] : "";
    }
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Summary, "job.sum", fio::OpenMode::Replace).ok());
  }
  void TearDown() override {
    kv::front().Units.close(kv::Unit_Summary);
    LaueLsqTest::TearDown();
  }
  static int32_t row_of(const std::vector<std::string>& w) { return block_row(1, std::stoi(w[1])); }
  static float& tail(int32_t r) {
    const kv::Dimensions& d = kv::dims();
    return A().BK(d.MaxPOINT - d.MaxREFLX + r, 1);
  }
  static void apply_case(const std::string& name) {
    for (const auto& c : laue_records("stats.tsv", "CASE")) {
      if (c[1] != name) continue;
      const std::vector<double> w = numbers(c[2]), v = numbers(c[3]);
      kv::pat(1).Iwg = int32_t(w[0]);
      kv::WeightingRecord& rec = A().WGHT(1);
      rec.a = float(w[1]), rec.b = float(w[2]), rec.c = float(w[3]);
      rec.d = float(w[4]), rec.e = float(w[5]), rec.f = float(w[6]);
      kv::php(1, 1).Rmub = float(v[0]);
      kv::php(1, 1).Rmuc = float(v[1]);
      kv::integrated().CHI2_PHASE(1, 1) = float(v[2]);
      kv::integrated().MEAN_VARIANCE(1, 1) = float(v[3]);
      kv::php(1, 1).iPow = std::stoi(c[4]);
    }
    for (const auto& s : laue_records("stats.tsv", "SUMS")) {
      if (s[1] != name) continue;
      const std::vector<double> v = numbers(s[2]);
      kv::Integrated_State& st = kv::integrated();
      st.SUM_IOBS(1, 1) = float(v[0]), st.SUM_SQRT_IOBS(1, 1) = float(v[1]);
      st.SUM_IOBS_FUND(1, 1) = float(v[2]), st.SUM_SQRT_IOBS_FUND(1, 1) = float(v[3]);
      st.SUM_IOBS_SAT(1, 1) = float(v[4]), st.SUM_SQRT_IOBS_SAT(1, 1) = float(v[5]);
      st.NOBS_PHASE(1, 1) = std::stoi(s[3]);
    }
  }
  static std::vector<double> expected(const std::string& name) {
    for (const auto& f : laue_records("stats.tsv", "FACT"))
      if (f[1] == name) {
        std::vector<double> v = numbers(f[2]), a = numbers(f[3]), b = numbers(f[4]);
        v.insert(v.end(), a.begin(), a.end());
        v.insert(v.end(), b.begin(), b.end());
        return v;  // RF2 RF2w RF Chi2, fundamental RF2 RF RF2w, satellite RF2 RF RF2w
      }
    return {};
  }
  // The real number at the end of the last message line that begins with text.
  double shown(const std::string& text) const {
    double v = std::nan("");
    for (const std::string& l : lines())
      if (l.find(text.substr(4)) != std::string::npos) v = std::stod(l.substr(l.find_last_of(' ', l.size() - 2)));
    return v;
  }
  std::vector<std::vector<std::string>> rows_;
};

// RF2 and Chi2 as stored, RF2w, RF and the satellite factors as mode 0 shows them, for every
// weighting case; Chi2 scaling only when the previous Chi2 exceeds 0.1.
TEST_F(LaueStats, FactorsEqualNumpyForEveryWeightingScheme) {
  for (const auto& c : laue_records("stats.tsv", "CASE")) {
    SCOPED_TRACE(c[1]);
    sink_->events.clear();
    apply_case(c[1]);
    const std::vector<double> f = expected(c[1]);
    kv::php(1, 1).iPow = 0;
    kv::Laue_Statistics(1, 1, 2, 1);
    EXPECT_NEAR(kv::php(1, 1).R_BRAGG_PHASE, f[0], 2e-5 * f[0]);
    EXPECT_NEAR(kv::integrated().CHI2_PHASE(1, 1), f[3], 2e-5 * f[3]);
    EXPECT_TRUE(lines().empty()) << "mode 2 shows nothing";
    apply_case(c[1]);
    kv::php(1, 1).iPow = 0;
    sink_->events.clear();
    kv::Laue_Statistics(1, 1, 0, 1);
    EXPECT_NEAR(shown(" =>    RF2w-factor : "), f[1], 1e-3 * f[1]);
    EXPECT_NEAR(shown(" =>    RF  -factor : "), f[2], 1e-3 * f[2]);
    EXPECT_NEAR(shown(" => RF2-satellites : "), f[7], 1e-3 * f[7]);
    EXPECT_NEAR(shown(" => RF -satellites : "), f[8], 1e-3 * f[8]);
    EXPECT_GT(kv::integrated().Max_Delta_Sigma_Laue, 0.0f);
  }
}

// The summary block in the two layouts (iPow 2: no RF; else RF and, with propagation vectors,
// the fundamental and satellite factors), as gfortran writes them.
TEST_F(LaueStats, SummaryBlockAsGfortranWritesIt) {
  for (const std::string name : {"sigma", "iwg2"}) {
    SCOPED_TRACE(name);
    apply_case(name);
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Summary, "job.sum", fio::OpenMode::Replace).ok());
    kv::Laue_Statistics(1, 1, 1, 1);
    kv::front().Units.close(kv::Unit_Summary);
    EXPECT_EQ(kv_test::read_text("job.sum"), kv_test::read_text(murv_test::data_path("laue/stats_" + name + ".sum")));
    // The listing has the same block after its reflection lines.
    const std::string out = listing();
    EXPECT_NE(out.find(kv_test::read_text(murv_test::data_path("laue/stats_" + name + ".sum"))), std::string::npos);
  }
}

// The reflection list (only included observations, sorted by sin theta/lambda, with the title
// without COMM and the additional text), and the bad-reflection file with the 0.6 M rule.
TEST_F(LaueStats, ReflectionListAndBadReflections) {
  apply_case("sigma");
  kv::pat(1).Prf = 1;
  kv::runc().Cry = 0;
  kv::Laue_Statistics(1, 1, 1, 1);
  // Groups and weighted differences of the sigma case: delta / sigma of each closing row.
  struct Closer {
    int32_t h, k, l;
    float s, ds;
    bool included;
  };
  std::vector<Closer> closers;
  float G = 0.0f, M = 0.0f;
  for (const auto& w : rows_) {
    const int32_t r = row_of(w);
    const int32_t icod = A().ICOD(r, 1);
    if (icod != 0) G += A().FF(r, 1) * pv(1, std::abs(icod) == 3 ? 3 : 1) * A().CORR(r, 1);
    if (A().FOBS(r, 1) < 0.0f) continue;
    const bool inc = icod != 0 && A().FOBS(r, 1) >= 3.0f * A().SIGM(r, 1);
    const std::vector<double> h = numbers(w[2]);
    const float ds = inc ? (A().FOBS(r, 1) - G) / A().SIGM(r, 1) : 0.0f;
    closers.push_back({int32_t(h[0]), int32_t(h[1]), int32_t(h[2]), A().REFS(r, 4, 1), ds, inc});
    M = std::max(M, std::fabs(ds));
    G = 0.0f;
  }
  const std::vector<std::string> prf = kv_test::split_lines(kv_test::read_text("job.prf"));
  ASSERT_GE(prf.size(), 2u);
  EXPECT_EQ(prf[0], " Laue statistics");
  float last = -1.0f;
  int32_t n = 0;
  bool text_seen = false;
  for (std::size_t j = 2; j < prf.size(); ++j, ++n) {
    const float s = std::stof(prf[j].substr(0, 12));
    EXPECT_GE(s, last) << "sorted by sin theta/lambda";
    last = s;
    text_seen = text_seen || prf[j].find("  spot 4") != std::string::npos;
  }
  EXPECT_EQ(n, std::count_if(closers.begin(), closers.end(), [](const Closer& c) { return c.included; }));
  EXPECT_TRUE(text_seen);
  const std::vector<std::string> bad = kv_test::split_lines(kv_test::read_text("job_bad_refl.hkl"));
  ASSERT_GE(bad.size(), 5u);
  EXPECT_EQ(bad[2], "  => PCR-file:job.pcr");
  std::vector<std::string> want;
  for (const Closer& c : closers)
    if (std::fabs(c.ds) > 0.6f * M) want.push_back(fio::line("(3i4)", c.h, c.k, c.l));
  std::vector<std::string> got;
  for (std::size_t j = 5; j < bad.size(); ++j) got.push_back(bad[j].substr(0, 12));
  EXPECT_EQ(got, want);
  EXPECT_FALSE(want.empty());
}

// The Fourier records of every kind: the first group is the first row alone; rows with code 0
// form no record; kind 5 runs the merge after the last phase and closes the unit.
TEST_F(LaueStats, FourierRecordsOfTheFiveKinds) {
  apply_case("sigma");
  kv::runc().Cry = 1;
  const int32_t r = row_of(rows_[0]);
  A().FHASEN(r, 1) = 0.5f;
  A().ASFA(r, 1) = 3.25f;
  A().BSFA(r, 1) = -1.5f;
  int32_t merges = 0;
  kv::laue_services().Merge_Equivalents = [&](int32_t unit, int32_t phase) {
    ++merges;
    EXPECT_EQ(unit, 9);
    EXPECT_EQ(phase, 1);
  };
  const std::vector<double> h = numbers(rows_[0][2]);
  const int32_t h1 = int32_t(h[0]), h2 = int32_t(h[1]), h3 = int32_t(h[2]);
  const float Iobs = A().FOBS(r, 1), sigma = A().SIGM(r, 1), scale = pv(1, 1);
  const float G = A().FF(r, 1) * scale * A().CORR(r, 1);
  const float u = std::sqrt(Iobs / G), Fc = std::sqrt(A().FF(r, 1)), Fo = Fc * u;
  // The sigma of F_o' = F_c sqrt(I_o / G) from the sigma of I_o.
  const float sF = std::max(0.001f * Fo, Fo * sigma / (2.0f * Iobs));
  const float phi = 0.5f * 57.29578f, s = A().REFS(r, 4, 1);
  const std::string want[] = {
      fio::line("(3i5,4f10.4)", h1, h2, h3, Fc, phi, Fo, sF), fio::line("(3i4,2f8.2)", h1, h2, h3, Fo, sF),
      fio::line("(3i4,3f10.4,f8.5)", h1, h2, h3, 3.25f, -1.5f, Fo, s),
      fio::line("(3i4,3f12.4)", h1, h2, h3, Fo, Fc, phi),
      fio::line("(3i4,5f14.6)", h1, h2, h3, Fc, phi, Fo, sF, s)};
  int32_t coded = 0;
  for (const auto& w : rows_) coded += std::stoi(w[4]) != 0;
  for (int32_t kind = 1; kind <= 5; ++kind) {
    SCOPED_TRACE(kind);
    kv::pat(1).Fou = kind == 2 ? -2 : kind;
    ASSERT_TRUE(kv::front().Units.open(9, "job.fou", fio::OpenMode::Replace).ok());
    kv::Laue_Statistics(1, 1, 1, 1);
    kv::front().Units.close(9);
    const std::vector<std::string> f = kv_test::split_lines(kv_test::read_text("job.fou"));
    const std::size_t first = kind <= 2 ? 1 : 0;
    ASSERT_GT(f.size(), first);
    if (kind <= 2) {
      EXPECT_EQ(f[0], " Phase no.:   1 Laue test phase with a long na");
    }
    EXPECT_EQ(f[first], want[kind - 1]);
    EXPECT_EQ(int32_t(f.size() - first), coded);
  }
  EXPECT_EQ(merges, 1);
}

// correction_file.inf: the records ordered by wavelength, rewritten by each mode-1 call.
TEST_F(LaueStats, CorrectionFileSortedByWavelength) {
  apply_case("sigma");
  kv::Integrated_State& s = kv::integrated();
  for (fio::Array<float, 1>* a : {&s.COR_LAMBDA, &s.COR_FLUX, &s.COR_ABS, &s.COR_EFF, &s.COR_EXT})
    a->allocate_extents({4});
  s.COR_HKL.allocate_extents({3, 4});
  const float lambdas[] = {2.5f, 0.9f, 1.7f, 0.5f};
  for (int32_t n = 1; n <= 4; ++n) {
    s.COR_LAMBDA(n) = lambdas[n - 1];
    s.COR_FLUX(n) = 1.0f + 0.1f * float(n);
    s.COR_ABS(n) = 1.0f;
    s.COR_EFF(n) = 2.0f;
    s.COR_EXT(n) = 0.9f;
    s.COR_HKL(1, n) = n;
  }
  s.LAUE_NCOR = 3;  // the fourth record is not one of the phase's
  kv::Laue_Statistics(1, 1, 1, 1);
  const std::string want = "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction\n" +
                           fio::line("(3i4,5f12.5)", 2, 0, 0, 0.9f, 1.2f, 1.0f, 2.0f, 0.9f) + "\n" +
                           fio::line("(3i4,5f12.5)", 3, 0, 0, 1.7f, 1.3f, 1.0f, 2.0f, 0.9f) + "\n" +
                           fio::line("(3i4,5f12.5)", 1, 0, 0, 2.5f, 1.1f, 1.0f, 2.0f, 0.9f) + "\n";
  EXPECT_EQ(kv_test::read_text("correction_file.inf"), want);
  s.LAUE_NCOR = 1;
  kv::Laue_Statistics(1, 1, 1, 1);
  EXPECT_EQ(kv_test::split_lines(kv_test::read_text("correction_file.inf")).size(), 2u);
}

// Cry 4: every coded row's Iobs becomes its Ical, so no groups form and the differences vanish;
// the bad-reflection file is not written. The last domain's population is 1 minus the others.
TEST_F(LaueStats, SimulationOverwritesIobs) {
  apply_case("sigma");
  kv::runc().Cry = 4;
  kv::ph(1).N_Domains = 3;
  pv(1, 2) = 0.5f;
  pv(1, 3) = 0.2f;
  kv::Laue_Statistics(1, 1, 1, 1);
  for (const auto& w : rows_) {
    const int32_t r = row_of(w), icod = std::abs(std::stoi(w[4]));
    if (icod == 0) continue;
    const float pop = icod == 1 ? 0.5f : 0.3f;  // P(3) = 1 - 0.5 - 0.2
    EXPECT_FLOAT_EQ(A().FOBS(r, 1), A().FF(r, 1) * (pv(1, 1) * pop) * A().CORR(r, 1));
  }
  EXPECT_FALSE(std::filesystem::exists("job_bad_refl.hkl"));
  EXPECT_EQ(kv::php(1, 1).R_BRAGG_PHASE, 0.0f);
}

// The live plot: one point per included observation (Iobs, group total, sin theta/lambda) for
// the plotted pattern, then the update; no observations leave every factor 0 and Chi2 finite.
TEST_F(LaueStats, PseudoPatternAndEmptyPhase) {
  apply_case("sigma");
  kv::pat(1).Ls2 = 4;
  kv::runc().Range_Pattern = 1;
  kv::Laue_Statistics(1, 1, 2, 7);
  const int32_t n = kv::integrated().NOBS_PHASE(1, 1);
  EXPECT_EQ(kv::data().NPTS(1), n);
  const int32_t r1 = row_of(rows_[0]);
  EXPECT_EQ(A().Y(1, 1), A().FOBS(r1, 1));
  EXPECT_FLOAT_EQ(A().YC(1, 1), A().FF(r1, 1) * pv(1, 1) * A().CORR(r1, 1));
  EXPECT_EQ(A().TXV(1, 1), A().REFS(r1, 4, 1));
  ASSERT_FALSE(sink_->events.empty());
  EXPECT_EQ(sink_->events.back().kind, kv::RecordingSink::Kind::Plot_Update);
  EXPECT_EQ(sink_->events.back().number, 7);

  kv::php(1, 1).Rmub = 1.0e6f;  // nothing observed
  kv::integrated().NOBS_PHASE(1, 1) = 0;
  kv::Laue_Statistics(1, 1, 2, 1);
  EXPECT_EQ(kv::data().NPTS(1), 0);
  EXPECT_EQ(kv::integrated().CHI2_PHASE(1, 1), 0.0f);
  kv::integrated().SUM_IOBS(1, 1) = 0.0f;
  kv::integrated().SUM_WIOBS2(1, 1) = 0.0f;
  kv::Laue_Statistics(1, 1, 2, 1);
  EXPECT_EQ(kv::php(1, 1).R_BRAGG_PHASE, 0.0f);
}

}  // namespace
