// Random format texts, items and records through the formatted writer and reader: no
// crash and no sanitizer report, and every statement stays within its work bound (counted
// work and the size of what it writes, never a clock). Seeded, so a failure repeats.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/format.h"
#include "runtime/format_run.h"

namespace {

// Feeds seeded random format texts, items and records to the formatted writer and reader, and
// checks the counted work of each statement against a limit that grows with the number of items. A
// text is parsed first; one that parses is used to write random items, then to read a single
// record, then to read a short multi-line text three times. Storage for items and targets lives in
// vectors owned by the test loop, which must outlast the statements using them. A second test pins
// down how a statement over the work limit is refused.
class Gen {
 public:
  explicit Gen(uint32_t seed) : rng_(seed) {}
  // n must be at least 1, since the draw is a remainder by n; the result runs from 0 to n - 1.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  // Mostly small numbers, sometimes huge ones (damaged files).
  std::string num() {
    switch (pick(10)) {
      case 0: return std::to_string(100000 + pick(3));
      case 1: return std::to_string(99999999);
      case 2: return "0";
      default: return std::to_string(1 + pick(pick(4) == 0 ? 300 : 12));
    }
  }
  std::string descriptor(int depth) {
    static const char* letters[] = {"i", "f", "e", "es", "d", "g", "a", "l", "x", "t", "tl", "tr"};
    switch (pick(14)) {
      case 0: return "/";
      case 1: return num() + "/";
      case 2: return "'ab''c'";
      case 3: return ":";
      case 4: return pick(2) ? "bn" : "bz";
      case 5:
        // The depth check ends the recursion: a group at depth 4 gets "i3" here instead of another
        // group, so parentheses nest at most five deep.
        if (depth < 4) return (pick(5) == 0 ? "*" : pick(2) ? num() : "") + group(depth + 1);
        return "i3";
      default: break;
    }
    // The pieces are joined without regard to the letter: "3", "f", "10", ".2" and "e4" give
    // "3f10.2e4", but the same draws with "x" give a text the parser has to judge.
    std::string d = pick(3) == 0 ? num() : "";
    d += letters[pick(12)];
    if (pick(6)) d += num();
    if (pick(2)) d += "." + num();
    if (pick(8) == 0) d += "e" + num();
    return d;
  }
  std::string group(int depth) {
    std::string g = "(";
    const int n = pick(5);
    for (int i = 0; i < n; ++i) g += (i ? "," : "") + descriptor(depth);
    if (pick(40) == 0) g += "!";  // a stray character
    return g + ")";
  }
  std::string record() {
    static const char chars[] = "0123456789  +-.eEdD,TtFf/*abc\r\t";
    std::string r;
    const int n = pick(pick(10) == 0 ? 400 : 30);
    // The - 1 leaves out the literal's closing NUL. The set has no newline, so a record never
    // splits itself when records are joined with "\n".
    for (int i = 0; i < n; ++i) r.push_back(chars[pick(sizeof chars - 1)]);
    return r;
  }
  std::mt19937 rng_;
};

struct Values {
  std::vector<int32_t> i;
  std::vector<float> f;
  std::vector<double> d;
  std::vector<char> l;
  std::vector<std::string> a;
};

fio::OutItems out_items(Gen& g, Values& v, int n) {
  fio::OutItems items;
  // All vectors get their full size before the loop, so no element moves once an item has been
  // made from it.
  v.i.assign(n, 0), v.f.assign(n, 0), v.d.assign(n, 0), v.l.assign(n, 0), v.a.assign(n, "");
  for (int k = 0; k < n; ++k) {
    switch (g.pick(5)) {
      case 0: v.i[k] = static_cast<int32_t>(g.rng_()); fio::add_item(items, v.i[k]); break;
      case 1: v.f[k] = std::ldexp(float(g.pick(2000) - 1000), g.pick(200) - 100); fio::add_item(items, v.f[k]); break;
      // The factor is below 2^10 in size and the exponent at most 999, so the value stays under
      // 2^1009 and is finite.
      case 2: v.d[k] = std::ldexp(double(g.pick(2000) - 1000), g.pick(2000) - 1000); fio::add_item(items, v.d[k]);
      break;
      case 3: fio::add_item(items, fio::Logical(g.pick(2) == 1)); break;
      default: v.a[k] = g.record(); fio::add_item(items, std::string_view(v.a[k])); break;
    }
  }
  return items;
}

fio::InTargets in_targets(Gen& g, Values& v, std::vector<std::string>& texts, int n) {
  fio::InTargets t;
  v.i.assign(n, 0), v.f.assign(n, 0), v.d.assign(n, 0), v.l.assign(n, 0);
  // All texts of one call share a single length from 1 to 8. The targets hold pointers into these
  // strings, so the vector must not be resized or moved from while they are in use.
  texts.assign(n, std::string(static_cast<std::size_t>(1 + g.pick(8)), ' '));
  for (int k = 0; k < n; ++k) {
    switch (g.pick(5)) {
      case 0: t.push_back({fio::ItemKind::Int, &v.i[k], 0}); break;
      case 1: t.push_back({fio::ItemKind::Real4, &v.f[k], 0}); break;
      case 2: t.push_back({fio::ItemKind::Real8, &v.d[k], 0}); break;
      case 3: t.push_back({fio::ItemKind::Logical, &v.l[k], 0}); break;
      default: t.push_back({fio::ItemKind::Char, texts[k].data(), texts[k].size()}); break;
    }
  }
  return t;
}

int64_t bound(std::size_t items) {
  return fio::kMaxStatementWork + fio::kStatementWorkPerItem * static_cast<int64_t>(items);
}

TEST(FormatFuzz, RandomFormatsItemsAndRecordsStayWithinBounds) {
  Gen g(20261227);
  int parsed = 0, written = 0, read = 0;
  for (int iter = 0; iter < 50000; ++iter) {
    const std::string text = g.group(0);
    fio::Status st;
    const fio::Format* f = fio::parse_format(text, st);
    if (!f) {
      EXPECT_EQ(st.code, fio::iostat::format) << text;
      continue;
    }
    ++parsed;
    Values v;
    const int n = g.pick(12);
    const fio::OutItems items = out_items(g, v, n);
    std::ostringstream os;
    try {
      st = fio::write_checked_items(os, text, items);
      if (st.ok()) ++written;
    } catch (const fio::FormatError&) {
      // an item of the wrong type for its descriptor: a program fault, thrown
    }
    // Taken before the next statement runs, and also after a throw, so a statement that fails
    // halfway is held to the same bound.
    const int64_t work = fio::detail::last_statement_work;
    EXPECT_LE(work, bound(items.size())) << text;
    EXPECT_LE(static_cast<int64_t>(os.str().size()), bound(items.size())) << text;

    std::vector<std::string> texts;
    Values r;
    const fio::InTargets targets = in_targets(g, r, texts, g.pick(12));
    const std::string rec = g.record();
    st = fio::read_items(rec, *f, targets);
    EXPECT_LE(fio::detail::last_statement_work, bound(targets.size())) << text;
    // The last newline is optional, so the reader also meets a final line without one.
    std::string file = g.record() + "\n" + g.record() + (g.pick(2) ? "\n" : "");
    fio::LineReader in = fio::LineReader::from_text(file);
    // The text is only about two records long, so repeated statements on the same reader run into
    // its end; a failed status is acceptable here, excess work is not.
    for (int s = 0; s < 3; ++s) {
      st = fio::read_items(in, *f, targets);
      EXPECT_LE(fio::detail::last_statement_work, bound(targets.size())) << text;
      if (st.ok()) ++read;
    }
  }
  // The generator reaches the interesting paths, not only refused texts.
  EXPECT_GT(parsed, 10000);
  EXPECT_GT(written, 1000);
  // Counts the multi-line reads alone, up to three for each parsed format.
  EXPECT_GT(read, 1500);
}

TEST(FormatFuzz, StatementsBeyondTheWorkLimitAreRefusedNamingTheDescriptor) {
  // Each pass is within the pass bound, but 1000 items each moving 99999 columns would
  // build a record of 10^8 characters.
  std::vector<int32_t> v(1000, 1);
  std::ostringstream os;
  fio::Status st = fio::write_checked(os, "(1000(tr99999,i1))", std::span<const int32_t>(v));
  EXPECT_EQ(st.code, fio::iostat::format);
  EXPECT_NE(st.message.find("'tr99999'"), std::string::npos) << st.message;
  EXPECT_TRUE(os.str().empty());
  EXPECT_THROW(fio::records("(1000(tr99999,i1))", std::span<const int32_t>(v)), fio::FormatWorkError);
  std::string dest(10, 'Z');
  st = fio::write_into(fio::CharSpan(dest), "(1000(tr99999,i1))", std::span<const int32_t>(v));
  EXPECT_EQ(st.code, fio::iostat::format);
  // The 'Z' fill would reveal even a destination that was merely blanked before the refusal.
  EXPECT_EQ(dest, std::string(10, 'Z'));
  // The same statement with few items is fine, and long records read without a limit.
  EXPECT_EQ(fio::records("(1000(tr99999,i1))", 7).front().size(), 100000u);
  std::string line;
  for (int k = 0; k < 200000; ++k) line += " 1";
  std::vector<int32_t> many(200000, 0);
  EXPECT_TRUE(fio::read(line, "(200000i2)", std::span<int32_t>(many)).ok());
  // The record is 400000 characters long, and its last element turns from 0 to 1 only if the final
  // two-column field was reached.
  EXPECT_EQ(many.back(), 1);
}

}  // namespace
