// The backend's main window (menu bar, drawing area, text panes, status bar) and its text
// child windows: what the program shows there, and the user's actions on them as messages.
#include "kit/qt/backend.h"
#include "kit/qt/backend_impl.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QImageReader>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QThread>
#include <QWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "kit/core/os.h"
#include "kit/qt/painter.h"
#include "kit/qt/text_windows.h"

namespace kit::qt {

namespace {

// The drawing area of the main window: mouse messages in pixels.
class Canvas : public QWidget {
 public:
  explicit Canvas(Backend& b) : backend_(b) { setMouseTracking(true); }
  void mouse(MsgKind kind, QMouseEvent* e, int32_t code) { backend_.queue().post(mouse_message(kind, 0, e, code)); }
  void mousePressEvent(QMouseEvent* e) override { mouse(MsgKind::MouseButDown, e, button_code(e->button())); }
  void mouseReleaseEvent(QMouseEvent* e) override { mouse(MsgKind::MouseButUp, e, button_code(e->button())); }
  void mouseMoveEvent(QMouseEvent* e) override { mouse(MsgKind::MouseMove, e, 0); }
  void wheelEvent(QWheelEvent* e) override { backend_.queue().post(wheel_message(0, e)); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // White, or the ground the program gave the drawing area (kit_ground).
    const QVariant ground = property("kit_ground");
    p.fillRect(rect(), ground.isValid() ? ground.value<QColor>() : QColor(Qt::white));
    p.drawImage(0, 0, picture);
  }
  // The retained picture: program drawing goes into it, paint events only copy it.
  QImage picture;
  void resizeEvent(QResizeEvent*) override {
    Message m;
    m.kind = MsgKind::Resize;
    m.x = width();
    m.y = height();
    backend_.queue().post(m);
  }

 private:
  Backend& backend_;
};

class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(Backend& b) : backend_(b) {}
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    // The user's close (the title bar, the window manager) is the program's to answer: it asks
    // its own question, if it has one, then the editors' (may_end), either of which can call
    // the end off.
    Message m;
    m.kind = MsgKind::CloseRequest;
    m.win = 0;
    backend_.queue().post(m);
  }

 private:
  Backend& backend_;
};

}  // namespace

// --- main window ---------------------------------------------------------------------

namespace {

void add_entries(Backend::Impl& impl, QMenu* menu, QMenuBar* bar, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& e : entries) {
    if (e.kind == MenuEntry::Kind::Separator) {
      if (menu) menu->addSeparator();
      continue;
    }
    if (e.kind == MenuEntry::Kind::Popup) {
      QMenu* sub = menu ? menu->addMenu(qs(e.text)) : bar->addMenu(qs(e.text));
      if (e.command != 0) impl.actions[e.command] = sub->menuAction();
      add_entries(impl, sub, nullptr, e.children);
      continue;
    }
    QAction* a = menu ? menu->addAction(qs(e.text)) : bar->addAction(qs(e.text));
    // Only toggle commands (written with checked=) show a check box; the program can make
    // any other one a toggle by checking it.
    a->setCheckable(e.toggle);
    a->setChecked(e.toggle && e.checked);
    a->setEnabled(e.enabled);
    int32_t cmd = e.command;
    Backend* b = &impl.b;
    QObject::connect(a, &QAction::triggered, [b, a, cmd] {
      // Check marks are the program's to set: undo Qt's own toggle.
      if (a->isCheckable()) a->setChecked(!a->isChecked());
      Message m;
      m.kind = MsgKind::MenuSelect;
      m.value1 = cmd;
      b->queue().post(m);
    });
    impl.actions[cmd] = a;
  }
}

// Builds resource menu `menu` afresh in the main window's menu bar, with the menu help of
// its entries in the first status-bar part.
void install_main_menu(Backend& b, Backend::Impl& impl, int32_t menu) {
  auto it = b.resources().menus.find(menu);
  if (it == b.resources().menus.end()) usage_error("menu " + std::to_string(menu) + " is not in the resources");
  QMenuBar* bar = impl.main->menuBar();
  add_entries(impl, nullptr, bar, it->second.entries);
  impl.main_menu = menu;
  // Menu help: the string-table text of the entry under the pointer, in the status bar.
  Backend::Impl* im = &impl;
  for (auto& [cmd, action] : impl.actions) {
    if (action->property("kit_toolbar_only").toBool()) continue;
    auto text = b.resources().strings.find(cmd);
    if (text == b.resources().strings.end()) continue;
    const QString help = qs(text->second);
    QAction* entry = action;
    QObject::connect(action, &QAction::hovered, [im, entry, help] { im->menu_hovered(entry, help); });
  }
  // A menu closed: the first part shows the program's text again.
  for (QMenu* m : bar->findChildren<QMenu*>()) QObject::connect(m, &QMenu::aboutToHide, [im] { im->restore_status(); });
}

// A content dialog larger than the screen, with room for the frame and for the toolbars and
// the status bar the program puts afterwards, scrolls inside the window, which then fits the
// screen: its fields are all reachable, none stands past the screen's edge. The window's
// size: `wanted`, or with the scrolling within the room inside the frame and wide enough
// for the dialog and its scroll bar.
QSize fit_content(Backend::Impl& impl, QWidget* host, const QRect& room, QSize wanted) {
  constexpr int bars = 90;  // two toolbar rows and a status bar
  // The offscreen platform's nominal screen holds every window, as it does for placing them.
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return wanted;
  const QMargins m = impl.frame_margins();
  const QSize inside(room.width() - m.left() - m.right(), room.height() - m.top() - m.bottom());
  const QSize need = impl.main->minimumSizeHint() + QSize(0, bars);
  if (need.width() <= inside.width() && need.height() <= inside.height()) return wanted;
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  impl.splitter->insertWidget(0, area);
  area->setWidget(host);
  // The window's least size, which its layout worked out with the dialog, follows.
  impl.splitter->updateGeometry();
  impl.main->layout()->invalidate();
  impl.main->layout()->activate();
  wanted.rwidth() = std::max(wanted.width(), need.width()) + area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  return wanted.boundedTo(inside);
}

}  // namespace

void Backend::open_main_window(const std::string& title, int32_t menu, int32_t width, int32_t height,
                               int32_t content_dialog, const MainWindowFrame& frame) {
  if (impl_->main) usage_error("the main window is already open");
  impl_->main = new MainWindow(*this);
  impl_->main->setWindowTitle(qs(title));
  if (!frame.minimise || !frame.maximise) {
    // The title bar's buttons are the program's: the window manager is told which to draw.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    if (frame.minimise) flags |= Qt::WindowMinimizeButtonHint;
    if (frame.maximise) flags |= Qt::WindowMaximizeButtonHint;
    impl_->main->setWindowFlags(flags);
  }
  impl_->canvas = new Canvas(*this);
  impl_->canvas_picture = &static_cast<Canvas*>(impl_->canvas)->picture;
  impl_->splitter = new QSplitter(Qt::Vertical);
  QWidget* host = nullptr;
  if (content_dialog != 0) {
    // The dialog is the window's content: its push buttons and fields report as in any
    // dialog (with its number), and the drawing area stays out of sight.
    host = new QWidget;
    impl_->splitter->addWidget(host);
    impl_->load(content_dialog, host);
    impl_->dialogs[content_dialog].visible = true;
    impl_->main_content = content_dialog;
    impl_->canvas->hide();
  }
  impl_->splitter->addWidget(impl_->canvas);
  impl_->main->setCentralWidget(impl_->splitter);
  if (menu != 0) install_main_menu(*this, *impl_, menu);
  // A window whose content is a dialog and that names no size takes the dialog's own unless
  // the program asks for the default; any other one without a size gets the kit's default,
  // 80 % of the screen's width and height.
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1000, 750);
  QSize size = content_dialog != 0 && frame.dialog_size && width <= 0 && height <= 0
                   ? impl_->main->sizeHint()
                   : QSize(width > 0 ? width : room.width() * 8 / 10, height > 0 ? height : room.height() * 8 / 10);
  if (host) size = fit_content(*impl_, host, room, size);
  impl_->main->resize(size);
  if (frame.left >= 0 && frame.top >= 0) {
    // Where the program puts it: the frame's corner there, once the window manager framed it.
    impl_->main->move(frame.left, frame.top);
    impl_->main->show();
    place_main_window(frame.left, frame.top, false);
  } else {
    // Elsewhere centred on the screen, within it.
    impl_->centre_over(impl_->main, nullptr);
    impl_->main->show();
  }
  impl_->activate(impl_->main);
}

std::pair<int32_t, int32_t> Backend::main_window_size() const {
  if (!impl_->main) usage_error("the main window is not open");
  return {impl_->main->width(), impl_->main->height()};
}

bool Backend::main_window_open() const { return impl_->main != nullptr; }

void Backend::put_main_menu(int32_t menu) {
  if (!impl_->main) usage_error("the main window is not open");
  if (menu != 0 && !resources().menus.count(menu))
    usage_error("menu " + std::to_string(menu) + " is not in the resources");
  // The old bar goes with its entries; buttons of toolbars keep only their own actions.
  for (auto it = impl_->actions.begin(); it != impl_->actions.end();)
    if (it->second->property("kit_toolbar_only").toBool()) ++it;
    else it = impl_->actions.erase(it);
  if (QMenuBar* old = impl_->main->menuBar()) {
    impl_->main->setMenuWidget(nullptr);
    delete old;
  }
  impl_->main_menu = 0;
  if (menu != 0) install_main_menu(*this, *impl_, menu);
  log().add("main_menu", std::to_string(menu));
}

int32_t Backend::main_menu() const { return impl_->main ? impl_->main_menu : 0; }

void Backend::place_main_window(int32_t left, int32_t top, bool on_top) {
  if (!impl_->main) usage_error("the main window is not open");
  QMainWindow* w = impl_->main;
  // (left, top) is the frame's corner, title bar included. On X11 a move places the client
  // there (the title bar then lies above the top of the screen) until the window manager
  // has framed the window and told its frame's size: the window is made again when its flag
  // changes, shown, and once it stands in its frame its client goes inside the frame's corner.
  if (!w->testAttribute(Qt::WA_WState_Created) || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != on_top) {
    w->setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
    w->show();  // changing a flag hides the window
  }
  w->move(left, top);
  QWindow* handle = w->windowHandle();
  if (QGuiApplication::platformName() != "xcb" || !handle) return;
  SettleOptions settle;
  settle.only = w;
  settle_windows(settle);
  const QRect frame = frame_geometry(w), inside = w->geometry();
  handle->setPosition(left + inside.left() - frame.left(), top + inside.top() - frame.top());
  // Until the window manager has moved it: a box or dialog centred over the window right
  // after would be centred over its old place.
  wait_until([&] { return frame_geometry(w).topLeft() == QPoint(left, top); });
}

std::pair<int32_t, int32_t> Backend::main_window_position() const {
  if (!impl_->main) usage_error("the main window is not open");
  const QPoint p = frame_geometry(impl_->main).topLeft();
  return {p.x(), p.y()};
}


void Backend::show_picture(const gfx::DrawList& list) {
  if (!impl_->canvas) usage_error("the main window is not open");
  auto* canvas = static_cast<Canvas*>(impl_->canvas);
  int w = std::max(1, canvas->width()), h = std::max(1, canvas->height());
  replay(list, canvas->picture, w, h);
  canvas->update();
}

gfx::Rgba Backend::window_picture() const {
  if (!impl_->canvas) usage_error("the main window is not open");
  return picture_of(static_cast<Canvas*>(impl_->canvas)->picture);
}

std::pair<int32_t, int32_t> Backend::drawing_area_size() const {
  if (!impl_->canvas) usage_error("the main window is not open");
  return {impl_->canvas->width(), impl_->canvas->height()};
}

void Backend::close_main_window() {
  // Editor windows outlive the main window: their unsaved changes are saved or given up
  // now, never lost unasked when the program ends.
  settle_editor_changes(*impl_, false);
  impl_->end_asked = false;
  if (impl_->main_content != 0) {
    impl_->dialogs.erase(impl_->main_content);  // its widgets go with the window
    impl_->main_content = 0;
  }
  // The window manager takes the window before it goes (see wait_for_window_manager).
  if (impl_->main && impl_->main->testAttribute(Qt::WA_WState_Created)) wait_for_window_manager();
  delete impl_->main;
  impl_->main = nullptr;
  impl_->canvas = nullptr;
  impl_->canvas_picture = nullptr;
  impl_->splitter = nullptr;
  impl_->panes.clear();
  impl_->pane_follows.clear();
  impl_->pane_pending.clear();
  impl_->status_texts.clear();
  impl_->actions.clear();
  impl_->toolbar_actions.clear();
  impl_->status_labels.clear();
  impl_->main_menu = 0;
}

void Backend::set_window_title(const std::string& title) {
  if (impl_->main) impl_->main->setWindowTitle(qs(title));
}

std::string Backend::window_title() const { return impl_->main ? ss(impl_->main->windowTitle()) : std::string(); }

namespace {
QAction* action_of(Backend::Impl& impl, int32_t command) {
  auto it = impl.actions.find(command);
  if (it == impl.actions.end()) usage_error("the menu has no command " + std::to_string(command));
  return it->second;
}
}  // namespace

void Backend::menu_set_checked(int32_t command, bool on) {
  QAction* a = action_of(*impl_, command);
  if (on) a->setCheckable(true);
  a->setChecked(on);
}
bool Backend::menu_checkable(int32_t command) const { return action_of(*impl_, command)->isCheckable(); }
bool Backend::menu_checked(int32_t command) const { return action_of(*impl_, command)->isChecked(); }
void Backend::menu_set_enabled(int32_t command, bool on) { action_of(*impl_, command)->setEnabled(on); }
bool Backend::menu_enabled(int32_t command) const { return action_of(*impl_, command)->isEnabled(); }
void Backend::menu_set_text(int32_t command, const std::string& text) { action_of(*impl_, command)->setText(qs(text)); }
std::string Backend::menu_text(int32_t command) const { return ss(action_of(*impl_, command)->text()); }

void Backend::menu_insert(int32_t after, int32_t command, const std::string& text) {
  QAction* ref = action_of(*impl_, after);
  if (impl_->actions.count(command)) usage_error("the menu already has command " + std::to_string(command));
  QWidget* owner = ref->associatedObjects().isEmpty() ? nullptr : qobject_cast<QWidget*>(ref->associatedObjects().first());
  if (!owner) usage_error("command " + std::to_string(after) + " is in no menu");
  auto entries = ref->associatedObjects();
  QAction* a = new QAction(qs(text), owner);
  Backend* b = this;
  QObject::connect(a, &QAction::triggered, [b, a, command] {
    if (a->isCheckable()) a->setChecked(!a->isChecked());
    Message m;
    m.kind = MsgKind::MenuSelect;
    m.value1 = command;
    b->queue().post(m);
  });
  QList<QAction*> list = owner->actions();
  int i = static_cast<int>(list.indexOf(ref));
  QAction* before = i + 1 < list.size() ? list[i + 1] : nullptr;
  owner->insertAction(before, a);
  impl_->actions[command] = a;
}

void Backend::split_panes(int32_t count) {
  if (!impl_->main) usage_error("the main window is not open");
  for (auto* p : impl_->panes) delete p;
  impl_->panes.clear();
  impl_->pane_follows.assign(static_cast<std::size_t>(count), true);
  impl_->pane_pending.assign(static_cast<std::size_t>(count), QString());
  for (int32_t i = 0; i < count; ++i) {
    auto* t = new QPlainTextEdit;
    t->setReadOnly(true);
    impl_->splitter->addWidget(t);
    impl_->panes.push_back(t);
    // The user's scrolling decides whether the pane follows its end; a resize that changes
    // the range keeps a following pane at its end.
    QScrollBar* bar = t->verticalScrollBar();
    const auto k = static_cast<std::size_t>(i);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, [this, bar, k](int) {
      // The action moves the slider after this signal: look once it has.
      QTimer::singleShot(0, bar, [this, bar, k] {
        if (k < impl_->pane_follows.size()) impl_->pane_follows[k] = bar->value() >= bar->maximum();
      });
    });
    QObject::connect(bar, &QAbstractSlider::rangeChanged, [this, bar, k](int, int max) {
      if (k < impl_->pane_follows.size() && impl_->pane_follows[k]) bar->setValue(max);
    });
  }
}

void Backend::pane_append(int32_t pane, const std::string& text) {
  if (pane < 1 || pane > static_cast<int32_t>(impl_->panes.size()))
    usage_error("the main window has no text pane " + std::to_string(pane));
  QString& pending = impl_->pane_pending[static_cast<std::size_t>(pane - 1)];
  if (!pending.isNull()) pending += '\n';
  pending += qs(text);
  if (pending.isNull()) pending = QString("");  // an empty line is a line too
}

void Backend::Impl::flush_panes() {
  for (std::size_t k = 0; k < pane_pending.size() && k < panes.size(); ++k) {
    if (pane_pending[k].isNull()) continue;
    QPlainTextEdit* t = panes[k];
    t->appendPlainText(pane_pending[k]);
    pane_pending[k] = QString();
    if (pane_follows[k]) t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
  }
}

void Backend::scroll_pane(int32_t pane, int32_t lines) {
  if (pane < 1 || pane > static_cast<int32_t>(impl_->panes.size()))
    usage_error("the main window has no text pane " + std::to_string(pane));
  impl_->flush_panes();
  QScrollBar* bar = impl_->panes[static_cast<std::size_t>(pane - 1)]->verticalScrollBar();
  const auto action = lines < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
  for (int32_t k = 0; k < std::min(std::abs(lines), bar->maximum() + 1); ++k) bar->triggerAction(action);
  pump();
}

void Backend::resize_main_window(int32_t width, int32_t height) {
  if (!impl_->main) usage_error("the main window is not open");
  impl_->main->resize(width, height);
  pump();
}

bool Backend::pane_follows(int32_t pane) const {
  if (pane < 1 || pane > static_cast<int32_t>(impl_->panes.size()))
    usage_error("the main window has no text pane " + std::to_string(pane));
  impl_->flush_panes();
  const auto k = static_cast<std::size_t>(pane - 1);
  const QScrollBar* bar = impl_->panes[k]->verticalScrollBar();
  return impl_->pane_follows[k] && bar->value() == bar->maximum();
}

std::string Backend::pane_text(int32_t pane) const {
  if (pane < 1 || pane > static_cast<int32_t>(impl_->panes.size()))
    usage_error("the main window has no text pane " + std::to_string(pane));
  impl_->flush_panes();
  return ss(impl_->panes[static_cast<std::size_t>(pane - 1)]->toPlainText());
}

void Backend::status_parts(const std::vector<int32_t>& widths) {
  if (!impl_->main) usage_error("the main window is not open");
  QStatusBar* bar = impl_->main->statusBar();
  for (auto* l : impl_->status_labels) delete l;
  impl_->status_texts.assign(widths.size(), QString());
  impl_->status_widths = widths;
  impl_->status_labels = add_status_parts(bar, widths);
}

namespace {

// The parts of a status bar side by side, each as wide as the room the row gives it.
class StatusRow : public QWidget {
 public:
  static constexpr int gap = 3;
  void arrange();
  QSize sizeHint() const override { return total(false); }
  QSize minimumSizeHint() const override { return total(true); }

 protected:
  void resizeEvent(QResizeEvent*) override { arrange(); }
  bool event(QEvent* e) override {
    // A part's text changed its width.
    if (e->type() == QEvent::LayoutRequest) {
      arrange();
      updateGeometry();
    }
    return QWidget::event(e);
  }

 private:
  QSize total(bool least) const;
};

// A status-bar part that shows its whole text, or that text shortened to the part's width: a
// path in its middle, so that both its ends stay readable, any other text at its end. It asks
// for its whole text's width, which the row gives it wherever the bar has room; it can be
// squeezed down to some 24 characters, so that a short text (a caption, a date) is never
// shortened and a long one (a deep folder) never widens the window.
class StatusPart : public QLabel {
 public:
  explicit StatusPart(int stretch) : stretch_(stretch) {}
  int stretch() const { return stretch_; }
  void set_whole(const QString& text) {
    whole_ = text;
    refit();
    if (auto* row = dynamic_cast<StatusRow*>(parentWidget())) {
      row->arrange();
      row->updateGeometry();
    }
  }
  const QString& whole() const { return whole_; }
  QSize minimumSizeHint() const override {
    const int text = std::min(fontMetrics().horizontalAdvance(whole_), fontMetrics().averageCharWidth() * 24);
    return {text + around(), QLabel::minimumSizeHint().height()};
  }
  QSize sizeHint() const override {
    return {fontMetrics().horizontalAdvance(whole_) + around(), QLabel::minimumSizeHint().height()};
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    refit();
  }

 private:
  // The frame, the contents margins and the label's own margin and indent.
  int around() const { return width() - label_text_room(this); }
  void refit() {
    const int room = label_text_room(this);
    const bool fits = fontMetrics().horizontalAdvance(whole_) <= room;
    const Qt::TextElideMode mode = status_text_is_path(whole_) ? Qt::ElideMiddle : Qt::ElideRight;
    setText(fits ? whole_ : fontMetrics().elidedText(whole_, mode, room));
    setToolTip(fits ? QString() : whole_);
  }
  int stretch_;
  QString whole_;
};

std::vector<StatusPart*> parts_of(const QWidget* row) {
  std::vector<StatusPart*> parts;
  for (QObject* o : row->children())
    if (auto* p = dynamic_cast<StatusPart*>(o)) parts.push_back(p);
  return parts;
}

QSize StatusRow::total(bool least) const {
  int w = 0, h = 0;
  const std::vector<StatusPart*> parts = parts_of(this);
  for (const StatusPart* p : parts) {
    const QSize s = least ? p->minimumSizeHint() : p->sizeHint();
    w += s.width();
    h = std::max(h, s.height());
  }
  return {w + gap * std::max(0, static_cast<int>(parts.size()) - 1), h};
}

// The widths of parts that ask for `least` at the least and `need` for their whole texts, in
// `room`: first every part its least, then the parts nearest to their whole texts those, and
// what is left in the parts' stretches, no part below what it has by then.
std::vector<int> share_status_room(int room, const std::vector<int>& least, const std::vector<int>& need,
                                   const std::vector<int>& stretch) {
  const std::size_t n = least.size();
  std::vector<int> base = least;
  int left = room;
  for (int v : least) left -= v;
  if (left < 0) {
    // Not even the least widths: each part shrinks in proportion.
    const int all = room - left;
    for (std::size_t i = 0; i < n; ++i) base[i] = all > 0 ? static_cast<int>(static_cast<long>(least[i]) * room / all) : 0;
    return base;
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return need[a] - least[a] < need[b] - least[b]; });
  for (std::size_t i : order) {
    const int grow = std::min(std::max(0, need[i] - least[i]), left);
    base[i] += grow;
    left -= grow;
  }
  // The stretches share the room among the parts not held at their own width.
  std::vector<bool> held(n, false);
  std::vector<int> w = base;
  for (bool again = true; again;) {
    again = false;
    long free_room = room, free_stretch = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (held[i]) free_room -= base[i];
      else free_stretch += stretch[i];
    }
    long given = 0;
    std::size_t last = n;
    for (std::size_t i = 0; i < n; ++i) {
      if (held[i]) continue;
      w[i] = free_stretch > 0 ? static_cast<int>(free_room * stretch[i] / free_stretch) : 0;
      if (w[i] < base[i]) {
        held[i] = again = true;
        w[i] = base[i];
      }
      given += w[i];
      last = i;
    }
    if (!again && last < n) w[last] += static_cast<int>(free_room - given);  // what rounding left
  }
  return w;
}

void StatusRow::arrange() {
  const std::vector<StatusPart*> parts = parts_of(this);
  if (parts.empty()) return;
  std::vector<int> least, need, stretch;
  for (const StatusPart* p : parts) {
    least.push_back(p->minimumSizeHint().width());
    need.push_back(p->sizeHint().width());
    stretch.push_back(p->stretch());
  }
  const int room = width() - gap * (static_cast<int>(parts.size()) - 1);
  const std::vector<int> w = share_status_room(room, least, need, stretch);
  int x = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    parts[i]->setGeometry(x, 0, w[i], height());
    x += w[i] + gap;
  }
}

bool is_separator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// The stretch of each part: its width, a part without one (0 or less) taking what the others
// leave of the bar. Widths that add up to more than the bar leave the first part its own share
// of the bar and the others the rest, in their proportions.
std::vector<int> status_part_stretches(const std::vector<int32_t>& widths) {
  constexpr long whole_bar = 10000;
  long given = 0;
  for (int32_t w : widths) given += std::max(0, w);
  std::vector<long> s;
  for (int32_t w : widths) s.push_back(w > 0 ? w : std::max(0L, whole_bar - given));
  long total = 0;
  for (long v : s) total += v;
  if (s.size() > 1 && total > whole_bar && s[0] < whole_bar) s[0] = s[0] * (total - s[0]) / (whole_bar - s[0]);
  return {s.begin(), s.end()};
}

}  // namespace

bool status_text_is_path(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  // A separator between names: "/home/user/job", "dir\\file", "../x"; not one standing
  // between words ("point / Right") nor within a date ("01/02/2027").
  bool letters = false;
  for (QChar c : t) letters = letters || c.isLetter();
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (!is_separator(t[i]) || !letters) continue;
    const bool before = i == 0 || !t[i - 1].isSpace();
    const bool after = i + 1 < t.size() && !t[i + 1].isSpace();
    if (before && after) return true;
  }
  // A file name: one word ending in an extension of up to four letters and digits that
  // begins with a letter ("pbso4.pcr").
  if (t.contains(QLatin1Char(' '))) return false;
  const qsizetype dot = t.lastIndexOf(QLatin1Char('.'));
  const QString ext = dot > 0 ? t.mid(dot + 1) : QString();
  if (ext.isEmpty() || ext.size() > 4 || !ext[0].isLetter()) return false;
  for (QChar c : ext)
    if (!c.isLetterOrNumber()) return false;
  return true;
}

int label_text_room(const QLabel* l) {
  // A framed label without an indent of its own sets its text in from the side it is aligned
  // to by half an "x" (less its margin); its margin is left on both sides.
  int indent = l->indent();
  if (indent < 0 && l->frameWidth() > 0) indent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - l->margin();
  const bool sided = (l->alignment() & (Qt::AlignLeft | Qt::AlignRight)) != 0;
  return l->contentsRect().width() - 2 * l->margin() - (sided ? std::max(0, indent) : 0);
}

bool status_part_cut(const QLabel* part) {
  const QString whole = status_part_text(part);
  const int need = part->fontMetrics().horizontalAdvance(whole);
  const int room = label_text_room(part);
  if (part->text() == whole) return need > room;
  // Shown shortened: cut when the whole text would have fitted in the part's room, what the
  // other parts hold beyond their own whole texts and what the row leaves to none.
  const auto* row = dynamic_cast<const StatusRow*>(part->parentWidget());
  if (!row) return false;
  const std::vector<StatusPart*> parts = parts_of(row);
  int spare = row->width() - StatusRow::gap * (static_cast<int>(parts.size()) - 1);
  for (const StatusPart* other : parts) {
    spare -= other->width();
    if (other != part && other->isVisible())
      spare += std::max(0, label_text_room(other) - other->fontMetrics().horizontalAdvance(other->whole()));
  }
  return need <= room + std::max(0, spare);
}

void set_status_part_text(QLabel* part, const QString& text) {
  if (auto* p = dynamic_cast<StatusPart*>(part)) p->set_whole(text);
  else part->setText(text);
}

QString status_part_text(const QLabel* part) {
  if (const auto* p = dynamic_cast<const StatusPart*>(part)) return p->whole();
  return part->text();
}

std::vector<QLabel*> add_status_parts(QStatusBar* bar, const std::vector<int32_t>& widths) {
  // The parts are sunken boxes of their own in one row that takes the bar's width; the bar's
  // own frames around its items are not drawn, since the style puts them a pixel below the
  // bar's lower edge.
  if (bar->styleSheet().isEmpty()) bar->setStyleSheet("QStatusBar::item { border: none; }");
  StatusRow* row = nullptr;
  for (QObject* o : bar->children())
    if (auto* r = dynamic_cast<StatusRow*>(o)) row = r;
  if (!row) {
    row = new StatusRow;
    bar->addWidget(row, 1);
  }
  std::vector<QLabel*> parts;
  for (int stretch : status_part_stretches(widths)) {
    auto* l = new StatusPart(stretch);
    l->setParent(row);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setContentsMargins(2, 0, 2, 0);
    l->show();
    parts.push_back(l);
  }
  row->arrange();
  row->updateGeometry();
  return parts;
}

void Backend::status_text(int32_t part, const std::string& text) {
  if (part < 1 || part > static_cast<int32_t>(impl_->status_labels.size()))
    usage_error("the status bar has no part " + std::to_string(part));
  impl_->status_texts[static_cast<std::size_t>(part - 1)] = qs(text);
  set_status_part_text(impl_->status_labels[static_cast<std::size_t>(part - 1)], qs(text));
}

std::string Backend::status_text(int32_t part) const {
  if (part < 1 || part > static_cast<int32_t>(impl_->status_labels.size()))
    usage_error("the status bar has no part " + std::to_string(part));
  return ss(status_part_text(impl_->status_labels[static_cast<std::size_t>(part - 1)]));
}

}  // namespace kit::qt
