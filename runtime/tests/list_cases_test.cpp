// Every list-directed row of the measured case table: reads (item values and status) and
// writes (the exact record), plus the list-directed internal writes.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/list.h"
#include "runtime/tests/case_table.h"

namespace {

using kvcase::Case;

const std::vector<Case>& all_cases() {
  static const std::vector<Case> rows = kvcase::load_cases();
  return rows;
}

// Splits "file \"...\" ; two read statements into ..." style rows into the statements' formats.
std::vector<std::string> statement_formats(const Case& c) {
  std::vector<std::string> f;
  for (const auto& p : kvcase::split_outside_quotes(c.format, ";")) f.emplace_back(kvcase::strip(p));
  return f;
}

TEST(ListCases, ReadRows) {
  ASSERT_NO_THROW(all_cases());
  int checked = 0;
  for (const Case& c : kvcase::rows_of_kind(all_cases(), "read-list")) {
    SCOPED_TRACE(c.where());
    kvcase::ReadInput in;
    ASSERT_TRUE(kvcase::parse_read_input(c.inputs, in));
    std::vector<kvcase::ExpectedStatement> want;
    ASSERT_TRUE(kvcase::parse_expected_read(c.expected, want));
    ASSERT_EQ(want.size(), in.statements.size());
    std::vector<std::string> formats = statement_formats(c);
    const bool file = in.source == "file";
    fio::LineReader reader = fio::LineReader::from_text(in.file_bytes());
    for (std::size_t s = 0; s < in.statements.size(); ++s) {
      kvcase::TargetSet set(in.statements[s], in.logical_preset.value_or(true));
      fio::InTargets targets = set.targets();
      fio::Status st;
      std::string fmt = s < formats.size() ? formats[s] : "*";
      if (fmt == "(a)") {
        // A formatted (a) statement before a list-directed one: the whole record into the text.
        ASSERT_EQ(targets.size(), 1u);
        std::string rec;
        if (reader.next(rec)) targets[0].chars() = std::string_view(rec);
        else st = fio::Status::error(fio::iostat::end_of_file, "End of file");
      } else if (file) {
        st = fio::read_list(reader, targets);
      } else {
        st = fio::read_list(in.text, targets);
      }
      EXPECT_EQ(st.code, want[s].iostat) << st.message;
      if (want[s].iostat > 0 && want[s].comment.size() > 2 && want[s].comment.front() == '(') {
        // The row gives the reference run time's message in parentheses when it is one.
        std::string msg = want[s].comment.substr(1, want[s].comment.find(')') - 1);
        if (msg.find(" item ") != std::string::npos || msg.find("floating") != std::string::npos) {
          EXPECT_EQ(st.message, msg);
        }
      }
      ASSERT_EQ(want[s].values.size(), targets.size());
      for (std::size_t k = 0; k < targets.size(); ++k) EXPECT_EQ(set.check(k, want[s].values[k]), "");
    }
    ++checked;
  }
  EXPECT_GE(checked, 120);
}

TEST(ListCases, WriteRows) {
  ASSERT_NO_THROW(all_cases());
  int checked = 0;
  for (const Case& c : kvcase::rows_of_kind(all_cases(), "write-list")) {
    SCOPED_TRACE(c.where());
    std::vector<kvcase::Value> values;
    ASSERT_TRUE(kvcase::parse_items(c.inputs, values));
    std::string want;
    std::size_t pos = 0;
    ASSERT_TRUE(kvcase::json_string(c.expected, pos, want));
    EXPECT_EQ(fio::list_line(kvcase::to_out_items(values)), want);
    ++checked;
  }
  EXPECT_GE(checked, 59);
}

TEST(ListCases, InternalWriteRows) {
  ASSERT_NO_THROW(all_cases());
  int checked = 0;
  for (const Case& c : kvcase::rows_of_kind(all_cases(), "write-internal")) {
    if (c.format != "*") continue;
    SCOPED_TRACE(c.where());
    // "into aN | items"
    std::string_view in = c.inputs;
    ASSERT_EQ(in.substr(0, 6), "into a");
    std::size_t bar = in.find(" | ");
    int width = std::stoi(std::string(in.substr(6, bar - 6)));
    std::vector<kvcase::Value> values;
    ASSERT_TRUE(kvcase::parse_items(in.substr(bar + 3), values));
    std::string dest(static_cast<std::size_t>(width), 'Z');
    fio::Status st = fio::write_list_into(fio::CharSpan(dest), kvcase::to_out_items(values));
    if (auto err = kvcase::expected_error(c.expected)) {
      EXPECT_EQ(st.code, *err);
      EXPECT_EQ(dest, std::string(static_cast<std::size_t>(width), 'Z'));  // left unchanged
    } else {
      std::string want;
      std::size_t pos = 0;
      ASSERT_TRUE(kvcase::json_string(c.expected, pos, want));
      EXPECT_EQ(st.code, 0);
      EXPECT_EQ(dest, want);
    }
    ++checked;
  }
  EXPECT_EQ(checked, 3);
}

}  // namespace

namespace {

// Short values take an exact shortcut; every one of them must give the correctly rounded
// value of the general conversion, in both kinds, also for leading and trailing zeros,
// values at the shortcut's limits (7 and 15 digits, 10^10 and 10^22) and just beyond.
// Decimal texts of 8 to 15 digits next to the midpoint between two floats: the float
// shortcut through double must fall back where rounding twice could go wrong.
TEST(ListReals, FloatsNearMidpointsAreCorrectlyRounded) {
  std::mt19937 rng(7);
  for (int n = 0; n < 100000; ++n) {
    const float f = std::bit_cast<float>(static_cast<uint32_t>(0x2f000000u + rng() % 0x20000000u));
    const double mid = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 1e30f))) / 2;
    for (int digits : {8, 12, 15}) {
      char buf[40];
      const auto r = std::to_chars(buf, buf + sizeof buf, mid, std::chars_format::scientific, digits - 1);
      const std::string s(buf, r.ptr);
      float want = 0, got = 0;
      std::from_chars(s.data(), s.data() + s.size(), want);
      ASSERT_TRUE(fio::read_list(s, got).ok()) << s;
      ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want)) << s;
    }
  }
}

TEST(ListReals, ShortValuesAreCorrectlyRounded) {
  std::mt19937_64 rng(20261226);
  int mismatches = 0;
  for (int n = 0; n < 200000 && mismatches < 10; ++n) {
    std::string s;
    if (rng() & 1) s.push_back('-');
    const int lead0 = int(rng() % 3), nd = 1 + int(rng() % 17), trail0 = int(rng() % 4);
    std::string digits(std::size_t(lead0), '0');
    for (int k = 0; k < nd; ++k) digits.push_back(char('0' + rng() % 10));
    digits.append(std::size_t(trail0), '0');
    const std::size_t point = rng() % (digits.size() + 2);
    if (point <= digits.size()) digits.insert(point, ".");
    s += digits;
    if (rng() % 3 != 0) s += "e" + std::to_string(int(rng() % 61) - 30);
    float f = -1, fe = 0;
    double d = -1, de = 0;
    // Beyond a kind's range (left to the general conversion, compared with gfortran
    // elsewhere) from_chars gives no value: not compared here.
    if (std::from_chars(s.data(), s.data() + s.size(), fe).ec != std::errc() ||
        std::from_chars(s.data(), s.data() + s.size(), de).ec != std::errc())
      continue;
    ASSERT_TRUE(fio::read_list(s, f, d).code == fio::iostat::end_of_file) << s;  // one value, two items
    ASSERT_TRUE(fio::read_list(s + " " + s, f, d).ok()) << s;
    if (std::bit_cast<uint32_t>(f) != std::bit_cast<uint32_t>(fe) ||
        std::bit_cast<uint64_t>(d) != std::bit_cast<uint64_t>(de)) {
      ADD_FAILURE() << s << ": float " << f << " (want " << fe << "), double " << d << " (want " << de << ")";
      ++mismatches;
    }
  }
}

// Records as a damaged file might hold them, read into every kind of target from a text and
// from a file whose list runs on over records: always a status, never a crash or a hang.
TEST(ListReads, RandomRecordsNeverCrash) {
  std::mt19937 rng(11);
  const std::string alphabet = "0123456789012345.,,;/  **''\"\"tTfFeEdDqQnNiI+-\t\r!x\xc5";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> len(0, 30);
  for (int n = 0; n < 20000; ++n) {
    std::vector<std::string> recs(3);
    for (auto& r : recs)
      for (int k = len(rng); k > 0; --k) r.push_back(alphabet[pick(rng)]);
    int32_t i = 0;
    float x = 0;
    double y = 0;
    bool b = false;
    fio::FStr<4> c;
    std::array<int32_t, 3> v{};
    const fio::Status s1 = fio::read_list(recs[0], i, x, y, b, c, v);
    fio::LineReader in(recs);
    const fio::Status s2 = fio::read_list(in, c, v, b, y, x, i);
    const fio::Status s3 = fio::read_list(in, x);
    for (const fio::Status* s : {&s1, &s2, &s3})
      ASSERT_TRUE(s->code == 0 || s->code == -1 || s->code == 5010) << s->code << " " << recs[0];
    EXPECT_FALSE((s1.code == 0) != s1.message.empty()) << recs[0];
  }
}

// The typed call forms: values, texts, arrays and ready-made target or item lists mixed in
// one statement, and target lists built in a loop.
TEST(ListCalls, TypedAndMixedTargetsAndItems) {
  int32_t n = 0;
  fio::FStr<6> name;
  std::array<float, 3> xyz{};
  double extra = 0;
  fio::InTargets more;
  fio::add_target(more, extra);
  EXPECT_TRUE(fio::read_list("4 'O1' 0.5 0.25 0.125 -1d0", n, name, xyz, more).ok());
  EXPECT_EQ(n, 4);
  EXPECT_EQ(name.view(), "O1    ");
  EXPECT_EQ(xyz[2], 0.125f);
  EXPECT_EQ(extra, -1.0);

  std::vector<int32_t> v(3, -1);
  fio::InTargets loop;
  for (auto& x : v) fio::add_target(loop, x);
  EXPECT_TRUE(fio::read_list("7,,9", loop).ok());  // a non-const list
  const fio::InTargets& cloop = loop;
  EXPECT_EQ(fio::read_list("1/", cloop).code, 0);
  EXPECT_EQ(v, (std::vector<int32_t>{1, -1, 9}));
  fio::LineReader in({"5 6", "7"});
  EXPECT_EQ(fio::read_list(in, loop).code, 0);
  EXPECT_EQ(v, (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(fio::read_list(in, loop).code, fio::iostat::end_of_file);

  fio::OutItems items;
  fio::add_item(items, int32_t(2));
  EXPECT_EQ(fio::list_line("n=", items, 1.5f), " n=           2   1.50000000    ");
  EXPECT_EQ(fio::list_line(), "");
  std::ostringstream os;
  fio::write_list(os, items);
  fio::write_list(os, name, "x");
  EXPECT_EQ(os.str(), "           2\n O1    x\n");
  fio::FStr<20> dest = "old";
  EXPECT_EQ(fio::write_list_into(dest, items).code, 0);
  EXPECT_EQ(dest.view(), "           2        ");
  fio::FStr<10> small = "old";
  EXPECT_EQ(fio::write_list_into(small, items, items).code, fio::iostat::end_of_record);
  EXPECT_EQ(small.view(), "old       ");
}

}  // namespace
