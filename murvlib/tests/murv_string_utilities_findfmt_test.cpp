// The data-line format finder: the read formats it builds (checked by reading the same line
// with the runtime's edit-descriptor reader), its message block for every error code, reading
// from a file with comment lines and end of file, and the columns of a numeric format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_string_utilities.h"
#include "runtime/format.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

class FindFmt : public ::testing::Test {
 protected:
  void SetUp() override { string_utilities_state.reset(); }
};

// One variable for each letter of a template (I integer, F real, 1-9 and A-E a text of that
// width filled with '?'), and the read targets that point at them; not copied, as the targets
// point into it.
struct TemplateVariables {
  // Each list has one slot for every template position, whatever its letter, so position k of the
  // template is index k everywhere. Integers and reals start at -999 to make a slot that was not
  // read stand out.
  std::vector<int32_t> ints;
  std::vector<float> reals;
  std::vector<std::string> texts;
  fio::InTargets targets;

  explicit TemplateVariables(const std::string& tmpl)
      : ints(tmpl.size(), -999), reals(tmpl.size(), -999.0f), texts(tmpl.size()) {
    // The vectors got their full size in the initialiser list and must not grow afterwards, since
    // the targets keep raw pointers to their elements.
    for (std::size_t k = 0; k < tmpl.size(); ++k) {
      const char c = fio::upper_char(tmpl[k]);
      if (c == 'I') {
        targets.push_back({fio::ItemKind::Int, &ints[k], 0});
      } else if (c == 'F') {
        targets.push_back({fio::ItemKind::Real4, &reals[k], 0});
      } else {
        // Digits give widths 1 to 9 and letters go on from 10: "A" is 10 and "E" is 14.
        const std::size_t w = (c >= '1' && c <= '9') ? std::size_t(c - '0') : std::size_t(10 + c - 'A');
        // The text must have its final length before its data pointer is taken in the next line,
        // because assign may move the characters.
        texts[k].assign(w, '?');
        targets.push_back({fio::ItemKind::Char, texts[k].data(), w});
      }
    }
  }
  TemplateVariables(const TemplateVariables&) = delete;
  TemplateVariables& operator=(const TemplateVariables&) = delete;
};

// Reads line with fmt into targets made from the template's letters and returns the values as
// "v1|v2|..." (integers and reals as numbers, texts trimmed).
std::string read_back(const std::string& line, const std::string& fmt, const std::string& tmpl) {
  TemplateVariables v(tmpl);
  const fio::Status st = fio::read_items(line, fmt, v.targets);
  // The failure is returned as text, so it appears in the caller's comparison beside the expected
  // values.
  if (!st.ok()) return "read status " + std::to_string(st.code);
  std::ostringstream out;
  for (std::size_t k = 0; k < tmpl.size(); ++k) {
    const char c = fio::upper_char(tmpl[k]);
    if (k) out << '|';
    if (c == 'I')
      out << v.ints[k];
    else if (c == 'F')
      out << v.reals[k];
    else
      out << fio::trim(v.texts[k]);
  }
  return out.str();
}

TEST_F(FindFmt, TemplateCaseAndUnusedRestOfLine) {
  struct Case {
    std::string line, tmpl, fmt, values;
  };
  const Case cases[] = {
      {"  12  3.45 abc", "if3", "(i4,f6.0,tr1,a3)", "12|3.45|abc"},
      {"1 2 3", "I", "(i1)", "1"},
      {"ab cd", "1", "(a1)", "a"},
  };
  for (const auto& c : cases) {
    // A copy, because the finder may write into the line it is given: it turns some tabs into
    // blanks.
    std::string line = c.line;
    fio::FStr<60> fmt;
    FindFMT(nullptr, fio::CharSpan(line), c.tmpl, fmt);
    EXPECT_EQ(findfmt_error_code, 0) << c.line << " / " << c.tmpl;
    // In the first case the leading blanks belong to the numbers: "  12" is i4 and "  3.45" is
    // f6.0, where the point in the data overrides the 0 decimals. The blank before a text is
    // skipped with tr1, since a3 would otherwise read it.
    EXPECT_EQ(fmt.trim(), c.fmt) << c.line << " / " << c.tmpl;
    EXPECT_EQ(read_back(line, fmt.trim(), c.tmpl), c.values) << c.line << " / " << c.tmpl;
  }
}

// The same lines read by gfortran with the formats the finder must build
// (tools/gen_findfmt_reads.py): the finder builds that format, and the runtime's reader
// gives gfortran's values and status.
TEST_F(FindFmt, BuiltFormatsReadAsGfortranReadsThem) {
  std::ifstream in(murv_test::data_path("findfmt_reads.tsv"));
  ASSERT_TRUE(in) << "missing fixture findfmt_reads.tsv";
  std::string rec;
  int rows = 0;
  while (std::getline(in, rec)) {
    if (rec.empty() || rec[0] == '#') continue;
    std::vector<std::string> col;
    std::size_t from = 0;
    // Split by hand so that an empty column is kept; reading with >> would drop it and shift the
    // later ones. The columns are the quoted line, template, format, read status and values.
    for (;;) {
      const std::size_t tab = rec.find('\t', from);
      col.push_back(rec.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    ASSERT_EQ(col.size(), 5u) << rec;
    std::string line;
    // Starts after the opening quote and stops before the closing one. A backslash is dropped and
    // the character after it taken as it stands, even if that is a backslash itself.
    for (std::size_t k = 1; k + 1 < col[0].size(); ++k) {
      if (col[0][k] == '\\') ++k;
      line.push_back(col[0][k]);
    }
    const std::string& tmpl = col[1];
    ++rows;

    std::string data = line;
    fio::FStr<60> fmt;
    FindFMT(nullptr, fio::CharSpan(data), tmpl, fmt);
    EXPECT_EQ(findfmt_error_code, 0) << line;
    EXPECT_EQ(fmt.trim(), col[2]) << line;

    TemplateVariables v(tmpl);
    // Reads the copy the finder has worked on, not the fixture's line, because the format fits the
    // line after its tabs were replaced.
    const fio::Status st = fio::read_items(data, fmt.trim(), v.targets);
    EXPECT_EQ(st.code, std::stoi(col[3])) << line;
    // A read that ends with an error has no values to compare; the status alone is the result.
    if (st.code != 0) continue;
    std::vector<std::string> expect;
    from = 0;
    for (;;) {
      const std::size_t bar = col[4].find('|', from);
      expect.push_back(col[4].substr(from, bar == std::string::npos ? std::string::npos : bar - from));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    ASSERT_EQ(expect.size(), tmpl.size()) << line;
    for (std::size_t k = 0; k < tmpl.size(); ++k) {
      const char c = fio::upper_char(tmpl[k]);
      if (c == 'I')
        EXPECT_EQ(v.ints[k], std::stoi(expect[k])) << line << " #" << k;
      else if (c == 'F')
        EXPECT_EQ(v.reals[k], std::strtof(expect[k].c_str(), nullptr)) << line << " #" << k;
      else
        EXPECT_EQ(fio::trim(v.texts[k]), expect[k]) << line << " #" << k;
    }
  }
  EXPECT_GE(rows, 10);
}

TEST_F(FindFmt, TabsSeparateFields) {
  std::string line = "5\t6\tab";
  fio::FStr<40> fmt;
  FindFMT(nullptr, fio::CharSpan(line), "II2", fmt);
  EXPECT_EQ(findfmt_error_code, 0);
  // The tab before 6 is turned into a blank and counted in i2, while the tab before the text stays
  // and is skipped by tr1.
  EXPECT_EQ(fmt.trim(), "(i1,i2,tr1,a2)");
  EXPECT_EQ(line, "5 6\tab");  // the tab opening a number became a blank
  EXPECT_EQ(read_back(line, fmt.trim(), "II2"), "5|6|ab");

  line = "\t5";  // a tab in column 1 ends the field before it: nothing taken
  FindFMT(nullptr, fio::CharSpan(line), "I", fmt);
  // Code 8 is set here without any message lines, unlike the case "ab \tc" in the next test, so
  // the code has to be checked and not the block.
  EXPECT_EQ(findfmt_error_code, 8);
  EXPECT_EQ(findfmt_messages.nlines, 0);
}

std::vector<std::string> messages() {
  std::vector<std::string> v;
  for (int32_t k = 0; k < findfmt_messages.nlines; ++k) v.push_back(findfmt_messages.txt[k].trim());
  return v;
}
const std::string at_line1 = " => Please check your input file at line:      1 !";

TEST_F(FindFmt, MessageBlockOfEachError) {
  struct Case {
    std::string line, tmpl;
    int32_t code;
    std::vector<std::string> lines;
  };
  // From column 2 on, dashes lead up to the caret, which stands under the offending character of
  // the quoted line: in "1..5" that is the second dot, column 3. At the start of the line the
  // caret comes first and the dashes follow it.
  const Case cases[] = {
      {"  12", " ", 1, {" FindFMT: empty format descriptor (0 field) !", " '  12'", at_line1}},
      {"1.5", "I", 3, {" FindFMT: integer field found real !", " '1.5'", " --^", at_line1}},
      {"1..5", "F", 4, {" FindFMT: begged dot, sign or 'e' character !", " '1..5'", " ---^", at_line1}},
      {"1+-2", "IF", 4, {" FindFMT: begged dot, sign or 'e' character !", " '1+-2'", " ---^", at_line1}},
      {"1EE2", "F", 4, {" FindFMT: begged dot, sign or 'e' character !", " '1EE2'", " ---^", at_line1}},
      {"E5", "I", 5, {" FindFMT: invalid character in an integer field !", " 'E5'", "   ^----", at_line1}},
      {"1 2", "IX", 6, {" FindFMT: invalid field in format descriptor !", " '1 2'", "   ^----", at_line1}},
      {"12 3", "I F", 6, {" FindFMT: invalid field in format descriptor !", " '12 3'", " --^", at_line1}},
      {"1a", "I", 7, {" FindFMT: invalid character in a numeric field !", " '1a'", " --^", at_line1}},
      {"ab \tc", "22", 8, {" FindFMT: 0 character in current field !", " 'ab \tc'", " ----^", at_line1}},
      {"abc", "21", 10, {" FindFMT: separator missing !", " 'abc'", " ---^", at_line1}},
      {"ab12", "2I", 10, {" FindFMT: separator missing !", " 'ab12'", " ---^", at_line1}},
      {"E5", "F", 11, {" FindFMT: incomplete E or D format !", " 'E5'", "   ^----", at_line1}},
      {"1 -E", "IF", 11, {" FindFMT: incomplete E or D format !", " '1 -E'", " ----^", at_line1}},
      {"- 5", "F", 12, {" FindFMT: incomplete number !", " '- 5'", " --^", at_line1}},
      {"1E- 5", "F", 12, {" FindFMT: incomplete number !", " '1E- 5'", " ----^", at_line1}},
  };
  for (const auto& c : cases) {
    string_utilities_state.reset();
    std::string line = c.line;
    fio::FStr<40> fmt;
    FindFMT(nullptr, fio::CharSpan(line), c.tmpl, fmt);
    EXPECT_EQ(findfmt_error_code, c.code) << c.line << " / " << c.tmpl;
    EXPECT_EQ(messages(), c.lines) << c.line << " / " << c.tmpl;
  }
}

TEST_F(FindFmt, FieldScansCalledDirectly) {
  // A line position before the line is taken as its start, never read before the text.
  std::string line = "12 ab";
  // The scan starts before the line and must still take "12" from columns 1 and 2: ipos ends on
  // the last column used and ncar is the number of characters.
  int32_t ipos = -3, ncar = -1;
  treatnumerfield(findfmt_integer, fio::CharSpan(line), 5, ipos, ncar);
  EXPECT_EQ(findfmt_error_code, 0);
  EXPECT_EQ(ipos, 2);
  EXPECT_EQ(ncar, 2);
  // The wanted width goes in negated, as -2, and comes back as 2, the number of characters taken.
  int32_t kind = -2, nblank = -1;
  ipos = -1;
  treatmcharfield(kind, fio::CharSpan(line), 5, ipos, nblank);
  EXPECT_EQ(findfmt_error_code, 0);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(ipos, 2);
}

TEST_F(FindFmt, FormatTextTooShort) {
  std::string line = "1 2";
  // Six characters hold "(i1,i2" exactly, so it is the closing parenthesis that no longer fits.
  // The caller gets code 9 and an unfinished format that must not be used for reading.
  fio::FStr<6> fmt;
  FindFMT(nullptr, fio::CharSpan(line), "II", fmt);
  EXPECT_EQ(findfmt_error_code, 9);
  EXPECT_EQ(messages(), (std::vector<std::string>{" FindFMT: format string length exceeded !", " '1 2'",
                                                 " ---^", at_line1}));
  EXPECT_EQ(fmt.view(), "(i1,i2");  // the fields appended so far, no closing parenthesis
}

TEST_F(FindFmt, MessageLinesOfOtherCodesAndLongLines) {
  findfmt_error_code = 42;  // codes stored by other readers
  // Position 0 means there is no column to point at, so the block has no caret line.
  findfmt_err("data", 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{" FMT decode error number:42", " 'data'"}));
  findfmt_error_code = 100;
  findfmt_err("", 1);
  // The number is written in two columns, so 100 overflows to asterisks. An empty line is shown as
  // one blank between the quotes.
  EXPECT_EQ(messages(), (std::vector<std::string>{" FMT decode error number:**", " ' '", "   ^----"}));
  // Read errors are stored as -100 less the status, so -105 prints as status 5.
  findfmt_error_code = -105;
  findfmt_err("x", 1);
  EXPECT_EQ(findfmt_messages.txt[0].trim(), " FindFMT: read error on the data line ! status:   5");
  findfmt_error_code = 0;
  findfmt_err("x", 1);  // nothing to report: the block is kept
  EXPECT_EQ(findfmt_messages.nlines, 3);

  // A line longer than 129 characters is shown without quotes, the caret one column left.
  std::string line = "1" + std::string(18, ' ') + "a" + std::string(118, ' ') + "xx";
  ASSERT_EQ(line.size(), 140u);
  fio::FStr<40> fmt;
  string_utilities_state.reset();
  FindFMT(nullptr, fio::CharSpan(line), "II", fmt);
  EXPECT_EQ(findfmt_error_code, 7);
  ASSERT_EQ(findfmt_messages.nlines, 4);
  EXPECT_EQ(findfmt_messages.txt[1].view(), " " + line.substr(0, 131));
  // Without the opening quote the text starts one column earlier, so 19 dashes put the caret under
  // column 20.
  EXPECT_EQ(findfmt_messages.txt[2].trim(), " " + std::string(19, '-') + "^");
}

TEST_F(FindFmt, ReadsFromAFileSkippingCommentsUntilEndOfFile) {
  fio::LineReader in(std::vector<std::string>{"! comment", "# x", "", "   ", "  12 ab", " !5"});
  in.set_unit_number(7);
  std::ostringstream echo;
  init_findfmt(10);
  std::string line(20, ' ');
  fio::FStr<40> fmt;

  FindFMT(&in, fio::CharSpan(line), "I2", fmt, &echo);
  EXPECT_EQ(findfmt_error_code, 0);
  EXPECT_EQ(fmt.trim(), "(i4,tr1,a2)");
  EXPECT_EQ(fio::trim(line), "  12 ab");
  // Skipped lines count too: four comment or blank lines and the data line take the counter from
  // 10 to 15.
  EXPECT_EQ(findfmt_line_number, 15);
  // The echo includes the skipped lines, with trailing blanks removed, so the line of three blanks
  // comes out empty.
  EXPECT_EQ(echo.str(), "! comment\n# x\n\n\n  12 ab\n");

  FindFMT(&in, fio::CharSpan(line), "I", fmt);  // a "!" after blanks is data
  EXPECT_EQ(findfmt_error_code, 7);
  EXPECT_EQ(findfmt_line_number, 16);
  EXPECT_EQ(findfmt_messages.txt[3].trim(), " => Please check your input file at line:     16 !");

  FindFMT(&in, fio::CharSpan(line), "I", fmt);
  EXPECT_EQ(findfmt_error_code, -1);
  // Reaching the end of the file counts as a line as well, although none was read.
  EXPECT_EQ(findfmt_line_number, 17);
  ASSERT_EQ(findfmt_messages.nlines, 5);  // appended to the block of the last failure
  EXPECT_EQ(findfmt_messages.txt[4].view(),
            fio::FStr<132>(" => Non FATAL End of file !,  logical unit:    7").view());

  FindFMT(&in, fio::CharSpan(line), "I", fmt);  // a sixth line is dropped
  EXPECT_EQ(findfmt_error_code, -1);
  EXPECT_EQ(findfmt_messages.nlines, 5);

  // The next failure rewrites the block from its first line.
  std::string bad = "x";
  FindFMT(nullptr, fio::CharSpan(bad), "I", fmt);
  // After an end-of-file note the next failure starts a new block, so the old fifth line must be
  // cleared and not just left out of the count. The line number 19 includes both attempts at the
  // end of the file.
  EXPECT_EQ(findfmt_messages.nlines, 4);
  EXPECT_EQ(findfmt_messages.txt[3].trim(), " => Please check your input file at line:     19 !");
  EXPECT_TRUE(findfmt_messages.txt[4].blank());

  inc_linenum(3);
  EXPECT_EQ(findfmt_line_number, 22);
  init_findfmt();
  EXPECT_EQ(findfmt_line_number, 0);
  EXPECT_EQ(findfmt_messages.nlines, 0);
  EXPECT_TRUE(findfmt_messages.txt[0].blank());
}

TEST_F(FindFmt, ReadsUnitsOfTheUnitTable) {
  const auto dir = murv_test::scratch_path("kv_findfmt_units");
  std::filesystem::create_directories(dir);
  const std::string data = (dir / "job.pcr").string(), log = (dir / "job.log").string();
  {
    // The inner block closes the stream, so the data are on disk before the unit table opens the
    // file.
    std::ofstream f(data);
    f << "! title\n  3 0.5\n";
  }
  fio::UnitTable units;
  ASSERT_TRUE(units.open(3, data, fio::OpenMode::Old).ok());
  ASSERT_TRUE(units.open(8, log, fio::OpenMode::Replace).ok());
  std::string line(30, ' ');
  fio::FStr<40> fmt;
  FindFMT(units, 3, fio::CharSpan(line), "IF", fmt, 8);
  EXPECT_EQ(findfmt_error_code, 0);
  EXPECT_EQ(fmt.trim(), "(i3,f4.0)");
  FindFMT(units, 3, fio::CharSpan(line), "IF", fmt, 8);
  EXPECT_EQ(findfmt_error_code, -1);
  EXPECT_EQ(findfmt_messages.txt[0].trim(), " => Non FATAL End of file !,  logical unit:    3");

  init_findfmt();
  FindFMT(units, 9, fio::CharSpan(line), "IF", fmt);  // not connected
  // The status of an unconnected unit is packed into the code like any other read error, so the
  // message gets 5002 back from it.
  EXPECT_EQ(findfmt_error_code, -100 - fio::iostat::bad_unit);
  EXPECT_EQ(findfmt_messages.txt[0].trim(), " FindFMT: read error on the data line ! status:5002");

  line = "  4";  // unit 0: the line as passed
  FindFMT(units, 0, fio::CharSpan(line), "I", fmt);
  EXPECT_EQ(fmt.trim(), "(i3)");
  // Closing the units writes out the log, which is read back next. It holds the two lines once:
  // the read at end of file adds nothing.
  units.close_all();
  std::ifstream echoed(log);
  std::string all((std::istreambuf_iterator<char>(echoed)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "! title\n  3 0.5\n");
  std::filesystem::remove_all(dir);
}

// The width of an item is read as the list-directed reader reads an integer; gfortran's reads
// of the same texts (tools/gen_findfmt_reads.py) decide the column count or the failure.
TEST_F(FindFmt, ItemNumbersReadAsGfortranReadsThem) {
  std::ifstream in(murv_test::data_path("findfmt_numbers.tsv"));
  ASSERT_TRUE(in) << "missing fixture findfmt_numbers.tsv";
  std::string rec;
  int rows = 0;
  while (std::getline(in, rec)) {
    if (rec.empty() || rec[0] == '#') continue;
    const std::size_t t1 = rec.find('\t'), t2 = rec.find('\t', t1 + 1);
    // Drops the quotes around the text, which are there so that blanks at its ends survive in the
    // fixture.
    const std::string text = rec.substr(1, t1 - 2);
    const int ios = std::stoi(rec.substr(t1 + 1, t2 - t1 - 1));
    const int value = std::stoi(rec.substr(t2 + 1));
    if (text.size() + 1 > 10) continue;  // items are cut to 10 characters
    ++rows;
    string_utilities_state.reset();
    int32_t n = -1;
    NumCol_from_NumFmt("(I" + text + ")", n);
    // A number that reads well but is 0 or negative is still no width, so it counts as a failure
    // with 0 columns.
    if (ios == 0 && value > 0) {
      EXPECT_FALSE(string_error.failed) << text;
      EXPECT_EQ(n, value) << text;
    } else {
      EXPECT_TRUE(string_error.failed) << text;
      EXPECT_EQ(n, 0) << text;
    }
  }
  EXPECT_GE(rows, 10);
}

TEST_F(FindFmt, ColumnsOfANumericFormat) {
  struct Case {
    const char* fmt;
    int32_t columns;
  };
  // A repeat count multiplies the width: 4 + 2 * 10 + 3 = 27. Since a width is read as a
  // list-directed integer, "2*14" means 14 given twice and yields 14, and a slash ends the number.
  // The last item is cut to 10 characters, "f123456789", before its width is read.
  const Case cases[] = {
      {"(i4, 2f10.4, 3x)", 27}, {"(3F10.4)", 30},  {"  (i4,f8.3,e12.4,g10.3)", 34},
      {"( 2e15.6 )", 30},       {"(I2*14)", 14},   {"(i14/)", 14},
      {"(x5)", 5},              {"(f12345678901.2)", 123456789},
  };
  for (const auto& c : cases) {
    string_utilities_state.reset();
    int32_t n = -1;
    NumCol_from_NumFmt(c.fmt, n);
    EXPECT_FALSE(string_error.failed) << c.fmt;
    EXPECT_EQ(n, c.columns) << c.fmt;
  }
  // One bad item spoils the whole format: "(i4,a3)" gives 0 columns and not the 4 of its first
  // item. An empty item after a trailing comma counts as bad too.
  for (const char* bad : {"(i4,a3)", "(tr2,i4)", "()", "(i0)", "(1.5F4)", "", "(i4,)"}) {
    string_utilities_state.reset();
    int32_t n = -1;
    NumCol_from_NumFmt(bad, n);
    EXPECT_TRUE(string_error.failed) << bad;
    EXPECT_EQ(string_error.text(), "Illegal format string passed to subroutine:  NumCol_from_NumFmt") << bad;
    EXPECT_EQ(n, 0) << bad;
  }
}

}  // namespace
