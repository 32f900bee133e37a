// The run of one job with stand-in stages and a fixed clock: the listing and summary heads and
// tails, the order of the messages, every failure of the run, the work chosen by the run mode,
// the banner run, and the run utilities.
#include <gtest/gtest.h>

#include <vector>

#include "kv_test_support.h"
#include "murvlib/murv_random_deviates.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/clock.h"

namespace {

using kv_test::read_text;
using kv_test::write_text;

const fio::DateTime Start{2026, 12, 27, 13, 5, 9, 123, 60};

// Whole files are compared with this text, so the padding blanks before the line ends count. It
// stops after the file code line, which is also where a run that fails in the reading leaves its
// listing.
const std::string Listing_Head =
    "\n\n"
    "        **********************************************************\n"
    "        ** PROGRAM Korvalin.2k (Version 5.30 - Mar2012-KVR MKT) **\n"
    "        **********************************************************\n"
    "                       M U L T I -- P A T T E R N                 \n"
    "            Rietveld, Profile Matching & Integrated Intensity     \n"
    "                 Refinement of X-ray and/or Neutron Data\n"
    "\n\n"
    "    Date: 27/12/2026  Time: 13:05:09.123                              \n"
    "\n"
    " => PCR file code: abc\n";

const std::string Listing_Tail =
    "\n \n"
    "              CPU Time:    75.500 seconds\n"
    "                            1.258 minutes\n"
    "\n"
    " => Run finished at:     Date: 27/12/2026  Time: 13:06:24.623                              \n";

class RunJob : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::front().File_Code(0) = "abc";
    write_text("abc.pcr", "COMM stand-in job\n");
    kv::RunStages& s = kv::stages();
    // The optional argument is noted when it is present: a plain job logs "read", while the run
    // started from the banner logs "read 1".
    s.Read_Pcr_File = [this](std::optional<int32_t> w) {
      calls.push_back("read" + (w ? " " + std::to_string(*w) : std::string()));
      kv::Write_Message_Line(" reader");
      kv::dims().npatt = npatt;
      kv::runc().Cry = cry;
      kv::runc().Nre = 3;
      kv::codes().Refined_Count = 12;
      // The hook runs last, so what it sets, such as an error code, is in place when the reader
      // returns, and a stop thrown from it comes after the " reader" message.
      if (on_read) on_read();
    };
    s.Conditions_Of_Run = [this] {
      calls.push_back("conditions");
      kv::Write_Message_Line(" set-up");
      if (on_conditions) on_conditions();
    };
    s.Refinement_Cycles = [this](int32_t& err, int32_t refined) {
      // The error is noted before it is overwritten below, so the log shows the value the run
      // passed in, which is 0 even when the stage then reports an error.
      calls.push_back("cycles " + std::to_string(err) + " " + std::to_string(refined));
      kv::Write_Message_Line(" cycles");
      clock.advance(75.5);
      err = cycle_error;
    };
    s.Simulated_Annealing = [this](int32_t n, int32_t nre) {
      calls.push_back("annealing " + std::to_string(n) + " " + std::to_string(nre));
    };
    s.Montecarlo_Search = [this](int32_t n) { calls.push_back("montecarlo " + std::to_string(n)); };
    s.End_Of_Run_Output = [this](int32_t phases) {
      calls.push_back("output " + std::to_string(phases));
      kv::Write_Message_Line(" output");
    };
    s.Sequential_Mode = [this] { calls.push_back("sequential"); };
  }
  void TearDown() override {
    // The stage table outlives the fixture and its lambdas hold this, so it is emptied before the
    // fixture is destroyed.
    kv::stages() = kv::RunStages{};
    EngineTest::TearDown();
  }
  // Runs the job; the status of the stop, 0 when it ran to its end.
  int run_job() {
    // A stop of the program arrives as an exception, which lets a failing run be checked without
    // ending the test process. Other exceptions are not caught here and fail the test.
    try {
      kv::Run_One_Job();
      return 0;
    } catch (const fio::ProgramStop& s) {
      return s.status();
    }
  }
  const kv::RecordingSink::Event* stop_box() const {
    // Gives the first stop box, or null when the run showed none. The pointer refers to an element
    // of the sink's events, so it must not be used after they are cleared or added to.
    for (const auto& e : sink_->events)
      if (e.kind == kv::RecordingSink::Kind::Stop_Box) return &e;
    return nullptr;
  }

  kv_test::Temp_Dir dir;
  // The clock takes effect by being alive; it is not passed to the code under test. Members are
  // built before SetUp runs, so the time is already fixed when the stages are bound.
  fio::FixedClock clock{Start};
  std::vector<std::string> calls;
  int32_t npatt = 1, cry = 0, cycle_error = 0;
  std::function<void()> on_read, on_conditions;
};

TEST_F(RunJob, ListingsAndMessagesOfACompleteRun) {
  ASSERT_EQ(run_job(), 0);
  // A message line gets " =>" in front and keeps its own leading blanks: " reader" becomes " =>
  // reader", and the 14 blanks before CPU Time stay.
  const std::vector<std::string> expected = {
      "",
      " => START Date:27/12/2026  Time => 13:05:09.123",
      " => Reading control file *.PCR ...",
      " => reader",
      " => set-up",
      " => cycles",
      " => output",
      "",
      "",
      " =>              CPU Time:    75.500 seconds",
      " =>                            1.258 minutes",
      "",
      " => END   Date:27/12/2026  Time => 13:06:24.623",
  };
  EXPECT_EQ(lines(), expected);
  EXPECT_EQ(read_text("abc.out"), Listing_Head + Listing_Tail);
  EXPECT_EQ(read_text("abc.sum"), Listing_Head + Listing_Tail);
  EXPECT_EQ(calls, (std::vector<std::string>{"read", "conditions", "cycles 0 12", "output 16"}));
  EXPECT_EQ(read_text("abc.pcr"), "COMM stand-in job\n");
}

// The sign of the mode plays no part for 2 and 3: both 3 and -3 lead to annealing, both 2 and -2
// to the Montecarlo search. Mode 1 goes to the refinement cycles, as does the 0 of the complete
// run above. In every case the output stage follows.
TEST_F(RunJob, WorkChosenByTheRunMode) {
  const struct {
    int32_t cry;
    std::vector<std::string> calls;
  } cases[] = {
      {3, {"read", "conditions", "annealing 1 3", "output 16"}},
      {-3, {"read", "conditions", "annealing 1 3", "output 16"}},
      {2, {"read", "conditions", "montecarlo 1", "output 16"}},
      {-2, {"read", "conditions", "montecarlo 1", "output 16"}},
      {1, {"read", "conditions", "cycles 0 12", "output 16"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cry);
    calls.clear();
    cry = c.cry;
    ASSERT_EQ(run_job(), 0);
    EXPECT_EQ(calls, c.calls);
  }
}

// An error from the cycles is not a stop: the job returns normally, and the times and the listing
// tails are still written. The last call being the cycles shows that the output stage was left
// out.
TEST_F(RunJob, CyclesInErrorSkipTheOutputButFinishTheRun) {
  cycle_error = 1;
  ASSERT_EQ(run_job(), 0);
  EXPECT_EQ(calls.back(), "cycles 0 12");
  EXPECT_EQ(lines().back(), " => END   Date:27/12/2026  Time => 13:06:24.623");
  EXPECT_EQ(read_text("abc.out"), Listing_Head + Listing_Tail);
}

TEST_F(RunJob, ExtinctionWarningBeforeTheTimes) {
  on_conditions = [] {
    kv::run().Extinction_Warning_Set = true;
    kv::run().Extinction_Warning = "  ----> WARNING!: Extinction correction fixed to 1.0 for reflection:    1   0   0";
  };
  ASSERT_EQ(run_job(), 0);
  const std::vector<std::string> l = lines();
  EXPECT_EQ(l[7], " =>  ----> WARNING!: Extinction correction fixed to 1.0 for reflection:    1   0   0");
  EXPECT_EQ(l[8], "");
}

// The hook asks for pattern 2 in both runs. With two patterns the name becomes abc_2.prf, with one
// it is abc.prf, so the suffix depends on the pattern count of the current run and does not carry
// over from the one before.
TEST_F(RunJob, SeveralPatternsSuffixTheirFilesOnlyInTheirRun) {
  npatt = 2;
  on_conditions = [] {
    kv::Open_Run_File(11, 2, 1);
    kv::front().Units.close(17);
  };
  ASSERT_EQ(run_job(), 0);
  EXPECT_TRUE(kv_test::fs::exists("abc_2.prf"));
  npatt = 1;
  ASSERT_EQ(run_job(), 0);
  EXPECT_TRUE(kv_test::fs::exists("abc.prf"));
}

// An empty last_lines means that the messages before the box are not checked; an empty function
// means that nothing is done at that point.
struct PatternFailureCase {
  const char* what;
  std::function<void()> prepare;  // before the run
  std::function<void()> on_read, on_conditions;
  const char* box;
  std::vector<std::string> last_lines;  // the messages before the box
};

TEST_F(RunJob, EveryFailureStopsWithItsBox) {
  // Builds a hook that leaves an error behind in the way the reader does. The code is captured by
  // value because the hook runs long after this call has returned.
  auto reader_error = [](int32_t code) {
    return [code] {
      murv::findfmt_error_code = code;
      murv::findfmt_messages.nlines = 2;
      murv::findfmt_messages.txt[0] = " => Error reading line 7";
      murv::findfmt_messages.txt[1] = "    NPATT 2";
    };
  };
  // A folder with the name of a listing makes its opening fail. In the two reader cases the first
  // stored line already begins with " =>" and is shown unchanged, while the second has none and
  // gets it.
  const PatternFailureCase cases[] = {
      {"no control file", [] { kv_test::fs::remove("abc.pcr"); }, {}, {},
       " => Error opening file: abc.pcr Unit: 1 (No such file or directory)", {}},
      {"no listing", [] { kv_test::fs::create_directory("abc.out"); }, {}, {},
       " => Error opening file: abc.out Unit: 7 (abc.out is a folder)", {}},
      {"no summary", [] { kv_test::fs::create_directory("abc.sum"); }, {}, {},
       " => Error opening file: abc.sum Unit: 8 (abc.sum is a folder)", {}},
      {"reader error", {}, reader_error(-1), {}, " Program interrupted",
       {" => Error reading the PCR file:", " => Error reading line 7", " =>    NPATT 2"}},
      {"file of the reading", {}, [] { kv::Open_Run_File(5, 1, 1); }, {},
       " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=  Unit: 4", {}},
      {"treating error", {}, {}, reader_error(3), " Program interrupted",
       {" => Error during treating the content of the PCR file:", " => Error reading line 7", " =>    NPATT 2"}},
      {"file of the set-up", {}, {}, [] { kv::Open_Run_File(20, 1, 1); },
       " => Error opening file: global.shp Unit:24 (No such file or directory)", {}},
  };
  for (const PatternFailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    sink_->events.clear();
    calls.clear();
    if (c.prepare) c.prepare();
    on_read = c.on_read;
    on_conditions = c.on_conditions;
    // The status must differ from 0, since run_job uses 0 for a run that reached its end.
    EXPECT_NE(run_job(), 0);
    ASSERT_NE(stop_box(), nullptr);
    EXPECT_EQ(stop_box()->text, c.box);
    std::vector<std::string> l = lines();
    if (!c.last_lines.empty()) {
      ASSERT_GE(l.size(), c.last_lines.size());
      // Only the end of the messages is compared, because the lines before it depend on how far
      // the run got. The size check above keeps the start iterator inside the vector.
      EXPECT_EQ(std::vector<std::string>(l.end() - long(c.last_lines.size()), l.end()), c.last_lines);
    }
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "output 16"), calls.end());
    // A stop must also release the listing's unit; otherwise the file would still be held when the
    // next case begins.
    EXPECT_EQ(kv::run_unit(kv::Unit_Listing), nullptr);
    // From here the folder is put back for the next case: the control file may have been removed,
    // and abc.out or abc.sum may be a folder. The error code argument keeps a missing file from
    // throwing.
    write_text("abc.pcr", "COMM stand-in job\n");
    std::error_code ec;
    kv_test::fs::remove("abc.out", ec);
    kv_test::fs::remove("abc.sum", ec);
    // The reader hooks write global state of murv, so it is reset before another case runs.
    murv::string_utilities_state.reset();
  }
}

// Three failures are tried in turn: before the listing is opened, after it has replaced an earlier
// one, and with no earlier one to put back.
TEST_F(RunJob, StopKeepsWhatTheListingsHoldAndLosesNoFile) {
  write_text("abc.out", "earlier listing\n");
  kv_test::fs::remove("abc.pcr");
  EXPECT_NE(run_job(), 0);
  EXPECT_EQ(read_text("abc.out"), "earlier listing\n");  // the listing is not replaced
  write_text("abc.pcr", "COMM stand-in job\n");
  on_read = [] { murv::findfmt_error_code = -1; };
  EXPECT_NE(run_job(), 0);
  EXPECT_EQ(read_text("abc.out"), "earlier listing\n");  // the failed run puts it back
  EXPECT_EQ(read_text("abc.pcr"), "COMM stand-in job\n");
  // With no earlier listing, the failed run's own listing stays to say what happened.
  kv_test::fs::remove("abc.out");
  EXPECT_NE(run_job(), 0);
  // The hook set above still applies, so this run also fails in the reading. Its listing therefore
  // holds the head and no times.
  EXPECT_EQ(read_text("abc.out"), Listing_Head);
}

// A write outside the unit table (the end of a run's pictures, a search's phase files) over a
// file given to the run, typed or named by the control file, is refused as a listing over it
// would be: the file is left as it was and the run's status is 1. The control file itself is
// rewritten by its own rules.
TEST_F(RunJob, AWriteOutsideTheUnitsOverAGivenFileIsRefused) {
  // This name is given before the run. The set-up hook later changes the same slot to "named", so
  // the refusal has to cover both names and not just the one that is current when the write
  // happens.
  kv::front().File_Code(1) = "typed";
  kv::front().Data_File_Ext(1) = ".dat";
  for (const char* name : {"typed.dat", "named.dat"}) write_text(name, "the user's pattern\n");
  on_conditions = [] {
    kv::front().File_Code(1) = "named";  // the control file names its own data file
    kv::pat(1).Job = 0;
  };
  std::vector<fio::Status> written;
  kv::stages().End_Of_Run_Output = [&written](int32_t) {
    for (const char* name : {"typed.dat", "named.dat", "abc.pcr"})
      written.push_back(fio::write_file_atomic(name, "an output\n"));
  };
  ASSERT_EQ(run_job(), 0);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_FALSE(written[0].ok());
  EXPECT_FALSE(written[1].ok());
  EXPECT_TRUE(written[2].ok()) << written[2].message;
  EXPECT_EQ(read_text("typed.dat"), "the user's pattern\n");
  EXPECT_EQ(read_text("named.dat"), "the user's pattern\n");
  // The refusal does not stop the job, which still returned 0 above; it shows in the exit status
  // kept in the run state.
  EXPECT_EQ(kv::run().Exit_Status, 1);
  std::string said;
  for (const std::string& l : lines()) said += l + "\n";
  EXPECT_NE(said.find(" => ERROR: Cannot open file 'named.dat': it would replace the input file 'named.dat' of this run"),
            std::string::npos)
      << said;
  // Outside a run nothing is refused.
  EXPECT_TRUE(fio::write_file_atomic("named.dat", "after the run\n").ok());
}

TEST_F(RunJob, StageNotBoundStopsWithItsName) {
  kv::stages().End_Of_Run_Output = nullptr;
  EXPECT_NE(run_job(), 0);
  ASSERT_NE(stop_box(), nullptr);
  EXPECT_EQ(stop_box()->text, " => This build of the program has no stage End_Of_Run_Output");
  EXPECT_EQ(kv_test::read_text("abc.pcr"), "COMM stand-in job\n");
}

// The same code -1 stops the job when it is left by the reading, as the failure cases show. Left
// by the set-up it is passed over, and the output stage still runs.
TEST_F(RunJob, TreatingErrorMinusOneIsNotReported) {
  on_conditions = [] { murv::findfmt_error_code = -1; };
  EXPECT_EQ(run_job(), 0);
  EXPECT_EQ(stop_box(), nullptr);
  EXPECT_EQ(calls.back(), "output 16");
}

// The interval crosses from 31 January 23:59:30 to 1 February 00:01:00.25, so a difference taken
// from the time of day alone would be wrong. 90.25 / 60 = 1.5042 is printed as 1.504.
TEST_F(RunJob, ElapsedTimeIsMonotonicAcrossMonthEnds) {
  clock.set({2026, 1, 31, 23, 59, 30, 0, 0});
  kv::Write_Cpu_Time(1);
  clock.advance(90.25);
  kv::Write_Cpu_Time(2);
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[2], " =>              CPU Time:    90.250 seconds");
  EXPECT_EQ(l[3], " =>                            1.504 minutes");
  sink_->events.clear();
  // Argument 1 starts the measurement and 2 reports it; 3 sends nothing to the sink.
  kv::Write_Cpu_Time(3);
  EXPECT_TRUE(sink_->events.empty());
}

// The banner goes to the messages before the job starts, and the plot is cleared first and reset
// last. Numfile starts at 9 to show that the run sets it back to 0.
TEST_F(RunJob, BannerRunPassesTheWindowedFlag) {
  kv::front().OS_Code = "UNIX";
  kv::front().OS_Short = "LIN";
  kv::front().Numfile = 9;
  kv::Write_Banner_And_Run();
  const std::vector<std::string> l = lines();
  const std::vector<std::string> head(l.begin(), l.begin() + 9);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "", " =>  **********************************************************",
                      " =>  ** PROGRAM Korvalin.2k (Version 5.30 - Mar2012-KVR MKT) **",
                      " =>  **********************************************************",
                      " =>                  M U L T I -- P A T T E R N",
                      " =>       Rietveld, Profile Matching & Integrated Intensity",
                      " =>           Refinement of X-ray and/or Neutron Data",
                      " =>              (Multi_Pattern:  Linux-version)", ""}));
  EXPECT_EQ(calls.front(), "read 1");
  EXPECT_EQ(kv::front().Numfile, 0);
  EXPECT_EQ(sink_->events.front().kind, kv::RecordingSink::Kind::Plot_Clear);
  EXPECT_EQ(sink_->events.back().kind, kv::RecordingSink::Kind::Plot_Reset);

  calls.clear();
  // With the flag set, the sequential stage takes the place of the whole job: not even the reader
  // is called.
  kv::front().Sequential_Flag = 1;
  kv::Write_Banner_And_Run();
  EXPECT_EQ(calls, std::vector<std::string>{"sequential"});
}

// Takes n numbers from the shared generator and so moves it on; equal results need the same seed
// to be set before each call.
std::vector<float> draws(int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(murv::random_number());
  return v;
}

// The first element decides: 17 is used as a seed and repeats the same five numbers, while 0 takes
// the seed from the clock and the 5 after it does not make the draws repeat.
TEST(Run_Utilities, SeedRepeatsOrComesFromTheClock) {
  const int32_t fixed[] = {17, 0};
  kv::Set_Random_Seed(fixed);
  const std::vector<float> a = draws(5);
  kv::Set_Random_Seed(fixed);
  EXPECT_EQ(draws(5), a);
  const int32_t from_clock[] = {0, 5};
  std::vector<float> b, c;
  {
    fio::FixedClock clock(Start);
    kv::Set_Random_Seed(from_clock);
    b = draws(5);
    // One second is enough to give another seed. Without this step the fixed clock would show the
    // same time at both calls.
    clock.advance(1.0);
    kv::Set_Random_Seed(from_clock);
    c = draws(5);
  }
  EXPECT_NE(b, c);
  EXPECT_NE(b, a);
}

// The 3 passed here does not limit the blanking: all 512 characters become blanks.
TEST(Run_Utilities, BlankStringBlanksTheWholeText) {
  fio::FStr<512> code("pattern_1_data");
  kv::Blank_String(code, 3);
  EXPECT_EQ(code.view(), std::string(512, ' '));
}

}  // namespace
