// The job file: start-up arguments, the choosers, clearing, and the greying of the file
// types by the files of the working directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "murvlib/tests/scratch_support.h"
#include "toolbar/tkv.h"

namespace fs = std::filesystem;

namespace {

// Checks how a job's path is split into directory, name, code and type, and how the status fields
// and file-type menu follow. Paths come in through Set_Start_Directory or through chooser hooks
// that return a prepared answer; the results are read from current_file() and from two maps filled
// by the ui() hooks. The maps keep the last value for each field or command, so a missing key
// means that no call was made. Some calls change the current directory, so TearDown goes back to
// start_ before deleting dir_.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("tkv_files_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    tkv::environment() = {};
    tkv::ui() = {};
    tkv::ui().status_text = [this](int32_t f, const std::string& t) { status_[f] = t; };
    tkv::ui().menu_state = [this](int32_t c, bool e) { menu_[c] = e; };
  }
  void TearDown() override {
    fs::current_path(start_);
    fs::remove_all(dir_);
  }
  fs::path start_, dir_;
  std::map<int32_t, std::string> status_;
  std::map<int32_t, bool> menu_;
};

TEST_F(Files, CodeAndTypeFromArgumentsAndChoosers) {
  // The code ends at the first dot and the type begins after it: my.data.pcr gives "my" and "DAT".
  // A chosen file's type is put in capitals and cut to three letters, so xrdml becomes XRD. A
  // start-up argument keeps its case, as in "Pcr", and a name without a dot has an empty type.
  struct Case {
    std::vector<std::string> args;  // start-up arguments; empty: a chooser returns `chosen`
    std::string chosen;
    std::string dir, name, code, type;
  } cases[] = {
      {{"/jobs/nacl.pcr"}, "", "/jobs/", "nacl.pcr", "nacl", "pcr"},
      {{"/jobs/nacl.pcr", "second"}, "", "/jobs/", "nacl.pcr", "nacl", "pcr"},
      {{}, "/jobs/nacl.pcr", "/jobs/", "nacl.pcr", "nacl", "PCR"},
      {{}, "/d/my.data.pcr", "/d/", "my.data.pcr", "my", "DAT"},
      {{}, "/d/README", "/d/", "README", "README", ""},
      {{}, "/d/scan.xrdml", "/d/", "scan.xrdml", "scan", "XRD"},
      {{"/d/run.Pcr"}, "", "/d/", "run.Pcr", "run", "Pcr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? c.chosen : c.args[0]);
    if (!c.args.empty()) {
      tkv::Set_Start_Directory(c.args);
    } else {
      tkv::ui().select_file = [&](const std::string& filter, const std::string& title) {
        EXPECT_EQ(title, "Select Korvalin Suite Files");
        // Position 0 makes this a test of the filter's beginning, so further file types may
        // follow.
        EXPECT_EQ(filter.rfind("Input Control Files (*.pcr)|*.pcr|", 0), 0u);
        return std::optional<std::string>(c.chosen);
      };
      ASSERT_TRUE(tkv::Select_Code_File());
      // Field 4 shows the code, 6 the type and 2 the directory.
      EXPECT_EQ(status_[4], c.code);
      EXPECT_EQ(status_[6], c.type);
      EXPECT_EQ(status_[2], c.dir);
    }
    const tkv::Current_File& f = tkv::current_file();
    EXPECT_EQ(f.working_dir, c.dir);
    EXPECT_EQ(f.file_name, c.name);
    EXPECT_EQ(f.code, c.code);
    EXPECT_EQ(f.file_type, c.type);
  }
}

TEST_F(Files, StartWithoutUsableArgumentsOpensInTheCurrentDirectory) {
  fs::current_path(dir_);
  // No argument and three arguments end alike: no job, and the current directory as working
  // directory.
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"/a/x.pcr", "b", "c"}}) {
    tkv::Set_Start_Directory(args);
    EXPECT_EQ(tkv::current_file().working_dir, fs::current_path().string() + "/");
    EXPECT_EQ(tkv::current_file().code, "");
  }
  // A bare name keeps the current directory; an argument's directory is entered.
  tkv::Set_Start_Directory({"nacl.pcr"});
  EXPECT_EQ(tkv::current_file().working_dir, dir_.string() + "/");
  EXPECT_EQ(tkv::current_file().code, "nacl");
  // Moved away first, so that arriving in dir_ can only come from the argument. The file x.dat
  // itself does not exist.
  fs::current_path(start_);
  tkv::Set_Start_Directory({dir_.string() + "/x.dat"});
  EXPECT_EQ(fs::current_path(), dir_);
}

TEST_F(Files, CancelOrBareNameChangesNothingAndClearKeepsDirectoryAndName) {
  tkv::Set_Start_Directory({"/jobs/nacl.pcr"});
  // The hook reads this variable at each call: empty it is a cancel, and later it is a name
  // without a directory.
  std::optional<std::string> answer;
  tkv::ui().select_file = [&](const std::string&, const std::string&) { return answer; };
  EXPECT_FALSE(tkv::Select_Code_File());
  answer = "bare.pcr";
  EXPECT_FALSE(tkv::Select_Code_File_Of_Type("Input Control File|*.pcr|"));
  EXPECT_EQ(tkv::current_file().code, "nacl");
  // Neither refused choice may touch the status line, and the start-up argument has not written to
  // it either.
  EXPECT_TRUE(status_.empty());

  tkv::Clear_Code_File();
  EXPECT_EQ(tkv::current_file().code, "");
  EXPECT_EQ(tkv::current_file().file_type, "");
  EXPECT_EQ(tkv::current_file().working_dir, "/jobs/");
  EXPECT_EQ(tkv::current_file().file_name, "nacl.pcr");
  EXPECT_EQ(status_[4], "");
  EXPECT_EQ(status_[6], "");
}

TEST_F(Files, FileTypeMenuGreysByDirectoryContents) {
  const auto& rows = tkv::file_type_rows();
  // Stops the test before rows[13] is read if the table has another length.
  ASSERT_EQ(rows.size(), 34u);
  EXPECT_EQ(tkv::file_type_filter(rows[13]), "Korvalin Studio File|*.kvs;*.cfl|");
  fs::current_path(dir_);
  tkv::Update_File_Type_Menu();
  // 34 rows less the one without a menu state leave 33 calls, one for each command.
  EXPECT_EQ(menu_.size(), 33u);  // every row but XY
  EXPECT_EQ(menu_.count(40059), 0u);
  for (const auto& [command, enabled] : menu_) EXPECT_FALSE(enabled) << command;

  std::ofstream(dir_ / "b.cdr") << "x\n";
  // Emptied so that the states checked next come from the second update alone.
  menu_.clear();
  tkv::Update_File_Type_Menu();
  // The single .cdr file must enable 40053 and leave the other entries grey.
  for (const auto& [command, enabled] : menu_) EXPECT_EQ(enabled, command == 40053) << command;
}

TEST_F(Files, WorkingDirectoryChooserAddsTheSeparatorAndStoresTheDirectory) {
  ::setenv("HOME", dir_.c_str(), 1);
  // Set before the settings are read, so that the Linux rules apply on any system.
  tkv::os_override() = "LINU";
  tkv::Read_Toolbar_Settings();
  // Given without a slash: the chooser must see it unchanged, while after the cancel the stored
  // directory has the slash.
  tkv::current_file().working_dir = "/start";
  tkv::ui().select_dir = [](const std::string& start) -> std::optional<std::string> {
    EXPECT_EQ(start, "/start");
    return std::nullopt;
  };
  EXPECT_FALSE(tkv::Select_Working_Directory());
  EXPECT_EQ(tkv::current_file().working_dir, "/start/");
  EXPECT_FALSE(fs::exists(dir_ / ".kvh" / "tkv.set"));

  const fs::path chosen = dir_ / "jobs";
  fs::create_directories(chosen);
  tkv::ui().select_dir = [&](const std::string&) {
    // The hook also moves the process, as a directory dialog may do.
    fs::current_path(chosen);
    return std::optional<std::string>(chosen.string());
  };
  EXPECT_TRUE(tkv::Select_Working_Directory());
  EXPECT_EQ(status_[2], chosen.string() + "/");
  EXPECT_FALSE(menu_.empty());
  const std::string text = murv_test::slurp(dir_ / ".kvh" / "tkv.set");
  // The settings file keeps the directory without the slash that the status field shows.
  EXPECT_NE(text.find("  LastDirectory = " + chosen.string() + "\n"), std::string::npos);
  // SetUp does not reset this global, so it is cleared here for the tests that follow.
  tkv::os_override().clear();
}

TEST_F(Files, ModifiedFileAsksToReload) {
  std::vector<std::string> boxes;
  tkv::ui().info_box = [&](const std::string& t) { boxes.push_back(t); };
  const std::string name = (dir_ / "job.pcr").string();
  std::ofstream(name) << "one\n";
  tkv::Check_File_Modified(name);  // the first call only keeps the record
  tkv::Check_File_Modified(name);
  EXPECT_TRUE(boxes.empty());
  // The new text is longer than the old, so the change shows in the size even if both writes fall
  // within the same clock tick.
  std::ofstream(name) << "one and two\n";
  tkv::Check_File_Modified(name);
  EXPECT_EQ(boxes, (std::vector<std::string>{"The file " + name + " was modified by external program\nRe-load File?"}));
}

}  // namespace
