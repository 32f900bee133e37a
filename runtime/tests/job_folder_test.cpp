// The names of a job typed with a path: the length of its folder part, the dot of the file's
// own name, and a name typed in the start folder as named from the job's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/job_folder.h"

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

TEST(JobFolderLength, UpToTheLastSeparator) {
  EXPECT_EQ(fio::job_folder_length("sub.d/pbso4", false), 6u);
  EXPECT_EQ(fio::job_folder_length("pbso4", false), 0u);
  EXPECT_EQ(fio::job_folder_length("a\\b/c\\pbso4", true), 6u);
  EXPECT_EQ(fio::job_folder_length("a\\b\\pbso4", false), 0u);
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

}  // namespace
