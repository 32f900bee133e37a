// The plot-program exports of a pattern: the Grace project, the calculated-pattern file, the
// IGOR text and the three .pl1/.pl2 variants of each fixture pattern against the files that
// tools/gen_plot_export_goldens.py wrote with gfortran from the same values; the whole Grace
// project that gracebat read (tools/check_grace_project.py); file names; the thresholds of
// the number layouts; the reflection positions of each writer; what variant A leaves in the
// pattern; wave names from 10 on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/exports/kv_plot_exports.h"
#include "refinement/exports/kv_profile_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/tests/kv_cycle_support.h"
#include "refinement/tests/kv_test_support.h"

namespace {

using kv_test::split_lines;

constexpr const char* Date_Line = "    Date: 28/12/2026  Time: 14:58:53.123";

struct Case {
  float ymax = 0, bmin = 0;
  int32_t npts = 0, nref = 0;
};

std::string rest_of(const std::string& line, std::size_t skip) { return line.size() > skip ? line.substr(skip) : ""; }

// Loads fixture NAME.fix into pattern 1 as the end of a run leaves it (YC with background).
Case load_case(const std::string& name) {
  kv::reset_program_state();
  std::ifstream in(murv_test::data_path("plots/" + name + ".fix"));
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  int32_t n = 0, nr = 0;
  for (const std::string& l : lines) n += l.rfind("point ", 0) == 0, nr += l.rfind("refl ", 0) == 0;
  kv_test::allocate_small_arrays(std::max(n, 8), std::max(nr, 8), 10, 10);
  kv::Pattern_Controls& pc = kv::pat(1);
  kv::Refinement_Arrays& a = kv::arrays();
  auto& gv = kv::params().Global_Values;
  Case c;
  for (const std::string& l : lines) {
    std::istringstream s(l);
    std::string key;
    s >> key;
    if (key == "ints") {
      int32_t cos2t = 0;
      s >> pc.Uni >> pc.Npr >> pc.Job >> cos2t >> kv::data().CONST_STEP(1) >> kv::runc().Dum;
      pc.Cos2T_Flag = cos2t != 0;
    } else if (key == "reals") {
      s >> gv(kv::GS_Zero, 1) >> gv(kv::GS_SyCos, 1) >> gv(kv::GS_SySin, 1) >> pc.Dtt2_Total >> kv::data().Zero_i(1) >>
          pc.Thmin >> pc.Step >> pc.Thmax >> pc.Range_Low >> pc.Range_High >> kv::data().Tsample(
              1) >> c.ymax >> c.bmin >>
          kv::cycle().Chi2_Pattern(1);
    } else if (key == "title") {
      kv::runc().Pcr_Title = rest_of(l, 6);
    } else if (key == "code") {
      kv::front().File_Code(0) = rest_of(l, 5);
    } else if (key == "dcode") {
      kv::front().File_Code(1) = rest_of(l, 6);
    } else if (key == "phase") {
      kv::ph(++kv::runc().Nph).Phase_Name = rest_of(l, 6);
    } else if (key == "excl") {
      ++pc.Nex;
      s >> pc.Excl_Low(pc.Nex) >> pc.Excl_High(pc.Nex);
    } else if (key == "point") {
      ++c.npts;
      s >> a.TXV(c.npts, 1) >> a.Y(c.npts, 1) >> a.YC(c.npts, 1) >> a.BK(c.npts, 1);
    } else if (key == "refl") {
      ++c.nref;
      s >> a.IREFS(c.nref, 1) >> a.REFS(c.nref, 2, 1) >> a.REFS(c.nref, 4, 1) >> a.IHKL(c.nref, 1);
    }
  }
  kv::data().NPTS(1) = c.npts;
  return c;
}

std::string grace(const Case& c) {
  std::ostringstream out;
  kv::Write_Grace_File(out, 1, c.nref, c.ymax, c.npts, Date_Line);
  return out.str();
}

// The lines of a Grace project that the writer computes: the world, title, axis label and
// major spacing lines, then everything from the first data set on.
std::vector<std::string> computed_lines(const std::string& text) {
  std::vector<std::string> v;
  bool data = false;
  for (const std::string& l : split_lines(text)) {
    data = data || l == "@target G0.S0";
    if (data || l.rfind("@    world ", 0) == 0 || l.rfind("@    title \"", 0) == 0 ||
        l.find("axis  label \"") != std::string::npos ||
            (l.find("axis  tick major ") == 6 && l.find_first_not_of(" 0123456789", 22) == std::string::npos))
      v.push_back(l);
  }
  return v;
}

std::vector<std::string> golden(const std::string& name) {
  return split_lines(kv_test::read_text(murv_test::data_path("plots/" + name)));
}

class PlotExportsTest : public kv_test::EngineTest {
 protected:
  kv_test::Temp_Dir dir_;
};

TEST_F(PlotExportsTest, Files_Match_The_Reference_Layouts) {
  for (const char* name : {"cw3", "tof", "calc", "energy"}) {
    SCOPED_TRACE(name);
    const std::string n(name);
    const Case c = load_case(n);
    EXPECT_EQ(computed_lines(grace(c)), golden(n + ".agr"));
    std::ostringstream calc, igor;
    kv::Write_Calc_File(calc, 1, c.ymax);
    EXPECT_EQ(split_lines(calc.str()), golden(n + ".calc"));
    kv::Write_Igor_File(igor, 1, c.nref, kv::runc().Nph, c.npts, "28/12/2026", "14:58:53.1");
    EXPECT_EQ(split_lines(igor.str()), golden(n + ".igor"));
    for (char v : {'a', 'b', 'c'}) {
      SCOPED_TRACE(v);
      std::ostringstream pl1, pl2;
      if (v == 'a') {
        EXPECT_TRUE(kv::Write_Pl1_Pl2_A(pl1, pl2, 1, c.nref, c.bmin, c.ymax));
      }
      if (v == 'b') kv::Write_Pl1_Pl2_B(pl1, pl2, 1, c.nref, c.bmin, c.ymax);
      if (v == 'c') kv::Write_Pl1_Pl2_C(pl1, pl2, 1, c.nref, c.bmin, c.ymax);
      EXPECT_EQ(split_lines(pl1.str()), golden(n + "_" + v + ".pl1"));
      EXPECT_EQ(split_lines(pl2.str()), golden(n + "_" + v + ".pl2"));
    }
  }
}

// The whole project of the three-phase pattern is the file that gracebat read without an
// error line (tools/check_grace_project.py); the run form names the file by the patterns of
// the run and writes the run's date line as the time stamp.
TEST_F(PlotExportsTest, Grace_Project_Read_By_Grace_And_Its_Names) {
  const Case c = load_case("cw3");
  const std::string text = grace(c);
  EXPECT_EQ(split_lines(text), golden("cw3_full.agr"));
  const std::vector<std::string> v = split_lines(text);
  EXPECT_EQ(std::find(v.begin(), v.end(), "@target G0.S0") - v.begin(), 448);
  EXPECT_EQ(v.back().substr(12), "      -124");  // phase 3, two rows of 62 below phase 1

  for (auto [npatt, p, name] : {std::tuple{1, 1, "cw3job.agr"}, {3, 3, "cw3job_3.agr"}, {12, 12, "cw3job_12.agr"}}) {
    kv::dims().npatt = npatt;
    EXPECT_EQ(kv::pattern_export_name(p, ".agr"), name);
  }
  kv::dims().npatt = 1;
  kv::Write_Grace_File(1, c.nref, c.ymax, c.npts);
  const std::vector<std::string> f = split_lines(kv_test::read_text("cw3job.agr"));
  ASSERT_EQ(f.size(), v.size());
  EXPECT_EQ(f[56], "@timestamp def  \"" + std::string(kv::run().Date_Line.trimmed()) + "\" ");
  EXPECT_EQ(v[56], std::string("@timestamp def  \"") + Date_Line + "\" ");
}

// The y decimals and the first y spacing go by strict thresholds; the spacing doubles while the
// range holds ten or more of it; a value too wide for its field; no reflections still give set
// 3 its two lines.
TEST_F(PlotExportsTest, Grace_Number_Layout_Thresholds) {
  Case c = load_case("energy");
  kv::pat(1).Uni = 0;
  kv::pat(1).Nex = 0;
  kv::arrays().Y(1, 1) = kv::arrays().YC(1, 1) - 50.0f;  // with ymax 999 a lowest difference of -299.75
  struct Row {
    float ymax;
    const char* y_field;  // the y field of the first point of set 0
    const char* major;
  };
  ASSERT_EQ(kv::arrays().Y(1, 1), -40.0f);
  for (const Row& r : {Row{999.0f, "    -40.0000", "     200"}, Row{1000.0f, "     -40.000", "    1000"},
                       Row{10000.0f, "      -40.00", "   10000"}, Row{100000.0f, "       -40.0", "  100000"},
                       Row{1.0e6f, "        -40.", " 1000000"}}) {
    SCOPED_TRACE(r.ymax);
    c.ymax = r.ymax;
    const std::vector<std::string> v = split_lines(grace(c));
    const auto at = std::find(v.begin(), v.end(), "@target G0.S0") - v.begin();
    EXPECT_EQ(v[std::size_t(at + 2)].substr(12), r.y_field);
    EXPECT_NE(std::find(v.begin(), v.end(), std::string("@    yaxis  tick major") + r.major), v.end());
  }
  // A value too wide for its field is written in full, so that Grace reads a number.
  c.ymax = 999.0f;
  kv::arrays().Y(1, 1) = 1.0e9f;
  const std::vector<std::string> w = split_lines(grace(c));
  EXPECT_EQ(w[std::size_t(std::find(w.begin(), w.end(), "@target G0.S0") - w.begin() + 2)],
            "    20.00000 1000000000.0000");
  c.nref = 0;
  const std::vector<std::string> v = split_lines(grace(c));
  EXPECT_EQ(v[v.size() - 2], "@target G0.S3");
  EXPECT_EQ(v.back(), "@type xy");
}

// One 2theta reflection with phase shifts: the .prf adds them, the Grace and plot files add only
// the pattern's own shifts; an energy reflection gets no zero shift in the Grace file.
TEST_F(PlotExportsTest, Reflection_Positions_Of_Each_Writer) {
  const Case c = load_case("cw3");
  (void)c;
  for (int32_t row : {95, 96, 97}) kv::params().Phase_Values(1, row, 1) = 0.05f;
  const float grace_pos = kv::grace_reflection_position(1, 1), plot_pos = kv::plot_reflection_position(1, 1);
  const float prf_pos = kv::prf_reflection_position(1, 1);
  EXPECT_NEAR(grace_pos, 10.12f + 0.02f - 0.03f * std::cos(10.12f / 57.2958f / 2) + 0.01f * std::sin(10.12f / 57.2958f),
              1e-5f);
  EXPECT_NEAR(grace_pos, plot_pos, 1e-5f);
  EXPECT_NEAR(prf_pos - grace_pos, 0.05f * (1 + std::cos(10.12f / 57.29578f / 2) + std::sin(10.12f / 57.29578f)),
              1e-4f);
  kv::pat(1).Uni = 2;
  kv::pat(1).Dtt2_Total = 0.5f;
  EXPECT_FLOAT_EQ(kv::grace_reflection_position(1, 1), 10.12f + 0.5f / (4.1f * 4.1f));
  EXPECT_FLOAT_EQ(kv::prf_reflection_position(1, 1), 10.12f + 0.02f + 0.5f / (4.1f * 4.1f));
}

// The edit descriptor of the .calc intensities by the largest intensity (strict thresholds), a
// range reaching outside the pattern held to its points, an empty range as one empty line, and
// the file named after the data file.
TEST_F(PlotExportsTest, Calc_File_Formats_And_Range) {
  Case c = load_case("cw3");
  kv::pat(1).Range_Low = 10.0f;
  kv::pat(1).Range_High = 10.0f;
  kv::arrays().YC(1, 1) = 12.5f;
  for (auto [v, want] : {std::pair{99.5f, "12.5000"}, {100.0f, " 12.500"}, {1000.0f, "  12.50"}, {10000.0f, "   12.5"},
                         {99999.0f, "   12.5"}, {100000.0f, "      12."}}) {
    SCOPED_TRACE(v);
    std::ostringstream out;
    kv::Write_Calc_File(out, 1, v);
    const std::vector<std::string> l = split_lines(out.str());
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[3], want);
  }
  kv::pat(1).Range_Low = 5.0f;
  kv::pat(1).Range_High = 50.0f;
  std::ostringstream all;
  kv::Write_Calc_File(all, 1, c.ymax);
  EXPECT_EQ(split_lines(all.str()).size(), 3u + 3u);  // 24 points, eight a line
  kv::pat(1).Range_Low = 12.0f;
  std::ostringstream none;
  kv::Write_Calc_File(none, 1, c.ymax);
  const std::vector<std::string> l = split_lines(none.str());
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[3], "");
  kv::Write_Calc_File(1, c.ymax);
  EXPECT_TRUE(std::filesystem::exists("cw3data.calc"));
}

// Ten excluded regions and ten phases: the tenth region and phase get two-digit names; the run
// form writes to the open .prf unit and closes it.
TEST_F(PlotExportsTest, Igor_Names_From_Ten_On_And_Run_Form) {
  const Case c = load_case("cw3");
  kv::pat(1).Nex = 10;
  for (int32_t j = 3; j <= 10; ++j) kv::pat(1).Excl_Low(j) = 11.1f, kv::pat(1).Excl_High(j) = 11.12f;
  kv::runc().Nph = 10;
  kv::arrays().IREFS(7, 1) = kv::irefs_code(10, 1, 1, 1, 1);
  std::ostringstream out;
  kv::Write_Igor_File(out, 1, c.nref, 10, c.npts, "28/12/2026", "14:58:53.1");
  const std::string t = out.str();
  for (const char* s : {"\nWAVES Excrg10, excl10\nBEGIN\n", "\nX Append excl10 vs Excrg10\n",
                        "\nX Modify mode(excl10)=7, hbFill(excl10)=4\n",
                        "\nWAVES     Phase10, tik10\nBEGIN\n      11.100",
                        "\nX Append tik10 vs Phase10\nX Modify mode(tik10)=1\n",
                        "\nX Modify offset(tik10)={0,  -369}\n"})
    EXPECT_NE(t.find(s), std::string::npos) << s;

  kv::front().Units.open(kv::Prf_Unit, "cw3job.prf", fio::OpenMode::Replace);
  kv::Write_Igor_File(1, c.nref, 3, c.npts);
  EXPECT_EQ(kv::run_unit(kv::Prf_Unit), nullptr);
  const std::vector<std::string> f = split_lines(kv_test::read_text("cw3job.prf"));
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f[0], "IGOR");
  EXPECT_EQ(f.back(), "X Beep");
}

// Variant A zeroes the excluded points in its output only; with Imax equal to Bmin nothing is
// written. Its level is 10 - trunc(IREFS / 1.4e8): phases 1 to 9 of the code word.
TEST_F(PlotExportsTest, Plot_Files_Variant_A) {
  const Case c = load_case("cw3");
  const float y8 = kv::arrays().Y(8, 1), yc8 = kv::arrays().YC(8, 1);
  std::ostringstream pl1, pl2;
  ASSERT_TRUE(kv::Write_Pl1_Pl2_A(pl1, pl2, 1, c.nref, c.bmin, c.ymax));
  EXPECT_EQ(kv::arrays().Y(8, 1), y8);
  EXPECT_EQ(kv::arrays().YC(8, 1), yc8);

  std::ostringstream a, b;
  EXPECT_FALSE(kv::Write_Pl1_Pl2_A(a, b, 1, c.nref, 500.0f, 500.0f));
  EXPECT_EQ(a.str() + b.str(), "");
  kv::Write_Pl1_Pl2_A(1, c.nref, 500.0f, 500.0f);
  EXPECT_FALSE(std::filesystem::exists("cw3job.pl1"));
  kv::Write_Pl1_Pl2_B(1, c.nref, c.bmin, c.ymax);
  EXPECT_TRUE(std::filesystem::exists("cw3job.pl1") && std::filesystem::exists("cw3job.pl2"));

  kv::pat(1).Nex = 0;
  const int32_t want[9] = {9, 8, 7, 6, 6, 5, 4, 3, 11};
  for (int32_t q = 1; q <= 9; ++q) {
    kv::arrays().IREFS(1, 1) = kv::irefs_code(q, 1, 0, 0, 0);
    std::ostringstream p1, p2;
    kv::Write_Pl1_Pl2_A(p1, p2, 1, 1, c.bmin, c.ymax);
    float pos = 0, level = 0;
    std::istringstream(p2.str()) >> pos >> level;
    EXPECT_EQ(level, float(want[q - 1])) << q;
  }
}

}  // namespace
