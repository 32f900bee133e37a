// The same instrument files read by the plot program's loading and by the library's
// pattern readers give the same abscissae and intensities.
//
// Where the two differ by design, the comparison leaves it out:
//  - deviations: the library keeps variances with its own thresholds (1 for a zero count,
//    or the count itself), the plot program standard deviations with 1.0 at or below 1e-5;
//    only X and Y are compared;
//  - ISIS banks: the plot program multiplies by 1000 always, the library by its factor
//    (1000 unless the header's "fac_y" gives another);
//  - GSAS ALT RALF data: the plot program keeps the last point (normalised by the last
//    interval), the library drops it; the fixture here is STD;
//  - NLS (synchrotron) data: the library reads full lines of deviations in F8.0, the plot
//    program in F8.1;
//  - D2B data: the plot program ends one line before the -1000 record, so it has ten
//    points fewer; the common points are compared.
#include <cmath>

#include "classic_plot/tests/tavimore_pattern_test_support.h"
#include "murvlib/murv_pattern_files.h"

namespace {

using tvm_test::PatternLoading;

using Library_reader = void (*)(fio::LineReader&, murv::Diffraction_Pattern&);

struct Twin_case {
  const char* file;
  int32_t format;
  Library_reader reader;
  int32_t points;  // the plot program's
  int32_t library_points;
  const char* first_line = nullptr;  // in place of the fixture's (the library's range line has no commas)
};

void read_gsas_cw(fio::LineReader& in, murv::Diffraction_Pattern& pat) { murv::Read_Pattern_GSAS(in, pat); }

TEST_F(PatternLoading, TwinReadersGiveTheSamePoints) {
  const Twin_case cases[] = {
      {"fmt2.dat", 2, murv::Read_Pattern_Free, 1601, 1601, "10.0 0.05 90.0 My sample"},
      {"fmt3.dat", 3, murv::Read_Pattern_D1A_Old, 51, 51},
      {"fmt4.d1b", 4, murv::Read_Pattern_D1B_D20, 1605, 1605},
      {"fmt5.dat", 5, murv::Read_Pattern_NLS, 11, 11},
      {"fmt6.dat", 6, murv::Read_Pattern_G41, 21, 21},
      {"fmt7.dat", 7, murv::Read_Pattern_D1A_D2B, 490, 500},
      {"fmt8.dat", 8, murv::Read_Pattern_DMC, 31, 31},
      {"fmt10.dat", 10, murv::Read_Pattern_Time_Variable, 16, 16},
      {"gsas3.gsa", 11, read_gsas_cw, 12, 12},
  };
  for (const Twin_case& c : cases) {
    SCOPED_TRACE(c.file);
    start_store(15, 15000);
    store().run_Tavimore_by_command_line = true;  // format 10: raw counts, as the library
    std::string path = fixture(c.file);
    if (c.first_line) {
      const std::string text = murv_test::slurp(path);
      path = file(c.file, c.first_line + text.substr(text.find('\n')));
    }
    answer_format_questions(c.format);
    ASSERT_TRUE(load(path, c.format));
    // The first bank of a GSAS file is slot 1.
    const int32_t k = 1;
    const tvm::Tavimore_params& p = store();
    fio::LineReader in;
    ASSERT_TRUE(in.open(path));
    murv::Diffraction_Pattern pat;
    c.reader(in, pat);
    ASSERT_FALSE(murv::pattern_error.failed) << murv::pattern_error.message.trim();
    ASSERT_EQ(p.nombre_de_points(k), c.points);
    ASSERT_EQ(pat.npts, c.library_points);
    for (int32_t i = 1; i <= c.points; ++i) {
      ASSERT_NEAR(p.X(i, k), pat.x(i), 1e-4f * std::max(1.0f, std::fabs(pat.x(i)))) << i;
      ASSERT_NEAR(p.Y(i, k), pat.y(i), 1e-4f * std::max(1.0f, std::fabs(pat.y(i)))) << i;
    }
  }
}

TEST_F(PatternLoading, TwinIsisReadersGiveTheSameBanks) {
  ASSERT_TRUE(load(fixture("isis3.dat"), 14));
  fio::LineReader in;
  ASSERT_TRUE(in.open(fixture("isis3.dat")));
  std::vector<murv::Diffraction_Pattern> pats(5);
  int32_t n = 5;
  murv::Read_Pattern_ISIS(in, pats, n);
  ASSERT_FALSE(murv::pattern_error.failed) << murv::pattern_error.message.trim();
  ASSERT_EQ(n, 3);
  ASSERT_EQ(store().Npat, 3);
  for (int32_t b = 1; b <= 3; ++b) {
    SCOPED_TRACE(b);
    const murv::Diffraction_Pattern& pat = pats[std::size_t(b - 1)];
    ASSERT_EQ(store().nombre_de_points(b), pat.npts);
    for (int32_t i = 1; i <= pat.npts; ++i) {
      EXPECT_FLOAT_EQ(store().X(i, b), pat.x(i)) << i;
      EXPECT_NEAR(store().Y(i, b), pat.y(i), 1e-4f * std::fabs(pat.y(i))) << i;
    }
  }
}

}  // namespace
