// The settings file: defaults, the reading rules of each section, the written layout
// (against gfortran's edit lists), the round trip and failures.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "classic_plot/shell/menus.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "classic_plot/drawing/drawing.h"
#include "murvlib/tests/scratch_support.h"

namespace tvm_test {
namespace {

using murv_test::ScratchDir;
using murv_test::slurp;

// Each test works in its own scratch folder with the real start sequence run on a settings text it
// supplies. Parameters live in one shared object reached through tavimore_params(), so a test that
// must prove a value came from a file resets that object first. Message boxes and file dialogs are
// answered from a script queued with it::play_script before the call that opens them, and boxes()
// returns what was shown.
class Settings : public Tavimore {
 protected:
  // The base set-up runs first, then TAVIMORE is pointed at the scratch folder, replacing any
  // value inherited from the shell, so a user's own settings do not enter the tests.
  void SetUp() override {
    Tavimore::SetUp();
    ::setenv("TAVIMORE", dir.dir().string().c_str(), 1);
  }
  // The start sequence on a settings file with this text (none: no file).
  void start_with(const std::string* text) {
    // A null pointer and an empty string are different cases: null removes any file left by an
    // earlier start in the same test, while an empty string writes a file of no lines.
    if (text) dir.file("tavimore.set", *text);
    else std::filesystem::remove(dir.path("tavimore.set"));
    // The order matters: the limits are read before the arrays are allocated, and init_param sets
    // the start values before the settings file is read over them. The argument 1 reads with
    // messages on; 0 is the silent reading. Because this sequence sets tavimore_file_setup itself,
    // a test that wants another save target must change the path after calling start_with.
    tvm::read_dimensions();
    tvm::tavimore_params().tavimore_file_setup = dir.path("tavimore.set");
    tvm::allocate_arrays();
    tvm::init_param();
    tvm::read_tavimore_set(1);
    tvm::definition_couleurs();
  }
  // Lets tests pass a string or a literal. start_with(nullptr) still picks the pointer overload,
  // since a pointer conversion ranks above building a std::string. The address is only needed
  // during the call.
  void start_with(const std::string& text) { start_with(&text); }
  ScratchDir dir{"tvm_settings"};
};

// The start values as seen after a start, shared by the empty-file and missing-file checks. Floats
// are compared exactly, because both sides are meant to be the same float constant and no
// arithmetic lies between.
void expect_defaults(const tvm::Tavimore_params& p) {
  EXPECT_EQ(p.tvm_window.x, 0.1f);
  EXPECT_EQ(p.tvm_window.y, 0.1f);
  EXPECT_EQ(p.tvm_window.width, 0.8f);
  EXPECT_EQ(p.tvm_window.height, 0.8f);
  EXPECT_FALSE(p.log_file || p.help_files || p.sigma_arrays || p.skip_exit_message || p.follow_tkv_folder);
  EXPECT_EQ(p.winhelp.trim(), "winhlp32");
  EXPECT_EQ(p.tics_space.shift, 20.0f);
  EXPECT_EQ(p.prf_diff_shift, 0.1875f);
  EXPECT_EQ(p.peak_critere, 0.02f);
  EXPECT_EQ(p.shoulder_critere, 2.0f);
  EXPECT_EQ(p.background_critere, 0.05f);
  // Colours are packed as red + 256 * green + 65536 * blue, so pure blue is 255 * 65536 = 16711680
  // and a plain 255 is pure red.
  EXPECT_EQ(p.pattern(1).color, 255 * 65536);  // RGB(0,0,255)
  EXPECT_EQ(p.pattern(11).color, 255 * 65536);  // the table repeats every ten slots
  EXPECT_EQ(p.pattern(1).type, 4);
  EXPECT_EQ(p.PRF_pattern(1).color, 255);
  EXPECT_EQ(p.PLV_pattern(5).type, 8);
  EXPECT_EQ(p.MIC_pattern(2).type, 5);
  EXPECT_TRUE(p.legend_PRF_filename.write && p.write_neg_grad && !p.colored_tics);
  EXPECT_EQ(p.tavimore_data_file(13).type.trim(), "13. PANalytical / Philips formats");
  EXPECT_EQ(p.prof_fit_file(2).extension.trim(), "*.PRF");
  EXPECT_EQ(p.MIC_file(4).type.trim(), "204: .IPC Tavimore");
  EXPECT_EQ(p.my_PAT_default_format, 1);
  EXPECT_EQ(p.my_RAW_data_default_format, 56);
  EXPECT_EQ(p.my_PROF_default_format, 101);
  EXPECT_EQ(p.my_cmd_line_default_format_prf, 101);
  EXPECT_EQ(p.my_cmd_line_default_SINGLE_PRF, 1);
  EXPECT_TRUE(p.F2calc_F2obs_plot && !p.sort_X_values);
  // The same packing with three different channels: 166 + 51712 + 15728640 = 15780518, which the
  // saved file shows as RGB(166,202,240).
  EXPECT_EQ(p.back_screen_color, 166 + 256 * 202 + 65536 * 240);
  EXPECT_EQ(p.back_text_color, 255 * 65536);
  // 65793 is 1 + 256 + 65536, so multiplying by it puts the same level in all three channels: here
  // the grey RGB(192,192,192).
  EXPECT_EQ(p.excluded_region_color, 192 * 65793);
  EXPECT_FALSE(p.IRF_known);
  EXPECT_EQ(p.alpha1, 1.540598f);
  EXPECT_EQ(p.alpha2, 1.544390f);
  EXPECT_EQ(p.ratio_I, 0.5f);
  EXPECT_EQ(p.cadre.largeur_tmp, 0.7f);
  EXPECT_EQ(p.cadre.bas, 0.85f);
  EXPECT_EQ(p.frame_line_thickness, 3);
  EXPECT_EQ(p.minor_Y_tics.length, 3);
  EXPECT_EQ(p.X_tics_number, 5);
  EXPECT_TRUE(p.grad_auto_X && p.grad_auto_Y && !p.grille_X);
  EXPECT_EQ(p.sigY.extent(2), 1);
}

// Answers are queued in case a box opens, but boxes() has to stay empty: neither an empty nor an
// absent settings file is worth a message.
TEST_F(Settings, EmptyAndMissingFilesGiveTheDefaults) {
  it::play_script("answer 1\nanswer 1\n");
  start_with(std::string());
  expect_defaults(tvm::tavimore_params());
  start_with(nullptr);
  expect_defaults(tvm::tavimore_params());
  EXPECT_TRUE(boxes().empty());
}

// One row of the rule table: the name shown on failure, the whole text of the settings file, and
// the check run on the parameters after the start.
struct Case {
  const char* name;
  std::string text;
  std::function<void(const tvm::Tavimore_params&)> check;
};

// Each row feeds one small file through the full start and checks the values that show the rule,
// including neighbours that must stay at their defaults.
TEST_F(Settings, SectionRules) {
  // Builds a path longer than 300 characters: 7 characters, then 14 parts of 22 give 315, and the
  // program name brings it to 328. A fixed-length buffer on the way would cut it and fail the
  // comparison.
  std::string deep_help = "C:\\help";
  while (deep_help.size() < 300) deep_help += "\\a_folder_of_the_suite";
  deep_help += "\\winhlp32.exe";
  // Three styles after a caption line, ended by a line that is no style. The second is
  // deliberately numbered 9, and colours come both as RGB(...) and as a plain number.
  const std::string styles3 =
      "[PATTERNS PLOT OPTIONS]\n! n color\n  1 RGB(255,  0,  0)  2 1.0 0 1\n 9 65280 3 2.0 1 2\n  3 RGB(  1,  2,  3)  4 "
      "1.5 1 1\nnot a style\n";
  // Sections differ in how they treat bad input: some drop a single field, some the whole line,
  // and some the whole group of lines. A blank line also ends [OPTIONS], which is why
  // locked_cursor after it stays off.
  const std::vector<Case> cases = {
      {"window x above 0.8", "[MAIN WINDOW POSITION AND SIZE]\n 0.9 0.1 0.5 0.5\n",
       [](auto& p) {
         // Only the field out of range falls back: x = 0.9 returns to 0.1 while the width 0.5 from
         // the same line is kept.
         EXPECT_EQ(p.tvm_window.x, 0.1f);
         EXPECT_EQ(p.tvm_window.width, 0.5f);
       }},
      {"window too wide", "[MAIN WINDOW POSITION AND SIZE]\n 0.2 0.2 0.9 0.9\n",
       [](auto& p) {
         // 0.2 + 0.9 = 1.1 would reach past 1, and the size comes out as 0.8. The comparison
         // allows for float rounding, unlike the exact ones elsewhere.
         EXPECT_FLOAT_EQ(p.tvm_window.width, 0.8f);
         EXPECT_FLOAT_EQ(p.tvm_window.height, 0.8f);
       }},
      {"window of three numbers", "[MAIN WINDOW POSITION AND SIZE]\n 0.2 0.2 0.5\n",
       [](auto& p) { EXPECT_EQ(p.tvm_window.x, 0.1f); }},
      {"options mixed case", "[OPTIONS]\n Write_LOG_File = y\nSkip_Exit_Message=N\npcr_history=1\n\nlocked_cursor=Y\n",
       [](auto& p) { EXPECT_TRUE(p.log_file && !p.skip_exit_message && p.PCR_history && !p.locked_cursor); }},
      {"shift and offset, six lines",
       "[SHIFT AND OFFSET]\nshift_x = 1\ny_shift = 2\nx_offset = 1.5\nnonsense = 4\nTICS_PRF = 7 3\nprf_diff_shift=x\n"
       "offset_y = 9\n",
       [](auto& p) {
         // Both word orders are accepted, shift_x as well as y_shift, and x_offset as well as
         // offset_x.
         EXPECT_EQ(p.shift_x, 1.0f);
         EXPECT_EQ(p.shift_y, 2.0f);
         EXPECT_EQ(p.offset_x, 1.5f);
         EXPECT_EQ(p.tics_space.shift, 7.0f);
         EXPECT_EQ(p.tics_space.interval, 3.0f);
         // A value that cannot be read leaves the default in place, and the reading goes on with
         // the next line.
         EXPECT_EQ(p.prf_diff_shift, 0.1875f);
         // The unknown name "nonsense" counts as one of the six lines, so offset_y is no longer
         // read.
         EXPECT_EQ(p.offset_y, 0.0f);  // the seventh line
       }},
      {"pattern styles then the table from entry 4", styles3,
       [](auto& p) {
         EXPECT_EQ(p.pattern(1).color, 255);
         // The style written with number 9 lands in slot 2: the order of the lines decides, not
         // the number in front.
         EXPECT_EQ(p.pattern(2).color, 65280);
         EXPECT_EQ(p.pattern(2).pen_width, 2);
         EXPECT_EQ(p.pattern(3).color, 1 + 2 * 256 + 3 * 65536);
         // Slots after the last style read are filled from the default table at their own
         // position, so entry 4 gets the table's fourth colour and not its first.
         EXPECT_EQ(p.pattern(4).color, 255 + 255 * 65536);  // RGB(255,0,255)
         EXPECT_EQ(p.pattern(4).type, 4);
         EXPECT_EQ(p.pattern(4).size, 1.5f);
       }},
      {"profile styles all or nothing",
       "[PRF PLOT OPTIONS]\n!\n 1 5 1 1.0 1 1\n 2 6 1 1.0 1 1\nwrite_PRF_filename=0\ncolored_tics=Y\n",
       [](auto& p) {
         // Only two of the four profile styles are present, so neither is kept: style 1 has the
         // default 255 and not the 5 from the file.
         EXPECT_EQ(p.PRF_pattern(1).color, 255);
         EXPECT_EQ(p.PRF_pattern(2).color, 0);
         EXPECT_EQ(p.PRF_pattern(4).type, 8);
       }},
      {"profile flags after four styles",
       "[PRF PLOT OPTIONS]\n!\n 1 5 1 1.0 1 1\n 2 6 1 1.0 1 1\n 3 7 1 1.0 1 1\n 4 8 1 1.0 1 1\nwrite_PRF_filename=0\n"
       "colored_tics=Y\nwrite_Y_negative_graduations=0\n",
       [](auto& p) {
         // With all four styles present they are taken, and the flags that follow them are read as
         // well.
         EXPECT_EQ(p.PRF_pattern(4).color, 8);
         EXPECT_TRUE(!p.legend_PRF_filename.write && p.colored_tics && !p.write_neg_grad);
       }},
      {"command-line formats written order", "[MY COMMAND LINE DEFAULT FORMATS (.dat, .prf, .uxd)]\n  2  101   56\n",
       [](auto& p) {
         // The three numbers go to dat, prf and uxd in the order written.
         EXPECT_EQ(p.my_cmd_line_default_format_dat, 2);
         EXPECT_EQ(p.my_cmd_line_default_format_prf, 101);
         EXPECT_EQ(p.my_cmd_line_default_format_uxd, 56);
       }},
      {"command-line formats other order", "[MY COMMAND LINE DEFAULT FORMATS]\n  2  52  103\n",
       [](auto& p) {
         // Here 52 stands before 103, yet 103 goes to prf and 52 to uxd: the place on the line
         // alone does not decide where the last two numbers go.
         EXPECT_EQ(p.my_cmd_line_default_format_prf, 103);
         EXPECT_EQ(p.my_cmd_line_default_format_uxd, 52);
       }},
      {"command-line formats rejected", "[MY COMMAND LINE DEFAULT FORMATS]\n  2  52  300\n",
       [](auto& p) {
         // One unacceptable number, 300, discards the whole line, so the valid 2 is not taken for
         // dat either.
         EXPECT_EQ(p.my_cmd_line_default_format_dat, 1);
         EXPECT_EQ(p.my_cmd_line_default_format_prf, 101);
       }},
      {"equal wavelengths", "[MY WAVELENGTHS (A)]\n 1.5406 1.5406\n",
       [](auto& p) {
         // Two equal wavelengths mean a single line: the intensity ratio becomes 1. Two different
         // ones give 0.5, as the next case shows.
         EXPECT_EQ(p.ratio_I, 1.0f);
         EXPECT_EQ(p.alpha2, p.alpha1);
       }},
      {"two wavelengths", "[MY WAVELENGTHS (A)]\n 1.5406 1.5444\n",
       [](auto& p) {
         EXPECT_EQ(p.ratio_I, 0.5f);
         EXPECT_EQ(p.alpha2, 1.5444f);
       }},
      {"four resolution values", "[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]\n! HG\n 0.1 0.2 0.3 0.4\n",
       [](auto& p) {
         EXPECT_EQ(p.IRESO, -2);
         EXPECT_TRUE(p.IRF_known);
         // With four values the last one is stored in my_Z, not in my_X, which stays 0.
         EXPECT_EQ(p.my_Z, 0.4f);
         EXPECT_EQ(p.my_X, 0.0f);
       }},
      {"frame width out of range", "[FRAME WIDTH (0.2-0.8)]\n  0.90\n",
       [](auto& p) { EXPECT_EQ(p.cadre.largeur_tmp, 0.7f); }},
      {"frame width read", "[FRAME WIDTH (0.2-0.8)]\n  0.50\n", [](auto& p) { EXPECT_EQ(p.cadre.largeur_tmp, 0.5f); }},
      {"frame features with a 10", "[FRAME FEATURES]\n 1 2 2 2 2 10 5 5 5\n",
       [](auto& p) {
         // The 10 makes the whole line invalid, so even the leading 1 is not used and the
         // thickness stays 3.
         EXPECT_EQ(p.frame_line_thickness, 3);
         EXPECT_EQ(p.major_X_tics.thickness, 3);
         EXPECT_EQ(p.major_X_tics.length, 4);
       }},
      {"frame features nine", "[FRAME FEATURES]\n 1 2 3 4 5 6 7 8 9\n",
       [](auto& p) {
         // The values 1 to 9 equal their places on the line, so each check tells directly which
         // place feeds the field: minor_Y_tics takes its thickness from place 5 and its length
         // from place 9.
         EXPECT_EQ(p.frame_line_thickness, 1);
         EXPECT_EQ(p.minor_Y_tics.thickness, 5);
         EXPECT_EQ(p.major_Y_tics.length, 7);
         EXPECT_EQ(p.minor_Y_tics.length, 9);
       }},
      {"graduations 5 0", "write_Y_negative_graduations=1\n[GRADUATIONS]\n   5  0\n",
       [](auto& p) {
         // The flag line before the header holds the word "graduations" too and must not be taken
         // for the section. A count of 5 turns the automatic graduation off for X; 0 leaves it on
         // for Y.
         EXPECT_EQ(p.grad_X.nb, 5);
         EXPECT_FALSE(p.grad_auto_X);
         EXPECT_TRUE(p.grad_auto_Y);
       }},
      {"grid", "[GRID]\n 1 2\n", [](auto& p) { EXPECT_TRUE(p.grille_X && !p.grille_Y); }},
      {"commented header", "! [GRID]\n[GRID]\n 1 1\n", [](auto& p) { EXPECT_FALSE(p.grille_X); }},
      {"screen colours", "[BACKGROUND SCREEN]\n a: 255\n b: RGB(  0,  1,  0)\n c: RGB(x)\n d:\n",
       [](auto& p) {
         // The text before the colon is not interpreted; the order of the lines chooses the
         // colour. RGB(0,1,0) is 1 * 256 = 256, an unreadable RGB(x) gives white, and an empty
         // value gives 0.
         EXPECT_EQ(p.back_screen_color, 255);
         EXPECT_EQ(p.back_text_color, 256);
         EXPECT_EQ(p.back_plot_color, 255 * 65793);
         EXPECT_EQ(p.frame_color, 0);
       }},
      {"edit files", "[EDIT FILES]\n!\n  *.pcr   ! control file\n no bang\n",
       [](auto& p) {
         // The count is 4 although one entry was read. A line without "!" adds no entry, so the
         // second extension is blank.
         EXPECT_EQ(p.nb_user_files, 4);
         EXPECT_EQ(p.user_file_extension(1).trim(), "*.pcr");
         EXPECT_EQ(p.user_file_name(1).trim(), "control file");
         EXPECT_TRUE(p.user_file_extension(2).blank());
       }},
      {"data file extensions", "[DATA FILES EXTENSIONS]\n!\n  3   *.D1A   ! my D1A\n  17 *.X ! too far\n",
       [](auto& p) {
         // The leading number chooses the slot here, unlike in the style sections. Number 17 lies
         // past the table and is ignored, and slot 4 keeps its default.
         EXPECT_EQ(p.tavimore_data_file(3).extension.trim(), "*.D1A");
         EXPECT_EQ(p.tavimore_data_file(3).type.trim(), "my D1A");
         EXPECT_EQ(p.tavimore_data_file(4).extension.trim(), "*.DAT;*.D1B");
       }},
      {"single-crystal default negative", "[DEFAULT COMMAND LINE VALUES FOR SINGLE CRYSTAL]\n -2 2\n",
       [](auto& p) {
         // The sign and the size of the first number are separate: a minus turns on sorting of X,
         // and the size picks the plot, 2 for sintheta_plot. The start value 1 selects
         // F2calc_F2obs_plot without sorting.
         EXPECT_EQ(p.my_cmd_line_default_MIC_PLOT, 2);
         EXPECT_TRUE(p.sintheta_plot && p.sort_X_values && !p.F2calc_F2obs_plot);
       }},
      {"default formats", "[MY DEFAULT FORMATS (pattern, raw, Rietveld/profile)]\n  3  52 102\n",
       [](auto& p) {
         EXPECT_EQ(p.my_PAT_default_format, 3);
         EXPECT_EQ(p.my_RAW_data_default_format, 52);
         EXPECT_EQ(p.my_PROF_default_format, 102);
       }},
      {"a help program in a folder of 300 characters, whole", "[HELP FILES]\n Y " + deep_help + "\n",
       [deep_help](auto& p) {
         EXPECT_TRUE(p.help_files);
         EXPECT_EQ(p.winhelp.trim(), deep_help);
       }},
      {"an edit-menu kind of 300 characters, whole", "[EDIT FILES]\n!\n *.pcr ! " + std::string(300, 'k') + "\n",
       [](auto& p) { EXPECT_EQ(p.user_file_name(1).trim(), std::string(300, 'k')); }},
      {"unreadable lines take defaults", "[MAIN WINDOW POSITION AND SIZE]\n a b c d\n[PEAK SEARCH DETECTION THRESHOLDS]\nx\n",
       [](auto& p) {
         EXPECT_EQ(p.tvm_window.x, 0.1f);
         EXPECT_EQ(p.peak_critere, 0.02f);
       }},
  };
  // Without the reset a value set by one case could still be there in the next and hide a failure.
  // SCOPED_TRACE puts the case name in each failure message, as all the checks share this loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tvm::reset_tavimore_params();
    start_with(c.text);
    c.check(tvm::tavimore_params());
  }
}

// The three lines are the data folder, the last file and its kind. Kind 101 sends the file name to
// the rietveld slot and leaves the pattern slot blank.
TEST_F(Settings, DirectoryFileLineThreeChoosesTheFileKind) {
  dir.file("tavimore.dir", "D:\\data\nD:\\data\\a.prf\n 101\n");
  start_with(std::string());
  const tvm::Tavimore_params& p = tvm::tavimore_params();
  // The closing separator is added in the style of the path: a backslash here, a slash for the
  // deep path below.
  EXPECT_EQ(p.data_directory.trim(), "D:\\data\\");
  EXPECT_EQ(p.scroll_name.rietveld.trim(), "D:\\data\\a.prf");
  EXPECT_TRUE(p.scroll_name.pattern.blank());
  EXPECT_EQ(p.my_PROF_default_format, 101);
  EXPECT_EQ(p.my_default_format, 101);
  // A folder and a file name of 300 characters and more are read whole.
  const std::string deep = "/d" + std::string(300, 'f') + "/e" + std::string(40, 'g');
  // The path is 2 + 300 + 2 + 40 = 344 characters. It is never created on disk, since only the
  // text of the file is under test.
  dir.file("tavimore.dir", deep + "\n" + deep + "/a.prf\n 101\n");
  start_with(std::string());
  EXPECT_EQ(p.data_directory.trim(), deep + "/");
  EXPECT_EQ(p.scroll_name.rietveld.trim(), deep + "/a.prf");
}

// A user's text that holds a section keyword is found first: the search takes the first
// line holding the keyword anywhere, and a comment holding it ends the search as missing.
TEST_F(Settings, KeywordsInOtherLinesWinTheSearch) {
  const tvm::Tavimore_params& p = tvm::tavimore_params();
  // "grid" is found in the path line; the line after it is "[GRID]", which holds no numbers.
  start_with("[AFTER KORVALIN RUN]\n C:\\grid\\tool.exe\n[GRID]\n 1 1\n");
  EXPECT_FALSE(p.grille_X || p.grille_Y);
  // A comment with the bare word does not hold the keyword "[options]": the section is read.
  start_with("! set the options here\n[OPTIONS]\nwrite_log_file = Y\n");
  EXPECT_TRUE(p.log_file);
  // A comment holding the whole keyword is found first: the section counts as missing.
  start_with("! the [OPTIONS] below\n[OPTIONS]\nwrite_log_file = Y\n");
  // log_file was true after the start before this one, so false also shows that each start puts
  // the default back before reading.
  EXPECT_FALSE(p.log_file);
}

// The nine reference lines hold four styles at indexes 0 to 3, then the window, shift, wavelength,
// resolution and frame width lines, which the save test compares. The order of the lines in the
// data file is therefore fixed.
TEST_F(Settings, StyleAndNumberFieldsMatchTheFortranEditLists) {
  const std::vector<std::string> ref = lines_of(slurp(KV_TEST_DATA + "/style_lines.txt"));
  ASSERT_EQ(ref.size(), 9u);
  // Ordinary styles are mixed with large and negative numbers (type 1000, size 100.0, pen width
  // -10), and the style numbers run from one digit to four, so that the field widths are put under
  // strain.
  const tvm::Pattern_features styles[] = {{255, 4, 1.5f, 0, 1}, {128 * 256, 1, 0.0f, 1, 2},
                                          {0, 1000, 2.25f, 100, 3}, {166 + 202 * 256 + 240 * 65536, 8, 100.0f, 1, -10}};
  const int32_t n[] = {1, 12, 123, 1234};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tvm::style_line(n[i], styles[i]), ref[static_cast<std::size_t>(i)]);
}

// Answer 6 is the yes button of the question and 1 the OK of the closing message, so each save
// that goes through needs both, in this order.
TEST_F(Settings, SaveWritesTheLayoutBacksUpAndReportsTheFolder) {
  dir.file("tavimore.set", "old\n");
  start_with(std::string("old\n"));
  tvm::Tavimore_params& p = tvm::tavimore_params();
  // The height 12345 is far above any usable window size; it tests how the fixed field prints a
  // number much larger than normal.
  p.tvm_window = {0.1f, 0.125f, 0.8f, 12345.0f};
  p.shift_x = -1.5f;
  p.my_U = 0.0034f, p.my_V = -0.0021f, p.my_W = 0.0012f;
  it::play_script("answer 6\nanswer 1\n");
  tvm::save_tavimore_setup();
  EXPECT_EQ(dir.read("tavimore.bak"), "old\n");
  const std::vector<std::string> out = lines_of(dir.read("tavimore.set"));
  const std::vector<std::string> ref = lines_of(slurp(KV_TEST_DATA + "/style_lines.txt"));
  // Stops the test here if the file is too short, since the fixed indexes below would otherwise
  // read past the end. Indexes count from 0, so out[2] is the third line.
  ASSERT_GT(out.size(), 100u);
  EXPECT_EQ(out[2], "*      T a v i m o r e   s e t t i n g s      *");
  EXPECT_EQ(out[7], ref[4]);
  EXPECT_EQ(out[11], " Max_Patterns =    15    ! max. number of patterns");
  EXPECT_EQ(out[16], "write_log_file       = N");
  EXPECT_EQ(out[27], ref[5]);
  // Returns the line k places below a header, so these checks do not depend on how long the
  // sections above are. The header must match the whole line, and k must stay within the lines
  // that follow it.
  auto after = [&](const std::string& header, std::size_t k) {
    for (std::size_t i = 0; i < out.size(); ++i)
      if (out[i] == header) return out[i + k];
    return std::string("(missing)");
  };
  EXPECT_EQ(after("[MY WAVELENGTHS (A)]", 1), ref[6]);
  EXPECT_EQ(after("[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]", 3), ref[7]);
  EXPECT_EQ(after("[FRAME WIDTH (0.2-0.8)]", 1), ref[8]);
  // The distance is 2 because a caption line stands between the header and the first style.
  EXPECT_EQ(after("[PRF PLOT OPTIONS]", 2), "  1 RGB(255,  0,  0)        4       1.5       0           1");
  const std::string kind1 = after("[DATA FILES EXTENSIONS]", 2);
  // The number and the extensions take 41 characters; blanks then pad up to offset 49, where the
  // "!" begins.
  EXPECT_EQ(kind1.substr(0, 41), "       1     *.XY;*.DAT;*.BGR;*.EPF;*.XYN");
  EXPECT_EQ(kind1.substr(49), "!  1. X,Y data + INSTRM=10");  // "! " at column 50
  EXPECT_EQ(after("[BACKGROUND SCREEN]", 1), "  background screen color: RGB(166,202,240)");
  EXPECT_EQ(after("[EXCLUDED REGION COLOR]", 1), " RGB(192,192,192)");
  EXPECT_EQ(boxes().back(), "Save Tavimore settings: | Tavimore.set file has been saved in " + dir.dir().string() +
                                "/ folder. | style 0");

  // The answer no writes nothing.
  it::play_script("answer 7\n");
  // The file from the first save is removed beforehand, so its absence afterwards proves that
  // nothing was written.
  std::filesystem::remove(dir.path("tavimore.set"));
  tvm::save_tavimore_setup();
  EXPECT_FALSE(dir.has("tavimore.set"));
}

// Most values set here differ from the defaults, so that a setting lost in writing or reading
// shows up as its default after the reset.
TEST_F(Settings, SaveThenLoadGivesTheSettingsBackWithTheFileLosses) {
  start_with(std::string());
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.tvm_window = {0.2f, 0.15f, 0.5f, 0.6f};
  p.log_file = p.PCR_history = p.write_position = true;
  p.tics_space = {15.0f, 2.0f};
  p.offset_y = 3.25f;
  p.peak_critere = 0.125f;
  p.pattern(2) = {1 + 2 * 256 + 3 * 65536, 6, 2.5f, 2, 3};
  p.PRF_pattern(3) = {7, 2, 1.0f, 1, 2};
  p.PLV_pattern(5) = {9, 3, 3.5f, 0, 1};
  p.colored_tics = true;
  p.grille_Y = true;
  p.grad_auto_X = false, p.grad_X.nb = 7;
  p.cadre.largeur_tmp = 0.55f;
  p.minor_X_tics = {2, 6};
  p.alpha1 = 0.709260f, p.alpha2 = 0.713540f, p.ratio_I = 0.5f;
  p.my_U = 0.5f, p.my_Y = 0.25f;
  p.create_IPC_file = true;
  p.my_PAT_default_format = 4;
  p.my_cmd_line_default_format_uxd = 53;
  // The -3 must come back with its sign, and on loading it also selects Flipping_ratio_plot with
  // sorting on.
  p.my_cmd_line_default_SINGLE_PRF = -3, p.my_cmd_line_default_MIC_PLOT = 2;
  p.back_plot_color = 12345;
  p.excluded_region_color = 99;
  p.nb_user_files = 1;
  p.user_file_extension(1) = "*.sum";
  p.user_file_name(1) = "summary";
  p.tavimore_data_file(2).type = "my INSTRM 0";
  // A copy by value: p refers to the shared parameters, which the reset and the second start are
  // about to overwrite.
  const tvm::Tavimore_params saved = p;
  it::play_script("answer 6\nanswer 1\n");
  tvm::save_tavimore_setup();

  tvm::reset_tavimore_params();
  start_with(dir.read("tavimore.set"));
  tvm::Tavimore_params& q = tvm::tavimore_params();
  EXPECT_EQ(q.tvm_window.x, saved.tvm_window.x);
  EXPECT_EQ(q.tvm_window.height, saved.tvm_window.height);
  EXPECT_TRUE(q.log_file && q.PCR_history && q.write_position && !q.skip_exit_message);
  EXPECT_EQ(q.tics_space.shift, 15.0f);
  EXPECT_EQ(q.offset_y, 3.25f);
  EXPECT_EQ(q.peak_critere, 0.125f);
  for (int32_t i = 1; i <= 5; ++i) {
    EXPECT_EQ(q.pattern(i).color, saved.pattern(i).color) << i;
    EXPECT_EQ(q.pattern(i).size, saved.pattern(i).size) << i;
    EXPECT_EQ(q.pattern(i).pen_width, saved.pattern(i).pen_width) << i;
    EXPECT_EQ(q.PLV_pattern(i).color, saved.PLV_pattern(i).color) << i;
  }
  EXPECT_EQ(q.PRF_pattern(3).color, 7);
  EXPECT_TRUE(q.colored_tics && q.grille_Y && !q.grille_X);
  EXPECT_EQ(q.grad_X.nb, 7);
  EXPECT_FALSE(q.grad_auto_X);
  EXPECT_EQ(q.cadre.largeur_tmp, 0.55f);
  EXPECT_EQ(q.minor_X_tics.length, 6);
  // The wavelengths pass through decimal text, so they are compared within rounding. The values
  // compared exactly elsewhere are kept unchanged by the written digits.
  EXPECT_FLOAT_EQ(q.alpha1, 0.70926f);
  EXPECT_FLOAT_EQ(q.alpha2, 0.71354f);
  EXPECT_EQ(q.my_U, 0.5f);
  EXPECT_EQ(q.my_Y, 0.25f);
  EXPECT_TRUE(q.create_IPC_file);
  EXPECT_EQ(q.my_PAT_default_format, 4);
  EXPECT_EQ(q.my_cmd_line_default_format_uxd, 53);
  EXPECT_EQ(q.my_cmd_line_default_SINGLE_PRF, -3);
  EXPECT_EQ(q.my_cmd_line_default_MIC_PLOT, 2);
  EXPECT_TRUE(q.Flipping_ratio_plot && q.sort_X_values);
  // The number 12345 is saved as channels 57 and 48 with no blue, and 57 + 256 * 48 gives 12345
  // again.
  EXPECT_EQ(q.back_plot_color, 12345 % 256 + 256 * (12345 / 256));
  EXPECT_EQ(q.excluded_region_color, 99);
  EXPECT_EQ(q.user_file_extension(1).trim(), "*.sum");
  EXPECT_EQ(q.tavimore_data_file(2).type.trim(), "my INSTRM 0");
  // The losses the file's format carries.
  EXPECT_EQ(q.nb_user_files, 4);
  // The test never set IRF_known, but the saved file carries the resolution values, and reading
  // them marks the resolution as known.
  EXPECT_TRUE(q.IRF_known);
  EXPECT_EQ(q.IRESO, 1);
}

// The older names of the profile and peak-fitting style sections are read as the current
// ones; a save writes the current names, and the styles are kept through it.
TEST_F(Settings, OlderStyleSectionsKeepTheirStylesThroughASave) {
  // The colours run from 7 to 15 without a repeat, so a style stored in the wrong slot or in the
  // wrong table is noticed. The sizes are multiples of 0.5, which floats hold exactly.
  const tvm::Pattern_features prf[4] = {{7, 2, 1.0f, 1, 2}, {8, 3, 2.0f, 0, 1}, {9, 4, 3.0f, 1, 3}, {10, 5, 0.5f, 0, 2}};
  const tvm::Pattern_features plv[5] = {
      {11, 1, 1.5f, 1, 1}, {12, 2, 2.5f, 0, 2}, {13, 3, 3.5f, 1, 3}, {14, 4, 4.5f, 0, 1}, {15, 8, 0.5f, 1, 2}};
  std::string text = "[PRF FILE OPTIONS]\n! n color marker size style width\n";
  for (int32_t i = 1; i <= 4; ++i) text += tvm::style_line(i, prf[i - 1]) + "\n";
  // This flag comes after the fourth profile style and must still be read under the older section
  // name; the blank line separates it from the next section.
  text += "write_prf_filename=0\n\n[PLV FILE OPTIONS]\n! n color marker size style width\n";
  for (int32_t i = 1; i <= 5; ++i) text += tvm::style_line(i, plv[i - 1]) + "\n";
  start_with(text);
  // Used after loading the older names and again after the save and reload, so both passes must
  // give the same styles.
  auto expect_styles = [&](const tvm::Tavimore_params& p) {
    for (int32_t i = 1; i <= 4; ++i) {
      EXPECT_EQ(p.PRF_pattern(i).color, prf[i - 1].color) << "profile style " << i;
      EXPECT_EQ(p.PRF_pattern(i).type, prf[i - 1].type) << "profile style " << i;
      EXPECT_EQ(p.PRF_pattern(i).size, prf[i - 1].size) << "profile style " << i;
      EXPECT_EQ(p.PRF_pattern(i).pen_width, prf[i - 1].pen_width) << "profile style " << i;
    }
    for (int32_t i = 1; i <= 5; ++i) {
      EXPECT_EQ(p.PLV_pattern(i).color, plv[i - 1].color) << "peak-fitting style " << i;
      EXPECT_EQ(p.PLV_pattern(i).size, plv[i - 1].size) << "peak-fitting style " << i;
    }
    EXPECT_FALSE(p.legend_PRF_filename.write) << "the flag after the profile styles";
  };
  expect_styles(tvm::tavimore_params());
  it::play_script("answer 6\nanswer 1\n");
  tvm::save_tavimore_setup();
  const std::string saved = dir.read("tavimore.set");
  EXPECT_NE(saved.find("[PRF PLOT OPTIONS]"), std::string::npos);
  EXPECT_EQ(saved.find("[PRF FILE OPTIONS]"), std::string::npos);
  // The reset makes sure the styles checked next come from the saved text and not from the first
  // load.
  tvm::reset_tavimore_params();
  start_with(saved);
  expect_styles(tvm::tavimore_params());
}

TEST_F(Settings, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
  // Permission bits do not hold root back, so under root the save would succeed and the test would
  // say nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  // A name ending in "/" makes a folder, not a file.
  dir.file("ro/", "");
  dir.file("ro/tavimore.set", "old\n");
  start_with(std::string());
  // Set after the start, which reads the ordinary scratch file; only the save is sent to the
  // folder that is about to become read-only.
  tvm::tavimore_params().tavimore_file_setup = dir.path("ro/tavimore.set");
  ::chmod(dir.path("ro").c_str(), 0555);
  // Mode 0555 forbids creating, renaming or removing entries in the folder. It goes back to 0755
  // straight after the save, since the folder's contents cannot be deleted while it is read-only.
  it::play_script("answer 6\nanswer 1\n");
  tvm::save_tavimore_setup();
  ::chmod(dir.path("ro").c_str(), 0755);
  EXPECT_EQ(dir.read("ro/tavimore.set"), "old\n");
  EXPECT_NE(boxes().back().find("could not be saved"), std::string::npos);
}

// A folder in the settings file's place cannot be created: the message and no change.
TEST_F(Settings, SaveOverAFolderReports) {
  start_with(std::string());
  dir.file("sub/", "");
  dir.file("sub/tavimore.set/", "");
  tvm::tavimore_params().tavimore_file_setup = dir.path("sub/tavimore.set");
  it::play_script("answer 6\nanswer 1\n");
  tvm::save_tavimore_setup();
  // The reason in brackets is the system's own error text, so the message tells the user why the
  // save failed.
  EXPECT_EQ(boxes().back(), "Save Tavimore settings: |  The settings could not be saved in " +
                                dir.path("sub/tavimore.set") + " ! (Is a directory) | style 0");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path("sub/tavimore.set")));
}

TEST_F(Settings, SaveMessageWithoutTheUsualNameHasNoFolder) {
  start_with(std::string());
  tvm::tavimore_params().tavimore_file_setup = dir.path("other.cfg");
  it::play_script("answer 6\nanswer 1\n");
  tvm::save_tavimore_setup();
  // The two blanks before "folder." are where the folder name would stand: it is left empty when
  // the settings file is not called tavimore.set.
  EXPECT_EQ(boxes().back(), "Save Tavimore settings: | Tavimore.set file has been saved in  folder. | style 0");
  EXPECT_TRUE(dir.has("other.bak") == false && dir.has("other.cfg"));
  // A folder of 300 characters is named whole.
  std::filesystem::path deep = dir.dir() / "suite";
  while (deep.string().size() < 300) deep /= "a_folder_of_the_suite";
  // The save does not have to create folders, so the deep one is made first. It is built from
  // short parts because a single name of 300 characters is refused by common file systems.
  std::filesystem::create_directories(deep);
  tvm::tavimore_params().tavimore_file_setup = (deep / "tavimore.set").string();
  it::play_script("answer 6\nanswer 1\n");
  tvm::save_tavimore_setup();
  EXPECT_EQ(boxes().back(),
            "Save Tavimore settings: | Tavimore.set file has been saved in " + deep.string() + "/ folder. | style 0");
}

}  // namespace
}  // namespace tvm_test

namespace tvm_test {
namespace {

// One file covers the program, application, web site and after-run sections together, which also
// shows that each stops where the next begins.
TEST_F(Settings, ProgramsApplicationsSitesAndAfterRun) {
  const std::string text =
      "[RUN PROGRAMS]\n"
      " DICVOL06 = \"C:\\Program Files\\Dicvol\\Dicvol06.exe\"   ! indexing  !  Windows version\n"
      " Korvalin = C:\\KV\\wkv2k.lnk  ! shortcut !  Windows version\n"
      "   Editor = C:\\Tools\\MyEdit.EXE  ! editor !  W\n"
      "     kedlo = kedlo edit_pcr  ! ed ! W\n"
      "   mytool = /opt/Tools/Run.sh ! Korvalin build for tests !  DOS (2)\n"
      "   other  = D:\\x.bat ! plain ! dos (7)\n"
      "\n"
      "[SYSTEM APPLICATIONS]\n"
      "Browser = /usr/bin/Firefox\n"
      "nonsense\n"
      "PDFreader        = evince\n"
      "! the end\n"
      "CIFviewer = late\n"
      "[WEB SITES]\n"
      "Home page = https://example.org/Home\n"
      "Docs = https://example.org/docs ! the manual\n"
      "\n"
      "[AFTER KORVALIN RUN]\n"
      " KEDLO EDIT_PCR no_plot_prf\n";
  start_with(text);
  const tvm::Tavimore_params& p = tvm::tavimore_params();
  // Quotes removed, letter case kept; the kind text after the last "!".
  EXPECT_EQ(p.dicvol.trim(), "C:\\Program Files\\Dicvol\\Dicvol06.exe");
  // Dicvol stands first in [RUN PROGRAMS] and gets position 1, although it is not the first
  // program in the start order of the fields.
  EXPECT_EQ(p.num_dicvol, 1);
  EXPECT_EQ(p.version(p.num_dicvol).trim(), "Windows version");
  // A shortcut is refused: the default path and kind.
  EXPECT_EQ(p.Korvalin.trim(), "wkv2k");
  EXPECT_EQ(p.version(p.num_korvalin).trim(), "Windows version");
  // The editor's ".exe" is cut whatever its case.
  EXPECT_EQ(p.my_editor.trim(), "C:\\Tools\\MyEdit");
  EXPECT_EQ(p.kedlo.trim(), "kedlo edit_pcr");
  EXPECT_EQ(p.nb_progs, 10);
  std::vector<int32_t> positions = {p.num_korvalin, p.num_kv_console, p.num_edit,  p.num_dicvol,   p.num_lomerine,
                                    p.num_treor,    p.num_ito,        p.num_kedlo, p.num_tervosin, p.num_nelvin};
  // Sorted, the ten positions must be exactly 1 to 10: programs named in the file and those left
  // out together get one position each, with no gap and no duplicate.
  std::sort(positions.begin(), positions.end());
  EXPECT_EQ(positions, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(p.nb_dos_arg(p.num_kv_console), 0);
  // User programs: upper-case names, kinds at positions past the built-in ones.
  EXPECT_EQ(p.nb_user_progr, 2);
  EXPECT_EQ(p.user_progr_name(1).trim(), "MYTOOL");
  EXPECT_EQ(p.user_progr(1).trim(), "/opt/Tools/Run.sh");
  EXPECT_EQ(p.user_progr_help(1).trim(), "Korvalin build for tests");
  EXPECT_TRUE(p.korvalin_progr(1));
  EXPECT_FALSE(p.korvalin_progr(2));
  // The number in "DOS (n)" is the argument count, whatever the letter case. It is limited to 3,
  // so "dos (7)" gives 3.
  EXPECT_EQ(p.nb_dos_arg(tvm::user_program_position(1)), 2);
  EXPECT_EQ(p.nb_dos_arg(tvm::user_program_position(2)), 3);
  EXPECT_EQ(p.version(p.num_dicvol).trim(), "Windows version");  // not overwritten by user program 1
  EXPECT_TRUE(p.user_progr_name(3).blank());
  EXPECT_EQ(p.system_browser.trim(), "/usr/bin/Firefox");
  EXPECT_EQ(p.system_PDF_reader.trim(), "evince");
  EXPECT_TRUE(p.system_CIF_viewer.blank());  // after the "!" line
  EXPECT_EQ(p.nb_web_sites, 2);
  EXPECT_EQ(p.web_site_address(1).trim(), "https://example.org/Home");
  EXPECT_TRUE(p.web_site_comment(1).blank());
  EXPECT_EQ(p.web_site_comment(2).trim(), "the manual");
  // The words are matched in any letter case. A "no_" prefix turns an action off, and draw_kvs,
  // which is not named, stays off.
  EXPECT_TRUE(p.edit_kedlo && p.edit_pcr && !p.plot_prf && !p.draw_kvs);

  // A second reading of the same file gives the same positions.
  const int32_t dicvol = p.num_dicvol, kv = p.num_korvalin, nelvin = p.num_nelvin;
  tvm::init_param();
  tvm::read_tavimore_set(0);
  EXPECT_EQ(p.num_dicvol, dicvol);
  EXPECT_EQ(p.num_korvalin, kv);
  EXPECT_EQ(p.num_nelvin, nelvin);
  // Still 2 and not 4: a second reading replaces the user programs and does not append to them.
  EXPECT_EQ(p.nb_user_progr, 2);
}

// The editor's ".exe" and a shortcut's ".lnk" are found in the program's own name: a folder's
// name may hold either.
TEST_F(Settings, ProgramFoldersMayHoldExeAndLnk) {
  start_with(
      "[RUN PROGRAMS]\n"
      " Korvalin = /opt/kv.LNK.d/wkv2k  ! refinement !  Linux version\n"
      "   Editor = /opt/my.executables/edit.exe  ! editor !  W\n"
      "   mytool = /opt/x.lnk/run.sh ! a tool ! DOS (2)\n");
  const tvm::Tavimore_params& p = tvm::tavimore_params();
  // The line is not refused: ".LNK" sits in a folder's name, and the differing kind text proves
  // the entry was really taken from the file.
  EXPECT_EQ(p.Korvalin.trim(), "/opt/kv.LNK.d/wkv2k");
  EXPECT_EQ(p.version(p.num_korvalin).trim(), "Linux version");
  // Cutting at the first ".exe" would leave "/opt/my", because ".executables" also begins with it.
  EXPECT_EQ(p.my_editor.trim(), "/opt/my.executables/edit");
  EXPECT_EQ(p.user_progr(1).trim(), "/opt/x.lnk/run.sh");
  EXPECT_EQ(p.nb_dos_arg(tvm::user_program_position(1)), 2);
}

TEST_F(Settings, ProgramsWriteAndReadBack) {
  start_with(std::string());
  tvm::Tavimore_params& p = tvm::tavimore_params();
  EXPECT_EQ(p.Korvalin.trim(), "wkv2k");
  EXPECT_TRUE(p.plot_prf);
  p.dicvol = "D:\\Index\\Dicvol 06";
  p.version(p.num_dicvol) = "DOS (1)";
  // These two are changed only to show at the end that the save does not carry them.
  p.kedlo = "my_kedlo";
  p.Kv_console = "my_console";
  p.nb_user_progr = 1;
  p.user_progr_name(1) = "LONGPROGRAMNAME1";
  p.user_progr(1) = "/opt/Long/Prog";
  p.user_progr_help(1) = "something";
  // Built-in and user programs share the version table, so the slot must come from
  // user_program_position; index 1 itself belongs to a built-in program.
  p.version(tvm::user_program_position(1)) = "W";
  p.system_HGL_viewer = "hp2xx";
  p.nb_web_sites = 1;
  p.web_site_name(1) = "Site";
  p.web_site_address(1) = "https://example.org";
  p.web_site_comment(1) = "c";
  p.plot_prf = false;
  p.draw_kvs = true;
  it::play_script("answer 6\nanswer 1\n");
  tvm::save_tavimore_setup();
  const std::string saved = dir.read("tavimore.set");
  // Searching with the line breaks on both sides checks the complete line: the name is set right
  // in a field of 13, and a longer name loses its end.
  EXPECT_NE(saved.find("\n       Dicvol = D:\\Index\\Dicvol 06    ! Dicvol program      !  DOS (1)\n"), std::string::npos);
  EXPECT_NE(saved.find("\nLONGPROGRAMNA = /opt/Long/Prog  ! something  !  W\n"), std::string::npos);
  EXPECT_NE(saved.find("\nSite             = https://example.org ! c\n"), std::string::npos);
  EXPECT_NE(saved.find("\n[AFTER KORVALIN RUN]\n  no_plot_prf  no_edit_pcr  draw_kvs\n"), std::string::npos);

  tvm::reset_tavimore_params();
  start_with(saved);
  const tvm::Tavimore_params& q = tvm::tavimore_params();
  // The blank inside the path survives without quotes, as the path ends at the "!" and not at the
  // first space.
  EXPECT_EQ(q.dicvol.trim(), "D:\\Index\\Dicvol 06");
  EXPECT_EQ(q.nb_dos_arg(q.num_dicvol), 1);
  EXPECT_EQ(q.user_progr_name(1).trim(), "LONGPROGRAMNA");  // cut to 13 by the written field
  EXPECT_EQ(q.user_progr(1).trim(), "/opt/Long/Prog");
  EXPECT_EQ(q.system_HGL_viewer.trim(), "hp2xx");
  EXPECT_EQ(q.web_site_comment(1).trim(), "c");
  EXPECT_TRUE(!q.plot_prf && q.draw_kvs && !q.edit_pcr);
  // Not written: back to their defaults.
  EXPECT_EQ(q.kedlo.trim(), "kedlo");
  EXPECT_EQ(q.Kv_console.trim(), "kv2k");
}

}  // namespace
}  // namespace tvm_test

namespace tvm_test {
namespace {

// Covers both ways out of the file dialog: a cancel that must leave everything alone, and a choice
// that replaces the settings and clears the loaded data.
TEST_F(Settings, LoadingAnotherFileResetsWithIt) {
  start_with(std::string());
  tvm::set_redraw_hook(tvm::dessin);
  tvm::menu_definition();  // the reset sets the menu items back
  tvm::Tavimore_params& p = tvm::tavimore_params();
  const std::string other = dir.file("other.set", "[GRID]\n 1 1\n[DIMENSIONS OF ARRAYS]\n Max_Patterns = 7\n");
  it::play_script("answer 0\n");  // cancelled: nothing changes
  tvm::load_setting_file();
  EXPECT_EQ(p.tavimore_file_setup.trim(), dir.path("tavimore.set"));
  EXPECT_FALSE(p.grille_X);
  // Pretends two patterns are loaded, so the 0 expected at the end shows a real reset.
  p.Npat = 2;
  it::play_script("answer 1 " + other + "\n");
  tvm::load_setting_file();
  // Only the title and the start of the file filter are compared; the rest of the logged text is
  // left out.
  EXPECT_EQ(it::log().of("file").back().substr(0, 61),
            "Select a Tavimore setting file: | Tavimore settings file|*.se");
  EXPECT_EQ(p.tavimore_file_setup.trim(), other);
  EXPECT_TRUE(p.grille_X && p.grille_Y);
  EXPECT_EQ(p.MaxCourbes, 7);  // the limits read again from the new file
  // The limit alone is not enough: the arrays have to be allocated again at the new size of 7.
  EXPECT_EQ(p.data_file.extent(1), 7);
  EXPECT_EQ(p.Npat, 0);
}

}  // namespace
}  // namespace tvm_test

namespace tvm_test {
namespace {

// The whole file the writer makes from the start values and an empty settings file; the
// golden file was checked line by line against the file's layout.
TEST_F(Settings, SavedDefaultsMatchTheGoldenFile) {
  // Every label, blank and default counts in this comparison, so a deliberate change to the layout
  // or to a start value needs the golden file changed with it.
  start_with(std::string());
  it::play_script("answer 6\nanswer 1\n");
  tvm::save_tavimore_setup();
  EXPECT_EQ(dir.read("tavimore.set"), slurp(KV_TEST_DATA + "/tavimore_defaults.set"));
}

}  // namespace
}  // namespace tvm_test

namespace tvm_test {
namespace {

// The single answer belongs to the one box expected in the whole test; the later checks that the
// count is still 1 prove that neither the silent reading nor the files that exist open another.
TEST_F(Settings, MissingResolutionFileIsReportedOnlyWithMessages) {
  const std::string text = "[MY IRF FILE (IRESO  IRF file name)]\n  4     missing.irf\n";
  it::play_script("answer 1\n");
  start_with(text);
  tvm::Tavimore_params& p = tvm::tavimore_params();
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "Tavimore message: | missing.irf Erroneous IRF file defined in Tavimore.set ! | style 0"}));
  // With messages on, a name whose file is not found is cleared, while the IRESO number from the
  // same line is kept.
  EXPECT_TRUE(p.scroll_name.irf.blank());
  EXPECT_EQ(p.IRESO, 4);
  tvm::read_tavimore_set(0);  // a silent re-read keeps the name
  EXPECT_EQ(p.scroll_name.irf.trim(), "missing.irf");
  EXPECT_EQ(boxes().size(), 1u);
  dir.file("present.irf", "x\n");
  dir.file("tavimore.set", "[MY IRF FILE]\n 5 \"" + dir.path("present.irf") + "\"\n");
  // Reads again directly, without the full start, so only the new text of the file changes the
  // parameters.
  tvm::read_tavimore_set(1);
  EXPECT_EQ(p.scroll_name.irf.trim(), dir.path("present.irf"));
  EXPECT_EQ(p.IRESO, 5);
  // A file in a folder of more than 300 characters is found by its whole name.
  std::string deep;
  while (deep.size() < 310) deep += "a_folder_of_a_deep_tree/";
  // Thirteen parts of 24 characters give 312. The folders must really exist here, since the reader
  // looks for the file on disk.
  std::filesystem::create_directories(dir.path(deep));
  dir.file(deep + "deep.irf", "x\n");
  dir.file("tavimore.set", "[MY IRF FILE]\n 6 \"" + dir.path(deep + "deep.irf") + "\"\n");
  tvm::read_tavimore_set(1);
  EXPECT_EQ(p.scroll_name.irf.trim(), dir.path(deep + "deep.irf"));
  EXPECT_EQ(p.IRESO, 6);
  EXPECT_EQ(boxes().size(), 1u);
}

}  // namespace
}  // namespace tvm_test
