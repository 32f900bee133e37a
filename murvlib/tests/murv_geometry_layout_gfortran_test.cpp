// The intricate layouts of the distance listings, the restraints file and the CIF loops,
// written by our run time and by gfortran from the same values; skipped without gfortran.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/format.h"
#include "runtime/tests/gfortran_runner.h"
#include "murvlib/tests/test_support.h"

namespace {

// One layout: the Fortran write statement and our writer's record(s) for the same values.
struct Layout_Case {
  // The text carries on from "write(*, ", so it begins with the quoted format, closes the
  // parenthesis and then lists the values. The other member may hold several records, separated by
  // line breaks but without a final one.
  const char* fortran;  // the statement after "write(*, ...)"
  std::string ours;
};

// Each layout is stated twice, once for Fortran and once for our writer, and the two must be
// changed together. The C++ values are floats because a Fortran literal such as 45.4576 is single
// precision; a double could round differently in the last printed digit.
std::vector<Layout_Case> layout_cases() {
  // Each slash ends a record, so the three in this format make four lines from one case.
  const std::string angle_format =
      R"(("    (",a,")-(",a,")-(",a,"):",f8.3/"    (",a,")-(",a,")-(",a,"):",f8.3/)"
      R"("    (",a,")-(",a,")-(",a,"):",f8.3/"         (",a,") :",3f8.4,"  (",a,") :",3f8.4))";
  // The a12 fields receive strings of 20 characters, of which Fortran prints the leftmost 12. "
  // 124.908(14)" is exactly 12 long and survives whole; the rest is blanks.
  const std::string sigma_angle_format =
      R"(("    (",a,")-(",a,")-(",a,"):",a12/"    (",a,")-(",a,")-(",a,"):",a12/)"
      R"("    (",a,")-(",a,")-(",a,"):",a12/"         (",a,") :",3f9.5,"  (",a,") :",3f9.5))";
  // Several rows test the edges of the fields. A leading slash gives an empty record first, and A4
  // cuts 'Si1a1' to 'Si1a'. In 3I1 the values 10 and -1 do not fit one column and become
  // asterisks, so that row prints 5** after the underscore. In 3i3 the value 100 fills its field
  // and touches the 14 before it.
  return {
      {R"('("    (",a,")-(",a,")-(",a,"):",f8.3/"    (",a,")-(",a,")-(",a,"):",f8.3/"    (",a,")-(",a,")-(",a,"):",f8.3/"         (",a,") :",3f8.4,"  (",a,") :",3f8.4)') 'O    ','Ti   ','O    ',90.0,'Ti   ','O    ','O    ',45.4576,'Ti   ','O    ','O    ',44.5424,'O    ',0.3048,0.3048,0.0,'O    ',0.1952,-0.1952,-0.5)",
       fio::line(angle_format, "O    ", "Ti   ", "O    ", 90.0f, "Ti   ", "O    ", "O    ", 45.4576f, "Ti   ", "O    ",
                 "O    ", 44.5424f, "O    ", 0.3048f, 0.3048f, 0.0f, "O    ", 0.1952f, -0.1952f, -0.5f)},
      {R"('("    (",a,")-(",a,")-(",a,"):",a12/"    (",a,")-(",a,")-(",a,"):",a12/"    (",a,")-(",a,")-(",a,"):",a12/"         (",a,") :",3f9.5,"  (",a,") :",3f9.5)') '  O  ',' Ti  ','  O  ',' 90.00(3)           ',' Ti  ','  O  ','  O  ',' 45.46(2)           ',' Ti  ','  O  ','  O  ',' 124.908(14)        ','  O  ',0.30478,0.30478,0.0,'  O  ',0.19522,-0.19522,-0.5)",
       fio::line(sigma_angle_format, "  O  ", " Ti  ", "  O  ", " 90.00(3)           ", " Ti  ", "  O  ", "  O  ",
                 " 45.46(2)           ", " Ti  ", "  O  ", "  O  ", " 124.908(14)        ", "  O  ", 0.30478f, 0.30478f,
                 0.0f, "  O  ", 0.19522f, -0.19522f, -0.5f)},
      {R"('(/,A,3A21)') '     Atm-1   Atm-2   Atm-3           ',' d12 = 1.9800(6)          ','  d23 = 12.19486(14)       ','   d13 = 2.7780(7)          ')",
       fio::line("(/,A,3A21)", "     Atm-1   Atm-2   Atm-3           ", " d12 = 1.9800(6)          ",
                 "  d23 = 12.19486(14)       ", "   d13 = 2.7780(7)          ")},
      {R"('(" ",3I4,"  (",a,")-(",a,"):",f9.4,"   ",3F8.4,"  ",a,"  ",a)') 12,3,48,'Ti   ','O    ',1.94857,-0.19522,10.1952,-0.5,'( 0  ,-1/2,-1  )','-y+1/2,x+1/2,z+1/2')",
       fio::line(R"((" ",3I4,"  (",a,")-(",a,"):",f9.4,"   ",3F8.4,"  ",a,"  ",a))", 12, 3, 48, "Ti   ", "O    ", 1.94857f,
                 -0.19522f, 10.1952f, -0.5f, "( 0  ,-1/2,-1  )", "-y+1/2,x+1/2,z+1/2")},
      {R"('(" ",2I4,"   (",a,")-(",a,"):",f10.4,"   ",a,"  ",3F8.4)') 1,1,'Fe_1  ','Fe_1  ',4.0,'(-1  , 0  , 0  )',-1.0,0.0,0.0)",
       fio::line(R"((" ",2I4,"   (",a,")-(",a,"):",f10.4,"   ",a,"  ",3F8.4))", 1, 1, "Fe_1  ", "Fe_1  ", 4.0f,
                 "(-1  , 0  , 0  )", -1.0f, 0.0f, 0.0f)},
      {R"('(A4,2X,A4,I5,3F10.5,5X,2F7.4)') 'Si1a1     ','O2        ',-14,0.5,-0.5,1.0,1.61234,0.00051)",
       fio::line("(A4,2X,A4,I5,3F10.5,5X,2F7.4)", "Si1a1     ", "O2        ", -14, 0.5f, -0.5f, 1.0f, 1.61234f,
                 0.00051f)},
      {R"('(3(A4,1X),I3,I4,1X,3F8.4,1X,3F8.4,2F7.2)') 'Ti        ','  O  ',' O1  ',1,16,0.0,0.0,0.0,0.5,-0.5,-0.5,44.5424,0.0231)",
       fio::line("(3(A4,1X),I3,I4,1X,3F8.4,1X,3F8.4,2F7.2)", "Ti        ", "  O  ", " O1  ", 1, 16, 0.0f, 0.0f, 0.0f,
                 0.5f,
                 -0.5f, -0.5f, 44.5424f, 0.0231f)},
      {R"('(A,2F9.3,A)') 'AFIX ',44.5424,0.0231,'  Ti   O')", fio::line("(A,2F9.3,A)", "AFIX ", 44.5424f, 0.0231f, "  Ti   O")},
      {R"('(A,2F9.5,A)') 'DFIX ',1.61234,0.00051,'  Si1  O2')",
       fio::line("(A,2F9.5,A)", "DFIX ", 1.61234f, 0.00051f, "  Si1  O2")},
      {R"('(A,I3,A,3I1,A)') ' ',12,'_',5,10,-1,' ?')", fio::line("(A,I3,A,3I1,A)", " ", 12, "_", 5, 10, -1, " ?")},
      {R"('(a,  12i3)') '     ',1,2,3,4,5,6,7,8,9,10,11,12)",
       fio::line("(a,  12i3)", "     ", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)},
      {R"('(i3,a,   3i3)') 2,'  ',0,14,100)", fio::line("(i3,a,   3i3)", 2, "  ", 0, 14, 100)},
      {R"('(a,i2,a,a)') ' => SYMM(',9,'): ','-x,-y,-z')", fio::line("(a,i2,a,a)", " => SYMM(", 9, "): ", "-x,-y,-z")},
      {R"('(a,f8.4,a,a,3f8.4)') '    Distances less than',3.0,'  to atom: ',' Ti  ',0.0,-0.30478,1.5)",
       fio::line("(a,f8.4,a,a,3f8.4)", "    Distances less than", 3.0f, "  to atom: ", " Ti  ", 0.0f, -0.30478f, 1.5f)},
  };
}

}  // namespace

TEST(GeometryLayouts, AgreeWithGfortran) {
  const std::string gfortran = kvgfortran::find_on_path("gfortran");
  if (gfortran.empty()) GTEST_SKIP() << "gfortran is not installed";
  const auto cases = layout_cases();
  const std::filesystem::path dir = murv_test::scratch_path("kv_geometry_layouts");
  std::filesystem::create_directories(dir);
  {
    // The inner block closes the stream, so the source is completely on disk before the compiler
    // reads it.
    std::ofstream src(dir / "layouts.f90");
    src << "program layouts\n";
    for (const auto& c : cases) src << "  write(*, " << c.fortran << "\n";
    src << "end program layouts\n";
  }
  // Each write statement stays on one line, and the longer ones exceed the 132 columns of
  // free-form source, so the length limit is lifted. The compiler's messages are kept to explain a
  // failure.
  ASSERT_EQ(kvgfortran::run({gfortran, "-ffree-line-length-none", "-o", (dir / "layouts").string(),
                             (dir / "layouts.f90").string()},
                            (dir / "compile.txt").string(), true),
            0)
      << kvgfortran::slurp(dir / "compile.txt");
  ASSERT_EQ(kvgfortran::run({(dir / "layouts").string()}, (dir / "out.txt").string()), 0);
  std::string expected;
  // The added line break ends the last record of a case, as the Fortran write does. Both texts
  // then pass through lines_of, so they are split by the same rule.
  for (const auto& c : cases) expected += c.ours + "\n";
  const auto want = kvgfortran::lines_of(kvgfortran::slurp(dir / "out.txt"));
  const auto got = kvgfortran::lines_of(expected);
  // Equal counts are required before the loop indexes both lists. The number reported there counts
  // output lines, not cases, since a case can span several.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], want[k]) << "record " << k + 1;
  // Reached when the assertions above hold; a failed compilation, run or line count returns
  // earlier and leaves the files for inspection.
  std::filesystem::remove_all(dir);
}
