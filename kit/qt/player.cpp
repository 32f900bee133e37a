// The script player: each step acts on the widgets as a user would (focus first, then the
// change), so the messages a program receives come from the same handlers as a person's
// clicks. Steps act on the dialog shown last that is still visible, and on its tab pages.
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QAction>
#include <QWindow>
#include <QMenu>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QPointer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "kit/qt/backend.h"
#include "kit/qt/backend_impl.h"
#include "kit/qt/editor_close.h"
#include "kit/qt/text_paste.h"
#include "kit/qt/text_windows.h"

namespace kit::qt {

void step_fault(const ScriptStep& st, const std::string& what) {
  usage_error("script line " + std::to_string(st.line) + ": " + what);
}

QPlainTextEdit* step_text_window(Backend::Impl& impl, const ScriptStep& st) {
  auto it = impl.children.find(st.int_arg(0));
  if (it == impl.children.end()) step_fault(st, "no text window " + st.args[0]);
  return it->second;
}

namespace {

struct Target {
  LoadedDialog* dialog = nullptr;
  QWidget* widget = nullptr;
  Field* field = nullptr;
};

LoadedDialog* top_dialog(Backend::Impl& impl) {
  LoadedDialog* top = nullptr;
  for (auto& [id, ld] : impl.dialogs)
    if (ld.own_window && ld.visible && (!top || ld.shown > top->shown)) top = &ld;
  // With no dialog shown, the main window's content dialog is where the user acts.
  for (auto it = impl.pane_dialogs.rbegin(); !top && it != impl.pane_dialogs.rend(); ++it)
    if (auto d = impl.dialogs.find(*it); d != impl.dialogs.end()) top = &d->second;
  if (!top && impl.main_content != 0)
    if (auto it = impl.dialogs.find(impl.main_content); it != impl.dialogs.end()) top = &it->second;
  return top;
}

Target find_target(Backend::Impl& impl, const ScriptStep& st, int32_t id) {
  LoadedDialog* top = top_dialog(impl);
  if (!top) step_fault(st, st.verb + " " + std::to_string(id) + " but no dialog is shown");
  auto look = [&](LoadedDialog& ld) -> Target {
    auto it = ld.widgets.find(id);
    if (it == ld.widgets.end()) return {};
    return {&ld, it->second, &ld.state->field(id)};
  };
  if (Target t = look(*top); t.widget) return t;
  // Pages that share control numbers (one page per pattern): the page shown wins.
  for (bool shown_only : {true, false})
    for (auto& [pid, ld] : impl.dialogs)
      if (!ld.own_window && top->window->isAncestorOf(ld.window) && (!shown_only || ld.window->isVisibleTo(top->window)))
        if (Target t = look(ld); t.widget) return t;
  step_fault(st, "dialog " + std::to_string(top->state->id()) + " shows no field " + std::to_string(id));
}

// Moves the focus into the field, as a click or a tab would.
void enter(Backend::Impl& impl, Target& t, int32_t col = 0, int32_t row = 0) {
  t.widget->setFocus(Qt::MouseFocusReason);
  impl.user_entered(*t.dialog->state, t.field->res->id, col, row);
}

Qt::MouseButton qt_button(int32_t code) {
  switch (code) {
    case mouse::button_left: return Qt::LeftButton;
    case mouse::button_middle: return Qt::MiddleButton;
    case mouse::button_right: return Qt::RightButton;
    default: return Qt::NoButton;
  }
}

// A press, move or release. Aimed at a GL window ("window N") or, with the main window open,
// at its drawing area (the GL field of its content dialog, when it has one), it is a real mouse event there, so the message comes from the same
// handler as a person's; otherwise the message is posted as that handler would post it.
void mouse_step(Backend& b, Backend::Impl& impl, const ScriptStep& st, MsgKind kind) {
  Message m;
  m.kind = kind;
  std::size_t at = 0;
  if (kind != MsgKind::MouseMove) {
    m.value1 = st.int_arg(at++);
    if (m.value1 < mouse::button_left || m.value1 > mouse::button_right)
      step_fault(st, "mouse button " + st.args[0] + " is not 1 (left), 2 (middle) or 3 (right)");
  }
  auto [x, y] = st.pair_arg(at++);
  m.x = x;
  m.y = y;
  Qt::MouseButtons held;
  Qt::KeyboardModifiers keys;
  QWidget* surface = impl.canvas;
  // A main window whose content dialog holds a GL field: the field is its drawing area.
  if (impl.main_content != 0)
    if (QWidget* field = gl_field_widget(impl, impl.main_content)) surface = field;
  for (; st.has(at); ++at) {
    const std::string& w = st.args[at];
    if (w == "window") {
      if (!st.has(at + 1)) step_fault(st, "'window' needs the GL window's number");
      const int32_t win = st.int_arg(++at);
      surface = drawing_surface_widget(win);
      if (!surface) surface = gl_surface_widget(impl, win);
      continue;
    }
    if (w == "shift") m.buttons |= mouse::shift, keys |= Qt::ShiftModifier;
    else if (w == "ctrl" || w == "control") m.buttons |= mouse::control, keys |= Qt::ControlModifier;
    else if (w == "alt") m.buttons |= mouse::alt, keys |= Qt::AltModifier;
    else if (w == "left") m.buttons |= mouse::left, held |= Qt::LeftButton;
    else if (w == "right") m.buttons |= mouse::right, held |= Qt::RightButton;
    else if (w == "middle") m.buttons |= mouse::middle, held |= Qt::MiddleButton;
    else step_fault(st, "unknown button or key '" + w + "'");
  }
  const Qt::MouseButton button = qt_button(m.value1);
  if (kind == MsgKind::MouseButDown) {
    held |= button;
    m.buttons |= m.value1 == mouse::button_left ? mouse::left : m.value1 == mouse::button_middle ? mouse::middle : mouse::right;
  }
  if (surface) {
    const QEvent::Type type = kind == MsgKind::MouseButDown ? QEvent::MouseButtonPress
                              : kind == MsgKind::MouseButUp ? QEvent::MouseButtonRelease
                                                            : QEvent::MouseMove;
    const QPointF local(x, y);
    QMouseEvent e(type, local, surface->mapToGlobal(local), kind == MsgKind::MouseMove ? Qt::NoButton : button,
                  held, keys);
    QCoreApplication::sendEvent(surface, &e);
    return;
  }
  b.queue().post(m);
}

void click(Backend::Impl& impl, const ScriptStep& st, Target& t) {
  if (t.field->kind == ControlKind::Grid) {
    auto [c, r] = st.pair_arg(1);
    auto* table = static_cast<QTableWidget*>(t.widget);
    QTableWidgetItem* item = table->item(r - 1, c - 1);
    if (!item) step_fault(st, "grid " + std::to_string(t.field->res->id) + " has no cell " + st.args[1]);
    if (item->flags() == Qt::NoItemFlags || table->isColumnHidden(c - 1))
      step_fault(st, "cell " + st.args[1] + " of grid " + std::to_string(t.field->res->id) + " is hidden");
    if (!(item->flags() & Qt::ItemIsUserCheckable)) {
      table->setCurrentCell(r - 1, c - 1);
      return;
    }
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    return;
  }
  auto* button = qobject_cast<QAbstractButton*>(t.widget);
  if (!button) step_fault(st, "field " + std::to_string(t.field->res->id) + " is not a button");
  if (!button->isEnabled()) step_fault(st, "field " + std::to_string(t.field->res->id) + " is disabled");
  if (button->property("kit_read_only").toBool()) step_fault(st, "field " + std::to_string(t.field->res->id) + " is read-only");
  enter(impl, t);
  button->click();
}

}  // namespace

namespace {
std::string rect_text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + "," +
         std::to_string(r.height());
}

// The text of a label, button or group box whose width is less than its text needs.
std::string cut_text(QWidget* w) {
  QString text;
  int need = 0;
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->wordWrap() || l->text().isEmpty()) return {};
    text = l->text();
    need = l->sizeHint().width();
  } else if (auto* b = qobject_cast<QPushButton*>(w)) {
    // A push button's size hint holds the style's least width; what the user reads is its
    // text (and picture) within the bevel.
    if (b->text().isEmpty()) return {};
    text = b->text();
    need = b->fontMetrics().horizontalAdvance(text) + 6 + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    if (b->text().isEmpty()) return {};
    text = b->text();
    need = b->sizeHint().width();
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    if (g->title().isEmpty()) return {};
    text = g->title();
    need = g->fontMetrics().horizontalAdvance(text) + 16;
  } else {
    return {};
  }
  if (w->width() < need) return text.toStdString();
  // A text that runs under a control placed over it on its row is cut as well.
  if (auto* l = qobject_cast<QLabel*>(w); l && w->parentWidget()) {
    const int shown = l->fontMetrics().horizontalAdvance(text);
    const int left = (l->alignment() & Qt::AlignRight) ? w->x() + w->width() - shown : w->x();
    const QRect ink(left, w->y(), shown, w->height());
    for (QObject* o : w->parentWidget()->children()) {
      auto* other = qobject_cast<QWidget*>(o);
      if (!other || other == w || !other->isVisible() || qobject_cast<QGroupBox*>(other)) continue;
      if (other->x() > w->x() && other->geometry().intersects(ink)) return text.toStdString();
    }
  }
  return {};
}

void log_windows(KitLog& log) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect();
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || top->windowType() == Qt::ToolTip || top->windowType() == Qt::Popup) continue;
    const std::string title = top->windowTitle().toStdString();
    log.add("geometry", title + " | frame " + rect_text(frame_geometry(top)) + " | screen " + rect_text(area));
    // A main window's status-bar texts, part by part.
    QStatusBar* bar = own_status_bar(qobject_cast<QMainWindow*>(top));
    if (bar) {
      int part = 0;
      for (QLabel* l : bar->findChildren<QLabel*>()) {
        log.add("status", title + " | " + std::to_string(++part) + " | " + status_part_text(l).toStdString());
        if (status_part_cut(l)) log.add("cut", title + " | " + l->text().toStdString());
      }
    }
    // A text window's lines, as the user reads them.
    if (QPlainTextEdit* text = text_of_window(top))
      for (const QString& line : text->toPlainText().split('\n')) log.add("shows", title + " | " + line.toStdString());
    // The status bar's parts are checked above: each may be shortened where the bar has no room.
    for (QWidget* w : top->findChildren<QWidget*>())
      if (w->isVisibleTo(top) && !(bar && bar->isAncestorOf(w)))
        if (const std::string cut = cut_text(w); !cut.empty()) log.add("cut", title + " | " + cut);
  }
}

// Whether two colours differ by at most a few levels in each channel.
bool near_colour(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 && std::abs(qBlue(a) - qBlue(b)) <= 8;
}

// The screen and every window shown, one a line: "screen X Y W H" (the available area),
// then per window, in no set order, "window "TITLE" frame X Y W H front|behind" ("front"
// when the screen shows the window's own pixels at the middle of its inside); for a window
// with a menu bar also "menubar "TITLE" paper R,G,B ink R,G,B": the bar's most common colour
// and the one that differs most from it (its words); per toolbar shown "toolbar "TITLE"
// buttons N pictures P hidden H" (H: buttons that found no room and went into the bar's
// overflow menu); for a status bar "status "TITLE" part|part|..." with the parts' texts.
std::string screen_report() {
  std::ostringstream out;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return "screen none\n";
  const QRect a = screen->availableGeometry();
  out << "screen " << a.x() << ' ' << a.y() << ' ' << a.width() << ' ' << a.height() << '\n';
  const QImage shown = screen->grabWindow(0).toImage();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || qobject_cast<QMenu*>(w)) continue;
    const QRect f = frame_geometry(w), g = w->geometry();
    const QImage own = w->grab().toImage();
    const QPoint mid(g.width() / 2, g.height() / 2);
    const bool front = own.valid(mid) && shown.valid(g.topLeft() + mid) &&
                       near_colour(own.pixel(mid), shown.pixel(g.topLeft() + mid));
    out << "window \"" << w->windowTitle().toStdString() << "\" frame " << f.x() << ' ' << f.y() << ' ' << f.width()
        << ' ' << f.height() << (front ? " front" : " behind") << '\n';
    auto* mw = qobject_cast<QMainWindow*>(w);
    if (!mw) continue;
    const std::string title = w->windowTitle().toStdString();
    for (QToolBar* t : mw->findChildren<QToolBar*>()) {
      if (!t->isVisible()) continue;
      int buttons = 0, pictures = 0, hidden = 0;
      for (QAction* a : t->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        ++buttons;
        pictures += !a->icon().isNull();
        QWidget* b = t->widgetForAction(a);
        hidden += !b || !b->isVisible();
      }
      out << "toolbar \"" << title << "\" buttons " << buttons << " pictures " << pictures << " hidden " << hidden << '\n';
    }
    if (QStatusBar* sb = mw->findChild<QStatusBar*>(); sb && sb->isVisible()) {
      std::string parts;
      for (QLabel* l : sb->findChildren<QLabel*>())
        parts += (parts.empty() ? "" : "|") + l->text().toStdString();
      out << "status \"" << title << "\" " << parts << '\n';
    }
    QWidget* bar = mw->menuWidget() && mw->menuWidget()->isVisible() ? mw->menuWidget() : nullptr;
    if (!bar) continue;
    const QImage pic = bar->grab().toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < pic.height(); ++y)
      for (int x = 0; x < pic.width(); ++x) ++counts[pic.pixel(x, y) | 0xFF000000u];
    if (counts.empty()) continue;
    QRgb paper = counts.begin()->first, ink = paper;
    int most = 0, far = -1;
    for (auto& [c, n] : counts)
      if (n > most) most = n, paper = c;
    for (auto& [c, n] : counts) {
      const int d = std::abs(qRed(c) - qRed(paper)) + std::abs(qGreen(c) - qGreen(paper)) + std::abs(qBlue(c) - qBlue(paper));
      if (d > far) far = d, ink = c;
    }
    auto rgb = [](QRgb c) { return std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c)); };
    out << "menubar \"" << w->windowTitle().toStdString() << "\" paper " << rgb(paper) << " ink " << rgb(ink) << '\n';
  }
  return out.str();
}

// The menus a person has open by pointing at an entry ("hover"): any other step closes them,
// as a click elsewhere does.
std::vector<QPointer<QMenu>>& open_menus() {
  static std::vector<QPointer<QMenu>> menus;
  return menus;
}
void close_menus(const QAction* action) {
  std::vector<QPointer<QMenu>> menus;
  menus.swap(open_menus());
  if (action)
    for (QObject* o : action->associatedObjects())
      if (auto* m = qobject_cast<QMenu*>(o)) menus.emplace_back(m);
  for (const QPointer<QMenu>& m : menus)
    if (m) emit m->aboutToHide();
}

// A menu entry or toolbar button chosen, as a person's click does it.
void menu_step(Backend::Impl& impl, const ScriptStep& st) {
  const std::string& v = st.verb;
  QAction* action = nullptr;
  // An item-style toolbar carries its buttons apart from the menu's entries.
  if (v == "toolbar")
    if (auto tb = impl.toolbar_actions.find(st.int_arg(0)); tb != impl.toolbar_actions.end()) {
      if (!tb->second->isVisible()) step_fault(st, "toolbar button " + st.args[0] + " is hidden");
      action = tb->second;
    }
  if (!action) {
    auto it = impl.actions.find(st.int_arg(0));
    if (it == impl.actions.end()) step_fault(st, "no menu command " + st.args[0]);
    action = it->second;
  }
  if (!action->isEnabled()) step_fault(st, "menu command " + st.args[0] + " is greyed");
  action->trigger();
  // Choosing an entry closes its menu (and any other open one), as a person's click does.
  close_menus(v == "menu" ? action : nullptr);
}

// A wheel turn over the drawing area, or over drawing child window N.
Message wheel_step(Backend::Impl& impl, const ScriptStep& st) {
  Message m;
  m.kind = MsgKind::MouseButDown;
  std::string dir = st.text_arg(0);
  if (dir != "up" && dir != "down") step_fault(st, "wheel turns up or down");
  m.value1 = dir == "up" ? mouse::wheel_up : mouse::wheel_down;
  auto [x, y] = st.pair_arg(1);
  m.x = x;
  m.y = y;
  if (st.has(2)) {
    if (st.text_arg(2) != "window" || !st.has(3)) step_fault(st, "a wheel turn ends with 'window N' or nothing");
    m.win = st.int_arg(3);
    if (!drawing_surface_widget(m.win)) gl_surface_widget(impl, m.win);  // that window must exist
  }
  return m;
}

// Typing into an edit field or a spin box.
void type_step(Backend::Impl& impl, const ScriptStep& st, Target& t) {
  auto* e = qobject_cast<QLineEdit*>(t.widget);
  auto* lines = qobject_cast<QPlainTextEdit*>(t.widget);
  auto* spin = qobject_cast<QSpinBox*>(t.widget);
  auto* real_spin = qobject_cast<QDoubleSpinBox*>(t.widget);
  if (!e && !lines && !spin && !real_spin) step_fault(st, "field " + st.args[0] + " takes no typing");
  enter(impl, t);
  if (e) {
    if (e->isReadOnly()) step_fault(st, "field " + st.args[0] + " is read-only");
    e->setText(QString::fromStdString(st.text_arg(1)));
    t.field->text = st.text_arg(1);
  } else if (lines) {
    if (lines->isReadOnly()) step_fault(st, "field " + st.args[0] + " is read-only");
    lines->setPlainText(QString::fromStdString(st.text_arg(1)));
    t.field->text = st.text_arg(1);
  } else if (spin) {
    spin->setValue(std::stoi(st.text_arg(1)));
  } else {
    real_spin->setValue(std::stod(st.text_arg(1)));
  }
}

// A person's paste into an edit field, a spin box or an editable combo box: Ctrl+A, then Ctrl+V,
// keys the field itself takes (through the application's filters), so what is pasted is what
// the clipboard holds and the field makes of it.
void paste_step(Backend::Impl& impl, const ScriptStep& st, Target& t) {
  auto* e = qobject_cast<QLineEdit*>(t.widget);
  if (!e && (qobject_cast<QAbstractSpinBox*>(t.widget) || qobject_cast<QComboBox*>(t.widget)))
    e = t.widget->findChild<QLineEdit*>();
  if (!e) step_fault(st, "field " + st.args[0] + " takes no paste");
  if (e->isReadOnly()) step_fault(st, "field " + st.args[0] + " is read-only");
  enter(impl, t);
  e->setFocus(Qt::MouseFocusReason);
  for (const auto key : {Qt::Key_A, Qt::Key_V}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(e, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
    QApplication::sendEvent(e, &release);
  }
}

// Typing into a grid cell.
void cell_step(Backend::Impl& impl, const ScriptStep& st, Target& t) {
  auto* table = qobject_cast<QTableWidget*>(t.widget);
  if (!table) step_fault(st, "field " + st.args[0] + " is not a grid");
  auto [c, r] = st.pair_arg(1);
  QTableWidgetItem* item = table->item(r - 1, c - 1);
  if (!item) step_fault(st, "grid " + st.args[0] + " has no cell " + st.args[1]);
  if (item->flags() == Qt::NoItemFlags || table->isColumnHidden(c - 1))
    step_fault(st, "cell " + st.args[1] + " of grid " + st.args[0] + " is hidden");
  table->setFocus(Qt::MouseFocusReason);
  table->setCurrentCell(r - 1, c - 1);
  impl.user_entered(*t.dialog->state, t.field->res->id, c, r);
  if (!(item->flags() & Qt::ItemIsEditable)) step_fault(st, "cell " + st.args[1] + " is not editable");
  item->setText(QString::fromStdString(st.text_arg(2)));
}

// Choosing a tree item, or expanding or collapsing it.
void tree_step(Backend::Impl& impl, const ScriptStep& st, Target& t) {
  auto* tree = qobject_cast<QTreeWidget*>(t.widget);
  if (!tree) step_fault(st, "field " + st.args[0] + " is not a tree");
  int32_t want = st.int_arg(1);
  enter(impl, t);
  QTreeWidgetItemIterator it(tree);
  for (; *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toInt() == want) break;
  if (!*it) step_fault(st, "tree " + st.args[0] + " has no item " + st.args[1]);
  if (st.has(2)) {
    // "tree N item expand" or "collapse": the user opens or closes the item.
    const std::string how = st.text_arg(2);
    if (how != "expand" && how != "collapse") step_fault(st, "a tree item is expanded or collapsed, not '" + how + "'");
    (*it)->setExpanded(how == "expand");
    // The view does not signal a collapse while its layout is pending (a tree filled
    // again just before): the item's state is kept here as well.
    for (TreeItem& ti : t.field->tree)
      if (ti.id == want) ti.expanded = how == "expand";
  } else {
    tree->setCurrentItem(*it);
  }
}

// The steps that act on a field of the newest dialog shown.
void field_step(Backend::Impl& impl, const ScriptStep& st) {
  const std::string& v = st.verb;
  Target t = find_target(impl, st, st.int_arg(0));
  if (!t.widget->isEnabled()) step_fault(st, "field " + st.args[0] + " is disabled");
  if (v == "type") {
    type_step(impl, st, t);
  } else if (v == "paste") {
    paste_step(impl, st, t);
  } else if (v == "click") {
    click(impl, st, t);
  } else if (v == "check") {
    auto* b = qobject_cast<QAbstractButton*>(t.widget);
    if (!b || !b->isCheckable()) step_fault(st, "field " + st.args[0] + " is not a check box");
    if (b->property("kit_read_only").toBool()) step_fault(st, "field " + st.args[0] + " is read-only");
    enter(impl, t);
    bool on = st.has(1) ? st.int_arg(1) != 0 : !b->isChecked();
    if (b->isChecked() != on) b->click();
  } else if (v == "select") {
    int32_t n = st.int_arg(1);
    enter(impl, t);
    if (auto* c = qobject_cast<QComboBox*>(t.widget)) {
      if (n < 1 || n > c->count()) step_fault(st, "field " + st.args[0] + " has no entry " + st.args[1]);
      c->setCurrentIndex(n - 1);
    } else if (auto* l = qobject_cast<QListWidget*>(t.widget)) {
      if (n < 1 || n > l->count()) step_fault(st, "field " + st.args[0] + " has no entry " + st.args[1]);
      l->setCurrentRow(n - 1);
    } else {
      step_fault(st, "field " + st.args[0] + " is not a list");
    }
  } else if (v == "spin") {
    enter(impl, t);
    if (auto* s = qobject_cast<QSpinBox*>(t.widget)) s->setValue(st.int_arg(1));
    else if (auto* r = qobject_cast<QDoubleSpinBox*>(t.widget)) r->setValue(std::stod(st.text_arg(1)));
    else if (auto* sl = qobject_cast<QSlider*>(t.widget)) {
      if (sl->property("kit_read_only").toBool()) step_fault(st, "field " + st.args[0] + " is read-only");
      sl->setValue(st.int_arg(1));
    }
    else step_fault(st, "field " + st.args[0] + " is not a spin or trackbar");
  } else if (v == "cell") {
    cell_step(impl, st, t);
  } else if (v == "tab") {
    auto* tabs = qobject_cast<QTabWidget*>(t.widget);
    if (!tabs) step_fault(st, "field " + st.args[0] + " is not a tab control");
    int32_t n = st.int_arg(1);
    if (n < 1 || n > tabs->count()) step_fault(st, "tab control " + st.args[0] + " has no page " + st.args[1]);
    if (!tabs->isTabEnabled(n - 1)) step_fault(st, "page " + st.args[1] + " of tab control " + st.args[0] + " is disabled");
    tabs->setCurrentIndex(n - 1);
  } else if (v == "tree") {
    tree_step(impl, st, t);
  }
}

}  // namespace

void Backend::play_step() {
  const ScriptStep st = script_.steps[script_.next++];
  Impl& impl = *impl_;
  const std::string& v = st.verb;
  // Looking at the screen leaves the menus a person has open, and their help in the bar.
  const bool looks = v == "shot" || v == "screen" || v == "windows";
  if (v != "hover" && v != "menu" && !looks) close_menus(nullptr);
  if (v == "toolbar" && resource_toolbar_step(impl, st)) {
    // a button of a resource toolbar
  } else if (v == "menu" && window_menu_step(impl, st)) {
    // an entry of a drawing child window's menu
  } else if (v == "menu" || v == "toolbar") {
    menu_step(impl, st);
  } else if (v == "hover") {
    auto it = impl.actions.find(st.int_arg(0));
    if (it == impl.actions.end()) step_fault(st, "no menu command " + st.args[0]);
    it->second->hover();
    for (QObject* o : it->second->associatedObjects())
      if (auto* m = qobject_cast<QMenu*>(o)) open_menus().emplace_back(m);
  } else if (v == "press") {
    mouse_step(*this, impl, st, MsgKind::MouseButDown);
  } else if (v == "move") {
    mouse_step(*this, impl, st, MsgKind::MouseMove);
  } else if (v == "release") {
    mouse_step(*this, impl, st, MsgKind::MouseButUp);
  } else if (v == "wheel") {
    queue_.post(wheel_step(impl, st));
  } else if (v == "close" && st.has(0) && request_child_close(impl, st.int_arg(0))) {
    // a text window closed as by its title bar's button: an editor asks about its changes
  } else if (editor_step(impl, st)) {
    // keys and menu entries of a text window
  } else if (text_mouse_step(impl, st)) {
    // a middle click in a text window
  } else if (frame_close_step(impl, st)) {
    // a text window closed through the window manager
  } else if (v == "close") {
    Message m;
    m.kind = MsgKind::CloseRequest;
    if (st.has(0)) m.win = st.int_arg(0);
    else if (LoadedDialog* top = top_dialog(impl)) m.win = top->state->id();
    queue_.post(m);
  } else if (v == "answer") {
    step_fault(st, "an answer, but no box or file dialog is open");
  } else if (v == "wait") {
    // A pause for timed waits; an ordinary wait goes on to the next step.
  } else if (v == "shot" || v == "screen") {
    // What is on the screen once every window is shown, in KIT_SHOT_DIR or the working
    // directory: a picture of the whole screen (with the window manager's frames on a real
    // display) for a person to look at, NAME.png (NAME.bmp, uncompressed, when the name given
    // ends in ".bmp", for a test script to read), or what a person sees there for a test to
    // read, NAME.txt (see screen_report).
    impl.flush_panes();
    impl.flush_grids();
    SettleOptions settle;
    settle.pictures = true;
    settle_windows(settle);
    const char* dir = std::getenv("KIT_SHOT_DIR");
    const std::string name = st.text_arg(0);
    const bool bmp = v == "shot" && name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0;
    const std::string path = (dir && *dir ? std::string(dir) + "/" : std::string()) + name +
                             (v == "shot" ? (bmp ? "" : ".png") : ".txt");
    if (v == "shot") {
      QScreen* screen = QGuiApplication::primaryScreen();
      const QString file = QString::fromStdString(path);
      const QPixmap shown = screen ? screen->grabWindow(0) : QPixmap();
      if (!screen || !(bmp ? shown.toImage().convertToFormat(QImage::Format_RGB888).save(file, "BMP")
                           : shown.save(file, "PNG")))
        step_fault(st, "the screen could not be saved as " + path);
    } else {
      std::ofstream out(path, std::ios::binary);
      out << screen_report();
      if (!out) step_fault(st, "the report could not be written to " + path);
    }
    log_.add(v, path);
  } else if (v == "windows") {
    // Where each window stands, for a test to check against the screen: "geometry TITLE |
    // frame x,y,w,h | screen x,y,w,h", and "cut TITLE | TEXT" for each label, button or group
    // title narrower than its text; a text window's lines as "shows TITLE | LINE" and a main
    // window's status-bar parts as "status TITLE | N | TEXT".
    impl.flush_panes();
    settle_windows();
    log_windows(log_);
  } else if (v == "raise") {
    // A click on the main window's frame: the window manager brings it forward.
    if (!impl.main) step_fault(st, "there is no main window to raise");
    impl.main->raise();
    impl.main->activateWindow();
    settle_windows();
  } else if (impl.extra_steps && impl.extra_steps(st)) {
    // taken by the kit's other windows
  } else {
    field_step(impl, st);
  }
  pump();
}

}  // namespace kit::qt
