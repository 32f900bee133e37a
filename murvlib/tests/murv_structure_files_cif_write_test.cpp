// The powder-profile block: its 18 lines character for character, the block id field, a second
// write replacing the first, and a failed write reported. The report form: its length for each
// kind, the data line, placeholders only, the rules, and a second write replacing the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "murvlib/murv_structure_files.h"
#include "murvlib/tests/test_support.h"
#include "murv_pattern_files_support.h"

namespace {

using namespace murv;

// The target starts as a long old text, so a writer that overwrote without truncating would leave
// its tail behind and fail the whole-file comparison. The cases share one path, so each write also
// has to replace the one before it.
TEST(CifWriter, PowderProfileBlock) {
  pattern_test::TempDir dir;
  const std::string path = dir.file("p.cif", "an old and much longer file\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
  // The block number is right-aligned in a field three characters wide: 7 becomes two blanks and
  // "7", while 1000 does not fit and becomes "***". Block 0 stands for no number and gives "?".
  struct Case {
    int32_t block;
    const char* id_line;
  } cases[] = {{0, "_pd_block_id      ?"}, {7, "_pd_block_id         7"}, {1000, "_pd_block_id       ***"}};
  for (const Case& c : cases) {
    // The blank added to the path must be dropped by the writer, since the result is read back
    // from the path without it.
    ASSERT_TRUE(Cif_Put_Powder_Profile(path + " ", c.block).ok());
    const std::string expected =
        std::string("data_profile\n \n") + c.id_line +
        "\n \nloop_\n_pd_proc_point_id\n"
        "_pd_proc_2theta_corrected             # one of \n"
        "_pd_proc_energy_incident              # these \n"
        "_pd_proc_d_spacing                    # three\n"
        "_pd_proc_intensity_net\n_pd_calc_intensity_net \n_pd_proc_ls_weight      \n"
        "?     ?     ?     ?     ?     ?     ?\n \n"
        "# The following lines are used to test the character set of files sent by     \n"
        "# network email or other means. They are not part of the CIF data set.        \n"
        "# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              \n"
        "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ \n";
    EXPECT_EQ(pattern_test::slurp(path), expected) << c.block;
  }
  // Cleared first, so the flag checked below can only come from the failed write. The failure must
  // show both in the returned status and in err_strfile.
  Init_Err_StrFile();
  EXPECT_FALSE(Cif_Put_Powder_Profile(dir.path("no/such/p.cif"), 1).ok());
  EXPECT_TRUE(err_strfile.failed);
}

// The number of "?" marks in a line.
std::size_t marks(const std::string& line) {
  std::size_t n = 0;
  for (std::size_t p = line.find('?'); p != std::string::npos; p = line.find('?', p + 1)) ++n;
  return n;
}

// Kind -1 must give the same length as kind 2 and likewise no section 6, so a kind outside 0 and 1
// falls back to the short form.
TEST(CifWriter, ReportFormLengthsAndSections) {
  struct Case {
    int32_t kind;
    std::size_t lines;
    const char* section6;  // the crystal-data header, or null when the kind writes none
  } cases[] = {{0, 404, "# 6. CRYSTAL DATA"},
               {1, 462, "# 6. POWDER SPECIMEN AND CRYSTAL DATA"},
               {2, 359, nullptr},
               {-1, 359, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::vector<std::string> lines = murv_test::lines(cif_report_template_text(c.kind, ""));
    EXPECT_EQ(lines.size(), c.lines);
    bool header = false, pd = false, single = false;
    for (const std::string& l : lines) {
      // rfind with position 0 can match only at the start of the line, so a name mentioned inside
      // a remark does not count.
      header = header || l.rfind("# 6. ", 0) == 0;
      pd = pd || l.rfind("_pd_", 0) == 0;
      single = single || l.rfind("_diffrn_reflns_number", 0) == 0;
    }
    EXPECT_EQ(header, c.section6 != nullptr);
    if (c.section6) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.section6), lines.end());
    }
    EXPECT_EQ(pd, c.kind == 1);
    EXPECT_EQ(single, c.kind == 0);
  }
}

// Every item is a placeholder: a data name is followed by "?" (and perhaps a remark) or by a
// text field holding "?" or nothing; every loop row has one mark per name.
TEST(CifWriter, ReportFormHoldsPlaceholdersOnly) {
  for (int32_t kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    const std::vector<std::string> lines = murv_test::lines(cif_report_template_text(kind, "NaCl"));
    std::size_t loop_names = 0;
    bool in_loop = false;
    // A small state machine: "loop_" opens a loop, the names after it are counted, and the first
    // line that is not a name is taken as its row and closes it. A blank line is harmless to the
    // index tests below, because index 0 of an empty string yields a null character.
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const std::string& l = lines[k];
      const std::string t = fio::adjustl(l);
      if (l == "loop_") {
        in_loop = true;
        loop_names = 0;
        continue;
      }
      if (in_loop && t[0] == '_') {
        ++loop_names;
        continue;
      }
      if (in_loop) {
        // The author loop's row holds one mark and two text fields.
        const std::size_t expected = loop_names == 3 && marks(l) == 1 ? 1 : loop_names;
        // The row is cut at "#" so that a question mark in a remark is not counted; without a "#",
        // the whole line is kept.
        EXPECT_EQ(marks(l.substr(0, l.find('#'))), expected) << "row " << k + 1 << ": " << l;
        in_loop = false;
        continue;
      }
      if (l[0] == '_') {
        // What follows the first blank, trimmed: "_name  ? # remark" gives "? # remark". A name
        // with no blank after it gives an empty string, which means its value is a text field on
        // later lines.
        const std::string rest = fio::trim(fio::adjustl(l.substr(l.find(' ') == std::string::npos ? l.size() : l.find(' '))));
        const bool text_field = rest.empty() || rest[0] == '#';
        if (text_field) {
          // Indented remark lines may stand between the name and its text field, so j moves past
          // them to the line that must open the field.
          std::size_t j = k + 1;
          while (j < lines.size() && lines[j][0] == ' ' && fio::adjustl(lines[j])[0] == '#') ++j;
          // Fatal, because both lines[j] and lines[j + 1] are read next.
          ASSERT_LT(j + 1, lines.size());
          EXPECT_EQ(lines[j][0], ';') << "line " << j + 1;
          // The opening line holds the mark or nothing, and the very next line must close the
          // field, so text filled in between would fail.
          EXPECT_TRUE(fio::trim(lines[j]) == ";" || fio::trim(lines[j]) == "; ?" || fio::trim(lines[j]) == ";  ?")
              << "line " << j + 1 << ": " << lines[j];
          EXPECT_EQ(fio::trim(lines[j + 1]), ";") << "line " << j + 2;
        } else {
          EXPECT_EQ(rest[0], '?') << "line " << k + 1 << ": " << l;
          // Anything longer than the bare mark must contain a "#".
          EXPECT_TRUE(rest.size() == 1 || rest.find('#') != std::string::npos) << "line " << k + 1 << ": " << l;
        }
      }
      if (l[0] == '#' && l[1] == '=') {
        EXPECT_TRUE(l.size() == 78 || l.size() == 79) << "line " << k + 1;
      }
      if (l[0] == '#' && l[1] == '#') {
        EXPECT_EQ(l.size(), 78u) << "line " << k + 1;
      }
    }
  }
}

// A blank code gives "?", trailing blanks are cut and leading ones are kept, so " Fe2O3" gives
// "data_ Fe2O3".
TEST(CifWriter, ReportFormDataLineAndReplacement) {
  struct Case {
    const char* code;
    const char* data_line;
  } cases[] = {{"", "data_?"}, {"   ", "data_?"}, {"NaCl  ", "data_NaCl"}, {" Fe2O3", "data_ Fe2O3"}};
  for (const Case& c : cases) {
    const std::vector<std::string> lines = murv_test::lines(cif_report_template_text(0, c.code));
    std::vector<std::string> data;
    for (const std::string& l : lines)
      if (l.rfind("data_", 0) == 0) data.push_back(l);
    // The form holds two data blocks, the fixed global one first and then the one named by the
    // code; fatal because both are indexed below.
    ASSERT_EQ(data.size(), 2u) << c.code;
    EXPECT_EQ(data[0], "data_global");
    EXPECT_EQ(data[1], c.data_line);
  }
  pattern_test::TempDir dir;
  const std::string path = dir.path("report.cif");
  // The first form (kind 1, 462 lines) is longer than the second (kind 2, 359 lines), so leftovers
  // of the first would show in the comparison.
  ASSERT_TRUE(Cif_Put_Report_Template(path, 1, "first").ok());
  ASSERT_TRUE(Cif_Put_Report_Template(path + "  ", 2, "").ok());
  EXPECT_EQ(pattern_test::slurp(path), cif_report_template_text(2, ""));
  Init_Err_StrFile();
  EXPECT_FALSE(Cif_Put_Report_Template(dir.path("no/such/report.cif"), 0, "").ok());
  EXPECT_TRUE(err_strfile.failed);
}

}  // namespace
