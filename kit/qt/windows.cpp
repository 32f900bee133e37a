// Resource toolbars, cursor shapes and drawing child windows. A toolbar button of a command
// that the window's menu has is the menu entry's own action, so greying or checking the
// command changes both at once; a toolbar-only command gets an action of its window, kept
// with the menu's so that the same calls reach it. Slots only post messages.
#include "kit/qt/windows.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <map>

#include "kit/core/os.h"
#include "kit/qt/backend.h"
#include "kit/qt/backend_impl.h"
#include "kit/qt/painter.h"

namespace kit::qt {

namespace {

Backend& be() { return Backend::instance(); }
Backend::Impl& impl() { return be().impl(); }

// Turns a chosen command into a queued message, so the program reacts when it next reads the queue
// and not inside Qt's signal. Menu entries, toolbar twins and toolbar-only actions all end here.
void post_menu(int32_t win, int32_t command) {
  Message m;
  m.kind = MsgKind::MenuSelect;
  m.win = win;
  m.value1 = command;
  be().queue().post(m);
}

// The drawing area of a child window: mouse messages in its pixels, with its handle.
class DrawSurface : public QWidget {
 public:
  // Without mouse tracking Qt would send move events only while a button is held, and the program
  // would miss plain pointer motion.
  explicit DrawSurface(int32_t handle) : handle_(handle) { setMouseTracking(true); }
  // The retained picture. Drawing calls change it between paints, and a resize leaves it as it is
  // until the next drawing or reading call finds the size different.
  QImage picture;
  void mousePressEvent(QMouseEvent* e) override { post(mouse_message(MsgKind::MouseButDown, handle_, e, button_code(e->button()))); }
  void mouseReleaseEvent(QMouseEvent* e) override { post(mouse_message(MsgKind::MouseButUp, handle_, e, button_code(e->button()))); }
  void mouseMoveEvent(QMouseEvent* e) override { post(mouse_message(MsgKind::MouseMove, handle_, e, 0)); }
  void wheelEvent(QWheelEvent* e) override { post(wheel_message(handle_, e)); }
  // Repaints from the retained picture alone, so an expose needs nothing from the program. Where
  // the surface has grown beyond the picture, the white fill shows.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, picture);
  }
  // Reports the size of the drawing area, not of the frame, with the same handle as the mouse
  // messages.
  void resizeEvent(QResizeEvent*) override {
    Message m;
    m.kind = MsgKind::Resize;
    m.win = handle_;
    m.x = width();
    m.y = height();
    post(m);
  }

 private:
  static void post(const Message& m) { be().queue().post(m); }
  int32_t handle_;
};

// The frame of a child window. It has no picture of its own: surface is null exactly where the
// area was made for GL, and the rest of the code uses that null as the test for a GL window.
class DrawWindow : public QMainWindow {
 public:
  explicit DrawWindow(int32_t handle) : handle(handle) {}
  int32_t handle;
  DrawSurface* surface = nullptr;  // the retained 2-D picture, or null where GL draws
  QWidget* area = nullptr;         // what the mouse and the cursor act on: either surface
  // Number of the resource dialog in the side pane, 0 for none. Closing the window needs it to
  // drop the backend's record of that dialog.
  int32_t pane_dialog = 0;
  // Actions by command number: the menu's entries, popups that have a number, and the toolbar-only
  // actions that put_toolbar adds later.
  std::map<int32_t, QAction*> actions;
  // Part n of the status bar is element n - 1. The vector is rebuilt as a whole when the parts are
  // set again.
  std::vector<QLabel*> status_labels;
  void closeEvent(QCloseEvent* e) override {
    e->ignore();  // the program decides
    Message m;
    m.kind = MsgKind::CloseRequest;
    m.win = handle;
    be().queue().post(m);
  }
  // Showing the frame queues an Expose, so the program hears that the window is there to be drawn.
  void showEvent(QShowEvent*) override {
    Message m;
    m.kind = MsgKind::Expose;
    m.win = handle;
    be().queue().post(m);
  }
};

// What this file keeps of a window: its toolbars, their buttons and its cursor.
struct WinState {
  // Indexed by the position itself, 1 to 4, so slot 0 stays unused. A QPointer turns null when Qt
  // deletes the bar along with its frame, and state_of relies on that to notice a frame that has
  // gone.
  std::array<QPointer<QToolBar>, win::toolbar_positions + 1> bars{};
  // Resource number of the toolbar at each position, 0 for none. Unlike the pointer it does not
  // reset itself when the bar dies.
  std::array<int32_t, win::toolbar_positions + 1> shown{};
  // The action behind each button, by command. For a menu command this is the twin, not the menu
  // entry, so its pointer goes null with the bar.
  std::array<std::map<int32_t, QPointer<QAction>>, win::toolbar_positions + 1> buttons{};
  win::Cursor cursor = win::Cursor::Arrow;
};

// Both maps are keyed by window handle. Window 0 can have an entry in wins but has none in
// windows, because its frame belongs to the backend.
struct State {
  std::map<int32_t, DrawWindow*> windows;
  std::map<int32_t, WinState> wins;
};

State& st() {
  static State s;
  return s;
}

// Looks up a child window and reports an unknown handle. The line after the check dereferences the
// iterator, so this depends on usage_error not returning.
DrawWindow* child(int32_t handle) {
  auto it = st().windows.find(handle);
  if (it == st().windows.end()) usage_error("no drawing window " + std::to_string(handle));
  return it->second;
}

QMainWindow* frame_of(int32_t window) {
  if (window == 0) {
    if (!impl().main) usage_error("the main window is not open");
    return impl().main;
  }
  return child(window);
}

// Returns the map itself, not a copy: put_toolbar inserts toolbar-only actions through this
// reference so that find_action reaches them afterwards.
std::map<int32_t, QAction*>& actions_of(int32_t window) {
  return window == 0 ? impl().actions : child(window)->actions;
}

QWidget* surface_of(int32_t window) {
  if (window == 0) {
    if (!impl().canvas) usage_error("the main window is not open");
    return impl().canvas;
  }
  return child(window)->area;
}

// Window 0 is answered before child is called, which would reject it as an unknown drawing window.
bool draws_with_gl(int32_t window) { return window != 0 && !child(window)->surface; }

// The 2-D picture that drawing changes and painting copies. A GL window has none, so a 2-D call on
// it ends here with an error.
QImage& picture_of_window(int32_t window) {
  if (window == 0) {
    if (!impl().canvas_picture) usage_error("the main window is not open");
    return *impl().canvas_picture;
  }
  DrawWindow* w = child(window);
  if (!w->surface)
    usage_error("window " + std::to_string(window) + " shows a 3-D model: it takes no 2-D drawing");
  return w->surface->picture;
}

// The window's state, forgotten when its frame has gone (the main window closed and opened).
WinState& state_of(int32_t window) {
  // Indexing creates a default state on first use: no toolbars and the arrow cursor.
  WinState& w = st().wins[window];
  // A position with a number but a null bar means the frame was destroyed and took the bar with
  // it. Clearing the number and the buttons keeps toolbar_at and the script steps from reporting a
  // toolbar that no longer exists.
  for (int p = 1; p <= win::toolbar_positions; ++p)
    if (w.shown[static_cast<std::size_t>(p)] != 0 && !w.bars[static_cast<std::size_t>(p)]) {
      w.shown[static_cast<std::size_t>(p)] = 0;
      w.buttons[static_cast<std::size_t>(p)].clear();
    }
  return w;
}

// Finds the action that holds a command's state: the menu entry if there is one, otherwise the
// toolbar-only action. It never returns a twin, since twins are not entered in this map.
QAction* find_action(int32_t window, int32_t command) {
  auto& acts = actions_of(window);
  auto it = acts.find(command);
  if (it == acts.end()) usage_error("window " + std::to_string(window) + " has no command " + std::to_string(command));
  return it->second;
}

// Builds the menu recursively. At the top level menu is null and entries go on the bar; inside a
// popup it is the other way round, so exactly one of the two is used at each level.
void add_menu(int32_t window, std::map<int32_t, QAction*>& acts, QMenu* menu, QMenuBar* bar,
              const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& e : entries) {
    if (e.kind == MenuEntry::Kind::Separator) {
      if (menu) menu->addSeparator();
      continue;
    }
    if (e.kind == MenuEntry::Kind::Popup) {
      QMenu* sub = menu ? menu->addMenu(qs(e.text)) : bar->addMenu(qs(e.text));
      // A popup with a number is registered through its menu action, so enabling or greying that
      // command acts on the whole popup. It gets no triggered connection and sends no message by
      // itself.
      if (e.command != 0) acts[e.command] = sub->menuAction();
      add_menu(window, acts, sub, nullptr, e.children);
      continue;
    }
    QAction* a = menu ? menu->addAction(qs(e.text)) : bar->addAction(qs(e.text));
    a->setCheckable(e.toggle);
    a->setChecked(e.toggle && e.checked);
    a->setEnabled(e.enabled);
    const int32_t cmd = e.command;
    QObject::connect(a, &QAction::triggered, [window, a, cmd] {
      // Qt flips a checkable action before it emits triggered, so flipping it again restores the
      // old mark. An unchecked entry goes to checked, then back to unchecked, and changes for good
      // only through command_check.
      if (a->isCheckable()) a->setChecked(!a->isChecked());  // check marks are the program's
      post_menu(window, cmd);
    });
    acts[cmd] = a;
  }
}

// The toolbar button of a command that the window's menu has: an action of its own, so that
// its picture never stands in the menu bar in place of the entry's word. It follows the
// entry's state (greyed, checked) and sends the entry's command.
QAction* toolbar_twin(int32_t window, int32_t command, QAction* entry, QObject* owner) {
  // Owned by the toolbar, so the twin disappears with its bar while the menu entry lives on.
  auto* a = new QAction(entry->text(), owner);
  auto follow = [a, entry] {
    a->setEnabled(entry->isEnabled());
    // Checkable is set before checked, because a mark has no effect on an action that is not
    // checkable.
    a->setCheckable(entry->isCheckable());
    a->setChecked(entry->isChecked());
  };
  // Copies the state once now, since the signal below reports later changes only. An entry already
  // greyed when the toolbar is put up gives a greyed button at once.
  follow();
  // With the twin as context object, Qt drops this connection when the twin is deleted, so a later
  // change of the entry does not call into a dead action.
  QObject::connect(entry, &QAction::changed, a, follow);
  QObject::connect(a, &QAction::triggered, [window, command, a] {
    if (a->isCheckable()) a->setChecked(!a->isChecked());  // check marks are the program's
    post_menu(window, command);
  });
  return a;
}

// Places the window's toolbars: position 1 in the top row, 4 in a row below it, 2 left, 3 right.
void arrange(QMainWindow* frame, WinState& w) {
  for (int p = 1; p <= win::toolbar_positions; ++p)
    if (QToolBar* b = w.bars[static_cast<std::size_t>(p)]) {
      // The break in front of a bar is removed while the bar is still in the layout, since Qt
      // finds the break through the bar.
      frame->removeToolBarBreak(b);
      frame->removeToolBar(b);
    }
  if (QToolBar* b = w.bars[1]) {
    frame->addToolBar(Qt::TopToolBarArea, b);
    // removeToolBar also hides the bar, so each one has to be shown again after it is added.
    b->show();
  }
  if (QToolBar* b = w.bars[4]) {
    // The break starts the second row. With nothing at position 1 there is no first row to stand
    // below, and bar 4 takes the top itself.
    if (w.bars[1]) frame->addToolBarBreak(Qt::TopToolBarArea);
    frame->addToolBar(Qt::TopToolBarArea, b);
    b->show();
  }
  if (QToolBar* b = w.bars[2]) frame->addToolBar(Qt::LeftToolBarArea, b), b->show();
  if (QToolBar* b = w.bars[3]) frame->addToolBar(Qt::RightToolBarArea, b), b->show();
}

}  // namespace

// Answers null for an unknown handle where surface_of would report an error, so a caller can use
// it to ask whether the handle is a drawing window.
QWidget* drawing_surface_widget(int32_t handle) {
  auto it = st().windows.find(handle);
  return it == st().windows.end() ? nullptr : it->second->area;
}

// Plays a scripted menu choice on a child window. False means the step was not handled here: it
// names no window, or names window 0. Anything wrong with a child window's step is an error
// carrying the script line.
bool window_menu_step(Backend::Impl&, const ScriptStep& step) {
  if (!step.has(1)) return false;
  if (step.text_arg(1) != "window" || !step.has(2))
    usage_error("script line " + std::to_string(step.line) + ": a menu step ends with 'window N' or nothing");
  const int32_t window = step.int_arg(2), command = step.int_arg(0);
  auto fault = [&](const std::string& what) {
    usage_error("script line " + std::to_string(step.line) + ": menu command " + std::to_string(command) + " " + what);
  };
  if (window == 0) return false;  // the main window's own menu
  auto it = st().windows.find(window);
  if (it == st().windows.end()) fault("is in no window " + std::to_string(window));
  // The map also holds toolbar-only actions, which no menu shows. The property set in put_toolbar
  // tells them apart, so a script cannot choose from the menu what a person would not find there.
  auto a = it->second->actions.find(command);
  if (a == it->second->actions.end() || a->second->property("kit_toolbar_only").toBool())
    fault("is not in the menu of window " + std::to_string(window));
  if (!a->second->isEnabled()) fault("is greyed");
  // Triggering the action runs the same connection as a person's click, so the message is posted
  // by the same path.
  a->second->trigger();
  return true;
}

// Plays a scripted button press. The positions are searched from 1 to 4 and the first bar holding
// the command is used, even if a later one has it too. A hidden or greyed button is an error, not
// a reason to search on.
bool resource_toolbar_step(Backend::Impl&, const ScriptStep& step) {
  int32_t window = 0;
  if (step.has(1)) {
    if (step.text_arg(1) != "window" || !step.has(2))
      usage_error("script line " + std::to_string(step.line) + ": a toolbar step ends with 'window N' or nothing");
    window = step.int_arg(2);
  }
  const int32_t command = step.int_arg(0);
  auto fault = [&](const std::string& what) {
    usage_error("script line " + std::to_string(step.line) + ": toolbar button " + std::to_string(command) + " " + what);
  };
  if (window != 0 && !st().windows.count(window)) fault("is in no window " + std::to_string(window));
  if (window == 0 && !impl().main) return false;
  WinState& w = state_of(window);
  bool any = false;
  for (int p = 1; p <= win::toolbar_positions; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    if (w.shown[pi] == 0) continue;
    any = true;
    auto it = w.buttons[pi].find(command);
    // A null pointer here is a button whose action has been deleted, treated like a command that
    // is not on the bar.
    if (it == w.buttons[pi].end() || !it->second) continue;
    QAction* a = it->second;
    if (!a->isVisible()) fault("is hidden");
    if (!a->isEnabled()) fault("is greyed");
    // Clicking the real button goes through the widget as a person would; triggering the action is
    // the fallback when the bar's widget for it is not a tool button.
    auto* button = qobject_cast<QToolButton*>(w.bars[pi]->widgetForAction(a));
    if (button) button->click();
    else a->trigger();
    return true;
  }
  // On the main window a missing resource toolbar leaves the step to the caller. Once any resource
  // toolbar is shown there, a command missing from it is an error.
  if (!any && window == 0) return false;  // no resource toolbar: the item-style or menu path
  fault("is not shown");
  return true;
}

void close_drawing_windows(Backend::Impl& im) {
  for (auto& [h, w] : st().windows) {
    // The backend's record of the pane dialog is dropped before the window is deleted, because the
    // dialog's widgets die with the window.
    if (w->pane_dialog != 0) im.dialogs.erase(w->pane_dialog);
    // The GL area is given up while its window still exists; a null surface marks the windows that
    // have one.
    if (!w->surface) forget_gl_area(im, h);
    delete w;
  }
  st().windows.clear();
  for (auto& [h, w] : st().wins)
    for (auto& b : w.bars) delete b.data();
  st().wins.clear();
  im.pane_dialogs.clear();
}

namespace win {

// Replaces the toolbar at one position. The position, the window and the resource number are
// checked before anything changes, so a bad call leaves the old toolbar in place.
void put_toolbar(int32_t window, int32_t position, int32_t toolbar) {
  if (position < 1 || position > toolbar_positions)
    usage_error("toolbar position " + std::to_string(position) + " is not 1 to 4");
  QMainWindow* frame = frame_of(window);
  const ResourceSet& set = be().resources();
  const ToolbarRes* res = nullptr;
  if (toolbar != 0) {
    auto it = set.toolbars.find(toolbar);
    if (it == set.toolbars.end()) usage_error("toolbar " + std::to_string(toolbar) + " is not in the resources");
    res = &it->second;
  }
  WinState& w = state_of(window);
  const auto pi = static_cast<std::size_t>(position);
  // Deleting the bar also deletes its twins, which are its children. The toolbar-only actions
  // belong to the frame, so they survive and keep their greyed or checked state for the next
  // toolbar that uses them.
  if (QToolBar* old = w.bars[pi]) {
    frame->removeToolBarBreak(old);
    frame->removeToolBar(old);
    delete old;  // the actions stay: they belong to the menu or the window
  }
  w.buttons[pi].clear();
  w.shown[pi] = toolbar;
  if (res) {
    auto* bar = new QToolBar(qs("toolbar " + std::to_string(toolbar)), frame);
    bar->setMovable(false);
    bar->setFloatable(false);
    if (position == 2 || position == 3) bar->setOrientation(Qt::Vertical);
    auto& acts = actions_of(window);
    // One picture holding the images of all buttons side by side. If there is no such bitmap or it
    // cannot be decoded, the strip stays null with height 0 and the test further down gives no
    // icon from it.
    QPixmap strip;
    if (auto img = set.bitmaps.find(res->bitmap); res->bitmap != 0 && img != set.bitmaps.end())
      strip.loadFromData(reinterpret_cast<const uchar*>(img->second.bytes.data()),
                         static_cast<uint>(img->second.bytes.size()));
    int piece = 0;
    for (const ToolbarButton& b : res->buttons) {
      if (b.separator) {
        bar->addSeparator();
        continue;
      }
      QAction* a = nullptr;
      // Three cases follow. A toolbar-only action made earlier is shared, so all bars of the
      // window show one state; a menu command gets a twin of its entry; an unknown command gets a
      // new action that is registered for the next time.
      if (auto it = acts.find(b.command); it != acts.end() && it->second->property("kit_toolbar_only").toBool()) {
        a = it->second;
      } else if (it != acts.end()) {
        a = toolbar_twin(window, b.command, it->second, bar);
      } else {
        a = new QAction(frame);
        const int32_t cmd = b.command;
        QObject::connect(a, &QAction::triggered, [window, a, cmd] {
          if (a->isCheckable()) a->setChecked(!a->isChecked());
          post_menu(window, cmd);
        });
        // Marks the action as absent from the menu. Both the reuse test above and window_menu_step
        // read this mark.
        a->setProperty("kit_toolbar_only", true);
        acts[b.command] = a;
      }
      // A tip written on the button wins; the string table's text (also the menu help of the
      // command) serves the buttons without one.
      auto tip = set.strings.find(b.command);
      const std::string text = !b.tip.empty() ? b.tip : tip != set.strings.end() ? tip->second : std::string();
      a->setToolTip(qs(text));
      // A twin already has its entry's text and keeps it. A new action takes the tip, or the
      // command number when there is no tip, so a button without a picture still shows something.
      if (a->text().isEmpty()) a->setText(qs(text.empty() ? std::to_string(b.command) : text));
      // A button's own image comes before its piece of the strip.
      if (auto img = set.bitmaps.find(b.image); b.image != 0 && img != set.bitmaps.end()) {
        QPixmap px;
        px.loadFromData(reinterpret_cast<const uchar*>(img->second.bytes.data()),
                        static_cast<uint>(img->second.bytes.size()));
        a->setIcon(QIcon(px));
      } else if (const int side = strip.height(); side > 0 && (piece + 1) * side <= strip.width()) {
        a->setIcon(QIcon(strip.copy(piece * side, 0, side, side)));
      }
      // Counts buttons and not separators, and moves on even when a button used its own image, so
      // the strip needs a place for that button too.
      ++piece;
      bar->addAction(a);
      w.buttons[pi][b.command] = a;
    }
    w.bars[pi] = bar;
  } else {
    w.bars[pi] = nullptr;
  }
  // A new bar may belong in front of existing ones, so the whole layout is built again.
  arrange(frame, w);
  be().log().add("toolbar", std::to_string(window) + " " + std::to_string(position) + " " + std::to_string(toolbar));
}

int32_t toolbar_at(int32_t window, int32_t position) {
  if (position < 1 || position > toolbar_positions) return 0;
  return state_of(window).shown[static_cast<std::size_t>(position)];
}

// Reads the state back from the live actions, not from the resource, so it reflects later greying
// and checking. A bad position or an empty one gives an empty string.
std::string toolbar_contents(int32_t window, int32_t position) {
  std::string out;
  if (position < 1 || position > toolbar_positions) return out;
  WinState& w = state_of(window);
  QToolBar* bar = w.bars[static_cast<std::size_t>(position)];
  if (!bar) return out;
  for (QAction* a : bar->actions()) {
    if (a->isSeparator()) {
      out += "-\n";
      continue;
    }
    int32_t cmd = 0;
    // An action does not carry its command number, so the number is found by searching the button
    // map for the same action.
    for (auto& [c, act] : w.buttons[static_cast<std::size_t>(position)])
      if (act == a) cmd = c;
    out += "#" + std::to_string(cmd) + " " + ss(a->toolTip());
    if (!a->isEnabled()) out += " greyed";
    if (a->isCheckable() && a->isChecked()) out += " [x]";
    if (!a->isVisible()) out += " hidden";
    out += "\n";
  }
  return out;
}

bool menu_entry_shows_picture(int32_t window, int32_t command) {
  QAction* a = find_action(window, command);
  return !a->icon().isNull() && a->isIconVisibleInMenu();
}

// Works on the button's own action, so a menu command is answered from its twin's icon.
int32_t toolbar_picture_colour(int32_t window, int32_t position, int32_t command) {
  if (position < 1 || position > toolbar_positions) return -1;
  auto& buttons = state_of(window).buttons[static_cast<std::size_t>(position)];
  auto it = buttons.find(command);
  if (it == buttons.end() || !it->second || it->second->icon().isNull()) return -1;
  const QImage img = it->second->icon().pixmap(16, 16).toImage();
  // The middle is taken from the image actually delivered, since an icon smaller than 16 x 16 is
  // not enlarged.
  const QColor c = img.pixelColor(img.width() / 2, img.height() / 2);
  // Red goes in the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023, which
  // is 0x0080FF.
  return c.red() | c.green() << 8 | c.blue() << 16;
}

// Acts on the menu entry or the toolbar-only action. Twins are not touched directly; they follow
// through the entry's changed signal.
void command_enable(int32_t window, int32_t command, bool on) { find_action(window, command)->setEnabled(on); }
bool command_is_enabled(int32_t window, int32_t command) { return find_action(window, command)->isEnabled(); }
void command_check(int32_t window, int32_t command, bool on) {
  QAction* a = find_action(window, command);
  // Checking a plain command makes it checkable first, otherwise the mark would not show.
  // Unchecking leaves it checkable.
  if (on) a->setCheckable(true);
  a->setChecked(on);
}
bool command_is_checked(int32_t window, int32_t command) { return find_action(window, command)->isChecked(); }

void set_cursor(int32_t window, Cursor shape) {
  // The order has to match the values of Cursor, because the shape is used as the index.
  static const Qt::CursorShape shapes[] = {Qt::ArrowCursor, Qt::CrossCursor, Qt::SizeAllCursor, Qt::WaitCursor};
  const int32_t i = static_cast<int32_t>(shape);
  if (i < 0 || i > 3) usage_error("cursor shape " + std::to_string(i) + " is not 0 to 3");
  // Set on the drawing area and not on the frame, so menus, toolbars and the side pane keep their
  // own cursors.
  surface_of(window)->setCursor(shapes[i]);
  state_of(window).cursor = shape;
  be().log().add("cursor", std::to_string(window) + " " + std::to_string(i));
}

Cursor cursor_shape(int32_t window) { return state_of(window).cursor; }

int32_t open_drawing_window(const ChildSpec& spec) {
  Backend::Impl& im = impl();
  const MenuRes* menu = nullptr;  // looked up first, so that a bad number leaves nothing behind
  if (spec.menu != 0) {
    auto it = be().resources().menus.find(spec.menu);
    if (it == be().resources().menus.end()) usage_error("menu " + std::to_string(spec.menu) + " is not in the resources");
    menu = &it->second;
  }
  // The pane's dialog is checked before a handle is taken as well. A dialog can be loaded once at
  // a time, so one that is already open elsewhere is refused.
  if (spec.pane_dialog != 0) {
    if (!be().resources().dialogs.count(spec.pane_dialog))
      usage_error("dialog " + std::to_string(spec.pane_dialog) + " is not in the resources");
    if (im.dialogs.count(spec.pane_dialog)) usage_error("dialog " + std::to_string(spec.pane_dialog) + " is already loaded");
  }
  const int32_t handle = im.new_window_number();
  auto* w = new DrawWindow(handle);
  im.number_window(handle, w);
  w->setWindowTitle(qs(spec.title));
  QWidget* body_area = nullptr;  // what goes beside the pane, or is the whole inside
  if (spec.gl) {
    // What goes into the layout and what receives the mouse and the cursor are asked for
    // separately here; for a 2-D window both are the same surface.
    body_area = make_gl_area(im, handle);
    w->area = gl_surface_widget(im, handle);
  } else {
    w->surface = new DrawSurface(handle);
    w->area = body_area = w->surface;
  }
  if (spec.pane_dialog != 0) {
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* host = new QWidget;
    row->addWidget(host);
    // The stretch of 1 gives the drawing area all width gained when the frame is enlarged, while
    // the pane keeps the width fixed below.
    row->addWidget(body_area, 1);
    im.load(spec.pane_dialog, host);
    im.dialogs[spec.pane_dialog].visible = true;
    im.pane_dialogs.push_back(spec.pane_dialog);
    w->pane_dialog = spec.pane_dialog;
    // Read after the dialog is loaded into the host, since the size hint comes from the host's
    // contents.
    host->setFixedWidth(spec.pane_width > 0 ? spec.pane_width : host->sizeHint().width());
    w->setCentralWidget(body);
  } else {
    w->setCentralWidget(body_area);
  }
  if (menu) add_menu(handle, w->actions, nullptr, w->menuBar(), menu->entries);
  // Registered before the status bar is set up, because window_status_parts finds the window by
  // its handle.
  st().windows[handle] = w;
  st().wins[handle] = WinState{};
  if (!spec.status.empty()) window_status_parts(handle, spec.status);
  // A width or height of zero or less falls back to 600 or 400, each on its own.
  w->resize(spec.width > 0 ? spec.width : 600, spec.height > 0 ? spec.height : 400);
  // A place of exactly (0, 0) means none was given and the backend picks the next one; (0, 50) is
  // taken as it stands. Showing comes last, when the contents and the size are settled.
  im.show_child_window(w, spec.x != 0 || spec.y != 0 ? QPoint(spec.x, spec.y) : im.next_child_place());
  be().log().add("window", "open " + std::to_string(handle) + " " + spec.title);
  return handle;
}

// Undoes open_drawing_window: the backend's records of the pane dialog and the GL area go first,
// then both map entries, and the frame last. The window's address is held in w because the map no
// longer has it by then.
void close_drawing_window(int32_t handle) {
  DrawWindow* w = child(handle);
  if (w->pane_dialog != 0) {
    impl().dialogs.erase(w->pane_dialog);  // its widgets go with the window
    auto& panes = impl().pane_dialogs;
    panes.erase(std::remove(panes.begin(), panes.end(), w->pane_dialog), panes.end());
  }
  if (!w->surface) forget_gl_area(impl(), handle);
  st().windows.erase(handle);
  st().wins.erase(handle);
  delete w;
  be().log().add("window", "close " + std::to_string(handle));
}

bool drawing_window_open(int32_t handle) { return st().windows.count(handle) != 0; }
void put_window_title(int32_t handle, const std::string& text) { child(handle)->setWindowTitle(qs(text)); }
std::string window_title(int32_t handle) { return ss(child(handle)->windowTitle()); }

std::pair<int32_t, int32_t> window_position(int32_t handle) {
  DrawWindow* w = child(handle);
  return {w->x(), w->y()};
}

std::pair<int32_t, int32_t> window_drawing_size(int32_t handle) {
  QWidget* s = surface_of(handle);
  return {s->width(), s->height()};
}

void window_status_parts(int32_t handle, const std::vector<int32_t>& widths) {
  if (handle == 0) return be().status_parts(widths);
  DrawWindow* w = child(handle);
  // Deleting a label also takes it out of the status bar, so the old parts are gone before the new
  // ones are added.
  for (auto* l : w->status_labels) delete l;
  w->status_labels = add_status_parts(w->statusBar(), widths);
}

namespace {
// Parts count from 1 as the program names them: with three labels, parts 1 to 3 map to elements 0
// to 2, and 0 or 4 is an error.
QLabel* status_label(int32_t handle, int32_t part) {
  DrawWindow* w = child(handle);
  if (part < 1 || part > static_cast<int32_t>(w->status_labels.size()))
    usage_error("the status bar of window " + std::to_string(handle) + " has no part " + std::to_string(part));
  return w->status_labels[static_cast<std::size_t>(part - 1)];
}
}  // namespace

void window_status_text(int32_t handle, int32_t part, const std::string& text) {
  if (handle == 0) return be().status_text(part, text);
  set_status_part_text(status_label(handle, part), qs(text));
}

std::string window_status_contents(int32_t handle, int32_t part) {
  if (handle == 0) return be().status_text(part);
  return ss(status_part_text(status_label(handle, part)));
}

namespace {
// The picture's red, green and blue bytes straight into the window's RGB32 image at (x, y),
// the part that lands on it only. Qt's painter would convert the rows through its generic
// blending, split over its thread pool: on a busy machine the wait for those threads was
// most of the time of showing a plot.
void copy_opaque(const gfx::Rgba& pic, QImage& onto, int32_t x, int32_t y) {
  // Clips the picture to the image. A picture 10 wide at x = -3 on an image 100 wide gives x0 = 0
  // and x1 = 7, so seven columns are copied.
  const int x0 = std::max(0, x), x1 = std::min(onto.width(), x + pic.width);
  const int y0 = std::max(0, y), y1 = std::min(onto.height(), y + pic.height);
  for (int row = y0; row < y1; ++row) {
    // Start of the visible part in the source, 4 bytes a pixel. With x = -3 the first column read
    // is 0 - (-3) = 3, which is byte 12 of the row.
    const uint8_t* from = pic.pixels.data() + (static_cast<std::size_t>(row - y) * static_cast<std::size_t>(pic.width) +
                                               static_cast<std::size_t>(x0 - x)) * 4;
    auto* to = reinterpret_cast<QRgb*>(onto.scanLine(row)) + x0;
    // The fourth source byte is skipped and qRgb sets full opacity, so the picture's alpha has no
    // effect.
    for (int col = x0; col < x1; ++col, from += 4) *to++ = qRgb(from[0], from[1], from[2]);
  }
}
}  // namespace

void draw_on_window(int32_t handle, const gfx::DrawList& list) {
  QWidget* s = surface_of(handle);
  // The size is held to at least 1 x 1, so a surface squeezed to nothing does not ask for an empty
  // picture.
  replay(list, picture_of_window(handle), std::max(1, s->width()), std::max(1, s->height()));
  // Only schedules a repaint; the surface copies the picture when Qt next delivers a paint event.
  s->update();
}

void put_picture(int32_t handle, const gfx::Rgba& pic, int32_t x, int32_t y) {
  QWidget* s = surface_of(handle);
  QImage& onto = picture_of_window(handle);
  const int w = std::max(1, s->width()), h = std::max(1, s->height());
  // copy_opaque writes 32-bit pixels directly, so the format has to be RGB32 as well as the size
  // right. A picture that does not match is replaced by a white one, and what was drawn before is
  // lost.
  if (onto.width() != w || onto.height() != h || onto.format() != QImage::Format_RGB32) {
    onto = QImage(w, h, QImage::Format_RGB32);
    onto.fill(Qt::white);
  }
  if (pic.width <= 0 || pic.height <= 0) return;
  // The bytes must be exactly width * height * 4, so 10 x 10 pixels need 400. copy_opaque does not
  // check its reads and depends on this. The factors are widened first so that the product is not
  // formed in 32 bits.
  if (pic.pixels.size() != static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height) * 4)
    usage_error("a picture of " + std::to_string(pic.width) + " x " + std::to_string(pic.height) + " pixels holds " +
                std::to_string(pic.pixels.size()) + " bytes");
  copy_opaque(pic, onto, x, y);
  s->update();
}

gfx::Rgba window_picture(int32_t handle) {
  // Asked first, because picture_of_window refuses a GL window.
  if (draws_with_gl(handle)) return be().gl_window_picture(handle);
  QWidget* s = surface_of(handle);
  QImage& img = picture_of_window(handle);
  // After a resize with no drawing since, the old picture no longer fits, and the answer is a
  // white one of the new size. It also replaces the retained picture.
  if (img.width() != s->width() || img.height() != s->height()) {
    img = QImage(std::max(1, s->width()), std::max(1, s->height()), QImage::Format_RGB32);
    img.fill(Qt::white);
  }
  return picture_of(img);
}

namespace {
// Finds a dialog's picture field. A number that is missing and one that belongs to another kind of
// widget give the same error, since the cast yields null for anything but a label.
QLabel* picture_label(int32_t dialog, int32_t field) {
  auto& ld = impl().loaded(dialog);
  auto it = ld.widgets.find(field);
  auto* label = it == ld.widgets.end() ? nullptr : qobject_cast<QLabel*>(it->second);
  if (!label) usage_error("dialog " + std::to_string(dialog) + " has no picture field " + std::to_string(field));
  return label;
}
}  // namespace

void show_field_picture(int32_t dialog, int32_t field, const gfx::Rgba& pic) {
  QLabel* label = picture_label(dialog, field);
  if (pic.pixels.size() != static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height) * 4)
    usage_error("a picture of " + std::to_string(pic.width) + " x " + std::to_string(pic.height) + " pixels holds " +
                std::to_string(pic.pixels.size()) + " bytes");
  const QImage img(pic.pixels.data(), pic.width, pic.height, pic.width * 4, QImage::Format_RGBX8888);
  // The image above only refers to the caller's bytes, so a copy is made for the label to keep
  // after the caller's picture has gone.
  label->setPixmap(QPixmap::fromImage(img.copy()));
}

gfx::Rgba field_picture(int32_t dialog, int32_t field) {
  const QPixmap px = picture_label(dialog, field)->pixmap();
  return picture_of(px.toImage());
}

std::vector<std::string> choose_open_files(const std::string& title, const std::string& filter,
                                           const std::string& start_dir) {
  QFileDialog chooser(nullptr, qs(title), chooser_start(start_dir, ""), qs(os::chooser_filter(filter)));
  // This mode lets a person select several files, and limits the choice to files that exist.
  chooser.setFileMode(QFileDialog::ExistingFiles);
  const QStringList got = run_file_chooser(chooser);
  std::vector<std::string> out;
  for (const QString& f : got) out.push_back(ss(f));
  return out;
}

bool hard_copy_dialog(const std::string& title, const std::vector<std::string>& drivers,
                      const std::vector<std::string>& papers, HardCopyChoice& choice) {
  QDialog d;
  d.setWindowTitle(qs(title));
  auto* form = new QFormLayout(&d);
  auto* driver = new QComboBox;
  for (const std::string& n : drivers) driver->addItem(qs(n));
  // Set after the items are added, since an index has no effect on an empty list.
  driver->setCurrentIndex(choice.driver);
  auto* file = new QLineEdit(qs(choice.file));
  auto* paper = new QComboBox;
  for (const std::string& n : papers) paper->addItem(qs(n));
  paper->setCurrentIndex(choice.paper);
  auto* portrait = new QRadioButton("Portrait");
  auto* landscape = new QRadioButton("Landscape");
  (choice.landscape ? landscape : portrait)->setChecked(true);
  auto* turn = new QWidget;
  auto* turn_row = new QHBoxLayout(turn);
  turn_row->addWidget(portrait);
  turn_row->addWidget(landscape);
  form->addRow("Driver:", driver);
  form->addRow("File name:", file);
  form->addRow("Paper:", paper);
  form->addRow("Orientation:", turn);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  form->addRow(buttons);
  if (d.exec() != QDialog::Accepted) return false;  // the kit's own dialog, modal for a person
  // The choice is written only after the dialog is accepted, so cancelling leaves the caller's
  // values alone. A combo box without items reports index -1.
  choice.driver = driver->currentIndex();
  choice.file = ss(file->text());
  choice.paper = paper->currentIndex();
  choice.landscape = landscape->isChecked();
  return true;
}

void view_text(const std::string& title, const std::string& text) {
  QDialog d;
  d.setWindowTitle(qs(title));
  auto* layout = new QVBoxLayout(&d);
  auto* view = new QPlainTextEdit(qs(text));
  view->setReadOnly(true);
  view->setFont(QFont("DejaVu Sans Mono", 9));
  layout->addWidget(view);
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
  // The Close button has the reject role, so rejected is the signal it sends and accepted needs no
  // connection.
  QObject::connect(close, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  layout->addWidget(close);
  d.resize(700, 500);
  // Blocks until the person closes the window. The dialog lives on the stack and deletes its child
  // widgets when the function returns.
  d.exec();
}

}  // namespace win

}  // namespace kit::qt
