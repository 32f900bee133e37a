// The engine's UXD, UDF, XRDML and csv readers against the library's pattern-file readers on
// the same fixtures: equal abscissae, intensities and variances (the library's sigma array
// holds the variances of these counts).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "kv_data_test_support.h"
#include "murvlib/murv_pattern_files.h"
#include "murvlib/tests/test_support.h"
#include "runtime/line_reader.h"

namespace {

// Reads each fixture twice, once with the engine through a copy in the working directory and once
// with the library's reader from the stored file, then compares the two point by point. Neither
// result is checked against fixed numbers, so an error common to both would go unnoticed.
class DataLibrary : public kv_test::DataTest {};

TEST_F(DataLibrary, FixturesReadAlike) {
  struct Case {
    const char* file;
    int32_t ins;
    // The four library readers share this signature, which lets one loop serve them all.
    void (*library)(fio::LineReader&, murv::Diffraction_Pattern&);
  };
  const Case cases[] = {
      {"oracle.uxd", 9, murv::Read_Pattern_Socabim},
      {"oracle.udf", 13, murv::Read_Pattern_UDF},
      {"oracle.xrdml", 13, murv::Read_Pattern_XRDML},
      {"oracle.csv", 13, murv::Read_Pattern_CSV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = c.file;
    const std::string ext = name.substr(name.find('.'));
    restart();
    start_run(1);
    pattern(1, "oracle", ext, c.ins);
    std::filesystem::copy_file(murv_test::data_path("formats/" + name), "oracle" + ext,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(read(1), std::nullopt);
    fio::LineReader in;
    ASSERT_TRUE(in.open(murv_test::data_path("formats/" + name)));
    // The error state is global, so a failure left by an earlier reading would otherwise be blamed
    // on this one.
    murv::Clear_Pattern_Error();
    murv::Diffraction_Pattern p;
    c.library(in, p);
    ASSERT_FALSE(murv::pattern_error.failed) << murv::pattern_error.text();
    const int32_t n = kv::data().NPTS(1);
    // Fatal, because the loop indexes both results up to n.
    ASSERT_EQ(p.npts, n);
    for (int32_t i = 1; i <= n; ++i) {
      EXPECT_NEAR(kv::arrays().TXV(i, 1), p.x(i), 1e-5) << i;
      EXPECT_FLOAT_EQ(kv::arrays().Y(i, 1), p.y(i)) << i;
      EXPECT_FLOAT_EQ(kv::arrays().VAR(i, 1), p.sigma(i)) << i;
    }
  }
}

}  // namespace
