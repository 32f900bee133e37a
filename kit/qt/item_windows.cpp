// Menus, toolbars, pop-ups, text windows and the kit's own choosers of the item-style
// facade. Every slot here only changes these widgets or posts a message to the kit's queue.
#include "kit/qt/item_windows.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QToolBar>

#include <deque>
#include <map>

#include "kit/core/os.h"
#include "kit/qt/backend.h"
#include "kit/qt/backend_impl.h"

namespace kit::qt::items {

namespace {


Backend& be() { return Backend::instance(); }
Backend::Impl& impl() { return be().impl(); }

// Callers use the result without a null check, so this relies on usage_error not returning.
// text_of counts on the same.
QMainWindow* main_window() {
  QMainWindow* w = impl().main;
  if (!w) usage_error("the main window is not open");
  return w;
}

void post_command(int32_t command) {
  Message m;
  m.kind = MsgKind::MenuSelect;
  m.value1 = command;
  be().queue().post(m);
}

// A text window: lines are appended by the program; while the program waits for a typed
// line the user types at its end, and Enter hands the line over.
class ItemTextWindow : public QPlainTextEdit {
 public:
  int32_t handle = 0;
  bool closed = false;
  bool accepting = false;
  // A character position in the document, not a column. text_window_append,
  // text_window_accept_input and the Enter branch of keyPressEvent move it to the end of the text
  // whenever a new input line begins.
  int input_start = 0;  // where the line being typed begins
  // Typed lines in order of entry. Enter pushes at the back and take_typed_line pops from the
  // front, so lines typed faster than the program reads them queue up.
  std::deque<std::string> lines;

  ItemTextWindow() {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
  }

  // The object outlives this event: it stays in State::texts, known but no longer open, until
  // close_text_window deletes it.
  void closeEvent(QCloseEvent* e) override {
    // The user's close is honoured at once (the window no longer exists for the program);
    // the facade's loop ends it for good when it takes the message.
    closed = true;
    QPlainTextEdit::closeEvent(e);
    Message m;
    m.kind = MsgKind::CloseRequest;
    m.win = handle;
    be().queue().post(m);
  }

  // The base class goes first so that the selection is final when it is tested. A plain click
  // leaves no selection and posts nothing.
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPlainTextEdit::mouseReleaseEvent(e);
    if (textCursor().hasSelection()) post_mark();
  }

  // A mark made: the program's mark procedure takes it from the loop.
  void post_mark() {
    Message m;
    m.kind = MsgKind::MouseButUp;
    m.win = handle;
    m.value1 = mouse::button_left;
    be().queue().post(m);
  }

  // With input on, Enter takes the text from input_start to the end as one line; other keys go to
  // the editor after the cursor has been brought into the input line.
  void keyPressEvent(QKeyEvent* e) override {
    if (!accepting) {
      QPlainTextEdit::keyPressEvent(e);  // read-only: navigation and copying only
      return;
    }
    QTextCursor c = textCursor();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      c.movePosition(QTextCursor::End);
      // The anchor stays at the end and the position goes back to input_start, so the selection is
      // exactly what was typed. With "Name?" shown, input_start is 5; typing "abc" fills 5 to 8
      // and the line is "abc". The new block then moves the end, and input_start, to 9.
      c.setPosition(input_start, QTextCursor::KeepAnchor);
      lines.push_back(ss(c.selectedText()));
      c.clearSelection();
      c.movePosition(QTextCursor::End);
      c.insertBlock();
      input_start = c.position();
      setTextCursor(c);
      Message m;
      m.kind = MsgKind::KeyDown;
      m.win = handle;
      be().queue().post(m);
      return;
    }
    // The user may have clicked into earlier text to read or copy it; typing then continues at the
    // end instead of changing what is already there.
    if (c.position() < input_start) {
      c.movePosition(QTextCursor::End);
      setTextCursor(c);
    }
    // At the start of the input, Backspace would delete backwards into the program's own text, so
    // the key is swallowed.
    if (e->key() == Qt::Key_Backspace && textCursor().position() <= input_start) return;
    // Writing is allowed for the length of this one call, so between keys the editor still refuses
    // other ways of changing the text, such as a paste from its context menu.
    setReadOnly(false);
    QPlainTextEdit::keyPressEvent(e);
    setReadOnly(true);
  }
};

// The pointers here are plain references that free nothing when the maps are cleared. Text windows
// have to be deleted explicitly, as close_text_window and reset do.
struct State {
  std::map<int32_t, QAction*> menu_actions;  // by key
  std::map<int32_t, QAction*> tool_actions;  // by key
  QToolBar* toolbar = nullptr;
  std::map<int32_t, ItemTextWindow*> texts;  // numbered with the kit's other child windows
};

State& st() {
  static State s;
  return s;
}

// Adds one level of entries, to menu if it is given and otherwise to bar; the recursion passes the
// new submenu and no bar. Each position is recorded under its key, separators and drop-downs
// included, so set_menu_state can find it later.
void add_menu(QMenu* menu, QMenuBar* bar, const std::vector<MenuNode>& nodes) {
  for (const MenuNode& n : nodes) {
    if (n.separator) {
      QAction* a = menu ? menu->addSeparator() : bar->addSeparator();
      st().menu_actions[n.key] = a;
      continue;
    }
    if (n.drop_down) {
      QMenu* sub = menu ? menu->addMenu(qs(n.text)) : bar->addMenu(qs(n.text));
      QAction* a = sub->menuAction();
      a->setEnabled(!n.greyed);
      st().menu_actions[n.key] = a;
      // The lambda holds its own copy of the help text, because the node belongs to the caller and
      // may be gone by the time the entry is hovered.
      const QString help = qs(n.help);
      QObject::connect(a, &QAction::hovered, [a, help] { impl().menu_hovered(a, help); });
      QObject::connect(sub, &QMenu::aboutToHide, [] { impl().restore_status(); });
      add_menu(sub, nullptr, n.children);
      continue;
    }
    QAction* a = menu ? menu->addAction(qs(n.text)) : bar->addAction(qs(n.text));
    a->setCheckable(n.toggle);
    a->setChecked(n.toggle && n.checked);
    a->setEnabled(!n.greyed);
    const int32_t cmd = n.command;
    QObject::connect(a, &QAction::triggered, [a, cmd] {
      // Qt has already flipped a checkable entry when triggered arrives, so this flips it back.
      // setChecked emits no triggered signal, so the handler doesn't call itself.
      if (a->isCheckable()) a->setChecked(!a->isChecked());  // the program sets check marks
      post_command(cmd);
    });
    const QString help = qs(n.help);
    QObject::connect(a, &QAction::hovered, [a, help] { impl().menu_hovered(a, help); });
    st().menu_actions[n.key] = a;
    // Command 0 means no command and isn't registered, though choosing such an entry still posts a
    // message. If two entries share a command, the later one takes its place in this map.
    if (cmd != 0) impl().actions[cmd] = a;
  }
}

// Writes one line per entry and recurses into submenus, one level deeper each time. The command
// isn't stored in the action, so it is looked up by searching impl().actions for the pointer; an
// entry not found there shows as "#0".
void dump_menu(const QList<QAction*>& actions, int depth, std::string& out) {
  for (QAction* a : actions) {
    out += std::string(static_cast<std::size_t>(2 * depth), ' ');
    if (a->isSeparator()) {
      out += "-\n";
      continue;
    }
    out += ss(a->text());
    int32_t cmd = 0;
    for (auto& [c, act] : impl().actions)
      if (act == a) cmd = c;
    if (!a->menu()) out += " #" + std::to_string(cmd);
    if (!a->isEnabled()) out += " greyed";
    if (a->isCheckable()) out += a->isChecked() ? " [x]" : " [ ]";
    // The mnemonic comes from the ampersand in the text: "&File" gives "Alt+F", which is written
    // as " key F". The text itself is printed with its ampersand.
    const QKeySequence key = QKeySequence::mnemonic(a->text());
    if (!key.isEmpty()) {
      QString k = key.toString();
      k.remove("Alt+");
      out += " key " + ss(k);
    }
    out += "\n";
    if (a->menu()) dump_menu(a->menu()->actions(), depth + 1, out);
  }
}

ItemTextWindow* text_of(int32_t handle) {
  auto it = st().texts.find(handle);
  if (it == st().texts.end()) usage_error("no text window " + std::to_string(handle));
  return it->second;
}

// The area left free by panels and docks. It need not start at (0, 0), which is why callers add
// s.x() and s.y() to positions worked out from fractions.
QRect screen_rect() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QIcon standard_icon(int32_t which) {
  QStyle* style = QApplication::style();
  switch (which) {
    case 0: return style->standardIcon(QStyle::SP_TrashIcon);
    case 1: return style->standardIcon(QStyle::SP_DialogOpenButton);
    case 2: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case 3: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case 4: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 5: return style->standardIcon(QStyle::SP_DriveFDIcon);
    default: return {};
  }
}

}  // namespace

void set_menu_bar(const std::vector<MenuNode>& bar) {
  QMenuBar* mb = main_window()->menuBar();
  // Commands of the old bar have to leave impl().actions while menu_actions still tells which
  // entries were its own; afterwards nothing would link the two. Commands registered for other
  // actions stay.
  for (auto& [key, a] : st().menu_actions)
    for (auto it = impl().actions.begin(); it != impl().actions.end();)
      it = it->second == a ? impl().actions.erase(it) : std::next(it);
  st().menu_actions.clear();
  mb->clear();
  add_menu(nullptr, mb, bar);
}

void set_menu_state(int32_t key, bool greyed, bool checked, bool make_toggle) {
  auto it = st().menu_actions.find(key);
  if (it == st().menu_actions.end()) return;  // not shown yet: the record holds the state
  QAction* a = it->second;
  a->setEnabled(!greyed);
  // A drop-down can't become a toggle. For other entries this works one way: make_toggle turns the
  // check box on, and false leaves an existing one alone.
  if (make_toggle && !a->menu()) a->setCheckable(true);
  if (a->isCheckable()) a->setChecked(checked);
}

std::string menu_bar_dump() {
  std::string out;
  dump_menu(main_window()->menuBar()->actions(), 0, out);
  return out;
}

// Blocks in exec until the menu is answered or dismissed. Nothing is entered in menu_actions or
// impl().actions, so a pop-up doesn't disturb the menu bar's keys and commands.
int32_t popup_menu(const std::vector<MenuNode>& nodes, int32_t x, int32_t y) {
  QMenu menu;
  std::map<QAction*, int32_t> commands;
  // The lambda receives itself as its first argument because a lambda has no name of its own to
  // recurse with.
  auto fill = [&](auto&& self, QMenu* m, const std::vector<MenuNode>& ns) -> void {
    for (const MenuNode& n : ns) {
      if (n.separator) {
        m->addSeparator();
      } else if (n.drop_down) {
        self(self, m->addMenu(qs(n.text)), n.children);
      } else {
        QAction* a = m->addAction(qs(n.text));
        a->setEnabled(!n.greyed);
        a->setCheckable(n.toggle);
        a->setChecked(n.checked);
        commands[a] = n.command;
      }
    }
  };
  fill(fill, &menu, nodes);
  // The coordinates count from the drawing area, or from the main window if there is no canvas.
  // With neither, they are taken as screen positions.
  QWidget* area = impl().canvas ? impl().canvas : static_cast<QWidget*>(impl().main);
  const QPoint at = area ? area->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
  QAction* got = menu.exec(at);  // the kit's own menu, modal while a person chooses
  // exec returns null when the menu is dismissed. The count test keeps the lookup from adding an
  // entry for an action that has no recorded command.
  return got && commands.count(got) ? commands[got] : 0;
}

// The toolbar is created at the first call and refilled at later ones. Its actions are replaced
// each time, so both lookup maps are emptied along with the bar before new pointers go in.
void set_toolbar(const std::vector<ToolNode>& buttons) {
  QMainWindow* w = main_window();
  if (!st().toolbar) {
    st().toolbar = w->addToolBar("tools");
    st().toolbar->setMovable(false);
  }
  QToolBar* bar = st().toolbar;
  bar->clear();
  st().tool_actions.clear();
  impl().toolbar_actions.clear();
  for (const ToolNode& b : buttons) {
    QAction* a = nullptr;
    if (b.separator) {
      a = bar->addSeparator();
    } else {
      QIcon icon;
      // A standard picture wins over image bytes; a button with neither gets an empty icon.
      if (b.standard >= 0) {
        icon = standard_icon(b.standard);
      } else if (!b.image.empty()) {
        QPixmap all;
        all.loadFromData(reinterpret_cast<const uchar*>(b.image.data()), static_cast<uint>(b.image.size()));
        // The image is a strip of equally wide pictures. With 64x16 pixels, count 4 and index 2,
        // each is 16 wide and the copy starts at x = 32. Taking at least 1 keeps a count of 0 from
        // dividing by zero.
        const int n = std::max(1, b.count);
        const int width = all.width() / n;
        icon = QIcon(all.copy(width * b.index, 0, width, all.height()));
      }
      a = bar->addAction(icon, "");
      // Tells toolbar_dump that the icon came from the program's bytes, which can't be seen from
      // the QIcon itself.
      a->setProperty("kit_bitmap", b.standard < 0 && !b.image.empty());
      a->setToolTip(qs(b.tip));
      const int32_t cmd = b.command;
      QObject::connect(a, &QAction::triggered, [cmd] { post_command(cmd); });
      impl().toolbar_actions[cmd] = a;
    }
    // Hidden buttons are still created and recorded, so set_tool_hidden can show them later
    // without rebuilding the bar.
    a->setVisible(!b.hidden);
    st().tool_actions[b.key] = a;
  }
}

void set_tool_hidden(int32_t key, bool hidden) {
  auto it = st().tool_actions.find(key);
  if (it != st().tool_actions.end()) it->second->setVisible(!hidden);
}

// Gives an empty string while no toolbar exists. Commands are found by pointer, as in dump_menu.
std::string toolbar_dump() {
  std::string out;
  if (!st().toolbar) return out;
  for (QAction* a : st().toolbar->actions()) {
    if (a->isSeparator()) {
      out += "-";
    } else {
      int32_t cmd = 0;
      for (auto& [c, act] : impl().toolbar_actions)
        if (act == a) cmd = c;
      out += "#" + std::to_string(cmd) + " " + ss(a->toolTip());
      if (a->property("kit_bitmap").toBool()) {
        // A picture of the program's own: the colour at its centre shows which one it is.
        const QImage img = a->icon().pixmap(16, 16).toImage();
        const QColor c = img.pixelColor(img.width() / 2, img.height() / 2);
        out += " picture " + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
      }
    }
    if (!a->isVisible()) out += " hidden";
    out += "\n";
  }
  return out;
}

void place_main_window(double x, double y, double width, double height) {
  QMainWindow* w = main_window();
  const QRect s = screen_rect();
  // The size changes only if both fractions are given. On a 1920x1080 area, 0.5 and 0.5 give
  // 960x540; very small fractions stop at 200x150.
  if (width > 0 && height > 0)
    w->resize(std::max(200, static_cast<int>(width * s.width())), std::max(150, static_cast<int>(height * s.height())));
  // One positive coordinate is enough to place the window, and the other may be 0: x = 0, y = 0.1
  // asks for the left edge, 108 pixels down on a 1080 high area. With neither positive the window
  // is centred.
  if (x > 0 || y > 0)
    impl().keep_on_screen(w, QPoint(s.x() + static_cast<int>(x * s.width()), s.y() + static_cast<int>(y * s.height())));
  else
    impl().centre_over(w, nullptr);
}

void set_main_cursor(int32_t shape) {
  QWidget* area = impl().canvas ? impl().canvas : static_cast<QWidget*>(impl().main);
  if (!area) return;
  static const Qt::CursorShape shapes[] = {Qt::ArrowCursor, Qt::CrossCursor, Qt::SizeHorCursor, Qt::SizeVerCursor};
  // Clamping keeps the index inside the table: a negative shape becomes the arrow, and one above 3
  // the vertical sizing cursor.
  area->setCursor(shapes[std::clamp(shape, 0, 3)]);
}

void set_main_background(int32_t bgr) {
  // The drawing area's ground only: the menu bar, toolbar and status bar keep the colours
  // of the desktop, so their words stay readable whatever the program draws with.
  if (!impl().canvas) return;
  // The colour is kept as a property on the canvas, and update() schedules a repaint rather than
  // painting at once.
  impl().canvas->setProperty("kit_ground", colour_of(bgr));
  impl().canvas->update();
}

namespace {
QWidget* icon_owner(int32_t handle) { return handle == 0 ? static_cast<QWidget*>(main_window()) : text_of(handle); }
}  // namespace

// Bytes that Qt can't decode give a null icon, which leaves the window without one of its own, and
// window_has_icon then answers false.
void set_window_icon(int32_t handle, const std::string& image) {
  QPixmap px;
  px.loadFromData(reinterpret_cast<const uchar*>(image.data()), static_cast<uint>(image.size()));
  icon_owner(handle)->setWindowIcon(QIcon(px));
}

bool window_has_icon(int32_t handle) {
  QWidget* w = icon_owner(handle);
  // windowIcon() falls back to the application's icon, so a non-null result alone doesn't prove
  // that this window was given one. The attribute does.
  return w->testAttribute(Qt::WA_SetWindowIcon) && !w->windowIcon().isNull();
}

// An unknown dialog, or one without a window of its own, is passed over without an error, unlike
// an unknown text window.
void place_dialog(int32_t dialog, double x, double y) {
  auto it = impl().dialogs.find(dialog);
  if (it == impl().dialogs.end() || !it->second.own_window) return;
  const QRect s = screen_rect();
  it->second.window->move(s.x() + static_cast<int>(x * s.width()), s.y() + static_cast<int>(y * s.height()));
  it->second.placed = true;
  it->second.hidden_at.reset();
}

// Drops the pointers into the main window and deletes nothing. The loop compares addresses without
// reading through them. With toolbar back at null, the next set_toolbar builds a new one instead
// of using the old window's.
void forget_main_window() {
  for (auto& [key, a] : st().menu_actions)
    for (auto it = impl().actions.begin(); it != impl().actions.end();)
      it = it->second == a ? impl().actions.erase(it) : std::next(it);
  st().menu_actions.clear();
  st().tool_actions.clear();
  impl().toolbar_actions.clear();
  st().toolbar = nullptr;  // goes with the window
}

int32_t open_text_window(const std::string& caption, double x, double y, double width, double height, bool popup,
                         const std::string& face, int32_t points) {
  auto* t = new ItemTextWindow;
  // A pop-up stays above the other windows (it has no parent: the program ends it).
  if (popup) t->setWindowFlag(Qt::Tool);
  t->setWindowTitle(qs(caption));
  QFont font(qs(face.empty() ? std::string("DejaVu Sans") : face), points > 0 ? points : 9);
  t->setFont(font);
  const QRect s = screen_rect();
  // Width and height fall back separately, to 500 and 300 pixels, unlike in place_main_window,
  // where both must be given. The result is at least 120x80.
  const int w = width > 0 ? static_cast<int>(width * s.width()) : 500;
  const int h = height > 0 ? static_cast<int>(height * s.height()) : 300;
  t->resize(std::max(120, w), std::max(80, h));
  impl().show_child_window(t, QPoint(s.x() + static_cast<int>(x * s.width()), s.y() + static_cast<int>(y * s.height())));
  const int32_t handle = impl().new_window_number();
  impl().number_window(handle, t);
  // The window's messages name it by this field, which is 0 until here. The same number is the key
  // in State::texts.
  t->handle = handle;
  st().texts[handle] = t;
  return handle;
}

bool text_window_known(int32_t handle) { return st().texts.count(handle) != 0; }

// False both for a handle that was never given out and for a window the user has closed.
// text_window_known still answers true for the latter until close_text_window runs.
bool text_window_open(int32_t handle) {
  auto it = st().texts.find(handle);
  return it != st().texts.end() && !it->second->closed;
}

void text_window_close_box(int32_t handle) { text_of(handle)->close(); }

// Deleting the widget doesn't pass through closeEvent, so no CloseRequest is posted. The map entry
// goes first, so no lookup can return the deleted window.
void close_text_window(int32_t handle) {
  ItemTextWindow* t = text_of(handle);
  st().texts.erase(handle);
  delete t;
}

void text_window_append(int32_t handle, const std::string& line) {
  ItemTextWindow* t = text_of(handle);
  QTextCursor c(t->document());
  c.movePosition(QTextCursor::End);
  // An empty document already counts one character, its closing paragraph mark, and has one empty
  // block. The first line goes into that block; later ones start a new block, so no blank line
  // appears at the top.
  if (t->document()->characterCount() > 1) c.insertBlock();
  c.insertText(qs(line));
  // The end of the appended text becomes the start of input, so an answer can be typed on the same
  // line as a prompt.
  t->input_start = c.position();
  t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
}

std::string text_window_contents(int32_t handle) { return ss(text_of(handle)->toPlainText()); }
std::string text_window_caption(int32_t handle) { return ss(text_of(handle)->windowTitle()); }

void text_window_scroll(int32_t handle, int32_t line) {
  ItemTextWindow* t = text_of(handle);
  t->verticalScrollBar()->setValue(std::max(0, line - 1));
}

int32_t text_window_top_line(int32_t handle) { return text_of(handle)->verticalScrollBar()->value() + 1; }

void text_window_front(int32_t handle) {
  ItemTextWindow* t = text_of(handle);
  t->show();
  t->raise();
  t->activateWindow();
}

void text_window_flash(int32_t handle) { QApplication::alert(text_of(handle)); }

// Turning input off just clears the flag; lines already entered stay queued for take_typed_line.
void text_window_accept_input(int32_t handle, bool on) {
  ItemTextWindow* t = text_of(handle);
  t->accepting = on;
  if (on) {
    QTextCursor c(t->document());
    c.movePosition(QTextCursor::End);
    t->input_start = c.position();
    t->setTextCursor(c);
    t->setFocus();
  }
}

// Doesn't wait: with no line queued it returns false and leaves the caller's string as it was.
bool take_typed_line(int32_t handle, std::string& line) {
  ItemTextWindow* t = text_of(handle);
  if (t->lines.empty()) return false;
  line = t->lines.front();
  t->lines.pop_front();
  return true;
}

int32_t choose_colour(const std::string& caption, int32_t start_bgr) {
  // Red is in the lowest byte and blue in the third: 0x0000FF is pure red and 0xFF0000 pure blue.
  // The result is packed the same way and is at most 0xFFFFFF, so -1 for cancel can't be mistaken
  // for a colour.
  const QColor start(start_bgr & 0xFF, (start_bgr >> 8) & 0xFF, (start_bgr >> 16) & 0xFF);
  const QColor c = QColorDialog::getColor(start, nullptr, qs(caption));
  if (!c.isValid()) return -1;
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}

FontChoice choose_font(const std::string& caption) {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, QApplication::font(), nullptr, qs(caption));
  FontChoice out;
  // getFont returns a usable font even on cancel, so ok decides. The default FontChoice has chosen
  // set to false.
  if (!ok) return out;
  out.chosen = true;
  out.face = ss(f.family());
  out.points = f.pointSize();
  out.italic = f.italic();
  out.underline = f.underline();
  out.strike = f.strikeOut();
  out.bold = f.bold();
  return out;
}

std::string choose_file(bool save, const std::string& caption, const std::string& start_dir, const std::string& filter,
                        const std::string& proposed, bool must_exist) {
  const QString f = qs(os::chooser_filter(filter));
  QFileDialog chooser(nullptr, qs(caption), chooser_start(start_dir, proposed), f);
  // must_exist matters for opening only; when saving, a new name is accepted.
  if (save) chooser.setAcceptMode(QFileDialog::AcceptSave);
  else chooser.setFileMode(must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  const QStringList got = run_file_chooser(chooser);
  return got.isEmpty() ? std::string() : ss(got.first());
}

int32_t message_box(const std::string& text, const std::string& title, int32_t buttons, int32_t icon) {
  // Any code not listed below, 0 included, gives a box with just an OK button.
  QMessageBox::StandardButtons set = QMessageBox::Ok;
  switch (buttons) {
    case 1: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case 3: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case 4: set = QMessageBox::Yes | QMessageBox::No; break;
    case 5: set = QMessageBox::Retry | QMessageBox::Cancel; break;
    default: break;
  }
  const QMessageBox::Icon qicon = icon == 1   ? QMessageBox::Critical
                                  : icon == 2 ? QMessageBox::Question
                                  : icon == 3 ? QMessageBox::Warning
                                  : icon == 4 ? QMessageBox::Information
                                              : QMessageBox::NoIcon;
  QWidget* parent = impl().top_window(0);
  QMessageBox mb(qicon, qs(title), qs(text), set, parent);
  fit_box_to_title(mb);
  impl().centre_when_shown(&mb, parent);
  const int r = mb.exec();  // the kit's own box, modal while a person answers it
  // Turns Qt's button values into the program's codes. For example, buttons 3 offers Yes, No and
  // Cancel, and answering No returns 7. Retry returns 4, and OK falls under the default.
  switch (r) {
    case QMessageBox::Yes: return 6;
    case QMessageBox::No: return 7;
    case QMessageBox::Cancel: return 2;
    case QMessageBox::Retry: return 4;
    default: return 1;
  }
}

TextBox text_box(int32_t family, int32_t style, double pixels, const std::string& text) {
  // Only the last two digits of the family code pick the face: 103 is the monospaced one, 202 the
  // serif one, and anything else sans.
  const char* face = family % 100 == 3 ? "DejaVu Sans Mono" : family % 100 == 2 ? "DejaVu Serif" : "DejaVu Sans";
  QFont f(face);
  // The size is cut to whole pixels, so 12.9 becomes 12. Qt refuses a pixel size of 0 or less,
  // hence the minimum of 1.
  f.setPixelSize(std::max(1, static_cast<int>(pixels)));
  // Style is a set of bits that add up: 9 is 1 + 8, italic and bold.
  f.setItalic(style & 1);
  f.setUnderline(style & 2);
  f.setStrikeOut(style & 4);
  f.setBold(style & 8);
  const QFontMetricsF fm(f);
  return {fm.horizontalAdvance(qs(text)), fm.ascent(), fm.height()};
}

// Corrects the window by the amount its canvas is off, then measures again after pumping events.
// If an 800x600 window holds a 790x540 canvas and 640x480 is wanted, it is resized to 650x540.
// Three rounds are the limit, so a size that can't be reached doesn't loop forever.
void set_drawing_area(int32_t width, int32_t height) {
  QMainWindow* w = main_window();
  QWidget* area = impl().canvas;
  if (!area) return;
  for (int round = 0; round < 3 && (area->width() != width || area->height() != height); ++round) {
    w->resize(w->width() + width - area->width(), w->height() + height - area->height());
    be().pump();
  }
}

void expose_drawing_area() {
  // repaint() draws before it returns, whereas update() would wait for the event loop.
  if (impl().canvas) impl().canvas->repaint();
}

int32_t drag_distance() { return QApplication::startDragDistance(); }

namespace {
std::string& fake_clipboard() {
  static std::string text;
  return text;
}
}  // namespace

void set_clipboard(const std::string& text) {
  // Under a script the text stays in this process and the desktop's clipboard is left alone.
  // clipboard() makes the same test, so reads and writes meet in the same place.
  if (be().scripted()) fake_clipboard() = text;
  else if (QClipboard* c = QGuiApplication::clipboard()) c->setText(qs(text));
}

std::string clipboard() {
  if (be().scripted()) return fake_clipboard();
  QClipboard* c = QGuiApplication::clipboard();
  return c ? ss(c->text()) : std::string();
}

std::string text_window_marked(int32_t handle) {
  ItemTextWindow* t = text_of(handle);
  const QTextCursor c = t->textCursor();
  if (!c.hasSelection()) return "";
  const QTextBlock first = t->document()->findBlock(c.selectionStart());
  const QTextBlock last = t->document()->findBlock(c.selectionEnd());
  std::string out;
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    out += ss(b.text()) + "\n";
    if (b == last) break;
  }
  return out;
}

void text_window_unmark(int32_t handle) {
  ItemTextWindow* t = text_of(handle);
  QTextCursor c = t->textCursor();
  c.clearSelection();
  // textCursor() returns a copy, so clearing its selection shows in the window only after it is
  // set back.
  t->setTextCursor(c);
}

namespace {
// The script's `mark H from,to`: lines from..to of text window H marked, as a drag would.
bool mark_step(const ScriptStep& step) {
  // False says the verb isn't handled here. A mark step that names a closed window or missing
  // lines is a usage error instead.
  if (step.verb != "mark") return false;
  const int32_t handle = step.int_arg(0);
  auto it = st().texts.find(handle);
  if (it == st().texts.end() || it->second->closed)
    usage_error("script line " + std::to_string(step.line) + ": no text window " + step.args[0]);
  ItemTextWindow* t = it->second;
  const auto [from, to] = step.pair_arg(1);
  // Script lines count from 1 and Qt's blocks from 0. A number outside the document gives an
  // invalid block, which the next test catches.
  const QTextBlock a = t->document()->findBlockByNumber(from - 1), b = t->document()->findBlockByNumber(to - 1);
  if (!a.isValid() || !b.isValid() || to < from)
    usage_error("script line " + std::to_string(step.line) + ": text window " + step.args[0] + " has no lines " +
                step.args[1]);
  QTextCursor c(t->document());
  c.setPosition(a.position());
  // A block's length includes its closing separator, so 1 is taken off to stay on the last line.
  // "abc" at position 10 has length 4 and the mark ends at 13; at 14 it would touch the next
  // block, and text_window_marked would return a line too many.
  c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
  t->setTextCursor(c);
  t->post_mark();
  return true;
}
}  // namespace

void install_steps() { impl().extra_steps = mark_step; }

void reset() {
  fake_clipboard().clear();
  // The map holds plain pointers, so the windows are deleted before it is cleared.
  for (auto& [h, t] : st().texts) delete t;
  st().texts.clear();
  // forget_main_window also takes the menu's commands out of impl(), which replacing State alone
  // wouldn't do.
  if (impl().main) forget_main_window();
  st() = State{};
}

}  // namespace kit::qt::items
