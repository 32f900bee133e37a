// The formatted-I/O interface as the programs use it: statuses and messages for bad format
// texts and bad data, program faults thrown for formats in code, the stream, record and
// internal-write entry points, item lists built in loops, and reads from a line reader.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <limits>
#include <random>
#include <sstream>

#include "runtime/format.h"

namespace {

TEST(FormatTexts, MalformedTextsGiveStatus5006WithTheFault) {
  struct Row {
    const char* text;
    const char* fault;  // part of the message
  } rows[] = {
      {"(f10)", "Period required"},
      {"(i)", "width required"},
      {"(***g10.3,g14.3)", "Left parenthesis required after '*'"},
      {"(a,0i4)", "Zero repeat count"},
      {"(a0)", "Zero width"},
      {"(i4.5)", "Minimum digits exceeds field width"},
      {"i3", "Missing initial left parenthesis"},
      {"(i3", "Unexpected end"},
      {"(i3,'abc)", "Unterminated character constant"},
      {"(i3,,i4)", "Unexpected comma"},
      {"(i3,,)", "Unexpected comma"},
      {"(t0,a)", "Positive width required with T"},
      {"(3t5,a)", "Repeat count not allowed before T"},
      {"(en12.4)", "Unsupported"},
      {"(k3)", "Unexpected element"},
      {"(*('x'))", "Unlimited group without a data descriptor"},
      // Widths and positions beyond the limit, named by their descriptor, before anything
      // is allocated; and work beyond the data items: groups without data (empty ones
      // count too) and record ends that reversion would repeat.
      {"(i99999999999)", "'i99999999999' exceeds the limit of 100000 columns"},
      {"(t99999999i3)", "'t99999999' exceeds the limit"},
      {"(99999999xi3)", "'99999999x' exceeds the limit"},
      {"(f100001.2)", "'f100001.2' exceeds"},
      {"(f10.100001)", "'f10.100001' exceeds"},
      {"(es40.4e100001)", "'es40.4e100001' exceeds"},
      {"(i5.100001)", "'i5.100001' exceeds"},
      {"(tl100001,a)", "'tl100001' exceeds"},
      {"(i3,10000(10000(tr1)))", "Repeat work of '10000(10000(tr1))' exceeds the limit of 1000000 steps"},
      {"(99999999/)", "Repeat work of '99999999/'"},
      {"(50(99999999()),l1)", "Repeat work of '99999999()'"},
      {"(l1,(i1,9999999(/)))", "Repeat work of '9999999(/)'"},
      {"(i1,300(1000('abc')))", "Repeat work of '300(1000('abc'))'"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    fio::Status st;
    EXPECT_EQ(fio::parse_format(r.text, st), nullptr);
    EXPECT_EQ(st.code, fio::iostat::format);
    EXPECT_NE(st.message.find(r.fault), std::string::npos) << st.message;
    EXPECT_NE(st.message.find(r.text), std::string::npos) << "the message shows the text: " << st.message;
    EXPECT_THROW(fio::format(r.text), fio::FormatError);
    // A read with the text from a file reports the status instead of throwing.
    int32_t i = 7;
    fio::Status rs = fio::read("123", r.text, i);
    EXPECT_EQ(rs.code, fio::iostat::format);
    EXPECT_EQ(i, 7);
  }
}

TEST(FormatTexts, DeepNestingIsRefusedNotOverflowingTheStack) {
  std::string deep(100000, '(');
  fio::Status st;
  EXPECT_EQ(fio::parse_format(deep, st), nullptr);
  EXPECT_NE(st.message.find("nesting too deep"), std::string::npos) << st.message.substr(0, 80);
  std::string ok = std::string(20, '(') + "i2" + std::string(20, ')');
  EXPECT_NE(fio::parse_format(ok, st), nullptr) << st.message;
}

// Formats and records as a damaged file might hold them: every combination ends with a
// status (or, for writes, a FormatError), never a crash or a hang.
TEST(FormatTexts, RandomTextsAndRecordsNeverCrash) {
  std::mt19937 rng(7);
  const std::string alphabet = "()(),,,iiffeeaaggdllxxt/:'\"0123456789. *$bnzrs-+";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> len(1, 24);
  int parsed = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string text = "(";
    for (int k = len(rng); k > 0; --k) text.push_back(alphabet[pick(rng)]);
    if (n % 2) text.push_back(')');
    fio::Status st;
    const fio::Format* f = fio::parse_format(text, st);
    if (!f) {
      EXPECT_EQ(st.code, fio::iostat::format);
      continue;
    }
    ++parsed;
    std::string record;
    for (int k = len(rng); k > 0; --k) record.push_back(alphabet[pick(rng)]);
    int32_t i = 0;
    float x = 0;
    double y = 0;
    bool b = false;
    fio::FStr<5> c;
    fio::Status rs = fio::read(record, text, i, x, y, b, c);
    EXPECT_TRUE(rs.code == 0 || rs.code == -1 || rs.code == 5006 || rs.code == 5010 || rs.code == 5011) << text;
    fio::LineReader lr({record, record});
    (void)fio::read(lr, text, c, x, i);
    try {
      (void)fio::records(text, 1, 2.5f, "ab", 3.5, fio::Logical(true));
    } catch (const fio::FormatError&) {
    }
  }
  EXPECT_GT(parsed, 100);
}

TEST(FormatTexts, GrammarAndCache) {
  // Case, blanks, optional commas around "/", text after the final ")" ignored.
  EXPECT_EQ(fio::line(" ( 2 X , A , I 3 ) trailing", "a", 5), "  a  5");
  // One comma before a closing parenthesis is accepted (a hand-edited file's format).
  EXPECT_EQ(fio::line("(2(i3,),i4,)", 1, 2, 3), "  1  2   3");
  // Without commas: "ES" after a real descriptor starts the next one, not an exponent width;
  // F0.d takes an exponent width and ignores it.
  EXPECT_EQ(fio::line("(e12.4es10.3)", 1.5f, 2.5f), "  0.1500E+01 2.500E+00");
  EXPECT_EQ(fio::line("(f0.3e2,i2)", 1.5f, 3), "1.500 3");
  EXPECT_EQ(fio::records("(I2/I2 / /'x')", 1, 2), (std::vector<std::string>{" 1", " 2", "", "x"}));
  EXPECT_EQ(fio::line("(a,3(1x,i1))", "v", 1, 2, 3), "v 1 2 3");
  // A missing comma between descriptors is accepted.
  EXPECT_EQ(fio::line("(i2i3)", 1, 2), " 1  2");
  // The unlimited group repeats as long as items remain.
  EXPECT_EQ(fio::line("(a,*(1x,i1))", "n", 1, 2, 3, 4), "n 1 2 3 4");
  fio::Status st;
  const fio::Format* a = fio::parse_format("(i4,f6.0,tr1,a3)", st);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, &fio::format("(i4,f6.0,tr1,a3)"));
  EXPECT_EQ(a, fio::parse_format(std::string("(i4,f6.0,tr1,a3)"), st));
}

TEST(FormattedWrite, WrongItemTypesAndEndlessFormatsAreProgramFaults) {
  EXPECT_THROW(fio::line("(i4)", 1.5f), fio::FormatError);
  EXPECT_THROW(fio::line("(f8.3)", 1), fio::FormatError);
  EXPECT_THROW(fio::line("(a)", 1), fio::FormatError);
  EXPECT_THROW(fio::line("(l2)", "T"), fio::FormatError);
  try {
    (void)fio::line("(i3,f8.2)", 1, 2);
    FAIL() << "no exception";
  } catch (const fio::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("item 2"), std::string::npos) << e.what();
  }
  // E, D and G without digits after the point read (as F does) but cannot write a real;
  // from a text built at run time that is a status.
  EXPECT_THROW(fio::line("(i2,g10.0)", 1, 1.5f), fio::FormatError);
  EXPECT_THROW(fio::line("(e10.0)", 1.5), fio::FormatError);
  std::ostringstream os;
  EXPECT_EQ(fio::write_checked(os, "(d10.0)", 1.5).code, fio::iostat::format);
  EXPECT_EQ(os.str(), "");
  float e = 0, g = 0, dd = 0;
  ASSERT_TRUE(fio::read("   1.5e2     15        15", "(e10.0,g8.0,d7.0)", e, g, dd).ok());
  EXPECT_EQ(e, 150.0f);
  EXPECT_EQ(g, 15.0f);
  EXPECT_EQ(dd, 15.0f);
  // Items remain but the format has no data descriptor to take them.
  EXPECT_THROW(fio::line("('x')", 1), fio::FormatError);
  EXPECT_THROW(fio::line("(i3,('x'))", 1, 2), fio::FormatError);
}

TEST(FormattedWrite, StreamsRecordsAndItemLists) {
  std::ostringstream os;
  fio::write(os, "(a,i3/a)", "n=", 5, "end");
  fio::write_noadvance(os, "(a)", "prompt: ");
  fio::write(os, "(a)", "answer");
  EXPECT_EQ(os.str(), "n=  5\nend\nprompt: answer\n");

  // Moving left never goes before the record's start, whatever moves came before.
  EXPECT_EQ(fio::line("(a,t3,tl5,a)", "abcdefghij", "X"), "Xbcdefghij");
  EXPECT_EQ(fio::line("(a,tl9,a)", "abc", "X"), "Xbc");

  // A format built at run time from a count: a malformed text is a status, not a fault.
  std::ostringstream built;
  EXPECT_EQ(fio::write_checked(built, "(a,   0i3)", "n").code, fio::iostat::format);
  EXPECT_TRUE(fio::write_checked(built, "(a,   2i3)", "n", 1, 2).ok());
  EXPECT_EQ(built.str(), "n  1  2\n");

  // Several records from line() are joined by '\n'.
  EXPECT_EQ(fio::line("(3i2)", 1, 2, 3, 4), " 1 2 3\n 4");

  // Item lists built in a loop, mixed with plain values; arrays expand element by element.
  fio::OutItems items;
  for (int32_t k = 1; k <= 3; ++k) fio::add_item(items, k);
  std::vector<float> xs = {0.5f, 1.25f};
  fio::FStr<4> name = "ab";
  EXPECT_EQ(fio::line("(a,3i2,2f6.2,a)", name, std::span<const fio::OutItem>(items), xs, "|"),
            "ab   1 2 3  0.50  1.25|");
  EXPECT_EQ(fio::line("(3i2)", items), " 1 2 3");
  // float and double keep their own precision in G editing.
  EXPECT_EQ(fio::line("(2g10.3)", 9.995f, 9.995), "  10.0      9.99    ");
}

TEST(FormattedWrite, InternalWrites) {
  // Into a sub-range of a format text being built at run time.
  fio::FStr<20> f = "(i4,   g11.3,g14.3)";
  ASSERT_TRUE(fio::write_into(f.sub(5, 7), "(i3)", 12).ok());
  EXPECT_EQ(f.view(), "(i4, 12g11.3,g14.3) ");

  fio::FStr<6> s = "ZZZZZZ";
  fio::Status st = fio::write_into(s, "(i7)", 1);
  EXPECT_EQ(st.code, fio::iostat::end_of_record);
  EXPECT_FALSE(st.message.empty());
  EXPECT_EQ(s.view(), "ZZZZZZ");
  st = fio::write_into(s, "(a/a)", "x", "y");
  EXPECT_EQ(st.code, fio::iostat::end_of_file);
  EXPECT_EQ(s.view(), "ZZZZZZ");
  EXPECT_TRUE(fio::write_into(s, "(t3,a)", "q").ok());
  EXPECT_EQ(s.view(), "  q   ");

  std::array<fio::FStr<3>, 2> arr = {"ZZZ", "ZZZ"};
  std::vector<fio::CharSpan> spans = {arr[0].span(), arr[1].span()};
  EXPECT_TRUE(fio::write_into(std::span<const fio::CharSpan>(spans), "(a)", "ab").ok());
  EXPECT_EQ(arr[0].view(), "ab ");
  EXPECT_EQ(arr[1].view(), "ZZZ");
  EXPECT_EQ(fio::write_into(std::span<const fio::CharSpan>(spans), "(a/a/a)", "1", "2", "3").code,
            fio::iostat::end_of_file);
  EXPECT_EQ(arr[0].view(), "ab ");
}

TEST(FormattedRead, BadDataStatusesAndMessages) {
  struct Row {
    const char* record;
    const char* fmt;
    int code;
    const char* says;
  } rows[] = {
      {"  12.0", "(i6)", 5010, "integer read of item 1, field \"  12.0\""},
      {"99999999999", "(i11)", 5011, "overflowed"},
      {"  1.2.3", "(f7.0)", 5010, "floating point read"},
      {"1\t2", "(f3.0)", 5010, "\\t"},
      {"x", "(l1)", 5010, "logical"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.record);
    int32_t i = -1;
    float x = -1;
    bool b = true;
    fio::Status st = r.fmt[1] == 'i' ? fio::read(r.record, r.fmt, i)
                     : r.fmt[1] == 'l' ? fio::read(r.record, r.fmt, b)
                                       : fio::read(r.record, r.fmt, x);
    EXPECT_EQ(st.code, r.code);
    EXPECT_NE(st.message.find(r.says), std::string::npos) << st.message;
    EXPECT_EQ(i, -1);
    EXPECT_EQ(x, -1.0f);
    EXPECT_TRUE(b);
  }
  // Wrong target types are a format status, not an exception.
  int32_t i = 3;
  fio::Status st = fio::read("1.5", "(f3.1)", i);
  EXPECT_EQ(st.code, fio::iostat::format);
  EXPECT_NE(st.message.find("Expected REAL for item 1"), std::string::npos) << st.message;
  // Earlier items are kept, the failing one and later ones left unchanged.
  int32_t a = 0, b = 0, c = 0;
  st = fio::read("  1  x  3", "(3i3)", a, b, c);
  EXPECT_EQ(st.code, fio::iostat::bad_value);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 0);
  // A literal has no meaning in an input format.
  EXPECT_EQ(fio::read("12", "('x',i2)", a).code, fio::iostat::format);
}

// Short fields take an exact shortcut; each must give the correctly rounded value of the
// general conversion in both kinds, with implied decimals, points, exponents, leading and
// trailing zeros, and mantissas at and beyond the shortcut's limits (7 and 15 digits).
TEST(FormattedRead, ShortFieldsAreCorrectlyRounded) {
  std::mt19937_64 rng(1226);
  int mismatches = 0;
  for (int n = 0; n < 100000 && mismatches < 10; ++n) {
    std::string digits(rng() % 3, '0');
    for (int k = 1 + int(rng() % 17); k > 0; --k) digits.push_back(char('0' + rng() % 10));
    digits.append(rng() % 4, '0');
    const int d = int(rng() % 6);
    const int expo = rng() % 3 == 0 ? int(rng() % 41) - 20 : 0;
    std::string field = (rng() & 1) ? "-" : "";
    std::string canonical = field;
    const std::size_t point = rng() % (digits.size() + 3);
    if (point <= digits.size()) {
      std::string withpoint = digits;
      withpoint.insert(point, ".");
      field += withpoint;
      canonical += withpoint + "e" + std::to_string(expo);
    } else {
      field += digits;  // no point: the last d digits are decimals
      canonical += digits + "e" + std::to_string(expo - d);
    }
    if (expo != 0) field += "E" + std::to_string(expo);
    float fe = 0;
    double de = 0;
    if (std::from_chars(canonical.data(), canonical.data() + canonical.size(), fe).ec != std::errc() ||
        std::from_chars(canonical.data(), canonical.data() + canonical.size(), de).ec != std::errc())
      continue;
    const std::string w = std::to_string(field.size()), fmt = "(f" + w + "." + std::to_string(d) + ",e" + w + "." +
                                                               std::to_string(d) + ")";
    float f = -1;
    double x = -1;
    ASSERT_TRUE(fio::read(field + field, fmt, f, x).ok()) << field << " " << fmt;
    if (std::bit_cast<uint32_t>(f) != std::bit_cast<uint32_t>(fe) ||
        std::bit_cast<uint64_t>(x) != std::bit_cast<uint64_t>(de)) {
      ADD_FAILURE() << field << " with " << fmt << ": float " << f << " (want " << fe << "), double " << x <<
          " (want " << de
                    << ")";
      ++mismatches;
    }
  }
}

TEST(FormattedRead, LineReaderRecordsAndEndOfFile) {
  fio::LineReader in({"  1  2", "  3", "title", "  4.5"}, "data.txt");
  in.set_unit_number(7);
  int32_t a = 0, b = 0, c = 0;
  // Reversion moves to the next record; the rest of a record is skipped after a statement.
  ASSERT_TRUE(fio::read(in, "(2i3)", a, b, c).ok());
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  fio::FStr<8> t;
  fio::InTargets targets = fio::make_targets(t);
  ASSERT_TRUE(fio::read_items(in, "(a)", targets).ok());
  EXPECT_EQ(t.view(), "title   ");
  double x = 0;
  float y = -1;
  fio::Status st = fio::read(in, "(f5.1/f5.1)", x, y);
  EXPECT_EQ(st.code, fio::iostat::end_of_file);
  EXPECT_NE(st.message.find("data.txt"), std::string::npos) << st.message;
  EXPECT_NE(st.message.find("unit 7"), std::string::npos) << st.message;
  EXPECT_EQ(x, 4.5);
  EXPECT_EQ(y, -1.0f);
  EXPECT_TRUE(fio::read(in, "(i3)", a).end_of_file());

  // Reading into a sub-range of a text and from a substring view.
  fio::FStr<10> s = "xxxxxxxxxx";
  ASSERT_TRUE(fio::read("abcdef", "(tr1,a3)", s.sub(4, 6)).ok());
  EXPECT_EQ(s.view(), "xxxbcdxxxx");
  std::string_view rec = "....  25....";
  float v = 0;
  ASSERT_TRUE(fio::read(rec.substr(4, 4), "(f4.1)", v).ok());
  EXPECT_EQ(v, 2.5f);
}

TEST(SingleFields, EditorsAndTheGDecision) {
  EXPECT_EQ(fio::edit_i(-5, 4, 3), "-005");
  EXPECT_EQ(fio::edit_i(0, 3, 0), "   ");
  EXPECT_EQ(fio::edit_i(-2147483647 - 1, 11), "-2147483648");
  EXPECT_EQ(fio::edit_f(2.5f, 3, 0), " 2.");
  EXPECT_EQ(fio::edit_f(-0.4f, 2, 0), "**");
  EXPECT_EQ(fio::edit_e(1e100, 12, 4), "  0.1000+101");
  EXPECT_EQ(fio::edit_e(std::numeric_limits<double>::infinity(), 12, 4), "    Infinity");
  EXPECT_EQ(fio::edit_g(99999.5f, 12, 5), " 0.10000E+06");
  // Fixed decimals of G, or -1 for the exponent form; float and double decide apart.
  EXPECT_EQ(fio::g_fixed_decimals(9.995f, 3), 1);
  EXPECT_EQ(fio::g_fixed_decimals(9.995, 3), 2);
  EXPECT_EQ(fio::g_fixed_decimals(0.0f, 5), 4);
  EXPECT_EQ(fio::g_fixed_decimals(0.09995, 3), -1);
  EXPECT_EQ(fio::g_fixed_decimals(1.0f, 9), 8);
  EXPECT_EQ(fio::g_fixed_decimals(1e9f, 9), -1);
  // Widths and digit counts a caller computed wrongly give an asterisk, never a stray read.
  EXPECT_EQ(fio::edit_f(1.0f, 10, -1), "**********");
  EXPECT_EQ(fio::edit_f(1.0, -3, 2), "*");
  EXPECT_EQ(fio::edit_e(1.0f, 4, -2), "****");
  EXPECT_EQ(fio::edit_g(1.0, 3, -1), "***");
  EXPECT_EQ(fio::edit_i(5, -1), "*");
}

}  // namespace

namespace {

// The spans say where each item was put, across records, tabs, reversion and text widths.
TEST(FormattedWrite, FieldSpansGiveEachItemsRecordColumnAndWidth) {
  const fio::Format& f = fio::format("(a6,1x,i3,t20,f9.5/2x,a)");
  const fio::OutItems items = fio::detail::collect(
      std::string_view("C1"), 12, 135.0f, std::string_view("abc"), std::string_view("Fe"));
  std::vector<fio::FieldSpan> spans;
  const fio::Records r = fio::format_records(f, items, spans);
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0], "    C1  12         135.00000");
  ASSERT_EQ(spans.size(), 5u);
  const std::size_t want[5][3] = {{0, 0, 6}, {0, 7, 3}, {0, 19, 9}, {1, 2, 3}, {2, 0, 6}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(spans[i].record, want[i][0]) << i;
    EXPECT_EQ(spans[i].start, want[i][1]) << i;
    EXPECT_EQ(spans[i].width, want[i][2]) << i;
  }
  EXPECT_EQ(spans[2].kind, fio::ItemKind::Real4);
}

}  // namespace
