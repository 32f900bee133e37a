// The classic plot program's menu tree, toolbars and status bar: the tree as built against
// the byte table of its labels, help texts and tooltips (tests/data/menu_texts.tsv), the
// items built from the settings, the toolbar pictures, and the states that follow what is
// loaded.
//
// The byte table was transcribed from the tabulated menus and toolbars of the program's
// design and is kept by hand: a change of a label, help text or tooltip changes its line. One
// line a position, tab-separated, texts in the program's code page (Windows-1252: "Å" is the
// byte 0xC5), trailing blanks kept:
//   menu     position  kind  command  state  label    help
//   toolbar  position  kind  command  state  picture  tooltip
// kind is item, opens:<child>, separator or built (a text the program builds from its
// settings) for menus, button, separator, built (the refinement-program tooltip) or by-format
// (the profile-file tooltips) for toolbars; state is enabled, greyed, checked-by-setting or
// blank (openers); picture is "std N" or "<set> <resource>".
#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "classic_plot/shell/menu_tables.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/tests/tavimore_test_support.h"

namespace {

using tvm_test::lines_of;
using tvm_test::slurp;
using tvm_test::Tavimore;
namespace it = kit::items;

// The result starts with one empty field and each tab opens another, so empty fields survive: "a",
// two tabs and "b" give three fields with the middle one empty. A trailing tab gives an empty last
// field, and blanks are kept as they are.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\t') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// One line of the byte table: where, kind, command, state, label (or picture), help (or tip).
struct Table_line {
  std::string array;
  // Counted from 1, as in the table, so the tests index arrays with position - 1.
  std::size_t position;
  // The command stays text because separators and openers may leave it blank; the tests compare it
  // with std::to_string of the item's number.
  std::string kind, command, state, label, help;
};

// Reads the file again at each call. A malformed line is recorded as a failure and skipped, so the
// remaining lines are still compared.
std::vector<Table_line> table_lines() {
  std::vector<Table_line> out;
  for (const std::string& l : lines_of(slurp(KV_TEST_DATA + "/menu_texts.tsv"))) {
    const std::vector<std::string> f = fields_of(l);
    // Seven fields mean exactly six tabs, so a line whose last columns are empty must still carry
    // their tabs.
    if (f.size() != 7) {
      ADD_FAILURE() << "menu_texts.tsv: " << l;
      continue;
    }
    // std::stoul throws when the position is not a number, which ends the calling test instead of
    // adding one failure.
    out.push_back({f[0], std::stoul(f[1]), f[2], f[3], f[4], f[5], f[6]});
  }
  return out;
}

// Turns a table name into the address of the array inside the current menu module, through the
// pointer to member kept in menu_arrays. An unknown name gives null. Because the address is the
// module's own, it can be compared directly with an opener's drop_down.
it::Menu* menu_named(const std::string& name) {
  for (const tvm::Menu_array& a : tvm::menu_arrays())
    if (name == a.name) return &(tvm::menu_module().*a.menu);
  return nullptr;
}

// The settings' lists as the settings reader leaves them when the file defines nothing.
void allocate_settings_lists() {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  // The limits are assigned before allocate_arrays is called, so that it runs with 5, 40 and 30 in
  // place.
  p.MaxCourbes = 5, p.MaxPoints = 40, p.MaxRefl = 30;
  tvm::allocate_arrays();
}

// The base fixture is set up first and the settings' lists are allocated after it. A test that
// calls reset_tavimore_params itself has to allocate them again before building the menus, as
// RefreshFollowsWhatIsLoaded does.
class Menus : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    allocate_settings_lists();
  }
  // Goes through menu_item, which throws for a number no item has, so a mistyped command ends the
  // test and cannot pass for a state.
  static int32_t state_of(int32_t command) { return tvm::menu_item(command).options; }
};

// The top menu of each array, by walking the tree from the bar.
void walk(it::Menu& menu, int32_t top, std::map<const it::Menu*, int32_t>& reached) {
  for (it::MenuItem& item : menu)
    if (item.drop_down) {
      // The count is taken before the assignment below, which would create the entry and hide a
      // second opener of the same array. Children inherit the number of their bar menu at every
      // depth.
      EXPECT_EQ(reached.count(item.drop_down), 0u) << "an array opened twice";
      reached[item.drop_down] = top;
      walk(*item.drop_down, top, reached);
    }
}

TEST_F(Menus, TreeHasItsShapeAndCommandRanges) {
  tvm::menu_definition();
  tvm::Menu_module& m = tvm::menu_module();
  // The bar itself enters the map as 0 and its menus as 1 to 11, so a menu's number less one is
  // its index in the ranges below.
  std::map<const it::Menu*, int32_t> reached{{&m.menu_bar, 0}};
  for (std::size_t i = 0; i < m.menu_bar.size(); ++i) {
    ASSERT_NE(m.menu_bar[i].drop_down, nullptr);
    reached[m.menu_bar[i].drop_down] = static_cast<int32_t>(i + 1);
    walk(*m.menu_bar[i].drop_down, static_cast<int32_t>(i + 1), reached);
  }
  // The bar plus one array for each of the 34 openers counted further down; an array that nothing
  // opens, or one opened twice, would upset this balance.
  EXPECT_EQ(reached.size(), 35u);

  // Each bar menu's command ranges (16385 is the kit's Exit, in the File menu).
  const std::vector<std::vector<std::pair<int32_t, int32_t>>> ranges = {
      {{101, 103}, {105, 117}, {119, 123}, {125, 130}, {132, 134}, {16385, 16385}},
      {{201, 205}, {207, 213}, {216, 220}},
      {{302, 316}},
      {{401, 408}, {410, 417}},
      {{501, 512}},
      {{601, 627}},
      {{701, 709}},
      {{800, 820}},
      {{901, 917}, {923, 949}},
      {{1001, 1008}},
      {{1101, 1129}, {1131, 1138}}};
  int32_t positions = 0, commands = 0, openers = 0, separators = 0;
  // Declared outside the loop over the arrays, so a command number must be unique in the whole
  // tree and not only in its own menu.
  std::set<int32_t> seen;
  for (const tvm::Menu_array& a : tvm::menu_arrays()) {
    const it::Menu& menu = m.*a.menu;
    ASSERT_EQ(reached.count(&menu), 1u) << a.name;
    const int32_t top = reached[&menu];
    for (const it::MenuItem& item : menu) {
      ++positions;
      // Separators are sorted out first because they have no child and command 0: taken for
      // commands, the second one would already fail the uniqueness check.
      if (item.options & it::menu_flag::separator) {
        ++separators;
        EXPECT_TRUE(item.text.empty() && item.help.empty() && item.command == 0) << a.name;
      } else if (item.drop_down) {
        ++openers;
        EXPECT_EQ(item.command, 0);
      } else {
        ++commands;
        EXPECT_TRUE(seen.insert(item.command).second) << "command " << item.command << " twice";
        // A plain command directly on the bar would have top 0, and top - 1 would then become a
        // huge unsigned index; the assertion stops the test before that.
        ASSERT_GE(top, 1) << a.name;
        const auto& r = ranges[static_cast<std::size_t>(top - 1)];
        // Both ends of a range belong to it: 117 passes in the File menu through {105, 117}, while
        // 118 lies in the gap before 119.
        EXPECT_TRUE(std::any_of(r.begin(), r.end(),
                                [&](auto lh) { return item.command >= lh.first && item.command <= lh.second; }))
            << a.name << ": " << item.command << " outside its menu's range";
      }
    }
  }
  // The three kinds add up to the positions: 237 + 34 + 30 = 301. The outer parentheses keep the
  // commas within the braces from splitting the macro's arguments.
  EXPECT_EQ((std::vector<int32_t>{positions, commands, openers, separators}), (std::vector<int32_t>{301, 237, 34, 30}));
  EXPECT_EQ(tvm::menu_item(16385).text, "E&xit");
  // Comparing addresses shows that menu_item returns the module's own item and not a copy, so a
  // change made through it reaches the menu.
  EXPECT_EQ(&tvm::menu_item(16385), &m.file_menu[24]);
  // These numbers are the gaps between the ranges above, such as 104 between {101, 103} and {105,
  // 117}. Looking one up is an error and does not give an empty item.
  for (int32_t never : {104, 118, 124, 131, 206, 409, 1130}) EXPECT_EQ(seen.count(never), 0u) << never;
  EXPECT_THROW(tvm::menu_item(104), std::logic_error);
  // The tables and the module's arrays agree in order and length.
  ASSERT_EQ(tvm::menu_tables().size(), tvm::menu_arrays().size());
  // Both lists are read with the same index, which is why their equal length is asserted and not
  // merely expected. A new menu has to be added at the same place in each.
  for (std::size_t i = 0; i < tvm::menu_tables().size(); ++i) {
    EXPECT_STREQ(tvm::menu_tables()[i].name, tvm::menu_arrays()[i].name);
    EXPECT_EQ(tvm::menu_tables()[i].rows.size(), (m.*tvm::menu_arrays()[i].menu).size()) << tvm::menu_arrays()[i].name;
  }
}

// Every position against the table, byte for byte; the start states with "Help Files
// (ON/OFF)" following the setting.
TEST_F(Menus, LabelsHelpTextsAndStartStatesMatchTheTable) {
  // The second pass rebuilds the same module without a reset, so menu_definition has to rewrite
  // the states and may not rely on a fresh array.
  for (bool help_files : {false, true}) {
    SCOPED_TRACE(help_files ? "help files on" : "help files off");
    tvm::tavimore_params().help_files = help_files;
    tvm::menu_definition();
    int32_t compared = 0;
    for (const Table_line& t : table_lines()) {
      if (t.array.find("toolbar") != std::string::npos) continue;
      it::Menu* menu = menu_named(t.array);
      ASSERT_NE(menu, nullptr) << t.array;
      // Fatal, because the next line indexes with the position from the file.
      ASSERT_LE(t.position, menu->size()) << t.array;
      const it::MenuItem& item = (*menu)[t.position - 1];
      SCOPED_TRACE(t.array + " " + std::to_string(t.position));
      // Skipped before the count: the 21 built items are 4 in the edit menu, 12 user programs and
      // 5 links, which leaves 301 - 21 = 280 compared positions.
      if (t.kind == "built") continue;  // below
      ++compared;
      if (t.kind == "separator") {
        // Compared as a whole and not by mask, so a separator carries no other flag at the start.
        EXPECT_EQ(item.options, it::menu_flag::separator);
        continue;
      }
      EXPECT_EQ(item.text, t.label);
      // An item of kind built-help still has its label, command and state compared; only the help
      // text is left out.
      if (t.kind != "built-help") { EXPECT_EQ(item.help, t.help); }
      if (t.kind.rfind("opens:", 0) == 0) {
        // The six characters of "opens:" are cut off to leave the child's name, and the opener
        // must point at the module's own array of that name.
        EXPECT_EQ(item.drop_down, menu_named(t.kind.substr(6)));
        EXPECT_EQ(item.options, it::menu_flag::drop_down | (t.state == "greyed" ? it::menu_flag::greyed : 0));
        continue;
      }
      EXPECT_EQ(std::to_string(item.command), t.command);
      // A checked-by-setting item is checked in the pass with help files on and has no flag in the
      // other; any state that is neither that nor greyed counts as enabled.
      const int32_t start = t.state == "greyed"              ? it::menu_flag::greyed
                            : t.state == "checked-by-setting" ? (help_files ? it::menu_flag::checked : 0)
                                                              : it::menu_flag::enabled;
      EXPECT_EQ(item.options, start);
    }
    EXPECT_EQ(compared, 301 - 21);
  }
  // The code page's bytes: "Å" is 0xC5; the viewer help texts keep their trailing blank.
  EXPECT_EQ(tvm::menu_item(501).text, "&Enter wavelength (\xC5)");
  EXPECT_EQ(tvm::menu_item(948).help, "Run the CIF viewer with a selected CIF file ");
}

TEST_F(Menus, ItemsBuiltFromTheSettings) {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  tvm::Menu_module& m = tvm::menu_module();
  // Nothing defined: the items exist all the same, enabled, with empty labels.
  tvm::menu_definition();
  // The numbers run along with the list index: k = 2 is array index 8, the ninth position, and
  // command 911, which is filled from entry 2 further down.
  for (int32_t k = 1; k <= 4; ++k) {
    const it::MenuItem& i = m.Command_edit_menu[static_cast<std::size_t>(6 + k)];
    EXPECT_EQ((std::tuple(i.text, i.help, i.command, i.options)), (std::tuple(std::string(), std::string("Edit "), 909 + k, 0)));
  }
  for (int32_t k = 1; k <= 12; ++k) {
    // Twelve items, commands 930 to 941; entry 3 of the user programs is therefore command 932.
    const it::MenuItem& i = m.Command_user_progr_menu[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ((std::tuple(i.text, i.help, i.command, i.options)), (std::tuple(std::string(), std::string(), 929 + k, 0)));
  }
  for (int32_t k = 1; k <= 5; ++k) {
    // The first two positions of the menu are not built from the list, so link k sits at index 1 +
    // k with command 1132 + k, up to 1137 for k = 5.
    const it::MenuItem& i = m.links_to_menu[static_cast<std::size_t>(1 + k)];
    EXPECT_EQ((std::tuple(i.text, i.help, i.command, i.options)),
              (std::tuple(std::string(), std::string("Link to the "), 1132 + k, 0)));
  }
  // The two blanks are right for an empty path: "Run " is followed directly by " Rietveld
  // program".
  EXPECT_EQ(tvm::menu_item(917).help, "Run  Rietveld program");

  // Labels keep at most the widths of their lists, without trailing blanks.
  p.user_file_extension(2) = "*.cfl   ";
  // The name goes into the help text after "Edit ", while the extension becomes the label.
  p.user_file_name(2) = "CFL file  ";
  p.user_progr_name(3) = "a program name longer than sixteen";
  p.user_progr_name(4) = "short   ";
  p.user_progr_help(3) = "runs it   ";
  // Cut first and trimmed afterwards: the first 32 characters end in the blank after "longer", so
  // the label comes out with 31.
  p.web_site_name(5) = "a web site whose name is longer than thirty-two characters";
  p.web_site_comment(5) = "mirror site";
  // Changed settings reach the items only when the menus are defined again.
  tvm::menu_definition();
  EXPECT_EQ(tvm::menu_item(911).text, "*.cfl");
  EXPECT_EQ(tvm::menu_item(911).help, "Edit CFL file");
  EXPECT_EQ(tvm::menu_item(932).text, "a program name l");
  EXPECT_EQ(tvm::menu_item(932).help, "runs it");
  EXPECT_EQ(tvm::menu_item(933).text, "short");
  EXPECT_EQ(tvm::menu_item(1137).text, "a web site whose name is longer");
  EXPECT_EQ(tvm::menu_item(1137).help, "Link to the mirror site");

  // The refinement program's help is cut at 128 characters: the path may have 107.
  const std::string tail = " Rietveld program";
  // "Run " has 4 characters and the tail 17, so 4 + 107 + 17 = 128 just fits. With 108 the final
  // "m" is lost, and with 130 even the path is cut, to 124 characters.
  for (std::size_t length : {107u, 108u, 130u}) {
    SCOPED_TRACE(length);
    p.Korvalin = std::string(length, 'k');
    tvm::menu_definition();
    const std::string full = "Run " + std::string(length, 'k') + tail;
    EXPECT_EQ(tvm::menu_item(917).help, full.substr(0, 128));
    EXPECT_EQ(tvm::menu_item(917).help.ends_with(tail), length == 107);
  }
}

// --- toolbars --------------------------------------------------------------------------

TEST_F(Menus, ToolbarsMatchTheTable) {
  tvm::powder_toolbar_definition();
  tvm::single_crystal_toolbar_definition();
  tvm::Menu_module& m = tvm::menu_module();
  // A picture of the program's own keeps one set for both toolbars, and each set one picture.
  std::map<std::string, const it::ToolImages*> set_of;
  // The two maps check opposite directions: set_of that a picture name always leads to the same
  // set, picture_of that a set is never used for a second resource.
  std::map<const it::ToolImages*, std::string> picture_of;
  int32_t compared = 0;
  for (const Table_line& t : table_lines()) {
    if (t.array.find("toolbar") == std::string::npos) continue;
    const bool powder = t.array == "powder_toolbar";
    const it::Toolbar& bar = powder ? m.powder_toolbar : m.single_crystal_toolbar;
    const tvm::Toolbar_table& table = powder ? tvm::powder_toolbar_table() : tvm::single_crystal_toolbar_table();
    ASSERT_LE(t.position, bar.size());
    const it::ToolButton& b = bar[t.position - 1];
    // The button holds only a pointer to its picture set, so the resource name is taken from the
    // table row at the same index.
    const tvm::Tool_row& row = table.rows[t.position - 1];
    SCOPED_TRACE(t.array + " " + std::to_string(t.position));
    ++compared;
    if (t.kind == "separator") {
      EXPECT_EQ(b.style, it::tool_style::separator);
      continue;
    }
    EXPECT_EQ(b.style, it::tool_style::button);
    EXPECT_EQ(std::to_string(b.command), t.command);
    EXPECT_EQ(b.state, t.state == "hidden" ? it::tool_state::hidden : it::tool_state::shown);
    // Tooltips that depend on the settings are left out here and checked in SettingsBuiltTooltips.
    if (t.kind == "button") { EXPECT_EQ(b.help, t.help); }
    ASSERT_NE(b.images, nullptr);
    // Split at the first blank into set and image number or resource. Without a blank both parts
    // are the whole text, since npos + 1 wraps round to 0.
    const std::vector<std::string> picture = {t.label.substr(0, t.label.find(' ')), t.label.substr(t.label.find(' ') + 1)};
    if (picture[0] == "std") {
      // The standard pictures share one set and are told apart by the image number; the program's
      // own have a set for each picture.
      EXPECT_EQ(b.images, &m.std_tool_bitmap);
      EXPECT_EQ(b.images->standard, 0);
      EXPECT_EQ(std::to_string(b.image), picture[1]);
    } else {
      ASSERT_NE(row.resource, nullptr);
      EXPECT_EQ(std::string(row.resource), picture[1]);
      EXPECT_GE(b.images->bitmap, 1);
      EXPECT_EQ(b.images->standard, -1);
      // The count guards the lookup, because operator[] on a name not yet seen would insert a null
      // pointer and compare against it.
      if (set_of.count(picture[0])) { EXPECT_EQ(set_of[picture[0]], b.images); }
      if (picture_of.count(b.images)) { EXPECT_EQ(picture_of[b.images], picture[1]); }
      set_of[picture[0]] = b.images;
      picture_of[b.images] = picture[1];
    }
  }
  // Separators are counted too, so every position of both toolbars must have its line in the
  // table.
  EXPECT_EQ(compared, 55 + 19);
  EXPECT_EQ(set_of.size(), 40u);
  EXPECT_EQ(m.powder_toolbar[54].command, it::command_exit);
  EXPECT_EQ(m.single_crystal_toolbar[18].command, it::command_exit);
  EXPECT_EQ(m.powder_toolbar[20].help, "Move the patterns to the low ");
}

TEST_F(Menus, PowderToolbarAtStart) {
  tvm::powder_toolbar_definition();
  const it::Toolbar& bar = tvm::menu_module().powder_toolbar;
  std::vector<std::size_t> separators, hidden;
  int32_t shown_buttons = 0;
  for (std::size_t i = 0; i < bar.size(); ++i) {
    if (bar[i].style == it::tool_style::separator) {
      separators.push_back(i + 1);
      // Separators start shown even beside hidden buttons: position 22 is visible although 10 to
      // 21 before it are not. effacer_ecran later hides it together with them.
      EXPECT_EQ(bar[i].state, it::tool_state::shown);
    } else if (bar[i].state == it::tool_state::hidden) {
      hidden.push_back(i + 1);
    } else {
      ++shown_buttons;
    }
  }
  // With the lists below this accounts for the whole toolbar: 27 shown buttons, 9 separators and
  // 19 hidden buttons make 55.
  EXPECT_EQ(shown_buttons, 27);
  EXPECT_EQ(separators, (std::vector<std::size_t>{3, 5, 22, 24, 40, 42, 45, 48, 51}));
  EXPECT_EQ(hidden, (std::vector<std::size_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 43, 44, 46, 47, 49, 50}));
}

TEST_F(Menus, SettingsBuiltTooltips) {
  struct Case {
    int32_t format;
    const char* open, *previous, *next;
  };
  // Formats 101 and 102 have tooltips of their own and the others get empty ones. As the toolbar
  // is redefined in place, 0 coming after 102 also shows that the earlier texts are overwritten.
  const Case cases[] = {
      {101, "Open a Korvalin .PRF file", "Display previous Korvalin .PRF file present in folder",
       "Display next Korvalin .PRF file present in folder"},
      {102, "Open a Jana2000/Jana2006 .PRF file", "Display previous Jana2000/Jana2006 .PRF file present in folder",
       "Display next Jana2000/Jana2006 .PRF file present in folder"},
      {0, "", "", ""},
      {103, "", "", ""},
  };
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.Korvalin = "/opt/kv/kv2k";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    p.my_cmd_line_default_format_prf = c.format;
    tvm::powder_toolbar_definition();
    const it::Toolbar& bar = tvm::menu_module().powder_toolbar;
    // Indexes 29, 45 and 46 are toolbar positions 30, 46 and 47.
    EXPECT_EQ((std::vector<std::string>{bar[29].help, bar[45].help, bar[46].help}),
              (std::vector<std::string>{c.open, c.previous, c.next}));
    // The run button takes its tooltip from the program path alone, so it is the same for every
    // format.
    EXPECT_EQ(bar[28].help, "Run /opt/kv/kv2k Rietveld program");
  }
}

// The 40 pictures: embedded once each, in the sizes and colour depths the toolbars expect.
TEST_F(Menus, ToolbarPicturesHaveTheirNamesAndSizes) {
  struct Png {
    uint32_t width, height;
    int32_t depth, colour;  // colour type: 3 palette, 2 or 6 true colour
  };
  auto header = [](const std::string& b) {
    // PNG stores its numbers with the highest byte first. Each char passes through uint8_t because
    // a signed one above 0x7F would spread its sign bits over the higher bytes.
    auto be32 = [&](std::size_t at) {
      return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
             (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
    };
    // Byte 0 of the signature is not a letter, so the name is read from byte 1. The header chunk's
    // data starts at byte 16: width, height, then one byte each for depth and colour type.
    EXPECT_EQ(b.substr(1, 3), "PNG");
    return Png{be32(16), be32(20), uint8_t(b[24]), uint8_t(b[25])};
  };
  auto lower = [](std::string s) {
    // std::tolower is defined only for unsigned char values and EOF, hence the inner cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // These names are matched against the picture name as it is spelled, not its lowered form, so
  // the case matters here.
  const std::set<std::string> tall = {"frame_increase", "frame_decrease", "bas_haut", "haut_bas",
                                      "up_arrow",       "down_arrow",     "ymin_ymax"};
  const std::set<std::string> true_colour = {"zentova", "kv_toolbar", "run_explorer"};
  std::set<std::string> names;
  for (const auto& [number, bitmap] : tvm::toolbar_pictures().bitmaps) {
    const std::string name = tvm::picture_name(bitmap);
    SCOPED_TRACE(name);
    // Names are gathered in lower case, so two pictures differing only in case count as a
    // duplicate, and the toolbar tables below may spell a resource in another case.
    EXPECT_TRUE(names.insert(lower(name)).second);
    const Png png = header(bitmap.bytes);
    if (name == "nelvin") {
      EXPECT_EQ((std::tuple(png.width, png.height, png.depth, png.colour)), (std::tuple(24u, 24u, 4, 3)));
    } else if (true_colour.count(name)) {
      EXPECT_EQ((std::tuple(png.width, png.height, png.depth)), (std::tuple(16u, 16u, 8)));
      // Type 2 is plain RGB and type 6 RGB with an alpha channel; either may be used.
      EXPECT_TRUE(png.colour == 2 || png.colour == 6);
    } else if (tall.count(name)) {
      EXPECT_EQ((std::tuple(png.width, png.height, png.depth, png.colour)), (std::tuple(15u, 16u, 8, 3)));
    } else {
      EXPECT_EQ((std::tuple(png.width, png.height, png.depth, png.colour)), (std::tuple(16u, 15u, 8, 3)));
    }
  }
  EXPECT_EQ(names.size(), 40u);
  for (const tvm::Toolbar_table* t : {&tvm::powder_toolbar_table(), &tvm::single_crystal_toolbar_table()})
    for (const tvm::Tool_row& r : t->rows)
      if (r.resource) { EXPECT_EQ(names.count(lower(r.resource)), 1u) << r.resource; }
}

// --- states --------------------------------------------------------------------------------

constexpr int32_t E = it::menu_flag::enabled, G = it::menu_flag::greyed, C = it::menu_flag::checked;
constexpr int32_t shown = it::tool_state::shown, hidden = it::tool_state::hidden;

struct Refresh_case {
  const char* what;
  std::function<void(tvm::Tavimore_params&)> load;
  // Only the commands listed are checked; a case says nothing about the rest.
  std::map<int32_t, int32_t> states;  // by command
  int32_t profile_button;              // powder position 23
};

// The start states of the Points-selection and Calculations items, as the table gives them.
std::map<int32_t, int32_t> start_states_of(int32_t first, int32_t last) {
  std::map<int32_t, int32_t> out;
  // The kind is tested first because std::stoi throws on the blank command of a separator or
  // opener. Both ends of the range are included.
  for (const Table_line& t : table_lines())
    if (t.kind == "item" && std::stoi(t.command) >= first && std::stoi(t.command) <= last)
      out[std::stoi(t.command)] = t.state == "greyed" ? G : E;
  return out;
}

TEST_F(Menus, RefreshFollowsWhatIsLoaded) {
  auto pattern_2theta = [](tvm::Tavimore_params& p) {
    p.Npat = 1, p.nb_pattern_to_plot = 1, p.X_space = 1, p.data_2theta = true;
  };
  // The Q-space pattern is the 2theta one with X_space changed afterwards; the other order would
  // put it back to 1.
  auto in_q = [=](tvm::Tavimore_params& p) {
    pattern_2theta(p);
    p.X_space = 2;
  };
  // A microstructure file: the Points-selection and Calculations items keep their start
  // states but 626; the WHP plot's items follow.
  std::map<int32_t, int32_t> mic = start_states_of(401, 417);
  // merge brings in only keys that are not there yet; the two ranges do not overlap, so all are
  // taken. The exceptions are assigned afterwards and replace the start states.
  mic.merge(start_states_of(601, 627));
  mic[626] = E;
  for (auto [command, state] : {std::pair{508, G}, {509, E}, {510, E}, {511, G}}) mic[command] = state;
  const std::vector<Refresh_case> cases = {
      {"two patterns drawn together",
       [](tvm::Tavimore_params& p) { p.Npat = 2, p.nb_pattern_to_plot = 2, p.X_space = 1, p.data_2theta = true; },
       {{602, E}, {601, E}, {603, E}, {605, G}, {610, G}, {611, G}, {612, G}, {616, G}, {627, G}, {617, E}, {621, G},
        {121, G}, {122, G}, {119, E}, {113, E}, {204, E}, {211, E}, {401, G}, {117, G}, {512, G}},
       hidden},
      {"one 2theta pattern in its own abscissa", pattern_2theta,
       {{121, E}, {122, E}, {117, E}, {219, E}, {216, E}, {203, E}, {612, E}, {601, E}, {602, E}, {603, E}, {605, E},
        {401, E}, {404, E}, {415, G}, {502, E}, {512, E}, {800, E}, {802, G}, {113, G}, {204, G}, {626, G}},
       shown},
      {"the same pattern in Q space", in_q,
       {{216, E}, {217, G}, {218, G}, {219, G}, {612, G}, {121, G}, {122, G}, {203, G}, {502, G}, {611, E}}, hidden},
      {"the same in Q space after a peak fitting",
       [=](tvm::Tavimore_params& p) {
         in_q(p);
         // The one difference from the case before: with this flag 612 goes from greyed to enabled
         // and the profile button appears.
         p.file_type.PELVORA = true;
       },
       {{612, E}}, shown},
      {"a refinement profile loaded",
       [](tvm::Tavimore_params& p) {
         p.Npat = 3, p.nb_pattern_to_plot = 3, p.X_space = 1, p.data_2theta = true;
         p.file_type.RIETVELD = p.prof_fit_type.Korvalin = true;
       },
       {{213, G}, {216, G}, {211, G}, {501, G}, {701, E}, {706, E}, {707, G}, {708, E}, {709, E}, {800, E}, {801, E},
        {802, E}, {204, E}},
       hidden},
      {"single-crystal data against sinTheta/lambda",
       [](tvm::Tavimore_params& p) {
         // X_space is 1 as in the 2theta case, but data_2theta is left unset; 203, 502 and 512,
         // enabled there, are expected greyed here.
         p.Npat = 1, p.nb_pattern_to_plot = 1, p.X_space = 1;
         p.prof_fit_type.JANA2000_2006 = p.KV_Xtal = true;
       },
       {{707, E}, {502, G}, {507, G}, {512, G}, {203, G}}, shown},
      {"a microstructure file loaded",
       [](tvm::Tavimore_params& p) {
         p.Npat = 1, p.nb_pattern_to_plot = 1, p.X_space = 1;
         p.file_type.MIC = p.WHP_plot = true;
       },
       mic, hidden},
      {"the file names and indices written, peaks found",
       [=](tvm::Tavimore_params& p) {
         pattern_2theta(p);
         // Against the plain 2theta case, 415 and 802 change from greyed to enabled.
         p.legend_filename.write = p.indices_hkl.write = p.peak_search = true;
       },
       {{803, C}, {819, E}, {415, E}, {801, E}, {802, E}}, shown},
  };
  for (const Refresh_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from fresh parameters and menus, so no state leaks from the one before. The
    // lists must be allocated again after the reset, and the menus and toolbar defined before the
    // refresh, which changes their states in place.
    tvm::reset_tavimore_params();
    tvm::reset_menu_module();
    allocate_settings_lists();
    tvm::menu_definition();
    tvm::powder_toolbar_definition();
    c.load(tvm::tavimore_params());
    tvm::modification_menus();
    for (const auto& [command, state] : c.states) EXPECT_EQ(state_of(command), state) << command;
    EXPECT_EQ(tvm::menu_module().powder_toolbar[22].state, c.profile_button);
  }
  // A check mark goes when the item is enabled again.
  tvm::tavimore_params().legend_filename.write = false;
  // This continues from what the last case of the loop left behind, with 803 checked. A case added
  // after that one may take this starting point away.
  tvm::modification_menus();
  EXPECT_EQ(state_of(803), E);
}

TEST_F(Menus, ResetGreysWhatTheRefreshEnabled) {
  tvm::menu_definition();
  tvm::powder_toolbar_definition();
  tvm::Menu_module& m = tvm::menu_module();
  // Everything is enabled first, so a greyed item at the end can only come from
  // redefinition_menus. update_menu_item keeps an item's kind: the openers checked below still
  // carry their drop_down flag.
  for (const tvm::Menu_array& a : tvm::menu_arrays())
    for (it::MenuItem& item : m.*a.menu) it::update_menu_item(item, E);
  // Shown by hand, since the definition leaves it hidden and the last check would otherwise prove
  // nothing.
  m.powder_toolbar[22].state = shown;
  tvm::redefinition_menus();
  std::set<int32_t> greyed = {113, 114, 116, 117, 119, 120, 121, 122, 123, 125, 126, 130, 132, 133, 134,
                              201, 202, 203, 204, 205, 213, 216, 217, 218, 207, 208, 209, 210, 211,
                              306, 307, 308, 309, 310, 311, 316, 302, 303, 304, 305,
                              401, 402, 403, 404, 405, 406, 407, 408, 415, 416, 417, 410, 411, 412, 413, 414};
  for (int32_t c = 501; c <= 512; ++c) greyed.insert(c);
  for (int32_t c : {601, 602, 603, 604, 605, 608, 609, 610, 611, 612, 613, 616, 617, 618, 619, 620, 626, 606, 607, 621,
                    622})
    greyed.insert(c);
  for (int32_t c = 701; c <= 709; ++c) greyed.insert(c);
  for (int32_t c = 800; c <= 820; ++c) greyed.insert(c);
  // Checks both directions: a command missing from the set must still be enabled, so greying one
  // more in the reset means adding it to the set.
  for (const auto& [command, item] : m.by_command) EXPECT_EQ(item->options, greyed.count(command) ? G : E) << command;
  // The openers the reset names, and those it leaves; positions that are separators stay so.
  EXPECT_EQ(m.file_menu[14].options, it::menu_flag::drop_down | G);
  EXPECT_EQ(m.calcul_menu[5].options, it::menu_flag::drop_down | G);
  EXPECT_EQ(m.points_menu[10].options, it::menu_flag::drop_down | E);
  EXPECT_EQ(m.file_menu[22].options, it::menu_flag::drop_down | E);
  // Only the separator bit is required here, unlike the full comparison made for the start states.
  EXPECT_EQ(m.plot_menu[18].options & it::menu_flag::separator, it::menu_flag::separator);
  EXPECT_EQ(m.powder_toolbar[22].state, hidden);
}

TEST_F(Menus, ButtonGroupsFlipWithTheirFlags) {
  tvm::powder_toolbar_definition();
  tvm::Tavimore_params& p = tvm::tavimore_params();
  const it::Toolbar& bar = tvm::menu_module().powder_toolbar;
  // Takes positions counted from 1 and reads the toolbar anew at each call, so the same list can
  // be compared before and after a flip.
  auto states = [&](std::initializer_list<std::size_t> positions) {
    std::vector<int32_t> out;
    for (std::size_t i : positions) out.push_back(bar[i - 1].state);
    return out;
  };
  tvm::modif_toolbar("hkl");
  EXPECT_EQ(states({43, 44}), (std::vector<int32_t>{shown, shown}));
  EXPECT_TRUE(p.hkl_buttons);
  tvm::modif_toolbar("hkl   ");  // trailing blanks are ignored
  EXPECT_EQ(states({43, 44}), (std::vector<int32_t>{hidden, hidden}));
  EXPECT_FALSE(p.hkl_buttons);
  // The name is case-sensitive and an unknown one does nothing: the hkl buttons are hidden at this
  // point, so a flip by "HKL" would have shown them.
  tvm::modif_toolbar("HKL");
  tvm::modif_toolbar("pattern");
  EXPECT_EQ(states({43, 44, 46, 47, 49, 50}), std::vector<int32_t>(6, hidden));

  // Shown groups, then the screen cleared twice: each call hides every group.
  tvm::modif_powder_toolbar();
  tvm::modif_toolbar("prf");
  tvm::modif_toolbar("dist");
  // 10, 21 and 22 stand for the run from 10 to 22, its closing separator included. The hkl buttons
  // are not in the list, as they were not switched on again.
  EXPECT_EQ(states({10, 21, 22, 46, 47, 49, 50}), std::vector<int32_t>(7, shown));
  // The second round tells hiding from flipping: a flip would bring the groups back.
  for (int round = 0; round < 2; ++round) {
    tvm::effacer_ecran();
    std::vector<int32_t> got;
    for (std::size_t i = 10; i <= 22; ++i) got.push_back(bar[i - 1].state);
    for (int32_t s : states({43, 44, 46, 47, 49, 50})) got.push_back(s);
    // 13 positions from 10 to 22 and the 6 paired buttons make 19.
    EXPECT_EQ(got, std::vector<int32_t>(19, hidden)) << "round " << round;
    EXPECT_FALSE(p.powder_toolbar_enabled || p.hkl_buttons || p.PRF_buttons || p.dist_buttons);
  }
  EXPECT_EQ(bar[22].state, hidden);  // button 23 is not in a group: as defined
}

TEST_F(Menus, StatusBarLayouts) {
  struct Layout {
    const char* what;
    void (*routine)();
    std::vector<double> widths;
    std::vector<int32_t> kinds;
    std::vector<std::string> texts;
    // The number of leading fields in use. Their widths add up to 1 in each layout: four times 0.1
    // and twice 0.3, or 0.5 + 0.25 + 0.25.
    int32_t in_use;
  };
  namespace k = it::status_kind;
  const std::string mouse = "Mouse: Left : select point / Right: Valid & exit";
  // Fields 4 to 6 keep what the main window's layout put there.
  const Layout layouts[] = {
      {"main window", tvm::general_status_bar, {0.1, 0.1, 0.1, 0.1, 0.3, 0.3},
       {k::date, k::time, k::num_lock, k::caps_lock, k::text, k::text}, {"", "", "", "", " ", " "}, 6},
      {"mouse picking", tvm::new_status, {0.5, 0.25, 0.25, 0.1, 0.3, 0.3},
       {k::text, k::text, k::text, k::caps_lock, k::text, k::text}, {mouse, " ", " ", "", " ", " "}, 3},
      {"picking ended", tvm::clear_status, {0.5, 0.25, 0.25, 0.1, 0.3, 0.3},
       {k::text, k::text, k::text, k::caps_lock, k::text, k::text}, {" ", " ", " ", "", " ", " "}, 3},
      {"main window again", tvm::general_status_bar, {0.1, 0.1, 0.1, 0.1, 0.3, 0.3},
       {k::date, k::time, k::num_lock, k::caps_lock, k::text, k::text}, {" ", " ", " ", "", " ", " "}, 6},
  };
  const it::StatusBar& bar = tvm::menu_module().status_bar;
  // The rows form a sequence and cannot be reordered, as each routine works on what the one before
  // left. In the last row the first three texts are single blanks from clear_status and not empty
  // as in the first, because general_status_bar sets their kinds and leaves their texts.
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    l.routine();
    // All six fields are compared even when three are in use, which pins down that the picking
    // layouts leave the last three alone.
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_NEAR(bar[i].width, l.widths[i], 1e-12) << i;
      EXPECT_EQ(bar[i].kind, l.kinds[i]) << i;
      EXPECT_EQ(bar[i].text, l.texts[i]) << i;
    }
    EXPECT_EQ(tvm::tavimore_params().nb_status_in_status_bar, l.in_use);
  }
}

}  // namespace
