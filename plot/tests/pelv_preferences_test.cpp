// The preferences dialog: the first page by mode, the working copy against Apply and Exit, the
// save and load buttons with their messages, the environment page and its choosers; then each
// graph page's filling and immediate reactions, driven through the page routines.
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>

#include "murvlib/tests/scratch_support.h"
#include "pelv_window_test_support.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/preferences/pelv_preferences.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_qvprf_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "runtime/errors.h"

namespace {

using namespace pelv;
namespace fs = std::filesystem;
namespace res = kit::res;
using kit::FieldState;

constexpr int32_t Red = rgb(255, 0, 0), Grey = rgb(192, 192, 192);

class Preferences_Test : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    scratch_ = std::make_unique<murv_test::ScratchDir>("tavimore_preferences", true);
    root_ = fs::canonical(scratch_->dir());
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "work");
    if (const char* h = std::getenv("HOME")) old_home_ = h;
    setenv("HOME", (root_ / "home").c_str(), 1);
    old_dir_ = fs::current_path();
    fs::current_path(root_ / "work");
    os_word_override() = "LINU";
    init_configure();
    Default_Graph_Preferences();
    root_window.window_open = true;
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    os_word_override().clear();
    if (old_home_.empty()) unsetenv("HOME");
    else setenv("HOME", old_home_.c_str(), 1);
    scratch_.reset();
    Root_Window_Test::TearDown();
  }
  fs::path saved() const { return root_ / "home" / ".kvh" / "tvplot050.set"; }

  std::unique_ptr<murv_test::ScratchDir> scratch_;
  fs::path root_, old_dir_;
  std::string old_home_;
};

// The dialog loaded and filled, as the pages' routines find it, without its loop.
void open_pages() {
  res::load_dialog(Preferences_Dialog_Id);
  Fill_Preferences_Pages();
}
kit::Message changed(int32_t page, int32_t field) {
  kit::Message m;
  m.kind = kit::MsgKind::FieldChanged;
  m.win = page;
  m.value1 = m.value2 = field;
  return m;
}
kit::Message button(int32_t page, int32_t field) {
  kit::Message m;
  m.kind = kit::MsgKind::PushButton;
  m.win = page;
  m.value1 = field;
  return m;
}
// Chooses a list entry on a page and reports the change.
void choose_entry(int32_t page, int32_t field, int32_t entry) {
  res::select_dialog(page);
  res::put_option(field, entry);
  Preferences_Field_Changed(changed(page, field));
}
void tick(int32_t page, int32_t field, bool on) {
  res::select_dialog(page);
  res::put_check(field, on);
  Preferences_Field_Changed(changed(page, field));
}
// The colour a swatch shows.
int32_t swatch(int32_t page, int32_t field) { return kit::qt::Backend::instance().dialog(page)->field(field).bg; }
bool enabled(int32_t page, int32_t field) {
  res::select_dialog(page);
  return res::get_state(field) == FieldState::Enabled;
}

TEST_F(Preferences_Test, FirstPageByModeAndQuickView) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    int32_t tab;  // position: 116 111 117 125 112 114 113 118
    bool profile_tabs;
  };
  const std::vector<Case> cases = {
      {"none", [] { Set_Mode_None(); }, 8, true},
      {"graph3d", [] { Set_Mode_Graph3D(); }, 5, false},
      {"contour", [] { Set_Mode_Graph2DContour(); }, 4, false},
      {"surface", [] { Set_Mode_Graph3DSurf(); }, 6, false},
      {"single", [] { Set_Mode_Single(); }, 2, true},
      {"multi with a .prf profile",
       [] {
         Set_Mode_Multi();
         profile_slots.nperfiles = 2, profile_slots.ProfilePRFloaded = true, profile_slots.ProfilePRFactive = 2;
       },
       3, true},
      {"quick view open", [] { Set_Mode_Multi(), quickview.QuickViewShown = true; }, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup();
    open_pages();
    Preferences_First_Page();
    res::select_dialog(Preferences_Dialog_Id);
    EXPECT_EQ(res::current_tab(Preferences_Tab), c.tab);
    EXPECT_EQ(res::tab_page_enabled(Preferences_Tab, 1), c.profile_tabs);
    EXPECT_EQ(res::tab_page_enabled(Preferences_Tab, 3), c.profile_tabs);
    EXPECT_TRUE(res::tab_page_enabled(Preferences_Tab, 2));
    res::unload_dialog();
    quickview.QuickViewShown = false;
    profile_slots.ProfilePRFloaded = false, profile_slots.ProfilePRFactive = 0;
  }
}

// Through the dialog's own loop: a colour chosen and Exit changes nothing; Apply takes it and
// redraws with the dialog still open; "Save local pref." writes what was applied last.
TEST_F(Preferences_Test, WorkingCopyApplyExitAndSave) {
  const Plot_Preferences before = plot_preferences;
  play("click 1187\nanswer 1 65280\nclick 2\n");
  Preferences_Dialog();
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(plot_preferences, before);
  EXPECT_FALSE(res::dialog_loaded(Preferences_Dialog_Id));

  Set_Mode_None();
  const int32_t bitmap = graphics_state.WinBitmap;
  play("click 1187\nanswer 1 65280\nclick 1\nclick 1059\nanswer 1 255\nclick 1321\nclick 2\n");
  Preferences_Dialog();
  EXPECT_TRUE(res::script_finished());
  // Row 1 matches: its marker follows the line; the frame colour chosen after Apply is lost.
  EXPECT_EQ(plot_preferences.profile_styles(1).line_colour, 65280);
  EXPECT_EQ(plot_preferences.profile_styles(1).marker_colour, 65280);
  EXPECT_EQ(plot_preferences.frame_background, before.frame_background);
  EXPECT_NE(graphics_state.WinBitmap, bitmap);  // redrawn
  const std::string file = murv_test::slurp(saved());
  EXPECT_NE(file.find("     65280         0         1     65280         2         5  T"), std::string::npos) << file;

  // The main window's close request ends the dialog too; other messages are dropped.
  play("menu 40005\nclose 0\n");
  Preferences_Dialog();
  EXPECT_TRUE(res::script_finished());
}

TEST_F(Preferences_Test, SaveAndLoadMessages) {
  // "Load local pref." in a folder without the file.
  play("click 1393\nanswer 1\nclick 2\n");
  Preferences_Dialog();
  EXPECT_EQ(boxes(), std::vector<std::string>{"Loading preferences file | ERROR: Local preferences file not found"});

  // An unreadable file: the reader's message, then the defaults.
  std::ofstream(root_ / "work" / "tvplot050.set") << "<<<<< Preferences setting file (do not edit and modify) >>>>>\n";
  plot_preferences.frame_background = 7;
  play("click 1393\nanswer 1\nclick 2\n");
  Preferences_Dialog();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_TRUE(boxes()[0].starts_with("Loading preferences file | ERROR: Reading local preferences file.\r"));
  EXPECT_TRUE(boxes()[0].ends_with("The preferences default will be restore"));
  EXPECT_EQ(plot_preferences.frame_background, rgb(150, 200, 150));

  // The save place cannot be made: a file stands where HOME/.kvh should be.
  std::ofstream(root_ / "home" / ".kvh") << "x";
  play("click 1076\nanswer 1\nclick 2\n");
  Preferences_Dialog();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_TRUE(boxes()[0].starts_with(
      "Error Message | Trouble saving preferences! Check file! (Unable to write setting file " +
                                     (root_ / "home" / ".kvh").string() + "/"))
      << boxes()[0];
  EXPECT_TRUE(boxes()[0].ends_with(": Not a directory)")) << boxes()[0];
}

// A chosen executable of 60 characters is kept whole through Apply, Save and Load; the editor
// box disables its field and button at once; a cancelled chooser changes nothing.
TEST_F(Preferences_Test, EnvironmentPageAndChoosers) {
  // The file reader knows the refinement program's line by the program's name in it.
  const std::string exe = "/opt/korvalin/suite/bin/refinement/kv2k-2026-linux-x64ab.exe";
  ASSERT_EQ(exe.size(), 60u);
  play("click 1564\nanswer 1 " + exe + "\nclick 1238\nanswer 0\nclick 1\nclick 1321\nclick 2\n");
  const std::string editor = startup.Editor_Prog.trim();
  plot_preferences.Internal_Editor = false;
  Preferences_Dialog();
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(startup.Prog_Refinement.trim(), exe);
  EXPECT_EQ(startup.Editor_Prog.trim(), editor);
  fs::copy_file(saved(), root_ / "work" / "tvplot050.set");
  startup.Prog_Refinement = "";
  play("click 1393\nclick 2\n");
  Preferences_Dialog();
  EXPECT_EQ(boxes(), std::vector<std::string>{});
  EXPECT_EQ(startup.Prog_Refinement.trim(), exe);

  open_pages();
  EXPECT_TRUE(enabled(Page_Environment, 1233));
  tick(Page_Environment, 1236, true);
  EXPECT_TRUE(plot_preferences.Internal_Editor);
  EXPECT_FALSE(enabled(Page_Environment, 1233));
  EXPECT_FALSE(enabled(Page_Environment, 1238));
  tick(Page_Environment, 1235, true);
  EXPECT_TRUE(plot_preferences.Save_Context);
  // Typed paths wait for Apply.
  res::select_dialog(Page_Environment);
  res::put_text(1234, "/usr/bin/navigator");
  EXPECT_NE(startup.Browser_Prog.trim(), "/usr/bin/navigator");
  Preferences_Pages(button(Preferences_Dialog_Id, Pref_Apply));
  EXPECT_EQ(startup.Browser_Prog.trim(), "/usr/bin/navigator");
}

// Page 116: the defaults, "-None-", the All lists, Match row by row and "Same color".
TEST_F(Preferences_Test, ProfileStylePage) {
  open_pages();
  res::select_dialog(Page_Profiles);
  // Row 7 (1134 .. 1141) is red with red circles of size 5, like row 1.
  for (const auto& [line, marker, type, size]
       : {std::array{1107, 1110, 1213, 1082}, std::array{1134, 1137, 1218, 1138}}) {
    EXPECT_EQ(swatch(Page_Profiles, line), Red);
    EXPECT_EQ(swatch(Page_Profiles, marker), Red);
    EXPECT_EQ(res::get_option(type), 2);
    EXPECT_EQ(res::get_integer(size), 5);
  }
  EXPECT_FALSE(enabled(Page_Profiles, 1199));  // Match ticked: no marker colour of its own

  choose_entry(Page_Profiles, 1205, 1);  // row 2 "-None-"
  EXPECT_EQ(preferences_state.work.profile_styles(2).line_style, -1);
  EXPECT_FALSE(enabled(Page_Profiles, 1209));
  choose_entry(Page_Profiles, 1205, 2);
  EXPECT_TRUE(enabled(Page_Profiles, 1209));

  choose_entry(Page_Profiles, 1189, 5);  // All "Dashed"
  for (int32_t k = 1; k <= 12; ++k) EXPECT_EQ(preferences_state.work.profile_styles(k).line_style, 2);
  res::select_dialog(Page_Profiles);
  EXPECT_EQ(res::get_option(1189), 1);
  EXPECT_EQ(res::get_option(1108), 4);
  res::put_option(1108, 6);  // "DotDotDash" is offered now
  EXPECT_EQ(res::get_option(1108), 6);
  choose_entry(Page_Profiles, 1190, 4);  // All pitch 3
  EXPECT_EQ(preferences_state.work.profile_styles(12).line_pitch, 3);

  tick(Page_Profiles, 1159, false);  // row 9's Match
  EXPECT_FALSE(preferences_state.work.profile_styles(9).match_colour);
  EXPECT_TRUE(preferences_state.work.profile_styles(2).match_colour);
  EXPECT_TRUE(enabled(Page_Profiles, 1156));

  // "Same color" for markers: rows without Match (9) take it, the matched ones keep theirs.
  play("answer 1 4660\n");
  Preferences_Pages(button(Page_Profiles, 1192));
  EXPECT_EQ(preferences_state.work.profile_styles(1).marker_colour, 4660);
  EXPECT_EQ(preferences_state.work.profile_styles(9).marker_colour, 4660);
  EXPECT_EQ(preferences_state.work.profile_styles(2).marker_colour, rgb(0, 0, 255));
  // "Same color" for lines: every row's line, the matched rows' markers.
  play("answer 1 22136\n");
  Preferences_Pages(button(Page_Profiles, 1188));
  EXPECT_EQ(preferences_state.work.profile_styles(12).line_colour, 22136);
  EXPECT_EQ(preferences_state.work.profile_styles(2).marker_colour, 22136);
  EXPECT_EQ(preferences_state.work.profile_styles(9).marker_colour, 4660);
  // A cancelled chooser changes nothing.
  play("answer 0\n");
  Preferences_Pages(button(Page_Profiles, 1187));
  EXPECT_EQ(preferences_state.work.profile_styles(1).line_colour, 22136);
  EXPECT_TRUE(res::script_finished());

  Preferences_Pages(button(Preferences_Dialog_Id, Pref_Apply));
  EXPECT_EQ(plot_preferences.profile_styles(5).line_style, 2);
  EXPECT_FALSE(plot_preferences.profile_styles(9).match_colour);
}

// Pages 125, 117, 111 and 114: the custom colours, the clamping of a file's values, MONO, the
// excluded-region colour following the foreground, and the surface type.
TEST_F(Preferences_Test, ContourPrfAndOtherPages) {
  plot_preferences.contour_levels = 70;  // the "Granularity" spin
  plot_preferences.contour_granularity = 23;
  open_pages();
  res::select_dialog(Page_Contour);
  EXPECT_EQ(res::get_integer(1484), 50);
  EXPECT_EQ(res::get_option(1442), 5);

  choose_entry(Page_Contour, 1442, 2);  // 8 levels
  const auto before = preferences_state.work.contour_colours;
  Preferences_Pages(button(Page_Contour, 1506));
  const std::vector<int32_t> palette8 = {rgb(255, 255, 192), rgb(255, 255, 0), rgb(192, 255, 0), rgb(0, 255, 0),
                                         rgb(0, 128, 128),   rgb(0, 0, 255),   rgb(128, 0, 128), rgb(255, 0, 0)};
  res::select_dialog(Page_Contour);
  for (int32_t i = 1; i <= 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(preferences_state.work.contour_colours(i), i <= 8 ? palette8[std::size_t(i - 1)] : before(i));
    EXPECT_EQ(swatch(Page_Contour, 1443 + i), i <= 8 ? palette8[std::size_t(i - 1)] : Grey);
    EXPECT_EQ(res::get_state(1463 + i) == FieldState::Enabled, i <= 8);
  }
  Preferences_Pages(button(Preferences_Dialog_Id, Pref_Apply));
  EXPECT_EQ(plot_preferences.contour_granularity, 8);
  EXPECT_EQ(plot_preferences.contour_levels, 50);

  // A MONO profile in slot 14: style row 2, the curve lists disabled.
  profile_slots.nperfiles = 14, profile_slots.ProfilePRFloaded = true, profile_slots.ProfilePRFactive = 14;
  profile_slots.Profiles_Info(14).kind = "MONO";
  profile_slots.Profiles_Info(14).file_name = "mono.prf";
  PutFieldSubD_Pref_PRF();
  EXPECT_EQ(res::get_text(1240), "2");
  EXPECT_EQ(res::get_text(1241), "mono.prf");
  for (int32_t f : {1243, 1242, 1249, 1248}) EXPECT_FALSE(enabled(Page_Prf, f)) << f;
  profile_slots.Profiles_Info(14).kind = "PRF";
  PutFieldSubD_Pref_PRF();
  EXPECT_TRUE(enabled(Page_Prf, 1243));
  for (const auto& [slot, message]
       : {std::pair{0, "ProfilePRFactive=0"}, std::pair{15, "ProfilePRFactive>nperfiles"}}) {
    profile_slots.ProfilePRFactive = slot;
    try {
      PutFieldSubD_Pref_PRF();
      ADD_FAILURE() << slot;
    } catch (const fio::ProgramStop& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Fault: /pelv_preferences/PutFieldSubD_Pref_PRF/020 ") + message);
    }
  }
  profile_slots.ProfilePRFloaded = false;

  // The excluded regions follow a new frame foreground while their box is ticked.
  tick(Page_Prf, 1396, true);
  EXPECT_FALSE(enabled(Page_Prf, 1398));
  play("answer 1 1193046\n");
  Preferences_Pages(button(Page_Graph2D, 1060));
  EXPECT_EQ(preferences_state.work.excluded_colour, 1193046);
  tick(Page_Prf, 1396, false);
  EXPECT_TRUE(enabled(Page_Prf, 1398));

  choose_entry(Page_Surface, 1222, 3);
  choose_entry(Page_Prf, 1243, 3);
  Preferences_Pages(button(Preferences_Dialog_Id, Pref_Apply));
  EXPECT_EQ(plot_preferences.surface_type, 3);
  EXPECT_EQ(plot_preferences.ycalc_line_style, 2);
  EXPECT_EQ(plot_preferences.frame_foreground, 1193046);
}

}  // namespace
