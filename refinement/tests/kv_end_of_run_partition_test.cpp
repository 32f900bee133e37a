// The observed intensities of the end of a run against numpy's partition of the same pattern
// (tools/gen_end_of_run_goldens.py): the phase R factors, Chi2, sums and weight fractions, and
// every reflection file layout against the file gfortran wrote from numpy's numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/tests/kv_end_of_run_support.h"

namespace {

// Both maps are keyed by the number after the key word in the tsv, and the vectors are read by
// position. In a phase row, v[0] to v[5] are the Bragg R, the RF, Chi2, the Iobs sum, the weight
// fraction and its sigma. A change in the column order of the file must be followed in the test.
struct Numbers {
  std::map<int32_t, std::vector<double>> refl, phase;
};

class PartitionTest : public kv_test::EndOfRunTest {
 protected:
  // The fixture as the cycles leave it: YC without background, the listings open.
  void load() {
    std::ifstream in(murv_test::data_path("end_of_run/partition.fix"));
    ASSERT_TRUE(in.good());
    std::vector<std::string> lines;
    // The lines are kept because they are gone through twice: the first pass counts points and
    // reflections, since the arrays must have their size before the second pass fills them.
    for (std::string l; std::getline(in, l);)
      if (!l.empty() && l[0] != '#') lines.push_back(l);
    int32_t npts = 0, nref = 0;
    for (const std::string& l : lines) {
      // rfind with position 0 matches only at the start of the line, and the comparison adds 1 or
      // 0 to the count.
      npts += l.rfind("point", 0) == 0;
      nref += l.rfind("refl", 0) == 0;
    }
    kv::front().File_Code(0) = "job";
    kv::front().File_Code(1) = "data";
    // Eight spare rows for points and four for reflections beyond the counts of the fixture.
    kv_test::allocate_small_arrays(npts + 8, nref + 4, 8, 16, 1);
    kv::Run_Controls& r = kv::runc();
    r.Nph = 2;
    r.Pcr_Title = "COMMTwo phases at the end of a run";
    kv::Refinement_Arrays& a = kv::arrays();
    int32_t k = 0, i = 0;
    for (const std::string& l : lines) {
      std::istringstream s(l);
      std::string key;
      s >> key;
      if (key == "pattern") {
        float thmin = 0, step = 0, wdt = 0, ymax = 0, lambda = 0;
        int32_t n = 0;
        kv::Pattern_Controls& c = kv::pat(1);
        auto& g = kv::params().Global_Values;
        // The order of these extractions is the column order of the pattern line, so a new column
        // has to be added at the same place in both.
        s >> thmin >> step >> n >> wdt >> g(kv::GS_Zero, 1) >> g(kv::GS_SyCos, 1) >> g(kv::GS_SySin, 1) >> c.AsyLim >>
            ymax >> lambda;
        kv_test::make_pattern(1, thmin, step, n);
        c.Wdt = wdt;
        c.Nex = 1;
        // Goes on in the same line after lambda: the excluded range is given by the last two
        // columns.
        s >> c.Excl_Low(1) >> c.Excl_High(1);
        c.Excl_Edge_Factor = 1.0f;
        c.Lambda_Pair(1) = lambda;
        c.Ioc = 1;
        kv::data().YMAX(1) = ymax;
        kv::data().Numor(1) = 4711;
        kv::data().Tsample(1) = 295.5f;
      } else if (key == "phase") {
        int32_t n = 0;
        s >> n;
        auto& v = kv::params().Phase_Values;
        kv::Phase_Pattern_Controls& pp = kv::php(n, 1);
        kv::Phase_Controls& c = kv::ph(n);
        s >> v(n, kv::PS_Scale, 1) >> v(n, kv::PS_Shape1, 1) >> v(n, kv::PS_X, 1) >> v(n, kv::PS_Asy1, 1) >> v(
            n, 35, 1) >>
            v(n, 36, 1) >> v(n, 37, 1) >> v(n, 95, 1) >> pp.Cell_Volume(1) >> pp.Cell_Volume(2) >> pp.Cell_Volume(3) >>
            c.ATZ >> pp.Brind;
        std::string rest;
        std::getline(s, rest);
        // Name and space group symbol may contain blanks, so bars delimit them instead of white
        // space: the rest of the line reads "|name|symbol|" and then the six cell values, and b1,
        // b2 and b3 are the positions of the three bars.
        const std::size_t b1 = rest.find('|'), b2 = rest.find('|', b1 + 1), b3 = rest.find('|', b2 + 1);
        c.Phase_Name = rest.substr(b1 + 1, b2 - b1 - 1);
        c.Spg_Symbol = rest.substr(b2 + 1, b3 - b2 - 1);
        std::istringstream cell(rest.substr(b3 + 1));
        for (int32_t j = 1; j <= 6; ++j) cell >> pp.Cell_Patt(j);
        pp.Contrib = 1;
        pp.Npr = 5;
      } else if (key == "refl") {
        // k runs on through both phases, so their reflections share one list, and the phase of
        // each is found in its IREFS code.
        ++k;
        int32_t phase = 0, wave = 0, h = 0, kk = 0, l = 0;
        s >> phase >> wave >> h >> kk >> l >> a.MLT(k, 1) >> a.REFS(k, 1, 1) >> a.REFS(k, 2, 1) >> a.REFS(k, 3, 1) >>
            a.REFS(k, 4, 1) >> a.FF(k, 1) >> a.CORR(k, 1) >> a.ASFA(k, 1) >> a.BSFA(k, 1) >> a.FHASEN(k, 1);
        a.IREFS(k, 1) = kv::irefs_code(phase, wave, h, kk, l);
        // Counted up, not assigned, so NREF has to be zero when load starts; run resets the state
        // before it for this reason.
        ++kv::NREF(phase, 1);
      } else if (key == "point") {
        ++i;
        s >> a.TXV(i, 1) >> a.Y(i, 1) >> a.YC(i, 1) >> a.BK(i, 1) >> a.VAR(i, 1) >> a.KR(i, 1);
      }
    }
    kv::Open_Run_File(2, 1, 1);
  }

  // Reads rows of key, number and values. The inner loop takes as many values as the row has, so
  // refl and phase rows may differ in length; a key other than "refl" goes to the phase map.
  static Numbers numpy() {
    std::ifstream in(murv_test::data_path("end_of_run/partition.tsv"));
    Numbers n;
    for (std::string l; std::getline(in, l);) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream s(l);
      std::string key;
      int32_t k = 0;
      s >> key >> k;
      std::vector<double>& v = key == "refl" ? n.refl[k] : n.phase[k];
      for (double x; s >> x;) v.push_back(x);
    }
    return n;
  }

  // One complete end of run from a fresh state, so a test may call it repeatedly. Fou and Hkl are
  // set after load, which sets up the pattern, and before the output that reads them. The units
  // are closed again at the end so that the written files are complete on disk when the test reads
  // them.
  void run(int32_t fou, int32_t hkl) {
    kv::reset_run_state();
    kv::front().Units.close_all();
    calls.clear();
    load();
    record_writers();
    kv::pat(1).Fou = fou;
    kv::pat(1).Hkl = hkl;
    kv::End_Of_Run_Output(16);
    kv::front().Units.close_all();
  }
};

// Equal lines, or lines whose numbers differ by at most one unit of the golden's last digit
// (single-precision sums in another order).
void expect_same_file(const std::string& got, const std::string& golden, const std::string& what) {
  const std::vector<std::string> g = kv_test::split_lines(got), w = kv_test::split_lines(golden);
  // A different number of lines ends the comparison here, as the loop below pairs the lines by
  // index.
  ASSERT_EQ(g.size(), w.size()) << what << "\n" << got;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (g[i] == w[i]) continue;
    // The length is checked too, since the comparison by tokens does not see a change in the
    // blanks between columns.
    EXPECT_EQ(g[i].size(), w[i].size()) << what << " line " << i + 1 << "\n" << g[i] << "\n" << w[i];
    std::istringstream a(g[i]), b(w[i]);
    for (std::string x, y; b >> y;) {
      ASSERT_TRUE(bool(a >> x)) << what << " line " << i + 1;
      if (x == y) continue;
      const std::size_t dot = y.find('.');
      // The unit comes from the decimals of the golden token: "9.95" has two, so the unit is 0.01
      // and the tolerance 0.0101. An integer has the unit 1. The factor 1.01 lets a difference of
      // exactly one unit pass in spite of binary rounding.
      const double unit = dot == std::string::npos ? 1.0 : std::pow(10.0, -double(y.size() - dot - 1));
      // std::stod throws on a token that does not start with a number, so a changed word fails the
      // test as well.
      EXPECT_NEAR(std::stod(x), std::stod(y), 1.01 * unit) << what << " line " << i + 1 << "\n" << g[i] << "\n" << w[i];
    }
  }
}

std::string golden(const std::string& name) { return murv_test::slurp(murv_test::data_path("end_of_run/" + name)); }

TEST_F(PartitionTest, RFactorsChi2AndWeightFractionsAgainstNumpy) {
  run(1, 1);
  const Numbers n = numpy();
  const kv::EndOfRunState& e = kv::end_of_run();
  for (const auto& [ph, v] : n.phase) {
    // The tolerances are relative to numpy's value, and Chi2 gets a wider one than the R factors
    // and sums.
    EXPECT_NEAR(e.RBragg_Tab(ph, 1), v[0], 2e-5 * v[0]) << ph;
    EXPECT_NEAR(e.RF_Tab(ph, 1), v[1], 2e-5 * v[1]) << ph;
    EXPECT_NEAR(e.Chi2_Int_Tab(ph, 1), v[2], 5e-5 * v[2]) << ph;
    EXPECT_NEAR(e.Sum_Iobs_Tab(ph, 1), v[3], 2e-5 * v[3]) << ph;
    EXPECT_NEAR(e.Weight_Fraction(ph), v[4], 1e-5 * v[4]) << ph;
    EXPECT_NEAR(e.Weight_Sigma(ph), v[5], 1e-5 * v[5]) << ph;
    EXPECT_FLOAT_EQ(kv::php(ph, 1).R_BRAGG_PHASE, e.RBragg_Tab(ph, 1));
  }
  // Fo^2 for the Fourier writers: FF/D^2 (= FF Iobs/Icr).
  const kv::Refinement_Arrays& a = kv::arrays();
  for (const auto& [k, v] : n.refl)
    EXPECT_NEAR(a.FOBS(k, 1), double(a.FF(k, 1)) / (v[7] * v[7]), 2e-5 * double(a.FOBS(k, 1))) << k;
  // The listing: the R-factor block with both phases, no Sum(Iobs) warning.
  const std::string out = listing_text();
  // Compared as text, so the widths and decimals of the block count as well as its values: 25.00 %
  // with a deviation of 0.42 for the second phase.
  EXPECT_NE(
      out.find(
          " => Phase:  2     Second phase\n => Bragg R-factor:   9.95       Vol:  120.000( 0.100)  Fract(%):   25.00( "
          "0.42)\n"),
            std::string::npos)
      << out;
  for (const auto& ev : sink_->events) EXPECT_NE(ev.kind, kv::RecordingSink::Kind::Stop_Box) << ev.text;
}

TEST_F(PartitionTest, FourierFilesOfEveryLayout) {
  // Six Hkl layouts are cycled through the eleven Fou layouts. The first six runs cover each Hkl
  // once, the last of them being Fou -3 with Hkl 5; Fou 4 starts again with Hkl 1, and from there
  // on only the Fourier file is compared.
  const int32_t hkl_of[] = {1, 2, -2, 3, 4, 5};
  int32_t j = 0;
  for (int32_t fou : {1, -1, 2, -2, 3, -3, 4, -4, 6, -6, 7}) {
    const int32_t hkl = hkl_of[j++ % 6];
    run(fou, hkl);
    expect_same_file(dir.read("job.fou"), golden("fou_" + std::to_string(fou) + ".txt"), "Fou " + std::to_string(fou));
    if (j <= 6)
      expect_same_file(dir.read("job.hkl"), golden("hkl_" + std::to_string(hkl) + ".txt"),
                       "Hkl " + std::to_string(hkl));
  }
}

TEST_F(PartitionTest, ProfileMatchingPhaseFileAndSavBlock) {
  // The steps of run are written out here because the phase and range settings have to come
  // between load and the output.
  kv::reset_run_state();
  kv::front().Units.close_all();
  load();
  record_writers();
  kv::ph(2).Jbt = 2;
  kv::runc().Rpa = 2;
  kv::pat(1).Range_Low = 24.3f;  // both ends inclusive
  kv::pat(1).Range_High = 29.9f;
  kv::End_Of_Run_Output(16);
  kv::front().Units.close_all();
  expect_same_file(dir.read("job2.hkl"), golden("phase2_hkl.txt"), "phase file");
  expect_same_file(dir.read("job.sav"), golden("sav.txt"), ".sav");
}

}  // namespace
