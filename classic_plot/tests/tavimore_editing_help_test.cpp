// Files opened in the editor (the kind by the extension, the control file's cell, wavelength
// and group handed to the reflection generation), the desktop's viewers, PDF reader and
// browser, the applications dialog, and the help, guide and settings windows.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "classic_plot/records/launch_state.h"
#include "classic_plot/launch/read_pcr.h"
#include "classic_plot/launch/tvm_appl.h"
#include "classic_plot/utilities/export_viewers.h"
#include "classic_plot/utilities/guide_window.h"
#include "classic_plot/launch/tvm_ext.h"
#include "classic_plot/launch/tvm_kv.h"
#include "classic_plot/launch/tvm_text.h"
#include "classic_plot/processing/hkl_gen_module.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "kit/qt/item_windows.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

using tvm_test::lines_of;
using tvm_test::slurp;
using tvm_test::Tavimore;
namespace it = kit::items;
using Lines = std::vector<std::string>;

// A control file as older tools write it: lower-case "! lambda1", a group with blanks.
const char* job_pcr =
    "COMM job\n"
    "! lambda1 Lambda2 Ratio\n"
    " 1.54056 1.54439 0.5\n"
    "P 21/c      <--Space group symbol\n"
    "!     a          b         c        alpha      beta       gamma\n"
    "  5.1  6.2, 7.3  90.0 101.5 90.0\n";

class Editing : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    tvm::hkl_gen_module().reset();
    tvm::launch_state() = {};
    p.MaxCourbes = 5, p.MaxPoints = 40, p.MaxRefl = 30;
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::menu_definition();
    folder = dir.dir().string() + "/";
    p.data_directory = folder;
    p.my_editor = "/opt/ed/editor";
    p.num_edit = 3;
    p.version(3) = "Windows version";
    p.log_file = true;
    p.log_file_name = dir.path("tavimore.log");
    it::play_script("");
  }
  void write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(dir.path(name)).parent_path());
    std::ofstream(dir.path(name), std::ios::binary) << text;
  }
  static std::string choose(const std::string& path) { return "answer 1 \"" + path + "\"\n"; }
  std::string log() const { return slurp(dir.path("tavimore.log")); }
  // The lines a text window shows.
  static Lines shown(int32_t window) { return lines_of(it::text_window_contents(window)); }

  murv_test::ScratchDir dir{"tvm_editing", true};
  tvm::Tavimore_params& p = tvm::tavimore_params();
  tvm::Hkl_gen_module& m = tvm::hkl_gen_module();
  std::string folder;
};

TEST_F(Editing, ExtensionDecidesTheKindAndAControlFileFeedsTheGeneration) {
  fio::ProcessRecorder recorder;
  write("Job.PCR", job_pcr);
  it::play_script(choose(folder + "Job.PCR"));
  tvm::rw_control(903, 0, 0, 0);  // the any-file item: the extension still says control file
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].argv, (Lines{"/opt/ed/editor", folder + "Job.PCR"}));
  EXPECT_FALSE(recorder.calls()[0].options.wait);
  EXPECT_EQ(p.fichier_reduit.trim(), "job.pcr");
  EXPECT_EQ(p.file_name.PCR.trim(), folder + "Job.PCR");
  EXPECT_EQ(m.hkl_cell, (std::array<float, 3>{5.1f, 6.2f, 7.3f}));
  EXPECT_EQ(m.hkl_angles, (std::array<float, 3>{90.0f, 101.5f, 90.0f}));
  EXPECT_FLOAT_EQ(m.hkl_wave, 1.54056f);
  EXPECT_EQ(std::string(m.hkl_spg_symbol.view()), "P 21/c              ");
  EXPECT_EQ(m.hkl_spg_number, 14);
  EXPECT_EQ(m.hkl_spg.number, 14);
  EXPECT_EQ(lines_of(log()).front(), "  Select and edit a file");  // no ">", so no blank line first

  // No cell heading: the generation takes unit_cell; the other two still come from the file.
  tvm::hkl_gen_module().reset();
  p.unit_cell.param = {4, 4, 4, 90, 90, 120};
  write("nocell.pcr", "COMM\n! Lambda1\n 0.7093\nP 63/m m c  <--Space group symbol\n");
  it::play_script(choose(folder + "nocell.pcr"));
  tvm::rw_control(904, 0, 0, 0);
  EXPECT_EQ(m.hkl_cell, (std::array<float, 3>{4, 4, 4}));
  EXPECT_EQ(m.hkl_angles, (std::array<float, 3>{90, 90, 120}));
  EXPECT_FLOAT_EQ(m.hkl_wave, 0.7093f);
  EXPECT_EQ(m.hkl_spg_number, 194);

  // Other kinds go to their own field, whatever the item.
  const std::pair<const char*, fio::PathText tvm::File_names::*> kinds[] = {
      {"Test.DIC", &tvm::File_names::DIC}, {"t.inp", &tvm::File_names::TREOR}, {"t.ITO", &tvm::File_names::ITO},
      {"t.pik", &tvm::File_names::PIK},    {"t.sat", &tvm::File_names::SAT}};
  for (const auto& [name, field] : kinds) {
    write(name, "");
    it::play_script(choose(folder + name));
    tvm::rw_control(903, 0, 0, 0);
    EXPECT_EQ((p.file_name.*field).trim(), folder + name) << name;
  }
  EXPECT_EQ(recorder.calls().size(), 7u);
  // Cancel changes nothing and starts nothing.
  p.data_directory = "/elsewhere/";
  it::play_script("answer 0\n");
  tvm::rw_control(906, 0, 0, 0);
  EXPECT_EQ(recorder.calls().size(), 7u);
  EXPECT_EQ(p.data_directory.trim(), "/elsewhere/");
  EXPECT_EQ(it::log().of("file").back(),
            "Select DICVOL input file to edit | DICVOL input files|*.DIC;*.DIC04;*.in| | 4096 | dir /elsewhere/ | " +
                folder + "Test.DIC");
}

TEST_F(Editing, ControlFilesOfTheSuitesWriterGiveCellWavelengthAndGroup) {
  // These fixtures are the writer's normal form: the refinement tests check that writing
  // them back after reading gives the same bytes.
  struct Case {
    const char* file;
    std::array<float, 3> cell, angles;
    float wave;
    const char* group;
    int32_t number;
  };
  const Case cases[] = {
      {"rt_single_profile.pcr", {3.524f, 3.524f, 3.524f}, {90, 90, 90}, 1.54056f, "F m -3 m", 225},
      // Several phases: the first phase's cell and group.
      {"rt_phases_nuclear.pcr", {4, 4, 8}, {90, 90, 90}, 1.54056f, "P 4/m m m", 123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = KV_SOURCE_DIR + "/refinement/tests/data/pcr/" + c.file;
    ASSERT_TRUE(std::filesystem::exists(file));
    tvm::hkl_gen_module().reset();
    for (const char* keyword : {"CELL", "WAVE", "SPACE_GROUP"}) tvm::read_pcr_file(file, keyword);
    EXPECT_EQ(m.hkl_cell, c.cell);
    EXPECT_EQ(m.hkl_angles, c.angles);
    EXPECT_FLOAT_EQ(m.hkl_wave, c.wave);
    EXPECT_EQ(m.hkl_spg_symbol.trim(), c.group);
    EXPECT_EQ(m.hkl_spg_number, c.number);
    EXPECT_EQ(m.hkl_spg.number, c.number);
  }
  // A symbol the library refuses: its message, and the last group stays.
  write("bad.pcr", "Q 9 9 9         <--Space group symbol\n");
  it::play_script("answer 1\n");
  tvm::read_pcr_file(dir.path("bad.pcr"), "SPACE_GROUP");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(m.hkl_spg_number, 123);
  EXPECT_EQ(m.hkl_spg_symbol.trim(), "P 4/m m m");
  EXPECT_EQ(m.hkl_spg.number, 123);
  // Unknown keywords and missing files read nothing.
  tvm::hkl_gen_module().reset();
  tvm::read_pcr_file(dir.path("missing.pcr"), "CELL");
  tvm::read_pcr_file(dir.path("bad.pcr"), "cell");
  EXPECT_EQ(m.hkl_cell, (std::array<float, 3>{}));
}

TEST_F(Editing, KindHelpShortcutEditorAndUserKinds) {
  fio::ProcessRecorder recorder;
  const std::string tav = dir.path("tav");
  p.tavimore_path_name = tav;
  write("tav/docs/tavimore.ins", "guide\n2. From a .PIK file\n pik help\n3. Handling mode\nrest\n");
  write("a.pik", "");
  write("a.ito", "");
  p.help_files = true;
  it::play_script(choose(folder + "a.pik") + choose(folder + "a.ito"));
  tvm::rw_control(905, 0, 0, 0);
  ASSERT_TRUE(it::window_exists(p.Tavimore_ins_window));
  EXPECT_EQ(shown(p.Tavimore_ins_window), (Lines{"2. From a .PIK file", " pik help"}));
  it::destroy_window(p.Tavimore_ins_window);
  tvm::rw_control(908, 0, 0, 0);  // no help for ITO files
  EXPECT_FALSE(it::window_exists(p.Tavimore_ins_window));
  EXPECT_EQ(recorder.calls().size(), 2u);

  // A shortcut editor: the folder stays, the extension is the file's just chosen.
  p.help_files = false;
  p.my_editor = "/opt/ed/editor.lnk";
  p.fichier_reduit = "old.txt";
  p.data_directory = "/kept/";
  write("sub/New.DIC", "");
  it::play_script(choose(folder + "sub/New.DIC"));
  tvm::rw_control(906, 0, 0, 0);
  EXPECT_EQ(p.data_directory.trim(), "/kept/");
  EXPECT_EQ(p.file_name.DIC.trim(), folder + "sub/New.DIC");
  p.my_editor = "/opt/ed/editor";

  // The user's kinds: a blank one does nothing; the others ask with their own filter, and
  // the file chosen last is proposed next time.
  p.data_directory = folder;
  for (int32_t j = 1; j <= 4; ++j) p.user_file_extension(j) = "", p.user_file_name(j) = "";
  p.user_file_extension(1) = "*.cfg", p.user_file_name(1) = "Config";
  p.user_file_extension(4) = "*.x;*.y", p.user_file_name(4) = "XY files";
  write("c.cfg", "");
  it::play_script(choose(folder + "c.cfg") + choose(folder + "new.y"));
  tvm::rw_control(910, 0, 0, 0);
  tvm::rw_control(912, 0, 0, 0);
  tvm::rw_control(913, 0, 0, 0);
  const Lines files = it::log().of("file");
  EXPECT_EQ(files[files.size() - 2], "Select a file to edit | Config|*.cfg| | 0 | dir " + folder);
  EXPECT_EQ(files.back(), "Select a file to edit | XY files|*.x;*.y| | 0 | dir " + folder + " | " + folder + "c.cfg");
  ASSERT_EQ(recorder.calls().size(), 5u);
  EXPECT_EQ(recorder.calls()[4].argv, (Lines{"/opt/ed/editor", folder + "new.y"}));
  EXPECT_NE(log().find("> Select and edit a *.x;*.y XY files\n"), std::string::npos);
}

TEST_F(Editing, SettingsFileEditedThenTheQuitQuestion) {
  fio::ProcessRecorder recorder;
  tvm::edit_tavimore_set();  // no settings file: nothing at all
  EXPECT_TRUE(recorder.calls().empty());
  EXPECT_TRUE(boxes().empty());
  write("tavimore.set", "[OPTIONS]\n");
  p.tavimore_file_setup = dir.path("tavimore.set");
  p.fenetre_principale = it::main_window();
  it::play_script("answer 1\nanswer 7\n");
  tvm::rw_control(914, 0, 0, 0);
  EXPECT_TRUE(exits.empty());  // No: the program goes on
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].argv, (Lines{"/opt/ed/editor", dir.path("tavimore.set")}));
  EXPECT_EQ(boxes()[0], "Tavimore message: |  Restart Tavimore to take into account changes in the " +
                            dir.path("tavimore.set") + " file | style 0");
  it::play_script("answer 1\nanswer 6\n");
  EXPECT_EQ(exit_status_of([] { tvm::rw_control(914, 0, 0, 0); }), 0);
}

// ---- viewers, PDF reader and browser ------------------------------------------------------

class Applications : public Editing {
 protected:
  void SetUp() override {
    Editing::SetUp();
    program = dir.path("bin/viewer");
    write("bin/viewer", "");
  }
  std::string program;
};

TEST_F(Applications, StoredQuotesAreDroppedAndTheFileIsOneArgument) {
  fio::ProcessRecorder recorder;
  write("my plot.pdf", "");
  const std::pair<std::string, bool> paths[] = {
      {"\"" + program + "\"", true}, {"'" + program + "\"", true}, {program + "  ", true}, {"\"" + program, false}};
  for (const auto& [path, starts] : paths) {
    SCOPED_TRACE(path);
    const std::size_t before = recorder.calls().size();
    p.system_PDF_reader = path;
    it::play_script(starts ? choose(folder + "my plot.pdf") : "answer 1\n");
    tvm::rw_control(944, 0, 0, 0);
    if (!starts) {
      EXPECT_EQ(boxes().back(), "Tavimore message:  | " + fio::trim(path) + " doesn't exist ! | style 0");
      EXPECT_EQ(recorder.calls().size(), before);
      continue;
    }
    ASSERT_EQ(recorder.calls().size(), before + 1);
    EXPECT_EQ(recorder.calls().back().argv, (Lines{program, folder + "my plot.pdf"}));
    EXPECT_FALSE(recorder.calls().back().options.wait);
    EXPECT_EQ(p.scroll_name.selected.trim(), folder + "my plot.pdf");
  }
  // A name longer than the store's texts reaches the viewer whole.
  p.system_PDF_reader = program;
  const std::string long_name = folder + std::string(300, 'x') + ".pdf";
  it::play_script(choose(long_name));
  tvm::rw_control(944, 0, 0, 0);
  EXPECT_EQ(recorder.calls().back().argv, (Lines{program, long_name}));
  // No viewer set: the kind as the menu names it.
  p.system_BMP_viewer = "";
  it::play_script("answer 1\n");
  tvm::rw_control(946, 0, 0, 0);
  EXPECT_EQ(boxes().back(), "Tavimore message:  |  Please define a BITMAP viewer in the Tavimore.set file! | style 0");
}

TEST_F(Applications, CifViewerTakesTheControlFilesNameAndExportsTheirFile) {
  fio::ProcessRecorder recorder;
  p.system_CIF_viewer = program;
  p.file_name.PCR = "job.pcr";
  tvm::rw_control(948, 0, 0, 0);
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].argv, (Lines{program, "job.CIF"}));
  EXPECT_EQ(recorder.calls()[0].options.working_directory, folder);
  // A control file named with its folder: the first dot of its own name counts.
  p.file_name.PCR = "/w/run.v2/job.v1.pcr";
  tvm::rw_control(948, 0, 0, 0);
  EXPECT_EQ(recorder.calls().back().argv, (Lines{program, "/w/run.v2/job.CIF"}));
  // No name, or no dot in the file's own name: asked.
  for (const char* pcr : {"", "job", "/w/run.v2/job"}) {
    p.file_name.PCR = pcr;
    it::play_script(choose(folder + "x.cif"));
    tvm::rw_control(948, 0, 0, 0);
    EXPECT_EQ(recorder.calls().back().argv, (Lines{program, folder + "x.cif"})) << pcr;
  }
  EXPECT_EQ(it::log().of("file").back(), "Select a CIF file: | CIF file|*.CIF| | 0 | dir " + folder);

  // Commands 944-947 always ask, even right after an export; the export question does not.
  p.system_PS_viewer = program;
  p.scroll_name.ps = folder + "plot.ps";
  p.current_file_name = folder + "plot.ps";
  it::play_script(choose(folder + "other.ps"));
  tvm::rw_control(945, 0, 0, 0);
  EXPECT_EQ(recorder.calls().back().argv, (Lines{program, folder + "other.ps"}));
  p.scroll_name.bmp = folder + "plot.bmp";
  p.current_file_name = folder + "plot.bmp";
  p.system_BMP_viewer = "\"" + program + "\"";
  it::play_script("click 3\n");
  tvm::launch_appli("BMP");
  EXPECT_EQ(recorder.calls().back().argv, (Lines{program, folder + "plot.bmp"}));
  EXPECT_EQ(it::log().of("file").size(), 4u);
  // NO starts nothing; a PostScript export with no viewer set says so and starts nothing.
  const std::size_t before = recorder.calls().size();
  it::play_script("click 4\n");
  tvm::launch_appli("HGL");
  p.system_PS_viewer = "";
  it::play_script("click 3\nanswer 1\n");
  tvm::launch_appli("EPS");
  EXPECT_EQ(boxes().back(),
            "Tavimore message:  |  No PostScript viewer defined in the Tavimore.Set file! | style 0");
  EXPECT_EQ(recorder.calls().size(), before);
}

TEST_F(Applications, ManualsAndPagesFoundByKey) {
  fio::ProcessRecorder recorder;
  p.system_PDF_reader = program;
  p.system_browser = program;
  // Without KORVALIN, a manual is looked for by its bare name in the current directory.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.dir());
  write("tavimore.pdf", "");
  tvm::rw_control(1102, 0, 0, 0);
  std::filesystem::current_path(previous);
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].argv, (Lines{program, "tavimore.pdf"}));
  // With it: the docs folder, then the tutorials folder; neither gives the name last tried.
  p.korvalin_getenv = true;
  p.korvalin_path_name = dir.path("kv");
  write("kv/tutorials/TOF_korvalin.pdf", "");
  tvm::rw_control(1106, 0, 0, 0);
  EXPECT_EQ(recorder.calls().back().argv, (Lines{program, dir.path("kv/tutorials/TOF_korvalin.pdf")}));
  it::play_script("answer 1\n");
  tvm::rw_control(1104, 0, 0, 0);
  EXPECT_EQ(boxes().back(),
            "Tavimore message:  | " + dir.path("kv/tutorials/korvalin_manual.pdf") + " doesn't exist ! | style 0");

  const std::pair<std::string, std::string> keys[] = {
      {"  kvh", "https://korvalin.example.org/"},
      {"vandrosk", dir.path("kv/docs/vandrosk.htm")},
      {"Korvalin_news.htm", dir.path("kv/docs/Korvalin_news.htm")},
      {"https://my.site/a b", "https://my.site/a b"},
  };
  for (const auto& [key, target] : keys) {
    tvm::launch_browser(key);
    EXPECT_EQ(recorder.calls().back().argv, (Lines{program, target})) << key;
  }
  tvm::rw_control(1116, 0, 0, 0);
  EXPECT_EQ(recorder.calls().back().argv, (Lines{program, dir.path("kv/docs/pilvore.htm")}));
  // Local pages are built from the suite's folder even when it is unknown.
  p.korvalin_path_name = "";
  EXPECT_EQ(tvm::browser_target("kv_frame.htm"), "/docs/kv_frame.htm");
  const std::size_t before = recorder.calls().size();
  p.system_browser = "";
  it::play_script("answer 1\n");
  tvm::launch_browser("kvh");
  EXPECT_EQ(boxes().back(), "Tavimore message:  |  No browser defined in the Tavimore.Set file! | style 0");
  EXPECT_EQ(recorder.calls().size(), before);
}

TEST_F(Applications, DialogStoresAllSevenRowsOnlyOnOk) {
  p.my_editor = "\"" + program + "\"";
  p.system_browser = "/b/browser";
  p.system_CIF_viewer = "/c/cif";
  // Browse proposes the stored path without its quotes; Cancel keeps every path.
  it::play_script("click 3\n" + choose(dir.path("bin/other.exe")) + "click 23\n");
  tvm::rw_control(943, 0, 0, 0);
  EXPECT_EQ(it::log().of("file").back(),
            "Select editor | executable file|*.exe| | 4096 | " + program);
  EXPECT_FALSE(p.click_on_ok);
  EXPECT_EQ(p.my_editor.trim(), "\"" + program + "\"");
  EXPECT_EQ(tvm_test::recorded_calls(), Lines{});
  // OK: every row stored, the emptied one blank, and the settings written.
  it::play_script("click 3\n" + choose(dir.path("bin/other.exe")) + "type 5 \"\"\ntype 20 \"/v/cif 2\"\nclick 22\nanswer 7\n");
  tvm::rw_control(943, 0, 0, 0);
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_EQ(p.my_editor.trim(), dir.path("bin/other.exe"));
  EXPECT_TRUE(p.system_browser.blank());
  EXPECT_EQ(p.system_CIF_viewer.trim(), "/v/cif 2");
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(it::log().of("box").back(), "Save Tavimore settings: | Do you want to save settings ?  | style 4");
}

// ---- help, guide and settings windows -----------------------------------------------------

TEST_F(Editing, GuideSectionsBetweenTheirHeadings) {
  const std::string tav = dir.path("tav");
  p.tavimore_path_name = tav + "/";
  write("tav/docs/tavimore.ins",
        "4.1 Automatic peak search (intro)\n"
        "   4.1 Automatic peak search   \n"
        "  thresholds   \n"
        "4.4 Select background\n"
        "after\n"
        "last line\n");
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    Lines shown;
  };
  const Case cases[] = {
      {"indented heading, extra text elsewhere", "4.1 Automatic peak search", "4.4 Select background",
       {"   4.1 Automatic peak search", "  thresholds"}},
      {"no end heading: to the end", "4.4 Select background", "9. None", {"4.4 Select background", "after", "last line"}},
      {"no start heading: the last line", "4.1 Automatic", "4.4 Select background", {"last line"}},
  };
  int32_t previous = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvm::tavimore_ins_text(c.from, c.to);
    ASSERT_TRUE(it::window_exists(p.Tavimore_ins_window));
    EXPECT_EQ(shown(p.Tavimore_ins_window), c.shown);
    // The window of the section before is replaced, never doubled.
    if (previous) {
      EXPECT_FALSE(it::window_exists(previous));
    }
    previous = p.Tavimore_ins_window;
  }
  EXPECT_EQ(it::log().of("window").back(), "flash Tavimore.ins: " + tav + "/docs/tavimore.ins");
  // With the switch off the dialogs open no guide; command 612 is one of them.
  it::destroy_window(p.Tavimore_ins_window);
  p.help_files = false;
  it::play_script("answer 1\n");
  tvm::rw_control(612, 0, 0, 0);
  EXPECT_FALSE(it::window_exists(p.Tavimore_ins_window));
  // A missing guide closes the old window and shows nothing.
  const std::size_t shown_boxes = boxes().size();
  tvm::tavimore_ins_text("4.4 Select background", "x");
  std::filesystem::remove(dir.path("tav/docs/tavimore.ins"));
  tvm::tavimore_ins_text("4.4 Select background", "x");
  EXPECT_FALSE(it::window_exists(p.Tavimore_ins_window));
  EXPECT_EQ(boxes().size(), shown_boxes);
}

TEST_F(Editing, WholeGuidesOpenAtTheirLines) {
  std::string text;
  for (int32_t i = 1; i <= 600; ++i) text += "line " + std::to_string(i) + "\n";
  // TAVIMORE unset: the tools' guides never open, and the program's guide is read here.
  p.tavimore_path_name = "";
  tvm::windic_ins_affichage();
  tvm::treor_ins_affichage();
  tvm::lomerine_ins_affichage();
  EXPECT_TRUE(it::log().of("window").empty());
  EXPECT_TRUE(boxes().empty());
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.dir());
  write("tavimore.ins", "1. Start\nhere\n");
  tvm::tavimore_ins_text("1. Start", "2.");
  std::filesystem::current_path(previous);
  EXPECT_EQ(shown(p.Tavimore_ins_window), (Lines{"1. Start", "here"}));

  const std::string tav = dir.path("tav");
  p.tavimore_path_name = tav;
  for (const char* f : {"wdicvol04.ins", "treor.ins", "lomerine.ins"}) write(std::string("tav/docs/") + f, text);
  write("kv/docs/korvalin.ins", text);
  ::setenv("KORVALIN", (dir.path("kv") + "/").c_str(), 1);  // one separator before "docs" all the same
  tvm::korvalin_ins_affichage();
  tvm::windic_ins_affichage();
  tvm::treor_ins_affichage();
  tvm::lomerine_ins_affichage();
  const tvm::Launch_state& s = tvm::launch_state();
  const std::pair<int32_t, int32_t> windows[] = {
      {p.Korvalin_ins_window, 492}, {s.windic_ins_window, 43}, {s.treor_ins_window, 300}, {s.lomerine_ins_window, 1}};
  for (const auto& [w, line] : windows) {
    ASSERT_TRUE(it::window_exists(w));
    EXPECT_EQ(shown(w).size(), 600u);
    EXPECT_EQ(kit::qt::items::text_window_top_line(w), line) << line;
  }
  EXPECT_EQ(kit::qt::items::text_window_caption(p.Korvalin_ins_window),
            "Korvalin user's guide: " + dir.path("kv") + "/docs/korvalin.ins");
  // A missing file: the old window goes and the message names the file.
  std::filesystem::remove(dir.path("tav/docs/treor.ins"));
  const int32_t old = s.treor_ins_window;
  it::play_script("answer 1\n");
  tvm::treor_ins_affichage();
  EXPECT_FALSE(it::window_exists(old));
  EXPECT_EQ(boxes().back(), "Tavimore message | " + tav + "/docs/treor.ins does not exist | style 0");
}

TEST_F(Editing, SettingsWindowAboutHelpAndNoDataWarning) {
  fio::ProcessRecorder recorder;
  p.MaxCourbes = 15, p.MaxPoints = 20000, p.MaxRefl = 5000;
  p.sigma_arrays = true;
  p.tavimore_file_setup = dir.path("tavimore.set");
  it::play_script("answer 1\n");
  tvm::rw_control(1122, 0, 0, 0);
  int32_t w = tvm::launch_state().settings_window;
  ASSERT_TRUE(it::window_exists(w));
  EXPECT_EQ(shown(w), (Lines{"!", "! dimensions of arrays", " Max_Patterns =     15! max. number of patterns",
                             " Max_Points   =  20000! max. number of data points",
                             " Max_Refl     =   5000! max. number of Bragg reflexions", "! Sigma arrays: Y", "!"}));
  EXPECT_EQ(kit::qt::items::text_window_caption(w), "Tavimore settings:");
  write("tavimore.set", "[OPTIONS]\nhelp_files\n");
  tvm::tavimore_set();
  EXPECT_FALSE(it::window_exists(w));
  w = tvm::launch_state().settings_window;
  EXPECT_EQ(shown(w), (Lines{"[OPTIONS]", "help_files"}));

  // The guide in the editor (its stored quotes dropped), not waited for; a missing one is named.
  p.my_editor = "\"/opt/ed/editor\"";
  p.tavimore_path_name = dir.path("tav");
  write("tav/docs/treor.ins", "");
  tvm::rw_control(1109, 0, 0, 0);
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].argv, (Lines{"/opt/ed/editor", dir.path("tav/docs/treor.ins")}));
  EXPECT_FALSE(recorder.calls()[0].options.wait);
  it::play_script("answer 1\n");
  tvm::rw_control(1110, 0, 0, 0);
  EXPECT_EQ(boxes().back(), "Tavimore message: | " + dir.path("tav/docs/ito.ins") + " does not exist | style 0");

  // The help document through the desktop, or a message when it is missing.
  it::play_script("answer 1\n");
  tvm::rw_control(1125, 0, 0, 0);
  EXPECT_EQ(recorder.calls().size(), 1u);
  write("tav/tavimore.hlp", "");
  tvm::rw_control(1125, 0, 0, 0);
  ASSERT_EQ(recorder.calls().size(), 2u);
  EXPECT_EQ(recorder.calls()[1].argv.back(), dir.path("tav/tavimore.hlp"));

  it::play_script("answer 1\nanswer 1\n");
  tvm::rw_control(1138, 0, 0, 0);
  EXPECT_EQ(boxes().back().rfind("About Tavimore: | " + std::string(30, ' ') + "Tavimore   [", 0), 0u);
  EXPECT_NE(log().find("E-mail: "), std::string::npos);
  tvm::warning_no_file();
  EXPECT_EQ(boxes().back(), "TAVIMORE WARNING ! | ! No data on screen! | style 0");
  EXPECT_NE(log().find(" => WARNING: ! No data on screen!\n \n"), std::string::npos);
}

}  // namespace
