// The plot program's settings files: the preferences file against gfortran's goldens, read
// back field by field, its older layout and edited titles, every failure text from a file
// spoiled at its line, where it is written; the recent-files list with its menu items; the
// reset's menu and status bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"
#include "murvlib/tests/scratch_support.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"

// LeakSanitizer looks this function up by its plain C name, hence extern "C", and reads one
// suppression per line. Leaks whose stack passes through these system libraries are then left out
// of the report, so they cannot fail the run.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using pelv::plot_preferences;
using pelv::rgb;
using pelv::startup;

// Binary mode keeps the line ends as given. The temporary stream closes at the end of the
// statement, so the file is complete when the function returns; an older file of the same name is
// replaced.
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Undoes lines_of: a newline follows every line, the last one too, so a text that ends in a
// newline comes back byte for byte after splitting and joining.
std::string joined(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

std::string golden(const char* name) { return murv_test::slurp(fs::path(KV_TEST_DATA) / name); }

// The values of tools/gen_plot_preferences_goldens.py's edited file. With fits, the two
// values that overflow their fields (a height of 123456 in I5, a colour of -2147483647 in
// I10) are replaced by values that read back.
void set_edited(bool fits) {
  pelv::Startup_Configuration& c = startup;
  pelv::Plot_Preferences& p = plot_preferences;
  // Five digits just fill the I5 field. Fortran writes asterisks when a number is too wide for its
  // field, and those cannot be read back as a number.
  c.Main_Width = 1024, c.Main_Height = fits ? 12345 : 123456, c.Main_Back_Colour = 16777215, c.Main_Text_Colour = 0;
  c.Confirm_Exit = false;
  p.Save_Context = true, p.Internal_Editor = false;
  // The blank inside the path is deliberate, as are the arguments after the programs below: a
  // reader that stopped at the first blank would lose part of the line.
  c.Suite_Dir = "/home/user/korvalin suite";
  c.Editor_Prog = "/usr/bin/emacs -nw";
  c.Browser_Prog = "/opt/web browser/bin/browse --new-window";
  c.PDF_Viewer_Prog = "evince", c.CIF_Viewer_Prog = "cifview", c.PS_Viewer_Prog = "gv -spartan",
  c.Compress_Prog = "xz -d";
  c.Prog_Refinement = "/usr/local/korvalin-suite/bin/wkv2k";
  c.Console_Prefix = "/usr/bin/x-terminal-emulator --hold -e";
  p.profile_styles(3) = {rgb(255, 255, 0), -1, 5, 8421504, 8, 12, false};
  p.profile_styles(12) = {rgb(1, 1, 1), 4, 3, rgb(2, 2, 2), 1, 100, true};
  p.single_title = "Single: PbSO4 at 300 K";
  p.multi_title = "All the runs";
  p.frame_background = rgb(1, 2, 3), p.frame_foreground = -7;
  p.title_text = {rgb(9, 9, 9), 1, 4, 9, 35};
  p.label_x_text = {rgb(0, 0, 0), 4, 2, 6, 11};
  p.label_y_text = {rgb(255, 255, 255), 10, 3, 2, 8};
  p.legend_text = {0, 1, 4, 5, 30};
  p.scale_x_text = {rgb(10, 20, 30), 3, 2, 2, 9};
  p.scale_y_text = {rgb(30, 20, 10), -1, 3, 3, 14};
  p.ycalc_colour = rgb(255, 0, 0), p.ycalc_line_style = 4, p.ycalc_pitch = 5, p.ycalc_marker_type = 8;
  p.ycalc_marker_size = 20;
  p.ydif_colour = rgb(0, 255, 0), p.ydif_line_style = 3, p.ydif_pitch = 2, p.ydif_marker_type = 1;
  p.ydif_marker_size = 0;
  p.reflection_colour = 0, p.reflection_pitch = 5, p.live_reflections = true;
  // Line 43 writes these after line 32: it decides.
  p.excluded_colour = rgb(100, 100, 100), p.show_excluded = false;
  p.ignore_excluded_at_sides = true, p.excluded_match_foreground = false, p.hide_negative_y = false;
  // At 110 characters (30 of words and 80 of x) this title must still come back whole, which
  // FileReadBackRestoresEveryField checks.
  p.contour_title = "Contours of the whole series, " + std::string(80, 'x');
  p.contour_background = 1, p.contour_foreground = 2, p.contour_min_z = 3, p.contour_max_z = 4;
  p.contour_type = 5, p.contour_granularity = 8, p.contour_levels = 45;
  // Moves each colour one away from its present value, so none can pass by being left alone. The
  // result depends on the values before the call, so call this function once, right after the
  // defaults.
  for (int i = 1; i <= pelv::N_Contour_Colours; ++i) p.contour_colours(i) += 1;
  p.graph3d_title = "Temperature series";
  p.graph3d_background = 1234567890;
  p.surface_title = "Surface of the series";
  p.surface_background = -1, p.surface_lattice = -2, p.surface_min_z = -3, p.surface_max_z = -4;
  p.surface_type = 4;
  p.quickview_background = 0, p.quickview_foreground = 16777215;
  p.quickview_show_excluded = false;
  // With its sign, -214748364 takes ten characters and just fits I10; -2147483647 takes eleven and
  // does not.
  p.quickview_excluded_colour = fits ? -214748364 : -2147483647;
}

// The start-up fields the file holds, as texts, for a field-by-field comparison.
std::vector<std::string> startup_fields() {
  // Texts make a failed comparison readable. A start-up field that is added to the file has to be
  // added here too, or the read-back test will not notice its loss. Startup_Dir and the recent
  // files are left out, as this file does not hold them.
  const pelv::Startup_Configuration& c = startup;
  return {std::to_string(c.Main_Width),      std::to_string(c.Main_Height),     std::to_string(c.Main_Back_Colour),
          std::to_string(c.Main_Text_Colour), c.Confirm_Exit ? "T" : "F",         c.Suite_Dir.str(),
          c.Editor_Prog.str(),                c.Browser_Prog.str(),              c.PDF_Viewer_Prog.str(),
          c.CIF_Viewer_Prog.str(),            c.PS_Viewer_Prog.str(),            c.Compress_Prog.str(),
          c.Prog_Refinement.str(),            c.Console_Prefix.str()};
}

// Runs the settings code against a HOME inside a scratch folder, so the user's own preferences are
// neither read nor overwritten, and starts each test from the Linux defaults.
class TavimoreSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<murv_test::ScratchDir>("tavimore_settings", true);
    // Resolved through symbolic links because later tests compare it as text with paths the
    // program builds from the current directory; a linked temporary folder would give two
    // spellings of one place.
    root_ = fs::canonical(scratch_->dir());
    home_ = root_ / "home";
    fs::create_directories(home_);
    // Saved before it is replaced, so TearDown can put it back. An empty string stands for a HOME
    // that was not set.
    if (const char* h = std::getenv("HOME")) old_home_ = h;
    setenv("HOME", home_.c_str(), 1);
    fio::reset_states(fio::State_Scope::Program);
    // The system word has to stand before init_configure runs, since the set-up depends on it; the
    // Windows part of WhereTheFileIsWritten keeps to the same order.
    pelv::os_word_override() = "LINU";
    pelv::init_configure();
    pelv::Default_Graph_Preferences();
    // The suite folder is written into the file, so it needs a fixed value for the byte comparison
    // with the goldens.
    startup.Suite_Dir = "/opt/korvalin";
  }
  void TearDown() override {
    // Cleared so that a later test does not start with the system word of this one, which
    // WhereTheFileIsWritten may have left as Windows.
    pelv::os_word_override().clear();
    fio::reset_states(fio::State_Scope::Program);
    if (old_home_.empty()) unsetenv("HOME");
    else setenv("HOME", old_home_.c_str(), 1);
    scratch_.reset();
  }

  // Writes the preferences, checks success, gives the file's text.
  std::string written(const char* scope = "global") {
    bool error = false;
    std::string message;
    pelv::Write_Preferences_File(error, message, scope);
    EXPECT_FALSE(error) << message;
    // SetUp creates the home folder but not .kvh inside it, so this read also proves that the
    // writer makes the folder itself.
    return murv_test::slurp(home_ / ".kvh" / "tvplot050.set");
  }
  // Reads a file of this text after putting every field back to its start-up value.
  std::string read_text(const std::string& text, bool& error) {
    // The fields are left as they are before the read, so a test that needs start-up values calls
    // defaults() first.
    const fs::path p = root_ / "read.set";
    write(p, text);
    std::string message;
    // The blanks after the name mimic a Fortran string of fixed length; the reader must ignore
    // them to find the file.
    pelv::Read_Preferences_File(p.string() + "   ", error, message);
    return message;
  }
  // Same start as SetUp, except that the suite folder is not set to /opt/korvalin again. After a
  // read, a suite folder equal to the written one can therefore have come only from the file.
  static void defaults() {
    fio::reset_states(fio::State_Scope::Program);
    pelv::init_configure();
    pelv::Default_Graph_Preferences();
  }

  std::unique_ptr<murv_test::ScratchDir> scratch_;
  fs::path root_, home_;
  std::string old_home_;
};

TEST_F(TavimoreSettings, WrittenFilesMatchGfortranGoldens) {
  EXPECT_EQ(written(), golden("prefs_default.set"));
  EXPECT_EQ(written("local"), golden("prefs_default.set")) << "on Linux local and global are one file";
  // Here the two numbers too wide for their fields are wanted, because the golden shows how
  // gfortran writes them.
  set_edited(false);
  EXPECT_EQ(written(), golden("prefs_edited.set"));
}

TEST_F(TavimoreSettings, FileReadBackRestoresEveryField) {
  set_edited(true);
  // A program in a deep folder comes back whole, past the 200 characters its line is padded to.
  const std::string deep_editor = "/" + std::string(310, 'd') + "/bin/editor -nw";
  startup.Editor_Prog = deep_editor;
  // Copies taken before defaults() overwrites the globals; they are what the file must restore.
  const pelv::Plot_Preferences prefs = plot_preferences;
  const std::vector<std::string> fields = startup_fields();
  const std::string text = written();
  defaults();
  // Guards the test itself: if the edited values equalled the defaults, reading nothing at all
  // would pass.
  ASSERT_NE(plot_preferences, prefs);
  bool error = true;
  EXPECT_EQ(read_text(text, error), "");
  EXPECT_FALSE(error);
  EXPECT_EQ(startup_fields(), fields);
  EXPECT_EQ(startup.Editor_Prog.str(), deep_editor);
  // Field by field, so that a failure names the field.
  const pelv::Plot_Preferences& p = plot_preferences;
  for (int k = 1; k <= pelv::N_Profile_Styles; ++k) EXPECT_EQ(p.profile_styles(k), prefs.profile_styles(k)) << k;
  EXPECT_EQ(p.single_title, prefs.single_title);
  EXPECT_EQ(p.multi_title, prefs.multi_title);
  EXPECT_EQ(p.frame_foreground, -7);
  EXPECT_EQ(p.title_text, prefs.title_text);
  EXPECT_EQ(p.label_y_text, prefs.label_y_text);
  EXPECT_EQ(p.legend_text, prefs.legend_text);
  EXPECT_EQ(p.scale_y_text, prefs.scale_y_text);
  EXPECT_EQ(p.ydif_marker_size, 0);
  EXPECT_TRUE(p.live_reflections);
  EXPECT_EQ(p.excluded_colour, rgb(100, 100, 100));
  EXPECT_FALSE(p.show_excluded);
  EXPECT_TRUE(p.ignore_excluded_at_sides);
  EXPECT_EQ(p.contour_title, prefs.contour_title);
  EXPECT_EQ(p.contour_granularity, 8);
  EXPECT_EQ(p.contour_levels, 45);
  EXPECT_EQ(p.contour_colours, prefs.contour_colours);
  EXPECT_EQ(p.graph3d_background, 1234567890);
  EXPECT_EQ(p.surface_max_z, -4);
  EXPECT_EQ(p.quickview_excluded_colour, -214748364);
  EXPECT_FALSE(p.Internal_Editor);
  // The comparison of the whole struct catches a field that the list above does not name.
  EXPECT_EQ(p, prefs);
}

TEST_F(TavimoreSettings, OlderLayoutsAndEditedTitlesAreRead) {
  set_edited(true);
  const pelv::Plot_Preferences prefs = plot_preferences;
  const std::vector<std::string> lines = lines_of(written());
  // The tests address lines by number, so a change in the layout must stop here before it spoils
  // the wrong line elsewhere.
  ASSERT_EQ(lines.size(), 59u);
  struct Case {
    const char* what;
    std::vector<int> dropped;  // 1-based lines left out
    bool refinement_read, prefix_read;
  };
  const Case cases[] = {
      {"without lines 14 and 15", {14, 15}, false, false},
      {"without line 14", {14}, false, true},
      {"without line 15", {15}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> kept;
    for (int i = 1; i <= 59; ++i)
      if (std::find(c.dropped.begin(), c.dropped.end(), i) == c.dropped.end()) kept.push_back(lines[i - 1]);
    defaults();
    // Marker values set after the defaults: a line that is not in the file must leave its field
    // untouched, not blank it.
    startup.Prog_Refinement = "/kept/wkv2k";
    startup.Console_Prefix = "kept -e";
    bool error = true;
    EXPECT_EQ(read_text(joined(kept), error), "");
    EXPECT_FALSE(error);
    EXPECT_EQ(startup.Prog_Refinement.trim(),
              c.refinement_read ? "/usr/local/korvalin-suite/bin/wkv2k" : "/kept/wkv2k");
    EXPECT_EQ(startup.Console_Prefix.trim(), c.prefix_read ? "/usr/bin/x-terminal-emulator --hold -e" : "kept -e");
    // Equal preferences prove that the lines after the gap were not read one place off.
    EXPECT_EQ(plot_preferences, prefs);
  }
  // A refinement program of any name is read back (only "kv2k" names were recognised, and
  // the next lines slid one place, failing on the profile styles).
  {
    std::vector<std::string> renamed = lines;
    renamed[13] = "/opt/refine/bin/refiner";
    defaults();
    bool error = true;
    EXPECT_EQ(read_text(joined(renamed), error), "");
    EXPECT_FALSE(error);
    EXPECT_EQ(startup.Prog_Refinement.trim(), "/opt/refine/bin/refiner");
    EXPECT_EQ(startup.Console_Prefix.trim(), "/usr/bin/x-terminal-emulator --hold -e");
    EXPECT_EQ(plot_preferences, prefs);
  }
  // Section titles are never compared.
  std::vector<std::string> edited = lines;
  for (int i : {1, 2, 3, 5, 16, 29, 39, 44, 49, 52, 56}) edited[std::size_t(i - 1)] = "edited by hand " +
      std::to_string(i);
  defaults();
  bool error = true;
  EXPECT_EQ(read_text(joined(edited), error), "");
  EXPECT_FALSE(error);
  EXPECT_EQ(plot_preferences, prefs);
}

TEST_F(TavimoreSettings, EachFailureTextFromAFileSpoiledAtItsLine) {
  set_edited(true);
  const std::vector<std::string> lines = lines_of(written());
  // One row per damaged file. A cut tests the end of the file, and letters in place of numbers
  // test a failed conversion; the text expected names the section, not the line.
  struct Case {
    int line;        // the line spoiled
    bool cut;        // the file ends before it; else letters where numbers stand
    const char* message;
  };
  const Case cases[] = {
      {1, true, "Error reading line 1 of header"},
      {2, true, "Error reading line 2 of header"},
      {3, true, "Error reading line 1 of main window preferences values"},
      {4, false, "Error reading main window preferences values"},
      {5, true, "Error reading title section environment"},
      {13, true, "Error reading enviroment preferences values"},
      {14, true, "Error reading enviroment preferences values"},
      {15, true, "Error reading enviroment preferences values"},
      {16, true, "Error reading title section profiles data"},
      {17, false, "Error reading setting of profiles data"},
      {28, false, "Error reading setting of profiles data"},
      {29, true, "Error reading title section graphic 2D"},
      {38, false, "Error reading graphic 2D preferences values"},
      {34, true, "Error reading graphic 2D preferences values"},
      {43, false, "Error reading PRF preferences values"},
      {48, false, "Error reading graphic 2D contour preferences values"},
      {51, true, "Error reading graphic 3D preferences values"},
      {55, false, "Error reading graphic 3D Surface preferences values"},
      {59, false, "Error reading QuickView preferences values"},
      {59, true, "Error reading QuickView preferences values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + (c.cut ? " cut" : " spoiled"));
    std::vector<std::string> spoiled(lines.begin(), lines.begin() + (c.cut ? c.line - 1 : 59));
    if (!c.cut) spoiled[std::size_t(c.line - 1)] = "  twelve   and a half";
    defaults();
    bool error = false;
    EXPECT_EQ(read_text(joined(spoiled), error), c.message);
    EXPECT_TRUE(error);
    // What was read before the failure keeps its new value; what follows keeps the old one.
    EXPECT_EQ(startup.Main_Width, c.line > 4 ? 1024 : 800);
    EXPECT_EQ(plot_preferences.profile_styles(12).marker_size, c.line > 28 ? 100 : 5);
    EXPECT_EQ(plot_preferences.graph3d_title, c.line > 50 ? "Temperature series" : "Plot 3D multi file");
    EXPECT_EQ(plot_preferences.quickview_show_excluded, c.line < 59);
  }
  defaults();
  bool error = false;
  std::string message;
  pelv::Read_Preferences_File((root_ / "missing.set").string(), error, message);
  EXPECT_TRUE(error);
  // The reason in brackets is the system's own text for the failed open, not one of the section
  // messages.
  EXPECT_EQ(message, "Unable to read setting file (No such file or directory)");
}

TEST_F(TavimoreSettings, OnlyTheLastReadOfAGroupDecides) {
  set_edited(true);
  const std::vector<std::string> lines = lines_of(written());
  struct Case {
    int line;
    const char* message;  // "" for a file read to its end
  };
  bool error = false;
  // These lines are followed by other reads of their group. A bad line among them raises no error
  // as long as the last read of the group succeeds, whereas spoiling that last line does, as rows
  // 38, 43 and 59 of the previous test show.
  for (const Case& c : {Case{6, ""}, Case{33, ""}, Case{41, ""}, Case{57, ""}}) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> spoiled = lines;
    spoiled[std::size_t(c.line - 1)] = "  bad";
    defaults();
    // Set to true each time round, so the reader has to report success itself.
    error = true;
    EXPECT_EQ(read_text(joined(spoiled), error), c.message);
    EXPECT_FALSE(error);
  }
  // The spoiled lines kept their fields.
  EXPECT_EQ(plot_preferences.quickview_background, rgb(164, 202, 246));
  EXPECT_EQ(plot_preferences.quickview_foreground, rgb(255, 255, 255));
}

TEST_F(TavimoreSettings, WhereTheFileIsWritten) {
  // A HOME deeper than 200 characters: the path is never cut.
  const fs::path deep = root_ / std::string(120, 'h') / std::string(120, 'o');
  fs::create_directories(deep);
  setenv("HOME", deep.c_str(), 1);
  bool error = false;
  std::string message;
  pelv::Write_Preferences_File(error, message, "global");
  EXPECT_FALSE(error);
  EXPECT_EQ(murv_test::slurp(deep / ".kvh" / "tvplot050.set"), golden("prefs_default.set"));
  // .kvh that cannot be a folder: the write fails and says so.
  setenv("HOME", home_.c_str(), 1);
  // A plain file now stands where the folder should be. Nothing has been written to this home
  // before, so the name is still free.
  write(home_ / ".kvh", "a file\n");
  pelv::Write_Preferences_File(error, message, "global");
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Unable to write setting file " + (home_ / ".kvh" / "tvplot050.set").string() +
            ": Not a directory");
  // The failed write must not remove or replace the user's file to make room for its folder.
  EXPECT_EQ(murv_test::slurp(home_ / ".kvh"), "a file\n");
  // Windows: local in the current directory, global in the suite or the start-up directory.
  defaults();
  // The system word changes before init_configure runs again, and the two folders are set after it
  // so that it cannot overwrite them. From here on only paths are built and compared; no file is
  // written.
  pelv::os_word_override() = "WIND";
  pelv::init_configure();
  startup.Startup_Dir = "C:\\start";
  startup.Suite_Dir = "D:\\korvalin";
  EXPECT_EQ(pelv::preferences_file_path("local"), root_.string() + "\\tvplot050.set");
  EXPECT_EQ(pelv::preferences_file_path("global"), "D:\\korvalin\\tvplot050.set");
  // An empty suite folder makes the global path fall back on the start-up directory.
  startup.Suite_Dir = "";
  EXPECT_EQ(pelv::preferences_file_path("global"), "C:\\start\\tvplot050.set");
}

// Adds a running window to the settings set-up, because the recent files are checked in the real
// menu and the reset in the real status bar.
class TavimoreRecentFiles : public TavimoreSettings {
 protected:
  void SetUp() override {
    TavimoreSettings::SetUp();
    res::start(pelv::tavimore_resources());
    res::bind_window_messages();
    // An empty script: no dialog is expected in these tests, so no answer is supplied.
    res::play_script("");
    res::open_main_window("Tavimore-2006", 30001);
    // Five parts, of which the reset test uses 1, 3 and 4; they have to exist before text can be
    // put in them.
    res::status_bar_parts({2000, 2000, 2000, 2000, 2000});
    pelv::root_window.window_open = true;
  }
  void TearDown() override {
    // The window goes first, while the program state and scratch folder it was started with are
    // still there.
    res::finish();
    TavimoreSettings::TearDown();
  }
  static std::vector<std::string> items() {
    std::vector<std::string> v;
    for (int32_t item : pelv::Recent_File_Items)
      v.push_back(kit::qt::Backend::instance().menu_text(item) + (res::menu_is_enabled(item) ? "" : " (disabled)"));
    return v;
  }
};

TEST_F(TavimoreRecentFiles, ListFilesAndMenuItems) {
  // A null `text` means that no list file exists at all, which must look the same as a list
  // without entries.
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> items;
  };
  const std::vector<Case> cases = {
      {"two lines",
       "/data/a.prf\n/data/b c.dat   \n",
       {"1. /data/a.prf", "2. /data/b c.dat", "3. <Empty> (disabled)", "4. <Empty> (disabled)",
        "5. <Empty> (disabled)"}},
      {"seven lines, five read",
       "1.dat\n2.dat\n3.dat\n4.dat\n5.dat\n6.dat\n7.dat\n",
       {"1. 1.dat", "2. 2.dat", "3. 3.dat", "4. 4.dat", "5. 5.dat"}},
      {"a '-' line is empty",
       "a.buf\n-\nc.prf\n",
       {"1. a.buf", "2. <Empty> (disabled)", "3. c.prf", "4. <Empty> (disabled)", "5. <Empty> (disabled)"}},
      {"no file", nullptr,
       {"1. <Empty> (disabled)", "2. <Empty> (disabled)", "3. <Empty> (disabled)", "4. <Empty> (disabled)",
        "5. <Empty> (disabled)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // "-" marks an empty entry. Without this the names of the previous row would survive into the
    // row that has no file.
    for (int i = 1; i <= 5; ++i) startup.Recent_Files(i) = "-";
    fs::remove(root_ / "tavimore.mlf");
    if (c.text) write(root_ / "tavimore.mlf", c.text);
    // Reading fills the stored list and the update carries it to the menu, so the order of the two
    // calls matters.
    pelv::Read_Recent_Files();
    pelv::Update_Recent_Files();
    EXPECT_EQ(items(), c.items);
  }
}

TEST_F(TavimoreRecentFiles, ListIsSavedInTheStartupDirectory) {
  const fs::path other = root_ / "elsewhere";
  fs::create_directories(other);
  startup.Recent_Files(1) = "/data/first.prf";
  startup.Recent_Files(3) = "third.dat   ";
  pelv::Save_Recent_Files();
  EXPECT_EQ(murv_test::slurp(root_ / "tavimore.mlf"), "/data/first.prf\n-\nthird.dat\n-\n-\n");
  // Started in another directory, the program has another list.
  fs::current_path(other);
  // Running the configuration again takes the new current directory as the start-up directory, as
  // a fresh start of the program there would.
  defaults();
  EXPECT_EQ(startup.Startup_Dir.trim(), other.string());
  pelv::Read_Recent_Files();
  EXPECT_EQ(startup.Recent_Files(1), "-");
  // Back in the first folder, the saved list must be found again, and the entries of the empty one
  // must not have replaced it.
  fs::current_path(root_);
  defaults();
  pelv::Read_Recent_Files();
  EXPECT_EQ(startup.Recent_Files(1), "/data/first.prf");
  EXPECT_EQ(startup.Recent_Files(3), "third.dat");
}

TEST_F(TavimoreRecentFiles, ResetClearsTheViewTargetMarkAndTheCursorReadout) {
  // The mark, the flag and the texts are set by hand first, so the checks cannot pass on a window
  // that was clear from the start.
  res::menu_check(pelv::View_Target_Item, true);
  pelv::root_window.ViewTarget = true;
  res::status_bar_text(3, "x = 12.5");
  res::status_bar_text(4, "y = 100");
  res::status_bar_text(1, "a prompt");
  pelv::Reset_Profiles();
  EXPECT_FALSE(res::menu_is_checked(pelv::View_Target_Item));
  // A cleared part holds one blank, not an empty string. Part 1 is left alone, so a prompt shown
  // to the user outlives the reset.
  EXPECT_EQ(res::status_bar_contents(3), " ");
  EXPECT_EQ(res::status_bar_contents(4), " ");
  EXPECT_EQ(res::status_bar_contents(1), "a prompt");
}

}  // namespace
