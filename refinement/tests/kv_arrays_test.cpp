// The refinement arrays: finding and reading the dimension file, the dimensions it refuses,
// the 53 arrays with their bounds and byte count, the annealing form of Y, the release and a
// failed allocation; and the order in which a reading of a control file calls them.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "kv_test_support.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_defaults.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"

namespace {

using kv_test::write_text;

// The part of Allocated_Memory that remains when no refinement array is counted: expected_memory
// starts from it, and the report of a refused allocation prints it alone.
constexpr int64_t Static = 19038868;

// The fifth line, shorten, is not a dimension; a reading of this text must still give no warning.
// MaxPOINT, MaxPARAM and MaxOVERL differ here from the standard 70000, 500 and 2024, so a test can
// tell a value taken from the file from a standard one.
const char* const Toolbar_File =
    "MaxPOINT  = 50000     ! Maximum number of data points per pattern\n"
    "MaxREFLX  = 20000     ! Maximum number of reflections\n"
    "MaxPARAM  = 300       ! Maximum number of free parameters\n"
    "MaxOVERL  = 2000      ! Maximum number of reflections contributing to a point\n"
    "shorten   =  0.7      ! Control the size of the window corresponding to the wkv2k program\n";

// A file whose first line is `first`, the others as the toolbar writes them.
std::string file_with_first_line(const std::string& first) {
  std::string s = Toolbar_File;
  return first + "\n" + s.substr(s.find('\n') + 1);
}

// Fixture of the array tests. Messages of the engine are compared through lines(), which reflects
// the events in sink_; a test that checks messages more than once clears sink_->events in between,
// or the earlier lines would be compared again.
class Arrays : public kv_test::EngineTest {
 protected:
  // Writes the dimensions directly, without Read_Dimension_File and its refusals, so a test can
  // also give the allocation values such as a MaxPARAM of -4 or 50000. It allocates nothing:
  // arrays already there keep their bounds.
  void set_dims(int32_t N, int32_t R, int32_t P, int32_t O, int32_t n) {
    kv::Dimensions& d = kv::dims();
    d.MaxPOINT = N, d.MaxREFLX = R, d.MaxPARAM = P, d.MaxOVERL = O, d.npatt = n;
  }
  // The status of the stop, 0 when fn returned.
  template <class Fn>
  int stops(Fn fn) {
    // Only a ProgramStop is turned into a status; any other exception leaves the function and
    // fails the test. Callers compare the result with 0, so a stop whose status was 0 would look
    // like a normal return.
    try {
      fn();
      return 0;
    } catch (const fio::ProgramStop& s) {
      return s.status();
    }
  }
  kv_test::Temp_Dir dir_;
};

// ---- finding the file ----------------------------------------------------------------------

TEST_F(Arrays, FindingTheFile) {
  // The two files differ only in MaxPOINT, so the number read tells which path was opened: 22222
  // for the slash, 33333 for the backslash. Where the backslash is an ordinary character of a
  // name, the second call makes a file of that whole name in the current directory.
  kv_test::fs::create_directory("kdir");
  write_text("kdir/korvalin.dim", file_with_first_line("MaxPOINT = 22222 !"));
  write_text("kdir\\korvalin.dim", file_with_first_line("MaxPOINT = 33333 !"));
  const struct {
    const char* what;
    bool here;  // a file in the current directory (MaxPOINT 1111)
    const char* korvalin;
    const char* os;
    const char* path;
    int32_t MaxPOINT;
  } cases[] = {
      {"current directory wins", true, "kdir", "LIN", "korvalin.dim", 21111},
      {"KORVALIN, separator added", false, "kdir", "LIN", "kdir/korvalin.dim", 22222},
      {"KORVALIN ending in the separator", false, "kdir/", "MAC", "kdir/korvalin.dim", 22222},
      {"Windows separator", false, "kdir", "WIN", "kdir\\korvalin.dim", 33333},
      {"Windows separator not doubled", false, "kdir\\", "WIN", "kdir\\korvalin.dim", 33333},
      {"KORVALIN unset", false, nullptr, "LIN", "", 70000},
      {"KORVALIN blank", false, "   ", "LIN", "", 70000},
      {"no file there", false, "nowhere", "LIN", "", 70000},
  };
  // The three last cases find no file: the path must come back empty, the standard 70000 must be
  // set and no warning may be given. A missing file is thus a normal state, unlike one that exists
  // but cannot be opened.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.here) write_text("korvalin.dim", file_with_first_line("MaxPOINT = 21111 !"));
    kv_test::EnvVar env("KORVALIN", c.korvalin);
    kv::front().OS_Short = c.os;
    sink_->events.clear();
    // A value that no case expects, so that a reading which leaves MaxPOINT untouched cannot pass
    // on the result of the case before.
    kv::dims().MaxPOINT = 1;
    kv::Read_Dimension_File();
    EXPECT_EQ(kv::front().Dim_File_Name, c.path);
    EXPECT_EQ(kv::dims().MaxPOINT, c.MaxPOINT);
    EXPECT_TRUE(lines().empty());
    // The current directory wins over KORVALIN, so a file left here would decide all the cases
    // that follow.
    kv_test::fs::remove("korvalin.dim");
  }
}

// ---- the values ---------------------------------------------------------------------------------

const std::vector<std::string> Point_Warning = {"=>       WARNING: error reading MaxPOINT in file korvalin.dim",
                                                " =>                  Standard value MaxPOINT = 70000 adopted"};

// The cases fix the rule for one line: the number stands after the '=' if there is one, otherwise
// at the start, and must be closed by a '!' within the first 80 columns. "MaxPOINT = 30000" has 16
// characters, so with 70 blanks the '!' falls in column 87 and the value fails. The second '='
// after a comment lies in column 101 and does no harm. A failed value becomes the standard one, it
// does not stop the program.
TEST_F(Arrays, ValueTexts) {
  const struct {
    std::string line;
    int32_t MaxPOINT;
    bool fails;
  } cases[] = {
      {"MaxPOINT  = 50000     ! Maximum number of data points per pattern", 50000, false},
      {"MaxPOINT  = 50000", 70000, true},
      {"   40000   ! no key word", 40000, false},
      {"MaxPOINT = 50000.0 ! decimal point", 70000, true},
      {"MaxPOINT = 1A ! letters", 70000, true},
      {"MaxPOINT = 50000 ,1 ! a comma ends the number", 50000, false},
      {"MaxPOINT = ! empty", 70000, true},
      {"MaxPOINT = , ! a null value", 70000, true},
      {"! MaxPOINT = 50000", 70000, true},
      {"MaxPOINT = 30000 ! x" + std::string(80, ' ') + "= 9", 30000, false},
      {"MaxPOINT = 30000" + std::string(70, ' ') + "! beyond column 80", 70000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    write_text("korvalin.dim", file_with_first_line(c.line));
    sink_->events.clear();
    kv::Read_Dimension_File();
    EXPECT_EQ(kv::dims().MaxPOINT, c.MaxPOINT);
    EXPECT_EQ(kv::dims().MaxREFLX, 20000);
    EXPECT_EQ(kv::dims().MaxPARAM, 300);
    EXPECT_EQ(kv::dims().MaxOVERL, 2000);
    // One failed value gives exactly these two lines, and a good one gives none, so the comparison
    // also catches surplus messages.
    EXPECT_EQ(lines(), c.fails ? Point_Warning : std::vector<std::string>{});
  }
}

TEST_F(Arrays, EveryLineWithoutCommentFailsWithItsOwnWarnings) {
  // No line has a '!', so all four numbers are rejected although they are well formed. The
  // warnings are compared character by character, including the two blanks after MaxREFLX,
  // MaxPARAM and MaxOVERL where MaxPOINT has one.
  write_text("korvalin.dim", "MaxPOINT = 50000\nMaxREFLX = 10000\nMaxPARAM = 100\nMaxOVERL = 99\n");
  kv::Read_Dimension_File();
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "=>       WARNING: error reading MaxPOINT in file korvalin.dim",
                         " =>                  Standard value MaxPOINT = 70000 adopted",
                         "=>       WARNING: error reading MaxREFLX  in file korvalin.dim",
                         " =>                  Standard value MaxREFLX = 20000 adopted",
                         "=>       WARNING: error reading MaxPARAM  in file korvalin.dim",
                         " =>                  Standard value MaxPARAM = 500 adopted",
                         "=>       WARNING: error reading MaxOVERL  in file korvalin.dim",
                         " =>                  Standard value MaxOVERL = 2024 adopted",
                     }));
  EXPECT_EQ(kv::dims().MaxPOINT, 70000);
  EXPECT_EQ(kv::dims().MaxOVERL, 2024);
}

TEST_F(Arrays, ToolbarFileShortFileAndUnopenableFile) {
  // Three readings follow each other in one test. The first leaves no messages, so the second can
  // be compared without clearing; the third needs the clearing.
  write_text("korvalin.dim", Toolbar_File);
  kv::Read_Dimension_File();
  EXPECT_EQ(kv::dims().MaxPOINT, 50000);
  EXPECT_EQ(kv::dims().MaxREFLX, 20000);
  EXPECT_EQ(kv::dims().MaxPARAM, 300);
  EXPECT_EQ(kv::dims().MaxOVERL, 2000);
  EXPECT_TRUE(lines().empty());

  // A file that ends after line 2: lines 3 and 4 are missing values.
  write_text("korvalin.dim", "MaxPOINT = 60000 !\nMaxREFLX = 10000 !");
  kv::Read_Dimension_File();
  EXPECT_EQ(kv::dims().MaxPOINT, 60000);
  EXPECT_EQ(kv::dims().MaxREFLX, 10000);
  EXPECT_EQ(kv::dims().MaxPARAM, 500);
  EXPECT_EQ(kv::dims().MaxOVERL, 2024);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "=>       WARNING: error reading MaxPARAM  in file korvalin.dim",
                         " =>                  Standard value MaxPARAM = 500 adopted",
                         "=>       WARNING: error reading MaxOVERL  in file korvalin.dim",
                         " =>                  Standard value MaxOVERL = 2024 adopted",
                     }));

  sink_->events.clear();
  kv_test::fs::remove("korvalin.dim");
  // A directory under the file's name is found but cannot be read as a file. This reaches the
  // branch for a failed opening, which gives one pair of lines for the whole file instead of a
  // pair for each value.
  kv_test::fs::create_directory("korvalin.dim");
  kv::Read_Dimension_File();
  EXPECT_EQ(lines(), (std::vector<std::string>{"=>       WARNING: error opening file korvalin.dim",
                                               " =>                  Standard dimensions are adopted"}));
  EXPECT_EQ(kv::dims().MaxPOINT, 70000);
}

// These dimensions stop the program instead of being replaced by standards. In the second case
// 50000 * 50001 = 2500050000 exceeds the 32-bit limit 2147483647; in the third a single dimension
// is over 1000000000. The stop must come from the reading, before any array exists.
TEST_F(Arrays, DimensionsThatWouldCorruptTheLinksAreRefused) {
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"MaxPOINT = 100 !\nMaxREFLX = 200 !\nMaxPARAM = 10 !\nMaxOVERL = 10 !\n",
       " => Error in file korvalin.dim: MaxPOINT = 100, MaxREFLX = 200: MaxPOINT must not be below MaxREFLX"},
      {"MaxPOINT = 70000 !\nMaxREFLX = 50000 !\nMaxPARAM = 10 !\nMaxOVERL = 10 !\n",
       " => Error in file korvalin.dim: MaxPOINT = 70000, MaxREFLX = 50000: "
       "MaxREFLX*(MaxREFLX+1) must not exceed 2147483647"},
      {"MaxPOINT = 2147483647 !\nMaxREFLX = 200 !\nMaxPARAM = 10 !\nMaxOVERL = 10 !\n",
       " => Error in file korvalin.dim: MaxPOINT = 2147483647, MaxREFLX = 200: no dimension may exceed 1000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    write_text("korvalin.dim", c.file);
    sink_->events.clear();
    EXPECT_NE(stops([] { kv::Read_Dimension_File(); }), 0);
    // Exactly one message per refusal: a file that breaks one rule must not also report another.
    EXPECT_EQ(lines(), std::vector<std::string>{c.message});
    EXPECT_FALSE(kv::arrays().Refinement_Arrays_Allocated);
  }
  // The largest MaxREFLX the links hold passes.
  write_text("korvalin.dim", "MaxPOINT = 46340 !\nMaxREFLX = 46340 !\nMaxPARAM = 10 !\nMaxOVERL = 10 !\n");
  // 46340 * 46341 = 2147441940 still fits below 2147483647, while 46341 * 46342 = 2147534622 would
  // not. MaxPOINT equals MaxREFLX here, so equality passes the first rule too.
  EXPECT_EQ(stops([] { kv::Read_Dimension_File(); }), 0);
}

// ---- allocation ---------------------------------------------------------------------------------

// The byte count of the allowances for dimensions N, R, P, O and n patterns.
int64_t expected_memory(int64_t N, int64_t R, int64_t P, int64_t O, int64_t n) {
  // Independent count of the arrays whose size depends on MaxPARAM or MaxOVERL. P + 1 stands for
  // VALX and SVALX, which start at element 0; 4 * P * P is RJAC, 4 * O * P is DERSTO and 4 * P *
  // 10 is SOLUC. For P = 500 and O = 2024 the sum is 5126796 bytes. All arguments are 64-bit so
  // that these products cannot overflow for the dimensions used.
  const int64_t parameters = 20 * P + 7 * 4 * P + P + 3 * 4 * P + 2 * 4 * (P + 1) + 4 * P * P + 3 * 4 * O +
                             4 * O * P + 4 * P * 10;
  // Per-reflection arrays: 60 * R * n holds the 60-character texts of extraSXinfo, R * 50 the
  // one-byte codes of Code_ph and 4 * R * 6 * n is REFS. For R = 20000 and one pattern the sum is
  // 4540025 bytes.
  const int64_t reflections = R * n + 4 * R * n + 60 * R * n + 25 * n + 3 * 4 * R * n + R * 50 +
                              16 * 4 * R * n + 4 * R * 6 * n + 12 * R;
  // One array of points is counted with at least two columns, the others by pattern. For N = 70000
  // and n = 1 this gives 1680000 + 560000 = 2240000 bytes. The extra row of TXV and the second
  // column of Y are not in the count, although they are allocated.
  const int64_t points = 6 * 4 * N * n + 4 * N * std::max<int64_t>(n, 2);
  return Static + parameters + reflections + points;
}

TEST_F(Arrays, StandardDimensionsOnePattern) {
  // No dimension is set first, so this also checks that the fixture starts at the standard values
  // with one pattern.
  kv::Allocate_Refinement_Arrays();
  const kv::Refinement_Arrays& a = kv::arrays();
  EXPECT_TRUE(a.Refinement_Arrays_Allocated);
  EXPECT_EQ(a.VALX.lbound(1), 0);
  EXPECT_EQ(a.VALX.ubound(1), 500);
  EXPECT_EQ(a.SVALX.size(), 501u);
  EXPECT_EQ(a.NAMPAR.extent(1), 500);
  EXPECT_EQ(a.RJAC.extent(1), 500);
  EXPECT_EQ(a.RJAC.extent(2), 500);
  EXPECT_EQ(a.DERSTO.extent(1), 500);   // parameter fastest
  EXPECT_EQ(a.DERSTO.extent(2), 2024);
  EXPECT_EQ(a.SOLUC.extent(2), 10);
  EXPECT_EQ(a.Code_ph.extent(1), 20000);
  EXPECT_EQ(a.Code_ph.extent(2), 50);
  // Two columns even with a single pattern, unlike YC and BK below, which follow the number of
  // patterns.
  for (const auto* x : {&a.Y, &a.VAR}) EXPECT_EQ(x->extent(2), 2);
  for (const auto* x : {&a.YC, &a.BK}) {
    EXPECT_EQ(x->extent(1), 70000);
    EXPECT_EQ(x->extent(2), 1);
  }
  EXPECT_EQ(a.TXV.extent(1), 70001) << "one row for the extrapolated abscissa of a full pattern";
  EXPECT_EQ(a.TXV.extent(2), 1);
  EXPECT_EQ(a.REFS.extent(2), 6);
  EXPECT_EQ(a.REFS.extent(3), 1);
  EXPECT_EQ(a.Mhv.extent(1), 3);
  EXPECT_EQ(a.Mhv.extent(2), 20000);
  EXPECT_EQ(a.WGHT.extent(1), 1);
  EXPECT_EQ(a.extraSXinfo.extent(1), 20000);
  EXPECT_EQ(a.Allocated_Memory, expected_memory(70000, 20000, 500, 2024, 1));
  // release_order() doubles as the list of all arrays, so an array that is listed but not
  // allocated shows up here by its label.
  for (const kv::ArrayRelease& r : kv::release_order()) EXPECT_TRUE(r.allocated(a)) << r.label;
  // dersto(slot, j): the parameters of one ring slot lie side by side.
  kv::Refinement_Arrays& w = kv::arrays();
  // The accessor takes the slot first while the storage has the parameter first: neighbouring
  // parameters are 1 element apart, neighbouring slots MaxPARAM = 500. Code that walks a ring slot
  // by pointer relies on this.
  EXPECT_EQ(&w.dersto(7, 2) - &w.dersto(7, 1), 1);
  EXPECT_EQ(&w.dersto(8, 1) - &w.dersto(7, 1), 500);
}

// The release must take off exactly what the allocation added. Any remainder of the first run
// would appear as a difference in the total of the second, which has other dimensions and three
// patterns.
TEST_F(Arrays, SecondRunCountsOnlyItsOwnArrays) {
  set_dims(300, 50, 20, 10, 1);
  kv::Allocate_Refinement_Arrays();
  kv::Deallocate_Refinement_Arrays();
  set_dims(400, 60, 30, 12, 3);
  kv::Allocate_Refinement_Arrays();
  // With three patterns VAR and Y get one column each per pattern; the minimum of two no longer
  // matters.
  EXPECT_EQ(kv::arrays().Allocated_Memory, expected_memory(400, 60, 30, 12, 3));
  EXPECT_EQ(kv::arrays().VAR.extent(2), 3);
  EXPECT_EQ(kv::arrays().Y.extent(2), 3);
}

// The arrays of a run come back fresh after their release, whatever the run before wrote in
// them, and are counted again: the texts of integrated reflections blank and the Laue phase
// codes at their default, 1, before any defaults are set, at the same bounds and at others.
TEST_F(Arrays, ArraysKeptAcrossARunComeBackFresh) {
  set_dims(300, 50, 20, 10, 2);
  kv::Allocate_Refinement_Arrays();
  kv::Refinement_Arrays& a = kv::arrays();
  a.extraSXinfo(7, 2) = "left by the run";
  // The last element of Code_ph, so a clearing that stops short of the end is noticed.
  a.Code_ph(50, 50) = 9;
  kv::reset_run_state();
  EXPECT_FALSE(a.extraSXinfo.allocated());
  EXPECT_FALSE(a.Code_ph.allocated());
  set_dims(300, 50, 20, 10, 2);
  kv::Allocate_Refinement_Arrays();
  // The bounds are the same as before the reset, the case in which old contents could come through
  // again. The check stands before Set_Default_Values, because it is the allocation itself that
  // has to deliver blanks.
  EXPECT_EQ(a.extraSXinfo(7, 2).view(), std::string(60, ' '));
  EXPECT_EQ(a.Code_ph(50, 50), 1);
  EXPECT_EQ(a.Allocated_Memory, expected_memory(300, 50, 20, 10, 2));
  kv::Set_Default_Values();
  EXPECT_EQ(a.Code_ph(50, 50), 1);
  kv::Deallocate_Refinement_Arrays();
  // MaxREFLX grows from 50 to 60, so rows 51 to 60 did not exist in the earlier run; the last of
  // them must hold the defaults as well.
  set_dims(300, 60, 20, 10, 2);
  kv::Allocate_Refinement_Arrays();
  EXPECT_EQ(a.extraSXinfo.extent(1), 60);
  EXPECT_EQ(a.Code_ph.extent(1), 60);
  EXPECT_EQ(a.Code_ph(60, 50), 1);
  EXPECT_EQ(a.extraSXinfo(60, 2).trimmed(), "");
}

// The reader's renewal says whether every array is fresh: the defaults then write only the
// phase codes; arrays kept from the last reading are cleared.
TEST_F(Arrays, RenewalTellsTheDefaultsWhatToClear) {
  set_dims(300, 50, 20, 10, 2);
  kv::Allocate_Refinement_Arrays();
  kv::Refinement_Arrays& a = kv::arrays();
  // These marks are written before the reset; if the renewal called reused contents fresh, the
  // short form of the defaults would leave the 3 in Y.
  a.Code_ph(50, 50) = 9;
  a.Y(300, 2) = 3;
  kv::reset_run_state();
  set_dims(300, 50, 20, 10, 2);
  // The result decides the argument of Set_Default_Values: true goes with Fresh, false with Used.
  // Passing Fresh for kept arrays would leave Y and extraSXinfo with the values of the last
  // reading.
  ASSERT_TRUE(kv::renew_refinement_arrays());
  kv::Set_Default_Values(kv::ArraysContent::Fresh);
  EXPECT_EQ(a.Code_ph(50, 50), 1);
  EXPECT_EQ(a.Code_ph(1, 1), 1);
  EXPECT_EQ(a.Y(300, 2), 0);
  EXPECT_EQ(a.extraSXinfo(50, 2).view(), std::string(60, ' '));
  a.Code_ph(50, 50) = 9;
  a.Y(300, 2) = 3;
  a.extraSXinfo(50, 2) = "left by the run";
  // Nothing was released and no dimension changed since the first renewal, so the arrays are kept
  // and the marks are still in them until the defaults clear them.
  ASSERT_FALSE(kv::renew_refinement_arrays());
  kv::Set_Default_Values(kv::ArraysContent::Used);
  EXPECT_EQ(a.Code_ph(50, 50), 1);
  EXPECT_EQ(a.Y(300, 2), 0);
  EXPECT_EQ(a.extraSXinfo(50, 2).view(), std::string(60, ' '));
}

TEST_F(Arrays, ZeroDimensionsGiveEmptyArrays) {
  // The negative MaxOVERL must act like 0 in both extents and byte count, which is why the
  // expectation below is computed with 0. The arrays count as allocated even without elements, so
  // the release treats them like the others.
  set_dims(300, 50, 0, -4, 1);
  kv::Allocate_Refinement_Arrays();
  const kv::Refinement_Arrays& a = kv::arrays();
  EXPECT_TRUE(a.NAMPAR.allocated());
  EXPECT_EQ(a.NAMPAR.size(), 0u);
  EXPECT_EQ(a.RJAC.size(), 0u);
  EXPECT_EQ(a.TANN.size(), 0u);
  // The bounds are 0 to MaxPARAM, here 0 to 0. VALX and SVALX therefore still contribute 2 * 4 * 1
  // = 8 bytes to the total.
  EXPECT_EQ(a.VALX.size(), 1u);  // element 0 only
  EXPECT_EQ(a.Allocated_Memory, expected_memory(300, 50, 0, 0, 1));
}

TEST_F(Arrays, AnnealingFormOfY) {
  set_dims(1000, 100, 10, 10, 3);
  kv::Allocate_Refinement_Arrays();
  const int64_t before = kv::arrays().Allocated_Memory;
  kv::Allocate_Y_SimAnneal();
  // The pattern form of Y, 4 * 1000 * 3 = 12000 bytes, is taken off and the two-column form, 4 *
  // 1000 * 2 = 8000 bytes, is added, whatever the number of patterns. The other arrays stay.
  EXPECT_EQ(kv::arrays().Allocated_Memory, before - 12 * 1000 + 8 * 1000);
  EXPECT_EQ(kv::arrays().Y.extent(1), 1000);
  EXPECT_EQ(kv::arrays().Y.extent(2), 2);
}

// ---- release and failure --------------------------------------------------------------------------

TEST_F(Arrays, ReleaseOrderAndLabels) {
  std::vector<std::string> labels;
  for (const kv::ArrayRelease& r : kv::release_order()) labels.emplace_back(r.label);
  const std::vector<std::string> expected = {
      "NAMPAR", "ILI",  "NUMPAR", "JPOUT", "IANA", "SHF",  "VLM1", "VLM2",     "VL_ch",       "DERIV", "VX",
      "DVX",    "VALX", "SVALX",  "RJAC",  "TANN", "TANN2", "HSS", "DERSTO",   "SOLUC",       "spec_ref",
      "IREFS",  "extraSXinfo", "MLT", "ICOD", "IHKL", "code_ph", "FF", "PHASEN", "HALFL", "HALFG", "GAM",
      "GGI",    "CCI",  "ALFI",   "BETI",  "SL_I", "DL_I", "ASFA", "BSFA",     "FOBS",        "SIGM",  "CORR",
      "REFS",   "Mhv",  "TXV",    "Y",     "VAR",  "YC",   "BK",   "KR",       "IWW",         "WGHT"};
  EXPECT_EQ(labels, expected);
}

TEST_F(Arrays, ReleaseOfNothingOrOfTheFirstArrays) {
  // The flag claims arrays that do not exist; the release must skip them without a message and
  // only lower the flag.
  kv::arrays().Refinement_Arrays_Allocated = true;
  kv::Deallocate_Refinement_Arrays();
  EXPECT_FALSE(kv::arrays().Refinement_Arrays_Allocated);
  EXPECT_TRUE(lines().empty());
  kv::Refinement_Arrays& a = kv::arrays();
  // Now the flag is false but three arrays exist, as after an allocation that broke off early.
  // They are allocated directly and so are not in Allocated_Memory: the release must free them by
  // their own state and leave the total alone.
  a.NAMPAR.allocate_extents({5});
  a.ILI.allocate_extents({5});
  a.NUMPAR.allocate_extents({5});
  const int64_t memory = a.Allocated_Memory;
  kv::Deallocate_Refinement_Arrays();
  for (const kv::ArrayRelease& r : kv::release_order()) EXPECT_FALSE(r.allocated(a)) << r.label;
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(a.Allocated_Memory, memory);
}

TEST_F(Arrays, FailedAllocationReportsReleasesAndStops) {
  // RJAC needs 4 * 50000 * 50000 = 10000000000 bytes, far above the 2147483647 allowed for one
  // array, while the other dimensions stay small so that RJAC is the array named.
  set_dims(300, 50, 50000, 10, 1);
  EXPECT_NE(stops([] { kv::Allocate_Refinement_Arrays(); }), 0);
  // RJAC (50000 x 50000 reals) is refused before any array is allocated: the dimensions and
  // the array's size are said, then the report with the static memory alone.
  const std::vector<std::string> l = lines();
  // Checked with ASSERT, because the lines below index into the list.
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[0].substr(0, 31), " => The refinement arrays need ");
  EXPECT_NE(l[0].find("MaxPOINT = 300, MaxREFLX = 50, MaxPARAM = 50000, MaxOVERL = 10"), std::string::npos) << l[0];
  EXPECT_EQ(l[1], " => The array RJAC alone needs 10000000000 bytes, more than one array may hold (2147483647): lower "
                  "the dimensions");
  EXPECT_EQ(std::vector<std::string>(l.begin() + 2, l.end()),
            (std::vector<std::string>{" => Error allocating RJAC", " => Not enough memory for RJAC: 10000000000 bytes",
                                      " =>    Already allocated memory:   " + std::to_string(Static) + " bytes",
                                      " =>    Deallocation of memory and stop proceeds"}));
  EXPECT_EQ(std::to_string(Static).size(), 8u);  // so the I10 field holds two leading blanks
  for (const kv::ArrayRelease& r : kv::release_order()) EXPECT_FALSE(r.allocated(kv::arrays())) << r.label;
  EXPECT_FALSE(kv::arrays().Refinement_Arrays_Allocated);
}

// The sizes are measured without allocating, as the allocation counts them (TXV and Y with
// their real bytes); arrays beyond the computer's memory are refused before any is allocated.
TEST_F(Arrays, SizesAreMeasuredAndRefusedBeforeAnyAllocation) {
  set_dims(400, 60, 30, 12, 3);
  // The result is kept by value and used again after the release, as the example of sizes that
  // fit.
  const kv::ArraySizes small = kv::measure_refinement_arrays();
  EXPECT_TRUE(small.too_large.empty());
  EXPECT_FALSE(kv::arrays().TXV.allocated());
  kv::Allocate_Refinement_Arrays();
  // The counter takes TXV as 400 rows and Y by pattern: their extra row and column are the
  // bytes measured beyond it.
  EXPECT_EQ(small.total, kv::arrays().Allocated_Memory - Static + 4 * 3);
  kv::Deallocate_Refinement_Arrays();
  // A billion points: TXV alone needs 4000000004 bytes, said without allocating it.
  set_dims(1000000000, 20000, 500, 2024, 1);
  const kv::ArraySizes huge = kv::measure_refinement_arrays();
  // Y and VAR would need 8000000000 bytes each, so the array named is not the largest one. The
  // measuring goes on after it, as the total beyond seven times its size shows.
  EXPECT_EQ(huge.too_large, "TXV");
  EXPECT_EQ(huge.too_large_bytes, 4000000004);
  EXPECT_GT(huge.total, 7 * huge.too_large_bytes);
  // Within one array's limit but beyond the memory given: refused, the memory said.
  EXPECT_NE(stops([&] { kv::refuse_arrays_beyond_memory(small, small.total - 1); }), 0);
  const std::vector<std::string> l = lines();
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[1], " => This computer has " + std::to_string(small.total - 1) +
            " bytes of memory: lower the dimensions");
  EXPECT_EQ(l[2], " => Error allocating the refinement arrays");
  sink_->events.clear();
  EXPECT_EQ(stops([&] { kv::refuse_arrays_beyond_memory(small, small.total); }), 0);
  EXPECT_EQ(stops([&] { kv::refuse_arrays_beyond_memory(small, 0); }), 0);  // memory not known
  EXPECT_TRUE(lines().empty());
}

TEST_F(Arrays, FailedAnnealingFormOfY) {
  set_dims(1000, 100, 10, 10, 1);
  kv::Allocate_Refinement_Arrays();
  // Changed after the allocation, so that only the new form of Y is too large: 4 * 300000000 * 2 =
  // 2400000000 bytes against a limit of 2147483647.
  kv::dims().MaxPOINT = 300000000;  // 8 x MaxPOINT bytes beyond 32 bits
  EXPECT_NE(stops([] { kv::Allocate_Y_SimAnneal(); }), 0);
  ASSERT_EQ(lines().size(), 4u);
  EXPECT_EQ(lines()[0], " => Error allocating Y_SimAnneal");
  EXPECT_EQ(lines()[1], " => Not enough memory for Y_SimAnneal: 2400000000 bytes");
  EXPECT_EQ(lines()[3], " =>    Deallocation of memory and stop proceeds");
  // The failure concerns Y alone, but the stop must release all the arrays that were allocated
  // successfully before.
  for (const kv::ArrayRelease& r : kv::release_order()) EXPECT_FALSE(r.allocated(kv::arrays())) << r.label;
}

TEST_F(Arrays, AllocatingOverAllocatedArraysFails) {
  set_dims(300, 50, 20, 10, 1);
  kv::Allocate_Refinement_Arrays();
  // NAMPAR is the first array to be allocated, so the second call already fails there. A caller
  // has to release the arrays first; they are not silently replaced.
  EXPECT_NE(stops([] { kv::Allocate_Refinement_Arrays(); }), 0);
  EXPECT_EQ(lines().front(), " => Error allocating NAMPAR");
}

TEST_F(Arrays, AllocationErrorCutsItsLinesAndDropsTrailingBlanks) {
  // Called directly, the report has three lines: the one with the bytes wanted is not written
  // here. The number is right-aligned in ten columns, so 1234 gets six leading blanks after the
  // blank of the text.
  EXPECT_NE(stops([] { kv::Allocation_Error("REFS   ", 1234); }), 0);
  EXPECT_EQ(lines(), (std::vector<std::string>{" => Error allocating REFS",
                                               " =>    Already allocated memory:       1234 bytes",
                                               " =>    Deallocation of memory and stop proceeds"}));
  sink_->events.clear();
  EXPECT_NE(stops([] { kv::Allocation_Error(std::string(100, 'N'), 1); }), 0);
  EXPECT_EQ(lines()[0].size(), 80u);  // the buffer's 80 characters; its " =" needs no prefix
}

// The reading of a control file: release, dimension file, allocation, defaults.
void read_like_the_reader(int32_t npatt) {
  // The order matters: allocating over existing arrays stops the program, the allocation takes its
  // extents from npatt and the file's dimensions, and the defaults are written into the allocated
  // arrays.
  kv::Deallocate_Refinement_Arrays();
  kv::dims().npatt = npatt;
  kv::Read_Dimension_File();
  kv::Allocate_Refinement_Arrays();
  kv::Set_Default_Values();
}

TEST_F(Arrays, TwoReadingsInTheReadersOrder) {
  write_text("korvalin.dim", "MaxPOINT = 500 !\nMaxREFLX = 40 !\nMaxPARAM = 30 !\nMaxOVERL = 20 !\n");
  read_like_the_reader(1);
  // Both marks lie inside the bounds of the first and the second reading, so contents carried over
  // would be visible at the same indices afterwards.
  kv::arrays().Code_ph(40, 50) = 7;
  kv::arrays().Y(500, 1) = 3;
  write_text("korvalin.dim", "MaxPOINT = 600 !\nMaxREFLX = 50 !\nMaxPARAM = 30 !\nMaxOVERL = 20 !\n");
  read_like_the_reader(2);
  const kv::Refinement_Arrays& a = kv::arrays();
  EXPECT_EQ(a.Y.extent(1), 600);
  EXPECT_EQ(a.Y(500, 1), 0);
  EXPECT_EQ(a.Code_ph(40, 50), 1);
  EXPECT_EQ(a.IREFS.extent(2), 2);
  // The total matches the second file and two patterns only; nothing of the first reading is left
  // in it.
  EXPECT_EQ(a.Allocated_Memory, expected_memory(600, 50, 30, 20, 2));
  EXPECT_TRUE(lines().empty());
}

}  // namespace
