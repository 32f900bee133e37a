// Text items: colour, legend-position and font lines, their defaults and the font block.
#include <string>
#include <vector>

#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/utilities/text_items.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "murvlib/tests/scratch_support.h"

namespace tvm_test {
namespace {

using murv_test::ScratchDir;
namespace fs = it::font_style;

// Extends the common fixture with a scratch folder that TAVIMORE points to, and with a start-up
// that reads a settings text given by the test.
class Text_items : public Tavimore {
 protected:
  void SetUp() override {
    // The base set-up comes first, as it starts the kit and empties the store. The base fixture
    // clears TAVIMORE when it is constructed, before this runs, so the value set below stays in
    // force.
    Tavimore::SetUp();
    ::setenv("TAVIMORE", dir.dir().string().c_str(), 1);
  }
  // Follows the program's start order. The start values go in before the settings are read, so a
  // section missing from the text leaves its defaults standing. The setup path has to be in the
  // store before read_tavimore_set. A second call in one test replaces the file.
  void start_with(const std::string& text) {
    dir.file("tavimore.set", text);
    tvm::read_dimensions();
    tvm::tavimore_params().tavimore_file_setup = dir.path("tavimore.set");
    tvm::allocate_arrays();
    tvm::init_param();
    tvm::read_tavimore_set(0);
  }
  ScratchDir dir{"tvm_text_items"};
};

// Gives "face points style angle". The style is a sum of bits: italic 1, underline 2, strikeout 4
// and bold 8, so 9 means bold italic. The angle is cut to whole degrees.
std::string describe(int32_t font) {
  const it::FontData d = it::font_data(font);
  return d.face + " " + std::to_string(d.points) + " " + std::to_string(d.style) + " " +
         std::to_string(static_cast<int>(d.angle));
}

TEST_F(Text_items, DefaultsWithoutTheSections) {
  start_with("[GRID]\n 0 0\n");
  const tvm::Tavimore_params& p = tvm::tavimore_params();
  EXPECT_EQ(describe(p.legend_main.font), "Times New Roman 16 8 0");
  EXPECT_EQ(describe(p.legend_Y.font), "Times New Roman 14 9 90");  // the item's rotation
  EXPECT_EQ(describe(p.indices_hkl.font), "Times New Roman 10 0 90");
  EXPECT_EQ(describe(p.legend_filename.font), "Courier 10 0 0");
  EXPECT_EQ(describe(p.bold_font), "Times New Roman 11 8 0");
  EXPECT_EQ(describe(p.symbol_font), "Symbol 14 9 0");
  // An X position of -1 stands for a centred title.
  EXPECT_EQ(p.legend_main.position_X, -1.0f);
  EXPECT_EQ(p.legend_X.position_Y, 0.92f);
  EXPECT_EQ(p.legend_Y.rotation, 90.0f);
  EXPECT_EQ(p.legend_filename.position_X, 0.7f);
  EXPECT_EQ(p.legend_main.color, 0);
}

TEST_F(Text_items, FontLinesRoundTripAndBadLinesKeepTheFont) {
  start_with("");
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.grad_X.font = it::make_font("Arial Narrow", 9, fs::italic | fs::strike_out, 0.0);
  const std::string block = tvm::write_text_fonts("set");
  std::vector<std::string> lines;
  // Only text ended by a line feed is collected; anything after the last one would be dropped.
  for (std::size_t a = 0, b; (b = block.find('\n', a)) != std::string::npos; a = b + 1) lines.push_back(block.substr(a, b - a));
  // One line ahead of the header, the header itself and eight fonts make ten, which puts the X
  // graduations at index 5.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[1], "[TEXT FONTS]    Typeface               point     italic  underline  strikeout       bold");
  EXPECT_EQ(lines[5], " X graduations:  Arial Narrow               9          T          F          T          F");
  int32_t font = 0;
  tvm::read_font_params(lines[5], font, static_cast<int32_t>(lines[5].size()));
  // Italic and strikeout come back as 1 + 4 = 5.
  EXPECT_EQ(describe(font), "Arial Narrow 9 5 0");

  struct Case {
    const char* name;
    std::string line;
    std::string expected;  // blank: unchanged
  };
  const int32_t start = it::make_font("Courier", 10, 0, 0.0);
  // Only a capital T turns a style on, so the first line is accepted with style 0. The others are
  // rejected as a whole: the second typeface has 26 characters where 20 are allowed, and "1x" is
  // not a size.
  const std::vector<Case> cases = {
      {"lower-case letters are off", " main title   :  Arial                     12          t          t          t          t",
       "Arial 12 0 0"},
      {"typeface over 20 characters",
       " main title   :  Times New Roman Extra Bold      12          T          F          F          T", ""},
      {"nothing after the colon", " main title   :    ", ""},
      {"size not a number", " main title   :  Arial                     1x          T          F          F          T", ""},
  };
  for (const Case& c : cases) {
    int32_t f = start;
    tvm::read_font_params(c.line, f, static_cast<int32_t>(c.line.size()));
    // An unchanged font is checked by its number rather than its description, so a new font that
    // merely looks the same would not pass.
    if (c.expected.empty()) EXPECT_EQ(f, start) << c.name;
    else EXPECT_EQ(describe(f), c.expected) << c.name;
  }
}

TEST_F(Text_items, SettingsSectionsColoursPositionsAndFonts) {
  // Font lines are taken by position and not by label. The blank line therefore uses up the Y
  // legend's turn, and the X graduations line after it still reaches its own item.
  start_with(
      "[TEXT COLORS]\n"
      "  main title:      RGB(255,  0,  0)\n"
      "  X legend:        RGB(  0,255,  0)\n"
      "  Y legend:        RGB(bad)\n"
      "  X graduations:   RGB(  0,  0,255)\n"
      "  Y graduations:   65535\n"
      "  indices:         RGB(  1,  1,  1)\n"
      "\n"
      "[TEXT FONTS]    Typeface               point     italic  underline  strikeout       bold\n"
      " main title   :  Arial                     18          F          F          F          T\n"
      " X legend     :  Verdana                   11          T          F          F          F\n"
      "\n"
      " X graduations:  Arial                     13          F          F          F          F\n"
      " Y graduations:  Arial                     13          F          F          F          F\n"
      " file name    :  Arial                     13          F          F          F          F\n"
      " (hkl) indices:  Arial                     13          F          F          F          F\n"
      " dialog boxes :  Georgia                   10          F          F          F          F\n"
      "[LEGENDS POSITIONS AND ROTATION]\n"
      "   X legend:      0.500  0.900   0.0\n"
      "   Y legend:      bad\n"
      " main title:      -1.000  0.100  30.0\n"
      "files names:\n");
  const tvm::Tavimore_params& p = tvm::tavimore_params();
  EXPECT_EQ(p.legend_main.color, 255);
  // Red is the lowest byte, then green, then blue, so full green is 255 * 256 = 65280.
  EXPECT_EQ(p.legend_X.color, 65280);
  EXPECT_EQ(p.legend_Y.color, 0);  // undecodable: black
  EXPECT_EQ(p.grad_X.color, 255 * 65536);
  // A plain number is accepted in place of RGB(...): 65535 is full red plus full green.
  EXPECT_EQ(p.grad_Y.color, 65535);
  // 1 + 256 + 65536 = 65793, one unit of each colour.
  EXPECT_EQ(p.indices_hkl.color, 65793);
  EXPECT_EQ(describe(p.legend_main.font), "Arial 18 8 0");  // read fonts carry no rotation
  EXPECT_EQ(describe(p.legend_X.font), "Verdana 11 1 0");
  // The symbol font follows the X legend's size and style, here 11 and italic; only its typeface
  // is its own.
  EXPECT_EQ(describe(p.symbol_font), "Symbol 11 1 0");
  EXPECT_EQ(describe(p.legend_Y.font), "Times New Roman 14 9 90");  // the blank line was the Y legend's
  EXPECT_EQ(describe(p.dialog_box_font), "Georgia 10 0 0");
  // The bold font is the dialog box font with the bold bit added.
  EXPECT_EQ(describe(p.bold_font), "Georgia 10 8 0");
  EXPECT_EQ(p.legend_X.position_X, 0.5f);
  EXPECT_EQ(p.legend_Y.position_X, 0.05f);  // a bad line: its defaults
  EXPECT_EQ(p.legend_Y.rotation, 90.0f);
  // The line asks for 0.100 and 30 degrees, but with X at -1 neither value is taken.
  EXPECT_EQ(p.legend_main.position_Y, 0.05f);  // centred and rotated: the defaults
  EXPECT_EQ(p.legend_main.rotation, 0.0f);
  EXPECT_EQ(p.legend_filename.position_X, 0.7f);  // empty after ":"
}

TEST_F(Text_items, SavedTextSectionsReadBack) {
  start_with("");
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.legend_main.color = 255;
  p.indices_hkl.color = 123456;
  p.legend_X.position_X = 0.45f, p.legend_X.rotation = 5.0f;
  // Positions are saved with three decimals and rotations with one, so the values chosen here come
  // back exactly; a finer position would return rounded.
  p.legend_filename.position_Y = 0.125f;
  p.legend_Y.font = it::make_font("Verdana", 15, fs::underline, 0.0);
  // The answers have to be queued before the save that uses them.
  it::play_script("answer 6\nanswer 1\n");
  tvm::save_tavimore_setup();
  const std::string saved = dir.read("tavimore.set");
  EXPECT_NE(saved.find("\n[TEXT COLORS]\n  main title:      RGB(255,  0,  0)\n"), std::string::npos);
  EXPECT_NE(saved.find("\n   X legend:       0.450  0.920   5.0\n"), std::string::npos);
  // Emptying the store makes sure that the values checked below come from the saved text and not
  // from memory.
  tvm::reset_tavimore_params();
  start_with(saved);
  const tvm::Tavimore_params& q = tvm::tavimore_params();
  EXPECT_EQ(q.legend_main.color, 255);
  EXPECT_EQ(q.indices_hkl.color, 123456);
  EXPECT_EQ(q.legend_X.position_X, 0.45f);
  EXPECT_EQ(q.legend_X.rotation, 5.0f);
  EXPECT_EQ(q.legend_filename.position_Y, 0.125f);
  EXPECT_EQ(describe(q.legend_Y.font), "Verdana 15 2 0");
  EXPECT_EQ(describe(q.legend_main.font), "Times New Roman 16 8 0");
}

TEST_F(Text_items, PlotFileFontBlock) {
  start_with("");
  tvm::Tavimore_params& p = tvm::tavimore_params();
  // With the 2theta title as its text, the X legend is listed in the Symbol typeface instead of
  // its own.
  p.legend_X.text = p.legend_2theta.trim();
  const std::string pgf = tvm::write_text_fonts("pgf");
  EXPECT_EQ(pgf.substr(0, pgf.find('\n')),
            "# TEXT FONTS:     Typeface               point     italic  underline  strikeout       bold");
  EXPECT_NE(pgf.find("\n#      X LEGEND:  Symbol  "), std::string::npos);
  EXPECT_EQ(pgf.find("INDICES"), std::string::npos);  // indices not written
  // Turning on write_position is enough to bring the indices line into the block.
  p.write_position = true;
  EXPECT_NE(tvm::write_text_fonts("pgf").find("# (hkl) INDICES:  "), std::string::npos);
  // This kind keeps the bracketed header of the settings file but adds a colon after it.
  EXPECT_EQ(tvm::write_text_fonts("tvm").substr(0, 17), "[TEXT FONTS]:    ");
}

}  // namespace
}  // namespace tvm_test
