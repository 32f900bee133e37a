// Fixed-width texts, arrays with lower bounds, integer rounding and the line reader.
#include <gtest/gtest.h>

#include <sstream>

#include "runtime/runtime.h"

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

TEST(Numeric, ReferenceRounding) {
  struct Case { float x; int32_t n; };
  for (Case c : {Case{2.5f, 3}, Case{-2.5f, -3}, Case{0.49999997f, 0}, Case{-0.5f, -1}, Case{1e20f, 2147483647}})
    EXPECT_EQ(nint(c.x), c.n) << c.x;
  EXPECT_EQ(mod(-7, 3), -1);
  EXPECT_EQ(modulo(-7, 3), 2);
  EXPECT_EQ(modulo(7, -3), -2);
  EXPECT_FLOAT_EQ(modulo(-0.25f, 1.0f), 0.75f);
  EXPECT_FLOAT_EQ(mod(-1.25f, 1.0f), -0.25f);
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
