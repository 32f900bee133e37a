// The Laue tables: unique reflections against cctbx's build_set, the links of the observed
// reflections against cctbx's equivalence, the histogram file and the count lines against the
// fixtures of tools/gen_laue_fixtures.py; the search window, satellites, each reflection's own
// phase, the histogram's end bins and non-Laue patterns on hand-made tables; the correction
// records; two runs in one process; Count_Words.
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/tests/kv_laue_support.h"
#include "runtime/units.h"

namespace {

using kv_test::laue_records;
using kv_test::numbers;

// The console of the tables' count lines, captured for the life of the object.
class ConsoleCapture {
 public:
  ConsoleCapture() { fio::set_console(text_.rdbuf()); }
  ~ConsoleCapture() { fio::set_console(nullptr); }
  std::string str() const { return text_.str(); }

 private:
  std::ostringstream text_;
};

struct TablePhase {
  std::string name, hall;
  murv::Vec3f len{}, ang{};
  float smin = 0, smax = 0, delta = 0, lmin = 0, lmax = 0;
  int32_t nuniq = 0;
  struct Obs {
    int32_t h, k, l;
    std::vector<murv::Vec3i> equivalents;  // empty: no link expected
  };
  std::vector<Obs> obs;
};
std::vector<TablePhase> table_phases() {
  std::vector<TablePhase> out;
  for (const auto& f : laue_records("tables.tsv", "")) {
    if (f[0] == "PHASE") {
      TablePhase t;
      t.name = f[1];
      t.hall = f[2];
      const std::vector<double> c = numbers(f[3]);
      t.len = {float(c[0]), float(c[1]), float(c[2])};
      t.ang = {float(c[3]), float(c[4]), float(c[5])};
      t.smin = std::stof(f[4]), t.smax = std::stof(f[5]), t.delta = std::stof(f[6]);
      t.lmin = std::stof(f[7]), t.lmax = std::stof(f[8]);
      t.nuniq = std::stoi(f[9]);
      out.push_back(t);
    } else if (f[0] == "OBS") {
      const std::vector<double> h = numbers(f[1]);
      TablePhase::Obs o{int32_t(h[0]), int32_t(h[1]), int32_t(h[2]), {}};
      if (f[4] != "-") {
        std::istringstream w(f[4]);
        for (std::string e; std::getline(w, e, ';');) {
          std::replace(e.begin(), e.end(), ',', ' ');
          const std::vector<double> v = numbers(e);
          o.equivalents.push_back({int32_t(v[0]), int32_t(v[1]), int32_t(v[2])});
        }
      }
      out.back().obs.push_back(o);
    }
  }
  return out;
}

class LaueTables : public kv_test::LaueTest {
 protected:
  // Pattern p of the fixture phase t, read for phase ph (which contributes to p alone).
  void fixture_pattern(const TablePhase& t, int32_t ph, int32_t p) {
    laue_phase(ph, t.hall, t.len, t.ang, p);
    for (int32_t q = 1; q <= kv::dims().npatt; ++q)
      if (q != p) kv::php(ph, q).Contrib = 0;
    laue_files(p, {"tables_" + t.name + ".int"});
    kv::Pattern_Controls& c = kv::pat(p);
    c.Thmin = t.smin;
    c.Thmax = t.smax;
    c.Delta_SinT_Lamb = t.delta;
    lambda_range(p, t.lmin, t.lmax);
    kv::Read_Laue_Intensities(p, ph);
  }
  static void small_dimensions() {
    kv::Dimensions& d = kv::dims();
    d.MaxREFLX = 4000;
    d.MaxPOINT = 6000;
    d.MaxPARAM = 40;
    d.MaxOVERL = 16;
  }
  // The run's patterns and the arrays for them.
  static void patterns(int32_t n) {
    kv::dims().npatt = n;
    kv::arrays().reset();
    kv::Allocate_Refinement_Arrays();
  }
  static std::string four_lines(int32_t unassigned, int32_t assigned, int32_t missing, int32_t nref) {
    return fio::line("(a,i5)", " => Unasigned    reflections: ", unassigned) + "\n" +
           fio::line("(a,i5)", " => Asigned      reflections: ", assigned) + "\n" +
           fio::line("(a,i5)", " => Non measured reflections: ", missing) + "\n" +
           fio::line("(a,f8.3)", " => Non measured reflections% ", 100.0f * float(missing) / float(nref)) + "\n";
  }
};

// For each fixture phase: the unique count of cctbx, sin theta/lambda ascending; every link an
// equivalent of its observation (cctbx), no link where cctbx has none (outside the limits,
// absent); the four count lines; the histogram file as numpy binned the wavelengths.
TEST_F(LaueTables, TablesAndLinksAgainstCctbx) {
  for (const TablePhase& t : table_phases()) {
    SCOPED_TRACE(t.name);
    kv::integrated().reset();
    fixture_pattern(t, 1, 1);
    ConsoleCapture console;
    kv::Wavelength_Histogram();
    const kv::Integrated_State& s = kv::integrated();
    EXPECT_EQ(s.LAUE_NPH, 1);
    EXPECT_EQ(kv::laue_column(1), 1);
    ASSERT_EQ(s.LAUE_NREF(1), t.nuniq);
    for (int32_t a = 2; a <= t.nuniq; ++a) EXPECT_LE(s.LAUE_STL(a - 1, 1), s.LAUE_STL(a, 1));
    ASSERT_EQ(kv::NREF_Int(1, 1), int32_t(t.obs.size()));
    int32_t assigned = 0;
    std::set<int32_t> linked;
    for (std::size_t i = 0; i < t.obs.size(); ++i) {
      const TablePhase::Obs& o = t.obs[i];
      const int32_t a = A().KR(row(int32_t(i + 1)), 1);
      SCOPED_TRACE(std::to_string(o.h) + " " + std::to_string(o.k) + " " + std::to_string(o.l));
      if (o.equivalents.empty()) {
        EXPECT_EQ(a, 0);
        continue;
      }
      ASSERT_GE(a, 1);
      const murv::Vec3i g{s.LAUE_HKL(1, a, 1), s.LAUE_HKL(2, a, 1), s.LAUE_HKL(3, a, 1)};
      EXPECT_NE(std::find(o.equivalents.begin(), o.equivalents.end(), g), o.equivalents.end())
          << g[0] << " " << g[1] << " " << g[2];
      EXPECT_TRUE(s.LAUE_USED(a, 1));
      ++assigned;
      linked.insert(a);
    }
    const int32_t used = int32_t(std::count(s.LAUE_USED.flat().begin(), s.LAUE_USED.flat().end(), uint8_t(1)));
    EXPECT_EQ(used, int32_t(linked.size()));
    EXPECT_EQ(console.str(), four_lines(int32_t(t.obs.size()) - assigned, assigned,
                                        t.nuniq - int32_t(linked.size()), t.nuniq));
    EXPECT_EQ(kv_test::read_text("exp_wavelength_histogram.dat"),
              murv_test::read_test_data("laue/tables_" + t.name + ".hist"));
  }
}

// Hand-made tables of a P1 phase: the window [s - delta, s + delta] (the generated reflection
// just below it is a candidate, one at its top only when it is the last), satellites, each
// reflection's own phase, the histogram's end bins, the correction records, and a profile
// pattern left alone.
class LaueHandTables : public LaueTables {
 protected:
  void SetUp() override {
    LaueTables::SetUp();
    patterns(2);
    laue_phase(1, "P 1", {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
    lambda_range(1, 1.0f, 2.0f);
    kv::pat(1).Delta_SinT_Lamb = 0.0625f;
    kv::Integrated_State& s = kv::integrated();
    s.LAUE_NPH = 1;
    s.LAUE_NREF(1) = 4;
    s.LAUE_COLUMN(1) = 1;
    s.LAUE_HKL.allocate_extents({3, 4, 1});
    s.LAUE_STL.allocate_extents({4, 1});
    s.LAUE_USED.allocate_extents({4, 1});
    for (int32_t a = 1; a <= 4; ++a) {
      s.LAUE_HKL(1, a, 1) = a;  // (a, 0, 0) at sin theta/lambda a/8
      s.LAUE_STL(a, 1) = 0.125f * float(a);
    }
  }
  // Observed reflection g of phase 1 in pattern p.
  void observed(int32_t g, int32_t h, float s, float lambda, int32_t ihkl = 0, int32_t code_ph = 1, int32_t p = 1) {
    const int32_t r = row(g);
    A().IREFS(r, p) = kv::irefs_code(1, 1, h, 0, 0);
    A().REFS(r, 4, p) = s;
    A().REFS(r, 5, p) = lambda;
    A().IHKL(r, p) = ihkl;
    A().Code_ph(r, p) = int8_t(code_ph);
    A().KR(r, p) = 77;
  }
};

TEST_F(LaueHandTables, WindowSatellitesPhasesAndBins) {
  observed(1, 1, 0.28125f, 0.5f);    // (1 0 0) at 1/8 lies below the window but is found
  observed(2, 3, 0.3125f, 1.0f);     // (3 0 0) at the window's top: not a candidate
  observed(3, -4, 0.4375f, 1.5f);    // (-4 0 0) = Friedel mate of the last, at the top: found
  observed(4, 2, 0.25f, 2.0f, 1);    // a satellite: keeps its link, not in the histogram
  observed(5, 2, 0.25f, 2.5f, 0, 2); // another phase's reflection: left alone
  observed(6, -2, 0.25f, 1.505f);    // (-2 0 0): found
  kv::NREF_Int(1, 1) = 6;
  ConsoleCapture console;
  kv::Write_Wavelength_Histogram(1);
  const int32_t kr[] = {1, 0, 4, 77, 77, 2};
  for (int32_t g = 1; g <= 6; ++g) EXPECT_EQ(A().KR(row(g), 1), kr[g - 1]) << g;
  const kv::Integrated_State& s = kv::integrated();
  EXPECT_EQ(std::vector<int32_t>(s.LAUE_USED.flat().begin(), s.LAUE_USED.flat().end()),
            (std::vector<int32_t>{1, 1, 0, 1}));
  EXPECT_EQ(s.LAUE_HIST(1), 2);    // below Lambda_min and at it
  EXPECT_EQ(s.LAUE_HIST(100), 0);
  EXPECT_EQ(s.LAUE_HIST(50), 2);   // 1.5 and 1.505 lie between grid points 50 (1.49495) and 51 (1.50505)
  EXPECT_EQ(s.LAUE_GRID(100), 2.0f);
  EXPECT_EQ(console.str(), four_lines(1, 3, 1, 4));
  const std::vector<std::string> file = kv_test::split_lines(kv_test::read_text("exp_wavelength_histogram.dat"));
  ASSERT_EQ(file.size(), 11u);
  EXPECT_EQ(file[0], "     1.00000     0.01010     2.00000  !  Histogram of observed wavelengths");
  EXPECT_EQ(file[1], "       2       0       0       0       0       0       0       0       0       0");
  EXPECT_EQ(file[5], "       0       0       0       0       0       0       0       0       0       2");
}

// Bin 100 takes every wavelength from Lambda_max on; a profile pattern (Uni 0) keeps its links,
// the records and the histogram file.
TEST_F(LaueHandTables, LastBinAndProfilePatterns) {
  observed(1, 2, 0.25f, 2.0f);
  observed(2, 3, 0.375f, 7.5f);
  kv::NREF_Int(1, 1) = 2;
  kv::pat(2).Uni = 0;
  kv::pat(2).Lambda_min = 5.0f;
  kv::pat(2).Lambda_max = 6.0f;
  observed(1, 2, 0.25f, 2.0f, 0, 1, 2);
  kv::NREF_Int(1, 2) = 1;
  ConsoleCapture console;
  kv::Write_Wavelength_Histogram(1);
  EXPECT_EQ(kv::integrated().LAUE_HIST(100), 2);
  const std::string file = kv_test::read_text("exp_wavelength_histogram.dat");
  kv::integrated().COR_FLUX(1) = 0.5f;
  kv::Write_Wavelength_Histogram(2);
  EXPECT_EQ(A().KR(row(1), 2), 77);
  EXPECT_EQ(kv::integrated().COR_FLUX(1), 0.5f);
  EXPECT_EQ(kv_test::read_text("exp_wavelength_histogram.dat"), file);
}

// The correction records: made with room for the largest phase block of any Laue pattern (not
// only the first pattern's first phase), flux, absorption, efficiency and extinction reset to
// 1 and the indices to 0 for each Laue pattern, COR_LAMBDA kept, LAUE_NCOR the pattern's first
// block.
TEST_F(LaueHandTables, CorrectionRecords) {
  kv::pat(2).Uni = 10;
  lambda_range(2, 1.0f, 2.0f);
  kv::NREF_Int(1, 1) = 3;
  kv::NREF_Int(2, 2) = 9;
  kv::Integrated_State& s = kv::integrated();
  ConsoleCapture console;
  kv::Write_Wavelength_Histogram(1);
  ASSERT_TRUE(s.COR_FLUX.allocated());
  EXPECT_EQ(s.COR_FLUX.ubound(1), 9);
  EXPECT_EQ(s.COR_HKL.ubound(2), 9);
  EXPECT_EQ(s.LAUE_NCOR, 3);
  for (int32_t n = 1; n <= 9; ++n) {
    s.COR_LAMBDA(n) = 1.5f;
    s.COR_FLUX(n) = s.COR_ABS(n) = s.COR_EFF(n) = s.COR_EXT(n) = 0.25f;
    s.COR_HKL(2, n) = 5;
  }
  kv::Write_Wavelength_Histogram(2);
  EXPECT_EQ(s.LAUE_NCOR, 0);
  for (int32_t n = 1; n <= 9; ++n) {
    EXPECT_EQ(s.COR_LAMBDA(n), 1.5f);
    EXPECT_EQ(s.COR_FLUX(n) + s.COR_ABS(n) + s.COR_EFF(n) + s.COR_EXT(n), 4.0f);
    EXPECT_EQ(s.COR_HKL(2, n), 0);
  }
}

// Everything a Laue run leaves in the tables, the rows and the files.
struct LaueSnapshot {
  std::vector<int32_t> nref, hkl, kr, used, sizes;
  std::vector<float> stl, sums;
  std::string console, histogram;
  friend bool operator==(const LaueSnapshot&, const LaueSnapshot&) = default;
};

// A second run in the same process, with more reflections, patterns and phases than the first,
// gives what it gives in a fresh process.
TEST_F(LaueTables, TwoRunsInOneProcess) {
  const std::vector<TablePhase> t = table_phases();
  auto phase = [&](const std::string& name) { return *std::find_if(
      t.begin(), t.end(), [&](auto& x) { return x.name == name; }); };
  auto small_run = [&] {
    patterns(1);
    fixture_pattern(phase("hexa"), 1, 1);
    ConsoleCapture console;
    kv::Wavelength_Histogram();
  };
  auto large_run = [&] {
    patterns(2);
    fixture_pattern(phase("mono"), 1, 1);
    fixture_pattern(phase("cubic"), 2, 2);
    ConsoleCapture console;
    kv::Wavelength_Histogram();
    LaueSnapshot snap;
    const kv::Integrated_State& s = kv::integrated();
    snap.console = console.str();
    snap.histogram = kv_test::read_text("exp_wavelength_histogram.dat");
    snap.nref = {s.LAUE_NPH, s.LAUE_NREF(1), s.LAUE_NREF(2), kv::NREF_Int(1, 1), kv::NREF_Int(2, 2)};
    snap.hkl.assign(s.LAUE_HKL.flat().begin(), s.LAUE_HKL.flat().end());
    snap.used.assign(s.LAUE_USED.flat().begin(), s.LAUE_USED.flat().end());
    snap.stl.assign(s.LAUE_STL.flat().begin(), s.LAUE_STL.flat().end());
    snap.sizes = {s.LAUE_HKL.extent(2), s.LAUE_F2.extent(1), s.LAUE_F2.extent(2), s.COR_FLUX.extent(1)};
    for (int32_t p = 1; p <= 2; ++p)
      for (int32_t g = 1; g <= kv::NREF_Int(p, p); ++g) snap.kr.push_back(A().KR(row(g), p));
    snap.sums = {kv::SumF2(1, 1), kv::SumF2w(1, 1), kv::SumF(2, 2), kv::MeanVariance(2, 2)};
    return snap;
  };
  small_run();
  kv::reset_run_state();  // what a new job does
  small_dimensions();
  const LaueSnapshot second = large_run();
  TearDown();  // a fresh process
  SetUp();
  const LaueSnapshot fresh = large_run();
  EXPECT_EQ(second.nref[0], 2);
  EXPECT_GT(second.nref[1], 284);  // the run's sin theta/lambda range is the union of both patterns'
  EXPECT_EQ(second.nref[3], 42);
  EXPECT_EQ(second.nref[4], 32);
  EXPECT_TRUE(second == fresh);
}

TEST(Laue_Count_Words, Table) {
  struct Case {
    std::string text;
    std::optional<char> sep;
    int32_t words;
  } cases[] = {
      {"  two  words  ", std::nullopt, 2},
      {"two,,words", ',', 2},
      {"      ", std::nullopt, 0},
      {"", std::nullopt, 0},
      {"one", std::nullopt, 1},
      {"a b c d", std::nullopt, 4},
      {"  a,b", ',', 2},
      {"a, b", ',', 2},
  };
  for (const Case& c : cases) EXPECT_EQ(kv::Count_Words(c.text, c.sep), c.words) << "'" << c.text << "'";
}

}  // namespace
