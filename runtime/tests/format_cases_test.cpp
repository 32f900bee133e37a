// Every measured formatted-I/O case of the reference table: writes, internal and
// non-advancing writes, refused formats, reads and refused reads. Each failing row is
// reported with its line in the table.
#include <gtest/gtest.h>

#include <sstream>

#include "runtime/format.h"
#include "runtime/tests/case_table.h"

namespace {

using kvcase::Case;

// The function-local static loads the table on the first call and keeps it for the whole run, so
// the pointer is never null and the rows outlive every test. If loading throws, the static stays
// uninitialised and the next call tries again.
const std::vector<Case>* table() {
  static const std::vector<Case> rows = kvcase::load_cases();
  return &rows;
}

// A macro rather than a function, because a failed ASSERT only returns from the function it stands
// in. Expanded in the test body, it ends the test before the table is used.
#define NEED_TABLE() ASSERT_NO_THROW(table())

// Both sides of a comparison pass through here, so they differ only when the texts do, not in how
// the table spells its escapes. Newline, quote and backslash are escaped; other characters go
// through as they are.
std::string json(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '\n') r += "\\n";
    else if (c == '"') r += "\\\"";
    else if (c == '\\') r += "\\\\";
    else r.push_back(c);
  }
  return r + "\"";
}

// The newline goes between records, not after the last one: "a" and "b" give "a\nb". No records
// and a single empty record both give an empty string.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
  return s;
}

// Runs a write row: the joined records, or "error iostat=5006" when refused.
std::string run_write(const std::string& fmt, const std::vector<kvcase::Value>& vals) {
  fio::Status st;
  const fio::Format* f = fio::parse_format(fmt, st);
  // A row can be refused in two places. A malformed text fails here with a status, while a text
  // that parses but doesn't suit the items throws during formatting below.
  if (!f) return "error iostat=" + std::to_string(st.code);
  try {
    return json(joined(fio::format_records(*f, kvcase::to_out_items(vals)).lines));
  } catch (const fio::FormatError&) {
    return "error iostat=5006";
  }
}

// The quoted text is decoded and then encoded again by json(), giving it the same form as the
// result of run_write().
std::string expected_write(const std::string& e) {
  if (auto code = kvcase::expected_error(e)) return "error iostat=" + std::to_string(*code);
  std::string s;
  std::size_t pos = 0;
  kvcase::json_string(e, pos, s);
  return json(s);
}

void check_writes(std::string_view kind, bool optional) {
  int checked = 0, skipped = 0;
  for (const Case& c : kvcase::rows_of_kind(*table(), kind)) {
    SCOPED_TRACE(c.where());
    std::vector<kvcase::Value> vals;
    ASSERT_TRUE(kvcase::parse_items(c.inputs, vals));
    fio::Status st;
    // Only a row for which the table expects output may be skipped. If the table expects an error,
    // the row goes on to the comparison, where the parse failure is the result wanted.
    if (optional && !fio::parse_format(c.format, st) && !kvcase::expected_error(c.expected)) {
      ++skipped;  // a descriptor this runtime does not offer (EN, kP)
      continue;
    }
    EXPECT_EQ(run_write(c.format, vals), expected_write(c.expected));
    ++checked;
  }
  // Without this, a kind with no rows, or with every row skipped, would pass having compared
  // nothing.
  EXPECT_GT(checked, 0);
  if (skipped) std::cout << "  " << skipped << " optional rows use descriptors not offered\n";
}

TEST(FormatCases, Writes) {
  NEED_TABLE();
  check_writes("write", false);
}
TEST(FormatCases, OptionalWrites) {
  NEED_TABLE();
  check_writes("write-optional", true);
}
TEST(FormatCases, RefusedWrites) {
  NEED_TABLE();
  check_writes("write-error", false);
}

// "into a10 = \"ZZ\" | items", "into a10 array(3) all \"ZZ\" | items",
// "into positions 2-4 of \"(...)\" | items", "into a10 | items".
TEST(FormatCases, InternalWrites) {
  NEED_TABLE();
  int checked = 0;
  for (const Case& c : kvcase::rows_of_kind(*table(), "write-internal")) {
    if (c.format == "*") continue;  // list-directed: the list-directed writer's own tests
    SCOPED_TRACE(c.where());
    auto parts = kvcase::split_outside_quotes(c.inputs, " | ");
    std::string dest_text = parts[0];
    // Only the first part names the destination. The items use the same separator, so the rest is
    // joined again for parse_items().
    parts.erase(parts.begin());
    std::string items_text;
    for (std::size_t i = 0; i < parts.size(); ++i) items_text += (i ? " | " : "") + parts[i];
    std::vector<kvcase::Value> vals;
    ASSERT_TRUE(kvcase::parse_items(items_text, vals));
    auto items = kvcase::to_out_items(vals);
    const fio::Format& f = fio::format(c.format);

    std::string got;
    fio::Status st;
    std::string before;
    std::size_t q = dest_text.find('"');
    std::string init;
    if (q != std::string::npos) {
      std::size_t p = q;
      ASSERT_TRUE(kvcase::json_string(dest_text, p, init));
    }
    if (dest_text.find("positions") != std::string::npos) {  // a sub-range of a text
      int a = 0, b = 0;
      ASSERT_EQ(std::sscanf(dest_text.c_str(), "into positions %d-%d", &a, &b), 2);
      std::string text = init;
      before = text;
      // Positions count from 1 and include both ends, so 2-4 covers text[1] to text[3]. The whole
      // text is compared afterwards, which also catches a write outside the range.
      st = fio::write_into_items(fio::CharSpan(text).sub(static_cast<std::size_t>(a), static_cast<std::size_t>(b)), f,
                                 items);
      got = json(text);
    } else if (dest_text.find("array(") != std::string::npos) {
      int width = 0, n = 0;
      ASSERT_EQ(std::sscanf(dest_text.c_str(), "into a%d array(%d)", &width, &n), 2);
      std::vector<std::string> elems(static_cast<std::size_t>(n), init);
      // Captures the elements by reference, so calling it before and after the write renders both
      // states in the same form.
      auto shown = [&] {
        std::string a = "[";
        for (std::size_t i = 0; i < elems.size(); ++i) {
          if (i) a += ',';
          a += json(elems[i]);
        }
        return a + "]";
      };
      before = shown();
      // The spans refer to the strings' own storage, so elems must not be resized or reassigned
      // between here and the write.
      std::vector<fio::CharSpan> spans;
      for (auto& e : elems) spans.emplace_back(e);
      st = fio::write_into_items(std::span<const fio::CharSpan>(spans), f, items);
      got = shown();
    } else {
      int width = 0;
      ASSERT_EQ(std::sscanf(dest_text.c_str(), "into a%d", &width), 1);
      // With no initial text given, a fill of 'Z' shows whether the write blanked the rest of the
      // destination.
      std::string text = init.empty() ? std::string(static_cast<std::size_t>(width), 'Z') : init;
      before = text;
      st = fio::write_into_items(fio::CharSpan(text), f, items);
      got = json(text);
    }
    if (auto code = kvcase::expected_error(c.expected)) {
      EXPECT_EQ(st.code, *code);
      // The array branch stores its earlier state already rendered with brackets, the other two
      // store plain text that still needs json().
      EXPECT_EQ(got, before.starts_with("[") ? before : json(before)) << "the text must stay unchanged";
    } else {
      EXPECT_EQ(st.code, 0) << st.message;
      std::string want = c.expected;
      std::size_t semi = want.find(" ; iostat=");
      if (semi != std::string::npos) want = want.substr(0, semi);
      // Each element is decoded and encoded again to match the form shown() builds, with commas
      // and no blanks between. The loop ends at the closing bracket, the first character that
      // doesn't open a string.
      if (want[0] == '[') {
        std::string norm = "[";
        std::size_t p = 1;
        bool first = true;
        while (p < want.size() && want[p] == '"') {
          std::string s;
          ASSERT_TRUE(kvcase::json_string(want, p, s));
          norm += (first ? "" : ",") + json(s);
          first = false;
          if (p < want.size() && want[p] == ',') ++p;
        }
        want = norm + "]";
      } else {
        want = expected_write(want);
      }
      EXPECT_EQ(got, want);
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// "(a) advance='no', then (a) advance='no', then (a)" with inputs "a:\"p1\" ; a:\"p2\" ; ...".
TEST(FormatCases, NonAdvancingWrites) {
  NEED_TABLE();
  int checked = 0;
  for (const Case& c : kvcase::rows_of_kind(*table(), "write-noadvance")) {
    SCOPED_TRACE(c.where());
    std::string fmts = c.format;
    // Turns ", then " into " then " so that one separator splits both spellings. Each replacement
    // shortens the text, so the loop ends.
    for (std::size_t k; (k = fmts.find(", then ")) != std::string::npos;) fmts.replace(k, 7, " then ");
    auto stmts = kvcase::split_outside_quotes(fmts, " then ");
    auto inputs = kvcase::split_outside_quotes(c.inputs, " ; ");
    ASSERT_EQ(stmts.size(), inputs.size());
    // One stream serves all statements of the row, so text written without advancing is continued
    // by the next statement.
    std::ostringstream os;
    for (std::size_t i = 0; i < stmts.size(); ++i) {
      std::string s(kvcase::strip(stmts[i]));
      bool advance = true;
      std::size_t k = s.find(" advance='no'");
      if (k != std::string::npos) {
        advance = false;
        s = s.substr(0, k);
      }
      std::vector<kvcase::Value> vals;
      ASSERT_TRUE(kvcase::parse_items(inputs[i], vals));
      fio::write_items(os, fio::format(s), kvcase::to_out_items(vals), advance);
    }
    std::string out = os.str();
    // Calling back() or pop_back() on an empty string is undefined, so the test must stop here if
    // nothing was written.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    // The newline ending the last record is checked above and then dropped, because the expected
    // text doesn't include it.
    out.pop_back();
    EXPECT_EQ(json(out), expected_write(c.expected));
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

void check_reads(std::string_view kind) {
  int checked = 0;
  for (const Case& c : kvcase::rows_of_kind(*table(), kind)) {
    SCOPED_TRACE(c.where());
    kvcase::ReadInput in;
    ASSERT_TRUE(kvcase::parse_read_input(c.inputs, in));
    std::vector<kvcase::ExpectedStatement> want;
    const auto err = kvcase::expected_error(c.expected);
    if (!err) {
      ASSERT_TRUE(kvcase::parse_expected_read(c.expected, want));
      ASSERT_EQ(want.size(), in.statements.size());
    }
    // Created once per row, so each statement on a file goes on from the record after those
    // already read. An internal record is instead read from its start by every statement.
    fio::LineReader file = fio::LineReader::from_text(in.file_bytes());
    std::string record = in.text;
    if (in.source == "internal(512)") record.resize(512, ' ');
    for (std::size_t s = 0; s < in.statements.size(); ++s) {
      kvcase::TargetSet ts(in.statements[s], in.logical_preset.value_or(true));
      std::string fmt = c.format;
      // A statement's expected result may carry its own format, which then replaces the row's.
      if (!err && !want[s].format.empty()) fmt = want[s].format;
      auto targets = ts.targets();
      fio::Status st = in.source == "file"
          ? fio::read_items(file, fmt, targets) : fio::read_items(record, fmt, targets);
      if (err) {
        EXPECT_EQ(st.code, *err) << st.message;
        // For an error row want is empty, so the lookups below must not be reached.
        continue;
      }
      EXPECT_EQ(st.code, want[s].iostat) << "statement " << s + 1 << ": " << st.message;
      if (st.code != 0) {
        EXPECT_FALSE(st.message.empty());
      }
      // Values are compared even after a nonzero status, which covers items stored before the
      // failure and those left unchanged. The sizes must match first, as both lists are indexed
      // together.
      ASSERT_EQ(want[s].values.size(), ts.types.size());
      for (std::size_t k = 0; k < ts.types.size(); ++k) {
        std::string problem = ts.check(k, want[s].values[k]);
        EXPECT_TRUE(problem.empty()) << "statement " << s + 1 << ", " << problem;
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(FormatCases, Reads) {
  NEED_TABLE();
  check_reads("read");
}
TEST(FormatCases, OptionalReads) {
  NEED_TABLE();
  check_reads("read-optional");
}
TEST(FormatCases, RefusedReads) {
  NEED_TABLE();
  check_reads("read-error");
}

}  // namespace
