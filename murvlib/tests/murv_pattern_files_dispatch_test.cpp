// The dispatcher: one small file per row of the mode table read through Read_Pattern, with
// the labels each row sets, the GSASTOF and PANALYTICAL forms, missing files, failing
// readers, the multi-bank entry, and the file closed on every path.
#include <string>
#include <vector>

#include "murvlib/tests/murv_pattern_files_support.h"
#include "runtime/format.h"

using namespace murv;
using namespace pattern_test;

namespace {

// The class adds nothing to PatternTest; it only gives these tests a suite name of their own.
class Dispatch : public PatternTest {};

// The step is derived so that the range always holds 11 points, which matches the 11 counts below:
// for last = 180.5 it is 80.5 / 10 = 8.05, and 100 + 10 * 8.05 gives 180.5 again. A caller can
// therefore move the end of the range without touching the counts.
std::string free_file(float last) {
  std::string s = "free title\n100.0 " + fio::line("(f6.2)", (last - 100.0f) / 10.0f) + " " +
      fio::line("(f6.1)", last) + "\n";
  for (int i = 0; i < 11; ++i) s += "5 ";
  return s + "\n";
}

std::string d1b_text() {
  // The fourth line is read by column, so each replacement is exactly as long as the field it
  // overwrites: 8 characters from column 24 and 9 from column 77. A longer or shorter text would
  // shift everything after it.
  std::string l4(112, ' ');
  l4.replace(23, 8, "  10.000");
  l4.replace(76, 9, "    0.100");
  return "1\n2\n3\n" + l4 + "\n   2\n" + fio::line("(10(i2,f8.0))", 1, 5.0f, 1, 6.0f) + "\nend\n";
}

std::string gsas_text() {
  // Bank 1 holds pairs of cell number and count, the constant-wavelength layout, and bank 2 plain
  // eight-column counts, the time-of-flight one. Their counts differ (5 and 6 against 7 and 8), so
  // a test can tell from y(1) which bank was read.
  return "GSAS\nBANK 1 2 1 CONST 1000 5 0 0 STD\n" + fio::line("(10(i2,f6.0))", 1, 5.0f, 1, 6.0f) +
         "\nBANK 2 2 1 CONST 1000 5 0 0 STD\n" + fio::line("(10f8.0)", 7.0f, 8.0f) + "\n";
}

std::string fixture_text(const std::string& name) { return slurp(fixture(name)); }

}  // namespace

TEST_F(Dispatch, EveryRowOfTheModeTable) {
  struct Row {
    const char* mode;  // nullptr: no mode
    std::string file_name;
    std::string content;
    const char* kind;
    const char* variable;
    const char* label;
    bool constant_step;
    int npts;
  };
  const std::string nls = "10.0 0.1 10.1\n      5.      6.\n      1.      1.\n";
  // The closing -1000. is not a point: the 3T2 row expects npts 1 from the single count before it.
  const std::string d1a = "t\n                      50\n   10000\n  1.0  1.0\n" + fio::line("(10(i2,f6.0))", 1, 5.0f) +
      "\n  -1000.\n";
  const std::string old = "10 0.1 10.1\n" + fio::line("(10(i2,f6.0))", 1, 5.0f, 1, 6.0f) + "\n";
  const std::string g41 = "t\n2\n3\n2 1 1 0 1 1\n10 0.1 10.1\n5 6\n";
  const std::string xy = "XYDATA\nTITLE x\nCOND:\nFILE:\nTEMP 1\nINTER 1 1 2 0\n10 5 1\n10.1 6 1\n";
  const std::string tv = "t\n2\n3\n4\n10 0.1 10.1\n" + fio::line("(5(f6.0,f10.0))", 1.0f, 5.0f, 1.0f, 6.0f) + "\n";
  // D1B and d20 share one file and the code 3, and the label keeps the caller's spelling, lower
  // case included. The free-format rows that end at 180.5 and 180.0 stand on both sides of the
  // limit above which an axis is taken for TOF instead of 2theta.
  const Row rows[] = {
      {"D1B", "a.dat", d1b_text(), "neutrons_cw", "2theta", "  3  - D1B", true, 2},
      {"d20", "a.dat", d1b_text(), "neutrons_cw", "2theta", "  3  - d20", true, 2},
      {"NLS", "a.dat", nls, "xrays_cw", "2theta", "  4  - NLS", true, 2},
      {"G41", "a.dat", g41, "neutrons_cw", "2theta", "  5  - G41", true, 2},
      {"3T2", "a.dat", d1a, "neutrons_cw", "2theta", "  6  - 3T2", true, 1},
      {"OldD2B", "a.dat", old, "neutrons_cw", "2theta", "  1  - OldD2B", true, 2},
      {"HRPT", "a.dat", fixture_text("dmc_nosig.dat"), "neutrons_cw", "2theta", "  8  - HRPT", true, 40},
      {"Socabim", "a.uxd", fixture_text("uxd_counts.uxd"), "xrays_cw", "2theta", "  9  - Socabim", true, 120},
      {"XYSIGMA", "a.xy", xy, "unknown", "2theta", " 10  - XYSIGMA", true, 2},
      {"GSAS", "a.gsa", gsas_text(), "constant_wavelength", "2theta", " 12  - GSAS", true, 2},
      {"GSASTOF2", "a.gsa", gsas_text(), "neutrons_tof", "TOF", " 12  - GSASTOF2", true, 2},
      {"PANALYTICAL", "a.XrDmL", fixture_text("scan_old.xrdml"), "xrays_cw", "2theta", " 13  - PANALYTICAL", false,
       300},
      {"PANALYTICAL", "a.csv", fixture_text("scan_3000.csv"), "xrays_cw", "2theta", " 13  - PANALYTICAL", false, 3000},
      {"TIMEVARIABLE", "a.dat", tv, "xrays_cw", "2theta", " 11  - TIMEVARIABLE", false, 2},
      {"FreeFormat", "a.dat", free_file(180.5f), "unknown", "TOF", "  0  - Free format", true, 11},
      {nullptr, "a.dat", free_file(180.0f), "unknown", "2theta", "  0  - Free format", true, 11},
      {"a mode word of 20 characters", "a.dat", free_file(120.0f), "unknown", "2theta", "  0  - Free format", true, 11},
  };
  // Taken before the first read and compared after the last one, so a descriptor left open by any
  // row shows up in the final count.
  const int fds = open_descriptors();
  for (const Row& r : rows) {
    // A new directory for each row, because most rows reuse the name a.dat with other content.
    TempDir dir;
    const std::string path = dir.file(r.file_name, r.content);
    Diffraction_Pattern p;
    p.constant_step = false;  // the readers that leave it keep this
    // The three blanks added to the path must not keep the file from being found.
    if (r.mode) Read_Pattern(path + "   ", p, std::string_view(r.mode));
    else Read_Pattern(path, p);
    SCOPED_TRACE(r.mode ? r.mode : "no mode");
    // A failed read ends the whole test here, since the fields compared below would mean nothing.
    ASSERT_FALSE(pattern_error.failed) << message();
    EXPECT_EQ(p.file_name, path);
    EXPECT_EQ(p.data_kind, r.kind);
    EXPECT_EQ(p.scattering_variable, r.variable);
    EXPECT_EQ(p.instrument, r.label);
    EXPECT_EQ(p.constant_step, r.constant_step);
    EXPECT_EQ(p.npts, r.npts);
  }
  EXPECT_EQ(open_descriptors(), fds);
  // This is what the last row leaves behind: the mode in upper case, cut to twelve characters, the
  // twelfth being a blank. A row added after it would change the expected word.
  EXPECT_EQ(pattern_files_state.mode_word, "A MODE WORD");
}

TEST_F(Dispatch, ModeWordsAndLabels) {
  TempDir dir;
  const std::string path = dir.file("a.gsa", gsas_text());
  Diffraction_Pattern p;
  Read_Pattern(path, p, "gsastof12");
  // Only four characters are kept, so in "gsastof12" the 1 selects the bank and the 2 is dropped.
  EXPECT_EQ(pattern_files_state.tof_word.view(), "TOF1");
  EXPECT_EQ(p.xmin, 1000.0f);  // bank 1, time of flight: c1 not divided
  Read_Pattern(path, p, "GSASTOF");
  // Without a digit the fourth character stays blank; the earlier TOF1 must not survive into this
  // call.
  EXPECT_EQ(pattern_files_state.tof_word.view(), "TOF ");
  Read_Pattern(path, p, "GSASTOF2");
  EXPECT_EQ(p.npts, 2);
  EXPECT_EQ(p.y(1), 7.0f);  // bank 2
  EXPECT_EQ(p.xmin, 1000.0f);

  // The extension is neither of the two that the PANALYTICAL rows above read. That is no error:
  // the pattern stays empty but still gets its kind, and the extension is kept in upper case.
  const std::string other = dir.file("a.raw", "whatever\n");
  Diffraction_Pattern q;
  Read_Pattern(other, q, "PANALYTICAL");
  EXPECT_FALSE(pattern_error.failed);
  EXPECT_EQ(q.npts, 0);
  EXPECT_EQ(q.data_kind, "xrays_cw");
  EXPECT_EQ(pattern_files_state.extension, ".RAW");

  // Twelve characters of the mode choose the row; the label keeps 13 after its code.
  Read_Pattern(other, q, "panalytical xyz");
  EXPECT_FALSE(pattern_error.failed);
  // "panalytical" has 11 characters and the blank is the twelfth, so xyz does not affect the
  // choice of row, while the 13-character label still takes in the x.
  EXPECT_EQ(q.instrument.view(), " 13  - panalytical x");
}

TEST_F(Dispatch, FailuresCloseTheFile) {
  TempDir dir;
  const int fds = open_descriptors();
  Diffraction_Pattern p;
  // A marker value: a missing file has to be noticed before anything in the pattern is changed, so
  // the title survives and file_name stays blank.
  p.title = "kept";
  Read_Pattern(dir.path("missing.dat"), p, "D1B");
  EXPECT_EQ(message(), murv_test::module_message(" The file " + dir.path("missing.dat") + " doesn't exist"));
  EXPECT_EQ(p.title, "kept");
  EXPECT_TRUE(p.file_name.blank());

  // A failed XYSIGMA read leaves kind and label blank. These checks have to come before the G41
  // read, which sets the label on the same pattern even though it fails.
  Read_Pattern(dir.file("bad.xy", "XYDATA\n"), p, "XYSIGMA");
  EXPECT_EQ(message(), " Error reading a profile DATA file of XYSigma format");
  EXPECT_TRUE(p.data_kind.blank());
  EXPECT_TRUE(p.instrument.blank());

  Read_Pattern(dir.file("bad.dat", "t\n"), p, "G41");
  EXPECT_EQ(message(), " Error in Intensity file, check your instr parameter!");
  EXPECT_EQ(p.instrument, "  5  - G41");  // labelled whatever the reader did

  const std::string folder = dir.file("sub", "");
  // The call to file() has already created a plain file of this name, and create_directory cannot
  // put a directory in its place until it is gone.
  std::filesystem::remove(folder);
  std::filesystem::create_directory(folder);
  Read_Pattern(folder, p, "D1B");
  EXPECT_EQ(message(), murv_test::module_message(" Error opening the file: " + folder + " (Is a directory)"));
  std::vector<Diffraction_Pattern> pats(2);
  int32_t n = 2;
  // The multi-bank entry words its message without the colon that Read_Pattern puts after "file",
  // so the two expected texts are not interchangeable.
  Read_Patterns_Multi(folder, pats, n, "ISIS");
  EXPECT_EQ(message(), murv_test::module_message(" Error opening the file " + folder + " (Is a directory)"));
  EXPECT_EQ(open_descriptors(), fds);

  fio::UnitTable units;
  // With a unit table passed in, unit 1 must be free again after a successful read.
  Read_Pattern(dir.file("ok.dat", d1b_text()), p, "D1B", &units);
  EXPECT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(units.free_unit(), 1);  // closed again
}

TEST_F(Dispatch, MultiPatternFiles) {
  TempDir dir;
  const std::string path = dir.file("banks.dat", "title\nBANK 1\n1000 1 0\n2000 2 0\nBANK 2\n1000 3 0\n");
  std::vector<Diffraction_Pattern> pats(7);
  int32_t n = 7;
  const int fds = open_descriptors();
  Read_Patterns_Multi(path, pats, n, "isis");
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(n, 2);
  // The loop covers all seven patterns, not just the two banks found: the labels are set on the
  // unused ones too.
  for (const auto& p : pats) {
    EXPECT_EQ(p.file_name, path);
    EXPECT_EQ(p.data_kind, "neutrons_tof");
    EXPECT_EQ(p.scattering_variable, "TOF");
    EXPECT_EQ(p.instrument, " 14  - isis");
  }
  EXPECT_EQ(pats[1].npts, 1);
  EXPECT_EQ(pats[1].y(1), 3000.0f);

  // The count goes in as the capacity and comes back as the number of banks, so it has to be set
  // again after the first call left 2 in it.
  n = 7;
  Read_Patterns_Multi(path, pats, n, "GSAS");
  EXPECT_FALSE(pattern_error.failed);
  Read_Patterns_Multi(path, pats, n, "D1B");
  // The stored message is a fixed 150 characters wide, so the expected text is padded to the same
  // width before the comparison.
  EXPECT_EQ(pattern_error.message.view(), fio::cut_pad("Invalid Mode", 150));
  Read_Patterns_Multi(dir.path("none"), pats, n, "ISIS");
  EXPECT_EQ(message(), murv_test::module_message(" The file " + dir.path("none") + " doesn't exist"));
  EXPECT_EQ(open_descriptors(), fds);
}
