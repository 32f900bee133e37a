// The rule of a job in another folder for a program that works in its job's folder: a name
// typed in the start folder as named from the job's folder, the name of an output there, and
// the record that enters the folder and stays there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/job_folder.h"
#include "runtime/os.h"

namespace {

namespace fs = std::filesystem;

// The test's own folder (each test program runs in a fresh one): start/ with the job's folder
// sub/ below it, d.dat beside the job only, both.dat in both folders, bare.dat beside the job.
class JobFolderRule : public ::testing::Test {
 protected:
  void SetUp() override {
    top = fs::current_path().string() + "/";
    fs::create_directories("start/sub/deeper");
    for (const char* f : {"start/sub/d.dat", "start/sub/both.dat", "start/both.dat", "start/sub/bare.dat"})
      std::ofstream(f) << "x\n";
  }
  std::string top;
};

TEST_F(JobFolderRule, NamesATypedFileFromTheJobsFolder) {
  const std::string start = top + "start";  // without its separator: the rule adds it
  const struct Row {
    const char* what;
    const char* name;
    std::string job_folder;
    bool windows;
    const char* implied_extension;
    std::string expected;
  } rows[] = {
      {"no folder entered", "d.dat", "", false, "", "d.dat"},
      {"no name", "", "sub/", false, "", ""},
      {"a full path", "/data/d.dat", "sub/", false, "", "/data/d.dat"},
      {"a Windows drive", "C:d.dat", "sub\\", true, "", "C:d.dat"},
      {"a drive is a name elsewhere", "C:d.dat", "sub/", false, "", top + "start/C:d.dat"},
      {"beside the job", "sub/d.dat", "sub/", false, "", "d.dat"},
      {"below the job", "sub/deeper/e.dat", "sub/", false, "", "deeper/e.dat"},
      {"beside the job, backslashes on Windows", "sub\\d.dat", "sub\\", true, "", "d.dat"},
      {"a backslash is a letter elsewhere", "sub\\d.dat", "sub/", false, "", top + "start/sub\\d.dat"},
      {"the folder typed in", "e.dat", "sub/", false, "", top + "start/e.dat"},
      {"another spelling is not undone", "sub/../sub/d.dat", "sub/", false, "", "../sub/d.dat"},
      {"standing only beside the job", "d.dat", "sub/", false, "", "d.dat"},
      {"standing in both folders", "both.dat", "sub/", false, "", top + "start/both.dat"},
      {"only beside the job once its extension is added", "bare", "sub/", false, ".dat", "bare"},
      {"without the extension the name is not the job's", "bare", "sub/", false, "", top + "start/bare"},
      {"the job's folder by its full path", "d.dat", top + "start/sub/", false, "", "d.dat"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(fio::name_from_job_folder(r.name, r.job_folder, start, r.windows, r.implied_extension), r.expected)
        << r.what;
}

TEST_F(JobFolderRule, AnOutputTakesItsPlaceInTheJobsFolder) {
  EXPECT_EQ(fio::job_folder_length("sub.d/pbso4", false), 6u);
  EXPECT_EQ(fio::job_folder_length("pbso4", false), 0u);
  EXPECT_EQ(fio::job_folder_length("a\\b/c\\pbso4", true), 6u);
  EXPECT_EQ(fio::job_folder_length("a\\b\\pbso4", false), 0u);
  EXPECT_EQ(fio::output_in_job_folder("pbso4n", false), "pbso4n");
  EXPECT_EQ(fio::output_in_job_folder("/data/lot.2023/pbso4n", false), "pbso4n");
  EXPECT_EQ(fio::output_in_job_folder("../data/scan.2023", false), "scan.2023");
  EXPECT_EQ(fio::output_in_job_folder("C:\\data\\pbso4n", true), "pbso4n");
}

// The dot that ends a file's name is one of the file's own name, never a folder's.
TEST(FileNameDot, OnlyTheFilesOwnNameCounts) {
  constexpr auto none = std::string_view::npos;
  struct Case {
    const char* path;
    bool windows, last;
    std::size_t dot;
  };
  const Case cases[] = {{"g.v1.map", false, true, 4},          {"g.v1.map", false, false, 1},
                        {"run.v2/g.v1.map", false, false, 8}, {"run.v2/sample", false, true, none},
                        {"run.v2/sample", false, false, none}, {"C:\\set.prf\\noext", true, true, none},
                        {"C:\\set.prf\\noext", false, true, 6}, {"", false, true, none}};
  for (const Case& c : cases) EXPECT_EQ(fio::name_dot(c.path, c.windows, c.last), c.dot) << c.path;
}

// The record enters the job's folder of a path typed in another folder than the current one
// and stays there, naming the job and the names typed with it from there; a second job, or a
// folder that cannot be entered, leaves the path as it is.
TEST_F(JobFolderRule, TheRecordEntersTheFolderAndStays) {
  {
    fio::JobFolder folder;
    EXPECT_EQ(folder.from_job("sub/d.dat"), "sub/d.dat");  // nothing entered yet
    EXPECT_EQ(folder.enter("sub/rutile", top + "start"), "rutile");
    ASSERT_TRUE(folder.entered());
    EXPECT_EQ(fs::current_path(), fs::path(top + "start/sub"));
    EXPECT_EQ(folder.path(), top + "start/sub/");
    EXPECT_EQ(folder.from_job("sub/d.dat"), "d.dat");
    EXPECT_EQ(folder.from_job("d.dat"), "d.dat");
    EXPECT_EQ(folder.from_job("both"), top + "start/both");
    EXPECT_EQ(folder.from_job("listing"), top + "start/listing");
    EXPECT_EQ(folder.enter("deeper/again", ""), "deeper/again");  // entered already
  }
  EXPECT_EQ(fs::current_path(), fs::path(top + "start/sub"));
  fio::JobFolder none;
  EXPECT_EQ(none.enter("nosuch/rutile", ""), "nosuch/rutile");
  EXPECT_FALSE(none.entered());
  EXPECT_EQ(fs::current_path(), fs::path(top + "start/sub"));
  fs::current_path(top);
}

}  // namespace
