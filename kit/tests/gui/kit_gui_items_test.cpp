// The item-style facade driven by scripts as the item-style programs use it: menus, toolbars
// and the status bar built from kept records, the command loop with its close procedure and
// nested loops, dialogs built from item arrays, boxes, choosers and text windows. This test
// includes no Qt header: the facade is all a program sees.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kit/core/writers.h"
#include "kit/front_items/front_items.h"
#include "kit/qt/backend.h"
#include "runtime/clock.h"
#include "runtime/errors.h"

// LeakSanitizer looks this function up by name, so it needs C linkage and must stay outside the
// unnamed namespace. Leaks whose call stack passes through one of these system libraries are then
// not reported, while leaks from other code still fail the run.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace it = kit::items;
using it::DialogItem;
using it::DialogItems;
namespace kind = it::item_kind;

// The facade is started and finished around every test, which also covers the command callback,
// the script and the log. Tests that restart it themselves must build their windows again.
class KitItems : public ::testing::Test {
 protected:
  void SetUp() override { it::start(); }
  void TearDown() override { it::finish(); }
  static std::vector<std::string> log_of(const std::string& kind) { return it::log().of(kind); }
  // Plays the script's steps that post nothing (hovering, pressing hidden buttons).
  static void play_steps() {
    // Each wait of 0 lets the backend take a script step without blocking. The message is thrown
    // away, so a step that posts a command would lose it here and belongs in run_loop. A step that
    // fails throws out of this loop.
    kit::Message m;
    while (!it::script_finished()) kit::qt::Backend::instance().wait_for(0, m);
  }
};

// "Å" and "°" as the programs hold them: Windows-1252 bytes.
const std::string A_ring = "\xC5";
const std::string degree = "\xB0";

// The menu tree of a small program: three drop-downs, one nested, a separator, an empty
// label, help texts, a toggle, and Western bytes in labels.
struct Menus {
  // Menus are made with their full number of entries, because the set calls below fill entries by
  // index and do not add any.
  it::Menu bar = it::Menu(3);
  it::Menu file = it::Menu(5);
  it::Menu save_as = it::Menu(2);
  it::Menu space = it::Menu(2);
  it::Menu help = it::Menu(1);
  Menus() {
    // The bar is linked to the drop-downs while they are still blank, yet the entries set
    // afterwards appear in the shown tree. The link is to the menu itself and not to a snapshot of
    // it.
    it::set_menu_drop_down(bar[0], "&File", "File commands", file);
    it::set_menu_drop_down(bar[1], "&X space", "Abscissae", space);
    it::set_menu_drop_down(bar[2], "&Help", "", help);
    it::set_menu_entry(file[0], "&Open", "Open a data file", 101);
    it::set_menu_drop_down(file[1], "Save &as ...", "Save the data", save_as, it::menu_flag::greyed);
    it::set_menu_separator(file[2]);
    it::set_menu_entry(file[3], "", "An entry without a label", 103);
    it::set_menu_entry(file[4], "E&xit", "Leave the program", it::command_exit);
    it::set_menu_entry(save_as[0], "as &XY file", "Two columns", 121);
    it::set_menu_entry(save_as[1], "as &Rock && roll", "Ampersand", 122);
    it::set_menu_entry(space[0], "&Enter wavelength (" + A_ring + ")", "Wavelength in " + A_ring, 501);
    // The checked flag given here makes the entry a toggle, so it goes on showing a box, [x] or [
    // ], after it is unchecked.
    it::set_menu_entry(space[1], "2theta (" + degree + ")", "", 502, it::menu_flag::checked);
    it::set_menu_entry(help[0], "&About", "", 1101);
  }
};

// The spec takes the addresses of the menu bar and the status bar, so the caller must keep both
// alive as long as the spec and its window use them.
it::MainWindowSpec window_spec(Menus& m, it::StatusBar& status) {
  it::MainWindowSpec spec;
  spec.title = "Tavimore message: ";  // trailing blank kept
  spec.menu_bar = &m.bar;
  spec.status = &status;
  spec.width = 0.6;
  spec.height = 0.6;
  return spec;
}

it::StatusBar two_fields() {
  it::StatusBar bar(2);
  it::set_status_field(bar[0], it::status_kind::text, 0.7, "Ready");
  it::set_status_field(bar[1], it::status_kind::text, 0.3, "");
  return bar;
}

TEST_F(KitItems, MenuTreeTextsMnemonicsAndStatesReadBack) {
  Menus m;
  it::StatusBar status = two_fields();
  it::open_main_window(window_spec(m, status));
  // Each level is indented by two spaces, and a command entry shows its number after #. The key is
  // the letter after a single &, while && is a plain ampersand and gives none: "as &Rock && roll"
  // has key R, and the 2theta entry has no key at all.
  const std::string tree =
      "&File key F\n"
      "  &Open #101 key O\n"
      "  Save &as ... greyed key A\n"
      "    as &XY file #121 key X\n"
      "    as &Rock && roll #122 key R\n"
      "  -\n"
      "   #103\n"
      "  E&xit #16385 key X\n"
      "&X space key X\n"
      "  &Enter wavelength (" + A_ring + ") #501 key E\n"
      "  2theta (" + degree + ") #502 [x]\n"
      "&Help key H\n"
      "  &About #1101 key A\n";
  EXPECT_EQ(it::shown_menu_bar(), tree);

  // Greying, enabling and checking through the kept records; only toggles show check boxes
  // until the program checks another entry.
  it::change_menu_item(m.file[0], it::menu_flag::greyed);
  // The same entry is reached through the bar's link this time. Enabling it must remove the greyed
  // state it was created with.
  it::change_menu_item(m.bar[0].drop_down->at(1), it::menu_flag::enabled);
  // The enabled flag stands for neither greyed nor checked, so it clears the tick of this toggle
  // and leaves the empty box.
  it::change_menu_item(m.space[1], it::menu_flag::enabled);
  // Disabled and greyed are separate flags for the program but look the same in the shown menu.
  it::change_menu_item(m.help[0], it::menu_flag::disabled);
  it::change_menu_item(m.save_as[0], it::menu_flag::checked);
  const std::string after = it::shown_menu_bar();
  EXPECT_NE(after.find("  &Open #101 greyed key O\n"), std::string::npos) << after;
  EXPECT_NE(after.find("  Save &as ... key A\n"), std::string::npos) << after;
  EXPECT_NE(after.find("  2theta (" + degree + ") #502 [ ]\n"), std::string::npos) << after;
  EXPECT_NE(after.find("  &About #1101 greyed key A\n"), std::string::npos) << after;
  EXPECT_NE(after.find("    as &XY file #121 [x] key X\n"), std::string::npos) << after;
  // The record itself is updated along with the shown menu, so a program can read the state back
  // from its own menus.
  EXPECT_EQ(m.file[0].options, it::menu_flag::greyed);

  // Highlighting an entry shows its help text in the first status field.
  it::play_script("hover 501\n");
  // Hovering posts no command, so the steps can be played without a command loop. Status fields
  // are counted from 1.
  play_steps();
  EXPECT_EQ(it::status_text(1), "Wavelength in " + A_ring);
  it::play_script("hover 121\n");
  play_steps();
  EXPECT_EQ(it::status_text(1), "Two columns");
}

// The program of the loop tests: commands are recorded; 102 runs a nested loop on a text
// window; the close procedure refuses once, then accepts.
struct LoopProgram {
  // The command callback and the close procedure both hold a pointer to this object. It must stay
  // where it was built, neither copied nor moved, until the loop has ended.
  std::vector<std::string> calls;
  int32_t close_asked = 0;
  it::Window nested = 0;
  it::Menu bar = it::Menu(1), file = it::Menu(4);
  it::Toolbar tools = it::Toolbar(2);
  it::ToolImages standard{0};

  LoopProgram() {
    it::set_menu_drop_down(bar[0], "&File", "", file);
    it::set_menu_entry(file[0], "&Open", "", 101);
    it::set_menu_entry(file[1], "&Nested", "", 102);
    it::set_menu_entry(file[2], "&Unknown", "", 103);
    it::set_menu_entry(file[3], "E&xit", "", it::command_exit);
    it::set_tool_button(tools[0], standard, 8, 101, "Open a file");
    it::set_tool_button(tools[1], standard, 15, 2001, "Print");
    it::set_command_proc([this](int32_t cmd, it::Window w, int32_t v1, int32_t) {
      // Only departures are spelt out: a command from another window, or a first value that
      // differs from the command, adds words to the entry. Plain numbers in the expected list
      // therefore prove both at once.
      calls.push_back(std::to_string(cmd) + (w == it::main_window() ? "" : " other window") +
                      (v1 == cmd ? "" : " value?"));
      // The pop-up menu shares the File menu's entries. Its choice comes back as a fresh call of
      // this callback, so 101 is recorded after 103.
      if (cmd == 103) it::popup_menu(file, 10, 10);  // the choice goes to this callback
      if (cmd == 102) {
        nested = it::open_text_window("Nested", 0.1, 0.1, 0.3, 0.3);
        // This call returns only when the nested window closes. Until then the inner loop takes
        // the script's steps and calls this same callback, so commands are recorded before the
        // line below.
        it::run_loop(nested);
        calls.push_back("nested loop returned");
      }
      // The result is 0 for commands the kit knows itself, such as exit, and 1 for the program's
      // own.
      return it::kit_knows_command(cmd) ? 0 : 1;
    });
  }

  it::Window open() {
    it::MainWindowSpec spec;
    spec.title = "Loop";
    spec.menu_bar = &bar;
    spec.toolbar = &tools;
    // The count goes up before it is compared: the first request gives 1 and is refused with 0,
    // the second gives 2 and is accepted with 1. A test can set close_asked to 1 beforehand to
    // have the first request accepted.
    spec.close = [this](it::Window) { return ++close_asked >= 2 ? 1 : 0; };
    return it::open_main_window(spec);
  }
};

TEST_F(KitItems, CommandsReachTheCallbackAndExitAsksTheCloseProcedure) {
  LoopProgram p;
  p.open();
  // The nested loop's window is the second text window the script closes by its handle (1).
  it::play_script(
      "menu 101\ntoolbar 2001\ntoolbar 101\nmenu 102\nmenu 103\nanswer 101\nclose 1\nmenu 16385\nclose 0\n");
  it::run_loop();
  // The entries 103 and 101 stand before "nested loop returned" because the inner loop handled
  // them. The exit command reaches the callback first and only then asks the close procedure.
  EXPECT_EQ(p.calls, (std::vector<std::string>{"101", "2001", "101", "102", "103", "101", "nested loop returned",
                                               "16385"}));
  // Exit asks once and is refused, so the window survives until the script's "close 0" asks again.
  EXPECT_EQ(p.close_asked, 2);
  EXPECT_FALSE(it::window_exists(p.nested));
  EXPECT_FALSE(it::window_exists(it::main_window()));
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(log_of("window"), (std::vector<std::string>{"open Loop", "open Nested", "close Nested",
                                                       "close refused Loop", "close Loop"}));
}

TEST_F(KitItems, ToolbarsSwapWholeWithHiddenButtonsAndSeparators) {
  it::MainWindowSpec spec;
  spec.title = "Tools";
  it::open_main_window(spec);
  it::ToolImages standard{0};
  it::Toolbar powder(4), crystal(3);
  it::set_tool_button(powder[0], standard, 8, 101, "Open a file");
  it::set_tool_button(powder[1], standard, 0, 0, "", it::tool_style::separator);
  it::set_tool_button(powder[2], standard, 9, 2015, "Profile files ");  // a trailing blank
  it::set_tool_button(powder[3], standard, 13, 612, "Fit " + A_ring, it::tool_style::button, it::tool_state::hidden);
  it::set_tool_button(crystal[0], standard, 15, 130, "Print");
  it::set_tool_button(crystal[1], standard, 0, 0, "", it::tool_style::separator, it::tool_state::hidden);
  it::set_tool_button(crystal[2], standard, 6, 2031, "Delete");
  it::show_toolbar(powder);
  // One line is shown for each record, with - for a separator. A hidden button keeps its line and
  // is marked, so the count of lines stays that of the records.
  EXPECT_EQ(it::shown_toolbar(), "#101 Open a file\n-\n#2015 Profile files \n#612 Fit " + A_ring + " hidden\n");
  it::change_tool_button(powder[3], it::tool_state::shown);
  it::change_tool_button(powder[1], it::tool_state::hidden);
  EXPECT_EQ(it::shown_toolbar(), "#101 Open a file\n- hidden\n#2015 Profile files \n#612 Fit " + A_ring + "\n");
  it::show_toolbar(crystal);
  // Showing another toolbar replaces the whole row; none of the first toolbar's buttons remain.
  EXPECT_EQ(it::shown_toolbar(), "#130 Print\n- hidden\n#2031 Delete\n");
  // The swapped-out row's records still take state changes, shown when it returns.
  it::change_tool_button(powder[0], it::tool_state::hidden);
  it::show_toolbar(powder);
  EXPECT_EQ(it::shown_toolbar(), "#101 Open a file hidden\n- hidden\n#2015 Profile files \n#612 Fit " + A_ring + "\n");
  // A hidden button cannot be pressed.
  it::play_script("toolbar 101\n");
  // Button 101 was hidden while its toolbar was swapped out, so pressing it stops the program and
  // the exception comes out of play_steps.
  EXPECT_THROW(play_steps(), fio::ProgramStop);
}

TEST_F(KitItems, ToolButtonsAndIconsShowPicturesOfLoadedBitmaps) {
  // Two 16 x 16 pictures side by side: red, then blue.
  kit::gfx::Rgba strip{32, 16, std::vector<uint8_t>(32 * 16 * 4, 255)};
  // The strip starts with all bytes at 255 and only red, green and blue are written, which leaves
  // the fourth byte, the opacity, at full.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      uint8_t* p = &strip.pixels[static_cast<std::size_t>((y * 32 + x) * 4)];
      p[0] = x < 16 ? 255 : 0, p[1] = 0, p[2] = x < 16 ? 0 : 255;
    }
  // Bitmaps are stored under a name and found whatever its case: "Zentova" is loaded below as
  // "ZENTOVA", and "TAVIMORE_ICON" as "tavimore_icon".
  it::add_bitmap("Zentova", kit::gfx::write_png(strip));
  it::add_bitmap("TAVIMORE_ICON", kit::gfx::write_png(strip));
  it::ToolImages pictures{-1, it::load_bitmap("ZENTOVA"), 2};
  it::Toolbar bar(2);
  // Pictures in a strip are counted from 1, so number 2 is the blue right half, shown as 0,0,255,
  // and number 1 the red left half.
  it::set_tool_button(bar[0], pictures, 2, 2020, "Run Zentova");
  it::set_tool_button(bar[1], pictures, 1, 2021, "Run it again");
  it::MainWindowSpec spec;
  spec.title = "Pictures";
  spec.toolbar = &bar;
  spec.icon = it::load_icon("tavimore_icon");
  const it::Window main = it::open_main_window(spec);
  EXPECT_EQ(it::shown_toolbar(), "#2020 Run Zentova picture 0,0,255\n#2021 Run it again picture 255,0,0\n");
  // Icons by name show the program's bitmap of that name.
  EXPECT_TRUE(it::window_has_icon(main));
  EXPECT_TRUE(it::window_has_icon(it::open_text_window("With", 0, 0, 0.2, 0.2, it::text_window_style, 0,
                                                       it::load_icon("Tavimore_Icon"))));
  // An icon name without a bitmap just leaves the window without an icon, whereas load_bitmap
  // stops the program for an unknown name.
  EXPECT_FALSE(it::window_has_icon(it::open_text_window("Without", 0, 0, 0.2, 0.2, it::text_window_style, 0,
                                                        it::load_icon("other_icon"))));
  EXPECT_THROW(it::load_bitmap("missing"), fio::ProgramStop);
}

TEST_F(KitItems, StatusFieldsShowTextsClockAndDate) {
  // The fixed clock is in place before the status bar is shown, so the time and date fields read
  // 09:07 and 03/05/2026, month first, on any day the test runs.
  fio::FixedClock clock(fio::DateTime{2026, 3, 5, 9, 7, 30});
  it::MainWindowSpec spec;
  spec.title = "Status";
  it::StatusBar bar(4);
  it::set_status_field(bar[0], it::status_kind::text, 0.5, "Mouse: " + A_ring);
  // A field of kind none takes no place when fields are counted. The time is the third record here
  // but reads back as field 2, and the date as field 3.
  it::set_status_field(bar[1], it::status_kind::none, 0.1, "not shown");
  it::set_status_field(bar[2], it::status_kind::time, 0.2, "");
  it::set_status_field(bar[3], it::status_kind::date, 0.3, "");
  spec.status = &bar;
  it::open_main_window(spec);
  EXPECT_EQ(it::status_text(1), "Mouse: " + A_ring);
  EXPECT_EQ(it::status_text(2), "09:07");
  EXPECT_EQ(it::status_text(3), "03/05/2026");
  it::show_status_text(1, "X = 12.5");
  EXPECT_EQ(it::status_text(1), "X = 12.5");
  clock.advance(3600);
  // Turning the second record into a text field moves the later ones up by one, so the clock is
  // then field 3. It reads 10:07 because 3600 seconds were added to 09:07.
  it::set_status_field(bar[1], it::status_kind::text, -1, "now shown");
  it::show_status_bar(bar);
  EXPECT_EQ(it::status_text(2), "now shown");
  EXPECT_EQ(it::status_text(3), "10:07");
}

// --- dialogs ----------------------------------------------------------------------------------

DialogItems closing_row(std::vector<int32_t> kinds) {
  DialogItems out;
  // Only the two kinds whose text is the program's own get a caption here; the others are given
  // none.
  for (int32_t k : kinds) out.push_back(it::item(k, k == kind::close_button ? "&Apply" : k == kind::button ? "Plain" : ""));
  return out;
}

// One row of the dialog table. The items come from a function because dialog_box writes its
// results into them, so each run needs new ones. A check of nullptr means that only the closing
// kind matters.
struct DialogCase {
  const char* name;
  std::function<DialogItems()> items;
  const char* script;
  int32_t result;
  std::function<void(const DialogItems&)> check;
};

// The items are numbered from 1 in scripts but from 0 in the vector: "type 1" fills d[0], "click
// 2" is OK and "click 3" is Cancel.
DialogItems edit_and_buttons() {
  DialogItems d;
  d.push_back(it::text_field("Title:", "old title"));
  d.push_back(it::item(kind::ok, ""));
  d.push_back(it::item(kind::cancel, ""));
  return d;
}

TEST_F(KitItems, ItemDialogsReturnTheClosingKindAndFillTheRecords) {
  // Every item counts in the script's numbers, labels included, which is why a dialog that starts
  // with a plain text closes with a higher click number.
  const std::vector<DialogCase> cases = {
      {"typed text kept after OK", edit_and_buttons, "type 1 \"Silicon\"\nclick 2\n", kind::ok,
       [](const DialogItems& d) { EXPECT_EQ(d[0].text, "Silicon"); }},
      {"typed text kept after Cancel", edit_and_buttons, "type 1 \"abc\"\nclick 3\n", kind::cancel,
       [](const DialogItems& d) { EXPECT_EQ(d[0].text, "abc"); }},
      {"an emptied field reads blank", edit_and_buttons, "type 1 \"\"\nclick 2\n", kind::ok,
       [](const DialogItems& d) { EXPECT_EQ(d[0].text, ""); }},
      {"closing the window is a cancel", edit_and_buttons, "type 1 \"x\"\nclose\n", kind::cancel,
       [](const DialogItems& d) { EXPECT_EQ(d[0].text, "x"); }},
      {"file-name fields keep the system's bytes, whole; other fields the program's",
       [] {
         // The folder name is over 300 bytes long and holds a two-byte é, so a field that cut its
         // text or changed its encoding would show in the comparison below.
         DialogItems d{it::path_field("Folder:", "/d" + std::string(300, 'f') + "/é"), it::path_field("File:", ""),
                       it::text_field("Title:", ""), it::item(kind::ok, "")};
         return d;
       },
       "type 2 \"Données_é/v1.2/λ.pcr\"\ntype 3 \"Données\"\nclick 4\n", kind::ok,
       [](const DialogItems& d) {
         EXPECT_EQ(d[0].text, "/d" + std::string(300, 'f') + "/é");
         EXPECT_EQ(d[1].text, "Données_é/v1.2/λ.pcr");
         // The title typed as UTF-8 comes back in Windows-1252, with é as the single byte E9. The
         // literal is split because the e after it would otherwise be read as part of the
         // hexadecimal escape.
         EXPECT_EQ(d[2].text, "Donn\xE9" "es");
       }},
      {"closing button with text", [] { return closing_row({kind::close_button, kind::ok}); }, "click 1\n",
       kind::close_button, nullptr},
      {"Yes", [] { return closing_row({kind::yes, kind::no}); }, "click 1\n", kind::yes, nullptr},
      {"No", [] { return closing_row({kind::yes, kind::no}); }, "click 2\n", kind::no, nullptr},
      {"a button without callback closes", [] { return closing_row({kind::button, kind::ok}); }, "click 1\n",
       kind::button, nullptr},
      {"integer spin stays in bounds",
       [] {
         // The arguments after the label are the value, then the lowest and highest allowed.
         // Typing 55 into a field of 1 to 10 gives 10, in the number and in the text.
         DialogItems d{it::integer_field("Iterations:", 5, 1, 10), it::item(kind::ok, "")};
         return d;
       },
       "type 1 \"55\"\nclick 2\n", kind::ok,
       [](const DialogItems& d) {
         EXPECT_EQ(d[0].number, 10);
         EXPECT_EQ(d[0].text, "10");
       }},
      {"integer field without arrows is clamped when read",
       [] {
         // The last argument, 0, leaves out the arrows. The bounds still hold when the field is
         // read, so -4 becomes 1.
         DialogItems d{it::integer_field("Points:", 5, 1, 10, 0), it::item(kind::ok, "")};
         return d;
       },
       "type 1 \"-4\"\nclick 2\n", kind::ok,
       [](const DialogItems& d) {
         EXPECT_EQ(d[0].number, 1);
         EXPECT_EQ(d[0].text, "1");
       }},
      {"a real field with its display format",
       [] {
         // F4.2 means four characters with two decimals, and it forms the start text 0.02. It does
         // not reshape what the user types: 12.5 stays "12.5", although two decimals would need
         // five characters.
         DialogItems d{it::item(kind::text, "Range"), it::real_field("Step:", 0.02, "(F4.2)"),
                       it::real_field("Zero:", 1.5, "(F4.2)"), it::item(kind::ok, "")};
         return d;
       },
       "type 3 \"12.5\"\nclick 4\n", kind::ok,
       [](const DialogItems& d) {
         EXPECT_EQ(d[1].text, "0.02");
         EXPECT_DOUBLE_EQ(d[2].real, 12.5);
         EXPECT_EQ(d[2].text, "12.5");
       }},
      {"a radio group ends at the next non-radio item",
       [] {
         // The check box c splits the radio buttons into the groups a, b and d, e. Clicking b
         // clears only a, and clicking e clears only d. Without that break, five clicks apart or
         // not, one choice would clear the others.
         DialogItems d{it::item(kind::radio, "a"), it::item(kind::radio, "b"), it::item(kind::check, "c"),
                       it::item(kind::radio, "d"), it::item(kind::radio, "e"), it::item(kind::ok, "")};
         d[0].number = 1;
         d[3].number = 1;
         return d;
       },
       "click 2\nclick 5\ncheck 3\nclick 6\n", kind::ok,
       [](const DialogItems& d) {
         EXPECT_EQ(d[0].number, 0);
         EXPECT_NE(d[1].number, 0);
         EXPECT_NE(d[2].number, 0);
         EXPECT_EQ(d[3].number, 0);
         EXPECT_NE(d[4].number, 0);
       }},
      {"lists and drop-downs from 1",
       [] {
         // The number of a list or drop-down is the chosen row counted from 1. The drop-down
         // starts at its first row, and "select 2 2" moves it to "Mo".
         DialogItems d{it::item(kind::list, "Files:"), it::item(kind::drop_down, "Anode:"), it::item(kind::ok, "")};
         d[0].list = {"a.dat", "b.dat", "c.dat"};
         d[1].list = {"Cu", "Mo", "Co", "Fe"};
         d[1].number = 1;
         return d;
       },
       "select 1 3\nselect 2 2\nclick 3\n", kind::ok,
       [](const DialogItems& d) {
         EXPECT_EQ(d[0].number, 3);
         EXPECT_EQ(d[1].number, 2);
       }},
      {"Western bytes both ways",
       [] {
         // Labels are given in the program's Windows-1252 bytes and the script is UTF-8, so the
         // typed Å° must return as the two bytes C5 and B0.
         DialogItems d{it::item(kind::text, "Wavelength (" + A_ring + ")"), it::text_field("2theta (" + degree + "):", ""),
                       it::item(kind::ok, "")};
         return d;
       },
       "type 2 \"Å°\"\nclick 3\n", kind::ok,
       [](const DialogItems& d) { EXPECT_EQ(d[1].text, A_ring + degree); }},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    DialogItems items = c.items();
    it::play_script(c.script);
    // The dialog returns the kind of the item that closed it. The script must be used up as well,
    // otherwise the dialog closed earlier than the row intended.
    EXPECT_EQ(it::dialog_box(items, "Tavimore message: "), c.result);
    EXPECT_TRUE(it::script_finished());
    if (c.check) c.check(items);
    // Handles are only valid while the dialog is open and are reset to 0 on closing, so a kept
    // record cannot point to a control that is gone.
    for (const DialogItem& i : items) EXPECT_EQ(i.handle, 0);
    // Restarting between rows keeps a dialog or script step left by one failing row from affecting
    // the next.
    it::finish();
    it::start();
  }
}

TEST_F(KitItems, ItemsArePlacedBelowThePreviousOneOrWhereTheyAreGiven) {
  // The two check boxes have no position and must be placed by the kit, while the frame and the OK
  // button give theirs.
  DialogItems d{it::item(kind::group, "Frame", 5, 5, 200, 60), it::item(kind::check, "first"),
                it::item(kind::check, "second"), it::item(kind::ok, "", 150, 80, 40, 14)};
  // The last argument opens the box without waiting and returns its window, so the layout can be
  // measured while the box is on screen. The test has to destroy the box itself.
  it::Window box = it::dialog_box(d, "Layout", {}, true);
  auto& be = kit::qt::Backend::instance();
  // Controls are asked for by their place in the array, counted from 1 as in scripts.
  const auto group = be.field_look(box, 1), first = be.field_look(box, 2), second = be.field_look(box, 3),
             ok = be.field_look(box, 4);
  EXPECT_GT(first.x, group.x);  // inside the frame, below its caption
  EXPECT_GT(first.y, group.y);
  EXPECT_EQ(second.x, first.x);
  EXPECT_GE(second.y, first.y + first.height);
  // The given positions are 150 and 5, so a button placed by flow under the frame would fail here.
  // The factor 3 leaves room for the scale from dialog units to pixels.
  EXPECT_GT(ok.x, 3 * group.x);
  // The frame's 60 units must hold both placed boxes, so the last one has to end above the lower
  // edge.
  EXPECT_LT(second.y + second.height, group.y + group.height);
  EXPECT_EQ(it::shown_item_text(d[0]), "Frame");
  const auto [w, h] = be.dialog_size(box);
  EXPECT_GE(w, ok.x + ok.width);
  EXPECT_GE(h, ok.y + ok.height);
  it::destroy_window(box);
  EXPECT_FALSE(it::window_exists(box));
}

// Dialog units given for other fonts: a text that needs more room than its item has takes
// the free room on its row, or the whole dialog widens; it never runs under the next item.
TEST_F(KitItems, TextsKeepClearOfTheNextItemOnTheirRow) {
  struct Case {
    const char* name;
    DialogItems items;
    int32_t text, next;  // the item with the text, the item that follows on its row (0: none)
  };
  // The label claims 100 units from 100 on, but its field starts at 150, so only 50 are free
  // before the two collide. The check box has 40 units for a long text and nothing to its right.
  const Case cases[] = {
      {"label squeezed by its field",
       {it::item(kind::text, "gamma (deg):", 100, 32, 100), it::text_field("", "90.000", 150, 32, 50),
        it::item(kind::ok, "", 66, 54, 30)},
       1, 2},
      {"check box with free room",
       {it::item(kind::check, "Refine the zero shift too", 10, 10, 40), it::item(kind::ok, "", 10, 30)},
       1, 0},
  };
  auto& be = kit::qt::Backend::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are const, while opening a dialog writes handles into its records, so each round
    // works on a copy.
    DialogItems d = c.items;
    it::Window box = it::dialog_box(d, "Room", {}, true);
    const auto text = be.field_look(box, c.text);
    // The item must end up at least as wide as its text wants, whatever width the record gave it.
    EXPECT_GE(text.width, text.wanted_width);
    if (c.next != 0) {
      EXPECT_LE(text.x + text.wanted_width, be.field_look(box, c.next).x);
    }
    const auto [w, h] = be.dialog_size(box);
    // Widening one item must not push another out of the dialog, so the right edge of each control
    // is checked against the dialog's width.
    for (int32_t i = 1; i <= static_cast<int32_t>(d.size()); ++i) {
      const auto f = be.field_look(box, i);
      EXPECT_LE(f.x + f.width, w) << "item " << i;
    }
    it::destroy_window(box);
  }
}

TEST_F(KitItems, ScrollBarCallbacksRewriteTheirLabelWhileOpen) {
  DialogItems d(3);
  d[0] = it::item(kind::scroll_bar, "", 0, 0, 120);
  // The bounds apply to what the script sets as well: 250 is brought back to 100 before the
  // callback sees it.
  d[0].bounded = true;
  d[0].lower = 0;
  d[0].upper = 100;
  d[0].step = 5;
  d[0].number = 20;
  d[1] = it::item(kind::text, "Value: 20");
  d[2] = it::item(kind::ok, "");
  std::vector<std::string> shown;
  d[0].callback = [&](DialogItem& bar) {
    // The callback reaches the label through d, so the vector must not grow or move while the
    // dialog is open.
    it::change_item_text(d[1], "Value: " + std::to_string(bar.number));
    shown.push_back(it::shown_item_text(d[1]));
    return 0;
  };
  it::play_script("spin 1 45\nspin 1 250\nclick 3\n");
  EXPECT_EQ(it::dialog_box(d, "Scroll"), kind::ok);
  EXPECT_EQ(shown, (std::vector<std::string>{"Value: 45", "Value: 100"}));
  EXPECT_EQ(d[0].number, 100);
  // The label's record keeps the last text after the dialog has closed, not just the control that
  // showed it.
  EXPECT_EQ(d[1].label, "Value: 100");
}

TEST_F(KitItems, ButtonCallbacksOpenBoxesAndModalBoxesKeepMenusOut) {
  LoopProgram p;
  p.open();
  // The button has a callback, so a click on it runs the callback, and the result 0 keeps the
  // dialog open. A button without one would close it.
  DialogItems d{it::text_field("Name:", ""), it::item(kind::button, "Check"), it::item(kind::ok, "")};
  std::string seen;
  d[1].callback = [&](DialogItem&) {
    seen = d[0].text;  // the records are up to date when a callback runs
    it::message_box("Really?", "Tavimore message: ", it::box_style::yes_no | it::box_style::question);
    return 0;
  };
  // The answer 7 goes to the box opened by the callback. The menu step then falls while the dialog
  // is still modal, so it must be logged as ignored and not reach the program.
  it::play_script("type 1 \"probe\"\nclick 2\nanswer 7\nmenu 101\nclick 3\n");
  EXPECT_EQ(it::dialog_box(d, "Modal"), kind::ok);
  EXPECT_EQ(seen, "probe");
  EXPECT_EQ(it::last_box_answer(), it::box_answer::no);
  EXPECT_TRUE(p.calls.empty());
  EXPECT_EQ(log_of("ignored"), (std::vector<std::string>{"menu 101"}));
}

TEST_F(KitItems, AModelessBoxStaysOpenWhileTheMainLoopRuns) {
  LoopProgram p;
  p.open();
  DialogItems d{it::item(kind::text, "Info"), it::item(kind::ok, "")};
  std::vector<bool> open_at_command;
  it::Window box = it::dialog_box(d, "Modeless", {}, true);
  // This replaces the callback that LoopProgram installed, so the commands land in open_at_command
  // and p.calls stays empty.
  it::set_command_proc([&](int32_t cmd, it::Window, int32_t, int32_t) {
    open_at_command.push_back(it::window_exists(box));
    if (cmd == 101) it::change_item_text(d[0], "Info " + A_ring);
    return it::kit_knows_command(cmd) ? 0 : 1;
  });
  EXPECT_TRUE(it::window_exists(box));
  p.close_asked = 1;  // the close procedure accepts at once
  // The click on OK comes between two commands, so the box is open at 101 and gone at exit, giving
  // true, then false.
  it::play_script("menu 101\nclick 2\nmenu 16385\n");
  it::run_loop();
  EXPECT_EQ(open_at_command, (std::vector<bool>{true, false}));
  // Changing the text of an open box also updates the record, which can still be read once the box
  // is closed.
  EXPECT_EQ(d[0].label, "Info " + A_ring);
  EXPECT_FALSE(it::window_exists(box));
}

// --- boxes, choosers and text windows ----------------------------------------------------------

TEST_F(KitItems, BoxesAndChoosersAreLoggedAndAnsweredByTheScript) {
  // The ten answers are taken strictly in order, one for each call below. Adding or removing a
  // box, chooser or pop-up means changing this list at the same place.
  it::play_script(
      "answer 6\nanswer 1\nanswer 1 \"/data/Å.dat\"\nanswer 0\nanswer 255\nanswer -1\n"
      "answer 1 \"Courier New\" 12 bold italic\nanswer 0\nanswer 202\nanswer 0\n");
  EXPECT_EQ(it::message_box("Continue ?", "Tavimore message: ", 36), it::box_answer::yes);
  EXPECT_EQ(it::last_box_answer(), it::box_answer::yes);
  EXPECT_EQ(it::message_box("! No data on screen!", "TAVIMORE WARNING !", 48), it::box_answer::ok);
  // The string carries the proposed name in and the chosen one out. Cancelling, as in the save
  // chooser below, returns false and leaves it as it was.
  std::string path = "proposed.dat";
  const it::FileFilters filters = {{"Data files", "*.dat;*.xy"}, {"All files", "*.*"}};
  // Folders and names are the system's bytes both ways.
  EXPECT_TRUE(it::choose_open_file(path, "Select a file:", "/données", filters, it::file_must_exist));
  EXPECT_EQ(path, "/data/Å.dat");
  std::string kept = "kept.sup";
  EXPECT_FALSE(it::choose_save_file(kept, "Save as:", "", filters));
  EXPECT_EQ(kept, "kept.sup");
  EXPECT_EQ(it::choose_colour("Select color for excluded regions:"), 255);
  // Any colour from 0 up is a valid choice, 0 being black, so a cancelled chooser is told by a
  // negative result.
  EXPECT_LT(it::choose_colour("Background"), 0);
  // The angle is not part of the dialog: the program passes 90 and finds it in the font it gets
  // back. A cancelled font chooser returns 0, which is never a font here.
  const int32_t font = it::choose_font("Font", 90);
  ASSERT_NE(font, 0);
  const it::FontData f = it::font_data(font);
  EXPECT_EQ(f.face, "Courier New");
  EXPECT_EQ(f.points, 12);
  EXPECT_EQ(f.style, it::font_style::bold | it::font_style::italic);
  EXPECT_EQ(f.angle, 90);
  EXPECT_EQ(it::choose_font("Font"), 0);
  it::Menu pop(2);
  it::set_menu_entry(pop[0], "Zoom", "", 201);
  it::set_menu_entry(pop[1], "Focus", "", 202);
  // With this flag the choice is returned and not sent to the command callback; 0 means that the
  // menu was dismissed.
  EXPECT_EQ(it::popup_menu(pop, 40, 30, it::popup_returns_command), 202);
  EXPECT_EQ(it::popup_menu(pop, 40, 30, it::popup_returns_command), 0);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(log_of("box"), (std::vector<std::string>{"Tavimore message:  | Continue ? | style 36",
                                                    "TAVIMORE WARNING ! | ! No data on screen! | style 48"}));
  // The dir part is logged only when a start folder was given, so the save chooser's entry goes
  // straight from its flags to the proposed name.
  EXPECT_EQ(log_of("file"),
            (std::vector<std::string>{"Select a file: | Data files|*.dat;*.xy|All files|*.*| | 4096 | dir /données | proposed.dat",
                                      "Save as: | Data files|*.dat;*.xy|All files|*.*| | 0 | kept.sup"}));
  EXPECT_EQ(log_of("colour"), (std::vector<std::string>{"Select color for excluded regions:", "Background"}));
  EXPECT_EQ(log_of("popup"), (std::vector<std::string>{"40,30 | 256", "40,30 | 256"}));

  // A box without its answer fails at once.
  it::play_script("click 1\n");
  // The waiting box needs an answer and finds a click, so it stops the program and does not skip
  // ahead in the script.
  EXPECT_THROW(it::message_box("x", "y", 0), fio::ProgramStop);
}

// A program started with its command line plays the script file KIT_SCRIPT names, so a run
// through the executable answers its boxes; started without one (in-process tests) it does not.
TEST_F(KitItems, StartWithTheCommandLinePlaysTheScriptOfKitScript) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kit_items_script_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "steps.txt") << "answer 6\n";
  // argv takes pointers to writable characters, so the name is an array and not a literal, and the
  // list ends with a null pointer.
  char name[] = "tavimore";
  char* argv[] = {name, nullptr};
  ::setenv("KIT_SCRIPT", (dir / "steps.txt").c_str(), 1);
  // The fixture has already started the facade without a command line, so it is finished first.
  // The variable is set during the plain start too, which shows that the command line makes the
  // difference.
  it::finish();
  it::start();
  EXPECT_FALSE(kit::qt::Backend::instance().scripted());
  it::finish();
  it::start(1, argv);
  EXPECT_EQ(it::message_box("Continue ?", "Tavimore message: ", 36), it::box_answer::yes);
  EXPECT_TRUE(it::script_finished());
  // The file holds a single answer, so the second box finds the script used up and stops the run.
  EXPECT_THROW(it::message_box("Again ?", "Tavimore message: ", 36), fio::ProgramStop);
  it::finish();
  ::setenv("KIT_SCRIPT", (dir / "missing.txt").c_str(), 1);
  // A script that is named but cannot be found stops the program at once, during start, and not at
  // the first box.
  EXPECT_THROW(it::start(1, argv), fio::ProgramStop);
  ::unsetenv("KIT_SCRIPT");
  // The variable is removed beforehand, since it belongs to the whole process and tests that run
  // later would see it.
  fs::remove_all(dir);
}

// An unattended run stops at a box with status 1 instead of waiting; a script still answers.
TEST_F(KitItems, AnUnattendedRunStopsAtABox) {
  it::set_unattended(true);
  try {
    it::message_box("! Erroneous Tavimore format number !", "Tavimore message: ");
    // FAIL is reached only if the box returns. The exception type and its status are both checked,
    // as a stop with another status would mean a different ending.
    FAIL() << "the box waited";
  } catch (const fio::ProgramStop& stop) {
    EXPECT_EQ(stop.status(), 1);
  }
  // The run is still unattended here; a script with an answer takes precedence over the stop.
  it::play_script("answer 1\n");
  EXPECT_EQ(it::message_box("Continue ?", "Tavimore message: ", 36), 1);
  it::finish();
  it::start();
  // The setting does not outlast finish(), so it cannot leak into the next start in the same
  // process.
  EXPECT_FALSE(it::unattended());
}

TEST_F(KitItems, TextWindowsShowAndTakeLinesAndForgetAUserClose) {
  const int32_t courier = it::make_font("courier", 8);
  // Turning makes a new font and leaves the first as it was: same face, angle 45 against 0.
  const int32_t turned = it::turned_font(courier, 45);
  EXPECT_EQ(it::font_data(turned).face, "courier");
  EXPECT_EQ(it::font_data(turned).angle, 45);
  EXPECT_EQ(it::font_data(courier).angle, 0);
  it::Window w = it::open_text_window("Log file:", 0.55, 0.05, 0.4, 0.35, it::text_window_style, courier,
                                      it::load_icon("tavimore_icon"));
  // Text windows are numbered in the order they open, so this one is the 2 in the script's "close
  // 2".
  it::Window pop = it::open_text_window("Peaks", 0.75, 0.0, 0.25, 0.3,
                                        it::text_window_style | it::owner_popup_style);
  EXPECT_TRUE(it::window_exists(w));
  EXPECT_FALSE(it::window_exists(0));
  for (int i = 1; i <= 40; ++i) it::append_line(w, " line " + std::to_string(i));
  it::append_line(w, "");
  it::append_line(w, "2theta (" + degree + ")");
  it::scroll_to_line(w, 3);
  it::bring_to_front(w);
  it::flash_window(w);
  // The answer is for read_line and the close for the loop further down. The line is typed as
  // UTF-8 and returned in Windows-1252, so Å arrives as the byte C5.
  it::play_script("answer \"Å 12\"\nclose 2\n");
  std::string line;
  ASSERT_TRUE(it::read_line(w, line));
  EXPECT_EQ(line, A_ring + " 12");
  const std::string text = it::text_window_contents(w);
  // Each of the first two lines takes 8 characters with its leading blank and newline, hence 16.
  EXPECT_EQ(text.substr(0, 16), " line 1\n line 2\n");
  // The empty line shows up as two newlines in a row, and the line the user typed is kept after
  // the last appended one.
  EXPECT_NE(text.find("\n\n2theta (" + degree + ")\n" + A_ring + " 12"), std::string::npos);
  // The loop ends with the pop-up it was given, while the log window stays open and usable.
  it::run_loop(pop);  // the user closes the pop-up
  EXPECT_FALSE(it::window_exists(pop));
  EXPECT_TRUE(it::window_exists(w));
  it::destroy_window(w);
  EXPECT_FALSE(it::window_exists(w));
  // The log holds UTF-8, unlike the line handed to the program, so Å is written here as it is.
  EXPECT_EQ(log_of("line"), (std::vector<std::string>{"Log file: | Å 12"}));
  EXPECT_EQ(log_of("window"), (std::vector<std::string>{"open Log file:", "open Peaks", "flash Log file:",
                                                       "close Peaks", "close Log file:"}));
}

TEST(KitItemsText, CaseAndWesternBytes) {
  std::string s = "ABC xyz " + A_ring + "Z";
  // Only the letters A to Z change case. The byte C5 keeps its value both ways, although
  // Windows-1252 has a small å.
  it::lower_case(s);
  EXPECT_EQ(s, "abc xyz " + A_ring + "z");
  it::upper_case(s);
  EXPECT_EQ(s, "ABC XYZ " + A_ring + "Z");
  // In Windows-1252 the byte 80 is the euro sign. Going back, λ has no place in that set and
  // becomes a question mark.
  EXPECT_EQ(it::to_utf8(A_ring + degree + "\x80"), "Å°€");
  EXPECT_EQ(it::from_utf8("Å°€λ"), A_ring + degree + "\x80?");
  // The byte 81 stands for no character in Windows-1252, so it is lost as a question mark, while
  // 9F survives the way to UTF-8 and back.
  EXPECT_EQ(it::from_utf8(it::to_utf8(std::string("\x81\x9F", 2))), "?\x9F");
}

TEST(KitItemsText, FileNamesInTheSystemsBytesAreShownAsTheyAre) {
  // Whole, valid UTF-8 sequences are kept, and every other byte is read as Windows-1252. In F4 90
  // 80 80 the code would be too large, so the bytes are taken singly: ô, a question mark as 90 has
  // no character, and two euro signs.
  const struct {
    std::string text, shown;
  } cases[] = {
      {"ERROR in file /Données_é/v1.2/λ.pcr (2" + degree + ")", "ERROR in file /Données_é/v1.2/λ.pcr (2°)"},
      {"\xE9t\xE9 " + A_ring + " \x80", "été Å €"},
      {"a\xC0\x80" "b", "aÀ€b"},                   // an overlong form is two Western bytes
      {"\xED\xA0\x80", "í\xC2\xA0€"},                // so is a surrogate
      {"\xF4\x90\x80\x80", "ô?€€"},                  // and a code beyond U+10FFFF
      {"x\xE2\x82", "xâ‚"},                          // and a sequence cut short
      {"\xF0\x9F\x98\x80 \xE2\x82\xAC", "\xF0\x9F\x98\x80 €"},  // four and three bytes kept
  };
  // A message can mix both encodings, as in the first row, where the path is UTF-8 and the degree
  // sign a single byte. The choice is made sequence by sequence, not once for the text.
  for (const auto& c : cases) EXPECT_EQ(it::mixed_to_utf8(c.text), c.shown) << c.text;
}

}  // namespace
