// Resource files: the test resource reads to the model its lines describe, and every kind
// of broken resource is refused with its file and line, by the parser and by kresc.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/core/resources.h"
#include "runtime/process.h"

namespace {

// Reads the whole file at once. A file that cannot be opened gives an empty string and no error,
// so the failure shows only in the caller's checks.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Also handed to the parser as the directory in which a resource's image files are looked up.
const std::string gui_dir = std::string(KV_SOURCE_DIR) + "/kit/tests/gui";

TEST(KitResources, TestResourceReadsToItsModel) {
  kit::ResourceParse p = kit::parse_resources(read_file(gui_dir + "/kit_gui_test.kres"), "kit_gui_test.kres", gui_dir);
  // The message is evaluated only when the check fails, so faults[0] is not touched while the list
  // is empty.
  ASSERT_TRUE(p.ok()) << p.faults[0].text();
  // at() throws on an absent number, which gtest reports as a failure of this test; find() gives a
  // pointer that has to be checked instead.
  const kit::DialogRes& d = p.set.dialogs.at(103);
  EXPECT_EQ(d.title, "General Information");
  const kit::Control* spin = d.find(1224);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->kind, kit::ControlKind::Spin);
  EXPECT_TRUE(spin->has_range);
  EXPECT_EQ(spin->hi, 10000);
  EXPECT_EQ(spin->value, 40);
  EXPECT_EQ(spin->label, "Max. number of tested Temperatures:");
  const kit::Control* grid = d.find(1231);
  ASSERT_EQ(grid->columns.size(), 3u);
  EXPECT_EQ(grid->columns[1].format, "f8.3");
  EXPECT_EQ(grid->columns[2].items.size(), 3u);
  EXPECT_EQ(d.find(1)->role, kit::ButtonRole::Ok);
  EXPECT_EQ(d.find(1040)->state, kit::FieldState::Disabled);
  EXPECT_EQ(d.find(1220)->items[1], "Corana Algorithm");
  // Numbered controls in display order, groups included.
  std::vector<int32_t> ids;
  // The order follows the layout and not the numbers: 1079 stands before 1001, and the buttons 1,
  // 2 and 9 come last.
  for (const kit::Control* c : d.numbered()) ids.push_back(c->id);
  EXPECT_EQ(ids, (std::vector<int32_t>{1017, 1023, 1079, 1001, 1002, 1003, 1040, 1038, 1221, 1224, 1220, 1230,
                                       1231, 1, 2, 9}));
  const kit::DialogRes& fixed = p.set.dialogs.at(501);
  EXPECT_TRUE(fixed.fixed);
  EXPECT_EQ(fixed.find(11)->at[2], 60);
  EXPECT_EQ(p.set.dialogs.at(600).find(1500)->pages[1].title, "Phase");
  EXPECT_EQ(p.set.menus.at(30001).entries[1].children[1].checked, true);
  EXPECT_EQ(p.set.toolbars.at(30101).buttons[0].tip, "Load a job");
  EXPECT_EQ(p.set.strings.at(40001), "Load a job");
  EXPECT_GT(p.set.bitmaps.at(1287).bytes.size(), 8u);
}

struct Broken {
  const char* text;
  const char* fault;  // "file:line: what"
};

TEST(KitResources, BrokenResourcesNameFileAndLine) {
  // Lines count from 1 and the fault belongs to the line that breaks the rule: the second use of a
  // number, or the page that names an absent dialog. Text that ends inside a block is reported one
  // past its last line, 3 for two lines. Menu numbers are unique through all nested popups, and
  // popups share them with items. A copy needs its source defined earlier, so a dialog 1 on the
  // next line does not help.
  const Broken cases[] = {
      {"dialog 1 \"A\" {\n  edit 10\n  edit 10\n}\n", "t.kres:3: control 10 defined twice in the dialog"},
      {"dialog 1 \"A\" {\n  slider 10\n}\n", "t.kres:2: unknown control kind 'slider'"},
      {"dialog 1 \"A\" {\n  tab 5 {\n    page 77 \"P\"\n  }\n}\n",
       "t.kres:3: tab page names dialog 77, which is not defined"},
      {"menu 1 {\n  item 40001 \"A\"\n  popup \"B\" {\n    item 40001 \"C\"\n  }\n}\n",
       "t.kres:4: menu command 40001 used twice"},
      {"menu 1 {\n  item 40001 \"A\"\n  popup 40001 \"B\" {\n  }\n}\n", "t.kres:3: menu command 40001 used twice"},
      {"bitmap 5 \"icons/none.png\"\n", "t.kres:1: image file 'icons/none.png' not found"},
      {"dialog 1 \"A\" {\n  edit 10 width=\n}\n", "t.kres:2: attribute width has no value"},
      {"dialog 1 \"A {\n}\n", "t.kres:1: unterminated text"},
      {"dialog 1 \"A\" {\n  edit x1\n}\n", "t.kres:2: 'x1' is not a number (control number)"},
      {"dialog 1 \"A\" {\n  spin 3 range=9..2\n}\n", "t.kres:2: range '9..2' is empty"},
      {"dialog 1 \"A\" {\n  edit 3 colour=5\n}\n", "t.kres:2: unknown attribute 'colour' of edit"},
      {"window 1 {\n}\n", "t.kres:1: unknown block kind 'window'"},
      {"dialog 1 \"A\" {\n  edit 3\n", "t.kres:3: expected a control kind"},
      {"dialog 1 \"A\" {\n  grid 3 rows=2 {\n    column spin \"S\"\n  }\n}\n", "t.kres:3: unknown cell kind 'spin'"},
      {"toolbar 1 {\n  button 40001 image=12\n}\n", "t.kres:2: image 12 is not a bitmap of the file"},
      {"dialog 2 \"B\" like=1\ndialog 1 \"A\" {\n}\n", "t.kres:1: dialog 2 is a copy of dialog 1, which is not defined before it"},
      {"dialog 1 \"A\" {\n}\ndialog 2 \"B\" like=1 {\n  edit 5\n}\n",
       "t.kres:4: dialog 2 is a copy of dialog 1 and takes no controls of its own"},
      {"dialog 1 \"A\" {\n  check 3 range=0..0.5\n}\n", "t.kres:2: range '0..0.5' of a check field needs integer bounds"},
      {"dialog 1 \"A\" {\n  real 3 step=0.5\n}\n", "t.kres:2: only a spin takes a step"},
      {"dialog 1 \"A\" {\n  spin 3 step=-1\n}\n", "t.kres:2: step '-1' is not positive"},
      {"dialog 1 \"A\" {\n  real 3 range=0..x\n}\n", "t.kres:2: 'x' is not a number (range)"},
  };
  for (const Broken& b : cases) {
    // No file of this name is read; it only supplies the prefix of the fault texts.
    kit::ResourceParse p = kit::parse_resources(b.text, "t.kres", gui_dir);
    ASSERT_FALSE(p.ok()) << b.text;
    // The first fault is compared as a whole, so a change of wording, line or order of detection
    // shows up here.
    EXPECT_EQ(p.faults[0].text(), b.fault) << b.text;
  }
}

// A dialog declared as a copy of another: the same controls under its own number and title
// (the phase and contribution pages of one layout); real ranges and steps.
TEST(KitResources, CopiedDialogsAndRealRanges) {
  // 327 copies 326 and 328 copies 327, so a copy can itself be copied. The empty braces of 328 are
  // allowed, as they add no controls.
  const char* text =
      "dialog 326 \"Phase 1\" {\n  group 20 \"Atoms\" {\n    real 21 range=0..1\n  }\n"
      "  spin 22 range=0..360 step=0.5 value=90.5\n  spin 23 range=0..1e16\n  spin 24 range=1..9\n"
      "  real 25 range=-2.5..2.5\n  grid 26 rows=1 {\n    column integer \"N\" range=1..50\n  }\n}\n"
      "dialog 327 \"Phase 2\" like=326\n"
      "dialog 328 \"Phase 3\" like=327 {\n}\n";
  kit::ResourceParse p = kit::parse_resources(text, "t.kres");
  ASSERT_TRUE(p.ok()) << p.faults[0].text();
  for (int32_t id : {326, 327, 328}) {
    const kit::DialogRes& d = p.set.dialogs.at(id);
    SCOPED_TRACE(id);
    // The title is the dialog's own and not the source's: 327 - 325 gives "Phase 2".
    EXPECT_EQ(d.title, "Phase " + std::to_string(id - 325));
    // Control 21, inside group 20, is counted with the six at the top level: 20 to 26 make seven.
    ASSERT_EQ(d.numbered().size(), 7u);
    EXPECT_EQ(d.find(20)->caption, "Atoms");
  }
  // The attributes are read from a copy, which shows that ranges, steps and columns are carried
  // over with the controls.
  const kit::DialogRes& d = p.set.dialogs.at(327);
  const kit::Control& r = *d.find(21);
  // Whole-number bounds fill both ranges, even on a real field.
  EXPECT_TRUE(r.has_real_range && r.has_range);
  EXPECT_EQ(r.real_hi, 1.0);
  const kit::Control& angle = *d.find(22);
  // The bounds 0..360 are whole, but the step 0.5 and the value 90.5 need a real spin.
  EXPECT_TRUE(kit::is_real_spin(angle));
  EXPECT_EQ(angle.step, 0.5);
  EXPECT_EQ(angle.real_value, 90.5);
  EXPECT_EQ(angle.real_hi, 360.0);
  const kit::Control& big = *d.find(23);
  EXPECT_TRUE(kit::is_real_spin(big));
  // 1e16 gets no integer range: the bound is kept only as a real, which also makes the spin real.
  // Spin 24, with 1..9 and no fractional step or value, stays an integer one.
  EXPECT_FALSE(big.has_range);
  EXPECT_EQ(big.real_hi, 1e16);
  EXPECT_FALSE(kit::is_real_spin(*d.find(24)));
  EXPECT_EQ(d.find(25)->real_lo, -2.5);
  // Fractional bounds leave the integer range unset, so code must test has_range before it uses
  // the integer bounds.
  EXPECT_FALSE(d.find(25)->has_range);
  const kit::GridColumn& col = d.find(26)->columns[0];
  EXPECT_TRUE(col.has_range);
  EXPECT_EQ(col.hi, 50);
}

TEST(KitResources, KrescStopsTheBuildOnAFaultAndEmbedsAGoodFile) {
  namespace fs = std::filesystem;
  // The process number keeps test runs at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("kresc_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before kresc opens it.
    std::ofstream(dir / "bad.kres") << "dialog 1 \"A\" {\n  edit 10\n  edit 10\n}\n";
  }
  fio::ProcessOptions opt;
  opt.stdout_path = (dir / "out.txt").string();
  // Both streams go to out.txt, so the fault is found whichever one kresc writes it to.
  opt.stderr_to_stdout = true;
  // The arguments are the resource file, the source to write and the name of the function that
  // returns the set; the second run finds that name in its output.
  fio::ProcessResult r =
      fio::start_process({KRESC_PATH, (dir / "bad.kres").string(), (dir / "bad.cpp").string(), "f"}, opt);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exit_code, 1);
  // Only the end of the path is searched for, because the directory before it changes with each
  // run.
  EXPECT_NE(read_file((dir / "out.txt").string()).find("bad.kres:3: control 10 defined twice in the dialog"),
            std::string::npos);
  // A refused resource must leave no source behind, or a later build step could compile it.
  EXPECT_FALSE(fs::exists(dir / "bad.cpp"));

  r = fio::start_process({KRESC_PATH, gui_dir + "/kit_gui_test.kres", (dir / "good.cpp").string(), "good_resources"},
                         opt);
  EXPECT_TRUE(r.ok());
  std::string cpp = read_file((dir / "good.cpp").string());
  EXPECT_NE(cpp.find("const kit::ResourceSet& good_resources()"), std::string::npos);
  // The bitmap is embedded under a name made from its number, 1287 here.
  EXPECT_NE(cpp.find("kres_bitmap_1287"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
