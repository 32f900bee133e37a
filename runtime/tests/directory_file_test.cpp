// The refinement program's directory file: its one name per system, and its two lines read
// and written whole whatever their length.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/directory_file.h"

namespace {

// Reads in binary, so line ends are compared byte for byte. A file that cannot be opened gives an
// empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

// The separator is added only where the folder lacks one, so "/home/user" and "/home/user/" give
// the same name. An empty folder gives the bare name, relative to the current folder, not one at
// the root.
TEST(DirectoryFile, OneNamePerSystemInItsSettingsFolder) {
  using fio::os::SystemKind;
  EXPECT_EQ(fio::os::directory_file_in("/home/user", SystemKind::Linux), "/home/user/.korvalin_dir");
  EXPECT_EQ(fio::os::directory_file_in("/home/user/", SystemKind::Mac), "/home/user/.korvalin_dir");
  EXPECT_EQ(fio::os::directory_file_in("C:\\Korvalin", SystemKind::Windows), "C:\\Korvalin\\korvalin.dir");
  EXPECT_EQ(fio::os::directory_file_in("", SystemKind::Linux), ".korvalin_dir");
}

// The one place every program takes the file's name from: HOME on Linux and Mac, KORVALIN on
// Windows, whichever other variable is set; this system's own by default.
TEST(DirectoryFile, ItsPlaceByTheSystemsVariable) {
  using fio::os::SystemKind;
  // Copied before the cases overwrite the process environment, and put back at the end for the
  // tests that run after this one in the same process.
  const std::string old_home = fio::os::environment("HOME"), old_korvalin = fio::os::environment("KORVALIN");
  struct Case {
    const char *home, *korvalin;
    SystemKind kind;
    const char* file;
  };
  const Case cases[] = {
      {"/home/user", "/opt/korvalin", SystemKind::Linux, "/home/user/.korvalin_dir"},
      {"/Users/me/", "/opt/korvalin", SystemKind::Mac, "/Users/me/.korvalin_dir"},
      {"/home/user", "C:\\Korvalin", SystemKind::Windows, "C:\\Korvalin\\korvalin.dir"},
      {"/home/user", "C:\\Korvalin\\", SystemKind::Windows, "C:\\Korvalin\\korvalin.dir"},
      {nullptr, "/opt/korvalin", SystemKind::Linux, ".korvalin_dir"},
      {"/home/user", nullptr, SystemKind::Windows, "korvalin.dir"},
  };
  // A null value means the variable is unset. The last argument of setenv makes it replace a value
  // already there.
  auto set = [](const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    set("HOME", c.home);
    set("KORVALIN", c.korvalin);
    EXPECT_EQ(fio::os::directory_file(c.kind), c.file);
    // The folder is the variable's value as it stands: "/Users/me/" keeps its final slash here,
    // while the file name above gets no second one. An unset variable gives an empty folder.
    EXPECT_EQ(fio::os::directory_file_folder(c.kind), c.kind == SystemKind::Windows ? (c.korvalin ? c.korvalin : "")
                                                                                    : (c.home ? c.home : ""));
  }
  set("HOME", "/home/user");
  set("KORVALIN", "C:\\Korvalin");
  EXPECT_EQ(fio::os::directory_file(), fio::os::system_kind() == SystemKind::Windows ? "C:\\Korvalin\\korvalin.dir"
                                                                                     : "/home/user/.korvalin_dir");
  set("HOME", old_home.empty() ? nullptr : old_home.c_str());
  set("KORVALIN", old_korvalin.empty() ? nullptr : old_korvalin.c_str());
}

TEST(DirectoryFile, DeepFolderAndJobCodeComeBackWhole) {
  // Over 320 characters, so a fixed-length line buffer would cut it. The folder is never created:
  // it is only text to the writer.
  const std::string folder = std::filesystem::current_path().string() + "/" + std::string(320, 'j') + "/";
  // Blanks after either value are dropped on writing, so "pbso4  " is stored as "pbso4".
  ASSERT_TRUE(fio::os::write_directory_file(".korvalin_dir", folder + "   ", "pbso4  ").ok());
  EXPECT_EQ(slurp(".korvalin_dir"), folder + "\npbso4\n");
  const auto lines = fio::os::read_directory_file(".korvalin_dir");
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->working_folder, folder);
  EXPECT_EQ(lines->job_code, "pbso4");
  EXPECT_TRUE(lines->has_job_line);
}

TEST(DirectoryFile, LineEndsAndMissingLinesAndFiles) {
  // The unnamed stream is destroyed at the end of its statement, which closes the file before it
  // is read below.
  std::ofstream("crlf.dir", std::ios::binary) << "/runs/a/\r\njob\r\n";
  std::ofstream("one.dir", std::ios::binary) << "/runs/b/";
  const auto crlf = fio::os::read_directory_file("crlf.dir");
  ASSERT_TRUE(crlf);
  EXPECT_EQ(crlf->working_folder, "/runs/a/");
  EXPECT_EQ(crlf->job_code, "job");
  const auto one = fio::os::read_directory_file("one.dir");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->working_folder, "/runs/b/");
  // Text without a line end still counts as a line.
  EXPECT_TRUE(one->has_folder_line);
  EXPECT_FALSE(one->has_job_line);
  // An existing file without lines gives a result with both flags false, unlike an absent file or
  // a folder, which give no result.
  std::ofstream("empty.dir", std::ios::binary);
  const auto empty = fio::os::read_directory_file("empty.dir");
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->has_folder_line || empty->has_job_line);
  EXPECT_FALSE(fio::os::read_directory_file("absent.dir"));
  EXPECT_FALSE(fio::os::read_directory_file("."));
  // A folder that cannot hold the file is reported and nothing is left behind.
  EXPECT_FALSE(fio::os::write_directory_file("no/such/folder/.korvalin_dir", "/a/", "b").ok());
  // Looks for the topmost folder, so a parent made on the way would show too.
  EXPECT_FALSE(std::filesystem::exists("no"));
}
