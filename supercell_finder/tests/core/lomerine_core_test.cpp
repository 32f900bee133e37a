// The finder's job reader, reflection generation and both searches, driven without a window:
// the window's lines and the listing are recorded, typed lines come from a queue.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <fstream>
#include <sstream>
#include <tuple>

#include "murvlib/murv_library.h"
#include "murvlib/tests/test_support.h"
#include "supercell_finder/lomerine_var.h"

namespace {

using namespace lomerine;

struct Recorder {
  std::vector<std::string> window;
  std::deque<std::string> typed;
  std::ostringstream listing;
  Finder_Io io() {
    Finder_Io f;
    f.window = [this](const std::string& l) { window.push_back(l); };
    f.read_line = [this] {
      if (typed.empty()) throw std::runtime_error("the test typed no line");
      std::string l = typed.front();
      typed.pop_front();
      return l;
    };
    f.listing = &listing;
    return f;
  }
  bool shows(const std::string& line) const { return std::find(window.begin(), window.end(), line) != window.end(); }
  bool lists(const std::string& line) const {
    return ("\n" + listing.str()).find("\n" + line + "\n") != std::string::npos;
  }
};

// Reads the job text; the message of a stop, "" when read.
std::string read_job(const std::string& text, Recorder& r) {
  murv::reset_all();
  lomerine_var().reset();
  fio::LineReader in = fio::LineReader::from_text(text, "job.sat");
  Finder_Io io = r.io();
  try {
    input_data(in, io);
  } catch (const Finder_Stop& s) {
    return s.reason;
  }
  return "";
}

// The 4 A cubic supercell job of one line at d* 0.1252.
const std::string cubic_supercell =
    "Cubic 4 A, one line\n"
    "! Nobser  TOL  Nsol  Idat(=1 2th,=2 1/d)  Ind(1=tri,2=mon,3=orth)   K_VT\n"
    "    1   0.001  10       2                      3                     0\n"
    "!    a          b         c         alpha       beta      gamma   Wavelength\n"
    "   4.00000    4.00000    4.00000   90.00000   90.00000   90.00000   1.54060\n"
    "! 1/d (A-1)\n"
    "  0.12520\n"
    "!     IAmax   IBmax   ICmax\n"
    "       2       2       2\n";

// The 4 A cubic propagation-vector job of one line at d* 0.125 with tolerance 0.002.
std::string cubic_k(const std::string& conditions = "   0 0 0 0 0 0 0 0", const std::string& rest = " 5.0\n",
                    int nsol = 5) {
  return "Cubic 4 A, k search\n    1   0.002  " + std::to_string(nsol) +
         "   2   1   1\n   4.0 4.0 4.0 90 90 90 1.5406\n  0.125\n   1  0\n" + conditions + "\n" + rest;
}

// ---- reader ---------------------------------------------------------------------------------

TEST(LomerineReader, GrammarAndDerivedValues) {
  Recorder r;
  ASSERT_EQ(read_job(cubic_supercell, r), "");
  const Job& j = lomerine_var().job;
  EXPECT_EQ(j.title, "Cubic 4 A, one line");
  EXPECT_EQ(j.NOBS, 1);
  EXPECT_EQ(j.IaMax, 2);
  EXPECT_EQ(j.NTRIALS, 1);  // no NTRIALS line
  EXPECT_FLOAT_EQ(j.dstar[0], 0.1252f);
  EXPECT_FLOAT_EQ(j.tol[0], 0.001f);

  // 2theta input: d* and tolerance from the wavelength; a "!" title is still the title;
  // comment lines anywhere; one NTRIALS number means one trial.
  ASSERT_EQ(read_job("!title\n  ! c\n 1 0.1 5 1 3 0\n ! c\n 4 4 4 90 90 90 1.5406\n!\n 30.0\n 1 1 2\n 7\n"
                     " 0.1 0.1 0.1 0 0 0\n",
                     r),
            "");
  EXPECT_EQ(j.title, "!title");
  EXPECT_NEAR(j.dstar[0], 0.33600f, 5e-6f);
  EXPECT_NEAR(j.tol[0], 0.0010943f, 5e-8f);
  EXPECT_EQ(j.NTRIALS, 1);

  // Numbers missing at the end of a line stay zero.
  ASSERT_EQ(read_job("T\n 1 0.01 5 2 3 0\n 4 4 4 90 90 90\n 0.2\n 2\n", r), "");
  EXPECT_EQ(j.lambda, 0.0f);
  EXPECT_EQ(j.IaMax, 2);
  EXPECT_EQ(j.IbMax, 0);
  // A blank data line is a line of zeros: NOBS 0 is refused.
  EXPECT_NE(read_job("T\n\n 4 4 4 90 90 90 1.5\n", r), "");
  // Forty lines are accepted, forty-one are not.
  std::string forty = "T\n 40 0.001 5 2 3 0\n 4 4 4 90 90 90 1.5\n";
  for (int i = 0; i < 40; ++i) forty += " 0." + std::to_string(10 + i) + "\n";
  EXPECT_EQ(read_job(forty + " 1 1 2\n", r), "");
  EXPECT_EQ(read_job("T\n 41 0.001 5 2 3 0\n", r), " => Too many lines!, the maximum is: 40");
  // k search with ICOND 0: R_admis right after the conditions, the box 0..1.
  ASSERT_EQ(read_job(cubic_k(), r), "");
  EXPECT_FLOAT_EQ(j.R_admis, 5.0f);
  EXPECT_FLOAT_EQ(j.Kz_max, 1.0f);
  EXPECT_FLOAT_EQ(j.Kx_min, 0.0f);
}

TEST(LomerineReader, EachUnusableLineStopsWithItsMessage) {
  const std::string head = "T\n 1 0.002 5 2 1 1\n 4 4 4 90 90 90 1.5\n 0.125\n";
  struct Case {
    std::string text;
    std::string message;
  };
  // A line missing or unreadable: its message alone. A value the searches cannot use: the
  // words, then the job file and the line; a value that is not finite names its line the other
  // way round.
  const Case cases[] = {
      {"", " => Error reading the title: the job file is empty (job.sat)"},
      {"T\n", " => Error reading NOBS, Nsol, Idat, Ind & Kvt"},
      {"T\n 1 0.1 5 2 3 0\n", " => Error reading cell parameters & Wavelength"},
      {"T\n 2 0.1 5 2 3 0\n 4 4 4 90 90 90 1.5\n 0.2\n",
       " => Error reading list of input data (2theta/ d*)"},
      {"T\n 1 0.1 5 2 3 0\n 4 4 4 90 90 90 1.5\n 0.2\n", " => IaMax, IbMax & IcMax"},
      // A number that cannot be read ends the run as a missing line does (a missing number
      // stays zero).
      {"T\n 1 0.1 five 2 3 0\n", " => Error reading NOBS, Nsol, Idat, Ind & Kvt"},
      {"T\n 1 0.1 5 2 3 0\n 4 4 x 90 90 90 1.5\n", " => Error reading cell parameters & Wavelength"},
      {"T\n 2 0.1 5 2 3 0\n 4 4 4 90 90 90 1.5\n 0.2\n xxxx\n",
       " => Error reading list of input data (2theta/ d*)"},
      {"T\n 1 0.1 5 2 3 0\n 4 4 4 90 90 90 1.5\n 0.2\n 2 two 2\n", " => IaMax, IbMax & IcMax"},
      {head, " => Error reading lattice and harmonic index"},
      {head + " x 0\n", " => Error reading lattice and harmonic index"},
      {head + " 1 0\n", " => Error reading conditions on k-vector search"},
      {head + " 1 0\n 0 0 0 0 0 0 0 1\n", " => Error reading k-vector ranges"},
      {head + " 1 0\n 0 0 0 0 0 0 0 1\n 0 1 0 1 0 1\n",
       " => Error reading number of divisions of k-vector ranges"},
      {head + " 1 0\n 0 0 0 0 0 0 0 1\n 0 1 0 1 0 1\n 10 10 0\n",
       " => The number of divisions of a k-vector range must be positive! (job.sat, line 8)"},
      {head + " 1 0\n 0 0 0 0 0 0 0 0\n", " => Error reading R-max to output solutions"},
      {head + " 1 0\n 0 0 0 0 0 0 0 0\n ten\n", " => Error reading R-max to output solutions"},
      {"T\n 1 0.1 5 3 3 0\n 4 4 4 90 90 90 1.5\n", " => Idat must be 1 (2theta) or 2 (1/d)! (job.sat, line 2)"},
      {"T\n 0 0.1 5 2 3 0\n", " => The number of observed lines must be at least 1! (job.sat, line 2)"},
      {"T\n! a comment\n 1 0.1 5 2 3 0\n 0 4 4 90 90 90 1.5\n", " => Cell lengths must be positive! (job.sat, line 4)"},
      {"T\n 1 0.1 5 2 1 1\n 4 4 4 0 0 0 1.5\n", " => The cell angles give the cell no volume! (job.sat, line 3)"},
      {"T\n 1 0.1 5 2 3 0\n 4 4 4 60 60 120 1.5\n", " => The cell angles give the cell no volume! (job.sat, line 3)"},
      {"T\n 1 0.1 5 1 3 0\n 4 4 4 90 90 90 0\n",
       " => The wavelength must be positive with 2theta positions! (job.sat, line 3)"},
      {"T\n 1 0.1 5 2 3 0\n 4 4 4 90 90 NaN 1.5\n", " => job.sat, line 3: a cell parameter is not a finite number"},
      {"T\n 1 0.1 5 2 3 0\n 4 4 4 90 Inf 90 1.5\n", " => job.sat, line 3: a cell parameter is not a finite number"},
      {"T\n 1 0.1 5 2 3 0\n 4 4 4 90 90 90 1.5\n NaN\n",
       " => job.sat, line 4: the observed position is not a finite number"},
      {"T\n 1 0.1 5 2 3 0\n 4 4 4 90 90 90 1.5\n 1e30\n", " => A d* position must be at most 2/Lambda! (job.sat, line 4)"},
      // A blank line among the positions holds none (the lines after it would shift onto the
      // wrong items); a position must be one a reflection can have, and its share of the
      // expected R-factor finite.
      {"T\n 2 0.1 5 2 3 0\n 4 4 4 90 90 90 1.5\n 0.2\n \t\n 0.3\n 1 1 2\n",
       " => Error reading list of input data (2theta/ d*)"},
      {"T\n 2 0.1 5 2 3 0\n 4 4 4 90 90 90 1.5\n 0.2\n -0\n", " => The observed positions must be positive! (job.sat, line 5)"},
      {"T\n 1 0.1 5 1 3 0\n 4 4 4 90 90 90 1.5\n 180\n",
       " => A 2theta position must be below 180 degrees! (job.sat, line 4)"},
      {"T\n 1 0.1 5 2 3 0\n 4 4 4 90 90 90 1.5\n 1.4\n", " => A d* position must be at most 2/Lambda! (job.sat, line 4)"},
      {"T\n 1 0.1 5 2 3 0\n 4 4 4 90 90 90 1.5\n 1e-44\n",
       " => The observed position is too small: the expected R-factor would be infinite! (job.sat, line 4)"},
      {"T\n 1 0.1 5 1 3 0\n 4 4 4 90 90 90 1.5\n 1e-40\n",
       " => The observed position is too small: the expected R-factor would be infinite! (job.sat, line 4)"},
      {head + " 1 0\n 0 0 0 0 0 0 0 1\n 0 NaN 0 1 0 1\n",
       " => job.sat, line 7: a limit of the k-vector ranges is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Recorder r;
    EXPECT_EQ(read_job(c.text, r), c.message);
    EXPECT_TRUE(r.shows(c.message));
    EXPECT_TRUE(r.listing.str().empty());  // no header after a stop
  }
}

TEST(LomerineReader, HeaderMatchesTheGfortranLayout) {
  for (const char* name : {"header_supercell", "header_kvector"}) {
    SCOPED_TRACE(name);
    Recorder r;
    ASSERT_EQ(read_job(murv_test::read_test_data(std::string(name) + ".sat"), r), "");
    EXPECT_EQ(r.listing.str(), murv_test::read_test_data(std::string(name) + ".golden"));
  }
}

// The files the classic plot program writes for the finder (its input builder's goldens) give
// back the job that was entered there.
TEST(LomerineReader, JobsWrittenByThePlotProgram) {
  const auto plot_file = [](const std::string& name) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/classic_plot/tests/data/indexing/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  {
    Recorder r;
    ASSERT_EQ(read_job(plot_file("supercell.SAT"), r), "");
    const Job& j = lomerine_var().job;
    EXPECT_EQ(j.title.trim(), "Supercell search by 2theta");
    EXPECT_EQ((std::vector<int32_t>{j.NOBS, j.NSOL, j.IDAT, j.IND, j.KVT, j.IaMax, j.IbMax, j.IcMax, j.NTRIALS, j.CSYSTEM}),
              (std::vector<int32_t>{3, 12, 1, 2, 0, 3, 1, 2, 4, 6}));
    EXPECT_FLOAT_EQ(j.TOL, 0.05f);
    EXPECT_EQ(j.cell, (std::array<float, 6>{5.431f, 5.431f, 7.12f, 90.0f, 101.5f, 90.0f}));
    EXPECT_FLOAT_EQ(j.lambda, 1.5406f);
    EXPECT_EQ((std::vector<float>{j.obs[0], j.obs[1], j.obs[2]}), (std::vector<float>{12.345f, 25.0f, 47.777f}));
    EXPECT_EQ(j.delta, (std::array<float, 6>{0.05f, 0.05f, 0.1f, 0.5f, 1.0f, 0.0f}));
  }
  {
    Recorder r;
    ASSERT_EQ(read_job(plot_file("kvector.SAT"), r), "");
    const Job& j = lomerine_var().job;
    EXPECT_EQ((std::vector<int32_t>{j.NOBS, j.IDAT, j.KVT, j.ILAT, j.N_harmonic, j.IAXE, j.IXY, j.IZ0, j.IYZ, j.IX0,
                                    j.IXZ, j.IY0, j.ICOND}),
              (std::vector<int32_t>{2, 2, 1, 3, 2, 2, 0, 1, 1, 0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(j.R_admis, 5.0f);
    EXPECT_FLOAT_EQ(j.obs[1], 0.241f);
  }
  {
    Recorder r;
    ASSERT_EQ(read_job(plot_file("kvector_ranges.SAT"), r), "");
    const Job& j = lomerine_var().job;
    EXPECT_EQ((std::vector<int32_t>{j.IND, j.ILAT, j.N_harmonic, j.IAXE, j.IX0, j.ICOND, j.N_div_a, j.N_div_b, j.N_div_c}),
              (std::vector<int32_t>{3, 1, 1, 1, 1, 1, 10, 20, 1}));
    EXPECT_EQ((std::vector<float>{j.Kx_min, j.Kx_max, j.Ky_min, j.Ky_max, j.Kz_min, j.Kz_max}),
              (std::vector<float>{0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(j.R_admis, 1.0f);
  }
}

// ---- reflection generation ------------------------------------------------------------------

TEST(LomerineGenh, LimitsDomainsAndTheCap) {
  Recorder r;
  ASSERT_EQ(read_job(cubic_supercell, r), "");
  Lomerine_Var& v = lomerine_var();
  v.job.s_max = 0.45f;
  v.cell = {5, 5, 5, 90, 90, 90};
  lomerine_recip();
  genh(3);
  EXPECT_EQ(v.Hmax, 3);
  EXPECT_EQ(v.Kmax, 3);
  EXPECT_EQ(v.Lmax, 3);
  ASSERT_EQ(v.NGEN, 16);
  EXPECT_EQ(v.refl[0].l, 1);
  EXPECT_EQ(v.refl[0].h + v.refl[0].k, 0);
  EXPECT_FLOAT_EQ(v.refl[0].dstar, 0.2f);
  for (int32_t i = 0; i < v.NGEN; ++i) {
    const Reflection& x = v.refl[static_cast<std::size_t>(i)];
    EXPECT_LE(x.h * x.h + x.k * x.k + x.l * x.l, 5);
  }
  // Triclinic domain: one of each Friedel pair.
  genh(1);
  auto has = [&](int32_t h, int32_t k, int32_t l) {
    for (int32_t i = 0; i < v.NGEN; ++i) {
      const Reflection& x = v.refl[static_cast<std::size_t>(i)];
      if (x.h == h && x.k == k && x.l == l) return true;
    }
    return false;
  };
  EXPECT_TRUE(has(0, 0, 1));
  EXPECT_TRUE(has(0, -1, 1));
  EXPECT_TRUE(has(0, 1, 0));
  EXPECT_FALSE(has(0, 0, -1));
  EXPECT_FALSE(has(0, 1, -1));
  EXPECT_FALSE(has(0, -1, 0));
  // The cap: the first 50,000 in loop order.
  v.cell = {60, 60, 60, 90, 90, 90};
  v.job.s_max = 0.6f;
  lomerine_recip();
  genh(1);
  ASSERT_EQ(v.NGEN, max_reflections);
  // Loop order: h, then k, then l ascending; the first is 0 -35 1 (0 -37 1 and 0 -36 1 lie
  // beyond s_max).
  EXPECT_EQ(v.refl[0].h, 0);
  EXPECT_EQ(v.refl[0].k, -35);
  EXPECT_EQ(v.refl[0].l, 1);
  for (int32_t i = 1; i < v.NGEN; ++i) {
    const Reflection& a = v.refl[static_cast<std::size_t>(i - 1)];
    const Reflection& b = v.refl[static_cast<std::size_t>(i)];
    ASSERT_TRUE(std::tie(a.h, a.k, a.l) < std::tie(b.h, b.k, b.l)) << i;
  }
}

TEST(LomerineGenh, TriclinicMetricAgreesWithCctbx) {
  // d*^2 of a triclinic cell from cctbx's unit_cell.d_star_sq (tools/gen_lomerine_fixtures.py).
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("triclinic_dstar.tsv"));
  ASSERT_FALSE(rows.empty());
  lomerine_var().reset();
  Lomerine_Var& v = lomerine_var();
  v.cell = {5.1f, 6.3f, 7.2f, 81.0f, 97.5f, 103.2f};
  lomerine_recip();
  for (const auto& row : rows) {
    const float q = qval(std::stoi(row[0]), std::stoi(row[1]), std::stoi(row[2]));
    EXPECT_NEAR(q * q, std::stod(row[3]), 2e-6 * std::stod(row[3])) << row[0] << row[1] << row[2];
  }
}

// ---- supercell search -----------------------------------------------------------------------

TEST(LomerineSupercell, CubicExampleFindsTheDoubledAxisFirst) {
  Recorder r;
  ASSERT_EQ(read_job(cubic_supercell, r), "");
  Finder_Io io = r.io();
  superlattice(io);
  EXPECT_TRUE(r.shows(" => SOLUTION No:    1 (  1  1  2 )  R_factor:      0.0016"));
  // F.O.M. = 100 / (R x NGEN) with R = 0.0002 / 0.1252 in single precision: 62598.94.
  EXPECT_TRUE(r.shows(" => SOLUTION No:    1 (  1  1  2 )  F.O.M.:    62598.9414"));
  // Seven triples index the line; the first stays best by both scores.
  EXPECT_EQ(std::count_if(r.window.begin(), r.window.end(), [](const std::string& l) { return l.starts_with(" => SOLUTION"); }), 2);
  EXPECT_TRUE(r.lists(" => Best solution for  R_factor =   0.0016"));
  EXPECT_TRUE(r.lists(" => The best cell is: 1a x 1b x 2c   (F.O.M. =  62598.9 )"));
  EXPECT_TRUE(r.lists("   0   0   1     11.0686     11.0509     0.12520     0.12500     0.00020"));
  EXPECT_TRUE(r.lists(" => The best   7 solutions are:"));
  EXPECT_TRUE(r.lists("   N    Cell indices       R_factor   No.of Reflections   F.O.M."));
  EXPECT_TRUE(r.lists("   1 (    1    1    2 )      0.0016              1     62598.941"));
  // By F.O.M. the three one-reflection cells lead, in the index sort's order.
  const std::string fom = r.listing.str().substr(r.listing.str().find(" => ORDERING by F.O.M."));
  EXPECT_NE(fom.find("   3 (    2    1    1 )      0.0016              1     62598.941"), std::string::npos);
  EXPECT_NE(fom.find("   7 (    2    2    2 )      0.0016              3     20866.314"), std::string::npos);
}

TEST(LomerineSupercell, TablesWithBasicCellsAndTheEnds) {
  Recorder r;
  ASSERT_EQ(read_job(cubic_supercell + "  2  7\n 0.01 0.01 0.01 0 0 0\n", r), "");
  EXPECT_EQ(lomerine_var().job.NTRIALS, 2);
  Finder_Io io = r.io();
  superlattice(io);
  EXPECT_NE(r.listing.str().find("F.O.M.      Basic Cell\n"), std::string::npos);

  // No cell indexes a line far from every reflection: the message, a wait, the end.
  Recorder none;
  std::string far = cubic_supercell;
  far.replace(far.find("0.12520"), 7, "0.13000");
  ASSERT_EQ(read_job(far, none), "");
  none.typed.push_back("");
  Finder_Io io2 = none.io();
  try {
    superlattice(io2);
    ADD_FAILURE() << "the search went on";
  } catch (const Finder_Stop& s) {
    EXPECT_TRUE(s.waited);
  }
  EXPECT_TRUE(none.shows(" => There is no SOLUTION!"));
  EXPECT_TRUE(none.lists(" => There is no SOLUTION!"));
  EXPECT_TRUE(none.typed.empty());

  // NSOL 0: the best-solution reports, then the end without tables.
  Recorder zero;
  std::string nsol0 = cubic_supercell;
  nsol0.replace(nsol0.find("  10       2"), 12, "   0       2");
  ASSERT_EQ(read_job(nsol0, zero), "");
  zero.typed.push_back("");
  Finder_Io io3 = zero.io();
  EXPECT_THROW(superlattice(io3), Finder_Stop);
  EXPECT_TRUE(zero.lists(" => Best solution for  R_factor =   0.0016"));
  EXPECT_EQ(zero.listing.str().find("ORDERING"), std::string::npos);
}

TEST(LomerineSupercell, KnownDoubledCellIsIndexedFirstAndCandidatesAreCapped) {
  // Lines of a 2 x 1 x 3 supercell of an orthorhombic cell, from cctbx (the fixture script).
  Recorder r;
  ASSERT_EQ(read_job(murv_test::read_test_data("doubled_cell.sat"), r), "");
  Finder_Io io = r.io();
  superlattice(io);
  // The first solution found and the first by F.O.M. is the generating triple; its lines
  // are indexed exactly.
  const auto first = std::find_if(r.window.begin(), r.window.end(), [](const std::string& l) { return l.starts_with(" => SOLUTION"); });
  ASSERT_NE(first, r.window.end());
  EXPECT_EQ(*first, " => SOLUTION No:    1 (  2  1  3 )  R_factor:      0.0000");
  const std::string fom = r.listing.str().substr(r.listing.str().find(" => ORDERING by F.O.M."));
  EXPECT_NE(fom.find("   1 (    2    1    3 )      0.0000             14"), std::string::npos);
  EXPECT_TRUE(r.lists("   1   0   1     15.3268     15.3268     0.17312     0.17312    -0.00000"));

  // A line whose window holds 51 reflections keeps the first 24 in generation order: the
  // exact 0 0 ... reflection lies beyond them, so R is that of the best of the first 24.
  Recorder wide;
  ASSERT_EQ(read_job("T\n 1 0.03 5 2 1 0\n 10 11 13 90 90 90 1.5\n 0.3\n 1 1 1\n", wide), "");
  Finder_Io io2 = wide.io();
  superlattice(io2);
  EXPECT_TRUE(wide.lists(" => Best solution for  R_factor =   0.0017")) << wide.listing.str();
}

// ---- propagation-vector search -------------------------------------------------------------

TEST(LomerineKvector, CubicExampleGridAndHalfVector) {
  Recorder r;
  ASSERT_EQ(read_job(cubic_k(), r), "");
  r.typed.push_back("n");
  Finder_Io io = r.io();
  kvec_grid_search(io);
  EXPECT_TRUE(r.shows(" => The number of points is     274625 for tolerance 0.0020"));  // 65^3
  EXPECT_TRUE(r.lists(" => Brillouin Zone divided in      126 steps along a*"));
  EXPECT_TRUE(r.lists("     I from    0 to   64  for (Kxmin, Kxmax) = (  0.0000  1.0000)"));
  // (0, 0, 0.5): the satellite of 0 0 0 at d* 0.125, R 0; the best list ends with unfilled rows.
  EXPECT_NE(r.listing.str().find("   k =( 0.0000 0.0000 0.5000)    R-Factor:   0.0000\n"), std::string::npos);
  // Every point of the sphere |k| = 1/2 indexes the line exactly; the last one found leads
  // the best list (an equal R moves to the top).
  EXPECT_TRUE(r.lists("    0.5000    0.0000    0.0000      0.0000"));
  EXPECT_TRUE(r.lists(" =>  Best R-factor:  0.0000 %  for propagation vector: "));
  EXPECT_TRUE(r.lists("     0  0  0   1      0.1250      0.1250     11.0509     11.0509      0.0000"));
}

TEST(LomerineKvector, ConditionsToleranceQuestionAndBox) {
  // IX0 = IY0 = 1: only kz, K + 1 points.
  Recorder r;
  ASSERT_EQ(read_job(cubic_k("   0 0 0 0 1 0 1 0"), r), "");
  r.typed = {"n"};
  Finder_Io io = r.io();
  kvec_grid_search(io);
  EXPECT_TRUE(r.shows(" =>  Total number of points in the grid :      65"));
  // Three points index the line (kz 62/126, 63/126, 64/126): of five rows, two stay unfilled.
  EXPECT_EQ(std::count(r.window.begin(), r.window.end(), "    0.0000    0.0000    0.0000     30.0000"), 2);

  // "Y" with a larger tolerance shows fewer points, then "n" starts the search.
  Recorder q;
  ASSERT_EQ(read_job(cubic_k("   0 0 0 0 1 0 1 0"), q), "");
  q.typed = {"Y", "0.004", "n"};
  Finder_Io io2 = q.io();
  kvec_grid_search(io2);
  EXPECT_TRUE(q.shows(" => The number of points is         65 for tolerance 0.0020"));
  EXPECT_TRUE(q.shows(" => The number of points is         33 for tolerance 0.0040"));
  EXPECT_TRUE(q.typed.empty());

  // ICOND 1 with equal x limits keeps kx at Kx_min; IXY ties grid indices.
  Recorder b;
  ASSERT_EQ(read_job(cubic_k("   0 0 0 0 0 0 0 1", " 0.3 0.3 0 0.5 0 0.5\n 10 10 10\n 5.0\n"), b), "");
  Finder_Io io3 = b.io();
  kvec_grid_search(io3);
  EXPECT_TRUE(b.shows(" =>  Total number of points in the grid :     121"));
  EXPECT_TRUE(b.lists("     I from    0 to    0  for (Kxmin, Kxmax) = (  0.3000  0.3000)"));
  Recorder t;
  ASSERT_EQ(read_job(cubic_k("   0 1 0 0 0 0 0 1", " 0 0.5 0 0.5 0 0.5\n 10 10 10\n 50.0\n"), t), "");
  Finder_Io io4 = t.io();
  kvec_grid_search(io4);
  for (const std::string& l : t.window) {
    if (l.find(" k =(") == std::string::npos) continue;
    const std::string k = l.substr(l.find(" k =(") + 5, 14);
    EXPECT_EQ(k.substr(0, 7), k.substr(7, 7)) << l;
  }
}

TEST(LomerineKvector, SatellitesOfAKnownVectorComeBackAtZero) {
  // Satellites of k = (0, 0.25, 0.5) of an orthorhombic parent, from cctbx (the fixture script).
  Recorder r;
  ASSERT_EQ(read_job(murv_test::read_test_data("known_k.sat"), r), "");
  Finder_Io io = r.io();
  kvec_grid_search(io);
  EXPECT_NE(r.listing.str().find("    0.0000    0.2500    0.5000      0.0000"), std::string::npos) << r.listing.str();
}

TEST(LomerineKvector, NothingWithinTheTolerance) {
  Recorder r;
  ASSERT_EQ(read_job(cubic_k("   0 0 0 0 0 0 0 1", " 0.3 0.3 0.3 0.3 0.3 0.3\n 1 1 1\n 5.0\n"), r), "");
  Finder_Io io = r.io();
  kvec_grid_search(io);
  EXPECT_TRUE(r.shows(" => No solution found within the given tolerance: Error < 0.00200"));
}

}  // namespace
