// A file read through the reader's window gives what the same text read in memory gives,
// whatever the calls: records, carriage returns, backspace (also over the window's start and
// after the end), rewind, record(i), the record count and the unterminated last record. The
// texts include an empty one, records longer than the window and many records, so that the
// window moves, grows and is read again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "runtime/tests/descriptors_held.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace {

using fio::LineReader;

std::string write_temp(const std::string& name, const std::string& text) {
  const std::filesystem::path p =
      std::filesystem::path(testing::TempDir()) / (std::to_string(::getpid()) + "_" + name);
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

std::string many_records(std::mt19937& rng, int n, bool terminated) {
  std::string t;
  std::uniform_int_distribution<int> len(0, 300), ch(0, 40);
  for (int r = 0; r < n; ++r) {
    const int l = len(rng);
    for (int k = 0; k < l; ++k) {
      const int c = ch(rng);
      t += c == 0 ? '\r' : static_cast<char>('a' + c % 26);
    }
    if (r % 7 == 0) t += '\r';
    t += '\n';
  }
  if (!terminated) t += "the end without a line end";
  return t;
}

std::vector<std::pair<std::string, std::string>> texts() {
  std::mt19937 rng(2024);
  std::vector<std::pair<std::string, std::string>> v = {
      {"empty", ""},
      {"one_line_end", "\n"},
      {"crlf", "one\r\ntwo\n\nlast"},
      {"lone_cr", "a\rb\r\nlast\r"},
      {"byte_order_mark_only", "\xEF\xBB\xBF"},
      {"byte_order_mark", "\xEF\xBB\xBFtitle\r\nsecond\n\xEF\xBB\xBFkept\nlast"},
      {"many", many_records(rng, 3000, true)},
      {"many_unterminated", many_records(rng, 3000, false)},
  };
  // Records longer than the window, one of them last and unterminated.
  std::string longs = "short\n" + std::string(150000, 'x') + "\nmid\r\n" + std::string(70000, 'y') + "\r\n\n";
  longs += std::string(200000, 'z');
  v.emplace_back("long_records", longs);
  return v;
}

TEST(LineReaderFile, ReadsAsTheSameRecordsInMemory) {
  for (const auto& [name, text] : texts()) {
    SCOPED_TRACE(name);
    const std::string path = write_temp(name + ".txt", text);
    LineReader mem = LineReader::from_text(text, path);
    LineReader file;
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(file.name(), path);
    const std::size_t count = mem.record_count();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> op(0, 999);
    std::string a, b;
    std::size_t deepest = 0;
    for (int step = 0; step < 40000; ++step) {
      const int o = op(rng);
      SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(o));
      if (o < 600) {
        ASSERT_EQ(mem.next(a), file.next(b));
        ASSERT_EQ(a, b);
      } else if (o < 680) {
        ASSERT_EQ(mem.next_to_cr(a), file.next_to_cr(b));
        ASSERT_EQ(a, b);
        if (o < 640) {
          mem.resume_at(a.size());
          file.resume_at(b.size());
        }
      } else if (o < 760) {
        std::string_view va, vb;
        ASSERT_EQ(mem.next_view(va), file.next_view(vb));
        ASSERT_EQ(va, vb);
      } else if (o < 880) {
        for (int k = o % 4; k >= 0; --k) {  // one to four records back
          mem.backspace();
          file.backspace();
        }
      } else if (o < 920) {
        ASSERT_EQ(mem.at_end(), file.at_end());
      } else if (o < 980 && count > 0) {
        const std::size_t i = std::uniform_int_distribution<std::size_t>(1, count)(rng);
        ASSERT_EQ(mem.record(i), file.record(i)) << "record " << i;
      } else if (o < 999) {
        ASSERT_EQ(file.record_count(), count);
        EXPECT_THROW(file.record(count + 1), std::out_of_range);
        EXPECT_THROW(file.record(0), std::out_of_range);
      } else if (mem.at_end()) {
        mem.rewind();
        file.rewind();
      }
      ASSERT_EQ(mem.line_number(), file.line_number());
      ASSERT_EQ(mem.in_unterminated_last_record(), file.in_unterminated_last_record());
      deepest = std::max(deepest, mem.line_number());
    }
    EXPECT_EQ(deepest, count);  // the whole text was read
    // Every record in order, as a copy of the reader (its own descriptor) reads them too.
    file.rewind();
    mem.rewind();
    LineReader copy = file;
    for (std::size_t i = 1; i <= count; ++i) {
      ASSERT_TRUE(copy.next(b));
      ASSERT_EQ(b, mem.record(i));
    }
    EXPECT_FALSE(copy.next(b));
    std::filesystem::remove(path);
  }
}

// A list-directed statement runs on over records while the window moves, and a file that
// cannot be opened or is a folder is refused with its reason.
TEST(LineReaderFile, ListReadsAcrossTheWindowAndRefusals) {
  std::string text;
  for (int k = 1; k <= 30000; ++k) text += std::to_string(k) + (k % 3 == 0 ? "\n" : " ,");
  text += "'ab\ncd' 7/";
  const std::string path = write_temp("list.txt", text);
  LineReader r;
  ASSERT_TRUE(r.open(path));
  std::vector<int32_t> v(30000);
  ASSERT_TRUE(fio::read_list(r, v).ok());
  for (int k = 1; k <= 30000; ++k) ASSERT_EQ(v[std::size_t(k - 1)], k);
  fio::FStr<6> word;
  int32_t n = 0;
  // The slash is the last character of an unterminated last record: the end of the file.
  EXPECT_EQ(fio::read_list(r, word, n).code, fio::iostat::end_of_file);
  EXPECT_EQ(word.view(), "abcd  ");
  EXPECT_EQ(n, 7);
  std::filesystem::remove(path);

  LineReader bad;
  errno = 0;
  EXPECT_FALSE(bad.open(path));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(bad.open(testing::TempDir()));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(bad.record_count(), 0u);
  std::string s;
  EXPECT_FALSE(bad.next(s));
  EXPECT_EQ(fio::unreadable_reason(path), "No such file or directory");
  EXPECT_EQ(fio::unreadable_reason(testing::TempDir()), "is a folder");
  // A device is refused without being opened.
  EXPECT_FALSE(bad.open("/dev/null"));
  EXPECT_EQ(fio::unreadable_reason("/dev/null"), "is not a regular file");
  // What each failed open found, kept by the reader: nothing under the name is no cause (the
  // program's own message says the file is not found).
  for (const auto& [name, failure, cause] :
       {std::tuple<std::string, std::string, std::string>{path, "No such file or directory", ""},
        {testing::TempDir(), "is a folder", testing::TempDir() + " is a folder"},
        {"/dev/null", "is not a regular file", "/dev/null is not a regular file"}}) {
    EXPECT_FALSE(bad.open(name));
    EXPECT_EQ(bad.failure(), failure) << name;
    EXPECT_EQ(bad.failure_cause(), cause) << name;
  }
}

// With every descriptor in use the file is refused with the system's reason. The descriptors
// are taken up to the process's limit, lowered for the test, and given back before anything
// is checked (the checks themselves may need one).
TEST(LineReaderFile, NoDescriptorLeftGivesTheSystemsReason) {
  const std::string path = write_temp("descriptors.txt", "one\n");
  kv_test::DescriptorsHeld all(256);
  LineReader r;
  const bool opened = r.open(path);
  const int err = errno;
  const std::string reason = fio::unreadable_reason(path), cause = fio::unreadable_cause(path);
  all.give_back();
  const int taking_failed = all.error();
  ASSERT_EQ(taking_failed, EMFILE);
  EXPECT_FALSE(opened);
  EXPECT_EQ(err, EMFILE);
  EXPECT_EQ(reason, "Too many open files");
  EXPECT_EQ(cause, path + " cannot be opened: Too many open files");
  EXPECT_EQ(fio::unreadable_cause(path), "");  // readable again
  EXPECT_EQ(fio::unreadable_cause(path + ".none"), "");  // nothing there: the program's own message says so
  // The reader keeps the reason of its own failed open, which a second look no longer finds.
  EXPECT_EQ(r.failure(), "Too many open files");
  EXPECT_EQ(r.failure_cause(), path + " cannot be opened: Too many open files");
  ASSERT_TRUE(r.open(path));
  EXPECT_EQ(r.failure(), "");
  EXPECT_EQ(r.failure_cause(), "");
  std::filesystem::remove(path);
}

// An editor's byte-order mark before the first line is dropped by every kind of source, and
// only there; backspace and rewind over the first record keep it dropped.
TEST(LineReaderFile, ByteOrderMarkBeforeTheFirstLineIsDropped) {
  const std::string text = "\xEF\xBB\xBFtitle\n\xEF\xBB\xBFsecond\n";
  const std::string path = write_temp("bom.txt", text);
  std::istringstream whole(text), lines(text);
  std::vector<std::pair<std::string, LineReader>> sources;
  sources.emplace_back("text", LineReader::from_text(text));
  sources.emplace_back("stream", LineReader(whole));
  sources.emplace_back("streaming", LineReader::streaming(lines));
  sources.emplace_back("records", LineReader(std::vector<std::string>{"\xEF\xBB\xBFtitle", "\xEF\xBB\xBFsecond"}));
  sources.emplace_back("file", LineReader());
  ASSERT_TRUE(sources.back().second.open(path));
  for (auto& [kind, r] : sources) {
    SCOPED_TRACE(kind);
    std::string rec;
    ASSERT_TRUE(r.next(rec));
    EXPECT_EQ(rec, "title");
    ASSERT_TRUE(r.next(rec));
    EXPECT_EQ(rec, "\xEF\xBB\xBFsecond");
    r.backspace();
    r.backspace();
    ASSERT_TRUE(r.next(rec));
    EXPECT_EQ(rec, "title");
    EXPECT_EQ(r.record(1), "title");
    r.rewind();
    ASSERT_TRUE(r.next(rec));
    EXPECT_EQ(rec, "title");
  }
  std::filesystem::remove(path);
}

// A FIFO is read as a file is: opening it waits for its writer, and its records are kept for
// backspace and rewind.
TEST(LineReaderFile, FifoIsReadWhole) {
  const std::string path = write_temp("fifo", "");
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(fio::unreadable_reason(path), "");
  std::thread writer([&] { std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBFone\r\ntwo"; });
  LineReader r;
  const bool opened = r.open(path);
  writer.join();
  ASSERT_TRUE(opened);
  std::string rec;
  ASSERT_TRUE(r.next(rec));
  EXPECT_EQ(rec, "one");
  ASSERT_TRUE(r.next(rec));
  EXPECT_EQ(rec, "two");
  EXPECT_FALSE(r.next(rec));
  r.rewind();
  ASSERT_TRUE(r.next(rec));
  EXPECT_EQ(rec, "one");
  std::filesystem::remove(path);
}

}  // namespace
