// Reading where only regular files are read, as a windowed program does: a FIFO that no program
// writes and a device are refused at once, with "is not a regular file", by every way the
// runtime opens a file for reading (a run that waited in an open would hang the test); a regular
// file reads as before. Elsewhere a FIFO still waits for its writer and is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/files.h"
#include "runtime/input_file.h"
#include "runtime/line_reader.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path dir = fs::path(testing::TempDir()) / ("regular_only_" + std::to_string(::getpid()));
  Folder() { fs::create_directories(dir); }
  ~Folder() { fs::remove_all(dir); }
  std::string file(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  std::string fifo(const std::string& name) const {
    const std::string p = (dir / name).string();
    EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
    return p;
  }
};

// The setting for the test's span only: the other tests of the program read as a console does.
struct RegularFilesOnly {
  RegularFilesOnly() { fio::read_regular_files_only(true); }
  ~RegularFilesOnly() { fio::read_regular_files_only(false); }
};

std::vector<std::string> lines_of(std::istream& in) {
  std::vector<std::string> v;
  for (std::string line; std::getline(in, line);) v.push_back(line);
  return v;
}

TEST(RegularFilesOnly, FifoAndDeviceAreRefusedWithoutWaiting) {
  const Folder f;
  const RegularFilesOnly only;
  const std::string fifo = f.fifo("job.pcr");
  for (const std::string& path : {fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    fio::LineReader r;
    EXPECT_FALSE(r.open(path));
    EXPECT_EQ(r.failure(), "is not a regular file");
    EXPECT_EQ(r.failure_cause(), path + " is not a regular file");
    EXPECT_EQ(fio::unreadable_reason(path), "is not a regular file");
    EXPECT_FALSE(fio::is_text_source(path));

    std::string content = "left";
    const fio::Status st = fio::read_file(path, content);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.message, "Cannot open file '" + path + "': is not a regular file");
    EXPECT_EQ(content, "");

    fio::InputFile in(path);
    EXPECT_FALSE(in);
    EXPECT_FALSE(in.is_open());
    EXPECT_EQ(in.failure(), "is not a regular file");

    // The open itself does not wait, whatever stood under the name when it was looked at.
    std::string refused;
    errno = 0;
    EXPECT_EQ(fio::open_for_reading(path, &refused), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(refused, "is not a regular file");
  }
  EXPECT_TRUE(fs::is_fifo(fifo));

  // A regular file, a missing one and a folder are read and refused as before.
  const std::string job = f.file("job.cfl", "TITLE one\r\nCELL 1 2 3\nlast");
  fio::LineReader r;
  ASSERT_TRUE(r.open(job));
  std::string rec;
  ASSERT_TRUE(r.next(rec));
  EXPECT_EQ(rec, "TITLE one");
  std::string content;
  EXPECT_TRUE(fio::read_file(job, content).ok());
  EXPECT_EQ(content, "TITLE one\r\nCELL 1 2 3\nlast");
  EXPECT_EQ(fio::unreadable_reason(f.dir.string()), "is a folder");
  EXPECT_EQ(fio::unreadable_reason(job + ".none"), "No such file or directory");
  fio::InputFile missing(job + ".none");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.failure(), "No such file or directory");
}

// fio::InputFile stands in for std::ifstream in the programs' reads: lines, a rewind after the
// end, tellg and seekg, bytes read whole, a reopen.
TEST(RegularFilesOnly, InputFileReadsAsAFileStreamDoes) {
  const Folder f;
  const RegularFilesOnly only;
  const std::string text = "first\r\nsecond\n\nlast without end";
  const std::string job = f.file("job.prf", text);
  fio::InputFile in(job, std::ios::binary);
  std::ifstream reference(job, std::ios::binary);
  ASSERT_TRUE(in.is_open());
  EXPECT_EQ(lines_of(in), lines_of(reference));
  EXPECT_TRUE(in.eof());
  in.clear();
  in.seekg(0);
  std::string word;
  in >> word;
  EXPECT_EQ(word, "first");
  EXPECT_EQ(in.tellg(), std::streampos(5));
  in.seekg(3, std::ios::cur);
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "econd");
  in.seekg(-3, std::ios::end);
  std::getline(in, rest);
  EXPECT_EQ(rest, "end");
  std::vector<char> bytes(text.size() + 8);
  in.clear();
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_EQ(std::string(bytes.data(), static_cast<std::size_t>(in.gcount())), text);
  in.close();
  EXPECT_FALSE(in.is_open());
  in.open(f.file("other.prf", "other\n"));
  ASSERT_TRUE(in);
  EXPECT_EQ(lines_of(in), std::vector<std::string>{"other"});
}

// Where FIFOs are read (a console program), opening one waits for its writer, as cat does.
TEST(RegularFilesOnly, ElsewhereAFifoWaitsForItsWriter) {
  const Folder f;
  ASSERT_FALSE(fio::reads_regular_files_only());
  const std::string fifo = f.fifo("job.pcr");
  EXPECT_EQ(fio::unreadable_reason(fifo), "");
  EXPECT_TRUE(fio::is_text_source(fifo));
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << "one\ntwo\n"; });
  fio::InputFile in(fifo);
  EXPECT_EQ(lines_of(in), (std::vector<std::string>{"one", "two"}));
  writer.join();
}

}  // namespace
