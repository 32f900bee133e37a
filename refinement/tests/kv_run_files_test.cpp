// The run-file opener in a temporary directory: every kind's name, unit and access, the
// fallback names, the messages left on failure, and the numbers it refuses.
#include <gtest/gtest.h>

#include <vector>

#include "kv_test_support.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"

namespace {

namespace fs = std::filesystem;
using kv_test::read_text;
using kv_test::write_text;

// Gives the run the name abc and some patterns their own data names, so an expected name shows
// which of the two the opener used. The tests use relative file names inside the temporary
// directory, which lives as long as the fixture.
class RunFiles : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::front().File_Code(0) = "abc";
    kv::front().File_Code(1) = "d1";
    kv::front().File_Code(2) = "d2";
    kv::front().File_Code(12) = "d12";
  }
  // Opens a kind with a clear error state; the name on the unit, or "" when nothing is open.
  std::string open(int32_t nopf, int32_t n, int32_t ph, int32_t unit) {
    // The opener keeps an earlier error, so the state is cleared before the call. Afterwards
    // Run_Failed() and message() describe this call alone.
    kv::run().Run_Error.clear();
    kv::Open_Run_File(nopf, n, ph);
    fio::Unit* u = kv::run_unit(unit);
    return u ? u->name() : "";
  }
  std::string message() const { return std::string(kv::Run_Message()); }
  kv_test::Temp_Dir dir_;
};

// One row of the table: the three arguments of the opener, the state it needs beforehand, and the
// unit and name expected. The unit is listed separately because it often differs from the kind, as
// with kind 4 on unit 2.
struct KindCase {
  int32_t nopf, n, ph;
  bool multi;                      // kind 1000 asked first
  std::vector<const char*> files;  // files that exist before the call
  int32_t unit;
  const char* name;                // the file opened on the unit
};

TEST_F(RunFiles, EveryKindOpensItsNameOnItsUnit) {
  // For kind 11 a negative phase adds its number to the name, except -1: -3 gives abc3.prf and -1
  // gives abc.prf. With the pattern suffix on, pattern 2 and phase -3 join up as abc_23.prf.
  const KindCase cases[] = {
      {-12, 1, 1, false, {}, 12, "abc.bac"},
      {-12, 2, 1, true, {}, 12, "abc_2.bac"},
      {-1, 1, 1, false, {"abc.new"}, 1, "abc.new"},
      {1, 1, 1, false, {"abc.pcr"}, 1, "abc.pcr"},
      {3, 1, 1, false, {}, 3, "abc.sym"},
      {4, 1, 1, false, {}, 2, "abc.rpa"},
      {5, 1, 1, false, {"d1.dat"}, 4, "d1.dat"},
      {6, 1, 2, false, {"abc2.hkl"}, 15, "abc2.hkl"},
      {7, 1, 1, false, {}, 9, "abc.fou"},
      {7, 2, 1, true, {}, 9, "abc_2.fou"},
      {8, 1, 1, false, {}, 10, "abc.hkl"},
      {9, 1, 1, false, {}, 11, "abc.sav"},
      {10, 1, 2, false, {}, 16, "abc2.hkl"},
      {11, 1, 1, false, {}, 17, "abc.prf"},
      {11, 2, 1, true, {}, 17, "abc_2.prf"},
      {11, 1, -1, false, {}, 17, "abc.prf"},
      {11, 1, -3, false, {}, 17, "abc3.prf"},
      {11, 2, -3, true, {}, 17, "abc_23.prf"},
      {12, 1, 1, false, {"abc.bac", "d1.bac"}, 12, "abc.bac"},
      {12, 1, 1, false, {"d1.bac"}, 12, "d1.bac"},
      {14, 1, 1, false, {}, 14, "abc.sim"},
      {15, 1, 2, false, {}, 18, "abc2.sch"},
      {16, 1, 1, false, {}, 19, "abc.new"},
      {17, 0, 1, false, {}, 21, "abc.ins"},
      {17, 1, 1, false, {}, 21, "abc.inp"},
      {18, 1, 2, false, {}, 22, "abc2.atm"},
      {19, 2, 2, true, {}, 23, "abc2_2.sub"},
      {20, 1, 1, false, {"abc.shp", "global.shp"}, 24, "abc.shp"},
      {20, 1, 1, false, {"global.shp"}, 24, "global.shp"},
      {21, 1, 1, false, {"abc.cor"}, 25, "abc.cor"},
      {21, 2, 1, true, {"cor_2.cor"}, 25, "cor_2.cor"},
      {22, 1, 3, true, {}, 26, "abc3_cltr.int"},
      {22, 2, 3, true, {}, 26, "abc3_2_cltr.int"},
      {24, 12, 1, true, {}, 29, "abc1_12.mic"},
      {25, 1, 1, false, {}, 31, "abc.spf"},
      {26, 1, 1, false, {}, 32, "edma.input"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.nopf << " n " << c.n << " ph " << c.ph);
    // Drops the suffix flag that an earlier row may have set. Without this the row for kind 11,
    // pattern 1, phase -1 would inherit the flag of the row before it and get a pattern suffix.
    kv::run().reset();
    for (const char* f : c.files) write_text(f, "x\n");
    // Kind 1000 switches on the pattern suffix for later names, so it has to come after the reset,
    // which would undo it.
    if (c.multi) kv::Open_Run_File(1000, 0, 0);
    EXPECT_EQ(open(c.nopf, c.n, c.ph, c.unit), c.name);
    EXPECT_FALSE(kv::Run_Failed()) << message();
    kv::front().Units.close(c.unit);
    // The removal matters to later rows. The first kind 12 row deletes abc.bac, so the next one,
    // which has just d1.bac, really reaches the fallback; the two kind 20 rows work the same way.
    // Reordering the rows can break this.
    for (const char* f : c.files) fs::remove(f);
  }
}

TEST_F(RunFiles, ListingAndSummaryAndTheResolutionFile) {
  // One call for kind 2 opens two units, the listing and the summary, so the second is looked up
  // without another open.
  EXPECT_EQ(open(2, 1, 1, kv::Unit_Listing), "abc.out");
  EXPECT_EQ(kv::run_unit(kv::Unit_Summary)->name(), "abc.sum");
  // Kind 13 takes the stored name of the given pattern as it stands, with no run name or extension
  // added.
  kv::run().Irf_File_Name(2) = "inst.irf";
  write_text("inst.irf", "x\n");
  EXPECT_EQ(open(13, 2, 1, 13), "inst.irf");
}

// One failing call and the exact message it must leave.
struct PatternFailureCase {
  int32_t nopf, n, ph;
  std::vector<const char*> dirs;  // names that exist as directories (so they cannot be opened, which is said)
  const char* message;
};

TEST_F(RunFiles, FailuresLeaveTheirMessages) {
  kv::run().Irf_File_Name(1) = "res.irf";
  // Where several names are tried, the message lists them. The row for kind -12 makes both names
  // folders, and its message gives a reason for the first name as well.
  const PatternFailureCase cases[] = {
      {1, 1, 1, {}, " => Error opening file: abc.pcr Unit: 1 (No such file or directory)"},
      {3, 1, 1, {"abc.sym"}, " => Error opening file: abc.sym Unit: 3 (abc.sym is a folder)"},
      {2, 1, 1, {"abc.out"}, " => Error opening file: abc.out Unit: 7 (abc.out is a folder)"},
      {2, 1, 1, {"abc.sum"}, " => Error opening file: abc.sum Unit: 8 (abc.sum is a folder)"},
      {5, 1, 1, {},
       " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=d1 Unit: 4 (No such file or "
       "directory)"},
      {6, 1, 2, {}, " => Error opening a (hkl)-file: abc2.hkl,hkl2.hkl,d1.int Unit:15 (No such file or directory)"},
      {6, 1, 2, {"hkl2.hkl"}, " => Error opening a (hkl)-file: abc2.hkl,hkl2.hkl,d1.int Unit:15 (hkl2.hkl is a folder)"},
      {12, 1, 1, {}, " => Error opening a BAC-file: abc.bac   - or - d1.bac"},
      {-12, 1, 1, {"abc.bac", "d1.bac"}, " => Error opening a BAC-file: d1.bac (abc.bac is a folder)"},
      {13, 1, 1, {}, "Error opening Instrumental Resolution File: res.irf (No such file or directory)"},
      {13, 1, 1, {"res.irf"}, "Error opening Instrumental Resolution File: res.irf (res.irf is a folder)"},
      {20, 1, 1, {}, " => Error opening file: global.shp Unit:24 (No such file or directory)"},
      {21, 1, 1, {}, " => Error opening file: cor.cor Unit:25 (No such file or directory)"},
      {23, 1, 1, {}, " => Illegal option nopf:23"},
      {0, 1, 1, {}, " => Illegal option nopf:0"},
      {27, 1, 1, {}, " => Illegal option nopf:27"},
      {-5, 1, 1, {}, " => Illegal option nopf:-5"},
  };
  for (const PatternFailureCase& c : cases) {
    SCOPED_TRACE(c.message);
    // A folder of the same name makes an open fail for reading and for writing, and gives a reason
    // that differs from a missing file.
    for (const char* d : c.dirs) fs::create_directory(d);
    kv::run().Run_Error.clear();
    kv::Open_Run_File(c.nopf, c.n, c.ph);
    EXPECT_TRUE(kv::Run_Failed());
    EXPECT_EQ(message(), c.message);
    for (const char* d : c.dirs) fs::remove(d);
    // A failed call can still leave a unit open, as when the listing opens and the summary does
    // not, so the units are closed before the next row.
    kv::close_run_units();
  }
}

TEST_F(RunFiles, ListingFailureLeavesTheSummaryUnopenedAndUntouched) {
  fs::create_directory("abc.out");
  // Known content shows whether the summary was touched: opening it for writing would have emptied
  // it. The listing comes first, and its failure must end the call before that.
  write_text("abc.sum", "old summary\n");
  kv::Open_Run_File(2, 1, 1);
  EXPECT_TRUE(kv::Run_Failed());
  EXPECT_EQ(kv::run_unit(kv::Unit_Listing), nullptr);
  EXPECT_EQ(kv::run_unit(kv::Unit_Summary), nullptr);
  kv::close_run_units();
  EXPECT_EQ(read_text("abc.sum"), "old summary\n");
}

TEST_F(RunFiles, DataFileExtensionFollowsWhatOpened) {
  // The search passes over the names that are missing, stops at .csv, and stores that extension
  // for the pattern.
  write_text("d1.csv", "x\n");
  EXPECT_EQ(open(5, 1, 1, 4), "d1.csv");
  EXPECT_EQ(kv::front().Data_File_Ext(1), ".csv");
  // A given extension goes on with .uxd when its file is missing; .dat is never tried then.
  kv::front().Data_File_Ext(1) = ".xy";
  write_text("d1.uxd", "x\n");
  EXPECT_EQ(open(5, 1, 1, 4), "d1.uxd");
  fs::remove("d1.uxd");
  // The .csv file has to go as well, or the search would find it and the test would not show that
  // .dat is left out.
  fs::remove("d1.csv");
  write_text("d1.dat", "x\n");
  // Set again because the previous open replaced it with the extension it found.
  kv::front().Data_File_Ext(1) = ".xy";
  EXPECT_EQ(open(5, 1, 1, 4), "");
  EXPECT_TRUE(kv::Run_Failed());
  // A failed search also changes the stored extension: it is left at the last one tried. A caller
  // that wants to try again with its own extension has to set it anew.
  EXPECT_EQ(kv::front().Data_File_Ext(1), ".xrdml");
  kv::front().File_Code(1) = "";
  kv::run().Run_Error.clear();
  kv::Open_Run_File(5, 1, 1);
  EXPECT_EQ(message(), " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=  Unit: 4");
}

TEST_F(RunFiles, ReflectionFallbackNamesTheOutputList) {
  // This is the second name tried for kind 6, used when abc2.hkl does not exist.
  write_text("hkl2.hkl", "x\n");
  EXPECT_EQ(open(6, 1, 2, 15), "hkl2.hkl");
  EXPECT_TRUE(kv::run().Hkl_Out_Flag);
  // Reading the fallback raised the flag, and the output list then takes the name hkl_out2.hkl in
  // place of abc2.hkl.
  EXPECT_EQ(open(10, 1, 2, 16), "hkl_out2.hkl");
  kv::close_run_units();
  // Now the first name exists and wins although hkl2.hkl is still there, and the flag goes down
  // again.
  write_text("abc2.hkl", "x\n");
  EXPECT_EQ(open(6, 1, 2, 15), "abc2.hkl");
  EXPECT_FALSE(kv::run().Hkl_Out_Flag);
  kv::close_run_units();
  EXPECT_EQ(open(10, 1, 2, 16), "abc2.hkl");
  kv::close_run_units();
  // Integrated data: the data file's own name first.
  kv::pat(1).Integrated_Flag = true;
  kv::front().Data_File_Ext(1) = ".int";
  write_text("d1.int", "x\n");
  EXPECT_EQ(open(6, 1, 2, 15), "d1.int");
}

TEST_F(RunFiles, AppendKindsKeepWhatIsThere) {
  write_text("abc.rpa", "old\n");
  open(4, 1, 1, 2);
  kv::run_unit(2)->out() << "new\n";
  // Closing writes out what the stream still holds; reading the file before that could miss the
  // new text.
  kv::front().Units.close(2);
  EXPECT_EQ(read_text("abc.rpa"), "old\nnew\n");
  // Here there is no file to begin with, so the append kind has to create it.
  open(9, 1, 1, 11);
  kv::run_unit(11)->out() << "first\n";
  kv::front().Units.close(11);
  EXPECT_EQ(read_text("abc.sav"), "first\n");
}

TEST_F(RunFiles, StartingJobOpensTheExistingControlFile) {
  kv::front().File_Code(0) = "starting_run";
  write_text("starting_run.pcr", "COMM my job\n");
  EXPECT_EQ(open(1, 1, 1, 1), "starting_run.pcr");
  // Records count from 1, and the text comes back without its line end.
  EXPECT_EQ(kv::run_unit(1)->in().record(1), "COMM my job");
  kv::close_run_units();
  EXPECT_EQ(read_text("starting_run.pcr"), "COMM my job\n");
}

TEST_F(RunFiles, NumbersOutsideTheirRangeAreRefused) {
  // The expected message names the number and the kind and no file, so these calls must be refused
  // before any name is tried. For kind 11 the phase may be negative, but its size is still
  // limited: -3 is accepted elsewhere and -17 is not.
  const struct {
    int32_t nopf, n, ph;
    const char* message;
  } cases[] = {
      {5, 0, 1, " => Illegal pattern number 0 for nopf:5"},
      {5, 51, 1, " => Illegal pattern number 51 for nopf:5"},
      {13, -1, 1, " => Illegal pattern number -1 for nopf:13"},
      {15, 1, 0, " => Illegal phase number 0 for nopf:15"},
      {6, 1, 17, " => Illegal phase number 17 for nopf:6"},
      {11, 1, -17, " => Illegal phase number -17 for nopf:11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    kv::run().Run_Error.clear();
    kv::Open_Run_File(c.nopf, c.n, c.ph);
    EXPECT_TRUE(kv::Run_Failed());
    EXPECT_EQ(message(), c.message);
  }
  EXPECT_EQ(open(17, 0, 0, 21), "abc.ins");  // kind 17 takes n = 0
  EXPECT_EQ(open(7, 0, 0, 9), "abc.fou");    // no suffix: the pattern number is not used
}

// A message longer than the opener's line keeps the names it gives whole.
TEST_F(RunFiles, OverlongMessagesKeepTheirNamesWhole) {
  // With 200 characters the run name alone is longer than 132, so a message cut at that length
  // could not hold it whole.
  kv::front().File_Code(0) = std::string(200, 'j');
  kv::Open_Run_File(12, 1, 1);
  EXPECT_GT(message().size(), 132u);
  EXPECT_EQ(message().substr(0, 30), " => Error opening a BAC-file: ");
  EXPECT_NE(message().find(std::string(200, 'j') + ".bac"), std::string::npos) << message();
}

TEST_F(RunFiles, OpenerNeverClearsTheErrorState) {
  kv::Open_Run_File(23, 1, 1);
  write_text("abc.pcr", "x\n");
  // This file exists and can be opened, yet the run still counts as failed with the first message.
  // Callers must clear the error themselves before they use it to judge a later call.
  kv::Open_Run_File(1, 1, 1);
  EXPECT_TRUE(kv::Run_Failed());
  EXPECT_EQ(message(), " => Illegal option nopf:23");
  // The switch for the suffix leaves the error alone too, although it opens no file.
  kv::Open_Run_File(1000, 1, 1);
  EXPECT_EQ(message(), " => Illegal option nopf:23");
}

TEST_F(RunFiles, SuffixFlagIsRunScoped) {
  kv::Open_Run_File(1000, 0, 0);
  // With the flag up even pattern 1 gets its number.
  EXPECT_EQ(open(11, 1, 1, 17), "abc_1.prf");
  // The flag belongs to the run state, so the next run starts without suffixes and the same call
  // gives the plain name again.
  kv::reset_run_state();
  EXPECT_EQ(open(11, 1, 1, 17), "abc.prf");
}

}  // namespace
