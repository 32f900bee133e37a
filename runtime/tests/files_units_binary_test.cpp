// Atomic file replacement, the unit table, the hold-back record writer, the console, and the
// binary record files and images (golden byte dumps).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/binary.h"
#include "runtime/files.h"
#include "runtime/list.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;
using namespace fio;

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
void spit(const fs::path& p, std::string_view s) { std::ofstream(p, std::ios::binary) << s; }

std::string hex(std::span<const std::uint8_t> b) {
  static const char* d = "0123456789abcdef";
  std::string r;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i) r.push_back(' ');
    r.push_back(d[b[i] >> 4]);
    r.push_back(d[b[i] & 15]);
  }
  return r;
}
std::string hex(std::string_view s) {
  return hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

class Dir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kv_files_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Files in the directory other than the given ones (left-over temporaries).
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }
  fs::path dir_;
};

// ---- atomic files ---------------------------------------------------------------------------

TEST_F(Dir, AtomicFileCommitReplacesAndAbandonLeavesTheOldFile) {
  const std::string p = path("control.pcr");
  spit(p, "old content\n");
  {
    AtomicFile f(p);
    ASSERT_TRUE(f.status().ok()) << f.status().message;
    f.stream() << "half written";
    EXPECT_EQ(slurp(p), "old content\n");  // nothing visible before the commit
    EXPECT_EQ(entries(), 2u);
  }  // abandoned
  EXPECT_EQ(slurp(p), "old content\n");
  EXPECT_EQ(entries(), 1u);

  AtomicFile f(p);
  f.stream() << "new content\n";
  Status s = f.commit();
  EXPECT_TRUE(s.ok()) << s.message;
  EXPECT_EQ(slurp(p), "new content\n");
  EXPECT_EQ(entries(), 1u);
  EXPECT_FALSE(f.commit().ok());  // nothing left to commit
}

// A write killed before its rename leaves its temporary file; the next write of the same file
// removes it when the process that made it is gone, and leaves live processes' files and
// names of any other form alone.
TEST_F(Dir, AtomicFileRemovesTheLeftoversOfDeadWriters) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);  // reaped: its number is free
  const std::string dead = path(".job.pcr." + std::to_string(child) + "-1a2b-0.tmp");
  const std::string live = path(".job.pcr." + std::to_string(::getppid()) + "-1a2b-0.tmp");
  const std::string other = path(".job.pcr.old-style.tmp"), other_file = path(".other.pcr." + std::to_string(child) + "-0-0.tmp");
  for (const std::string& t : {dead, live, other, other_file}) spit(t, "partial");
  ASSERT_TRUE(write_file_atomic(path("job.pcr"), "new\n").ok());
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(other_file));
  EXPECT_EQ(slurp(path("job.pcr")), "new\n");
}

TEST_F(Dir, AtomicFileKeepsPermissionsAndFollowsLinks) {
  const std::string p = path("data.txt"), link = path("link.txt");
  spit(p, "1\n");
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  fs::create_symlink(p, link);
  ASSERT_TRUE(write_file_atomic(link, "2\n").ok());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(slurp(p), "2\n");
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Dir, AtomicFileErrorsNameTheFile) {
  const std::string missing = path("no_such_dir/out.txt");
  Status s = write_file_atomic(missing, "x");
  EXPECT_EQ(s.code, ENOENT);
  EXPECT_NE(s.message.find(missing), std::string::npos) << s.message;
  fs::create_directory(path("sub"));
  s = write_file_atomic(path("sub"), "x");  // a directory is not replaced
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message.find("sub"), std::string::npos) << s.message;
  EXPECT_TRUE(fs::is_directory(path("sub")));
}

// ---- the hold-back writer and the console ---------------------------------------------------------

TEST(RecordWriter, BackspaceDropsTheLastRecord) {
  std::ostringstream sink;
  {
    RecordWriter w(&sink);
    w << "one\ntwo\n";
    EXPECT_EQ(sink.str(), "one\n");  // "two" is held back
    EXPECT_TRUE(w.backspace());
    EXPECT_FALSE(w.backspace());  // one level only
    w << "three\n";
    w << "partial";  // a record without its line end is ended and dropped by a backspace
    EXPECT_TRUE(w.backspace());
    write_list(w, int32_t(4));
    w << "prompt";
    w.flush();
    EXPECT_EQ(sink.str(), "one\nthree\n");
  }  // the end passes on the held record and ends the open one
  EXPECT_EQ(sink.str(), "one\nthree\n           4\nprompt\n");
}

TEST(Console, CanBeRedirected) {
  std::ostringstream area;
  set_console(area.rdbuf());
  write_list(console(), "to the text area");
  set_console(nullptr);
  EXPECT_EQ(area.str(), " to the text area\n");
  EXPECT_EQ(console().rdbuf(), std::cout.rdbuf());
}

// ---- units ----------------------------------------------------------------------------------

TEST_F(Dir, UnitsPreconnectedAndLowestFreeNumber) {
  UnitTable t;
  ASSERT_NE(t.find(0), nullptr);
  ASSERT_NE(t.find(5), nullptr);
  ASSERT_NE(t.find(6), nullptr);
  EXPECT_EQ(&t.find(6)->out(), &console());
  EXPECT_EQ(t.find(7), nullptr);
  EXPECT_EQ(t.free_unit(), 1);
  const std::string p = path("in.dat");
  spit(p, "1 2\n");
  for (int n = 1; n <= 4; ++n) ASSERT_TRUE(t.open(n, p, OpenMode::Old).ok());
  EXPECT_EQ(t.free_unit(), 7);  // 5 and 6 are connected
  for (int n = 7; n <= 499; ++n) ASSERT_TRUE(t.open(n, p, OpenMode::Old).ok());
  EXPECT_EQ(t.free_unit(), -1);
  EXPECT_TRUE(t.close(300).ok());
  EXPECT_EQ(t.free_unit(), 300);
  EXPECT_TRUE(t.close(300).ok());  // closing an unconnected unit does nothing
  t.reset();
  EXPECT_EQ(t.free_unit(), 1);
  EXPECT_NE(t.find(6), nullptr);
  EXPECT_EQ(t.open(-1, p, OpenMode::Old).code, iostat::bad_unit);
}

TEST_F(Dir, UnitsOpenCloseFindAndErrors) {
  UnitTable t;
  const std::string a = path("a.out"), b = path("b.out");
  ASSERT_TRUE(t.open(7, a, OpenMode::Replace).ok());
  t.find(7)->out() << "listing line\n";
  EXPECT_FALSE(fs::exists(a));  // written whole when the unit is closed
  // Opening a unit that is connected closes its file first.
  ASSERT_TRUE(t.open(7, b, OpenMode::Replace).ok());
  EXPECT_EQ(slurp(a), "listing line\n");
  EXPECT_EQ(t.find(7)->name(), b);

  // Lookup by name, whatever the spelling of the path.
  Unit* u = t.find_by_name((dir_ / "." / "sub" / ".." / "b.out").string());
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->number(), 7);
  EXPECT_EQ(t.find_by_name(a), nullptr);

  // A file being written is on one unit only; two units may read one file.
  Status s = t.open(8, b, OpenMode::Old);
  EXPECT_EQ(s.code, iostat::already_open);
  EXPECT_NE(s.message.find("unit 7"), std::string::npos) << s.message;
  ASSERT_TRUE(t.open(9, a, OpenMode::Old).ok());
  ASSERT_TRUE(t.open(10, a, OpenMode::Old).ok());

  s = t.open(11, path("missing.dat"), OpenMode::Old);
  EXPECT_EQ(s.code, 2);
  EXPECT_EQ(s.message, "Cannot open file '" + path("missing.dat") + "': No such file or directory");
  EXPECT_EQ(t.find(11), nullptr);

  // Writing on a unit opened for reading is refused and reported when it is closed.
  t.find(9)->out() << "x\n";
  EXPECT_EQ(t.close(9).code, iostat::bad_action);
  EXPECT_EQ(slurp(a), "listing line\n");

  // Close with delete removes the file and what was written.
  t.find(7)->out() << "scratch\n";
  EXPECT_TRUE(t.close(7, true).ok());
  EXPECT_FALSE(fs::exists(b));
  EXPECT_EQ(entries(), 1u);  // no temporary left behind
}

TEST_F(Dir, UnitsAppendRewriteAndReadBack) {
  const std::string sum = path("run.sum"), pcr = path("run.pcr"), unk = path("new.dat");
  spit(sum, "first run");  // no final line end
  spit(pcr, "title\n 3 4\nold tail\n");
  {
    UnitTable t;
    ASSERT_TRUE(t.open(8, sum, OpenMode::Append).ok());
    write_list(t.find(8)->out(), "second run");
    ASSERT_TRUE(t.close(8).ok());
    EXPECT_EQ(slurp(sum), "first run\n second run\n");

    // Read two records, then rewrite from there on: the records read are kept.
    ASSERT_TRUE(t.open(1, pcr, OpenMode::ReadWrite).ok());
    Unit& c = *t.find(1);
    std::string title;
    ASSERT_TRUE(c.in().next(title));
    int32_t i = 0, j = 0;
    ASSERT_TRUE(read_list(c.in(), i, j).ok());
    EXPECT_EQ(i + j, 7);
    c.out() << "new tail\n";
    EXPECT_EQ(slurp(pcr), "title\n 3 4\nold tail\n");  // unchanged until committed
    // Rewind: what was written is committed and read back; writes now replace everything.
    ASSERT_TRUE(c.rewind().ok());
    EXPECT_EQ(slurp(pcr), "title\n 3 4\nnew tail\n");
    std::string r;
    ASSERT_TRUE(c.in().next(r));
    EXPECT_EQ(r, "title");
    ASSERT_TRUE(c.rewind().ok());
    c.out() << "rewritten\n";
    EXPECT_TRUE(c.backspace());  // the debug-listing give-back
    c.out() << "rewritten once\n";

    // Unknown on a missing file creates it, empty when nothing is written.
    ASSERT_TRUE(t.open(3, unk, OpenMode::Unknown).ok());
  }  // the end of the program closes and keeps everything
  EXPECT_EQ(slurp(pcr), "rewritten once\n");
  EXPECT_TRUE(fs::exists(unk));
  EXPECT_EQ(slurp(unk), "");
  EXPECT_EQ(entries(), 3u);
}

TEST_F(Dir, UnitInputGivesBackARecord) {
  const std::string p = path("lines.txt");
  spit(p, "a\r\nb\n");
  UnitTable t;
  ASSERT_TRUE(t.open(1, p, OpenMode::Old).ok());
  Unit& u = *t.find(1);
  EXPECT_EQ(u.in().unit_number(), 1);
  std::string r;
  ASSERT_TRUE(u.in().next(r));
  ASSERT_TRUE(u.in().next(r));
  EXPECT_TRUE(u.backspace());
  ASSERT_TRUE(u.in().next(r));
  EXPECT_EQ(r, "b");
}

// ---- binary records and images ---------------------------------------------------------------

TEST_F(Dir, SequentialRecordFileGoldenBytesAndRoundTrip) {
  const std::string p = path("map.bin");
  {
    UnitTable t;
    ASSERT_TRUE(t.open(30, p, OpenMode::Replace, Form::Unformatted).ok());
    SeqRecordWriter& w = t.find(30)->records();
    w.begin();
    w.i32(7).f32(1.5f).logical(true).logical(false).chars("ab");
    ASSERT_TRUE(w.end().ok());
    w.begin();
    ASSERT_TRUE(w.end().ok());  // an empty record
    w.begin();
    w.f64(-2.0).chars("xyz", 5).i32(-2);
    ASSERT_TRUE(w.end().ok());
  }
  EXPECT_EQ(hex(slurp(p)),
            "12 00 00 00 07 00 00 00 00 00 c0 3f ff ff ff ff 00 00 00 00 61 62 12 00 00 00 "
            "00 00 00 00 00 00 00 00 "
            "11 00 00 00 00 00 00 00 00 00 00 c0 78 79 7a 20 20 fe ff ff ff 11 00 00 00");

  SeqRecordReader r;
  ASSERT_TRUE(r.open(p).ok());
  ByteImage rec;
  ASSERT_TRUE(r.next(rec).ok());
  EXPECT_EQ(rec.size(), 18u);
  EXPECT_EQ(rec.read_i32(0), 7);
  EXPECT_EQ(rec.read_f32(4), 1.5f);
  EXPECT_TRUE(rec.read_logical32(8));
  EXPECT_FALSE(rec.read_logical32(12));
  EXPECT_EQ(rec.read_chars(16, 2), "ab");
  ASSERT_TRUE(r.next(rec).ok());
  EXPECT_EQ(rec.size(), 0u);
  ASSERT_TRUE(r.next(rec).ok());
  EXPECT_EQ(rec.read_f64(0), -2.0);
  EXPECT_EQ(rec.read_chars(8, 5), "xyz  ");
  EXPECT_EQ(rec.read_i32(13), -2);
  EXPECT_FALSE(rec.overrun());
  EXPECT_EQ(rec.read_i32(16), 0);  // past the record's end
  EXPECT_TRUE(rec.overrun());
  EXPECT_EQ(r.next(rec).code, iostat::end_of_file);
  EXPECT_EQ(r.records_read(), 3u);

  // The same file through a unit: read the first record, then write; the record read is kept.
  const std::string before = slurp(p);
  UnitTable t;
  ASSERT_TRUE(t.open(31, p, OpenMode::Unknown, Form::Unformatted).ok());
  Bytes b;
  ASSERT_TRUE(t.find(31)->record_reader().next(b).ok());
  EXPECT_EQ(b.size(), 18u);
  EXPECT_FALSE(t.find(31)->out());  // no formatted output on an unformatted unit
  EXPECT_EQ(t.close(31).code, iostat::format);
  EXPECT_EQ(slurp(p), before);  // only read: untouched
  ASSERT_TRUE(t.open(31, p, OpenMode::Unknown, Form::Unformatted).ok());
  ASSERT_TRUE(t.find(31)->record_reader().next(b).ok());
  SeqRecordWriter& w = t.find(31)->records();
  w.begin();
  w.i32(1);
  ASSERT_TRUE(w.end().ok());
  ASSERT_TRUE(t.close(31).ok());
  EXPECT_EQ(slurp(p), before.substr(0, 26) + std::string("\x04\0\0\0\x01\0\0\0\x04\0\0\0", 12));
}

TEST(SeqRecordReader, BrokenFilesAreReported) {
  auto bytes = [](std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
    return b;
  };
  struct Case {
    const char* what;
    Bytes data;
    const char* message_part;
  };
  const Case cases[] = {
      {"ends inside the record", bytes({8, 0, 0, 0, 1, 2, 3}), "the file ends inside the record"},
      {"trailing length missing", bytes({4, 0, 0, 0, 1, 2, 3, 4}), "the file ends inside the record"},
      {"lengths differ", bytes({4, 0, 0, 0, 1, 2, 3, 4, 3, 0, 0, 0}), "different lengths"},
      {"cut length word", bytes({0, 0, 0, 0, 0, 0, 0, 0, 4, 0}), "length word"},
      {"negative length", bytes({0xfc, 0xff, 0xff, 0xff}), "negative length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeqRecordReader r(c.data, "grid.bin");
    Bytes rec;
    Status s;
    while ((s = r.next(rec)).ok()) {
    }
    EXPECT_EQ(s.code, iostat::corrupt_file);
    EXPECT_NE(s.message.find("grid.bin"), std::string::npos) << s.message;
    EXPECT_NE(s.message.find(c.message_part), std::string::npos) << s.message;
    EXPECT_EQ(r.next(rec).code, iostat::end_of_file);  // nothing is read after a broken record
  }
  SeqRecordReader none;
  EXPECT_EQ(none.open("/nonexistent/dir/file.bin").code, 2);
  // A directory gives a status naming it, not an exception from the stream library.
  Status dir;
  EXPECT_NO_THROW(dir = none.open(testing::TempDir()));
  EXPECT_EQ(dir.code, EISDIR);
  EXPECT_NE(dir.message.find("Cannot read file"), std::string::npos) << dir.message;
}

TEST(ByteImage, GoldenImageWithPaddingAndColumnOrder) {
  ByteImage img(60);
  img.i32(0, -2).f32(4, 0.5f).chars(8, 5, "abc").logical32(16, true);
  img.mat3_colmajor(20, Mat3<float>::from_rows({{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}));
  EXPECT_EQ(hex(img.bytes()),
            "fe ff ff ff 00 00 00 3f 61 62 63 20 20 00 00 00 ff ff ff ff "
            "00 00 80 3f 00 00 80 40 00 00 e0 40 00 00 00 40 00 00 a0 40 00 00 00 41 "
            "00 00 40 40 00 00 c0 40 00 00 10 41 00 00 00 00");
  Mat3<float> m = img.read_mat3_f32(20);
  EXPECT_EQ(m(1, 2), 2.0f);
  EXPECT_EQ(m(3, 1), 7.0f);
  EXPECT_EQ(img.read_chars(8, 5), "abc  ");
  // Logicals read by their lowest bit: -1 and 1 are true, 2 and 0 are false.
  for (auto [v, want] : {std::pair{-1, true}, std::pair{1, true}, std::pair{2, false}, std::pair{0, false}}) {
    img.i32(16, v);
    EXPECT_EQ(img.read_logical32(16), want) << v;
  }
  Mat3<double> d = Mat3<double>::identity();
  ByteImage img8(72);
  img8.mat3_colmajor(0, d);
  EXPECT_EQ(img8.read_mat3_f64(0), d);
  EXPECT_THROW(img.i32(57, 1), std::out_of_range);
  EXPECT_THROW(img.chars(58, 5, "x"), std::out_of_range);
  EXPECT_EQ(img.read_i32(100), 0);
  EXPECT_TRUE(img.overrun());
}

}  // namespace
