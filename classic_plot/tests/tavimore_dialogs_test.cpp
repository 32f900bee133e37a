// The plot dialogs run headless with the scripted dialog driver: the common order (defaults
// of emptied fields, reads that stop at the first failure, Cancel, built-once records, field
// texts, the allocation message), then each dialog's items, stored values, click_on_ok, log
// lines and redraw.
#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/processing/processing_dialogs.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using tvm_test::lines_of;
using tvm_test::Tavimore;
namespace it = kit::items;
namespace kind = it::item_kind;
using Lines = std::vector<std::string>;

// Fixture for headless runs of the dialogs. A test plays a script, calls the dialog, then done()
// checks that the steps were used up. Results are read from three places: the parameters in p, the
// dialog records in st, and what logged() and calls() return. The records outlive a call, so a
// second dialog in the same test may open with what the first one left.
class Dialogs : public Tavimore {
 protected:
  // The order matters. The base fixture comes first, then the records are reset, and the size
  // limits are set before allocate_arrays() because the arrays are dimensioned from them. A test
  // that needs more patterns raises MaxCourbes and allocates again, as the file selection tests do
  // with 80.
  void SetUp() override {
    Tavimore::SetUp();
    tvm::dialog_state().reset();
    p.MaxCourbes = 8, p.MaxPoints = 2000, p.MaxRefl = 30;
    tvm::allocate_arrays();
    p.log_file = true;
    p.log_file_name = dir.path("tavimore.log");
    p.eps = 1e-6f;
    // Cleared after the setup work, so that calls() starts empty and a test can compare it with a
    // full list such as one single "dessin()".
    tvm_test::clear_recorded_calls();
    it::play_script("");  // a box nobody answers fails the test at once
  }
  // The records are reached through a global accessor, so without this reset the items of a
  // built-once dialog, with their typed texts and ticks, would carry over into the next test. The
  // base fixture is taken down last, the reverse of SetUp.
  void TearDown() override {
    tvm::dialog_state().reset();
    Tavimore::TearDown();
  }
  // Plays the script for the next dialog(s); every step must be taken.
  static void script(const std::string& s) { it::play_script(s); }
  // Fails when steps are left over, which shows that a dialog closed early or did not open. It is
  // an EXPECT, so the test goes on and the checks after it still report their own values.
  static void done() { EXPECT_TRUE(it::script_finished()); }
  // Takes the log from the text window and drops lines made of one blank, so indices and counts in
  // the tests refer to lines with text. When the window does not exist the result is empty, which
  // lets a test ask for the log before anything was written.
  Lines logged() const {
    Lines out;
    if (!it::window_exists(p.log_file_window)) return out;
    for (const std::string& l : lines_of(it::text_window_contents(p.log_file_window)))
      if (l != " ") out.push_back(l);
    return out;
  }
  static Lines calls() { return tvm_test::recorded_calls(); }
  // The title of the last box opened.
  static std::string last_opened() {
    // The "dialog" log holds both openings and closings, in order. Walking it backwards and
    // testing for the prefix "open " skips the closing entry of the last box, so the result is for
    // example "open .UXD data:" even after that box was closed.
    const Lines l = it::log().of("dialog");
    for (auto i = l.rbegin(); i != l.rend(); ++i)
      if (i->rfind("open ", 0) == 0) return *i;
    return "";
  }
  // Makes patterns 1 to n loaded and displayed, named file1.dat, file2.dat and so on. The arrays
  // count from 1. X and Y are not written, so a test that needs coordinates fills them itself, and
  // n must fit the MaxCourbes used at the last allocation.
  void load(int32_t n, int32_t points = 10) {
    p.Npat = n;
    p.nb_pattern_to_plot = n;
    for (int32_t k = 1; k <= n; ++k) {
      p.trace_pattern(k) = true;
      p.nombre_de_points(k) = points;
      p.data_file(k).name = "file" + std::to_string(k) + ".dat";
    }
  }
  // A refinement profile's observed and calculated curves at xs, the difference and the tic
  // rows still empty (one tic a point); Npat unchanged.
  void profile_curves(const std::vector<float>& xs, const std::vector<float>& obs, float calc) {
    // Slot 1 takes the observed values, slot 2 the constant calc, slots 3 and 4 zeros. The value
    // obs[i] is read for every index of xs, so obs must be at least as long as xs.
    for (int32_t n = 1; n <= 4; ++n) {
      p.nombre_de_points(n) = static_cast<int32_t>(xs.size());
      for (std::size_t i = 0; i < xs.size(); ++i) {
        const int32_t j = static_cast<int32_t>(i) + 1;
        p.X(j, n) = xs[i];
        p.Y(j, n) = n == 1 ? obs[i] : n == 2 ? calc : 0.0f;
      }
    }
  }
  // The items' kinds, texts or labels and positions, one line each.
  static Lines layout(const it::DialogItems& items) {
    // Gives one comparable string an item. A label of kind 20 at 10,10 and 100 wide with an empty
    // text reads "20 Xmin (10) :| @10,10 w100"; a field of kind 15 has its text after the bar
    // instead. Heights, ticks and numbers are not part of the string.
    Lines out;
    for (const auto& i : items)
      out.push_back(std::to_string(i.kind) + " " + i.label + "|" + i.text + " @" + std::to_string(i.x) + "," +
                    std::to_string(i.y) + " w" + std::to_string(i.width));
    return out;
  }

  // These are references to the program's own objects, so a value stored by a dialog is seen here
  // at once, and a value set here is what the next dialog reads.
  tvm::Tavimore_params& p = tvm::tavimore_params();
  tvm::Dialog_state& st = tvm::dialog_state();
  murv_test::ScratchDir dir{"tvm_dialogs"};
};

// --- the common order ------------------------------------------------------------------

TEST_F(Dialogs, EmptiedFieldsReadTheirDefaultAndABadFieldStopsTheReads) {
  // The reference line: an emptied field reads "0.0", inside the range -5..5.
  p.first_y = -5, p.last_y = 5, p.Y_line_value = 3;
  // Script steps number the items from 1, while the record vectors count from 0: item 2 is
  // st.xy_line[1]. Here the field is emptied, the box that asks for the line is ticked, and item 4
  // is OK.
  script("type 2 \"\"\ncheck 3 1\nclick 4\n");
  tvm::select_xy_line_value("Y");
  done();
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_EQ(p.Y_line_value, 0.0f);
  EXPECT_TRUE(p.draw_horiz_line);

  // Focus: a good first field stays stored when the second does not read; no log, no redraw.
  p.Xmini = 0, p.Xmaxi = 100;
  // The log length is taken before the failing run because the reference line dialog may have
  // written lines of its own; only the difference counts.
  const std::size_t lines = logged().size();
  // Item 2 reads as 12 and is stored at once. Item 4 does not read, so the dialog ends with ier
  // set and click_on_ok false although OK was pressed, and zoom_Xmin is left at 12.
  script("type 2 \"12\"\ntype 4 \"abc\"\nclick 5\n");
  tvm::dialog_box_focus();
  done();
  EXPECT_EQ(p.zoom_Xmin, 12.0f);
  EXPECT_FALSE(p.click_on_ok);
  EXPECT_NE(p.ier, 0);
  EXPECT_EQ(logged().size(), lines);
  // The recorder was not cleared since SetUp, so this covers the accepted reference line dialog
  // above as well: it records no redraw either.
  EXPECT_TRUE(calls().empty());

  // Free-format reads: the first value of the line, blanks and commas between values.
  tvm::dlg::DialogItem f = tvm::dlg::field("");
  float x = 7;
  int32_t n = 7;
  // An integer field is stricter than a real one. "5.5" is refused, not cut to 5, and so is "0.0",
  // the text that an emptied real field stands for.
  for (const char* text : {"5.5", "0.0", "x", ""}) {
    f.text = text;
    EXPECT_FALSE(tvm::dlg::read_integer(f, n)) << text;
  }
  // The leading blank is skipped and the comma ends the first value, so both readers give 4 and
  // the 9 is ignored.
  f.text = " 4, 9";
  EXPECT_TRUE(tvm::dlg::read_integer(f, n));
  EXPECT_TRUE(tvm::dlg::read_real(f, x));
  EXPECT_EQ(n, 4);
  EXPECT_EQ(x, 4.0f);
}

TEST_F(Dialogs, CancelChangesNothingAndBuiltOnceDialogsShowWhatWasLeft) {
  // The dialog works on largeur_tmp. Both values start at 0.7, so a cancelled 0.5 that was stored
  // all the same would show in the check below.
  p.cadre.largeur = 0.7f, p.cadre.largeur_tmp = 0.7f;
  script("type 2 \"0.5\"\nclick 4\n");
  tvm::dialog_box_frame_width();
  done();
  EXPECT_FALSE(p.click_on_ok);
  EXPECT_EQ(p.cadre.largeur_tmp, 0.7f);

  // The grid boxes: ticked and cancelled, then shown ticked although grille_X is false.
  script("check 1 1\nclick 4\n");
  tvm::dialog_box_grille();
  ASSERT_EQ(st.grille.size(), 4u);
  EXPECT_FALSE(p.grille_X);
  // The script only presses OK and ticks nothing. That grille_X becomes true afterwards shows that
  // the tick of the cancelled run was still in the records and was taken from there.
  script("click 3\n");
  tvm::dialog_box_grille();
  done();
  EXPECT_TRUE(p.grille_X);
  EXPECT_FALSE(p.grille_Y);
  // Three dialogs have run by now: two cancelled and one accepted. The single entry belongs to the
  // accepted grid dialog, so Cancel does not redraw.
  EXPECT_EQ(calls(), Lines{"dessin()"});

  // The single-box reflection dialog the same way, with its label kept.
  p.write_position = true;
  script("check 1 0\nclick 3\n");
  tvm::reflexion_text_dialog_box1();
  // The flag changes after the records were built. The second opening meets another state, yet
  // both the label and the unticked box are those of the first call.
  p.reflexion_file = true;
  script("click 2\n");
  tvm::reflexion_text_dialog_box1();
  done();
  EXPECT_EQ(st.reflexion1[0].label, "Write reflexions position");
  EXPECT_EQ(st.reflexion1[0].number, 0);
  EXPECT_FALSE(p.indices_hkl.write);  // the comments flag took the box's state
}

TEST_F(Dialogs, TheHelpSectionIsShownFirstWhenAsked) {
  // The guide is looked up as docs/tavimore.ins under tavimore_path_name, so the scratch directory
  // stands in for the installation directory.
  std::filesystem::create_directories(dir.path("docs"));
  dir.file("docs/tavimore.ins", "Focus\n  Plot extrema\n X from Xmin to Xmax\n Graduations\n steps\n");
  p.tavimore_path_name = dir.dir().string();
  it::DialogItems items;
  // The dialog is given its item vector and a function that fills it. This one makes a single OK
  // button, which is why "click 1" ends it.
  tvm::dlg::Dialog d{items, [](it::DialogItems& i) { i = {it::item(kind::ok, "")}; }, "help", 100};
  d.help_heading = "Plot extrema", d.help_next = "Graduations";
  script("click 1\n");
  tvm::dlg::open_dialog(d);
  EXPECT_EQ(p.Tavimore_ins_window, 0);  // help off: no guide window
  p.help_files = true;
  script("click 1\n");
  tvm::dlg::open_dialog(d);
  done();
  ASSERT_TRUE(it::window_exists(p.Tavimore_ins_window));
  // The section starts with the heading line itself and stops before the line that holds
  // help_next. "Focus" above it and "Graduations" below it are left out, leading blanks are kept,
  // and no newline follows the last line.
  EXPECT_EQ(it::text_window_contents(p.Tavimore_ins_window), "  Plot extrema\n X from Xmin to Xmax");
}

TEST_F(Dialogs, FieldTextsComeFromTheValueFormatter) {
  p.Xmini = 10, p.Xmaxi = 52.25f, p.zoom_Xmin = 12.5f, p.zoom_Xmax = 40;
  script("click 6\n");
  tvm::dialog_box_focus();
  done();
  // The labels give the data limits and the fields the current zoom: Xmaxi 52.25 stands in the
  // label while zoom_Xmax 40 stands in the field. The formatter drops trailing zeros, so 10.0 is
  // shown as "10" and 12.5 as "12.5".
  EXPECT_EQ(layout(st.focus), (Lines{"20 Xmin (10) :| @10,10 w100", "15 |12.5 @100,10 w50",
                                     "20 Xmax (52.25) :| @10,21 w100", "15 |40 @100,21 w50", "1 | @66,43 w30",
                                     "2 | @133,43 w30"}));
  EXPECT_FALSE(p.focus);
  EXPECT_TRUE(calls().empty());
}

TEST_F(Dialogs, AFailedItemAllocationIsReported) {
  // With two phases the dialog needs 1 + 4 * 2 + 2 = 11 items. click_on_ok starts true so that the
  // check at the end can show that the failure leaves it as it was.
  p.NPHASE = 2, p.nb_item = 11, p.click_on_ok = true;
  tvm::fail_allocation_of("dialog_item");
  script("answer 1\n");
  tvm::reflexion_text_dialog_box3();
  done();
  // The whole list is compared, so the allocation message has to be the one box shown; the
  // script's "answer 1" closes it.
  EXPECT_EQ(boxes(), Lines{"Tavimore message:  |  >> Allocation problem: dialog_item ! | style 0"});
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_TRUE(calls().empty());
}

// --- styles, widths, scope, colours, markers -------------------------------------------

TEST_F(Dialogs, StylesAndWidthsGoToTheRecordOfTheArrayRule) {
  // Five patterns with a refinement profile span both arrays: slots 1 to 4 take their style from
  // PRF_pattern, slot 5 from pattern. Both arrays start at style 1, so a write to the wrong one
  // shows up.
  load(5);
  p.prof_fit_type.Korvalin = true;
  p.same_for_all = true;
  for (int32_t k = 1; k <= 5; ++k) p.PRF_pattern(k).style = 1, p.pattern(k).style = 1;
  p.trace_pattern(3) = false;
  script("click 9\n");
  // This run is cancelled and only looks at the preset. The index in st.style is the style plus
  // one: style 1 ticks index 2, and the click on item 5, index 4, in the next run gives style 3.
  tvm::dialog_box_select_style(1);
  EXPECT_EQ(st.style[2].number, 1);  // the first pattern's style preset
  EXPECT_FALSE(p.modif_pattern_style);
  script("click 5\nclick 8\n");  // "Dotted line"
  tvm::dialog_box_select_style(1);
  done();
  EXPECT_TRUE(p.modif_pattern_style);
  for (int32_t k : {1, 2, 4}) EXPECT_EQ(p.PRF_pattern(k).style, 3) << k;
  EXPECT_EQ(p.PRF_pattern(3).style, 1);  // hidden
  EXPECT_EQ(p.pattern(5).style, 3);
  // Slot 1 was changed in PRF_pattern, so the ordinary record with the same number has to keep its
  // old style.
  EXPECT_EQ(p.pattern(1).style, 1);
  EXPECT_EQ(logged().at(0), "          1 file1.dat                Dotted line");
  // Five lines for five loaded patterns: the hidden pattern 3 is listed too, although its style
  // was left alone.
  EXPECT_EQ(logged().size(), 5u);

  // The pen width opens at 1 whatever the width; one pattern's own record.
  p.same_for_all = false;
  p.pattern(5).pen_width = 4;
  script("type 2 \"3\"\nclick 3\n");
  tvm::dialog_box_select_pen_width(5);
  done();
  EXPECT_EQ(st.pen_width[1].text, "3");
  EXPECT_EQ(p.pattern(5).pen_width, 3);
  script("click 4\n");
  tvm::dialog_box_select_pen_width(5);
  // The record now holds 3, as stored by the previous run, but the field opens at "1" again.
  // Accepting the box without typing would therefore set the width to 1.
  EXPECT_EQ(st.pen_width[1].text, "1");
  EXPECT_FALSE(p.modif_pattern_pen_width);
  p.same_for_all = true;
  script("type 2 \"2\"\nclick 3\n");
  tvm::dialog_box_select_pen_width(1);
  EXPECT_EQ(p.PRF_pattern(1).pen_width, 2);
  // Pattern 3 is still hidden from the style part of the test, so the width given to all patterns
  // passes it by and its 0 stays.
  EXPECT_EQ(p.PRF_pattern(3).pen_width, 0);
  EXPECT_EQ(p.common_pen_width, 2);
}

TEST_F(Dialogs, SameForAllAsksWithTextsOf32Characters) {
  // The first two entries of texts are the button labels and the third is the box title. The field
  // same is the value expected in same_for_all after OK.
  struct Case {
    const char* name;
    const char* script;
    Lines texts;
    bool same;
  };
  // The labels are cut at 32 characters. "same conversion constant for all files" loses " files",
  // and "one file, one conversion constant" has 33 characters and loses its last letter.
  const Case cases[] = {
      {"color", "click 3\n", {"same color for all files", "one file, one color", "Select color"}, true},
      {"color", "click 2\nclick 3\n", {"same color for all files", "one file, one color", "Select color"}, false},
      {"conversion constant",
       "click 3\n",
       {"same conversion constant for all", "one file, one conversion constan", "Select conversion constant"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Starts from the opposite of the expected answer, so a dialog that stores nothing fails. It
    // also shows the preset: with false before and a plain OK the result is true, so the first
    // button is ticked whatever the flag was.
    p.same_for_all = !c.same;
    script(c.script);
    tvm::dialog_box_same_for_all(c.name);
    done();
    EXPECT_TRUE(p.click_on_ok);
    EXPECT_EQ(p.same_for_all, c.same);
    EXPECT_EQ((Lines{st.same_for_all[0].label, st.same_for_all[1].label}), (Lines{c.texts[0], c.texts[1]}));
    EXPECT_NE(it::log().of("dialog").back().find(c.texts[2] + " |"), std::string::npos) << it::log().of("dialog").back();
  }
  p.same_for_all = true;
  script("click 4\n");
  tvm::dialog_box_same_for_all("marker");
  EXPECT_FALSE(p.click_on_ok);
  EXPECT_TRUE(p.same_for_all);
}

TEST_F(Dialogs, ColoursOneByOneSkipACancelledPattern) {
  load(3);
  // One colour box a pattern, in order. The answer -1 stands for a cancelled box: pattern 2 keeps
  // its 0 and the loop goes on to pattern 3, whose colour is then left in selected_color.
  script("answer 255\nanswer -1\nanswer 65280\n");
  tvm::change_pattern_color();
  done();
  EXPECT_TRUE(p.modif_pattern_color);
  EXPECT_EQ(p.pattern(1).color, 255);
  EXPECT_EQ(p.pattern(2).color, 0);
  EXPECT_EQ(p.pattern(3).color, 65280);
  EXPECT_EQ(p.selected_color, 65280);

  // A refinement profile: the profile slots only; all at once: every shown pattern.
  load(6);
  p.file_type.RIETVELD = true;
  p.prof_fit_type.Korvalin = true;
  script("answer 1\nanswer 1\nanswer 1\nanswer 1\nanswer 1\nanswer 1\n");
  tvm::change_pattern_color();
  EXPECT_EQ(p.PRF_pattern(4).color, 1);
  // Patterns 5 and 6 lie beyond the four profile slots and keep 0 when the colours are asked one
  // by one. With same_for_all set below, one answer reaches slot 1 and pattern 6 alike.
  EXPECT_EQ(p.pattern(5).color, 0);
  EXPECT_EQ(p.pattern(6).color, 0);
  p.same_for_all = true;
  script("answer 7\n");
  tvm::change_pattern_color();
  done();
  EXPECT_EQ(p.PRF_pattern(1).color, 7);
  EXPECT_EQ(p.pattern(6).color, 7);
}

TEST_F(Dialogs, MarkersStoreTypeAndSizeAndLogEveryPattern) {
  load(2);
  // With two patterns loaded and sup set, slot 3 holds the calculated pattern. It has to be marked
  // as displayed and named here because load(2) fills slots 1 and 2 only.
  p.sup = true;
  p.trace_pattern(3) = true;
  p.data_file(3).name = "sum";
  p.pattern(1) = {0, 4, 1.0f, 0, 1};
  script("click 13\n");
  tvm::dialog_box_select_marker(1);
  EXPECT_EQ(st.marker.size(), 13u);
  // The index in st.marker is the marker type: type 4 ticks index 4, and the click on item 7,
  // index 6, further down stores type 6.
  EXPECT_EQ(st.marker[4].number, 1);  // "Circle" preset
  EXPECT_EQ(st.marker[10].text, "1.0");
  EXPECT_TRUE(logged().empty());  // no change, no log
  script("click 7\ntype 11 \"2.5\"\nclick 12\n");
  tvm::dialog_box_select_marker(1);
  done();
  EXPECT_EQ(p.pattern(1).type, 6);
  EXPECT_EQ(p.pattern(1).size, 2.5f);
  // The log rounds the size to a whole number, so 2.5 appears as "3." while the pattern keeps 2.5.
  EXPECT_EQ(logged().at(0), "          1 file1.dat" + std::string(15, ' ') + "Square" + std::string(15, ' ') + "3.");

  // All patterns: the calculated pattern is listed, not changed.
  p.same_for_all = true;
  script("click 7\ntype 11 \"1.5\"\nclick 12\n");
  tvm::dialog_box_select_marker(1);
  EXPECT_EQ(p.pattern(2).type, 6);
  EXPECT_EQ(p.pattern(2).size, 1.5f);
  EXPECT_EQ(p.pattern(3).type, 0);
  // Two accepted runs with three lines each, the calculated pattern included; the cancelled
  // opening at the start added none.
  EXPECT_EQ(logged().size(), 6u);
  // Slot 3 has type 0 and size 0, so the column for the marker name stays blank and the size is
  // printed as "0.".
  EXPECT_EQ(logged().back(), "          3 sum" + std::string(21 + 16 + 3, ' ') + "  0.");
}

// --- plot options ----------------------------------------------------------------------

TEST_F(Dialogs, PlotOptionDialogs) {
  // Graduation numbers: both ticked at first, the redraw on OK; click_on_ok untouched.
  p.click_on_ok = true;
  // Item 2 is the Y box and item 3 is OK. The X box is not touched, so grad_X.write can only
  // become true through its preset tick.
  script("check 2 0\nclick 3\n");
  tvm::dialog_box_write_grad();
  EXPECT_TRUE(p.grad_X.write);
  EXPECT_FALSE(p.grad_Y.write);
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_EQ(calls(), Lines{"dessin()"});

  // Orientation: closed without OK keeps the orientation; the PostScript file is still made.
  load(1);
  p.orientation_paysage = true;
  script("click 2\nclick 3\n");
  tvm::orientation_box();
  EXPECT_FALSE(p.orientation_paysage);
  tvm_test::clear_recorded_calls();
  // The menus have to be defined before rw_control() can carry out a menu command by its number.
  tvm::menu_definition();
  script("close\nanswer 0\n");  // the file chooser that follows cancelled
  tvm::rw_control(132, 0, 0, 0);  // "export as PostScript file"
  done();
  EXPECT_FALSE(p.orientation_paysage);
  // An ASSERT, because back() on an empty list in the next line would be undefined. The comparison
  // there takes the first 46 characters, the exact length of the expected title, and ignores what
  // the log adds after it.
  ASSERT_FALSE(it::log().of("file").empty());
  EXPECT_EQ(it::log().of("file").back().substr(0, 46), "Select a file name to save as PostScript file:");
}

TEST_F(Dialogs, TheThreeDStepFollowsThePointCount) {
  struct Case {
    const char* typed;
    int32_t step;
    bool lines;
  };
  load(1, 1024);
  // The largest step is the number of points less one, 1023 here, so 2000 is brought down to it. A
  // step of 0 is accepted too and switches the 3D lines off; 12 is stored as typed.
  for (const Case& c : {Case{"2000", 1023, true}, Case{"0", 0, false}, Case{"12", 12, true}}) {
    SCOPED_TRACE(c.typed);
    script(std::string("type 1 \"") + c.typed + "\"\nclick 2\n");
    tvm::dialog_box_3dlines_step();
    done();
    EXPECT_TRUE(p.click_on_ok);
    EXPECT_EQ(p.lines3D_step, c.step);
    EXPECT_EQ(p.lines_3d, c.lines);
  }
  // Built once: the text typed in a cancelled run is shown again, not the step.
  script("type 1 \"40\"\nclick 3\n");
  tvm::dialog_box_3dlines_step();
  p.lines3D_step = 7;
  script("click 3\n");
  tvm::dialog_box_3dlines_step();
  done();
  // The step was set to 7 between the two runs, yet the field shows the cancelled "40". Pressing
  // OK at this point would therefore store 40, not the current step.
  EXPECT_EQ(st.lines3d[0].text, "40");
  EXPECT_EQ(p.lines3D_step, 7);
  EXPECT_NE(it::log().of("dialog").back().find("Enter the step to plot 3D lines (1-  1023): "), std::string::npos)
      << it::log().of("dialog").back();
}

TEST_F(Dialogs, AReferenceLineOutsideTheRangeIsStoredButNotAccepted) {
  p.first_y = 0, p.last_y = 1000;
  script("type 2 \"1500\"\ncheck 3 1\nclick 4\n");
  tvm::select_xy_line_value("Y");
  done();
  // The value is stored before it is compared with the range 0 to 1000. The refusal shows only in
  // the two flags: the tick for the line is not honoured and click_on_ok stays false.
  EXPECT_EQ(p.Y_line_value, 1500.0f);
  EXPECT_FALSE(p.draw_horiz_line);
  EXPECT_FALSE(p.click_on_ok);
  EXPECT_EQ(st.xy_line[0].label, "Enter Y value (0 - 1000) :");
  p.first_X = -123.5f, p.last_X = 98765.5f;
  script("click 5\n");
  tvm::select_xy_line_value("X");
  // Labels hold 32 characters. This text fills them exactly, so the " :" that ends the shorter Y
  // label no longer fits.
  EXPECT_EQ(st.xy_line[0].label, "Enter X value (-123.5 - 98765.5)");
  EXPECT_EQ(st.xy_line[2].label, "Draw vertical line");
}

// --- ranges ----------------------------------------------------------------------------

TEST_F(Dialogs, FocusAndZoom) {
  p.Xmini = 10, p.Xmaxi = 90, p.Ymini = -1, p.Ymaxi = 500;
  // One pattern drawn, X = 10, 20, ..., 100 and Y = 1, 4, ..., 100: the focus takes its Y
  // window from the points strictly inside the X window.
  load(1);
  // Y is the square of the point number, so the Y window tells which points were counted. For the
  // range 10 to 90 the points strictly inside are numbers 2 to 8, hence 4 to 64.
  for (int32_t i = 1; i <= 10; ++i) p.X(i, 1) = 10.0f * float(i), p.Y(i, 1) = float(i * i);
  p.first_file = p.last_file = p.step_file = 1;
  // Both fields emptied: 0.0 and 0.0, then kept in the data by test_min_max.
  script("type 2 \"\"\ntype 4 \"\"\nclick 5\n");
  tvm::dialog_box_focus();
  EXPECT_TRUE(p.focus);
  EXPECT_EQ(p.zoom_Xmin, 10.0f);
  EXPECT_EQ(p.zoom_Xmax, 90.0f);
  EXPECT_EQ(p.zoom_Ymin, 4.0f);
  EXPECT_EQ(p.zoom_Ymax, 64.0f);
  EXPECT_EQ(calls(), Lines{"dessin()"});
  // Typed upside down: stored in order; a refinement profile places its difference line
  // below the curves inside the new range first (the point at 70 left out).
  tvm_test::clear_recorded_calls();
  p.prof_fit_type.Korvalin = true;
  // Inside 20 to 60 lie the observed values 10, 20 and 40. The 1000 at X = 70 would stretch both
  // the Y window and the offset of the difference line if it were counted.
  profile_curves({30, 40, 50, 70}, {10, 20, 40, 1000}, 10);
  script("type 2 \"60\"\ntype 4 \"20\"\nclick 5\n");
  tvm::dialog_box_focus();
  done();
  EXPECT_EQ(p.zoom_Xmin, 20.0f);
  EXPECT_EQ(p.zoom_Xmax, 60.0f);
  EXPECT_FLOAT_EQ(p.decalage_difference, 4.0f);  // 10 - 0.2 * (40 - 10)
  // The difference curve is observed minus calculated plus the offset 4: 10 - 10 + 4 = 4, 40 - 10
  // + 4 = 34 and 1000 - 10 + 4 = 994. The point outside the range has no say in the offset but is
  // moved along with the rest.
  EXPECT_EQ((std::vector<float>{p.Y(1, 3), p.Y(3, 3), p.Y(4, 3)}), (std::vector<float>{4, 34, 994}));
  EXPECT_EQ(p.zoom_Ymin, 10.0f);  // the observed points inside the range
  EXPECT_EQ(p.zoom_Ymax, 40.0f);
  EXPECT_EQ(calls(), Lines{"dessin()"});
  EXPECT_EQ(logged().back(), "                  X:   20.0000   60.0000");

  // The older zoom shows the data extremes, not the plot window.
  tvm_test::clear_recorded_calls();
  script("type 6 \"5\"\nclick 9\n");
  // Xmini, Xmaxi and Ymaxi still hold 10, 90 and 500. The fields show 30, 70 and 1000 instead, the
  // extremes of the curves filled in above. Item 6 is the lower Y limit.
  tvm::dialog_box_zoom();
  done();
  EXPECT_EQ((Lines{st.zoom[1].text, st.zoom[3].text, st.zoom[7].text}), (Lines{"30", "70", "1000"}));
  EXPECT_TRUE(p.zoom);
  EXPECT_EQ(p.zoom_Ymin, 5.0f);
  EXPECT_EQ(calls(), Lines{"dessin()"});
  EXPECT_EQ(logged().back(), "                 Y:    5.0000 1000.0000");
  script("click 10\n");
  tvm::dialog_box_zoom();
  // Cancel does more than leave the values alone here: the zoom accepted just before is switched
  // off.
  EXPECT_FALSE(p.zoom);
}

// --- frame and decorations -------------------------------------------------------------

TEST_F(Dialogs, FrameWidthAcceptsOnlyItsRange) {
  struct Case {
    const char* typed;
    float stored;
    bool ok;
  };
  // The rows depend on each other, since a refused value leaves the one before it. 0.81 is above
  // the range and keeps 0.8, 0.1 is below it and keeps 0.2. Both still count as OK; only the
  // unreadable "wide" makes click_on_ok false.
  for (const Case& c : {Case{"0.8", 0.8f, true}, Case{"0.81", 0.8f, true}, Case{"0.2", 0.2f, true},
                        Case{"0.1", 0.2f, true}, Case{"wide", 0.2f, false}}) {
    SCOPED_TRACE(c.typed);
    script(std::string("type 2 \"") + c.typed + "\"\nclick 3\n");
    tvm::dialog_box_frame_width();
    done();
    EXPECT_EQ(p.cadre.largeur_tmp, c.stored);
    EXPECT_EQ(p.click_on_ok, c.ok);
  }
  EXPECT_EQ(logged().back(), "     . frame width =  0.200");
  EXPECT_EQ(layout(st.frame_width).at(0), "20 Frame width [0.2-0.8]: | @10,10 w70");
}

TEST_F(Dialogs, FrameFeaturesFollowTheirBars) {
  p.frame_line_thickness = 2, p.minor_Y_tics.length = 9, p.X_line_down = true;
  std::vector<std::string> shown_labels;
  // Items 2 and 26 are scroll bars, and the label that shows a bar's value is the item right after
  // it, so the bars at index 1 and 25 write index 2 and 26. Item 32 is OK.
  script("spin 2 7\nspin 26 3\ncheck 28 0\ncheck 29 1\nclick 32\n");
  tvm::dialog_box_frame_features();
  done();
  EXPECT_EQ(st.frame_features.size(), 33u);
  EXPECT_EQ(layout(st.frame_features).at(1), "26 | @85,10 w50");
  EXPECT_EQ(layout(st.frame_features).at(26), "20    3 | @140,98 w20");
  EXPECT_EQ(st.frame_features[2].label, "   7 ");  // the callback wrote the label
  EXPECT_EQ(p.frame_line_thickness, 7);
  EXPECT_EQ(p.minor_Y_tics.length, 3);
  EXPECT_FALSE(p.X_line_down);
  EXPECT_TRUE(p.X_line_up);
  EXPECT_TRUE(p.click_on_ok);
  const Lines l = logged();
  // The size is asserted before l[1] and l[10] are read; a shorter log would be read out of
  // bounds.
  ASSERT_EQ(l.size(), 14u);
  EXPECT_EQ(l[1], "     Frame line thickness   :    7");
  EXPECT_EQ(l[10], "     Draw down  X line    : no");
  // Unlike the grid and graduation dialogs, an accepted run here stores and logs but does not
  // redraw by itself.
  EXPECT_TRUE(calls().empty());
}

TEST_F(Dialogs, TheScrollBarCallbackWritesTheLabelWhileTheBoxIsOpen) {
  it::DialogItems items{it::item(kind::scroll_bar, "", 85, 10, 50), tvm::dlg::label("0"), it::item(kind::ok, "")};
  items[0].bounded = true, items[0].upper = 10, items[0].step = 1;
  std::vector<std::string> shown;
  // The callback runs at each spin while the box is open. It reads the label through
  // shown_item_text(), which gives what the open box displays, so the test sees both intermediate
  // values and not just the last one.
  items[0].callback = [&](it::DialogItem&) {
    EXPECT_EQ(tvm::horiz_scroll_proc(items, 0), 1);
    shown.push_back(it::shown_item_text(items[1]));
    return 0;
  };
  script("spin 1 4\nspin 1 10\nclick 3\n");
  it::dialog_box(items, "bars");
  done();
  // The number is right-aligned in four places with a blank after it. The second spin goes to 10,
  // the upper bound of the bar.
  EXPECT_EQ(shown, (Lines{"   4 ", "  10 "}));
  EXPECT_EQ(items[0].number, 10);
}

TEST_F(Dialogs, GraduationsLogEvenOnCancel) {
  p.grad_X.nb = 4, p.grad_Y.nb = 6, p.X_tics_number = 2, p.Y_tics_number = 3;
  // Item 2 is the number of major X intervals and item 8 the minor ones. Zero major intervals
  // stands for automatic, so grad_auto_X turns true, while Y with its 6 intervals stays fixed.
  script("spin 2 0\nspin 8 5\nclick 13\n");
  tvm::dialog_box_graduations();
  EXPECT_TRUE(p.grad_auto_X);
  EXPECT_FALSE(p.grad_auto_Y);
  EXPECT_EQ(p.grad_X.nb, 0);
  EXPECT_EQ(p.X_tics_number, 5);
  EXPECT_EQ(calls(), Lines{"dessin()"});
  script("spin 5 9\nclick 14\n");
  tvm::dialog_box_graduations();
  done();
  EXPECT_EQ(st.graduations[1].number, 0);  // automatic opens at 0
  EXPECT_EQ(p.grad_Y.nb, 6);
  const Lines l = logged();
  // Two lines for each of the two runs, the cancelled one included. Its lines repeat the stored
  // numbers: the 9 set on the bar before Cancel appears nowhere.
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[2], "> Number of major X and Y intervals:   0  6");
  EXPECT_EQ(l[3], "> Number of minor X and Y intervals:   5  3");
}

TEST_F(Dialogs, LegendsAndTicRows) {
  p.legend_X.text = "2theta";
  script("type 2 \"\"\ntype 6 \"Quartz  \"\nclick 7\n");
  tvm::dialog_box_legende();
  EXPECT_TRUE(p.change_legende);
  // An emptied legend is held as blanks, not as a string of length zero: the first two characters
  // exist and are blank, while the trimmed length is 0.
  EXPECT_EQ(std::string(p.legend_X.text.view().substr(0, 2)), "  ");
  EXPECT_EQ(p.legend_X.text.len_trim(), 0u);
  EXPECT_EQ(p.legend_main.text.trimmed(), "Quartz");
  EXPECT_EQ(logged().back(), "          . main legend: Quartz");

  // A letter in "Tics interval:" keeps the first value and stops without a redraw.
  tvm_test::clear_recorded_calls();
  p.tics_space = {20, 1};
  // Fields are stored one after the other. The 15 is kept, "a" stops the reading, and the 2 in
  // item 6 is not reached, so prf_diff_shift stays 0.
  script("type 2 \"15\"\ntype 4 \"a\"\ntype 6 \"2\"\nclick 7\n");
  tvm::dialog_box_tics_positions();
  EXPECT_EQ(p.tics_space.shift, 15.0f);
  EXPECT_EQ(p.tics_space.interval, 1.0f);
  EXPECT_EQ(p.prf_diff_shift, 0.0f);
  EXPECT_TRUE(calls().empty());
  // Accepted: the tic rows move, phase 1 at the shift, phase 2 at interval * 2 below it.
  profile_curves({30, 40, 50}, {10, 20, 40}, 10);
  // Three reflections for the three points set above: the first two belong to phase 1, the third
  // to phase 2. Points 1 and 2 of curve 4 must therefore land at the same height.
  p.H_ref(1).i_phase = p.H_ref(2).i_phase = 1;
  p.H_ref(3).i_phase = 2;
  // Only the interval is typed. The shift of 15 stored by the failed run is still in force and
  // enters the heights below as 30 / 15 = 2, taken off the lowest observed value 10.
  script("type 4 \"3\"\nclick 7\n");
  tvm::dialog_box_tics_positions();
  done();
  EXPECT_EQ(p.tics_space.interval, 3.0f);
  EXPECT_EQ((std::vector<float>{p.Y(1, 4), p.Y(2, 4), p.Y(3, 4)}), (std::vector<float>{8, 8, -2}));  // 10 - 30 / 15
  EXPECT_EQ(calls(), (Lines{"dessin()"}));
  EXPECT_EQ(logged().at(logged().size() - 2), "                  Tics interval:                3.0000");
}

// --- extrema and graduations -----------------------------------------------------------

class Extrema : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    p.Xmini = 10, p.Xmaxi = 90, p.Ymini = 0, p.Ymaxi = 1000;
    // The user limits are set equal to the data limits, so a limit that a case leaves alone reads
    // back as 10, 90, 0 or 1000.
    p.user_zoom_xmin = 10, p.user_zoom_xmax = 90, p.user_zoom_ymin = 0, p.user_zoom_ymax = 1000;
    p.X_tics_number = 2, p.Y_tics_number = 2;
    // Every graduation automatic at opening.
    p.grad_auto_X = p.grad_auto_Y = true;
    p.auto_first_grad_X = p.auto_last_grad_X = p.auto_first_grad_Y = p.auto_last_grad_Y = true;
  }
  // Field and box item numbers (from 1) of the ten rows.
  static int32_t fld(int32_t row) { return 3 + 3 * row; }
  // Item 1 is the "Auto" heading, then each row takes three items: label, field and automatic box.
  // Row 2, the major X intervals, has its field at 9 and its box at 10. Rows 0 to 4 are Xmin,
  // Xmax, major intervals, first and last graduation of X; rows 5 to 9 are the same for Y. The
  // minor intervals follow as fields 33 and 35, then OK 36 and Cancel 37.
  static int32_t box(int32_t row) { return 4 + 3 * row; }
};

TEST_F(Extrema, TheDialogItems) {
  script("click 37\n");
  tvm::new_dialog_box_zoom();
  done();
  ASSERT_EQ(st.extrema.size(), 37u);
  const Lines l = layout(st.extrema);
  EXPECT_EQ(l[0], "20 Auto| @200,10 w0");
  EXPECT_EQ(l[1], "20 Xmin (10) :| @10,21 w120");
  EXPECT_EQ(l[2], "15 |10 @120,21 w50");
  EXPECT_EQ(l[3], "12 | @200,21 w10");
  // Row 5 stands at 87 and not at 21 + 5 * 11 = 76: one empty row separates the X rows from the Y
  // rows.
  EXPECT_EQ(l[16], "20 Ymin (0) :| @10,87 w120");
  EXPECT_EQ(l[34], "15 |2 @120,164 w50");
  EXPECT_EQ(l[35], "1 | @83,186 w0");
  EXPECT_EQ(l[36], "2 | @166,186 w0");
  EXPECT_FALSE(p.zoom);
  EXPECT_TRUE(calls().empty());
}

TEST_F(Extrema, EachStepAndItsRefusal) {
  // Each row types into an otherwise untouched dialog. An empty message means that the run must be
  // accepted; the function check then looks at what was stored, which matters for refused runs
  // too.
  struct Case {
    const char* name;
    std::string steps;
    const char* message;  // "" accepted
    std::function<void(const tvm::Tavimore_params&)> check;
  };
  const auto f = [](int32_t item, const char* text) {
    return "type " + std::to_string(item) + " \"" + text + "\"\n";
  };
  const auto tick = [](int32_t item, int on) { return "check " + std::to_string(item) + " " + std::to_string(on) + "\n"; };
  const Case cases[] = {
      {"minor 2.7 gives 2", f(33, "2.7") + f(35, "0"), "",
       [](auto& q) {
         // A minor count is cut to its whole part, so 2.7 gives 2, and anything below 1 is raised
         // to 1.
         EXPECT_EQ(q.X_tics_number, 2);
         EXPECT_EQ(q.Y_tics_number, 1);
         EXPECT_TRUE(q.zoom);
       }},
      {"minor -3 and text give 1", f(33, "-3") + f(35, "many"), "",
       [](auto& q) {
         // An unreadable minor count quietly becomes 1, whereas an unreadable or broken major
         // count is refused with a message, as in the 5.5 case below.
         EXPECT_EQ(q.X_tics_number, 1);
         EXPECT_EQ(q.Y_tics_number, 1);
       }},
      {"5.5 major", tick(box(2), 0) + f(fld(2), "5.5"), " ! Erroneous value for the number of X intervals",
       [](auto& q) { EXPECT_FALSE(q.zoom); }},
      {"major 0 unticked is automatic", tick(box(2), 0) + f(fld(2), "0"), "",
       [](auto& q) { EXPECT_TRUE(q.grad_auto_X); }},
      {"bad Ymin", f(fld(5), "low"), " ! Erroneous value for Ymin !",
       [](auto& q) { EXPECT_EQ(q.user_zoom_xmin, 10.0f); }},
      {"last below first",
       f(fld(0), "20") + tick(box(3), 0) + f(fld(3), "50") + tick(box(4), 0) + f(fld(4), "30"),
       " ! Warning: last X graduation < first X graduation !",
       [](auto& q) {
         // The limits are stored in an earlier step than the one that compares the graduations.
         // After this refusal zoom_Xmin already holds the typed 20, although the zoom is not
         // switched on.
         EXPECT_EQ(q.zoom_Xmin, 20.0f);
         EXPECT_FALSE(q.zoom);
       }},
      {"identical X graduations", tick(box(3), 0) + f(fld(3), "50") + tick(box(4), 0) + f(fld(4), "50.5"),
       " ! Warning: First and last X graduations are identical !", [](auto&) {}},
      {"both given, major field bad",
       tick(box(2), 0) + f(fld(2), "0") + tick(box(3), 0) + f(fld(3), "20") + tick(box(4), 0) + f(fld(4), "80") +
           f(fld(2), "x"),
       " ! Erroneous value for the number of X intervals",  // the step-3 read already refuses
       [](auto&) {}},
      {"first below Xmin moves zoom_Xmin only", f(fld(0), "30") + tick(box(3), 0) + f(fld(3), "25"), "",
       [](auto& q) {
         // The first graduation, 25, lies below the typed Xmin of 30. The plotted window is opened
         // down to 25 so that the graduation is visible, while the user's own limit stays 30.
         EXPECT_EQ(q.zoom_Xmin, 25.0f);
         EXPECT_EQ(q.user_zoom_xmin, 30.0f);
         EXPECT_EQ(q.grad_X.nb, 5);  // a given graduation: 0 intervals become 5
         EXPECT_FALSE(q.grad_auto_X);
         EXPECT_FALSE(q.auto_first_grad_X);
       }},
      {"upside down is stored in order", f(fld(0), "80") + f(fld(1), "40"), "",
       [](auto& q) {
         EXPECT_EQ(q.zoom_Xmin, 40.0f);
         EXPECT_EQ(q.zoom_Xmax, 80.0f);
         EXPECT_EQ(q.user_zoom_xmin, 40.0f);
       }},
      {"emptied limit reads its opening text", f(fld(1), "") + f(fld(6), ""), "",
       [](auto& q) {
         EXPECT_EQ(q.zoom_Xmax, 90.0f);
         EXPECT_EQ(q.zoom_Ymax, 1000.0f);
       }},
      {"a window of zero width is widened", f(fld(0), "50") + f(fld(1), "50"), "",
       [](auto& q) { EXPECT_GT(q.zoom_Xmax - q.zoom_Xmin, 1e-4f); }},
      {"identical Y graduations", tick(box(8), 0) + f(fld(8), "100") + tick(box(9), 0) + f(fld(9), "100.05"),
       " ! First and last Y graduations are identical !", [](auto&) {}},
      {"one Y graduation given, major bad", tick(box(7), 1) + tick(box(8), 0) + f(fld(8), "100") + f(fld(7), "z"),
       " ! Erroneous value for the number of Y intervals", [](auto& q) { EXPECT_EQ(q.first_grad_Y, 100.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs fresh parameters and records, so the fixture is set up and taken down by
    // hand inside the loop. The extra SetUp() after the loop gives the framework's own TearDown()
    // something to take down.
    SetUp();
    const std::size_t before = boxes().size();
    // The answer for the message box is added only when a message is expected. An unanswered box
    // fails the test, and an unused answer would fail done().
    script(c.steps + "click 36\n" + (*c.message ? "answer 1\n" : ""));
    tvm::new_dialog_box_zoom();
    done();
    const Lines b = boxes();
    // Tests the first character, which is the terminating zero for "". A message means one more
    // box, no redraw and no zoom; without one the box count stays and the plot is drawn once.
    if (*c.message) {
      ASSERT_EQ(b.size(), before + 1);
      EXPECT_EQ(b.back(), std::string("Tavimore message:  | ") + c.message + " | style 0");
      EXPECT_TRUE(calls().empty());
      EXPECT_FALSE(p.zoom);
    } else {
      EXPECT_EQ(b.size(), before);
      EXPECT_EQ(calls(), Lines{"dessin()"});
    }
    // Has to run before TearDown(), while the parameters still hold the outcome of this case.
    c.check(p);
    TearDown();
  }
  SetUp();
}

TEST_F(Extrema, TheLogOfAnAcceptedRun) {
  // Item 6 is the field of row 1, so Xmax becomes 20. The zeros logged for the major intervals go
  // with the automatic graduations that the fixture sets.
  script("type 6 \"20\"\nclick 36\n");
  tvm::new_dialog_box_zoom();
  done();
  EXPECT_EQ(logged(), (Lines{"          X:   10.0000   20.0000", "          Y:    0.0000 1000.0000",
                             "          . Number of X major intervals:   0", "          . Number of Y major intervals:   0",
                             "          . Number of X minor intervals:   2", "          . Number of Y minor intervals:   2"}));
}

// --- legend positions and reflection labels --------------------------------------------

TEST_F(Dialogs, LegendPositionsAndTheirRefusals) {
  struct Case {
    const char* name;
    std::string steps;
    const char* message;
    std::function<void(const tvm::Tavimore_params&)> check;
  };
  const auto f = [](int32_t item, const char* text) {
    return "type " + std::to_string(item) + " \"" + text + "\"\n";
  };
  // Items 5 to 7 belong to the X legend, 9 to 11 to the Y legend and 13 to 15 to the main legend,
  // in the order X position, Y position, rotation. A negative X position centres the main legend,
  // which cannot be combined with a rotation.
  const Case cases[] = {
      {"bounds inclusive", f(5, "1.0") + f(7, "360"), "",
       [](auto& q) {
         EXPECT_EQ(q.legend_X.position_X, 1.0f);
         EXPECT_EQ(q.legend_X.rotation, 360.0f);
       }},
      {"centred main legend", f(13, "-0.5"), "", [](auto& q) { EXPECT_EQ(q.legend_main.position_X, -0.5f); }},
      {"1.0001 refused", f(5, "1.0001"), "!! X position in the 0. - 1. range !!",
       [](auto& q) { EXPECT_EQ(q.legend_X.position_X, 0.6f); }},
      {"centred with rotation", f(9, "0.3") + f(13, "-0.5") + f(15, "10"),
       "!! Centered format and non zero rotation value are incompatible !!",
       [](auto& q) {
         // The Y legend's position comes before the main legend in the reading order and is kept,
         // although the run as a whole is refused because of the main legend.
         EXPECT_EQ(q.legend_Y.position_X, 0.3f);
         EXPECT_EQ(q.legend_main.rotation, 10.0f);  // stored before the refusal
       }},
      {"main X above 1", f(13, "1.5"), "!! X < 1. !!", [](auto&) {}},
      {"Y legend rotation", f(11, "400"), "!! Rotation value in the 0. - 360. range !!", [](auto&) {}},
      {"blank Y legend field", f(5, "0.1") + f(10, ""), "",
       [](auto& q) {
         // A blank field stops the reading with no message at all. The X legend read before it
         // keeps the new 0.1, and only click_on_ok tells that the run failed.
         EXPECT_EQ(q.legend_X.position_X, 0.1f);
         EXPECT_FALSE(q.click_on_ok);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The four legends are set back in each pass because refused runs leave part of their input
    // stored. The first three values are X position, Y position and rotation.
    p.legend_X = {0.6f, 0.92f, 0, {}, 0, 0, true};
    p.legend_Y = {0.05f, 0.5f, 90, {}, 0, 0, true};
    p.legend_main = {-1, 0.05f, 0, {}, 0, 0, true};
    p.legend_filename = {0.7f, 0.25f, 0, {}, 0, 0, true};
    const std::size_t before = boxes().size();
    script(c.steps + "click 20\n" + (*c.message ? "answer 1\n" : ""));
    tvm::select_legends_positions();
    done();
    if (*c.message) {
      ASSERT_EQ(boxes().size(), before + 1);
      EXPECT_EQ(boxes().back(), std::string("Tavimore WARNING ! | ") + c.message + " | style 0");
      EXPECT_FALSE(p.click_on_ok);
    } else {
      EXPECT_EQ(boxes().size(), before);
    }
    c.check(p);
  }
  EXPECT_EQ(layout(st.legend_positions).at(11), "20 Main legend:| @10,54 w80");
  EXPECT_EQ(st.legend_positions.size(), 21u);
  // An accepted run turns the fonts and logs four lines.
  p.legend_X.font = it::make_font("Arial", 10);
  // Item 7 is the rotation of the X legend. The position 0.100 in the logged line was not typed
  // here; it is what the last case of the loop stored.
  script("type 7 \"45\"\nclick 20\n");
  tvm::select_legends_positions();
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_EQ(it::font_data(p.legend_X.font).angle, 45.0);
  EXPECT_EQ(logged().at(logged().size() - 4), " X legend:        0.100 0.920 45.0");
}

TEST_F(Dialogs, ReflectionLabelsPerPhase) {
  p.NPHASE = 3;
  p.write_position_reflexion(2) = true;
  p.file_type.RIETVELD = true;
  tvm::menu_definition();
  script("check 9 1\nclick 14\n");  // "Write d(A)" of phase 2
  tvm::rw_control(801, 0, 0, 0);  // the reflection text
  // One heading, four items for each of three phases and two buttons: 1 + 4 * 3 + 2 = 15. In the
  // row of phase 2, items 6 to 9, the last one is its d box.
  ASSERT_EQ(st.reflexion3.size(), 15u);
  const Lines l = layout(st.reflexion3);
  EXPECT_EQ(l[1], "20  1: | @10,30 w10");
  EXPECT_EQ(l[12], "12 | @160,50 w10");
  EXPECT_EQ(l[13], "1 | @100,70 w30");
  EXPECT_TRUE(p.write_d_reflexion(2));
  EXPECT_TRUE(p.write_position);
  EXPECT_FALSE(p.indices_hkl.write);
  // OK was pressed, yet the flag is false: the outcome of this dialog shows in the reflection
  // flags, not in click_on_ok.
  EXPECT_FALSE(p.click_on_ok);
  // Only "Write d(A)": write_position from it alone.
  p.write_position_reflexion(2) = false;
  script("check 8 0\nclick 14\n");
  tvm::reflexion_text_dialog_box3();  // same count: the items as left
  done();
  EXPECT_TRUE(p.write_position);
  EXPECT_FALSE(p.write_position_reflexion(2));

  // The 2theta dialog.
  script("check 2 1\nclick 3\n");
  tvm::reflexion_text_dialog_box_2t_d();
  EXPECT_TRUE(p.peak_search_write_d);
  p.NPHASE = 2;
  script("check 1 1\nclick 3\n");
  tvm::reflexion_text_dialog_box2();
  done();
  EXPECT_TRUE(p.write_indices_reflexion(2));
}

}  // namespace

// --- processing parameters -------------------------------------------------------------

TEST_F(Dialogs, CountsKeepToTheirCaseLimitOkOrNot) {
  struct Case {
    const char* what;
    int32_t start;
    const char* steps;
    int32_t stored;
    bool ok;
    const char* label;
  };
  // The limits are 100 iterations, 10 regions and 1000 points. They apply to the value passed in,
  // not just to what is typed, so 150 comes back as 100 even when the box is cancelled.
  const Case cases[] = {
      {"iterations", 5, "spin 2 40\nclick 3\n", 40, true, "Number of iterations for smoothing procedure:"},
      {"iterations", 150, "click 4\n", 100, false, "Number of iterations for smoothing procedure:"},
      {"excluded regions", 3, "spin 2 10\nclick 3\n", 10, true, "Number of excluded regions (<10):"},
      {"excluded regions", 12, "click 4\n", 10, false, "Number of excluded regions (<10):"},
      {"points in window", 2000, "click 3\n", 1000, true, "Number of points in window for Fourier filtering:"},
  };
  for (const Case& c : cases) {
    int32_t value = c.start;
    script(c.steps);
    tvm::dialog_box_enter_integer(c.what, value);
    done();
    EXPECT_EQ(value, c.stored) << c.what << " " << c.start;
    EXPECT_EQ(p.click_on_ok, c.ok) << c.what << " " << c.start;
  }
  // Through the command: 12 regions typed before reach the program as 10.
  p.nombre_de_regions_exclues = 12;
  // Two dialogs follow each other: OK in the count box, then Cancel in the regions box. Ten
  // regions need 3 * 10 + 4 = 34 items, the last being Cancel, so the click on 34 works only if
  // the count was limited first.
  script("click 3\nclick 34\n");
  tvm::rw_control(216, 0, 0, 0);
  done();
  EXPECT_EQ(p.nombre_de_regions_exclues, 10);
  EXPECT_EQ(p.nb_item, 34);
}

TEST_F(Dialogs, ExcludedRegionsAreOrderedAndKeptUntilTheirCountChanges) {
  // The caller announces the size of the dialog through nb_item: two headings, three items a
  // region and two buttons. For two regions the limits are items 4, 5 and 7, 8, and OK is item 9.
  p.nb_item = 3 * 2 + 4;
  p.ALOW(1) = 1, p.AHIGH(1) = 2;
  script("type 4 \"20\"\ntype 5 \"10\"\ntype 7 \"\"\ntype 8 \"5\"\nclick 9\n");
  tvm::dialog_box_excluded_regions();
  done();
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_TRUE(p.plot_in_excluded_regions);
  // The limits 20 and 10 were typed upside down and are stored in order. In region 2 the emptied
  // lower limit reads 0.
  EXPECT_EQ(p.ALOW(1), 10.0f);
  EXPECT_EQ(p.AHIGH(1), 20.0f);
  EXPECT_EQ(p.ALOW(2), 0.0f);
  EXPECT_EQ(p.AHIGH(2), 5.0f);
  ASSERT_EQ(st.excluded_regions.size(), 10u);
  EXPECT_EQ(st.excluded_regions[0].label, "Lower limit");
  EXPECT_EQ(st.excluded_regions[5].y, 42);
  EXPECT_EQ(st.excluded_regions[8].y, 62);

  // Same count: the records of the last call, as typed; a bad field ends the reads, yet the
  // box was accepted and the caller redraws with what was read.
  p.plot_in_excluded_regions = false;
  script("type 5 \"x\"\nclick 9\n");
  tvm::dialog_box_excluded_regions();
  done();
  EXPECT_EQ(st.excluded_regions[3].text, "20");
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_FALSE(p.plot_in_excluded_regions);
  // The earlier run had ordered this limit to 10. The field still holds the typed 20, which is
  // stored as it stands because the bad upper limit ends the reading before the pair is put in
  // order.
  EXPECT_EQ(p.ALOW(1), 20.0f);

  // A new count rebuilds the records from the stored limits.
  p.nb_item = 3 * 1 + 4;
  script("click 7\n");
  tvm::dialog_box_excluded_regions();
  done();
  ASSERT_EQ(st.excluded_regions.size(), 7u);
  // The item count of the last build is remembered here; comparing it with nb_item decides whether
  // the records are kept or made anew.
  EXPECT_EQ(p.temp_nb_item, 7);
}

TEST_F(Dialogs, SearchThresholdsAndModes) {
  // Background: 3 iterations preset; an emptied threshold reads 0.05; more than 10 becomes 3.
  p.background_critere = 0.1f, p.nb_iter = 0;
  script("type 2 \"\"\ntype 4 \"12\"\nclick 5\n");
  tvm::dialog_box_background_threshold();
  done();
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_FLOAT_EQ(p.background_critere, 0.05f);
  EXPECT_EQ(p.nb_iter, 3);

  // Peaks: each mode stores its Ka2 wavelength in the current pattern (Cu's own, never 0).
  load(2);
  // The second loaded pattern is the current one, so the wavelengths of the peak modes must arrive
  // in slot 2.
  p.num_file_on_screen = 2;
  p.peak_search_jobtyp = 1;
  p.wave_cu_Ka = {1.540598f, 1.544390f};
  struct Mode {
    int32_t item;
    float wavelength;
  };
  // The mode is the item number less 6. Mode 1 leaves the wavelength alone, so the 1.5 set before
  // the run is expected back; mode 2 takes the second value of wave_cu_Ka.
  const Mode modes[] = {{7, 1.5f}, {8, 1.544390f}, {9, 0.71354f}, {10, 1.79278f}, {11, 1.94002f}};
  for (const Mode& m : modes) {
    // Set again in each pass, since the mode before has overwritten it; the check for mode 1
    // relies on finding this value unchanged.
    p.longueur_d_onde(2) = 1.5f;
    script("check " + std::to_string(m.item) + " 1\ntype 13 \"7\"\ncheck 14 1\nclick 15\n");
    tvm::dialog_box_peak_thresholds();
    done();
    EXPECT_TRUE(p.click_on_ok);
    EXPECT_EQ(p.peak_search_jobtyp, m.item - 6);
    EXPECT_FLOAT_EQ(p.longueur_d_onde(2), m.wavelength) << m.item;
    EXPECT_EQ(p.nb_iter, 7);
    EXPECT_TRUE(p.write_position);
  }
  EXPECT_EQ(st.peak_thresholds[6].label, "Search single peaks");

  // The peak dialog shows what was typed at its last use, not what the background dialog
  // stored since; emptied fields read their defaults.
  script("type 2 \"\"\ntype 4 \"\"\ntype 6 \"0.07\"\nclick 15\n");
  tvm::dialog_box_peak_thresholds();
  done();
  EXPECT_FLOAT_EQ(p.peak_critere, 0.02f);
  EXPECT_FLOAT_EQ(p.shoulder_critere, 2.0f);
  script("type 2 \"0.09\"\nclick 5\n");
  tvm::dialog_box_background_threshold();
  done();
  EXPECT_FLOAT_EQ(p.background_critere, 0.09f);
  script("type 13 \"40\"\nclick 15\n");
  tvm::dialog_box_peak_thresholds();
  done();
  // The peak dialog was opened without touching its background field, which still holds the 0.07
  // typed before. Accepting it replaces the 0.09 that the background dialog had stored in the
  // meantime.
  EXPECT_FLOAT_EQ(p.background_critere, 0.07f);
  // 40 iterations are over the limit of 10 and become 3, the same rule as in the background
  // dialog.
  EXPECT_EQ(p.nb_iter, 3);
}

// --- data-reading questions ------------------------------------------------------------

TEST_F(Dialogs, FormatListsComeFromTheSettingsAndPresetTheLastChoice) {
  ASSERT_GE(p.tavimore_raw_data_file.size(), 7u);
  for (int32_t i = 1; i <= 16; ++i) {
    p.tavimore_data_file(i).extension = "*.D" + std::to_string(i);
    p.tavimore_data_file(i).type = " " + std::to_string(i) + ". data   ";
  }
  for (int32_t i = 1; i <= 7; ++i) {
    p.tavimore_raw_data_file(i).extension = "*.R" + std::to_string(i);
    p.tavimore_raw_data_file(i).type = " raw " + std::to_string(i);
    p.prof_fit_file(i).extension = "*.P" + std::to_string(i);
    p.prof_fit_file(i).type = " prof " + std::to_string(i);
  }
  // The three lists use separate number ranges. The first button, item 3, stands for 1 in the
  // pattern list, 51 in the raw list and 100 in the profile list, so these presets tick the
  // second, first and first button.
  p.my_PAT_default_format = 2, p.my_RAW_data_default_format = 51, p.my_PROF_default_format = 100;

  std::string filter;
  script("check 5 1\nclick 19\n");
  tvm::dialog_box_format(filter);
  done();
  ASSERT_EQ(st.format.size(), 20u);
  EXPECT_EQ(st.format[2].label, " 1. data");
  EXPECT_EQ(st.format[17].y, 31 + 11 * 15);
  EXPECT_EQ(st.format[18].y, 31 + 11 * 15 + 22);
  // The filter is the type text and the file pattern joined by a bar. Blanks at the end of the
  // type are trimmed, the one in front is kept.
  EXPECT_EQ(filter, " 3. data|*.D3");
  EXPECT_EQ(p.Num_file_format, 3);
  EXPECT_EQ(p.my_PAT_default_format, 3);

  // Raw format 53; the next raw dialog presets its third button; Cancel gives 0.
  script("check 5 1\nclick 10\n");
  tvm::dialog_box_format_raw_data(filter);
  done();
  EXPECT_EQ(p.Num_file_format, 53);
  EXPECT_EQ(p.my_RAW_data_default_format, 53);
  EXPECT_EQ(filter, " raw 3|*.R3");
  script("click 11\n");
  tvm::dialog_box_format_raw_data(filter);
  done();
  EXPECT_TRUE(tvm::dlg::ticked(st.raw_format[4]));
  EXPECT_EQ(p.Num_file_format, 0);

  // Profile formats set the flag of the chosen program and click_on_ok.
  script("check 4 1\nclick 10\n");
  tvm::select_rietveld_format(filter);
  done();
  EXPECT_TRUE(p.click_on_ok);
  // Item 4 is the second button, and profile numbers start at 100, hence 101.
  EXPECT_EQ(p.Num_file_format, 101);
  EXPECT_TRUE(p.prof_fit_type.Korvalin);
  EXPECT_FALSE(p.prof_fit_type.Pelvora);
  script("click 11\n");
  tvm::select_rietveld_format(filter);
  done();
  EXPECT_FALSE(p.click_on_ok);
  EXPECT_EQ(p.Num_file_format, 0);
}

TEST_F(Dialogs, GsasDataKindMustAgreeFromTheSecondPatternOn) {
  struct Case {
    int32_t npat;
    bool tof_before;
    int32_t button;  // 1 constant wavelength, 2 time of flight
    bool tof_after, reading_ok;
    const char* logged;
  };
  // The first pattern decides the kind of data freely. From the second on, the choice must agree
  // with data_tof; otherwise a message is shown and logged, Lecture_ok turns false and data_tof
  // keeps its value. The last row is refused, yet its button stays ticked in the records.
  const Case cases[] = {
      {1, true, 1, false, true, nullptr},
      {1, false, 2, true, true, nullptr},
      {2, false, 1, false, true, nullptr},
      {2, true, 2, true, true, nullptr},
      {2, true, 1, true, false, " => ! Constant wavelength data cannot be mixed with time of flight data !"},
      {3, false, 2, false, false, " => ! Time of flight data cannot be mixed with constant wavelength data !"},
  };
  for (const Case& c : cases) {
    p.Npat = c.npat, p.data_tof = c.tof_before, p.Lecture_ok = true;
    const std::size_t before = logged().size();
    script("check " + std::to_string(c.button) + " 1\nclick 3\n" + (c.logged ? "answer 1\n" : ""));
    tvm::dialog_box_2theta_tof();
    done();
    EXPECT_EQ(p.data_tof, c.tof_after) << c.npat << " " << c.button;
    EXPECT_EQ(p.Lecture_ok, c.reading_ok) << c.npat << " " << c.button;
    const Lines lines = logged();
    if (c.logged) {
      ASSERT_EQ(lines.size(), before + 1) << c.npat << " " << c.button;
      EXPECT_EQ(lines.back(), c.logged);
    }
  }
  // Built once: the buttons keep the last choice.
  EXPECT_TRUE(tvm::dlg::ticked(st.gsas_kind[1]));

  // INSTRM = 11: normalised preset on every call; Cancel leaves the flag and click_on_ok false.
  int32_t normalised = 7;
  script("check 2 1\nclick 3\n");
  tvm::instrm11_data_type(normalised);
  done();
  EXPECT_EQ(normalised, 0);
  EXPECT_TRUE(p.click_on_ok);
  script("click 3\n");
  // The previous choice was the second button, which gave 0. A plain OK now gives 1, so the preset
  // does not follow the last choice.
  tvm::instrm11_data_type(normalised);
  done();
  EXPECT_EQ(normalised, 1);
  script("click 4\n");
  tvm::instrm11_data_type(normalised);
  done();
  EXPECT_FALSE(p.click_on_ok);
}

// --- zero shift, shifts and offsets ------------------------------------------------------

TEST_F(Dialogs, ZeroShiftMovesEach2ThetaPointAtItsOwnAngleOnEveryOk) {
  load(2, 3);
  p.trace_pattern(2) = false;  // hidden patterns are corrected too
  for (int32_t i = 1; i <= 2; ++i)
    for (int32_t j = 1; j <= 3; ++j) p.X(j, i) = 10.0f * j;
  // The cosine term depends on the angle: it shows which X each point was corrected at.
  const auto shift = [](float tth) { return 0.1f + std::cos(tth * 0.00872664625997165f); };

  // Not 2theta data: the terms are stored, the data stay, the plot is redrawn.
  p.data_2theta = false;
  // Items 2, 4 and 6 are the constant, cosine and sine terms. The emptied cosine term reads 0.
  script("type 2 \"0.1\"\ntype 4 \"\"\ntype 6 \"0.3\"\nclick 7\n");
  tvm::dialog_box_zero_shifts();
  done();
  EXPECT_EQ(p.GLB1, 0.1f);
  EXPECT_EQ(p.GLB8, 0.0f);
  EXPECT_EQ(p.GLB9, 0.3f);
  EXPECT_EQ(p.X(3, 1), 30.0f);
  EXPECT_EQ(calls(), Lines{"dessin()"});
  const Lines lines = logged();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], std::string(18, ' ') + "Constant 2theta zero shift:    0.1000");
  EXPECT_EQ(lines.back(), std::string(18, ' ') + "Sin(Theta) zero shift:    0.3000");

  // 2theta data: the same terms accepted twice move the data twice.
  p.data_2theta = true;
  // The constant term is not typed again; its field still holds 0.1. The second "click 7" accepts
  // the same three terms once more.
  script("type 4 \"1\"\ntype 6 \"0\"\nclick 7\nclick 7\n");
  tvm::dialog_box_zero_shifts();
  tvm::dialog_box_zero_shifts();
  done();
  float x = 30.0f, x1 = 10.0f;
  // The expected values are followed through both corrections, the second at the already corrected
  // angle. For 30 the cosine is taken at 15 degrees, the shift is about 1.066 and X becomes about
  // 28.934; the next shift is about 1.068 and X ends near 27.866.
  for (int k = 0; k < 2; ++k) x -= shift(x), x1 -= shift(x1);
  EXPECT_FLOAT_EQ(p.X(3, 1), x);
  EXPECT_FLOAT_EQ(p.X(3, 2), x);
  EXPECT_FLOAT_EQ(p.X(1, 1), x1);

  // A bad field ends the dialog: what was read stays, nothing moves, no redraw.
  tvm_test::clear_recorded_calls();
  script("type 2 \"0.5\"\ntype 4 \"z\"\nclick 7\n");
  tvm::dialog_box_zero_shifts();
  done();
  EXPECT_EQ(p.GLB1, 0.5f);
  EXPECT_FLOAT_EQ(p.X(3, 1), x);
  EXPECT_TRUE(calls().empty());
  EXPECT_FALSE(p.click_on_ok);
}

TEST_F(Dialogs, ShiftsBelowTheSmallestMoveAreStoredButMoveNothing) {
  load(2);
  // Both input flags start true so that the first, cancelled run can show that it clears them.
  p.total_shift_x = 1, p.shift_X_input = p.shift_Y_input = true;
  script("click 6\n");
  tvm::dialog_box_shifts();
  done();
  EXPECT_FALSE(p.shift_X_input);
  EXPECT_FALSE(p.shift_Y_input);

  script("type 2 \"0.0000005\"\ntype 4 \"2\"\nclick 5\n");
  tvm::dialog_box_shifts();
  done();
  EXPECT_FLOAT_EQ(p.shift_x, 5e-7f);
  // The tiny shift is added to the running total of 1 although it is too small to move the curves.
  // Only the Y shift of 2 sets its input flag.
  EXPECT_FLOAT_EQ(p.total_shift_x, 1.0000005f);
  EXPECT_EQ(p.total_shift_y, 2.0f);
  EXPECT_FALSE(p.shift_X_input);
  EXPECT_TRUE(p.shift_Y_input);
  // The second curve moved up by the shift, the first kept.
  EXPECT_EQ(calls(), Lines{"dessin()"});
  // The shift builds up from curve to curve: the first stays where it is and the second moves by
  // one shift.
  EXPECT_EQ(p.Y(1, 1), 0.0f);
  EXPECT_EQ(p.Y(1, 2), 2.0f);
  EXPECT_EQ(p.X(1, 2), 0.0f);
  EXPECT_EQ(logged().back(), std::string(18, ' ') + "Y:    2.0000");
}

TEST_F(Dialogs, OffsetsOnePatternAfterTheOtherOrAllDisplayed) {
  load(3);
  // One by one: three dialogs titled with their pattern; Cancel in the second leaves the
  // first applied and goes on to the third.
  script("click 2\nclick 3\n"
         "type 2 \"1\"\nclick 5\n"
         "click 6\n"
         "type 4 \"2\"\nclick 5\n");
  tvm::rw_control(205, 0, 0, 0);
  done();
  // Three offset dialogs ran, but the plot is drawn once, after the last of them.
  EXPECT_EQ(calls(), Lines{"dessin()"});
  EXPECT_EQ(std::make_pair(p.X(1, 1), p.Y(1, 1)), std::make_pair(1.0f, 0.0f));
  EXPECT_EQ(std::make_pair(p.X(1, 2), p.Y(1, 2)), std::make_pair(0.0f, 0.0f));
  // Only the Y offset was typed for pattern 3. Its X offset of 1 comes from the text left in the
  // field by the first dialog.
  EXPECT_EQ(std::make_pair(p.X(1, 3), p.Y(1, 3)), std::make_pair(1.0f, 2.0f));
  // The totals add up the accepted offsets: 1 from pattern 1 and 1 from pattern 3, nothing from
  // the cancelled pattern 2.
  EXPECT_EQ(p.total_offset_x, 2.0f);
  EXPECT_EQ(p.total_offset_y, 2.0f);
  std::string boxes;
  for (const std::string& b : it::log().of("dialog")) boxes += b + "\n";
  for (const char* title : {"  1- file1.dat |", "  2- file2.dat |", "  3- file3.dat |"})
    EXPECT_NE(boxes.find(title), std::string::npos) << boxes;
  EXPECT_EQ(logged()[logged().size() - 3], "     .   3- file3.dat");

  // All: patterns not displayed are skipped.
  tvm_test::clear_recorded_calls();
  p.trace_pattern(2) = false;
  p.nb_pattern_to_plot = 2;
  script("click 3\ntype 2 \"0.5\"\ntype 4 \"0\"\nclick 5\n");
  tvm::rw_control(205, 0, 0, 0);
  done();
  EXPECT_EQ(calls(), Lines{"dessin()"});
  // The new 0.5 is added to the 1 from the first part, so the offsets are cumulative in the data.
  EXPECT_EQ(p.X(1, 1), 1.5f);
  EXPECT_EQ(p.X(1, 2), 0.0f);
  EXPECT_EQ(p.X(1, 3), 1.5f);
  EXPECT_NE(it::log().of("dialog").back().find("Same offset values for all curves: |"), std::string::npos);
}

// --- pattern, section and detector selection -------------------------------------------

TEST_F(Dialogs, FileSelectionInColumnsOfTwenty) {
  // The fixture's limit of 8 patterns is too small for 45, so the arrays are allocated again with
  // 80 before load().
  p.MaxCourbes = 80;
  tvm::allocate_arrays();
  load(45);
  // 45 patterns: columns of 20, 20 and 5 in a box 450 wide; OK under the last labels.
  script("check 1 0\ncheck 3 0\nclick 91\n");
  // This form uses two items a pattern, box and label, so items 1 and 3 are the boxes of patterns
  // 1 and 2 and OK is 2 * 45 + 1 = 91.
  tvm::dialog_box_select_files();
  done();
  const std::string box = it::log().of("dialog").back();
  EXPECT_NE(box.find("Select files to plot -"), std::string::npos) << box;
  EXPECT_EQ(p.nb_pattern_to_plot, 43);
  // The current pattern moves to the first one still displayed, since patterns 1 and 2 were just
  // switched off.
  EXPECT_EQ(p.num_file_on_screen, 3);
  EXPECT_TRUE(p.select_files);
  EXPECT_FALSE(p.trace_pattern(1));
  EXPECT_FALSE(p.trace_pattern(2));

  // The new form: one box a pattern, rows 11 apart; all unticked keeps the current pattern.
  script("check 3 1\n" + [] {
    // Unticks boxes 3 to 45; boxes 1 and 2 are already off from the first form. With one item a
    // pattern, OK is 46 and Cancel is 47.
    std::string s;
    for (int i = 3; i <= 45; ++i) s += "check " + std::to_string(i) + " 0\n";
    return s;
  }() + "check 3 0\nclick 46\n");
  tvm::new_dialog_box_select_files();
  done();
  EXPECT_EQ(p.nb_pattern_to_plot, 0);
  EXPECT_EQ(p.num_file_on_screen, 3);

  // Cancel: the count is the number of loaded patterns, the flags stay.
  script("click 47\n");
  tvm::new_dialog_box_select_files();
  done();
  EXPECT_EQ(p.nb_pattern_to_plot, 45);
  EXPECT_FALSE(p.select_files);
  EXPECT_FALSE(p.trace_pattern(4));

  // One pattern left: the Y legend takes its name.
  load(2);
  script("check 1 0\nclick 3\n");
  tvm::new_dialog_box_select_files();
  done();
  EXPECT_EQ(p.legend_Y.text.trim(), "file2.dat");
}

TEST_F(Dialogs, TheFileSelectionLayout) {
  p.MaxCourbes = 80;
  tvm::allocate_arrays();
  load(45);
  int32_t width = 0;
  const auto items = tvm::select_files_items(true, width);
  EXPECT_EQ(width, 450);
  // 45 boxes, 45 labels and two buttons. A column holds 20 patterns, so number 45 is the fifth of
  // the third column.
  ASSERT_EQ(items.size(), 92u);
  const Lines shown = layout(items);
  EXPECT_EQ(shown[0], "12 | @10,10 w10");      // pattern 1
  EXPECT_EQ(shown[39], "20  20- file20.dat| @20,200 w100");
  EXPECT_EQ(shown[40], "12 | @110,10 w10");    // pattern 21 starts the second column
  EXPECT_EQ(shown[88], "12 | @210,50 w10");    // pattern 45: five in the third
  EXPECT_EQ(items[90].x, 220);
  EXPECT_EQ(items[90].y, 215);
  const auto boxes = tvm::select_files_items(false, width);
  EXPECT_EQ(width, 315);
  EXPECT_EQ(layout(boxes)[44], "12  45- file45.dat| @210,55 w100");
  // Buttons stand below the longest column: 20 rows of 11 from the first at 11 put the last row at
  // 11 + 11 * 19 = 220, and the buttons 20 lower at 240.
  EXPECT_EQ(boxes[45].y, 11 + 11 * 19 + 20);
}

TEST_F(Dialogs, SectionsSetTheirPatternsAndTheTitle) {
  p.MaxCourbes = 80;
  tvm::allocate_arrays();
  // 70 patterns make seven sections of ten. Section 1 covers patterns 1 to 10 and section 7 covers
  // 61 to 70, which the checks at 10, 11 and 61 probe at the edges.
  load(70);
  for (int32_t s = 1; s <= 7; ++s) p.trace_section(s) = true;
  p.nb_section_to_plot = 7;
  script("check 2 0\ncheck 3 0\ncheck 4 0\ncheck 5 0\ncheck 6 0\nclick 8\n");
  tvm::dialog_box_select_sections();
  done();
  EXPECT_EQ(p.nb_section_to_plot, 2);
  EXPECT_EQ(p.legend_main.text.trim(), "Sections no: 1,7");
  EXPECT_TRUE(p.trace_pattern(10));
  EXPECT_FALSE(p.trace_pattern(11));
  EXPECT_TRUE(p.trace_pattern(61));

  // Built once: the boxes as left; Cancel still rebuilds the title from the flags.
  p.trace_section(7) = false, p.nb_section_to_plot = 1;
  script("click 9\n");
  tvm::dialog_box_select_sections();
  done();
  // The second box is still unticked from the accepted run, as the records are not made again.
  EXPECT_FALSE(tvm::dlg::ticked(st.sections[1]));
  EXPECT_EQ(p.num_section_to_plot, 1);
  EXPECT_EQ(p.legend_main.text.trim(), "Section no:  1");
  EXPECT_TRUE(p.legend_filename.write);

  // Detectors: the boxes of the section shown now; Cancel keeps the displayed count.
  p.num_section_to_plot = 2, p.nb_pattern_to_plot = 10;
  for (int32_t i = 11; i <= 20; ++i) p.trace_pattern(i) = i != 12;
  script("click 12\n");
  tvm::dialog_box_select_detecteurs();
  done();
  EXPECT_EQ(p.nb_pattern_to_plot, 10);
  script("check 1 0\nclick 11\n");
  tvm::dialog_box_select_detecteurs();
  done();
  // Ten detectors of section 2, less pattern 12, which was hidden before the box opened, and
  // pattern 11, unticked in it.
  EXPECT_EQ(p.nb_pattern_to_plot, 8);
  EXPECT_FALSE(p.trace_pattern(11));
  EXPECT_FALSE(p.trace_pattern(12));
  EXPECT_TRUE(p.trace_pattern(13));
  EXPECT_NE(it::log().of("dialog").back().find("- Select detectors to plot -"), std::string::npos);
}

// --- save columns and the buffer-file extension ----------------------------------------

TEST_F(Dialogs, ExtensionsBecomeOneFilePatternOf16Characters) {
  const std::pair<const char*, const char*> cases[] = {
      {"dat", "*.dat"},   {".xy", "*.xy"},   {"*.prf", "*.prf"},
      {"dat;xy", "*.dat"}, {"  uxd", "*.uxd"}, {"abcdefghijklmnopqrs", "*.abcdefghijklmn"},
  };
  for (const auto& [typed, result] : cases) {
    // The start value differs from all the expected results, so a call that leaves the argument
    // alone is caught. Reading stops at a semicolon, blanks in front are dropped, and "*." plus 14
    // letters makes up the 16 characters.
    std::string ext = "old";
    script(std::string("type 2 \"") + typed + "\"\nclick 3\n");
    tvm::get_extension_box(ext);
    done();
    EXPECT_TRUE(p.Lecture_ok) << typed;
    EXPECT_EQ(ext, result) << typed;
  }
  std::string ext = "*.dat";
  script("type 2 \"xy\"\nclick 4\n");
  tvm::get_extension_box(ext);
  done();
  // This dialog reports Cancel through Lecture_ok, not through click_on_ok, and leaves the
  // caller's pattern unchanged.
  EXPECT_FALSE(p.Lecture_ok);
  EXPECT_EQ(ext, "*.dat");
}

TEST_F(Dialogs, SaveColumnsFollowTheBoxesAndRefuseAnEmptyChoice) {
  load(3);
  p.trace_pattern(2) = false;
  std::vector<int32_t> sx, sy;
  // After the heading each pattern has three items: name, X box and Y box. Item 3 is therefore the
  // X box of pattern 1, and OK is 3 * 3 + 2 = 11.
  script("check 3 0\nclick 11\n");
  tvm::save_colonnes_dialog_box(sx, sy);
  done();
  EXPECT_TRUE(p.click_on_ok);
  // Pattern 1 lost its X box by hand, while the hidden pattern 2 opened with both boxes unticked.
  // The vectors have one entry a loaded pattern, 0 or 1.
  EXPECT_EQ(sx, (std::vector<int32_t>{0, 0, 1}));
  EXPECT_EQ(sy, (std::vector<int32_t>{1, 0, 1}));
  EXPECT_EQ(st.columns_xyn[0].label, "X    Y");
  EXPECT_EQ(st.columns_xyn[1].label, "  1- file1.dat");

  // Same count: the boxes as left; all unticked gives the message and click_on_ok false.
  script("check 4 0\ncheck 9 0\ncheck 10 0\nclick 11\nanswer 1\n");
  tvm::save_colonnes_dialog_box(sx, sy);
  done();
  EXPECT_FALSE(p.click_on_ok);
  EXPECT_EQ(it::log().of("box").back(), "Tavimore message:  | ! No selected column ! | style 0");

  // One more pattern: rebuilt from the display flags.
  load(4);
  script("click 14\n");
  tvm::save_colonnes_dialog_box(sx, sy);
  done();
  EXPECT_EQ(sx, (std::vector<int32_t>{1, 1, 1, 1}));

  // The Y-only form.
  script("check 5 0\nclick 10\n");
  tvm::save_colonnes_yy_dialog_box(sy);
  done();
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_EQ(sy, (std::vector<int32_t>{1, 0, 1, 1}));
  EXPECT_EQ(st.columns_xyy[0].label, "Y");
}

// --- X space, wavelength and p1 --------------------------------------------------------

TEST_F(Dialogs, TheXSpaceSetsOneFlagAndTheLegendAndIsKept) {
  p.legend_2theta = "2Theta (deg.)", p.legend_tof = "TOF (microsec.)", p.legend_energy = "Energy (keV)";
  p.legend_X.text = "2Theta (deg.)";
  p.data_2theta = true;
  script("check 3 1\nclick 5\n");
  tvm::dialog_box_x_space();
  done();
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_TRUE(p.data_energy);
  // The three data flags exclude each other: choosing energy clears 2theta, and the later choice
  // of time of flight clears energy in turn.
  EXPECT_FALSE(p.data_2theta);
  EXPECT_FALSE(p.data_tof);
  EXPECT_EQ(p.legend_X.text.trim(), "Energy (keV)");
  EXPECT_EQ(last_opened(), "open Select the X data space:");

  // The second opening shows the last choice; Cancel changes nothing.
  script("check 1 1\nclick 6\n");
  tvm::dialog_box_x_space();
  done();
  EXPECT_FALSE(p.click_on_ok);
  EXPECT_TRUE(p.data_energy);
  EXPECT_EQ(p.legend_X.text.trim(), "Energy (keV)");
  EXPECT_TRUE(tvm::dlg::ticked(st.x_space[0]));  // as the user left it
  script("check 2 1\nclick 5\n");
  tvm::dialog_box_x_space();
  done();
  EXPECT_TRUE(p.data_tof);
  EXPECT_FALSE(p.data_energy);
  EXPECT_EQ(p.legend_X.text.trim(), "TOF (microsec.)");
}

TEST_F(Dialogs, AWavelengthMustExceedATenthOfAnAngstrom) {
  load(2);
  p.num_file_on_screen = 1;
  struct Case {
    const char* typed;
    int32_t button;
    float stored;
    bool accepted;
  };
  // The bound itself is refused: 0.1 fails and 0.1001 passes. An emptied or unreadable field
  // leaves the wavelength as it was, and of two values on the line the first is taken.
  const Case cases[] = {
      {"0.1", 3, 1.5406f, false}, {"0.1001", 3, 0.1001f, true}, {"", 3, 1.5406f, false},
      {"abc", 3, 1.5406f, false}, {"2.0", 4, 1.5406f, false},   {"1.54056, 1.544", 3, 1.54056f, true},
  };
  for (const Case& c : cases) {
    p.longueur_d_onde(2) = 1.5406f;
    // Starts true, so the check shows that a refused or cancelled run clears the flag.
    p.wl = true;
    script(std::string("type 2 \"") + c.typed + "\"\nclick " + std::to_string(c.button) + "\n");
    tvm::select_longueurdonde(2);
    done();
    EXPECT_FLOAT_EQ(p.longueur_d_onde(2), c.stored) << c.typed;
    EXPECT_EQ(p.wl, c.accepted) << c.typed;
    EXPECT_EQ(p.click_on_ok, c.accepted) << c.typed;
  }
  // The label names the pattern, or the single-crystal profile file; the title says "new"
  // for another pattern while the wavelength is being changed.
  auto opened = [&](int32_t n) {
    script("click 4\n");
    tvm::select_longueurdonde(n);
    done();
    return last_opened();
  };
  EXPECT_EQ(opened(2), "open  Enter wavelength (Å): ");
  p.change_wl = true;
  EXPECT_EQ(opened(2), "open  Enter new wavelength (Å): ");
  // Pattern 1 is the one on screen, so its title has no "new" even though change_wl is set.
  EXPECT_EQ(opened(1), "open  Enter wavelength (Å): ");
  p.prof_fit_type.Korvalin = p.KV_Xtal = true;
  EXPECT_EQ(st.wavelength[0].label, "  1- file1.dat");
  p.PRF_reduit = "crystal.prf";
  EXPECT_EQ(opened(2), "open  Enter new wavelength (Å): ");
  EXPECT_EQ(st.wavelength[0].label, "crystal.prf");
  EXPECT_EQ(st.wavelength[1].text, "1.54056");
}

TEST_F(Dialogs, TheP1CoefficientIsStoredEvenWhenNotUsable) {
  load(1);
  p.data_tof = true;
  // A value that reads is stored before it is judged: -5 and 5e-7 both land in p1 but leave
  // coef_p1 false. Text that does not read leaves the 7200.5 of the row before, so the order of
  // the rows matters.
  const std::tuple<const char*, float, bool> cases[] = {
      {"-5", -5.0f, false}, {"0.0000005", 5e-7f, false}, {"7200.5", 7200.5f, true}, {"", 7200.5f, false},
      {"x", 7200.5f, false}};
  for (const auto& [typed, stored, usable] : cases) {
    p.coef_p1 = true;
    script(std::string("type 2 \"") + typed + "\"\nclick 3\n");
    tvm::coefficient_passage(1);
    done();
    EXPECT_FLOAT_EQ(p.p1(1), stored) << typed;
    EXPECT_EQ(p.coef_p1, usable) << typed;
  }
  EXPECT_EQ(last_opened(), "open Enter p1 coefficient: t.o.f. = p1 . d(Å):");
  // Energy data, then neither: the title of the last opening stays.
  p.data_tof = false, p.data_energy = true;
  script("click 4\n");
  tvm::coefficient_passage(1);
  done();
  EXPECT_FALSE(p.coef_p1);
  EXPECT_FLOAT_EQ(p.p1(1), 7200.5f);
  p.data_energy = false;
  script("click 4\n");
  tvm::coefficient_passage(1);
  done();
  EXPECT_EQ(last_opened(), "open Enter p1 coefficient: energy (KeV) = p1 / d(Å):");
}

// --- export ranges, the UXD unit, the microstructure kind and the reading box -----------

TEST_F(Dialogs, TheInstrm0RangeKeepsToTheDataWithinOneStep) {
  // 801 points from 10 to 90 give a step of 80 / 800 = 0.1, and the limits may pass the data by no
  // more than that: 9.95 and 90.05 are accepted, 9.85 and 90.2 are refused.
  load(1, 801);
  p.num_file_on_screen = 1;
  p.Xmini = 10, p.Xmaxi = 90;
  // The values keep their field's blanks in the messages; only the end is trimmed.
  const std::string below = " !! 2theta_min <    10.000000     !!", above_end = " !! 2theta_max >    90.000000     !!";
  struct Case {
    const char* ini;
    const char* fin;
    int32_t radio;
    bool accepted;
    std::string message;
  };
  const Case cases[] = {
      {"9.95", "90.05", 7, true, ""},
      {"9.85", "90", 7, false, below},
      {"10", "90.2", 8, false, above_end},
      {"50", "40", 7, false, "!! 2theta_min > 2theta_max !!"},
      {"95", "96", 7, false, " !! 2theta_min >    90.000000     !!"},
      {"", "90", 7, false, below},  // emptied: 0.0
      {"a", "90", 7, false, ""},    // unreadable: silent
  };
  for (const Case& c : cases) {
    // Neither possible result is -1, so the check on an accepted run shows that the dialog wrote
    // the format: 1 for the first button, 0 for the second.
    int32_t format = -1;
    script(std::string("type 4 \"") + c.ini + "\"\ntype 5 \"" + c.fin + "\"\ncheck " + std::to_string(c.radio) +
           " 1\nclick 9\n" + (c.message.empty() ? "" : "answer 1\n"));
    const std::size_t shown = boxes().size();
    tvm::dialog_box_2theta_limits(format);
    done();
    EXPECT_EQ(p.click_on_ok, c.accepted) << c.ini;
    if (c.accepted) { EXPECT_EQ(format, 1); }
    if (!c.message.empty()) {
      ASSERT_EQ(boxes().size(), shown + 1) << c.ini;
      EXPECT_EQ(boxes().back(), "Tavimore message:  | " + c.message + " | style 0") << c.ini;
    } else {
      EXPECT_EQ(boxes().size(), shown) << c.ini;
    }
  }
  int32_t format = -1;
  script("type 5 \"90\"\ncheck 8 1\nclick 9\n");
  tvm::dialog_box_2theta_limits(format);
  done();
  // The last case left "a" in the lower field, yet this run is accepted without typing it again,
  // so the items are built anew with the data's range at each opening.
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_EQ(format, 0);
  // The items offer the data's range and a step of 0.1 for 801 points.
  EXPECT_FLOAT_EQ(p.Theta_step, 0.1f);
  EXPECT_EQ(layout(st.limits), (Lines{"20 2theta_min (10.000000 deg.) : | @10,10 w100",
                                      "20 2theta_max (90.000000 deg.) : | @10,21 w100",
                                      "20 Step in 2theta (0.100000 deg.):| @10,32 w100",
                                      "15 |10.000000 @120,10 w50", "15 |90 @120,21 w50",
                                      "15 |0.100000 @120,32 w50", "11 Korvalin/Tavimore format| @10,54 w125",
                                      "11 Checkcell format| @10,65 w125", "1 | @73,87 w30", "2 | @146,87 w30"}));

  // A pattern of one point has no step: refused with a message, nothing asked.
  p.nombre_de_points(1) = 1;
  // A single point spans no range, so both ends are set to 10. The script has just the answer to
  // the message, which shows that the dialog itself does not open.
  p.Xmaxi = 10;
  script("answer 1\n");
  tvm::dialog_box_2theta_limits(format);
  done();
  EXPECT_FALSE(p.click_on_ok);
  EXPECT_EQ(boxes().back(),
            "Tavimore message:  | !! The pattern has fewer than two points: no step to export !! | style 0");
}

TEST_F(Dialogs, TheXyRangeIsOfferedAgainAndMayEndBeyondTheData) {
  load(1, 801);
  p.num_file_on_screen = 1;
  p.Xmini = 10, p.Xmaxi = 90;
  p.legend_2theta = "2Theta (deg.)";
  p.legend_X.text = "2Theta (deg.)";
  int32_t header = -1;
  script("type 3 \"20\"\ntype 4 \"120\"\nclick 6\n");
  tvm::dialog_box_2theta_limits_xy(header);
  done();
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_EQ(header, 1);
  EXPECT_FLOAT_EQ(p.Theta_ini, 20);
  // The end may lie beyond the data: 120 is kept although the data stop at 90.
  EXPECT_FLOAT_EQ(p.Theta_fin, 120);
  EXPECT_EQ(st.limits_xy[0].label, "2Theta_min (10.0000 deg.) : ");

  // The second opening offers the first range; other spaces get plain X labels.
  p.legend_X.text = "d-spacing (A)";
  script("check 5 0\nclick 6\n");
  tvm::dialog_box_2theta_limits_xy(header);
  done();
  EXPECT_EQ(header, 0);
  EXPECT_EQ(st.limits_xy[2].text, "20.0000");
  EXPECT_EQ(st.limits_xy[3].text, "120.0000");
  EXPECT_EQ(st.limits_xy[1].label, "X_max (90.0000 : ");

  // The start has no tolerance here: 9.99 is refused against 10, unlike in the other range dialog,
  // which allows one step. The start is also checked against the upper limit, and an emptied end
  // of 0 falls below the start.
  const std::tuple<const char*, const char*, const char*> refused[] = {
      {"9.99", "95", " !! 2theta_min <    10.0000       !!"},
      {"91", "95", " !! 2theta_min >    90.0000       !!"},
      {"20", "", "!! 2theta_min > 2theta_max !!"}};  // emptied end: 0.0
  for (const auto& [ini, fin, message] : refused) {
    script(std::string("type 3 \"") + ini + "\"\ntype 4 \"" + fin + "\"\nclick 6\nanswer 1\n");
    tvm::dialog_box_2theta_limits_xy(header);
    done();
    EXPECT_FALSE(p.click_on_ok) << ini;
    EXPECT_EQ(boxes().back(), std::string("Tavimore message:  | ") + message + " | style 0") << ini;
  }
}

TEST_F(Dialogs, UxdUnitAndMicrostructureKind) {
  // Starts true, so that a plain OK with the first button preset visibly changes it to false.
  bool cps = true;
  script("click 3\n");
  tvm::dialog_box_cps(cps);
  done();
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_FALSE(cps);
  script("check 2 1\nclick 3\n");
  tvm::dialog_box_cps(cps);
  done();
  EXPECT_TRUE(cps);
  script("click 4\n");
  tvm::dialog_box_cps(cps);
  done();
  EXPECT_FALSE(p.click_on_ok);
  EXPECT_TRUE(cps);
  EXPECT_EQ(last_opened(), "open .UXD data:");

  struct Case {
    bool whp_before, ass_before;
    int32_t button;  // 1 Williamson-Hall, 2 average size-strain
    bool ok, whp, ass;
  };
  // The same kind of plot may be chosen again, but not the other kind while one is active. A
  // refused choice leaves both flags as they were and clears click_on_ok.
  const Case cases[] = {
      {false, false, 2, true, false, true}, {true, false, 1, true, true, false},
      {false, true, 2, true, false, true},  {false, true, 1, false, false, true},
      {true, false, 2, false, true, false},
  };
  for (const Case& c : cases) {
    p.WHP_plot = c.whp_before, p.ASS_plot = c.ass_before;
    script("check " + std::to_string(c.button) + " 1\nclick 3\n" + (c.ok ? "" : "answer 1\n"));
    tvm::kvmic_dialog_box();
    done();
    EXPECT_EQ(p.click_on_ok, c.ok) << c.button;
    EXPECT_EQ(p.WHP_plot, c.whp) << c.button;
    EXPECT_EQ(p.ASS_plot, c.ass) << c.button;
    if (!c.ok) {
      EXPECT_EQ(boxes().back(), "Tavimore message:  | WHP and ASS plots can not be mixed: please Reset !! | style 0");
    }
  }
  // Built once: the last choice is shown; Cancel changes nothing.
  p.WHP_plot = p.ASS_plot = false;
  script("click 4\n");
  tvm::kvmic_dialog_box();
  done();
  // The last row of the table was refused, but its button is the one still ticked: the records
  // keep what the user chose, not what was accepted.
  EXPECT_TRUE(tvm::dlg::ticked(st.kvmic[1]));
  EXPECT_FALSE(p.click_on_ok);
  EXPECT_FALSE(p.WHP_plot || p.ASS_plot);
}

TEST_F(Dialogs, OneReadingBoxAtATimeAndTheRedrawClosesIt) {
  p.current_file_name = "/data/quartz.xy";
  const std::pair<const char*, const char*> stages[] = {
      {"read", "Tavimore is reading the data"},
      {"process", "Processing data for plot. Please wait ..."},
      {"other", "Reading and process the data"}};
  int32_t previous = 0;
  // Each stage opens a new modeless box, and the one before must be gone by then. The window
  // number is kept in previous because reading_data_box is overwritten by the next call.
  for (const auto& [stage, text] : stages) {
    tvm::create_reading_data_box(stage);
    ASSERT_TRUE(it::window_exists(p.reading_data_box)) << stage;
    if (previous) {
      EXPECT_FALSE(it::window_exists(previous)) << stage;
    }
    previous = p.reading_data_box;
    EXPECT_EQ(tvm::reading_box_items().at(0).label, text);
    EXPECT_EQ(p.tmp_window, 0);
  }
  // Each closing comes before the next opening, so two boxes do not overlap. The list ends with an
  // opening: the last box is still on screen when the test ends.
  EXPECT_EQ(it::log().of("dialog"), (Lines{"open /data/quartz.xy: | modeless", "close /data/quartz.xy: | 2",
                                           "open /data/quartz.xy: | modeless", "close /data/quartz.xy: | 2",
                                           "open /data/quartz.xy: | modeless"}));
}
