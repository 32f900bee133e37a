// Fixed-width texts, arrays with lower bounds, integer rounding and the line reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/allocation.h"
#include "runtime/mapped_blocks.h"
#include "runtime/program_main.h"
#include "runtime/runtime.h"
#include "runtime/text.h"

using namespace fio;

TEST(FStr, CutPadCompareAndPositions) {
  FStr<5> a = "abcdefg";
  EXPECT_EQ(a.view(), "abcde");
  a = "ab";
  EXPECT_EQ(a.view(), "ab   ");
  EXPECT_EQ(a.len_trim(), 2u);
  EXPECT_TRUE(a == "ab");
  EXPECT_TRUE(a == "ab    ");
  EXPECT_FALSE(a == " ab");
  FStr<8> b = a;
  EXPECT_TRUE(a == b);
  // Windows, fixed texts and strings compare with each other, in either order.
  const CharSpan w = b.span();
  const std::string s = "ab";
  EXPECT_TRUE(a == w && w == a && w == w && w == s && a == s && s == a);
  EXPECT_FALSE(w == FStr<3>(" ab"));
  a.sub(3, 5) = "xyzw";
  EXPECT_EQ(a.view(), "abxyz");
  EXPECT_EQ(a(1), 'a');
  EXPECT_THROW(a(6), std::out_of_range);
  EXPECT_EQ(index("hello world", "o"), 5u);
  EXPECT_EQ(index("hello world", "o", true), 8u);
  EXPECT_EQ(index("hello", "z"), 0u);
  EXPECT_EQ(upper("aZ\xc5x"), "AZ\xc5X");
  EXPECT_EQ(adjustl("  ab"), "ab  ");
  EXPECT_EQ(adjustr("ab  "), "  ab");
  EXPECT_TRUE(feq_nocase("Abc ", "aBC"));
}

TEST(FStr, OverlappingSpanAssignment) {
  std::string s = "abcdef";
  CharSpan whole(s);
  whole.sub(2, 6) = whole.sub(1, 5).view();
  EXPECT_EQ(s, "aabcde");
}

// An empty view holds a null pointer: the copy must not hand it to memmove (UBSan stops on
// that even for a length of zero).
TEST(FStr, EmptyViewAssignsBlanks) {
  FStr<4> a = "ab";
  a = std::string_view{};
  EXPECT_EQ(a.view(), "    ");
  std::string s = "xyz";
  CharSpan span(s);
  span = std::string_view{};
  EXPECT_EQ(s, "   ");
}

TEST(Numeric, ReferenceRounding) {
  struct Case { float x; int32_t n; };
  for (Case c : {Case{2.5f, 3}, Case{-2.5f, -3}, Case{0.49999997f, 0}, Case{-0.5f, -1}, Case{1e20f, 2147483647}})
    EXPECT_EQ(nint(c.x), c.n) << c.x;
  EXPECT_EQ(mod(-7, 3), -1);
  EXPECT_EQ(modulo(-7, 3), 2);
  EXPECT_EQ(modulo(7, -3), -2);
  EXPECT_FLOAT_EQ(modulo(-0.25f, 1.0f), 0.75f);
  EXPECT_FLOAT_EQ(mod(-1.25f, 1.0f), -0.25f);
  // A zero divisor and mod(INT_MIN, -1) trap in hardware: here they give 0.
  EXPECT_EQ(mod(7, 0), 0);
  EXPECT_EQ(modulo(-7, 0), 0);
  EXPECT_EQ(mod(INT32_MIN, -1), 0);
  EXPECT_EQ(modulo(INT32_MIN, -1), 0);
  EXPECT_EQ(modulo(INT32_MIN, 3), 1);
}

// Real mod and modulo as gfortran computes them (values printed with g0): the exact
// remainder, not a - p*trunc(a/p) with a rounded quotient, and signed zeros.
TEST(Numeric, RealRemaindersMatchTheReference) {
  struct F { float a, p, mod, modulo; };
  for (F c : {F{5.3f, 2.0f, 1.30000019f, 1.30000019f}, F{-5.3f, 2.0f, -1.30000019f, 0.699999809f},
              F{5.3f, -2.0f, 1.30000019f, -0.699999809f}, F{-5.3f, -2.0f, -1.30000019f, -1.30000019f},
              F{0.3f, 0.1f, 0.745058060e-8f, 0.745058060e-8f}, F{1.0f, 0.1f, 0.999999866e-1f, 0.999999866e-1f},
              F{-0.0f, 3.0f, -0.0f, 0.0f}, F{7.0f, -7.0f, 0.0f, -0.0f}}) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.p);
    EXPECT_EQ(mod(c.a, c.p), c.mod);
    EXPECT_EQ(std::signbit(mod(c.a, c.p)), std::signbit(c.mod));
    EXPECT_EQ(modulo(c.a, c.p), c.modulo);
    EXPECT_EQ(std::signbit(modulo(c.a, c.p)), std::signbit(c.modulo));
  }
  struct D { double a, p, mod, modulo; };
  for (D c : {D{0.3, 0.1, 0.99999999999999978e-1, 0.99999999999999978e-1},
              D{-0.7, 0.1, -0.99999999999999922e-1, 0.83266726846886741e-16}, D{1e20, 3.0, 1.0, 1.0},
              D{2.9999999999999996, 0.1, 0.99999999999999395e-1, 0.99999999999999395e-1}}) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.p);
    EXPECT_EQ(mod(c.a, c.p), c.mod);
    EXPECT_EQ(modulo(c.a, c.p), c.modulo);
  }
  EXPECT_TRUE(std::isnan(mod(1.0f, 0.0f)));
}

TEST(FStr, OrderingAndCutPad) {
  struct Case { const char* a; const char* b; int sign; };
  for (Case c : {Case{"ab", "ab  ", 0}, Case{"ab", "ab!", -1}, Case{"ab", "ab\t", 1}, Case{" b", "a", -1},
                 Case{"\xc5", "z", 1}, Case{"", "", 0}}) {
    const int r = fcompare(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  EXPECT_EQ(cut_pad("abc", 5), "abc  ");
  EXPECT_EQ(cut_pad("abcdef", 2), "ab");
  EXPECT_EQ(cut_pad("x", 0), "");
}

TEST(Array, LowerBoundsAndColumnOrder) {
  Array<int, 2> a({Bounds{0, 2}, Bounds{-1, 1}});
  int k = 0;
  for (int j = -1; j <= 1; ++j)
    for (int i = 0; i <= 2; ++i) a(i, j) = k++;
  EXPECT_EQ(a.data()[0], a(0, -1));
  EXPECT_EQ(a.data()[1], a(1, -1));
  EXPECT_EQ(a.data()[3], a(0, 0));
  EXPECT_EQ(a.ubound(2), 1);
  EXPECT_EQ(a.column(0)[2], a(2, 0));
  if (bounds_checked) {
    EXPECT_THROW(a(3, 0), std::out_of_range);
  }
  Array<float, 1> e;
  e.allocate_extents({-3});
  EXPECT_EQ(e.size(), 0u);
  Mat3i m = Mat3i::from_rows({{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}});
  EXPECT_EQ(m(1, 2), 2);
  EXPECT_EQ(m.a[1], 4);  // column by column
  if (bounds_checked) {
    EXPECT_THROW(m(0, 1), std::out_of_range);
    EXPECT_THROW(m(3, 4), std::out_of_range);
    EXPECT_THROW(a.lbound(3), std::out_of_range);
  }
}

TEST(Array, ExtremeBoundsAreRefusedNotWrapped) {
  Array<int, 1> a;
  a.allocate({Bounds{INT32_MAX - 1, INT32_MAX}});
  EXPECT_EQ(a.extent(1), 2);
  EXPECT_EQ(a.ubound(1), INT32_MAX);
  a(INT32_MAX) = 5;
  EXPECT_EQ(a.data()[1], 5);
  if (bounds_checked) {
    EXPECT_THROW(a(INT32_MIN), std::out_of_range);
  }
  // An extent beyond the int range, or a size beyond memory: refused, the array kept.
  EXPECT_THROW(a.allocate({Bounds{INT32_MIN, INT32_MAX}}), std::length_error);
  Array<double, 3> big;
  EXPECT_THROW(big.allocate_extents({1 << 30, 1 << 30, 1 << 30}), std::length_error);
  EXPECT_FALSE(big.allocated());
  EXPECT_EQ(a.extent(1), 2);
}

// Large arrays of numbers take zero pages from the system (allocation and a fill with zeros
// write nothing); small ones and texts are written as before. Either way: zeros after
// allocation and after a fill with zeros, the same storage after a fill, a negative zero kept,
// and copies that hold the values.
TEST(Array, ZeroedStorageSmallAndLarge) {
  for (const int n : {10, 1 << 14, 1 << 19}) {  // 40 bytes, 128 KB, 2 MB
    SCOPED_TRACE(n);
    Array<float, 2> a;
    a.allocate_extents({n, 2});
    auto zeros = [](const Array<float, 2>& x) {
      for (const float v : x.flat())
        if (v != 0.0f || std::signbit(v)) return false;
      return true;
    };
    EXPECT_TRUE(zeros(a));
    a(1, 1) = 1.5f;
    a(n, 2) = -2.0f;
    const Array<float, 2> copy = a;
    EXPECT_EQ(copy(1, 1), 1.5f);
    EXPECT_EQ(copy(n, 2), -2.0f);
    const float* before = a.data();
    a.fill(0.0f);
    EXPECT_EQ(a.data(), before);
    EXPECT_TRUE(zeros(a));
    a(n / 2, 1) = 3.0f;  // written again after the fill
    EXPECT_EQ(a(n / 2, 1), 3.0f);
    a.fill(-0.0f);
    EXPECT_TRUE(std::signbit(a(n, 2)));
    a.fill(7.0f);
    EXPECT_EQ(a(n, 1), 7.0f);
    a.allocate_extents({n, 2});  // again after writes: zeros
    EXPECT_TRUE(zeros(a));
    EXPECT_EQ(copy(n, 2), -2.0f);  // the copy has storage of its own
    Array<std::complex<float>, 1> c;
    c.allocate_extents({n});
    c(n) = {1.0f, -1.0f};
    c.fill({});
    EXPECT_EQ(c(n), std::complex<float>());
    Array<FStr<4>, 1> t;
    t.allocate_extents({n});
    EXPECT_EQ(t(n).view(), "    ");
    // Assigned over an array of the same size whose values sit elsewhere: the copy's values,
    // zeros where the source has zeros.
    Array<float, 2> other;
    other.allocate_extents({n, 2});
    other(n / 2, 2) = 9.0f;
    other(2, 1) = -1.0f;
    other = copy;
    EXPECT_EQ(other(1, 1), 1.5f);
    EXPECT_EQ(other(n, 2), -2.0f);
    EXPECT_EQ(other(n / 2, 2), 0.0f);
    EXPECT_EQ(other(2, 1), 0.0f);
    EXPECT_TRUE(std::equal(other.flat().begin(), other.flat().end(), copy.flat().begin()));
  }
}

// The blocks under the large arrays: handed out as zeros whether new or kept, cleared and
// copied page by page (pages with values, pages all zero, pages never touched, a last page
// only partly in the block), kept for the next request of the same size within their bound.
TEST(MappedBlocks, ZeroCopyKeep) {
  using namespace fio::detail;
  const std::size_t pg = page_bytes();
  auto all_zero = [](const unsigned char* p, std::size_t n) {
    return std::all_of(p, p + n, [](unsigned char c) { return c == 0; });
  };
  release_kept_blocks();
  for (const std::size_t n : {pg, 16 * pg, 300 * pg + 100}) {
    SCOPED_TRACE(n);
    auto* a = static_cast<unsigned char*>(map_zeroed_block(n));
    auto* b = static_cast<unsigned char*>(map_zeroed_block(n));
    ASSERT_TRUE(all_zero(a, n));
    const std::size_t pages = (n + pg - 1) / pg;
    for (std::size_t g = 0; g < pages; g += 3) a[std::min(n - 1, g * pg + 7)] = 0x5a;  // every third page
    for (std::size_t g = 1; g < pages; g += 2) b[g * pg] = 0xa5;                        // every other page
    b[n - 1] = 1;
    copy_mapped_block(b, a, n);
    EXPECT_EQ(std::memcmp(a, b, n), 0);
    zero_mapped_block(a, n);
    EXPECT_TRUE(all_zero(a, n));
    // Kept when freed, and zero again when handed out.
    unmap_block(a, n);
    EXPECT_EQ(kept_blocks().count, 1u);
    auto* c = static_cast<unsigned char*>(map_zeroed_block(n + pg));  // another size: a new block
    EXPECT_NE(c, a);
    b[0] = 3;
    unmap_block(b, n);
    auto* d = static_cast<unsigned char*>(map_zeroed_block(n));
    EXPECT_TRUE(d == a || d == b);
    EXPECT_TRUE(all_zero(d, n));
    unmap_block(c, n + pg);
    unmap_block(d, n);
    release_kept_blocks();
    EXPECT_EQ(kept_blocks().count, 0u);
  }
  // Blocks freed with values in them are cleared together when one of them is asked for
  // again: every one comes back zero, also a block of another size that was freed before and
  // is asked for later, whether the blocks lie side by side or not.
  {
    std::vector<std::pair<unsigned char*, std::size_t>> freed;
    for (const std::size_t n : {3 * pg, 3 * pg, 5 * pg + 10, 3 * pg, 20 * pg})
      freed.emplace_back(static_cast<unsigned char*>(map_zeroed_block(n)), n);
    for (auto& [p, n] : freed) std::memset(p, 0x77, n / 2 + 1);
    for (std::size_t i : {3u, 0u, 4u, 2u, 1u}) unmap_block(freed[i].first, freed[i].second);
    EXPECT_EQ(kept_blocks().count, 5u);
    for (const std::size_t n : {3 * pg, 20 * pg, 3 * pg, 5 * pg + 10, 3 * pg}) {
      auto* p = static_cast<unsigned char*>(map_zeroed_block(n));
      EXPECT_TRUE(all_zero(p, n)) << n;
      std::memset(p, 0x11, n);
      unmap_block(p, n);
      auto* q = static_cast<unsigned char*>(map_zeroed_block(n));
      EXPECT_TRUE(all_zero(q, n)) << n << " again";
      unmap_block(q, n);
    }
    release_kept_blocks();
  }
  // Bounds: a block larger than all that may be kept goes back at once (mapped, never touched),
  // and so does a block past the count.
  const std::size_t huge = (std::size_t(1) << 30) + pg;
  void* h = map_zeroed_block(huge);
  unmap_block(h, huge);
  EXPECT_EQ(kept_blocks().count, 0u);
  std::vector<void*> many;
  for (int i = 0; i < 70; ++i) many.push_back(map_zeroed_block(pg));
  for (void* p : many) unmap_block(p, pg);
  EXPECT_EQ(kept_blocks().count, 64u);
  EXPECT_EQ(kept_blocks().bytes, 64 * pg);
  release_kept_blocks();
}

TEST(LineReader, RecordsCrLfBackspaceRewind) {
  LineReader r = LineReader::from_text("one\r\ntwo\n\nlast");
  std::string s;
  ASSERT_TRUE(r.next(s));
  EXPECT_EQ(s, "one");
  ASSERT_TRUE(r.next(s));
  EXPECT_EQ(s, "two");
  r.backspace();
  ASSERT_TRUE(r.next(s));
  EXPECT_EQ(s, "two");
  ASSERT_TRUE(r.next(s));
  EXPECT_EQ(s, "");
  ASSERT_TRUE(r.next(s));
  EXPECT_EQ(s, "last");
  EXPECT_EQ(r.line_number(), 4u);
  EXPECT_FALSE(r.next(s));
  EXPECT_TRUE(r.at_end());
  r.rewind();
  ASSERT_TRUE(r.next(s));
  EXPECT_EQ(s, "one");
  EXPECT_FALSE(LineReader().open("/nonexistent/file.dat"));
  // A directory is not a file of records: refused, never thrown.
  LineReader d;
  EXPECT_NO_THROW(EXPECT_FALSE(d.open(testing::TempDir())));
  EXPECT_EQ(d.record_count(), 0u);
  std::ifstream dir_stream(testing::TempDir());
  EXPECT_NO_THROW(EXPECT_EQ(LineReader(dir_stream).record_count(), 0u));
  // A CR that ends the text goes too; one inside a line stays.
  LineReader t = LineReader::from_text("a\rb\r\nlast\r");
  ASSERT_TRUE(t.next(s));
  EXPECT_EQ(s, "a\rb");
  ASSERT_TRUE(t.next(s));
  EXPECT_EQ(s, "last");
}

// As gfortran measured: a read that meets the end of the file leaves the file after its end;
// one backspace steps back over the end only (the next read meets it again), a second one
// gives the last record back. A reader giving back an optional line it did not find must
// not see the last line twice.
TEST(LineReader, BackspaceAfterTheEndOfTheFile) {
  LineReader r({"a", "b"});
  std::string s;
  ASSERT_TRUE(r.next(s) && r.next(s));
  EXPECT_FALSE(r.next(s));
  r.backspace();
  EXPECT_FALSE(r.next(s));
  r.backspace();
  r.backspace();
  ASSERT_TRUE(r.next(s));
  EXPECT_EQ(s, "b");
  // The same through formatted and list-directed reads that run into the end.
  LineReader f({" 12"});
  int32_t i = 0, j = 0;
  EXPECT_EQ(read(f, "(i3/i3)", i, j).code, iostat::end_of_file);
  f.backspace();
  EXPECT_EQ(read_list(f, j).code, iostat::end_of_file);
  f.backspace();
  f.backspace();
  ASSERT_TRUE(read_list(f, j).ok());
  EXPECT_EQ(j, 12);
  r.rewind();
  ASSERT_TRUE(r.next(s));
  EXPECT_EQ(s, "a");
}

TEST(LineReader, StreamingSourceIsReadOnDemand) {
  std::istringstream in("first\r\nsecond\n");
  LineReader r = LineReader::streaming(in);
  EXPECT_EQ(r.record_count(), 0u);  // nothing read before it is asked for
  std::string s;
  ASSERT_TRUE(r.next(s));
  EXPECT_EQ(s, "first");
  EXPECT_EQ(r.record_count(), 1u);
  r.backspace();
  ASSERT_TRUE(r.next(s));
  EXPECT_EQ(s, "first");
  ASSERT_TRUE(r.next(s));
  EXPECT_EQ(s, "second");
  EXPECT_TRUE(r.at_end());
  EXPECT_FALSE(r.next(s));
  r.rewind();
  ASSERT_TRUE(r.next(s));
  EXPECT_EQ(s, "first");
}

TEST(Items, GatheredInLoopsForWritesAndReads) {
  Items items;
  for (int32_t i = 1; i <= 3; ++i) items << i << static_cast<float>(i) / 4.0f;
  const FStr<3> tag = "ab";
  items << tag;
  EXPECT_EQ(line("(3(i2,f5.2),a)", items), " 1 0.25 2 0.50 3 0.75ab ");
  int32_t h[3] = {0, 0, 0};
  FStr<4> name;
  std::string rec = "  1  2  3abcd";
  Targets t;
  for (int32_t& x : h) t << x;
  t << name.sub(1, 2);
  ASSERT_TRUE(read(rec, "(3i3,a2)", t).ok());
  EXPECT_EQ(h[2], 3);
  EXPECT_EQ(name.view(), "ab  ");
  // A char is a one-character text, written and read as such, not a small integer.
  char frame = 'P', sign = '?';
  EXPECT_EQ(line("(a,a3,i2)", frame, '-', 7), "P  - 7");
  EXPECT_EQ(list_line(frame, 'x', 1), " Px           1");
  ASSERT_TRUE(read("  R", "(a3)", sign).ok());
  EXPECT_EQ(sign, 'R');
}

TEST(ProgramStop, MainGetsTheStatusAndTheMessage) {
  std::ostringstream err;
  EXPECT_EQ(run_main([] { throw ProgramStop("=> Error: no input file", 3); }, err), 3);
  EXPECT_EQ(err.str(), "=> Error: no input file\n");
  err.str("");
  EXPECT_EQ(run_main([] { return 0; }, err), 0);
  EXPECT_EQ(run_main([] {}, err), 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(run_main([] { line("(i3)", 1.0f); }, err), 2);  // a fault in the program's own layout
  EXPECT_NE(err.str().find("Expected INTEGER"), std::string::npos);
}

// A console program's main: a failed allocation anywhere in a run ends it as an error stop,
// never as an abort; stops and normal ends are run_main's.
// The line of a lack of memory goes where the program's messages go, a stop's text where
// run_main puts it.
TEST(ProgramStop, ProgramsStopOnAFailedAllocation) {
  std::ostringstream out, err;
  for (auto body : {+[] { throw std::bad_alloc(); }, +[] { std::vector<double>(std::size_t(-1) / 2); }}) {
    out.str("");
    EXPECT_EQ(run_program(body, out, err), 1);
    EXPECT_EQ(out.str(), std::string(out_of_memory_message) + "\n");
    EXPECT_EQ(err.str(), "");
  }
  out.str("");
  EXPECT_EQ(run_program([] { throw ProgramStop("=> Error: no input file", 3); }, out, err), 3);
  EXPECT_EQ(err.str(), "=> Error: no input file\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(run_program([] { return 0; }, out, err), 0);
}

// A windowed program's handler of failed allocations, in place once its window system runs,
// gives back the memory every program sets aside at its start, as the start's handler it
// replaces does, before it throws the failure inside a RecoverableAllocation.
TEST(ProgramStop, TheWindowSystemsHandlerGivesBackTheMemorySetAside) {
  ASSERT_TRUE(memory_reserve_held()) << "no memory was set aside at the start";
  const std::new_handler at_start = std::get_new_handler();
  end_at_a_lack_of_memory_outside_recoveries();
  const std::new_handler handler = std::get_new_handler();
  ASSERT_NE(handler, at_start);
  {
    const RecoverableAllocation recoverable;
    EXPECT_THROW(handler(), std::bad_alloc);
  }
  EXPECT_FALSE(memory_reserve_held());
  std::set_new_handler(at_start);
}

// A list read from a streaming source pulls records while it holds the current one: the
// reader keeps what it has read while the source grows (short records are the ones that
// move when the records held are reallocated), and a quoted text runs on over records.
TEST(LineReader, ListReadOverStreamingRecords) {
  std::string text;
  for (int k = 1; k <= 200; ++k) text += std::to_string(k) + "\n";
  text += "'ab\ncd' 7\n";
  std::istringstream in(text);
  LineReader r = LineReader::streaming(in);
  std::vector<int32_t> v(200);
  ASSERT_TRUE(read_list(r, v).ok());
  for (int k = 1; k <= 200; ++k) ASSERT_EQ(v[std::size_t(k - 1)], k);
  FStr<6> word;
  int32_t n = 0;
  ASSERT_TRUE(read_list(r, word, n).ok());
  EXPECT_EQ(word.view(), "abcd  ");
  EXPECT_EQ(n, 7);
}

TEST(VisibleName, ControlBytesAreShownAndTheRestKept) {
  using namespace std::string_literals;
  const struct {
    std::string name, shown;
  } cases[] = {
      {"pbso4n.dat", "pbso4n.dat"},
      {"pbso4n.dat\x1b[31mX", "pbso4n.dat^[[31mX"},
      {"a\0b"s, "a^@b"},
      {"tab\there\nline\r\x7f", "tab^Ihere^Jline^M^?"},
      {"caf\xc3\xa9/\xce\xb1\xce\xb2.dat", "caf\xc3\xa9/\xce\xb1\xce\xb2.dat"},  // letters of any script kept
      {"csi\xc2\x9b" "31m", "csi\\xc2\\x9b31m"},                               // a C1 control in UTF-8
      {"raw\x9b\xff", "raw\\x9b\\xff"},                                       // bytes of no valid UTF-8
      {"cut\xc3", "cut\\xc3"},                                                // a sequence cut short
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                                    // a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(visible_name(c.name), c.shown) << c.shown;
}
