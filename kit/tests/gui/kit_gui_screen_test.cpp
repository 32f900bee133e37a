// The kit's windows on a real screen: Xvfb at 1600 x 1000 with a window manager (openbox,
// through scripts/with-window-manager) and the xcb platform. What a person sees is checked on
// the screen itself: child windows in front of the main window and within the screen, the
// menu bar in the desktop's colours whatever ground the program draws on, a message box
// centred over its window, a dialog's title whole, and a first picture that shows the window.
// Elsewhere (the offscreen platform) every case is skipped.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QWidget>


#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "runtime/tests/descriptors_held.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"
#include "kit/qt/backend_impl.h"
#include "kit/qt/editor_close.h"
#include "kit/qt/item_windows.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n"
         "leak:libGLX_mesa.so\nleak:libgallium\nleak:swrast_dri.so\nleak:libLLVM\n";
}

const kit::ResourceSet& kit_gui_windows_test_resources();

namespace {

namespace res = kit::res;

// How far a centred box or dialog may stand from its window's centre, in pixels. The window
// manager's frame and its moves arrive late on a loaded machine (7 pixels off were seen); a
// box placed by its inside instead of its frame stands a title bar (about 20 pixels) off.
constexpr int centre_slack = 10;

struct Seen {
  std::string title;
  QRect frame;
  bool front = false;
};

// The kit's report of the screen (the script's `screen` step).
struct Report {
  QRect screen;
  std::vector<Seen> windows;
  std::map<std::string, std::pair<QColor, QColor>> menubars;  // paper, ink
  const Seen* find(const std::string& title) const {
    for (const Seen& w : windows)
      if (w.title == title) return &w;
    return nullptr;
  }
};

// Plays the script to its end, taking whatever messages the windows send meanwhile.
void play_all() {
  kit::Message m;
  while (!res::script_finished()) res::wait_message_for(10, m);
}

QColor colour_of(const std::string& rgb) {
  int r = 0, g = 0, b = 0;
  char c1 = 0, c2 = 0;
  std::istringstream in(rgb);
  in >> r >> c1 >> g >> c2 >> b;
  return QColor(r, g, b);
}

class KitScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    res::start(kit_gui_windows_test_resources());
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs xvfb-run with the xcb platform";
    dir_ = std::filesystem::absolute("kit_screen_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
    setenv("KIT_SHOT_DIR", dir_.c_str(), 1);
  }
  void TearDown() override { res::finish(); }

  Report report() {
    res::play_script("screen now\n");
    play_all();
    Report r;
    std::ifstream in(dir_ / "now.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string what;
      s >> what;
      if (what == "screen") {
        int x, y, w, h;
        s >> x >> y >> w >> h;
        r.screen = QRect(x, y, w, h);
        continue;
      }
      const auto q1 = line.find('"'), q2 = line.find('"', q1 + 1);
      const std::string title = line.substr(q1 + 1, q2 - q1 - 1);
      std::istringstream rest(line.substr(q2 + 1));
      std::string key;
      if (what == "window") {
        int x, y, w, h;
        std::string where;
        rest >> key >> x >> y >> w >> h >> where;
        r.windows.push_back({title, QRect(x, y, w, h), where == "front"});
      } else if (what == "menubar") {
        std::string paper, ink;
        rest >> key >> paper >> key >> ink;
        r.menubars[title] = {colour_of(paper), colour_of(ink)};
      }
    }
    return r;
  }

  std::filesystem::path dir_;
};

// Child windows of every kind come up in front of the main window and within the screen: a
// GL window, a text window, and a drawing window asked for past the screen's bottom edge.
// Each is looked at as it opens (a later one may cover an earlier one).
TEST_F(KitScreen, ChildWindowsInFrontAndWithinTheScreen) {
  res::open_main_window("Main of the test", 30001);
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  const auto [mw, mh] = res::main_window_size();
  EXPECT_EQ(mw, avail.width() * 8 / 10);
  EXPECT_EQ(mh, avail.height() * 8 / 10);
  auto seen_in_front = [&](const std::string& title) {
    const Report r = report();
    ASSERT_EQ(r.screen, avail);
    const Seen* w = r.find(title);
    ASSERT_NE(w, nullptr) << title;
    EXPECT_TRUE(r.screen.contains(w->frame)) << title << " at " << w->frame.x() << "," << w->frame.y() << " "
                                             << w->frame.width() << "x" << w->frame.height();
    EXPECT_TRUE(w->front) << title;
  };
  seen_in_front("Main of the test");
  res::open_gl_window("A 3-D view", 500, 400);
  seen_in_front("A 3-D view");
  res::open_child_window("Listing", 400);
  seen_in_front("Listing");
  res::ChildWindow low;
  low.title = "Low window";
  low.x = 2;
  low.y = avail.height() - 385;
  low.width = 600;
  low.height = 400;
  res::open_drawing_window(low);
  seen_in_front("Low window");
  EXPECT_EQ(report().find("Low window")->frame.x(), 2);
}

// A window whose content is a dialog takes the dialog's size and stands centred, unless the
// program names its place and asks for the kit's default size: then its frame's corner is
// there and its inside 80 % of the screen's width and height.
TEST_F(KitScreen, MainWindowWithADialogTakesTheFrameAskedFor) {
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  res::open_main_window("Dialog's own size", 30001, 0, 0, 165);
  const auto [dw, dh] = res::main_window_size();
  EXPECT_LT(dw, avail.width() * 8 / 10);
  const Report first = report();
  const Seen* own = first.find("Dialog's own size");
  ASSERT_NE(own, nullptr);
  EXPECT_LE(std::abs(own->frame.center().x() - avail.center().x()), centre_slack);
  res::close_main_window();
  kit::MainWindowFrame frame;
  frame.left = frame.top = 15;
  frame.dialog_size = false;
  frame.maximise = false;
  res::open_main_window("Placed", 30001, 0, 0, 175, frame);
  EXPECT_EQ(res::main_window_size(), std::make_pair(avail.width() * 8 / 10, avail.height() * 8 / 10));
  EXPECT_EQ(res::main_window_position(), std::make_pair(15, 15));
  const Report second = report();
  const Seen* placed = second.find("Placed");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->frame.topLeft(), QPoint(15, 15));
}

// A content dialog taller than the screen scrolls inside its window, which stands wholly on
// the screen; a dialog that fits keeps its own size (above).
TEST_F(KitScreen, MainWindowWithATallDialogFitsTheScreen) {
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  res::open_main_window("Tall", 30001, 0, 0, 180);
  res::put_toolbar(0, 1, 30106);
  res::status_bar_parts({5000, 5000});
  const Report r = report();
  const Seen* tall = r.find("Tall");
  ASSERT_NE(tall, nullptr);
  EXPECT_TRUE(avail.contains(tall->frame)) << tall->frame.y() << " " << tall->frame.height();
  res::select_dialog(180);
  res::put_real(1850, 2.5, "f5.2");  // the last field is there to fill
  EXPECT_DOUBLE_EQ(res::get_real(1850), 2.5);
}

// The drawing area's ground is the program's; the menu bar keeps the desktop's colours, so a
// program that draws on black still shows readable words there.
TEST_F(KitScreen, MenuBarKeepsItsColoursOnABlackGround) {
  res::open_main_window("Black ground", 30001, 700, 500);
  kit::qt::items::set_main_background(0);
  const Report r = report();
  ASSERT_TRUE(r.menubars.count("Black ground"));
  const auto [paper, ink] = r.menubars.at("Black ground");
  EXPECT_GT(paper.lightness(), 150) << paper.name().toStdString();
  EXPECT_LT(ink.lightness(), 100) << ink.name().toStdString();
}

// A picture taken at once after the window opened shows the window, not the empty screen.
TEST_F(KitScreen, FirstShotShowsTheNewWindow) {
  res::open_main_window("Shot at once", 30001, 700, 500);
  res::play_script("shot first\n");
  play_all();
  QImage shot((dir_ / "first.png").c_str());
  ASSERT_FALSE(shot.isNull());
  int black = 0, all = 0;
  const QRect f = QRect(res::main_window_position().first, res::main_window_position().second, 700, 500);
  for (int y = f.top() + 30; y < f.bottom(); y += 10)
    for (int x = f.left() + 5; x < f.right(); x += 10, ++all) black += shot.pixelColor(x, y) == Qt::black;
  EXPECT_LT(black, all / 10);
}

// A window opened while the program holds every descriptor its limit gives is painted all
// the same: its picture needs no descriptor (the X server's shared memory came as one, and
// the window waited for it for ever). A window of the same kind opens and closes first, so
// that the sanitizer build's checker of virtual calls, which needs descriptors for a type it
// meets the first time, has met them all. A guard ends a run that still waits after two
// minutes, saying why. The screen is read while the descriptors are held.
TEST_F(KitScreen, AWindowOpenedWithNoDescriptorLeftIsPainted) {
  res::open_main_window("Owner of the listings", 30001, 700, 500);
  // A listing opened, given its title as its text (what the first left on the screen is not
  // the second's picture) and settled on the screen, which is read then.
  QImage screen;
  auto show_listing = [&screen](const std::string& title) {
    const int32_t h = res::open_child_window(title, 300);
    res::child_insert_text(h, 0, title + "\n");
    kit::qt::SettleOptions o;
    o.only = kit::qt::Backend::instance().impl().children.at(h)->window();
    o.pictures = true;
    const bool on_screen = kit::qt::settle_windows(o);
    screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return std::make_pair(h, on_screen);
  };
  res::close_child_window(show_listing("The first listing, of the same kind").first);
  std::mutex lock;
  std::condition_variable settled;
  bool done = false;
  std::thread guard([&] {
    std::unique_lock held(lock);
    if (settled.wait_for(held, std::chrono::minutes(2), [&] { return done; })) return;
    std::fputs("a window opened with no descriptor left waited for ever to be painted\n", stderr);
    std::_Exit(1);
  });
  kv_test::DescriptorsHeld all;
  const auto [h, on_screen] = show_listing("Shown with no descriptor left");
  all.give_back();
  const int full = all.error();
  {
    std::lock_guard held(lock);
    done = true;
  }
  settled.notify_one();
  guard.join();
  ASSERT_EQ(full, EMFILE);
  EXPECT_TRUE(on_screen);
  QPlainTextEdit* text = kit::qt::Backend::instance().impl().children.at(h);
  // The text's ink on the screen is where the window draws it (an unpainted window shows
  // what lay there before, which may be a ground of the same colour).
  const QImage own = text->viewport()->grab().toImage().convertToFormat(screen.format());
  const QPoint at = text->viewport()->mapToGlobal(QPoint(0, 0));
  const QRgb ground = own.pixel(own.width() - 1, own.height() - 1);
  int same = 0, ink = 0;
  for (int y = 0; y < own.height(); ++y)
    for (int x = 0; x < own.width(); ++x)
      if (own.pixel(x, y) != ground) {
        ++ink;
        same += screen.pixel(at.x() + x, at.y() + y) == own.pixel(x, y);
      }
  EXPECT_GT(ink, 50);
  EXPECT_GT(same, ink * 9 / 10) << same << " of " << ink << " pixels of ink as the window draws them";
}

// A box a person answers stands centred over its window; a dialog comes up centred over the
// window it belongs to, within the screen, wide enough for its whole title.
TEST_F(KitScreen, BoxesAndDialogsCentredOverTheirWindow) {
  res::open_main_window("Owner", 30001, 1200, 700);
  res::place_main_window(15, 15);
  // The box is read once it is up, the window system is done with it (framed, placed) and it
  // stands centred, however long that takes on a busy machine (half a minute at most; then
  // it is read where it stands).
  QRect box;
  QTimer look;
  QElapsedTimer waited;
  bool looking = false;
  QObject::connect(&look, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || looking) return;
    looking = true;
    kit::qt::SettleOptions o;
    o.only = w;
    kit::qt::settle_windows(o);
    box = kit::qt::frame_geometry(w);
    const QPoint owner = kit::qt::frame_geometry(kit::qt::Backend::instance().impl().main).center();
    const bool centred = std::abs(box.center().x() - owner.x()) <= centre_slack &&
                         std::abs(box.center().y() - owner.y()) <= centre_slack;
    if (centred || waited.elapsed() > 30000) {
      look.stop();
      static_cast<QMessageBox*>(w)->done(QMessageBox::Ok);
    }
    looking = false;
  });
  waited.start();
  look.start(20);
  res::message_box(kit::qt::box::ok_only, kit::qt::box::icon_info, 1, "The data file was not found.", "Error Message");
  ASSERT_FALSE(box.isNull()) << "no box came up";
  res::play_script("wait\n");  // lets the window manager's moves arrive
  play_all();
  // Frame against frame: a box whose inside went where its frame belongs stood a title bar
  // higher than the middle.
  const QRect owner = kit::qt::frame_geometry(kit::qt::Backend::instance().impl().main);
  EXPECT_LE(std::abs(box.center().x() - owner.center().x()), centre_slack) << box.center().x() << " " << owner.center().x();
  EXPECT_LE(std::abs(box.center().y() - owner.center().y()), centre_slack) << box.center().y() << " " << owner.center().y();
}

// The lines a program writes to its text pane just before a box say why the box came up: they
// stand in the pane while the box does (a stopping box ends the program once it is answered).
TEST_F(KitScreen, LinesWrittenBeforeABoxShowWhileItStands) {
  res::open_main_window("Owner", 30001, 900, 600);
  res::split_main_window(1);
  res::write_pane(1, " ==> Error in command line! cmd_line=a b");
  res::write_pane(1, " ==> the reason");
  std::string shown;
  bool up = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    look.stop();
    up = true;
    // The widget's own text, not the kit's (which would first add the lines still pending).
    shown = kit::qt::Backend::instance().impl().panes.at(0)->toPlainText().toStdString();
    box->done(QMessageBox::Ok);
  });
  look.start(20);
  res::message_box(kit::qt::box::ok_only, kit::qt::box::icon_stop, 1, "Korvalin stopped!", "Stop/Warning Box");
  look.stop();
  ASSERT_TRUE(up) << "no box came up";
  EXPECT_EQ(shown, " ==> Error in command line! cmd_line=a b\n ==> the reason");
}

// The folder the environment names for pictures a person looks at (KIT_SHOT_DIR), taken before
// the cases name their own; empty when it names none.
const std::string pictures_for_a_person = [] {
  const char* d = std::getenv("KIT_SHOT_DIR");
  return d ? std::string(d) : std::string();
}();

// The editor's question as a person answers it offers Save, Save As..., Discard and Cancel,
// and Escape and the question's close button are Cancel: whether the editor or the program's
// window was closed, the editor stays with its text and no close request reaches the program.
TEST_F(KitScreen, EditorQuestionIsCalledOffByEscapeAndItsCloseButton) {
  res::open_main_window("Owner", 30001, 900, 600);
  std::ofstream("notes.txt") << "old\n";
  const int32_t h = res::open_text_window("notes.txt", "Notes");
  auto& impl = kit::qt::Backend::instance().impl();
  QPlainTextEdit* text = impl.children.at(h);
  text->insertPlainText("x");
  struct Case {
    const char* name;
    bool end, escape;  // the program asks to end (its Exit, its window's close), else the editor closed
  };
  const Case cases[] = {{"the editor closed, Escape", false, true},
                        {"the editor closed, the question's close button", false, false},
                        {"the program's end, Escape", true, true},
                        {"the program's end, the question's close button", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The question is answered once it is up and placed; one that does not go is given up
    // after half a minute by Discard (the case then fails).
    QStringList buttons;
    QPointer<QMessageBox> answered;
    QElapsedTimer waited;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (answered || !box) {
        if (waited.elapsed() > 30000) {
          look.stop();
          if (box) box->done(QMessageBox::Discard);
        }
        return;
      }
      answered = box;
      kit::qt::SettleOptions o;
      o.only = box;
      kit::qt::settle_windows(o);
      for (QAbstractButton* b : box->buttons()) buttons << b->text().remove(QLatin1Char('&'));
      if (!pictures_for_a_person.empty() && (&c == &cases[0] || &c == &cases[2])) {
        const QString picture = QString::fromStdString(pictures_for_a_person +
                                                       (c.end ? "/end_question.png" : "/editor_question.png"));
        QGuiApplication::primaryScreen()->grabWindow(0).save(picture);
      }
      if (c.escape) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
      } else {
        kit::qt::send_frame_close(box);
      }
    });
    waited.start();
    look.start(20);
    bool ends = false;
    if (c.end) ends = res::may_end_program();
    else text->window()->close();
    look.stop();
    EXPECT_FALSE(ends);
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "Discard", "Save", "Save As..."}));
    kit::Message m;
    while (res::wait_message_for(10, m)) EXPECT_NE(m.kind, kit::MsgKind::CloseRequest);
    ASSERT_EQ(impl.children.count(h), 1u);
    EXPECT_TRUE(text->window()->isVisible());
    EXPECT_EQ(text->toPlainText(), "xold\n");
    ASSERT_NE(impl.main, nullptr);
    EXPECT_TRUE(impl.main->isVisible());
  }
  text->document()->setModified(false);
}

// Each kind of box shows the icon it is given: the Stop/Warning Box (and the question the
// library asks with the stop icon) Qt's critical icon, the library's Error and Warning
// Messages the exclamation mark (Qt's warning triangle), its Information Message the
// information icon, its question the question mark; each wide enough for its whole title.
// Each box is read once it is up and the window system is done with it (framed, placed, at
// the size it is shown at), and then closed; the Stop/Warning Box over its window is kept as
// a picture for a person.
TEST_F(KitScreen, EachKindOfBoxShowsItsIcon) {
  res::open_main_window("Owner", 30001, 900, 600);
  kit::res::WindowMessages library_boxes;
  const murv::ScopedMessageBinding bound(library_boxes);
  namespace box = kit::qt::box;
  struct Case {
    const char* title;
    std::function<void()> show;
    QMessageBox::Icon icon;
  };
  const Case cases[] = {
      {"Stop/Warning Box",
       [] { res::message_box(box::ok_only, box::icon_stop, 1, " Singular Matrix!! ", "Stop/Warning Box"); },
       QMessageBox::Critical},
      {"Error Message", [] { murv::Show_Error_Box("The data file was not found."); }, QMessageBox::Warning},
      {"Warning Message", [] { murv::Show_Warning_Box("Dlim not applied"); }, QMessageBox::Warning},
      {"Information Message", [] { murv::Show_Info_Box("Done"); }, QMessageBox::Information},
      {"Go on", [] { murv::Show_Question_Box("Go on?", "Go on"); }, QMessageBox::Question},
      {"Check", [] { murv::Show_Question_Box_Info("Go on anyway?", "Check"); }, QMessageBox::Critical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::string title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool whole_title = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* up = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!up) return;
      look.stop();
      kit::qt::SettleOptions o;
      o.only = up;
      kit::qt::settle_windows(o);
      title = up->windowTitle().toStdString();
      icon = up->icon();
      QFont bold = up->font();
      bold.setBold(true);
      whole_title = up->width() > QFontMetrics(bold).horizontalAdvance(up->windowTitle()) + 60;
      if (!pictures_for_a_person.empty() && &c == &cases[0])
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(pictures_for_a_person + "/stop_box.png"));
      up->done(up->buttons().isEmpty() ? QMessageBox::Ok : up->standardButton(up->buttons().first()));
    });
    look.start(20);
    c.show();
    look.stop();
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(icon, c.icon);
    EXPECT_TRUE(whole_title) << "the box is too narrow for its title";
  }
}

// A label shows the ground the program gives it, as an edit does; the dialog is wide enough
// for its whole title in the window manager's bold face.
TEST_F(KitScreen, FieldGroundsAndWholeTitles) {
  res::open_main_window("Owner", 30001, 900, 600);
  res::load_dialog(170);
  res::put_colours(1701, 0x000000, 0x00FFFF);
  res::put_colours(1702, 0x000000, 0xFF8000);
  res::show_dialog(res::Show::Modeless);
  res::play_script("wait\n");
  play_all();
  auto& dialogs = kit::qt::Backend::instance().impl().dialogs;
  for (auto [field, ground] : {std::pair{1701, QColor(255, 255, 0)}, std::pair{1702, QColor(0, 128, 255)}}) {
    const QImage look = dialogs.at(170).widgets.at(field)->grab().toImage();
    EXPECT_EQ(look.pixelColor(look.width() - 3, look.height() / 2), ground) << field;
  }
  QWidget* d = dialogs.at(170).window;
  QFont bold = d->font();
  bold.setBold(true);
  EXPECT_GT(d->width(), QFontMetrics(bold).horizontalAdvance(d->windowTitle()) + 60);
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(avail.contains(kit::qt::frame_geometry(d)));
}

// The file chooser a person answers: its filter shows the patterns once, and its Size, Type
// and Date Modified columns are wide enough for the texts of the files listed ("109 bytes",
// "plain text document" and the dates were cut), and the chooser shows them all.
TEST_F(KitScreen, FileChooserShowsPatternsOnceAndWholeColumns) {
  // Qt's chooser keeps its state in the user's settings: here in the test's folder.
  setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  std::ofstream(dir_ / "short.lpt") << std::string(109, 'x');
  std::ofstream(dir_ / "longer.lpt") << std::string(1536, 'x');
  res::open_main_window("Owner", 30001, 900, 600);
  QStringList filters;
  int widths[4] = {0, 0, 0, 0}, needed[4] = {0, 0, 0, 0};
  int columns = 0, shown = 0;
  QString type;
  QElapsedTimer waited;
  waited.start();
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    QFileDialog* chooser = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) chooser = d;
    if (!chooser) return;
    auto* tree = chooser->findChild<QTreeView*>("treeView");
    // Listed, and the type of each file learnt.
    const QModelIndex root = tree ? tree->rootIndex() : QModelIndex();
    bool listed = tree && tree->model()->rowCount(root) >= 2;
    for (int r = 0; listed && r < tree->model()->rowCount(root); ++r)
      listed = !tree->model()->index(r, 2, root).data().toString().isEmpty();
    if (!listed && waited.elapsed() < 30000) return;
    filters = chooser->nameFilters();
    if (listed) {
      type = tree->model()->index(0, 2, root).data().toString();
      kit::qt::SettleOptions settle;
      settle.pictures = true;
      kit::qt::settle_windows(settle);
      for (int c = 1; c <= 3; ++c) {
        widths[c] = tree->header()->sectionSize(c);
        needed[c] = static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c);
      }
      columns = tree->header()->length();
      shown = tree->viewport()->width();
      // For a person to look at.
      look.stop();
      QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString((dir_ / "chooser.png").string()));
    }
    chooser->reject();
  });
  look.start(50);
  std::string name = (dir_ / "*.lpt").string();
  res::select_file(0, "Output Bramo File (*.lpt)|*.lpt|", "View", name);
  EXPECT_NE(res::exit_button(), 1);
  look.stop();
  EXPECT_EQ(filters, QStringList{"Output Bramo File (*.lpt)"});
  EXPECT_FALSE(type.isEmpty()) << "the chooser listed no file with its type";
  for (int c = 1; c <= 3; ++c) {
    EXPECT_GT(needed[c], 0) << "column " << c;
    EXPECT_GE(widths[c], needed[c]) << "column " << c << " (" << type.toStdString() << ")";
  }
  EXPECT_LE(columns, shown) << "the chooser does not show all its columns";
}

// A dialog whose grid the program fills with many rows scrolls them: its frame fits the
// screen with room to spare and stands centred over its window, title bar included. Shown
// again after a hide, it comes back where it was (not a title bar's height lower or higher):
// once the window manager has framed it again, however late that is on a busy machine (half
// a minute at most; then it is read where it stands).
TEST_F(KitScreen, ALongGridScrollsAndTheDialogKeepsItsPlace) {
  res::open_main_window("Owner", 30001, 900, 600);
  report();  // the window framed and placed first
  res::load_dialog(175);
  res::grid_rows(1750, 48);
  res::show_dialog(res::Show::Modeless);
  report();
  auto& dialogs = kit::qt::Backend::instance().impl().dialogs;
  QWidget* d = dialogs.at(175).window;
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect first = kit::qt::frame_geometry(d);
  EXPECT_TRUE(avail.contains(first));
  EXPECT_LT(first.height(), avail.height() * 6 / 10) << first.height();
  EXPECT_GT(first.top(), avail.top()) << "the title bar lies on the screen's edge or above it";
  const QRect owner = kit::qt::frame_geometry(kit::qt::Backend::instance().impl().main);
  EXPECT_LE(std::abs(first.center().x() - owner.center().x()), centre_slack) << first.center().x() << " " << owner.center().x();
  EXPECT_LE(std::abs(first.center().y() - owner.center().y()), centre_slack) << first.center().y() << " " << owner.center().y();
  res::hide_dialog();
  res::show_dialog(res::Show::Modeless);
  report();
  kit::qt::wait_until([&] { return d->isVisible() && kit::qt::frame_geometry(d) == first; });
  EXPECT_EQ(kit::qt::frame_geometry(d), first);
}

}  // namespace
