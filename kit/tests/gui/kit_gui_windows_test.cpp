// Toolbars at their positions, command states shared by menu entries and toolbar buttons,
// cursor shapes, drawing child windows with a dialog pane, off-screen bitmaps and mouse
// positions in user units, pastes into the texts and the user's close of an editor window,
// driven headless by scripts (and again under Xvfb with xcb).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QMainWindow>
#include <QTableWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "kit/qt/backend.h"
#include "kit/qt/backend_impl.h"
#include "kit/qt/windows.h"
#include "kit/tests/model3d_fixture.h"
#include "runtime/errors.h"

const kit::ResourceSet& kit_gui_windows_test_resources();

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
using kit::MsgKind;

class KitWindows : public ::testing::Test {
 protected:
  void SetUp() override { res::start(kit_gui_windows_test_resources()); }
  void TearDown() override { res::finish(); }
};

// The script's fault when the program next waits.
std::string script_fault(const std::string& script) {
  res::play_script(script);
  try {
    for (int i = 0; i < 50; ++i) res::wait_message();
  } catch (const fio::ProgramStop& e) {
    return e.what();
  }
  return "no fault";
}

// The next message that is not a resize or an expose.
kit::Message next_input() {
  while (true) {
    kit::Message m = res::wait_message();
    if (m.kind != MsgKind::Resize && m.kind != MsgKind::Expose) return m;
  }
}

uint32_t pixel(const kit::gfx::Rgba& p, int32_t x, int32_t y) {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4;
  return static_cast<uint32_t>(p.pixels[i]) | static_cast<uint32_t>(p.pixels[i + 1]) << 8 |
         static_cast<uint32_t>(p.pixels[i + 2]) << 16;
}

// The plot program's mode changes: toolbars swapped at position 1, the view toolbar at 4,
// every change logged in order; tips from the string table (the button's own without one).
TEST_F(KitWindows, ToolbarSwapsAndPositionsInTheLogsOrder) {
  res::open_main_window("Plot", 30001, 800, 600);
  res::put_toolbar(0, 1, 30101);
  res::put_toolbar(0, 1, 30102);
  res::put_toolbar(0, 4, 30104);
  res::put_toolbar(0, 1, 30103);
  res::put_toolbar(0, 4, 0);
  EXPECT_EQ(res::log().of("toolbar"),
            (std::vector<std::string>{"0 1 30101", "0 1 30102", "0 4 30104", "0 1 30103", "0 4 0"}));
  EXPECT_EQ(res::toolbar_at(0, 1), 30103);
  EXPECT_EQ(res::toolbar_at(0, 4), 0);
  res::put_toolbar(0, 1, 30102);
  res::put_toolbar(0, 4, 30104);
  EXPECT_EQ(res::toolbar_contents(0, 1),
            "#40002 Open a file\n-\n#40105 Shift all profiles graphically\n#40113 End shifting\n");
  EXPECT_EQ(res::toolbar_contents(0, 4), "#40106 Zoom out\n#40109 Own tip\n");
  EXPECT_THROW(res::put_toolbar(0, 5, 30101), fio::ProgramStop);
  EXPECT_THROW(res::put_toolbar(0, 1, 30999), fio::ProgramStop);
}

// The main menu taken away and installed again: away, its commands have no entry and a
// script cannot choose them while a toolbar put meanwhile still works; back, every entry
// is as the resources write it whatever the program had changed; each change is logged.
TEST_F(KitWindows, MainMenuRemovedAndInstalledAgain) {
  res::open_main_window("Plot", 30001, 800, 600);
  EXPECT_EQ(res::main_menu(), 30001);
  res::menu_enable(40014, false);
  res::menu_check(40105, true);
  res::put_main_menu(0);
  EXPECT_EQ(res::main_menu(), 0);
  EXPECT_THROW(res::menu_enable(40002, true), fio::ProgramStop);
  EXPECT_EQ(script_fault("menu 40002\n"), "script line 1: no menu command 40002");
  res::put_toolbar(0, 1, 30101);
  res::play_script("toolbar 40014\n");
  EXPECT_EQ(next_input().value1, 40014);
  res::put_toolbar(0, 1, 0);
  res::put_main_menu(30001);
  EXPECT_EQ(res::main_menu(), 30001);
  EXPECT_TRUE(res::menu_is_enabled(40014));
  EXPECT_FALSE(res::menu_is_checked(40105));
  res::play_script("menu 40002\n");
  EXPECT_EQ(next_input().value1, 40002);
  // Another menu in its place, then a number not in the resources: refused, nothing changed.
  res::put_main_menu(30004);
  EXPECT_THROW(res::menu_is_enabled(40002), fio::ProgramStop);
  EXPECT_TRUE(res::menu_is_enabled(40205));
  EXPECT_THROW(res::put_main_menu(30999), fio::ProgramStop);
  EXPECT_EQ(res::main_menu(), 30004);
  EXPECT_TRUE(res::menu_is_enabled(40205));
  EXPECT_EQ(res::log().of("main_menu"), (std::vector<std::string>{"0", "30001", "30004"}));
}

// One call greys a command's menu entry and its toolbar button; a script cannot press a
// greyed or a hidden button, and a pressed one is a menu message with the command.
TEST_F(KitWindows, ButtonsShareTheirCommandsState) {
  res::open_main_window("Plot", 30001, 800, 600);
  res::put_toolbar(0, 1, 30101);
  res::menu_enable(40014, false);
  EXPECT_FALSE(res::command_is_enabled(0, 40014));
  EXPECT_EQ(res::toolbar_contents(0, 1), "#40002 Open a file\n#40014 Print the plot greyed\n");
  EXPECT_EQ(script_fault("toolbar 40002\ntoolbar 40014\n"), "script line 2: toolbar button 40014 is greyed");
  res::command_enable(0, 40014, true);
  EXPECT_TRUE(res::menu_is_enabled(40014));
  // A numbered sub-menu is greyed and checked as a whole.
  res::command_enable(0, 40006, false);
  res::command_check(0, 40006, true);
  EXPECT_FALSE(res::menu_is_enabled(40006));
  EXPECT_TRUE(res::command_is_checked(0, 40006));
  EXPECT_TRUE(res::menu_is_enabled(40105));
  res::play_script("toolbar 40014\n");
  kit::Message m = next_input();
  EXPECT_EQ(m.kind, MsgKind::MenuSelect);
  EXPECT_EQ(m.value1, 40014);
  EXPECT_EQ(m.win, 0);
  // 40105 is not on toolbar 30101: not shown is not pressable.
  EXPECT_EQ(script_fault("toolbar 40105\n"), "script line 1: toolbar button 40105 is not shown");
  // The pair 40105/40113: check marks and greying through one call reach both.
  res::put_toolbar(0, 1, 30102);
  res::command_enable(0, 40113, false);
  res::command_check(0, 40105, true);
  EXPECT_TRUE(res::menu_is_checked(40105));
  EXPECT_EQ(res::toolbar_contents(0, 1),
            "#40002 Open a file\n-\n#40105 Shift all profiles graphically [x]\n#40113 End shifting greyed\n");
  // A toolbar-only command (40106 has no menu entry) is greyed by the same call.
  res::put_toolbar(0, 4, 30104);
  res::command_enable(0, 40106, false);
  EXPECT_EQ(script_fault("toolbar 40106\n"), "script line 1: toolbar button 40106 is greyed");
  res::play_script("toolbar 40109\n");
  EXPECT_EQ(next_input().value1, 40109);
}

// A button's picture is the button's: the menu bar keeps the entry's word even for an entry
// of the bar itself, while greying still reaches both. A strip gives the buttons its
// pictures in order (a separator takes none, a button's own picture wins).
TEST_F(KitWindows, ToolbarPicturesStayOnTheButtons) {
  namespace win = kit::qt::win;
  res::open_main_window("3D", 30002, 800, 600);
  res::put_toolbar(0, 1, 30109);
  EXPECT_FALSE(win::menu_entry_shows_picture(0, 40041));
  EXPECT_EQ(kit::qt::Backend::instance().menu_text(40041), "Exit 3D OpenGL Model");
  EXPECT_NE(win::toolbar_picture_colour(0, 1, 40041), -1);
  res::command_enable(0, 40041, false);
  EXPECT_EQ(res::toolbar_contents(0, 1), "#40041 Leave the 3-D view greyed\n");
  EXPECT_EQ(script_fault("toolbar 40041\n"), "script line 1: toolbar button 40041 is greyed");
  res::command_enable(0, 40041, true);
  res::command_check(0, 40041, true);
  EXPECT_EQ(res::toolbar_contents(0, 1), "#40041 Leave the 3-D view [x]\n");
  res::play_script("toolbar 40041\n");
  kit::Message m = next_input();
  EXPECT_EQ(m.value1, 40041);
  EXPECT_TRUE(res::command_is_checked(0, 40041));  // the program's to change

  res::put_toolbar(0, 4, 30110);
  EXPECT_EQ(win::toolbar_picture_colour(0, 4, 40050), 0x0000FF);
  EXPECT_EQ(win::toolbar_picture_colour(0, 4, 40051), win::toolbar_picture_colour(0, 1, 40041));
  EXPECT_EQ(win::toolbar_picture_colour(0, 4, 40054), 0xFF0000);
  EXPECT_FALSE(win::menu_entry_shows_picture(0, 40054));
}

// Menu help stands in the first status part only while a drop-down shows the entry, or, for
// an entry of the bar itself, while the pointer is on the bar; then the program's text is back.
TEST_F(KitWindows, MenuHelpGivesThePartBack) {
  res::open_main_window("3D", 30002, 800, 600);
  res::put_toolbar(0, 1, 30109);
  res::status_bar_parts({5000, 5000});
  res::status_bar_text(1, "job.pcr");
  for (kit::Message m; res::poll_message(m);) {
  }
  res::play_script("hover 40050\n");
  EXPECT_THROW(res::wait_message(), fio::ProgramStop);
  EXPECT_EQ(res::status_bar_contents(1), "Draw the wires only");
  res::play_script("hover 40041\n");
  EXPECT_THROW(res::wait_message(), fio::ProgramStop);
  EXPECT_EQ(res::status_bar_contents(1), "Leave the 3-D view");
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(kit::qt::Backend::instance().impl().main->menuBar(), &leave);
  EXPECT_EQ(res::status_bar_contents(1), "job.pcr");
}

// Where the program gave the window no status bar, pointing at entries and toolbar buttons
// makes none: the window's inside keeps its height (a 3-D picture drawn there does not jump).
TEST_F(KitWindows, MenuHelpMakesNoStatusBar) {
  res::open_main_window("3D", 30002, 800, 600);
  res::put_toolbar(0, 1, 30109);
  QMainWindow* main = kit::qt::Backend::instance().impl().main;
  for (kit::Message m; res::poll_message(m);) {
  }
  const int inside = main->centralWidget()->height();
  res::play_script("hover 40050\nhover 40041\n");
  for (kit::Message m; !res::script_finished();) res::wait_message_for(10, m);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(main->menuBar(), &leave);
  EXPECT_EQ(main->findChild<QStatusBar*>(), nullptr);
  EXPECT_EQ(main->centralWidget()->height(), inside);
}

// Texts as a person reads them: an edit `width` characters wide holds that many digits; a
// longer text put by the program shows its beginning; a grid squeezed by its dialog still
// shows its first three rows whole; tab titles and column titles are not cut.
TEST_F(KitWindows, EditTextsAndGridRowsShowWhole) {
  auto& dialogs = kit::qt::Backend::instance().impl().dialogs;
  res::load_dialog(170);
  res::put_text(1702, "-1.2345");
  res::show_dialog(res::Show::Modeless);
  auto* edit = static_cast<QLineEdit*>(dialogs.at(170).widgets.at(1702));
  EXPECT_GE(edit->contentsRect().width(), edit->fontMetrics().horizontalAdvance("012345"));
  res::put_text(1702, "0.5000  0.0000  -0.2500");
  EXPECT_EQ(edit->cursorPosition(), 0);
  res::hide_dialog();
  res::load_dialog(175);
  res::show_dialog(res::Show::Modeless);
  QWidget* d = dialogs.at(175).window;
  auto* grid = static_cast<QTableWidget*>(dialogs.at(175).widgets.at(1750));
  d->resize(d->width(), 60);
  QCoreApplication::processEvents();
  EXPECT_GE(grid->viewport()->height(), 3 * grid->rowHeight(0)) << grid->height();
  res::hide_dialog();
  // Every tab's title and a column's title whole, however narrow the pages.
  res::load_dialog(176);
  res::show_dialog(res::Show::Modeless);
  auto* tabs = static_cast<QTabWidget*>(dialogs.at(176).widgets.at(1760));
  EXPECT_GE(tabs->tabBar()->width(), tabs->tabBar()->sizeHint().width());
  auto* narrow = static_cast<QTableWidget*>(dialogs.at(177).widgets.at(1770));
  EXPECT_GE(narrow->columnWidth(0), narrow->fontMetrics().horizontalAdvance("Label"));
}

// The first and last columns of a picture that hold ink, the text's dark pixels, `side`
// pixels in from its left and right edges (a part's frame is left out).
std::pair<int, int> ink_columns(const QImage& picture, int side) {
  int first = -1, last = -1;
  for (int x = side; x < picture.width() - side; ++x)
    for (int y = 0; y < picture.height(); ++y)
      if (qGray(picture.pixel(x, y)) < 100) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// A status-bar part shows a short text whole, as the editor's window shows its counts, date
// and time: the width it asks for and has holds the text's advance, its frame, its contents
// margins and the label's own margin and indent, and its ink spans as many columns as the
// same text in an unframed label wide enough. A long path shows shortened in its middle, its whole text as the tool tip, and does not widen
// the window.
TEST_F(KitWindows, StatusPartsShowShortTextsWholeAndLongPathsShortened) {
  res::open_main_window("Editor of PCR Files - pbso4", 30001, 615, 300);
  res::status_bar_parts({6400, 900, 900, 900, 900});
  const std::vector<std::string> texts = {"pbso4", "Profiles:  1", "Phases:  1", " 1/ 1/2027", "19:55:10"};
  for (std::size_t i = 0; i < texts.size(); ++i) res::status_bar_text(static_cast<int32_t>(i + 1), texts[i]);
  auto& impl = kit::qt::Backend::instance().impl();
  QMainWindow* main = impl.main;
  auto check_whole = [&](const char* when, std::size_t from) {
    kit::qt::settle_windows();
    for (std::size_t i = from; i < texts.size(); ++i) {
      QLabel* part = impl.status_labels[i];
      const QString text = QString::fromStdString(texts[i]);
      const QFontMetrics fm = part->fontMetrics();
      const QMargins m = part->contentsMargins();
      const int indent = part->indent() >= 0 ? part->indent() : fm.horizontalAdvance(QLatin1Char('x')) / 2 - part->margin();
      // The contents margins hold the frame too (a frame is drawn within them).
      const int need = fm.horizontalAdvance(text) + m.left() + m.right() + 2 * part->margin() + indent;
      EXPECT_GE(part->sizeHint().width(), need) << when << " " << texts[i];
      EXPECT_GE(part->width(), need) << when << " " << texts[i];
      EXPECT_EQ(part->text(), text) << when;
      EXPECT_FALSE(kit::qt::status_part_cut(part)) << when << " " << texts[i];
      QLabel plain(text);
      plain.setFont(part->font());
      plain.resize(plain.sizeHint().width() + 40, part->height());
      const auto [a, b] = ink_columns(plain.grab().toImage(), 0);
      const auto [c, d] = ink_columns(part->grab().toImage(), part->frameWidth() + 1);
      ASSERT_GE(a, 0) << texts[i];
      EXPECT_EQ(d - c, b - a) << when << " " << texts[i] << ": the text's last columns are not shown";
    }
  };
  check_whole("as opened", 0);
  const int wide = main->width();
  std::string path = "/home/user";
  while (path.size() < 300) path += "/a_folder_of_a_deep_job";
  path += "/pbso4.pcr";
  res::status_bar_text(1, path);
  kit::qt::settle_windows();
  QLabel* first = impl.status_labels[0];
  const QString shown = first->text();
  EXPECT_LE(main->width(), wide);
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith("/home/")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("pbso4.pcr")) << shown.toStdString();
  EXPECT_EQ(first->toolTip().toStdString(), path);
  EXPECT_EQ(res::status_bar_contents(1), path);
  EXPECT_FALSE(kit::qt::status_part_cut(first));
  check_whole("beside the long path", 1);
}

// Every status text that the bar has room for is shown whole, however narrow its part's own
// width: a menu help in a narrow first part takes the room the other parts leave, and the
// mouse prompt of a picking mode keeps at least half the bar, in windows the size they have on
// small and large screens.
TEST_F(KitWindows, StatusTextsWithRoomInTheBarShowWhole) {
  struct Case {
    const char* name;
    int32_t window_width;
    std::vector<int32_t> widths;
    std::vector<std::string> texts;
  };
  const std::vector<int32_t> viewer = {900, 5000, 720, 850, 290, 600, -1};
  const std::vector<std::string> viewer_texts = {"Exit of the Kiprel Program", "5.4300 5.4300 5.4300 90.00 90.00 90.00",
                                                 "Space group:", "F d -3 m", "HKL:", "1  1  1", ""};
  const std::vector<int32_t> launcher = {1200, 4350, 650, 1400, 410, 560, 425, 1005};
  const std::vector<std::string> launcher_texts = {"Settings of Toolbar Program", "/home/user/jobs/pbso4", "Code File:",
                                                   "pbso4", "Type:", "pcr", "Date:", "02/01/2027"};
  // Picking mode: three fields of 0.5, 0.25 and 0.25 before the three that stay on show.
  const std::vector<int32_t> picking = {5000, 2500, 2500, 1000, 3000, 3000};
  const std::vector<std::string> prompt = {"Mouse: Left : select point / Right: Valid & exit", " ", " ", "", " ", " "};
  const std::vector<int32_t> classic = {1000, 1000, 1000, 1000, 3000, 3000};
  const std::vector<Case> cases = {
      {"viewer, small screen", 819, viewer, viewer_texts},
      {"viewer, large screen", 1280, viewer, viewer_texts},
      {"launcher", 950, launcher, launcher_texts},
      {"picking, small screen", 921, picking, prompt},
      {"picking, large screen", 1440, picking, prompt},
      {"classic menu help", 921, classic, {"File and high-level functions", "09:04", "", "", " ", " "}},
      {"classic tools help", 921, classic, {"Some crystallographic tools", "09:04", "", "", " ", " "}},
  };
  for (const Case& c : cases) {
    res::open_main_window("Status", 30001, c.window_width, 400);
    res::status_bar_parts(c.widths);
    for (std::size_t i = 0; i < c.texts.size(); ++i) res::status_bar_text(static_cast<int32_t>(i + 1), c.texts[i]);
    kit::qt::settle_windows();
    const auto& parts = kit::qt::Backend::instance().impl().status_labels;
    int all = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      all += parts[i]->width();
      EXPECT_EQ(parts[i]->text().toStdString(), c.texts[i]) << c.name;
      EXPECT_TRUE(parts[i]->toolTip().isEmpty()) << c.name << " " << i + 1;
      EXPECT_FALSE(kit::qt::status_part_cut(parts[i])) << c.name << " " << i + 1;
    }
    if (c.widths == picking) {
      EXPECT_GE(2 * parts[0]->width(), all - 2) << c.name << ": less than half the bar";
    }
    res::close_main_window();
  }
}

// A text the bar cannot hold is shortened: a path in its middle, any other text at its end,
// with the whole text as tool tip; a text shortened although the bar had room is reported.
TEST_F(KitWindows, StatusTextsTooLongAreShortenedByWhatTheyHold) {
  const std::string sentence = "Select the background points of the pattern with the left button of the mouse, "
                               "then validate them with the right button";
  const std::string path = "/home/user/a_folder_of_a_deep_job/another_folder_of_that_job/pbso4_at_room_temperature.pcr";
  res::open_main_window("Status", 30001, 400, 300);
  res::status_bar_parts({7000, 3000});
  for (const std::string& text : {sentence, path}) {
    res::status_bar_text(1, text);
    res::status_bar_text(2, "09:04");
    kit::qt::settle_windows();
    QLabel* first = kit::qt::Backend::instance().impl().status_labels[0];
    const QString shown = first->text(), whole = QString::fromStdString(text);
    ASSERT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    const QStringList ends = shown.split(QChar(0x2026));
    EXPECT_TRUE(whole.startsWith(ends.front())) << shown.toStdString();
    const bool tail_kept = whole.endsWith(ends.back()) && ends.back().endsWith(".pcr");
    EXPECT_EQ(tail_kept, text == path) << shown.toStdString();
    if (text != path) {
      EXPECT_TRUE(ends.back().isEmpty()) << shown.toStdString();
    }
    EXPECT_EQ(first->toolTip(), whole);
    EXPECT_EQ(res::status_bar_contents(1), text);
    EXPECT_FALSE(kit::qt::status_part_cut(first));
  }
  // A part kept narrower than its text while the other part has room to spare.
  res::status_bar_text(1, "Exit of the Kiprel Program");
  QLabel* first = kit::qt::Backend::instance().impl().status_labels[0];
  first->setMaximumWidth(first->fontMetrics().horizontalAdvance("Exit of the"));
  kit::qt::settle_windows();
  EXPECT_NE(first->text().toStdString(), "Exit of the Kiprel Program");
  EXPECT_TRUE(kit::qt::status_part_cut(first));

  const std::vector<std::pair<const char*, bool>> kinds = {
      {"/home/user/job", true},  {"C:\\jobs\\pbso4", true}, {"../job", true}, {"pbso4.pcr", true},
      {"Mouse: Left : select point / Right: Valid & exit", false}, {"02/01/2027", false},
      {"Exit of the Kiprel Program", false}, {"Profiles:  1", false}, {"3.5", false}, {"", false}};
  for (const auto& [text, path_like] : kinds) EXPECT_EQ(kit::qt::status_text_is_path(text), path_like) << text;
}

// Buttons with a row of as many labels after them have their captions below: each caption
// centred under its own button, the buttons spread over the row; a row of labels of another
// count stays a row after them.
TEST_F(KitWindows, ButtonsCaptionedBelow) {
  res::load_dialog(181);
  res::show_dialog(res::Show::Modeless);
  kit::qt::settle_windows();
  auto& w = kit::qt::Backend::instance().impl().dialogs.at(181).widgets;
  auto in_group = [&](int32_t id) {
    QWidget* f = w.at(id);
    return QRect(f->mapTo(w.at(1810), QPoint(0, 0)), f->size());
  };
  const QRect group = w.at(1810)->rect();
  int previous_right = -1;
  for (int32_t k = 0; k < 3; ++k) {
    const QRect button = in_group(1811 + k), caption = in_group(1814 + k);
    EXPECT_GE(caption.top(), button.bottom()) << k;
    EXPECT_LE(caption.top() - button.bottom(), 12) << k;
    EXPECT_LE(std::abs(caption.center().x() - button.center().x()), 1) << k;
    EXPECT_GT(button.left(), previous_right) << k;
    previous_right = std::max(button.right(), caption.right());
  }
  EXPECT_GT(in_group(1813).right(), group.width() * 3 / 4);  // spread over the group's width
  EXPECT_GT(in_group(1817).top(), in_group(1814).bottom());
  EXPECT_EQ(in_group(1817).top(), in_group(1818).top());
  res::hide_dialog();
}

TEST_F(KitWindows, CursorShapesPerWindow) {
  res::open_main_window("Plot", 0, 400, 300);
  res::ChildWindow spec;
  spec.title = "Quick View PRF Window";
  const int32_t w = res::open_drawing_window(spec);
  res::set_cursor(0, res::CursorShape::FourWay);
  res::set_cursor(w, res::CursorShape::Busy);
  res::set_cursor(0, res::CursorShape::Arrow);
  EXPECT_EQ(res::cursor_shape(0), res::CursorShape::Arrow);
  EXPECT_EQ(res::cursor_shape(w), res::CursorShape::Busy);
  EXPECT_EQ(res::log().of("cursor"), (std::vector<std::string>{"0 2", std::to_string(w) + " 3", "0 0"}));
}

// Two child windows, one split with dialog 165 beside its picture: mouse, expose, resize,
// close, menu and toolbar messages carry the window's number, the pane's field changes the
// dialog's; status bars and toolbars belong to each window.
TEST_F(KitWindows, ChildWindowsCarryTheirNumbers) {
  res::open_main_window("Plot", 30001, 400, 300);
  res::ChildWindow a;
  a.title = "Generic Graphics on Tavimore";
  a.width = 500;
  a.height = 300;
  a.menu = 30004;
  a.status_parts = {5000, 5000};
  const int32_t wa = res::open_drawing_window(a);
  res::ChildWindow b;
  b.title = "Fourier";
  b.width = 1000;
  b.height = 650;
  b.pane_dialog = 165;
  const int32_t wb = res::open_drawing_window(b);
  EXPECT_NE(wa, wb);
  EXPECT_TRUE(res::dialog_loaded(165));
  auto [pw, ph] = res::window_drawing_size(wb);
  EXPECT_GT(pw, 500);
  EXPECT_LT(pw, 1000);  // the pane takes its part of the width
  EXPECT_GT(ph, 500);

  std::vector<kit::Message> seen;
  res::enable_messages(MsgKind::MouseButUp, true);
  res::enable_messages(MsgKind::MouseMove, true);
  res::enable_messages(MsgKind::FieldChanged, true);
  res::put_toolbar(wa, 1, 30108);
  res::window_status_text(wa, 2, "4 curves");
  EXPECT_EQ(res::window_status_contents(wa, 2), "4 curves");
  EXPECT_THROW(res::window_status_text(wb, 1, "none"), fio::ProgramStop);  // b has no status bar
  res::play_script("press 1 \"10,20\" window " + std::to_string(wa) + "\nmove \"30,40\" window " + std::to_string(wb) +
                   "\nrelease 3 \"50,60\" window " + std::to_string(wb) + "\nmenu 40002\ntoolbar 40198 window " +
                   std::to_string(wa) + "\ntype 1650 \"2.5\"\nclick 1\nclose " + std::to_string(wa) + "\n");
  while (!res::script_finished() || seen.empty() || seen.back().kind != MsgKind::CloseRequest) {
    kit::Message m = res::wait_message();
    seen.push_back(m);
  }
  auto find = [&](MsgKind kind) {
    auto it = std::find_if(seen.begin(), seen.end(), [&](const kit::Message& m) { return m.kind == kind; });
    EXPECT_NE(it, seen.end());
    return it == seen.end() ? kit::Message{} : *it;
  };
  EXPECT_EQ(find(MsgKind::MouseButDown).win, wa);
  EXPECT_EQ(find(MsgKind::MouseMove).win, wb);
  EXPECT_EQ(find(MsgKind::MouseButUp).win, wb);
  EXPECT_EQ(find(MsgKind::MouseButUp).value1, 3);
  EXPECT_EQ(find(MsgKind::CloseRequest).win, wa);
  for (const kit::Message& m : seen) {
    if (m.kind == MsgKind::MenuSelect) {
      EXPECT_EQ(m.win, m.value1 == 40198 ? wa : 0) << m.describe();
    }
    if (m.kind == MsgKind::FieldChanged || m.kind == MsgKind::PushButton) {
      EXPECT_EQ(m.win, 165) << m.describe();
    }
  }
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const kit::Message& m) { return m.kind == MsgKind::MenuSelect; }), 2);
  EXPECT_EQ(find(MsgKind::PushButton).value1, 1);
  res::select_dialog(165);
  EXPECT_DOUBLE_EQ(res::get_real(1650), 2.5);
  // Exposes and resizes of both windows arrived with their numbers (showing them laid them out).
  for (int32_t w : {wa, wb}) {
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const kit::Message& m) { return m.kind == MsgKind::Expose && m.win == w; }));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const kit::Message& m) { return m.kind == MsgKind::Resize && m.win == w; }));
  }
  // The close request closed nothing: the program does.
  EXPECT_TRUE(res::drawing_window_open(wa));
  EXPECT_EQ(res::toolbar_at(0, 1), 0);  // toolbars belong to their window
  res::close_drawing_window(wb);
  EXPECT_FALSE(res::dialog_loaded(165));
  EXPECT_FALSE(res::drawing_window_open(wb));
}

// A bitmap drawn off-screen and put at (0, 0) shows in the window's picture; an
// exclusive-or rubber band drawn twice gives the picture back pixel for pixel.
TEST_F(KitWindows, BitmapsAndExclusiveOrBands) {
  res::open_main_window("Plot", 0, 400, 300);
  res::ChildWindow spec;
  spec.title = "Bitmaps";
  spec.width = 320;
  spec.height = 240;
  const int32_t w = res::open_drawing_window(spec);
  kit::gfx::Graphics& g = res::graphics();
  const int32_t bm = res::create_bitmap(60, 40);
  res::select_bitmap(bm);
  g.units(0, 0, 1, 1);
  g.colour_rgb(0x0000FF);
  g.fill(kit::gfx::FillKind::Solid);
  g.rectangle(0, 0, 1, 1);
  const kit::gfx::Rgba bp = res::bitmap_picture(bm);
  EXPECT_EQ(bp.width, 60);
  EXPECT_EQ(pixel(bp, 30, 20), 0x0000FFu);
  res::put_bitmap(bm, w, 0, 0);
  kit::gfx::Rgba shown = res::window_picture(w);
  EXPECT_EQ(pixel(shown, 5, 5), 0x0000FFu);
  EXPECT_EQ(pixel(shown, 59, 39), 0x0000FFu);
  EXPECT_EQ(pixel(shown, 61, 5), 0xFFFFFFu);
  EXPECT_EQ(pixel(shown, 5, 41), 0xFFFFFFu);
  res::destroy_bitmap(bm);
  EXPECT_FALSE(res::bitmap_exists(bm));
  EXPECT_THROW(res::select_bitmap(bm), fio::ProgramStop);

  // Something under the band, then the band twice.
  res::select_window(w);
  g.units(0, 0, 1200, 800);
  g.colour_rgb(0x00FF00);
  g.line(0, 0, 1200, 800);
  res::update_window(w);
  const kit::gfx::Rgba before = res::window_picture(w);
  g.mode(kit::gfx::DrawMode::Xor);
  g.fill(kit::gfx::FillKind::Outline);
  g.colour_rgb(0xFF0000);
  g.rectangle(100, 100, 700, 500);
  res::update_window(w);
  EXPECT_NE(res::window_picture(w).pixels, before.pixels);
  g.rectangle(100, 100, 700, 500);
  res::update_window(w);
  EXPECT_EQ(res::window_picture(w).pixels, before.pixels);
  g.mode(kit::gfx::DrawMode::Normal);

  // The mouse in the units of the last update: 1200 x 800 over the drawing area.
  auto [dw, dh] = res::window_drawing_size(w);
  const kit::gfx::Pt mid = res::window_to_units(w, dw / 2, dh / 2);
  EXPECT_NEAR(mid.x, 600, 1200.0 / dw);
  EXPECT_NEAR(mid.y, 400, 800.0 / dh);
  const kit::gfx::Pt top_left = res::window_to_units(w, 0, 0);
  EXPECT_NEAR(top_left.x, 0, 1e-9);
  EXPECT_NEAR(top_left.y, 800, 1e-9);
  // And in the data units of a plot frame inside that area.
  kit::pg::Plot plot(g);
  plot.area(0.1, 0.1, 0.9, 0.9);
  plot.units(10, 0, 90, 100);
  const kit::gfx::Pt at = res::window_to_plot(w, static_cast<int32_t>(std::lround(0.9 * dw)), dh / 2, plot);
  EXPECT_NEAR(at.x, 90, 80.0 / dw);
  EXPECT_NEAR(at.y, 50, 100.0 / dh);
}

// A GL child window with its own menu, toolbar and five-part status bar, as the 3-D model
// view opens it: the model shows in its drawing area (through GL under xcb, projected
// offscreen), the command states are shared by menu and toolbar, every message carries the
// window's number, greyed commands stop a script, 2-D drawing is refused, and closing it
// through the GL call ends the whole child window.
TEST_F(KitWindows, GlChildWindowWithMenuToolbarAndStatusBar) {
  res::ChildWindow spec;
  spec.title = "Tavimore-2006 3.1";
  spec.width = 400;
  spec.height = 300;
  spec.menu = 30002;
  spec.status_parts = {2000, 2000, 2000, 2000, 2000};
  spec.gl = true;
  const int32_t w = res::open_drawing_window(spec);
  EXPECT_TRUE(res::gl_window_open(w));
  res::window_status_text(w, 1, "Model 3D");
  res::put_toolbar(w, 1, 30106);
  res::command_enable(w, 40051, false);
  res::command_enable(w, 40055, false);
  res::command_check(w, 40054, true);
  EXPECT_EQ(res::toolbar_contents(w, 1), "#40054 Lit / Gouraud shading [x]\n#40055 Lit / Phong shading greyed\n#40059 Stop\n");
  EXPECT_FALSE(res::command_is_enabled(w, 40051));

  kit::m3d::Model& m = res::model3d();
  kit::test::surface_model(m, 10, 4);
  kit::test::initial_view(m);
  m.set_method(2);  // solid unlit: the material's own colour on both platforms
  res::select_gl_window(w);
  res::draw_model();
  res::swap_gl_buffers();
  auto [dw, dh] = res::window_drawing_size(w);
  EXPECT_EQ(res::gl_window_size(w), (std::pair<int32_t, int32_t>{dw, dh}));
  EXPECT_LT(dh, 300);  // the menu, toolbar and status bar take their rows
  const kit::gfx::Rgba p = res::window_picture(w);
  ASSERT_EQ(p.width, dw);
  EXPECT_EQ(pixel(p, 1, 1), 0xC0C0C0u);
  int64_t model = 0;
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      const uint32_t c = pixel(p, x, y);
      model += std::abs(static_cast<int>(c & 0xFF) - 160) <= 2 && std::abs(static_cast<int>(c >> 8 & 0xFF) - 50) <= 2 &&
               std::abs(static_cast<int>(c >> 16) - 192) <= 2;
    }
  EXPECT_GT(model, 1000);
  // The plot program's units over the GL window, for the mouse.
  res::select_window(w);
  res::graphics().units(0, 0, 1200, 800);
  res::update_window(w);
  const kit::gfx::Pt mid = res::window_to_units(w, dw / 2, dh / 2);
  EXPECT_NEAR(mid.x, 600, 1200.0 / dw);
  EXPECT_NEAR(mid.y, 400, 800.0 / dh);
  kit::gfx::DrawList line;
  line.commands.emplace_back();
  line.commands.back().pts = {{0, 0}, {1, 1}};
  EXPECT_THROW(res::draw_on_window(w, line), fio::ProgramStop);

  res::enable_messages(MsgKind::MouseButUp, true);
  res::enable_messages(MsgKind::MouseMove, true);
  const std::string in = " window " + std::to_string(w);
  res::play_script("press 1 \"100,100\"" + in + "\nmove \"140,90\" left" + in + "\nrelease 1 \"140,90\"" + in +
                   "\nwheel up \"10,10\"" + in + "\nmenu 40050" + in + "\ntoolbar 40054" + in + "\nclose " +
                   std::to_string(w) + "\n");
  std::vector<kit::Message> seen;
  while (!res::script_finished() || seen.empty() || seen.back().kind != MsgKind::CloseRequest)
    seen.push_back(res::wait_message());
  std::vector<std::string> got;
  for (const kit::Message& msg : seen) {
    EXPECT_EQ(msg.win, w) << msg.describe();
    if (msg.kind != MsgKind::Resize && msg.kind != MsgKind::Expose)
      got.push_back(std::to_string(static_cast<int>(msg.kind)) + " " + std::to_string(msg.value1));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"5 1", "4 0", "6 1", "5 4", "2 40050", "2 40054", "9 0"}));
  for (MsgKind k : {MsgKind::Expose, MsgKind::Resize})
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const kit::Message& msg) { return msg.kind == k; }));
  EXPECT_TRUE(res::command_is_checked(w, 40054));  // check marks stay the program's

  // Greyed or absent commands of the window stop the script at their line.
  const std::pair<std::string, std::string> faults[] = {
      {"menu 40051" + in, "script line 1: menu command 40051 is greyed"},
      {"wait\ntoolbar 40055" + in, "script line 2: toolbar button 40055 is greyed"},
      {"menu 40059" + in, "script line 1: menu command 40059 is not in the menu of window " + std::to_string(w)},
      {"menu 40050 window 99", "script line 1: menu command 40050 is in no window 99"},
  };
  for (const auto& [script, fault] : faults) EXPECT_NE(script_fault(script).find(fault), std::string::npos) << script;

  res::close_gl_window(w);
  EXPECT_FALSE(res::drawing_window_open(w));
  EXPECT_FALSE(res::gl_window_open(w));
  EXPECT_EQ(res::selected_gl_window(), 0);
  EXPECT_EQ(res::log().of("window"), (std::vector<std::string>{"open " + std::to_string(w) + " Tavimore-2006 3.1",
                                                              "close " + std::to_string(w)}));
}

}  // namespace

namespace {

// The common dialogs answered by a script: a selection of three names and a cancelled one,
// a colour chosen and cancelled, the hard-copy options, a directory, the blocking viewer.
TEST_F(KitWindows, ChoosersAnsweredByTheScript) {
  res::play_script(
      "answer 1 \"/data/run/a.dat\" \"/data/run/b.dat\" \"/data/run/c d.dat\"\n"
      "answer 0\n"
      "answer 1 \"/data/run/a.dat\" \"/data/other/b.dat\"\n");
  res::FileSelection s = res::select_files("Data files|*.dat|", "Select files");
  EXPECT_TRUE(s.chosen);
  EXPECT_EQ(s.directory, "/data/run");
  EXPECT_EQ(s.names, (std::vector<std::string>{"a.dat", "b.dat", "c d.dat"}));
  EXPECT_EQ(s.joined(), std::string("/data/run\0a.dat\0b.dat\0c d.dat\0", 30));
  EXPECT_FALSE(res::select_files("Data files|*.dat|", "Select files").chosen);
  try {
    res::select_files("Data files|*.dat|", "Select files");
    ADD_FAILURE() << "a selection over two directories was taken";
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "script line 3: the selection spans two directories: /data/run and /data/other");
  }

  res::play_script("answer 1 65280\nanswer 0\n");
  int32_t colour = 0x0000FF;
  EXPECT_TRUE(res::choose_colour(colour, "Colour of the curve"));
  EXPECT_EQ(colour, 0x00FF00);
  EXPECT_FALSE(res::choose_colour(colour, "Colour of the curve"));
  EXPECT_EQ(colour, 0x00FF00);  // a cancel keeps the start colour

  res::play_script("answer 1 eps \"plot.eps\" letter portrait\nanswer 0\nanswer 1 fax \"x\" a4 portrait\n");
  res::HardCopyOptions o;
  o.file = "tavimore.ps";
  EXPECT_TRUE(res::hard_copy_options(o));
  EXPECT_EQ(o.driver, res::HardCopyDriver::Eps);
  EXPECT_EQ(o.file, "plot.eps");
  EXPECT_EQ(o.paper, res::Paper::Letter);
  EXPECT_FALSE(o.landscape);
  EXPECT_FALSE(res::hard_copy_options(o));
  EXPECT_EQ(o.file, "plot.eps");
  EXPECT_THROW(res::hard_copy_options(o), fio::ProgramStop);  // no driver "fax"

  const std::string here = kit::os::current_directory();
  const std::string dir = std::filesystem::temp_directory_path().string();
  res::play_script("answer 1 \"" + dir + "\"\n");
  std::string chosen = here;
  EXPECT_TRUE(res::select_directory("Working directory", chosen, true));
  EXPECT_EQ(std::filesystem::path(kit::os::current_directory()), std::filesystem::path(chosen));
  kit::os::change_directory(here);

  res::play_script("close\nmenu 1\n");
  res::view_text("Sequential results", "line 1\nline 2\n");
  try {
    res::view_text("Sequential results", "again");
    ADD_FAILURE() << "the viewer took a menu step";
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "script line 2: the viewer \"Sequential results\" waits for 'close', not 'menu'");
  }
  EXPECT_EQ(res::log().of("files"), (std::vector<std::string>(3, "Select files | Data files|*.dat|")));
  EXPECT_EQ(res::log().of("hardcopy").front(), "Hard copy options | postscript | tavimore.ps | a4 | landscape");
  EXPECT_EQ(res::log().of("viewer").size(), 2u);
}

// Grid columns and cells hidden keep their values and take no input.
TEST_F(KitWindows, HiddenGridColumnsAndCells) {
  res::load_dialog(175);
  res::grid_rows(1750, 3);
  res::put_cell_text(1750, 1, 2, "Scale");
  res::put_cell_hidden(1750, 1, 2, true);
  res::put_column_hidden(1750, 3, true);
  res::show_dialog(res::Show::Modeless);
  EXPECT_EQ(script_fault("cell 1750 1,1 \"Zero\"\ncell 1750 1,2 \"x\"\n"), "script line 2: cell 1,2 of grid 1750 is hidden");
  EXPECT_EQ(script_fault("click 1750 3,1\n"), "script line 1: cell 3,1 of grid 1750 is hidden");
  res::select_dialog(175);
  EXPECT_EQ(res::get_cell_text(1750, 1, 2), "Scale");
  EXPECT_EQ(res::get_cell_text(1750, 1, 1), "Zero");
  res::put_cell_hidden(1750, 1, 2, false);
  res::put_column_hidden(1750, 3, false);
  res::play_script("cell 1750 1,2 \"Shift\"\nclick 1750 3,1\nclick 1\n");
  while (true) {
    kit::Message m = res::wait_message();
    if (m.kind == MsgKind::PushButton) break;
  }
  EXPECT_EQ(res::get_cell_text(1750, 1, 2), "Shift");
  EXPECT_TRUE(res::get_cell_check(1750, 3, 1));
}

// Picture buttons, a picture field drawn into, read-only trackbars and check boxes, a
// field change on every trackbar move, and tree items with large numbers.
TEST_F(KitWindows, DialogPiecesOfThePlotDialogs) {
  res::load_dialog(147);
  res::tree_add(1100, 2000000001, 0, "Phase 1");
  res::tree_add(1100, 2000000002, 2000000001, "Atoms");
  res::select_picture_field(1230, 300, 100);
  kit::gfx::Graphics& g = res::graphics();
  g.units(0, 0, 3, 1);
  g.colour_rgb(0x0000FF);
  g.fill(kit::gfx::FillKind::Solid);
  g.rectangle(0, 0, 1, 1);
  res::update_picture_field(1230);
  res::show_dialog(res::Show::Modeless);
  const kit::gfx::Rgba shown = res::picture_field_picture(1230);
  ASSERT_EQ(shown.width, 300);
  ASSERT_EQ(shown.height, 100);
  EXPECT_EQ(pixel(shown, 50, 50), 0x0000FFu);
  EXPECT_EQ(pixel(shown, 250, 50), 0xFFFFFFu);

  res::enable_messages(MsgKind::FieldChanged, true);
  res::play_script("click 1471\nspin 1473 20\nspin 1473 30\ntree 1100 2000000002\n");
  std::vector<std::string> seen;
  auto keep = [&](const kit::Message& m) {
    if (m.kind == MsgKind::PushButton || m.kind == MsgKind::FieldChanged) seen.push_back(m.describe());
  };
  while (!res::script_finished()) keep(res::wait_message());
  for (kit::Message m; res::poll_message(m);) keep(m);
  // One field change a trackbar move (the same field twice, as for changes in place).
  EXPECT_EQ(seen, (std::vector<std::string>{"button 1471", "field 1473->1473", "field 1473->1473", "field 1100->1100"}));
  res::select_dialog(147);
  EXPECT_EQ(res::get_value(1473), 30);
  EXPECT_EQ(res::tree_selected(1100), 2000000002);

  res::put_state(1473, kit::FieldState::ReadOnly);
  res::put_state(1474, kit::FieldState::ReadOnly);
  EXPECT_EQ(script_fault("spin 1473 40\n"), "script line 1: field 1473 is read-only");
  EXPECT_EQ(script_fault("check 1474\n"), "script line 1: field 1474 is read-only");
  res::select_dialog(147);
  EXPECT_EQ(res::get_value(1473), 30);
  EXPECT_FALSE(res::get_check(1474));
}

// A key or a middle click as the window system delivers it: through the application's filters.
void send_paste_keys(QWidget* w) {
  for (const auto& [key, mods] : {std::pair{Qt::Key_V, Qt::ControlModifier}, std::pair{Qt::Key_Insert, Qt::ShiftModifier}}) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
  }
}
void middle_click(QWidget* w) {
  const QPointF at(w->width() / 2, w->height() / 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// Paste with nothing to paste, nothing copied and nothing selected (a fresh X display, where Qt's
// text edits crashed on it), does nothing: in the kit's editor by Ctrl+V, Shift+Insert, Edit >
// Paste and the middle button, and in any other text box by keys and the middle button. With
// text on the clipboard (and in the X selection, where there is one) the editor pastes it.
TEST_F(KitWindows, PasteOnlyWhatThereIsToPaste) {
  QClipboard* clip = QGuiApplication::clipboard();
  const bool selection = clip->supportsSelection();
  clip->clear(QClipboard::Clipboard);
  if (selection) clip->clear(QClipboard::Selection);
  std::ofstream("notes.txt", std::ios::binary) << "kept\n";
  const auto pastes = [](const std::string& n) {
    return "key " + n + " ctrl+v\nkey " + n + " shift+insert\nentry " + n + " \"Edit\" \"Paste\"\nmiddle " + n +
           "\nwindows\n";
  };
  ASSERT_EQ(res::open_text_window("notes.txt", "Notes"), 1);
  res::play_script(pastes("1") + "close 1\n");
  EXPECT_EQ(next_input().kind, MsgKind::CloseRequest);  // no question: nothing changed
  res::close_child_window(1);
  EXPECT_EQ(res::log().of("shows"), (std::vector<std::string>{"Notes | kept", "Notes | "}));

  struct Field {
    QWidget* widget;
    QWidget* clicked;  // where the middle button pastes
    std::function<QString()> text;
  };
  QWidget box;
  auto* layout = new QVBoxLayout(&box);
  auto* line = new QLineEdit("kept");
  auto* spin = new QSpinBox;
  spin->setValue(7);
  auto* combo = new QComboBox;
  combo->setEditable(true);
  combo->setEditText("kept");
  auto* rich = new QTextEdit("kept");
  auto* plain = new QPlainTextEdit("kept");
  for (QWidget* w : std::initializer_list<QWidget*>{line, spin, combo, rich, plain}) layout->addWidget(w);
  box.show();
  const std::vector<Field> fields = {
      {line, line, [&] { return line->text(); }},
      {spin, spin->findChild<QLineEdit*>(), [&] { return spin->text(); }},
      {combo, combo->lineEdit(), [&] { return combo->currentText(); }},
      {rich, rich->viewport(), [&] { return rich->toPlainText(); }},
      {plain, plain->viewport(), [&] { return plain->toPlainText(); }},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.widget->metaObject()->className());
    const QString before = f.text();
    f.widget->setFocus();
    send_paste_keys(f.widget);
    middle_click(f.clicked);
    res::repaint_windows();
    EXPECT_EQ(f.text(), before);
  }

  kit::qt::Backend::instance().log().clear();
  clip->setText("pasted ", QClipboard::Clipboard);
  if (selection) clip->setText("picked", QClipboard::Selection);
  ASSERT_EQ(res::open_text_window("notes.txt", "Notes"), 2);
  res::play_script(pastes("2") + "close 2\nanswer 2\n");
  EXPECT_EQ(next_input().kind, MsgKind::CloseRequest);
  const std::string picked = selection ? "*Notes | picked" : "*Notes | ";  // pasted where it was clicked
  EXPECT_EQ(res::log().of("shows"), (std::vector<std::string>{"*Notes | pasted pasted pasted kept", picked}));
}

// The editor on a file closes at its user's close (asked first when changed: Cancel keeps it),
// also when the program never answers the close request; the request that tells the program
// carries the editor's own number, not the drawing window's, which stays. A second open of
// the file, under another of its names, shows the window open.
TEST_F(KitWindows, EditorClosesByItsUserAndOpensOnceAFile) {
  res::open_main_window("Plot", 0, 400, 300);
  res::ChildWindow spec;
  spec.title = "Profile";
  ASSERT_EQ(res::open_drawing_window(spec), 1);
  std::ofstream("notes.txt", std::ios::binary) << "old\n";
  ASSERT_EQ(res::open_text_window("notes.txt", "Notes"), 2);
  EXPECT_EQ(res::open_text_window("./notes.txt", "Notes"), 2);
  EXPECT_EQ(res::log().of("window"), (std::vector<std::string>{"open 1 Profile", "open Notes", "raise Notes"}));
  res::play_script("keys 2 \"x\"\nclose 2\nanswer 3\nkey 2 ctrl+w\nanswer 2\n");
  const kit::Message m = next_input();
  EXPECT_EQ(m.kind, MsgKind::CloseRequest);
  EXPECT_EQ(m.win, 2);
  EXPECT_EQ(res::log().of("box"), (std::vector<std::string>(2, "Notes | Save the changes to notes.txt?")));
  EXPECT_EQ(res::log().of("window").back(), "close Notes");
  EXPECT_TRUE(res::drawing_window_open(1));
  res::close_child_window(2);  // the program's answer: nothing left to close
  EXPECT_TRUE(res::drawing_window_open(1));
  EXPECT_THROW(res::close_child_window(2), fio::ProgramStop);  // no such window any more
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible() && w->windowTitle().endsWith("Notes"));
  // Closed, the file opens in a window of its own again, as it is on the disk, under a new
  // number.
  EXPECT_EQ(res::open_text_window("notes.txt", "Notes"), 3);
  EXPECT_EQ(res::child_contents(3), "old\n");
}

// A file the program has just written is shown as it now is each time: a new window in
// front, while the one that showed it before keeps its text; the user's editor on the same
// file is not brought forward in its place.
TEST_F(KitWindows, OutputWindowShowsTheFileAsItIsNow) {
  std::ofstream("list.txt", std::ios::binary) << "first\n";
  const int32_t user = res::open_text_window("list.txt", "Edit");
  const int32_t first = res::open_output_window("list.txt", "List");
  std::ofstream("list.txt", std::ios::binary) << "second\n";
  const int32_t second = res::open_output_window("./list.txt", "List");
  ASSERT_GT(user, 0);
  EXPECT_NE(first, user);
  EXPECT_NE(second, first);
  EXPECT_EQ(res::child_contents(second), "second\n");
  EXPECT_EQ(res::child_contents(first), "first\n");
  EXPECT_EQ(res::child_contents(user), "first\n");
  EXPECT_EQ(res::log().of("window"), (std::vector<std::string>{"open Edit", "open List", "open List"}));
}

// Child windows of every kind take their numbers from one count: a close by the title bar
// names exactly the window closed. A number is never given twice (a program that still holds
// a closed window's number takes no newer window's message for its), nor one of a dialog.
TEST_F(KitWindows, EveryChildWindowHasANumberOfItsOwn) {
  res::open_main_window("Plot", 0, 400, 300);
  res::ChildWindow spec;
  spec.title = "Profile";
  const int32_t drawing = res::open_drawing_window(spec);
  const int32_t editor = res::open_child_window("Notes", 0, false);
  const int32_t viewer = res::open_child_window("Listing", 0, true);
  const int32_t gl = res::open_gl_window("Model", 300, 200);
  spec.title = "Model beside its pane";
  spec.gl = true;
  const int32_t gl_frame = res::open_drawing_window(spec);
  const std::vector<int32_t> all{drawing, editor, viewer, gl, gl_frame};
  EXPECT_EQ(all, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  for (int32_t w : all) {
    res::play_script("frame-close " + std::to_string(w) + "\n");
    const kit::Message m = next_input();
    EXPECT_EQ(m.kind, MsgKind::CloseRequest);
    EXPECT_EQ(m.win, w);
  }
  // The requests closed nothing: the program does.
  EXPECT_TRUE(res::drawing_window_open(drawing) && res::gl_window_open(gl) && res::drawing_window_open(gl_frame));
  for (int32_t w : {editor, viewer}) EXPECT_NO_THROW(res::child_contents(w));
  res::close_child_window(editor);
  res::close_drawing_window(drawing);
  EXPECT_EQ(res::open_child_window("Notes again", 0, false), 6);
  // The count meets the dialogs' numbers (147, 165, 170, 175 to 181 in these resources): it
  // passes them.
  kit::qt::Backend::instance().impl().next_window = 147;
  EXPECT_EQ(res::open_drawing_window(spec), 148);
  kit::qt::Backend::instance().impl().next_window = 175;
  EXPECT_EQ(res::open_child_window("Past the dialogs", 0), 182);
}

// A loop told to end while one of the kit's waits runs inside its handler (a box answered
// while the kit places it) ends once the wait is over, though no further event comes to wake
// it: the wait took the loop's wake-up with the events it took. Both waits, each with the end
// asked for from an event it takes. A guard ends a run whose loop still waits after two
// minutes, saying which wait it was.
TEST_F(KitWindows, ALoopToldToEndInsideAWaitEnds) {
  res::open_main_window("Owner", 30001, 400, 300);
  kit::qt::settle_windows();
  struct Case {
    const char* name;
    std::function<void(const std::function<bool()>&)> wait;
  };
  const Case cases[] = {
      {"settle_windows", [](const std::function<bool()>&) { kit::qt::settle_windows(); }},
      {"wait_until", [](const std::function<bool()>& ended) { kit::qt::wait_until(ended); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex lock;
    std::condition_variable ended_in_time;
    bool done = false;
    std::thread guard([&] {
      std::unique_lock held(lock);
      if (ended_in_time.wait_for(held, std::chrono::minutes(2), [&] { return done; })) return;
      std::fprintf(stderr, "a loop told to end inside %s waited for ever\n", c.name);
      std::_Exit(1);
    });
    QEventLoop loop;
    bool told = false;
    QTimer::singleShot(0, [&] {
      QTimer::singleShot(0, [&] {
        loop.exit();
        told = true;
      });
      c.wait([&] { return told; });
    });
    loop.exec();
    {
      std::lock_guard held(lock);
      done = true;
    }
    ended_in_time.notify_one();
    guard.join();
    EXPECT_TRUE(told);
  }
}

}  // namespace
