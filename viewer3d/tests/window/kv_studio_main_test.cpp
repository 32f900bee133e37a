// The viewer's main routine under a script: the command line, the start-up, the menu and
// tool-bar commands, continuous reading and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "kit/front_res/front_windows.h"
#include "viewer3d/tests/window/kv_studio_test_support.h"

namespace {

using kvs_test::Viewer;
using kvs_test::data_file;
namespace res = kit::res;

// Runs the viewer from its command line to its exit with scripted user steps. Most tests call
// start with the arguments and then act with the steps; an "answer" line serves the dialog or box
// that the step before it opened. Results are read from three places: the shared kvs state, the
// log of windows, boxes and file dialogs kept by res, and the recorder's dump of drawing calls.
// The state is global, so a test that starts the viewer a second time calls restart first. Tests
// that write scene files do so in a scratch folder.
TEST(KvStudioArguments, QuotesBlanksAndTheDefaultExtension) {
  struct Case {
    const char* argument;
    const char* name;
  } cases[] = {
      {"nacl.kvs", "nacl.kvs"},
      {"\"nacl.kvs\"", "nacl.kvs"},
      {"\"my scene\"", "my scene.kvs"},
      {"  job", "job.kvs"},
      {"job.cfl", "job.cfl"},
      {"JOB.CFL", "JOB.CFL"},
      {"a.cfl.bak", "a.cfl.bak"},
      {"a.Kvs.old", "a.Kvs.old"},
      {"scene.txt", "scene.txt.kvs"},
  };
  // Quotes and leading blanks go, and .kvs is added unless the name already contains .kvs or .cfl,
  // in either case and at any place: a.cfl.bak stays as it is, while scene.txt becomes
  // scene.txt.kvs.
  for (const Case& c : cases) EXPECT_EQ(kvs::Scene_File_Argument(c.argument), c.name) << c.argument;
}

TEST_F(Viewer, StartsOnAFileAndExitsWithoutAQuestion) {
  // The script is loaded before the call because the main routine returns only once the viewer has
  // ended; menu 40007 ends it.
  res::play_script("menu 40007\n");
  EXPECT_EQ(kvs::Structure_Viewer_Main({"\"" + data_file("nacl.kvs") + "\""}), 0);
  EXPECT_TRUE(res::script_finished());
  EXPECT_TRUE(res::log().of("box").empty());
  EXPECT_EQ(kvs::scene.atoms.size(), 2u);
  EXPECT_EQ(fio::trim(std::string(kvs::frame.space_group.hm_symbol.view())), "F m -3 m");
}

TEST_F(Viewer, StartUpOrderSplashThenDrawingFieldThenTheFile) {
  const std::string name = data_file("nacl.kvs");
  start({name});
  const int pause = log_index("pause 200"), field = log_index("gltarget field 101 1001");
  // A missing log line gives a negative index. Without this check an absent pause would still let
  // the order test below pass.
  EXPECT_GE(pause, 0);
  EXPECT_GT(field, pause);
  EXPECT_FALSE(kvs::viewer.gl);  // the offscreen platform: the recorder draws
  EXPECT_EQ(kvs::viewer.os_code, "LINU");
  for (int32_t d : {102, 103, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120})
    EXPECT_TRUE(res::dialog_loaded(d)) << d;
  for (int32_t d : {104, 121}) EXPECT_FALSE(res::dialog_loaded(d)) << d;
  EXPECT_EQ(field_text(101, 1006), name);
  EXPECT_EQ(field_text(102, 1008), "F m -3 m");
  res::select_dialog(101);
  const auto [w, h] = res::gl_field_size(1001);
  EXPECT_EQ(kvs::frame.area_size, (std::array<int32_t, 2>{w, h}));
  EXPECT_GT(count(rec().dump, "Clear "), 0);  // drawn once
  // The full text is compared, so the order of the buttons, their command numbers and their labels
  // are all fixed by this test.
  EXPECT_EQ(res::toolbar_contents(0, 1), "#40115 New File\n#40117 Open File\n#40118 Reload File\n#40119 Save File\n"
                                         "#40120 Save as ...\n#40121 Edit *.kvs file\n");
  EXPECT_EQ(res::toolbar_contents(0, 4),
            "#40108 Background color\n-\n#40103 Hide Cell\n#40104 Display single cell\n#40102 Display multiple cells\n"
            "#40101 Change cell color\n-\n#40107 Hide axes\n#40105 Display axes\n-\n#40106 Hide atoms\n"
            "#40110 Display atoms\n#40116 Display H atoms\n#40111 Hide H atoms\n-\n#40109 Hide bonds\n"
            "#40112 Display bonds\n-\n#40114 Hide moments\n#40113 Display moments\n");
  EXPECT_EQ(res::main_window_title(), "KVStudio Ver-2.0");
}

TEST_F(Viewer, WithoutAnArgumentSaveAsksForTheName) {
  murv_test::ScratchDir dir("kv_studio_save");
  start();
  EXPECT_TRUE(kvs::scene.atoms.empty());
  EXPECT_EQ(field_text(101, 1006), "");
  ASSERT_TRUE(act("toolbar 40119\nanswer 0\n"));
  ASSERT_EQ(log_of("file").size(), 1u);
  EXPECT_EQ(log_of("file")[0], "Save KVStudio files | KVStudio Input File|*.kvs;*.cfl| | 43");
  // A cancelled dialog must not leave a name behind, or the next Save would write without asking.
  EXPECT_EQ(kvs::viewer.scene_file, "");
  const std::string path = dir.path("new.kvs");
  ASSERT_TRUE(act("menu 40004\nanswer 1 \"" + path + "\"\n"));
  EXPECT_EQ(kvs::viewer.scene_file, path);
  EXPECT_NE(slurp(path).find("BKG"), std::string::npos) << slurp(path);
  // Now with a name: saved without a dialog.
  std::filesystem::remove(path);
  ASSERT_TRUE(act("menu 40004\n"));
  EXPECT_EQ(log_of("file").size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(Viewer, FileDialogsTheirTitlesFiltersAndFlagsAndACancelChangesNothing) {
  const std::string name = data_file("nacl.kvs");
  start({name});
  const std::string before = scene_lines();
  struct Case {
    const char* step;
    const char* logged;
  } cases[] = {
      {"menu 40003", "Open KVStudio files | KVStudio Input File (*.kvs or *.cfl))|*.kvs;*.cfl| | 138 | "},
      {"toolbar 40117", "Open KVStudio files | KVStudio Input File (*.kvs or *.cfl))|*.kvs;*.cfl| | 138 | "},
      {"menu 40005", "Save KVStudio files | KVStudio Input File|*.kvs;*.cfl| | 43 | "},
      {"toolbar 40120", "Save KVStudio files | KVStudio Input File|*.kvs;*.cfl| | 43 | "},
      {"menu 40028", "Save as Bitmap | Bitmap file|*.bmp| | 43 | "},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(act(std::string(c.step) + "\nanswer 0\n")) << c.step;
    // The logged line ends with the name the dialog proposes, here the path of the loaded scene.
    EXPECT_EQ(log_of("file").back(), c.logged + name) << c.step;
    EXPECT_EQ(kvs::viewer.scene_file, name);
    EXPECT_EQ(scene_lines(), before) << c.step;
  }
}

TEST_F(Viewer, OpenTakesTheFilesViewAndReloadKeepsTheCurrentOne) {
  murv_test::ScratchDir dir("kv_studio_open");
  // The added line turns the scene by 90 degrees about z. As a quaternion that is (cos 45, 0, 0,
  // sin 45), so components 0 and 3 are both 0.7071.
  const std::string path = dir.file("turned.kvs", slurp(data_file("nacl.kvs")) + "ROTAX 90.0 0.0 0.0 1.0\n");
  start();
  ASSERT_TRUE(act("menu 40003\nanswer 1 \"" + path + "\"\n"));
  EXPECT_EQ(kvs::viewer.scene_file, path);
  EXPECT_EQ(kvs::scene.atoms.size(), 2u);
  EXPECT_NEAR(kvs::mouse.view[0], std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(kvs::mouse.view[3], std::sqrt(0.5f), 1e-5f);
  // The matrix used for drawing has to be renewed together with the quaternion, or the picture
  // would show the old view.
  EXPECT_EQ(kvs::frame.rotation, kvs::Quaternion_To_Matrix(kvs::mouse.view));
  EXPECT_EQ(field_text(101, 1006), path);  // the dialogs refreshed
  EXPECT_EQ(field_text(102, 1008), "F m -3 m");
  // Reload: the file's new contents, the orientation of the moment.
  dir.file("turned.kvs", slurp(data_file("two_k.kvs")) + "ROTAX 10.0 1.0 0.0 0.0\n");
  const kvs::Quaternion view = kvs::mouse.view;
  ASSERT_TRUE(act("toolbar 40118\n"));
  EXPECT_EQ(kvs::scene.atoms.size(), 4u);
  EXPECT_EQ(kvs::mouse.view, view);
  EXPECT_EQ(field_text(102, 1008), "P 1");
}

TEST_F(Viewer, CloseAsksOnlyWithAFileNameAndClearsTheScene) {
  murv_test::ScratchDir dir("kv_studio_close");
  // The extra line gives the scene a polyhedron, so that there is one to clear.
  const std::string text = slurp(data_file("nacl.kvs")) + "POLY Na1\n";
  struct Case {
    const char* answer;
    bool saved;
  } cases[] = {{"answer 2", false}, {"answer 1", true}};
  for (const Case& c : cases) {
    restart();
    const std::string path = dir.file("close.kvs", text);
    start({path});
    ASSERT_EQ(kvs::polyhedra.nodes.size(), 1u);
    ASSERT_TRUE(act(std::string("menu 40006\n") + c.answer + "\n")) << c.answer;
    EXPECT_EQ(log_of("box").back(), "Save | Do you want to save the changes ?");
    EXPECT_TRUE(kvs::scene.atoms.empty());
    EXPECT_TRUE(kvs::scene.bonds.empty());
    EXPECT_TRUE(kvs::polyhedra.nodes.empty());
    EXPECT_EQ(fio::trim(std::string(kvs::frame.space_group.hm_symbol.view())), "P 1");
    // Closing clears the scene but keeps the file name, whichever answer was given.
    EXPECT_EQ(kvs::viewer.scene_file, path);
    // Saving rewrites the file in the writer's own layout, so its text differs from the original;
    // with answer 2 it must stay the same byte for byte.
    EXPECT_EQ(slurp(path) != text, c.saved) << c.answer;
  }
  restart();
  start();
  ASSERT_TRUE(act("menu 40006\n"));
  EXPECT_TRUE(log_of("box").empty());
}

TEST_F(Viewer, ExitAndTheMainWindowsCloseAskNothing) {
  for (const char* step : {"menu 40007", "close 0"}) {
    restart();
    start({data_file("nacl.kvs")});
    // act returns false once the viewer has stopped running, which is the expected result here.
    EXPECT_FALSE(act(std::string(step) + "\n")) << step;
    EXPECT_FALSE(kvs::viewer.running);
    EXPECT_TRUE(log_of("box").empty());
    // The drawing target has to be released on the way out, so the last entry names none.
    EXPECT_EQ(log_of("gltarget").back(), "none");
  }
}

TEST_F(Viewer, HideAndDisplayCommands) {
  start({data_file("two_k.kvs")});
  auto hidden = [](std::size_t i) { return kvs::scene.atoms[i].hidden; };
  // Hydrogen is matched by the whole element and not by the first letter: H and its isotope D are
  // hidden, Hg is not.
  ASSERT_TRUE(act("toolbar 40111\n"));  // Fe1, H1, D1, Hg1
  EXPECT_FALSE(hidden(0));
  EXPECT_TRUE(hidden(1));
  EXPECT_TRUE(hidden(2));
  EXPECT_FALSE(hidden(3));
  ASSERT_TRUE(act("toolbar 40116\n"));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(hidden(i));
  ASSERT_TRUE(act("toolbar 40106\n"));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(hidden(i));
  // The check box is the inverse of the atom's hidden flag, so it must be off after Hide atoms and
  // on again after Display atoms.
  res::select_dialog(114);
  EXPECT_FALSE(res::get_check(1101));  // the selected atom's page follows
  ASSERT_TRUE(act("toolbar 40110\n"));
  res::select_dialog(114);
  EXPECT_TRUE(res::get_check(1101));
  ASSERT_TRUE(act("toolbar 40114\n"));
  EXPECT_TRUE(kvs::scene.magnetic_atoms[0].hidden);
  ASSERT_TRUE(act("toolbar 40113\n"));
  EXPECT_FALSE(kvs::scene.magnetic_atoms[0].hidden);
  struct Case {
    const char* step;
    bool cell_hidden, repeat, axes_hidden;
  } cases[] = {
      {"toolbar 40103", true, false, false}, {"toolbar 40102", false, true, false},
      {"toolbar 40104", false, false, false}, {"toolbar 40107", false, false, true},
      {"toolbar 40105", false, false, false},
  };
  // The flags carry over from case to case. Display multiple cells must therefore also undo the
  // hiding of the row before, and Display single cell must end the repetition.
  for (const Case& c : cases) {
    ASSERT_TRUE(act(std::string(c.step) + "\n"));
    EXPECT_EQ(kvs::frame.cell->hidden, c.cell_hidden) << c.step;
    EXPECT_EQ(kvs::frame.cell->repeat_cells, c.repeat) << c.step;
    EXPECT_EQ(kvs::frame.axes->hidden, c.axes_hidden) << c.step;
  }
}

TEST_F(Viewer, BondCommandsAndTheCellCommandsWithoutACell) {
  start({data_file("nacl.kvs")});
  ASSERT_TRUE(act("toolbar 40109\n"));
  EXPECT_TRUE(kvs::scene.bonds[0].hidden);
  res::select_dialog(116);
  EXPECT_FALSE(res::get_check(1154));
  ASSERT_TRUE(act("toolbar 40112\n"));
  EXPECT_FALSE(kvs::scene.bonds[0].hidden);
  restart();
  start();
  ASSERT_FALSE(kvs::frame.cell);
  // An empty viewer has neither cell nor axes. The commands must cope with that, must not create
  // them, and must not open the colour dialog for a cell that is not there.
  ASSERT_TRUE(act("toolbar 40101\ntoolbar 40102\ntoolbar 40103\ntoolbar 40104\ntoolbar 40105\ntoolbar 40107\n"));
  EXPECT_FALSE(kvs::frame.cell);
  EXPECT_FALSE(kvs::frame.axes);
  EXPECT_TRUE(log_of("colour").empty());
}

TEST_F(Viewer, ColourCommandsTakeTheBytesOver256AndAlphaOne) {
  start({data_file("nacl.kvs")});
  ASSERT_TRUE(act("toolbar 40101\nanswer 1 4227327\n"));  // 0x4080FF: red 255, green 128, blue 64
  // Division by 256 is exact in single precision, so the colours can be compared for equality. A
  // full byte gives 255 / 256 = 0.99609375, not 1.
  EXPECT_EQ(kvs::frame.cell->colour, (kvs::Rgba{255 / 256.0f, 128 / 256.0f, 64 / 256.0f, 1.0f}));
  ASSERT_TRUE(act("toolbar 40108\nanswer 1 255\n"));
  EXPECT_EQ(kvs::frame.background, (kvs::Rgba{255 / 256.0f, 0, 0, 1.0f}));
  ASSERT_TRUE(act("toolbar 40108\nanswer 0\n"));
  EXPECT_EQ(kvs::frame.background, (kvs::Rgba{255 / 256.0f, 0, 0, 1.0f}));
}

TEST_F(Viewer, ExportWritesA600By480PictureAndReturnsToTheField) {
  murv_test::ScratchDir dir("kv_studio_export");
  // The test saves over its scene further down, so it works on a copy and leaves the shared data
  // file alone.
  const std::string scene = dir.file("nacl.kvs", slurp(data_file("nacl.kvs")));
  start({scene});
  rec().clear();
  ASSERT_TRUE(act("menu 40028\nanswer 1 \"" + dir.path("view.png") + "\"\n"));
  const int picture = log_index("gltarget picture 600 480");
  ASSERT_GE(picture, 0);
  // The search starts at the picture's entry, because the start-up has already logged the same
  // field target once.
  EXPECT_GT(log_index("gltarget field 101 1001", picture), picture);
  // The viewport is a square on the longer side, centred on the shorter one: (480 - 600) / 2 =
  // -60.
  EXPECT_NE(rec().dump.find("Viewport 0 -60 600 600"), std::string::npos);  // drawn at 600 x 480
  res::select_dialog(101);
  const auto [w, h] = res::gl_field_size(1001);
  // The export draws at 600 x 480, so the field's own size has to be put back afterwards, or the
  // next drawing would use the picture's shape.
  EXPECT_EQ(kvs::frame.area_size, (std::array<int32_t, 2>{w, h}));
  const kit::gfx::Rgba png = res::load_picture(dir.path("view.png"));
  EXPECT_EQ(png.width, 600);
  EXPECT_EQ(png.height, 480);
  ASSERT_TRUE(act("menu 40028\nanswer 1 \"" + dir.path("view.bmp") + "\"\n"));
  EXPECT_EQ(slurp(dir.path("view.bmp")).substr(0, 2), "BM");
  // The scene's name is kept: Save writes the scene file, without a dialog.
  ASSERT_TRUE(act("menu 40004\n"));
  // Both file dialogs come from the two exports, so Save opened none.
  EXPECT_EQ(log_of("file").size(), 2u);
  EXPECT_NE(slurp(scene).find("ATOM"), std::string::npos);
  EXPECT_TRUE(log_of("box").empty());
  // A folder that does not exist.
  ASSERT_TRUE(act("menu 40028\nanswer 1 \"" + dir.path("none/view.png") + "\"\nanswer 1\n"));
  ASSERT_EQ(log_of("box").size(), 1u);
  EXPECT_EQ(log_of("box")[0], "Export bitmap | The picture could not be written to " + dir.path("none/view.png") +
                                  ": No such file or directory");
  // The drawing target must return to the field after a failed export too.
  EXPECT_EQ(log_of("gltarget").back(), "field 101 1001");
}

TEST_F(Viewer, EditOpensOneWindowAndTheMomentListGoesToTheTemporaryFolder) {
  murv_test::ScratchDir dir("kv_studio_edit");
  const std::string scene = dir.file("two_k.kvs", slurp(data_file("two_k.kvs")));
  start({scene});
  // The second click finds the editor already open and must not open another window, so only one
  // entry is logged.
  ASSERT_TRUE(act("toolbar 40121\ntoolbar 40121\n"));
  EXPECT_EQ(log_of("window"), (std::vector<std::string>{"open Edition of file: " + scene}));
  EXPECT_EQ(kvs::scene_writer.edited_file, scene);
  const int32_t editor = kvs::viewer.editor_window;
  ASSERT_TRUE(act("menu 40017\n"));
  EXPECT_EQ(log_of("window").back(), "open KV-Studio Magnetic list");
  const int32_t moments = kvs::viewer.moments_window;
  EXPECT_NE(res::child_contents(moments).find("Fe1"), std::string::npos) << res::child_contents(moments);
  EXPECT_EQ(std::filesystem::path(kvs::Moment_Listing_Path()).parent_path(), std::filesystem::temp_directory_path());
  // The list's close closes the list alone: the editor stays, and its file is still kept from
  // being saved over.
  ASSERT_TRUE(act("close " + std::to_string(moments) + "\n"));
  EXPECT_EQ(log_of("window").back(), "close KV-Studio Magnetic list");
  EXPECT_TRUE(kvs::viewer.editor_open);
  EXPECT_EQ(kvs::scene_writer.edited_file, scene);
  EXPECT_NE(res::child_contents(editor).find("ATOM"), std::string::npos);
  ASSERT_TRUE(act("close " + std::to_string(editor) + "\n"));
  // Closing the editor resets both the flag and the kept name. The tool-bar step further down
  // relies on this to open the window again.
  EXPECT_FALSE(kvs::viewer.editor_open);
  EXPECT_EQ(kvs::scene_writer.edited_file, "");
  ASSERT_TRUE(act("toolbar 40121\n"));
  EXPECT_EQ(log_of("window").back(), "open Edition of file: " + scene);
  // The listing lies outside the scratch folder, so the test removes it itself.
  std::filesystem::remove(kvs::Moment_Listing_Path());
}

TEST_F(Viewer, ManualOnlyWithTheSuiteDirectory) {
  // A value set on the machine running the test would otherwise decide the first case.
  unsetenv("KORVALIN");
  start();
  ASSERT_TRUE(act("menu 40024\n"));
  EXPECT_TRUE(log_of("help").empty());
  restart();
  setenv("KORVALIN", "/opt/korvalin", 1);
  start();
  ASSERT_TRUE(act("menu 40024\nanswer 1\n"));  // the kit says that no manual is installed there
  EXPECT_EQ(log_of("help"), (std::vector<std::string>{"/opt/korvalin/Html/kvstudio.html"}));
  unsetenv("KORVALIN");
}

TEST_F(Viewer, NewPolyhedraAndMagneticAtomsDoNothing) {
  start({data_file("two_k.kvs")});
  EXPECT_FALSE(res::menu_is_enabled(40018));
  const std::string before = scene_lines();
  // Only lines logged after this point are checked, since the start-up has already written its
  // own.
  const std::size_t lines = res::log().lines().size();
  ASSERT_TRUE(act("menu 40002\ntoolbar 40115\nmenu 40020\n"));
  // The menu entry is disabled, so the command is called directly to show that it has no effect
  // either.
  kvs::Viewer_Command(40018);
  EXPECT_EQ(scene_lines(), before);
  for (std::size_t i = lines; i < res::log().lines().size(); ++i) {
    const std::string& l = res::log().lines()[i];
    // Redrawing and messages are allowed; a box, a window or a file dialog would fail here.
    EXPECT_TRUE(l.rfind("message ", 0) == 0 || l.rfind("gltarget ", 0) == 0) << l;
  }
}

TEST_F(Viewer, ContinuousReadingShowsAChangedFileWithTheOrientationKept) {
  murv_test::ScratchDir dir("kv_studio_continuous");
  const std::string path = dir.file("live.kvs", slurp(data_file("nacl.kvs")));
  start({path});
  // The drag comes first so that the view is no longer the one at start-up. Otherwise a reading
  // that reset the orientation could pass unnoticed.
  ASSERT_TRUE(act("press 1 100,100\nmove 200,150 left\nrelease 1 200,150\ncheck 1208\n"));
  EXPECT_TRUE(kvs::viewer.continuous);
  EXPECT_EQ(field_text(101, 1006), "READ CONTINUOUS");
  const kvs::Quaternion view = kvs::mouse.view;
  dir.file("live.kvs", slurp(data_file("two_k.kvs")));
  ASSERT_TRUE(act("wait\n"));
  EXPECT_EQ(kvs::scene.atoms.size(), 4u);
  EXPECT_EQ(kvs::mouse.view, view);
  EXPECT_EQ(field_text(101, 1006), "READ CONTINUOUS");
  // The same step switches the reading off again, and the field goes back to showing the path.
  ASSERT_TRUE(act("check 1208\n"));
  EXPECT_FALSE(kvs::viewer.continuous);
  EXPECT_EQ(field_text(101, 1006), path);
  dir.file("live.kvs", slurp(data_file("nacl.kvs")));
  ASSERT_TRUE(act("click 1005\n"));
  // The file now holds two atoms, but with the reading off the scene keeps its four.
  EXPECT_EQ(kvs::scene.atoms.size(), 4u);
}

TEST_F(Viewer, BadInputNeverStopsTheProgram) {
  murv_test::ScratchDir dir("kv_studio_bad");
  // A file that is not there: a box naming it, an empty scene.
  res::play_script("answer 1\n");
  kvs::Viewer_Start_Up({dir.path("missing")});
  // The name is kept, with its extension added, although the file could not be opened.
  EXPECT_EQ(kvs::viewer.scene_file, dir.path("missing.kvs"));
  EXPECT_TRUE(kvs::scene.atoms.empty());
  EXPECT_EQ(log_of("box"), std::vector<std::string>{"Error Message | Cannot open file '" + dir.path("missing.kvs") +
                                                    "': No such file or directory"});
  // Bytes that are no scene file: refused with its name; then a save into a folder that
  // does not exist.
  const std::string junk = dir.file("junk.kvs", std::string("\x01\x02" "ATOM\xff\n\0CELL x y\nBOX 1\n", 24));
  ASSERT_TRUE(act("menu 40003\nanswer 1 \"" + junk + "\"\nanswer 1\n"));
  EXPECT_EQ(log_of("box").back(),
            "Error Message | The file " + junk + " is not a scene file: line 1 holds binary data");
  EXPECT_TRUE(kvs::viewer.running);
  ASSERT_TRUE(act("menu 40005\nanswer 1 \"" + dir.path("none/saved.kvs") + "\"\nanswer 1\n"));
  EXPECT_FALSE(log_of("box").empty());
  EXPECT_FALSE(dir.has("none/saved.kvs"));
}

}  // namespace
