// The text, number-format, colour, file-name and reading-state utilities, and the curve
// mathematics (checked against numpy float32 and scipy references made by
// tools/gen_tavimore_math_reference.py).
#include <cmath>
#include <fstream>
#include <sstream>

#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/math.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/line_reader.h"

namespace {

using tvm_test::Tavimore;
namespace it = kit::items;

// --- line parsing ----------------------------------------------------------------------

struct Columns_case {
  // The line, the number of columns expected from it, and the expected Lecture_ok after the call.
  const char* line;
  int32_t n;
  bool ok;
};

// A quoted text with a blank inside is one column. A blank line reports one column but sets
// Lecture_ok to false, without a message box.
TEST_F(Tavimore, ColumnsOfADataLine) {
  const Columns_case cases[] = {
      {"10.0 20.0 30.0", 3, true},
      {"   10.0    20.0  30.0   ", 3, true},
      {"10.0,20.0", 1, true},  // only blanks separate
      {"\"my label\" 1.0 2.0", 3, true},
      {"'a b' 1.0", 3, true},  // apostrophes are no quotes here
      {"", 1, false},
      {"        ", 1, false},
  };
  for (const Columns_case& c : cases) {
    SCOPED_TRACE(c.line);
    int32_t n = 0;
    tvm::nombre_de_colonnes(c.line, n);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(tvm::tavimore_params().Lecture_ok, c.ok);
  }
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Tavimore, ColumnHoldingMinusNaN) {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  int32_t n = 0;
  // Queued beforehand, because the warning box opens inside the call.
  it::play_script("answer 1\n");
  tvm::nombre_de_colonnes("12.5 -NaN 3", n);
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(p.Lecture_ok);
  EXPECT_EQ(p.info_box, 1);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Tavimore WARNING: |  ==> Error reading: string  2 is -NaN !! | style 0"}));
  // "-nan" and "-NaN," are other texts; UXD and XRDML files are not tested.
  for (const char* line : {"1 -nan", "1 -NaN,2"}) {
    tvm::nombre_de_colonnes(line, n);
    // Lecture_ok was false after the first line, so this also shows that the call sets it back to
    // true.
    EXPECT_TRUE(p.Lecture_ok) << line;
  }
  for (int kind = 0; kind < 2; ++kind) {
    // Exactly one of the two flags is on in each round; the same line would fail with both off.
    p.file_type.UXD = kind == 0;
    p.PAN_file.XRDML = kind == 1;
    tvm::nombre_de_colonnes("12.5 -NaN", n);
    EXPECT_TRUE(p.Lecture_ok);
  }
  // Still the one box of the first line: none of the later calls opened another.
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(Tavimore, NextLineAndKeywordSearch) {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  fio::LineReader unit = fio::LineReader::from_text("! comment\n  !another\n   first line\nlast\n", "peaks.dat");
  fio::FStr<20> line;
  tvm::get_texte(unit, line);
  // Comment lines and leading blanks are skipped, and the ten characters are padded to the fixed
  // length of 20.
  EXPECT_EQ(line.str(), "first line          ");
  tvm::get_texte(unit, line);
  EXPECT_EQ(line.trim(), "last");
  tvm::get_texte(unit, line);  // the end where a line is due
  EXPECT_TRUE(line.blank());
  // The end of the text is reported through Lecture_ok alone, with no box, so a caller has to test
  // the flag.
  EXPECT_FALSE(p.Lecture_ok);
  EXPECT_TRUE(boxes().empty());

  // The search stops at the first line holding the keyword in any case. It counts as found only
  // where the keyword stands in brackets and the line is no comment; otherwise found is 0 although
  // a proper line follows. With no match the last line read is returned.
  struct Search_case {
    const char* text;
    int32_t found;
    const char* line;
  } cases[] = {
      {"[GENERAL]\n  [Options] x\n[OPTIONS]\n", 1, "[options] x"},
      {"! [OPTIONS] are below\n[OPTIONS]\n", 0, "! [options] are below"},
      {"# options\n[OPTIONS]\n", 0, "# options"},
      {"[GENERAL]\n", 0, "[general]"},
  };
  for (const Search_case& c : cases) {
    SCOPED_TRACE(c.text);
    fio::LineReader in = fio::LineReader::from_text(c.text, "tavimore.set");
    fio::FStr<32> keyword = "OPTIONS";
    fio::FStr<132> found_line;
    int32_t found = -1;
    tvm::recherche(in, keyword, found, found_line);
    EXPECT_EQ(found, c.found);
    // The keyword is changed in place to lower case, so the caller's variable does not keep its
    // old spelling.
    EXPECT_EQ(keyword.trim(), "options");
    EXPECT_EQ(found_line.trim(), c.line);
  }
}

TEST_F(Tavimore, ValueWithItsDeviation) {
  // The digits in brackets count in units of the last decimal of the value: 1.234(5) gives 5 *
  // 0.001 = 0.005, and 2.5(12) gives 12 * 0.1 = 1.2. Without brackets the deviation is 0.
  struct Esd_case {
    const char* text;
    float value, esd;
  } cases[] = {{"1.234(5)", 1.234f, 0.005f}, {"12(3)", 12.0f, 3.0f}, {"  7.5", 7.5f, 0.0f}, {"2.5(12) A", 2.5f, 1.2f}};
  for (const Esd_case& c : cases) {
    SCOPED_TRACE(c.text);
    fio::FStr<40> text = c.text;
    float value = -1, esd = -1;
    tvm::get_value_esd(text, value, esd, "x_seq.dis");
    EXPECT_FLOAT_EQ(value, c.value);
    EXPECT_FLOAT_EQ(esd, c.esd);
    EXPECT_TRUE(tvm::tavimore_params().Lecture_ok);
  }
  // A field that is no number: the reading error box, and Lecture_ok false.
  fio::FStr<40> text = "abc(5)";
  float value = 0, esd = 0;
  it::play_script("answer 1\n");
  tvm::get_value_esd(text, value, esd, "x_seq.dis");
  EXPECT_FALSE(tvm::tavimore_params().Lecture_ok);
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "Tavimore message: ERROR in file x_seq.dis |  Error reading the value: abc(5) | style 0"}));
}

// --- text editing ----------------------------------------------------------------------

TEST_F(Tavimore, TextEditors) {
  fio::FStr<12> t = "## > plot";
  // Takes away both # signs and the blank after them, then pads the text to 12 again.
  tvm::remove_character_left('#', t);
  EXPECT_EQ(t.str(), "> plot      ");
  tvm::remove_character_left('>', t);
  EXPECT_EQ(t.trim(), "plot");
  t = "\"C:\\a b\"";
  tvm::without_car(t, '"');
  EXPECT_EQ(t.str(), "C:\\a b      ");
  // The result keeps the length of its argument: three letters and six blanks for nine characters.
  EXPECT_EQ(tvm::remove_car("a b  c   ", " "), "abc      ");
  EXPECT_EQ(tvm::remove_car("x--y--z", "--"), "xyz    ");
  t = "1,5\t2,5";
  tvm::replace_car(t, ",", "_");
  tvm::replace_car(t, "\t", " ");
  EXPECT_EQ(t.str(), "1_5 2_5     ");
  t = "a";
  tvm::replace_car(t, "a", "aa");  // holds what it replaces: no endless loop
  EXPECT_EQ(t.trim(), "aa");
  t = "Ab\xC5z";
  // Only the ASCII letters change case; the byte \xC5 passes through unchanged both ways.
  tvm::macros_upper_case(t);
  EXPECT_EQ(t.trim(), "AB\xC5Z");
  tvm::macros_lower_case(t);
  EXPECT_EQ(t.trim(), "ab\xC5z");
  EXPECT_EQ(tvm::macros_u_case("tof  "), "TOF  ");
  EXPECT_EQ(tvm::macros_l_case("TOF  "), "tof  ");
  int32_t flag = -1;
  tvm::test_alpha_character("Rigaku", flag);
  EXPECT_EQ(flag, 1);
  tvm::test_alpha_character(" 12", flag);
  EXPECT_EQ(flag, 0);
}

// --- number formats --------------------------------------------------------------------

std::vector<std::vector<std::string>> reference_rows(const std::string& kind) {
  // Returns the tab-separated rows whose first field is the kind. A file that cannot be opened
  // gives no rows and no error, so the callers check the number of rows before looping.
  std::ifstream in(KV_TEST_DATA + "/math_reference.tsv");
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream s(line);
    for (std::string f; std::getline(s, f, '\t');) fields.push_back(f);
    if (!fields.empty() && fields[0] == kind) rows.push_back(fields);
  }
  return rows;
}

// Reading stops at the first word that is no number, which would shorten the result without
// notice.
std::vector<float> numbers(const std::string& text) {
  std::vector<float> v;
  std::istringstream s(text);
  for (float x; s >> x;) v.push_back(x);
  return v;
}

TEST_F(Tavimore, DecimalsNeededAgainstFloat32Transcription) {
  const auto rows = reference_rows("determ");
  ASSERT_GT(rows.size(), 100u);
  for (const auto& r : rows) {
    // Fields of a row: 1 the value, 2 the number of digits allowed, 3 the decimals expected.
    const float x = std::stof(r[1]);
    int32_t ndec = -1;
    tvm::determ_format(x, ndec, std::stoi(r[2]));
    EXPECT_EQ(ndec, std::stoi(r[3])) << r[1] << " with " << r[2] << " digits";
  }
  // The default is 8 digits.
  int32_t ndec = -1;
  // A float cannot hold 1.5406 exactly, and the difference shows within eight digits, so all eight
  // decimals are needed.
  tvm::determ_format(1.5406f, ndec);
  EXPECT_EQ(ndec, 8);
}

TEST_F(Tavimore, FormatsAndFieldTexts) {
  // The width counts the sign and the point: -3.25 with two decimals takes five characters, F5.2.
  // Without decimals an integer format is chosen, as I3 for 100.
  struct Format_case {
    float x;
    int32_t ndec;
    const char* format;
  } formats[] = {{-123456789.0f, 0, "(I10)"}, {100.0f, 0, "(I3)"}, {-3.25f, 2, "(F5.2)"}, {0.3f, 8, "(F10.8)"},
                 {12345678.0f, 0, "(I8)"}};
  for (const Format_case& c : formats) {
    fio::FStr<16> fmt;
    tvm::format_ecriture(c.x, c.ndec, fmt);
    EXPECT_EQ(fmt.trim(), c.format) << c.x;
  }
  struct Text_case {
    float x;
    const char* text;
  } texts[] = {{2.5f, "2.5"}, {10.0f, "10"}, {-3.25f, "-3.25"}, {0.3f, "0.30000001"}, {0.0f, "0"}, {100.0f, "100"}};
  for (const Text_case& c : texts) {
    // The old content must be replaced completely, even by a shorter text.
    fio::FStr<20> text = "old";
    tvm::transf_variable_text_formate(c.x, text);
    EXPECT_EQ(text.trim(), c.text) << c.x;
  }
  fio::FStr<20> free;
  tvm::chaine_caractere(2.5f, free);
  EXPECT_EQ(free.trim(), "2.50000000");
}

TEST_F(Tavimore, ColoursAndLogicalsInTextForm) {
  fio::FStr<20> text;
  tvm::get_rgb_color(255, text);
  EXPECT_EQ(text.trim(), "RGB(255,  0,  0)");
  // A colour is red + 256 * green + 65536 * blue, and 16711680 = 255 * 65536 is pure blue.
  tvm::get_rgb_color(16711680, text);
  EXPECT_EQ(text.trim(), "RGB(  0,  0,255)");
  struct Rgb_case {
    const char* text;
    int32_t colour, ok;
  } cases[] = {{"RGB(255,  0,  0)", 255, 1}, {"RGB( 10, 20, 30)", 10 + 256 * 20 + 65536 * 30, 1},
               {"RGB(red,  0,  0)", 77, 0}, {"RGB(1,2)", 77, 0}, {"RGB()", 77, 0}};
  for (const Rgb_case& c : cases) {
    // 77 goes in as the old colour: a text that cannot be decoded must leave it there and give ok
    // = 0.
    int32_t colour = 77, ok = -1;
    tvm::decode_rgb_color(c.text, colour, ok);
    EXPECT_EQ(colour, c.colour) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  char c = ' ';
  tvm::verif_logical_item(true, c);
  EXPECT_EQ(c, 'T');
  tvm::verif_logical_item(false, c);
  EXPECT_EQ(c, 'F');
}

TEST_F(Tavimore, FileNames) {
  // The name starts after the last separator of either kind, and the directory keeps that
  // separator. Without one the directory becomes empty, replacing the "old" set below.
  struct Split_case {
    const char* path;
    const char* directory;
    const char* name;
  } cases[] = {{"C:\\data\\run\\a.xy", "C:\\data\\run\\", "a.xy"},
               {"/home/me/data/b.dat  ", "/home/me/data/", "b.dat"},
               {"D:\\data/mixed\\c.dat", "D:\\data/mixed\\", "c.dat"},
               {"plain.dat", "", "plain.dat"}};
  for (const Split_case& c : cases) {
    fio::PathText name, directory = "old";
    tvm::get_name_directory(c.path, name, directory);
    EXPECT_EQ(directory.trim(), c.directory) << c.path;
    EXPECT_EQ(name.trim(), c.name) << c.path;
  }
  // A dot counts as an extension only in the name itself: the dot in run.1/peaks belongs to the
  // directory, so .BGR is added.
  struct Extension_case {
    const char* name;
    const char* result;
  } names[] = {{"peaks", "peaks.BGR"}, {"peaks.txt", "peaks.txt"}, {"run.1/peaks", "run.1/peaks.BGR"}, {"run.1\\peaks.x", "run.1\\peaks.x"}};
  for (const Extension_case& c : names) {
    fio::PathText name = c.name;
    tvm::test_extension(name, ".BGR");
    EXPECT_EQ(name.trim(), c.result);
  }
}

// --- zoom limits, point search and reading errors --------------------------------------

TEST_F(Tavimore, ZoomLimits) {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.Ymini = -10, p.Ymaxi = 10;
  // A window wholly outside the data becomes the full data range. One of almost no width is
  // widened by the factors 0.95 and 1.05: 5 gives 4.75, and 5.00005 gives 5.2500525. The factors
  // cannot widen 0, so 0 to 0 becomes -1 to 1.
  struct Zoom_case {
    float data_lo, data_hi, lo, hi, want_lo, want_hi;
  } cases[] = {
      {10, 80, 90, 100, 10, 80},  {10, 80, 1, 2, 10, 80},  {10, 80, 20, 30, 20, 30},
      {0, 80, 5, 5.00005f, 4.75f, 5.2500525f},  {-10, 80, 0, 0, -1, 1},
      // Widened the wrong way round by the factors, then put in order.
      {-10, 80, -5, -5, -5.25f, -4.75f},  {10, 80, 30, 20, 20, 30},
  };
  for (const Zoom_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + " " + std::to_string(c.hi));
    p.Xmini = c.data_lo, p.Xmaxi = c.data_hi;
    float xmin = c.lo, xmax = c.hi, ymin = -2, ymax = 3;
    tvm::test_min_max(xmin, xmax, ymin, ymax);
    EXPECT_FLOAT_EQ(xmin, c.want_lo);
    EXPECT_FLOAT_EQ(xmax, c.want_hi);
    // One number checks both limits: -2 * 10 + 3 = -17.
    EXPECT_EQ(ymin * 10 + ymax, -17.0f);  // the Y window is left alone
  }
}

TEST_F(Tavimore, PointBeyondAnAbscissa) {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  // The dimensions must be set before allocate_arrays(), and they must cover pattern 2 and its
  // three points.
  p.MaxCourbes = 5, p.MaxPoints = 4, p.MaxRefl = 1;
  tvm::allocate_arrays();
  p.num_file_on_screen = 2;
  p.nombre_de_points(2) = 3;
  for (int32_t i = 1; i <= 3; ++i) p.X(i, 2) = 10.0f * float(i);
  for (auto [x, want] : {std::pair{15.0f, 2}, {5.0f, 1}, {20.0f, 3}, {30.0f, 99}, {99.0f, 99}}) {
    // 99 marks "not set". The points are 10, 20 and 30, and the index is that of the first X
    // strictly greater: 20 gives point 3, while 30 has none and leaves the 99.
    int32_t i = 99;
    tvm::determine_indice(x, i);
    EXPECT_EQ(i, want) << x;
  }
}

TEST_F(Tavimore, ReadingErrors) {
  murv_test::ScratchDir dir("tvm_errors", true);
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.log_file = true;
  p.log_file_name = dir.path("tavimore.log");
  // Neither 0 nor -1 counts as an error: the text is not shown, and Lecture_ok, set to false here,
  // must come back true.
  for (int32_t ier : {0, -1}) {
    p.ier = ier;
    p.Lecture_ok = false;
    tvm::gestion_des_erreurs("a.dat", "never shown");
    EXPECT_TRUE(p.Lecture_ok);
  }
  EXPECT_TRUE(boxes().empty());
  p.ier = 5010;
  // Two answers, one for the box of each failing call below.
  it::play_script("answer 1\nanswer 1\n");
  tvm::gestion_des_erreurs("a.dat  ", " ! Bad line 3 !  ");
  EXPECT_FALSE(p.Lecture_ok);
  tvm::gestion_des_erreurs("b.dat");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Tavimore message: ERROR in file a.dat |  ! Bad line 3 ! | style 0",
                                               "Tavimore message:b.dat | ! Problem ! | style 0"}));
  // Each log entry is followed by a line holding one blank.
  EXPECT_EQ(dir.read("tavimore.log"), "  => ERROR in file a.dat :  ! Bad line 3 !\n \n  => ! Problem !\n \n");
}

// A pause keeps the windows answering: a command chosen meanwhile (a stop button) is
// delivered during it, and the pause ends although the fixed clock never moves.
TEST_F(Tavimore, WaitDeliversCommandsAndEnds) {
  it::Menu stop_menu(1), bar(1);
  it::set_menu_entry(stop_menu[0], "&Stop", "Stop the display", 777);
  it::set_menu_drop_down(bar[0], "&Display", "", stop_menu);
  std::vector<int32_t> commands;
  // The handler writes into the local vector through a reference, so it is usable only while this
  // test runs.
  it::set_command_proc([&](int32_t command, it::Window, int32_t, int32_t) {
    commands.push_back(command);
    return 1;
  });
  it::MainWindowSpec spec;
  spec.title = "Tavimore";
  spec.menu_bar = &bar;
  it::open_main_window(spec);
  it::play_script("menu 777\n");
  tvm::wait(0.05f);
  EXPECT_EQ(commands, (std::vector<int32_t>{777}));
  EXPECT_TRUE(it::script_finished());
  // Nothing is left in the script, so this wait has to end without any command arriving.
  tvm::wait(0.05f);
}

// --- curve mathematics -----------------------------------------------------------------

TEST_F(Tavimore, SplineAgainstScipyClampedSpline) {
  // The three kinds of rows are matched by position: row c of "y2" and of "at" belongs to row c of
  // "curve", so they must stand in the same order in the file.
  const auto curves = reference_rows("curve");
  const auto second = reference_rows("y2");
  const auto at = reference_rows("at");
  ASSERT_EQ(curves.size(), 2u);
  for (std::size_t c = 0; c < curves.size(); ++c) {
    SCOPED_TRACE(curves[c][1]);
    const std::vector<float> x = numbers(curves[c][2]), y = numbers(curves[c][3]);
    const std::vector<float> want = numbers(second[c][2]);
    const auto n = static_cast<int32_t>(x.size());
    std::vector<float> y2(x.size());
    tvm::derivee_seconde(x, y, n, y2);
    for (std::size_t i = 0; i < x.size(); ++i)
      EXPECT_NEAR(y2[i], want[i], 2e-5 * double(std::max(1.0f, std::fabs(want[i])))) << i;
    const std::vector<float> points = numbers(at[c][2]), values = numbers(at[c][3]);
    for (std::size_t k = 0; k < points.size(); ++k) {
      float yp = 0;
      tvm::math_splint(x, y, n, y2, points[k], yp);
      EXPECT_NEAR(yp, values[k], 2e-5 * double(std::max(1.0f, std::fabs(values[k])))) << points[k];
      float again = 0;
      // The one-call form gets no second derivatives from the caller, yet must give exactly the
      // value of the two-step form.
      tvm::interpolation_cubic_spline(x, y, n, points[k], again);
      EXPECT_EQ(again, yp);
    }
    // At a node, the node's value.
    float yp = 0;
    tvm::math_splint(x, y, n, y2, x[2], yp);
    EXPECT_FLOAT_EQ(yp, y[2]);
  }
  // The one-call form leaves its second derivatives in the shared state, here the eight of the
  // last curve, until reset() empties it.
  EXPECT_EQ(tvm::math_state().y2.size(), 8u);
  tvm::math_state().reset();
  EXPECT_TRUE(tvm::math_state().y2.empty());
}

TEST_F(Tavimore, SplineOfAStraightLineAndEqualAbscissas) {
  const std::vector<float> x = {1, 2, 4, 7}, y = {3, 5, 9, 15};  // y = 2x + 1
  // Filled with 9 so that the zeros expected below must have been written by the call.
  std::vector<float> y2(4, 9.0f), dy(4);
  tvm::derivee_seconde(x, y, 4, y2);
  for (float v : y2) EXPECT_NEAR(v, 0.0f, 1e-6f);
  float yp = 0;
  // Between the last two nodes, 4 and 7: 2 * 5.5 + 1 = 12.
  tvm::math_splint(x, y, 4, y2, 5.5f, yp);
  EXPECT_FLOAT_EQ(yp, 12.0f);
  tvm::derivee_premiere(x, y, 4, dy, y2);
  for (float v : dy) EXPECT_FLOAT_EQ(v, 2.0f);
  // A bracketing interval of equal abscissas leaves the value as it was.
  const std::vector<float> flat = {2, 2}, ys = {1, 5}, zero(2, 0.0f);
  float kept = -7;
  // The interval has zero width, so no value can be interpolated by dividing by it; yp must keep
  // its -7.
  tvm::math_splint(flat, ys, 2, zero, 2.0f, kept);
  EXPECT_EQ(kept, -7.0f);
}

TEST_F(Tavimore, SmoothingPasses) {
  std::vector<float> y(20, 0.0f);
  y[9] = 32.0f;  // point 10
  tvm::smoothing_proc(y, 20, 1);
  // The weights are 1, 5, 10, 0, 10, 5, 1 over their sum 32. A spike of 32 therefore shows them
  // directly, and as the centre weight is 0 the spike itself vanishes.
  const std::vector<float> want = {0, 0, 0, 0, 0, 0, 1, 5, 10, 0, 10, 5, 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(y, want);
  std::vector<float> constant(9, 3.0f);
  tvm::smoothing_proc(constant, 9, 4);
  for (float v : constant) EXPECT_NEAR(v, 3.0f, 1e-6f);
  // The ends: a spike at point 1 reaches points 2 to 4 with the row weights of each.
  std::vector<float> end(8, 0.0f);
  // Near an end the missing weights are left out and the rest is divided by its own sum: 10 + 0 +
  // 10 + 5 + 1 = 26 for point 2 and 31 for point 3. The spike is a multiple of both, giving 806 *
  // 10 / 26 = 310 and 806 * 5 / 31 = 130.
  end[0] = 26.0f * 31.0f;
  tvm::smoothing_proc(end, 8, 1);
  EXPECT_FLOAT_EQ(end[1], 10.0f * 31.0f * 26.0f * 0.03846154f);
  EXPECT_FLOAT_EQ(end[2], 5.0f * 26.0f * 31.0f * 0.032258064f);
  EXPECT_FLOAT_EQ(end[3], 26.0f * 31.0f / 32.0f);
  std::vector<float> untouched = want;
  tvm::smoothing_proc(untouched, 20, 0);
  EXPECT_EQ(untouched, want);
}

TEST_F(Tavimore, ExchangeSortWithCompanions) {
  // Worked by hand: i = 1 meets the 1 at j = 3 and exchanges it with the first 2, which so
  // passes the second 2; i = 2 then finds the two 2s equal and leaves them: (1, 2b, 2a).
  std::vector<float> x = {2, 2, 1}, y = {21, 22, 10};
  std::vector<tvm::Text> labels = {"b1", "b2", "a"};
  std::vector<int32_t> index = {1, 2, 3};
  std::vector<float> weight = {0.21f, 0.22f, 0.1f};
  // The companion arrays are optional and follow every exchange of x and y, so entries that belong
  // together stay at the same index.
  tvm::classement_par_ordre_croissant(x, y, 3, {.labels = labels, .a1_integers = index, .a2_reals = weight});
  EXPECT_EQ(x, (std::vector<float>{1, 2, 2}));
  EXPECT_EQ(y, (std::vector<float>{10, 22, 21}));
  EXPECT_EQ(labels[0].trim() + labels[1].trim() + labels[2].trim(), "ab2b1");
  EXPECT_EQ(index, (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(weight, (std::vector<float>{0.1f, 0.22f, 0.21f}));
  std::vector<float> a = {3, 1, 2}, b = {30, 10, 20};
  tvm::classement_par_ordre_croissant(a, b, 3);
  EXPECT_EQ(a, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(b, (std::vector<float>{10, 20, 30}));
}

}  // namespace
