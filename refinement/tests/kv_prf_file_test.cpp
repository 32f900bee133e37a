// The calculated-profile file: every layout of each fixture pattern against the file that
// tools/gen_prf_goldens.py wrote with gfortran from the same values, the -3 -> 3 switch, and
// a reader of the column layout that gets every column back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/exports/kv_profile_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/tests/kv_cycle_support.h"
#include "refinement/tests/kv_test_support.h"

namespace {

struct Point {
  float x, y, yc, bk;
};
struct Refl {
  int32_t code;
  float pos, d;
  int32_t ihkl;
};
struct PrfCase {
  int32_t prf = 0;
  float bmin = 0, ymax = 0;
  std::vector<Point> points;
  std::vector<Refl> refls;
  int32_t nkvec = 0;
};

std::string rest_of(const std::string& line, std::size_t skip) { return line.size() > skip ? line.substr(skip) : ""; }

// Loads fixture NAME.fix into pattern 1 and the phases, as the end of a run leaves them.
PrfCase load_case(const std::string& name) {
  kv::reset_program_state();
  std::ifstream in(murv_test::data_path("prf/" + name + ".fix"));
  EXPECT_TRUE(in.good()) << name;
  PrfCase c;
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  for (const std::string& l : lines) {
    std::istringstream s(l);
    std::string key;
    s >> key;
    if (key == "point") {
      Point p{};
      s >> p.x >> p.y >> p.yc >> p.bk;
      c.points.push_back(p);
    } else if (key == "refl") {
      Refl r{};
      s >> r.code >> r.pos >> r.d >> r.ihkl;
      c.refls.push_back(r);
    }
  }
  const int32_t n = int32_t(c.points.size()), nr = int32_t(c.refls.size());
  kv_test::allocate_small_arrays(std::max(n, 8), std::max(nr, 8), 10, 10);
  kv::Pattern_Controls& pc = kv::pat(1);
  auto& gv = kv::params().Global_Values;
  int32_t nvk_phase[17] = {};
  for (const std::string& l : lines) {
    std::istringstream s(l);
    std::string key;
    s >> key;
    if (key == "prf") s >> pc.Prf, c.prf = pc.Prf;
    else if (key == "uni") s >> pc.Uni;
    else if (key == "npr") s >> pc.Npr;
    else if (key == "nph") s >> kv::runc().Nph;
    else if (key == "title") kv::runc().Pcr_Title = rest_of(l, 6);
    else if (key == "cell") for (int32_t i = 1; i <= 6; ++i) s >> kv::php(1, 1).Cell_Patt(i);
    else if (key == "spgr") kv::ph(1).Spg_Symbol = rest_of(l, 5);
    else if (key == "lambda") s >> pc.Lambda_Pair(1) >> pc.Lambda_Pair(2);
    else if (key == "shifts") s >> gv(kv::GS_Zero, 1) >> gv(kv::GS_SyCos, 1) >> gv(kv::GS_SySin, 1);
    else if (key == "zeroi") s >> kv::data().Zero_i(1);
    else if (key == "dtt") s >> pc.Dtt1_Total >> pc.Dtt2_Total;
    else if (key == "cos2t") { int32_t f = 0; s >> f; pc.Cos2T_Flag = f != 0; }
    else if (key == "range") s >> pc.Thmin >> pc.Step >> pc.Thmax;
    else if (key == "phshift") {
      int32_t q = 0;
      s >> q;
      for (int32_t row : {95, 96, 97}) s >> kv::params().Phase_Values(q, row, 1);
    } else if (key == "excl") {
      ++pc.Nex;
      s >> pc.Excl_Low(pc.Nex) >> pc.Excl_High(pc.Nex);
    } else if (key == "kvec") {
      int32_t q = 0;
      s >> q;
      const int32_t k = ++nvk_phase[q];
      for (int32_t i = 1; i <= 3; ++i) s >> kv::params().Kvec_Values(q, k, i);
      kv::ph(q).Nvk = k;
      ++c.nkvec;
    } else if (key == "call") s >> c.bmin >> c.ymax;
  }
  kv::data().NPTS(1) = n;
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t i = 1; i <= n; ++i) {
    const Point& p = c.points[std::size_t(i - 1)];
    a.TXV(i, 1) = p.x, a.Y(i, 1) = p.y, a.YC(i, 1) = p.yc, a.BK(i, 1) = p.bk;
  }
  for (int32_t j = 1; j <= nr; ++j) {
    const Refl& r = c.refls[std::size_t(j - 1)];
    a.IREFS(j, 1) = r.code, a.REFS(j, 2, 1) = r.pos, a.REFS(j, 4, 1) = r.d, a.IHKL(j, 1) = r.ihkl;
    ++kv::NREF(kv::irefs_phase(r.code), 1);
  }
  return c;
}

std::string write_case(const PrfCase& c) {
  std::ostringstream out;
  const int32_t nr = int32_t(c.refls.size());
  if (c.prf == 1) kv::Write_Prf_Blocks(out, 1, c.nkvec, nr, kv::params().Global_Values(kv::GS_Zero, 1), c.ymax);
  else kv::Write_Prf_File(out, 1, nr, c.nkvec, c.bmin, c.ymax);
  return out.str();
}

class PrfFileTest : public kv_test::EngineTest {};

// Every base pattern in the layouts 1, 3 and -3 ("b", "c", "m"), the five scales, the
// switch to 3 and the plain point line after NPTS - 1 combined lines.
TEST_F(PrfFileTest, Files_Match_The_Reference_Layouts) {
  std::vector<std::string> names;
  for (const char* base : {"cw2", "tof10", "tof9", "energy", "nine", "uni3"})
    for (const char* tag : {"_b", "_c", "_m"}) names.push_back(std::string(base) + tag);
  for (const char* tag : {"a", "b", "c", "d", "e"}) names.push_back(std::string("scale_") + tag);
  names.push_back("scale_d_b");
  names.push_back("switch_m");
  names.push_back("minus1_m");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const PrfCase c = load_case(name);
    const std::string got = write_case(c);
    const std::string want = kv_test::read_text(murv_test::data_path("prf/" + name + ".prf"));
    EXPECT_EQ(kv_test::split_lines(got), kv_test::split_lines(want));
  }
}

TEST_F(PrfFileTest, Minus_Three_Falls_Back_To_Three_And_Stays) {
  PrfCase c = load_case("switch_m");
  ASSERT_GT(c.refls.size(), c.points.size());
  const std::string text = write_case(c);
  EXPECT_EQ(kv::pat(1).Prf, 3);
  // The column heading of layout 3 (no "Bragg") and the count line in I6 fields.
  EXPECT_NE(text.find("Backg\tPosr"), std::string::npos);
  EXPECT_EQ(kv_test::split_lines(text)[2], "     4     2     0     1     2");
  // A later call writes layout 3 again.
  EXPECT_EQ(write_case(c), text);

  c = load_case("cw2_m");
  write_case(c);
  EXPECT_EQ(kv::pat(1).Prf, -3);
}

// The lines that cut a wrong layout short: key values per case, decoded independently of the
// goldens.
TEST_F(PrfFileTest, Nine_Phases_Split_Counts_And_Decode_Phase_Nine) {
  const PrfCase c = load_case("nine_c");
  const std::vector<std::string> v = kv_test::split_lines(write_case(c));
  // "COMMA nine..." loses its first four characters.
  EXPECT_EQ(v[0].substr(0, 20), "A nine-phase sample ");
  EXPECT_EQ(v[2], "     1     1     1     1     1     1     1     1     1     0     0     0     0     0     0     0");
  EXPECT_EQ(v[3], "     1     2     0");
  // Phase 9's reflection is the last line: Posr -8 t, with t = trunc(m / 16).
  const int32_t t = int32_t(c.ymax / 16.0f);
  std::istringstream last(v.back());
  std::vector<std::string> f;
  for (std::string s; std::getline(last, s, '\t');) f.push_back(s);
  ASSERT_EQ(f.size(), 8u);
  EXPECT_EQ(std::stoi(f[5]), -8 * t);
  EXPECT_EQ(f[6], "(  4  1 -2)");
}

// A reader written from the layout: TAB-split point lines and reflection lines give back the
// state's values (to the printed decimals) and every index.
TEST_F(PrfFileTest, Column_Layout_Reads_Back) {
  const PrfCase c = load_case("tof9_c");
  const std::vector<std::string> v = kv_test::split_lines(write_case(c));
  // Title, line 2, one count line, one excluded region, heading.
  std::size_t at = 5;
  ASSERT_EQ(v.size(), at + c.points.size() + c.refls.size());
  for (std::size_t i = 0; i < c.points.size(); ++i) {
    std::istringstream s(v[at + i]);
    std::vector<double> f;
    for (std::string t; std::getline(s, t, '\t');) f.push_back(std::stod(t));
    ASSERT_EQ(f.size(), 5u);
    const Point& p = c.points[i];
    EXPECT_NEAR(f[0], p.x, 1e-4);
    EXPECT_NEAR(f[1], p.y, 0.006);
    EXPECT_NEAR(f[2], p.yc, 0.006);
    const bool excl = p.x >= kv::pat(1).Excl_Low(1) && p.x <= kv::pat(1).Excl_High(1);
    EXPECT_NEAR(f[3], (excl ? 0.0 : double(p.y) - double(p.yc)) - double(c.ymax) / 4.0, 0.006);
    EXPECT_NEAR(f[4], double(p.bk) - double(c.bmin) / 4.0, 0.006);
  }
  at += c.points.size();
  for (std::size_t j = 0; j < c.refls.size(); ++j) {
    const std::string& l = v[at + j];
    const Refl& r = c.refls[j];
    // Npr 9: stored position + Zero + Zero_i + Dtt2 d^2.
    EXPECT_NEAR(std::stod(l.substr(0, 12)), double(r.pos) - 2.5 + 1.25 - 3.1 * double(r.d) * double(r.d), 2e-4);
    const auto hkl = kv::irefs_hkl(r.code);
    std::istringstream s(l.substr(l.find('(') + 1));
    int32_t h = 0, k = 0, ll = 0;
    s >> h >> k >> ll;
    EXPECT_EQ((std::array<int32_t, 3>{h, k, ll}), hkl);
  }
}

TEST_F(PrfFileTest, Writers_Use_The_Open_Profile_Unit) {
  kv_test::Temp_Dir dir;
  const PrfCase c = load_case("cw2_b");
  ASSERT_TRUE(kv::front().Units.open(kv::Prf_Unit, "x.prf", fio::OpenMode::Replace).ok());
  kv::Write_Prf_Header(1, c.nkvec, int32_t(c.refls.size()), 0.0125f, c.ymax);
  kv::front().Units.close(kv::Prf_Unit);
  EXPECT_EQ(kv_test::read_text("x.prf"), kv_test::read_text(murv_test::data_path("prf/cw2_b.prf")));
}

}  // namespace
