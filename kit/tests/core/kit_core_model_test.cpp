// The message queue's switches, the field-changed rule of the dialog model, scripts and
// the command call: what every windowed program relies on, without a window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "kit/core/dialog_model.h"
#include "kit/core/messages.h"
#include "kit/core/os.h"
#include "runtime/suite_paths.h"
#include "kit/core/resources.h"
#include "kit/core/scratch_folder.h"
#include "kit/core/script.h"
#include "runtime/errors.h"
#include "runtime/process.h"
#include "runtime/tests/descriptors_held.h"

namespace {

TEST(KitMessages, MoveReleaseAndFieldChangesArriveOnlyWhenAskedFor) {
  kit::MessageQueue q;
  kit::Message move{kit::MsgKind::MouseMove}, release{kit::MsgKind::MouseButUp}, field{kit::MsgKind::FieldChanged},
      press{kit::MsgKind::MouseButDown};
  for (auto m : {move, release, field, press}) q.post(m);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q.peek_take()->kind, kit::MsgKind::MouseButDown);
  q.enable(kit::MsgKind::MouseMove, true);
  q.enable(kit::MsgKind::FieldChanged, true);
  q.enable(kit::MsgKind::MouseButDown, false);
  for (auto m : {move, release, field, press}) q.post(m);
  EXPECT_EQ(q.peek_take()->kind, kit::MsgKind::MouseMove);
  EXPECT_EQ(q.peek_take()->kind, kit::MsgKind::FieldChanged);
  EXPECT_FALSE(q.peek_take());
  q.reset();
  q.post(move);
  EXPECT_TRUE(q.empty());
}

kit::DialogRes dialog_of(const char* text) {
  kit::ResourceParse p = kit::parse_resources(text, "t.kres");
  EXPECT_TRUE(p.ok());
  return p.set.dialogs.begin()->second;
}

std::vector<std::string> describe(const std::vector<kit::Message>& ms) {
  std::vector<std::string> out;
  for (const auto& m : ms) out.push_back(m.describe());
  return out;
}

TEST(KitDialogModel, TextFieldsReportWhenLeftInPlaceChangesReportTheSameFieldTwice) {
  kit::DialogRes res = dialog_of(
      "dialog 7 \"D\" {\n edit 1 \n radio 2 \"a\"\n radio 3 \"b\"\n check 4 \"c\"\n spin 5 range=0..9\n"
      " grid 6 rows=2 { column real \"x\" }\n ok 8 \"OK\"\n}\n");
  kit::DialogState d(res);
  std::vector<kit::Message> got;
  auto enter = [&](int32_t id, int32_t r = 0, int32_t c = 0) {
    for (auto& m : d.user_entered(id, r, c)) got.push_back(m);
  };
  enter(1);        // from nothing focused: no message
  enter(3);        // leaving the edit
  got.push_back(d.user_changed(3));
  enter(4);        // leaving a radio reports nothing
  got.push_back(d.user_changed(4));
  enter(5);
  got.push_back(d.user_changed(5));
  enter(6, 1, 1);  // leaving the spin for a grid cell
  enter(6, 2, 1);  // cell to cell in the grid
  enter(8);        // leaving the grid
  EXPECT_EQ(describe(got), (std::vector<std::string>{
                               "field 1->3", "field 3->3", "field 4->4", "field 5->5",
                               "field 5->6 cell (0,0)->(1,1)", "field 6->6 cell (1,1)->(2,1)",
                               "field 6->8 cell (2,1)->(0,0)"}));
}

TEST(KitDialogModel, RadioGroupsAndProgrammingErrors) {
  kit::DialogRes res = dialog_of("dialog 7 \"D\" {\n radio 2 \"a\"\n radio 3 \"b\"\n check 4 \"c\"\n radio 5 \"d\"\n}\n");
  kit::DialogState d(res);
  EXPECT_EQ(d.radio_group(2), (std::vector<int32_t>{2, 3}));
  EXPECT_TRUE(d.field(2).check);  // a group starts on its first radio
  EXPECT_TRUE(d.field(5).check);  // another group after the check box
  d.select_radio(3);
  EXPECT_FALSE(d.field(2).check);
  EXPECT_TRUE(d.field(3).check);
  EXPECT_TRUE(d.field(5).check);
  try {
    d.field(1099);
    FAIL();
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "dialog 7 has no field 1099");
  }
  EXPECT_THROW(d.field_of(4, {kit::ControlKind::Radio}), fio::ProgramStop);
}

TEST(KitScript, StepsAndFaults) {
  kit::Script s = kit::parse_script("type 1023 \"Silicon test\"\n# a comment\n\nclick 1231 1,2\npress 1 \"200,150\" shift\n");
  ASSERT_EQ(s.steps.size(), 3u);
  EXPECT_EQ(s.steps[0].text_arg(1), "Silicon test");
  EXPECT_EQ(s.steps[1].pair_arg(1), (std::pair<int32_t, int32_t>{1, 2}));
  EXPECT_EQ(s.steps[2].line, 5);
  struct Bad {
    const char* text;
    const char* what;
  } bad[] = {{"jump 3\n", "script line 1: unknown action 'jump'"},
             {"type 3 \"abc\n", "script line 1: unterminated text"}};
  for (const Bad& b : bad) {
    try {
      kit::parse_script(b.text);
      FAIL() << b.text;
    } catch (const fio::ProgramStop& e) {
      EXPECT_STREQ(e.what(), b.what);
    }
  }
  try {
    s.steps[0].int_arg(3);
    FAIL();
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "script line 1: type needs argument 4");
  }
}

// The log's file stays open: what a program shows once it holds every descriptor its limit
// gives (a write that failed for want of one) still reaches the file a test reads.
TEST(KitLog, LinesReachItsFileWithNoDescriptorLeft) {
  const std::string path = "log.txt";
  kit::KitLog log;
  log.mirror_to(path);
  log.add("window", "open");
  kv_test::DescriptorsHeld none_left;
  log.add("text", " => Cannot open file 'x.sup': Too many open files");
  none_left.give_back();
  const int full = none_left.error();
  ASSERT_EQ(full, EMFILE);
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "window open\ntext  => Cannot open file 'x.sup': Too many open files\n");
}

TEST(KitOs, CommandsStartFromAnArgumentVectorAndAFailedStartIsError13) {
  EXPECT_EQ(kit::os::split_command("kedlo \"my job.pcr\"  x"), (std::vector<std::string>{"kedlo", "my job.pcr", "x"}));
  EXPECT_EQ(kit::os::split_command("quendale a;rm -rf b"), (std::vector<std::string>{"quendale", "a;rm", "-rf", "b"}));
  {
    fio::ProcessRecorder rec;
    kit::os::CommandFlags flags;
    flags.wait = true;
    EXPECT_EQ(kit::os::run_command("kedlo si.pcr", flags), kit::os::command_ok);
    flags.in_terminal = true;
    EXPECT_EQ(kit::os::run_command("quendale si", flags), kit::os::command_ok);
    ASSERT_EQ(rec.calls().size(), 2u);
    EXPECT_EQ(rec.calls()[0].line(), "kedlo si.pcr");
    EXPECT_EQ(rec.calls()[1].argv.back(), "si");
    EXPECT_EQ(rec.calls()[1].argv[1], "-e");
    rec.set_start_failure(true);
    EXPECT_EQ(kit::os::run_command("nothing", flags), kit::os::command_start_failed);
  }
  kit::os::CommandFlags wait;
  wait.wait = true;
  int32_t code = -1;
  EXPECT_EQ(kit::os::run_command("true", wait, &code), kit::os::command_ok);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(kit::os::run_command("/nonexistent/program", wait), kit::os::command_start_failed);
  EXPECT_EQ(kit::os::run_command("", wait), kit::os::command_start_failed);
}

// An xterm's window in the middle of the screen and wholly on it, frame included: 80 x 24
// where they fit, fewer columns and rows on a small screen.
TEST(KitOs, TerminalGeometryWithinTheScreen) {
  struct Case {
    int32_t width, height;
    const char* geometry;
  };
  const Case cases[] = {
      {1600, 1200, "80x24+553+427"},
      {1024, 768, "80x24+265+211"},
      {320, 200, "51x12+0+5"},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::os::terminal_geometry(c.width, c.height), c.geometry) << c.width;
}

// The programs' filters "Description|*.a;*.b|" as the chooser takes them, and starting names
// with a directory.
TEST(KitOs, FileFiltersAndStartingNames) {
  struct Case {
    const char* filter;
    const char* chooser;
  };
  const Case cases[] = {
      {"Korvalin Input File|*.pcr|", "Korvalin Input File (*.pcr)"},
      {"Korvalin Files|*.pcr;*.out|", "Korvalin Files (*.pcr *.out)"},
      {"Data|*.dat|All files|*.*|", "Data (*.dat);;All files (*.*)"},
      {"Data files (*.dat)", "Data files (*.dat)"},  // already in the chooser's form
      // Descriptions that show their patterns keep them once.
      {"Output Bramo File (*.lpt)|*.lpt|", "Output Bramo File (*.lpt)"},
      {"Input PRF File (*.prf)|*.prf|All (*.*)|*.*|", "Input PRF File (*.prf);;All (*.*)"},
      {"Profiles (*.dat;*.xy)|*.xy;*.dat|", "Profiles (*.xy *.dat)"},
      // Named in other words, in another case, with a blank or a parenthesis too many after
      // them, or only some of them: each pattern shows once.
      {"KVStudio Input File (*.kvs or *.cfl))|*.kvs;*.cfl|", "KVStudio Input File (*.kvs *.cfl)"},
      {"Input RawData File (*.3T2)|*.3t2|", "Input RawData File (*.3t2)"},
      {"Pilvore Input Files (*.red) |*.red|", "Pilvore Input Files (*.red)"},
      {"DicVol06 data file (*.dic)|*.dic;*.dic04;*.dic06|", "DicVol06 data file (*.dic *.dic04 *.dic06)"},
      {"Select hoskarin file (*.sat)|*.sat;*.cfl|", "Select hoskarin file (*.sat *.cfl)"},
      {"Both (*.pcr)|*.pcr;*.out|", "Both (*.pcr *.out)"},
      {"Free Pattern File Format (Instrm=0) (*.dat)|*.dat|", "Free Pattern File Format (Instrm=0) (*.dat)"},
      // Other parentheses, or other patterns in them, are no patterns shown.
      {"Korvalin Files (PCR)|*.pcr|", "Korvalin Files (PCR) (*.pcr)"},
      {"SEQ files (Sequential Korvalin output)|*.SEQ;*.seq|", "SEQ files (Sequential Korvalin output) (*.SEQ *.seq)"},
      {"Old files (*.old)|*.pcr|", "Old files (*.old) (*.pcr)"},
      {"Old or new (*.old or *.pcr)|*.pcr|", "Old or new (*.old or *.pcr) (*.pcr)"},
      {"*.cif", "*.cif"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::os::chooser_filter(c.filter), c.chooser) << c.filter;
  const auto two = kit::os::parse_file_filter("Korvalin Files|*.pcr;*.out|");
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].patterns, (std::vector<std::string>{"*.pcr", "*.out"}));
  EXPECT_EQ(kit::os::split_start_name("work/jobs/*.pcr"), (std::pair<std::string, std::string>{"work/jobs", "*.pcr"}));
  EXPECT_EQ(kit::os::split_start_name("/*.pcr"), (std::pair<std::string, std::string>{"/", "*.pcr"}));
  EXPECT_EQ(kit::os::split_start_name("si.pcr"), (std::pair<std::string, std::string>{"", "si.pcr"}));
  EXPECT_EQ(kit::os::split_start_name("dir/"), (std::pair<std::string, std::string>{"dir", ""}));
}

// Size and modification time as local calendar fields, against the C library's own reading.
TEST(KitOs, FileInfoGivesSizeAndLocalTime) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kit_file_info_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string f = (dir / "a.pcr").string();
  std::ofstream(f) << "12345\n";
  // 2026-03-05 09:05:07 local time.
  std::tm tm{};
  tm.tm_year = 126;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 9;
  tm.tm_min = 5;
  tm.tm_sec = 7;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  struct utimbuf times {t, t};
  ASSERT_EQ(::utime(f.c_str(), &times), 0);
  const kit::os::FileInfo info = kit::os::file_info(f);
  EXPECT_TRUE(info.exists);
  EXPECT_EQ(info.size, 6);
  EXPECT_EQ((std::vector<int32_t>{info.year, info.month, info.day, info.hour, info.minute, info.second}),
            (std::vector<int32_t>{2026, 3, 5, 9, 5, 7}));
  EXPECT_FALSE(kit::os::file_info((dir / "none.pcr").string()).exists);
  EXPECT_EQ(kit::os::file_info((dir / "none.pcr").string()).size, -1);
  EXPECT_FALSE(kit::os::file_info(dir.string()).exists);  // a directory is no file
  fs::remove_all(dir);
}

// A program's scratch folder: "<program>-<pid><tail>" in the system's temporary folder or in
// the one given, gone with its remove; else the box is told why, once: no temporary folder
// (the system's reason, or none for a blank one given), or the folder's own failure.
TEST(KitScratchFolder, MadeWhereAskedOrTheBoxSaysWhy) {
  namespace fs = std::filesystem;
  const fs::path here = fs::current_path();
  const std::string pid = std::to_string(::getpid());
  const char* kept = std::getenv("TMPDIR");
  const std::string kept_tmpdir = kept ? kept : "";
  fs::create_directory(here / "tmp");
  std::ofstream((here / ("viewer-" + pid + "-2")).string()) << "a file of that name\n";
  std::vector<kit::ScratchFailure> told;
  const auto box = [&](const kit::ScratchFailure& f) { told.push_back(f); };

  setenv("TMPDIR", (here / "tmp").c_str(), 1);
  fio::TemporaryPath folder;
  ASSERT_TRUE(kit::make_scratch_folder(folder, "viewer", box));
  EXPECT_EQ(folder.path(), (here / "tmp" / ("viewer-" + pid)).string());
  EXPECT_TRUE(fs::is_directory(folder.path()));
  folder.remove();
  EXPECT_FALSE(fs::exists(here / "tmp" / ("viewer-" + pid)));
  fio::TemporaryPath given;
  ASSERT_TRUE(kit::make_scratch_folder(given, "viewer", box, here.string() + "/", "-1"));
  EXPECT_EQ(given.path(), here.string() + "/viewer-" + pid + "-1");
  EXPECT_TRUE(told.empty());

  setenv("TMPDIR", (here / "none").c_str(), 1);
  fio::TemporaryPath unmade;
  EXPECT_FALSE(kit::make_scratch_folder(unmade, "viewer", box));
  EXPECT_FALSE(kit::make_scratch_folder(unmade, "viewer", box, std::string()));
  EXPECT_FALSE(kit::make_scratch_folder(unmade, "viewer", box, here.string() + "/", "-2"));
  if (kept) setenv("TMPDIR", kept_tmpdir.c_str(), 1);
  else unsetenv("TMPDIR");
  ASSERT_EQ(told.size(), 3u);
  EXPECT_TRUE(told[0].no_temporary_folder);
  EXPECT_FALSE(told[0].status.ok());
  EXPECT_FALSE(told[0].status.message.empty());
  EXPECT_TRUE(told[1].no_temporary_folder);
  EXPECT_TRUE(told[1].status.ok());
  EXPECT_FALSE(told[2].no_temporary_folder);
  EXPECT_NE(told[2].status.message.find("viewer-" + pid + "-2"), std::string::npos) << told[2].status.message;
  EXPECT_TRUE(unmade.path().empty());
}

}  // namespace
