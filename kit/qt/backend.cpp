// The Qt 6 Widgets backend: builds widgets from the resource model, keeps them and the
// kit's field records in step, and turns user actions into kit messages. Every Qt signal
// handler here only updates a field record or posts a message.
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
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>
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

namespace kit::qt {

namespace {



int32_t button_bits(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  int32_t out = 0;
  if (b & Qt::LeftButton) out |= mouse::left;
  if (b & Qt::RightButton) out |= mouse::right;
  if (b & Qt::MiddleButton) out |= mouse::middle;
  if (m & Qt::ShiftModifier) out |= mouse::shift;
  if (m & Qt::ControlModifier) out |= mouse::control;
  if (m & Qt::AltModifier) out |= mouse::alt;
  return out;
}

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
    p.fillRect(rect(), Qt::white);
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

// A child window with a text editor: closing it is a close request with its handle, which
// the program answers by closing the window.
class TextWindow : public QPlainTextEdit {
 public:
  explicit TextWindow(Backend& b) : backend_(b) {}
  int32_t handle = 0;
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    Message m;
    m.kind = MsgKind::CloseRequest;
    m.win = handle;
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
    Message m;
    m.kind = MsgKind::CloseRequest;
    m.win = 0;
    backend_.queue().post(m);
  }

 private:
  Backend& backend_;
};

}  // namespace

int32_t button_code(Qt::MouseButton b) {
  return b == Qt::RightButton ? mouse::button_right : b == Qt::MiddleButton ? mouse::button_middle : mouse::button_left;
}

Message mouse_message(MsgKind kind, int32_t win, const QMouseEvent* e, int32_t code) {
  Message m;
  m.kind = kind;
  m.win = win;
  m.value1 = code;
  m.x = static_cast<int32_t>(e->position().x());
  m.y = static_cast<int32_t>(e->position().y());
  m.buttons = button_bits(e->buttons(), e->modifiers());
  return m;
}

Message wheel_message(int32_t win, const QWheelEvent* e) {
  Message m;
  m.kind = MsgKind::MouseButDown;
  m.win = win;
  m.value1 = e->angleDelta().y() > 0 ? mouse::wheel_up : mouse::wheel_down;
  m.x = static_cast<int32_t>(e->position().x());
  m.y = static_cast<int32_t>(e->position().y());
  return m;
}

void Backend::Impl::activate(QWidget* w) {
  w->raise();
  w->activateWindow();
  QApplication::setActiveWindow(w);
  w->setFocus(Qt::OtherFocusReason);
}

QWidget* Backend::Impl::top_window(int32_t except, int32_t* number) {
  QWidget* top = main;
  int32_t id = main ? 0 : -1;
  int64_t newest = 0;
  for (auto& [n, d] : dialogs)
    if (n != except && d.own_window && d.visible && d.shown > newest) top = d.window, id = n, newest = d.shown;
  if (number) *number = id;
  return top;
}

void Backend::Impl::fit_to_content(QWidget* w) {
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  // Room for the window manager's frame around the dialog.
  const QSize room = screen ? screen->availableGeometry().size() - QSize(16, 48) : QSize(1024, 768);
  QSize want = w->sizeHint().expandedTo(w->minimumSizeHint());
  w->resize(want.boundedTo(room));
}

// --- Backend -------------------------------------------------------------------------

Backend& Backend::instance() {
  static Backend b;
  return b;
}

Backend::Backend() : impl_(std::make_unique<Impl>(*this)) {}
namespace {
// The application object outlives the kit: Qt must not be torn down from the static
// destructors that run after main returns (the xcb platform crashes there), so it stays
// reachable here until the process ends.
QApplication* kept_application = nullptr;
}  // namespace

Backend::~Backend() {
  if (impl_ && impl_->app) kept_application = impl_->app.release();
}

void Backend::start(int argc, char** argv) {
  if (QApplication::instance()) return;
  if (argc > 0 && argv) {
    impl_->argc = argc;
    impl_->app = std::make_unique<QApplication>(impl_->argc, argv);
  } else {
    impl_->app = std::make_unique<QApplication>(impl_->argc, impl_->argv);
  }
  QApplication::setFont(QFont("DejaVu Sans", 9));
  QObject::connect(impl_->app.get(), &QApplication::focusChanged, [this](QWidget*, QWidget* now) {
    if (!now || impl_->filling) return;
    for (auto& [id, ld] : impl_->dialogs)
      for (auto& [fid, w] : ld.widgets)
        if (w == now || w->isAncestorOf(now)) {
          if (ld.state->field(fid).kind == ControlKind::Grid) return;  // cells report their own moves
          impl_->user_entered(*ld.state, fid);
          return;
        }
  });
}

const ResourceSet& Backend::resources() const {
  if (!resources_) usage_error("no resources were given to the kit");
  return *resources_;
}

void Backend::set_script(const std::string& text) {
  script_ = parse_script(text);
  scripted_ = true;
}

void Backend::pump() {
  impl_->flush_panes();
  impl_->flush_grids();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}
void Backend::pump_output() {
  impl_->flush_panes();
  impl_->flush_grids();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

Message Backend::wait() {
  while (true) {
    pump();
    if (auto m = queue_.peek_take()) {
      log_.add("message", m->describe());
      return *m;
    }
    if (scripted_) {
      if (script_.done()) usage_error("test script exhausted while the program waits for a message");
      play_step();
    } else {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }
}

bool Backend::peek(Message& m) {
  pump();
  auto got = queue_.peek_take();
  if (!got) return false;
  log_.add("message", got->describe());
  m = *got;
  return true;
}

bool Backend::wait_for(int32_t ms, Message& m) {
  QElapsedTimer t;
  t.start();
  while (true) {
    if (peek(m)) return true;
    if (scripted_) {
      if (script_.done() || script_.steps[script_.next].verb == "wait") {
        if (!script_.done()) ++script_.next;
        return false;  // under a script a timed wait ends at once when no action is due
      }
      play_step();
      continue;
    }
    const qint64 left = ms - t.elapsed();
    if (left <= 0) return false;
    // Sleeps until an event or the time left is up: processEvents with a time limit alone
    // returns at once when nothing is waiting, which would spin.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(static_cast<int>(left));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

DialogState& Backend::load_dialog(int32_t id) { return *impl_->load(id, nullptr).state; }

DialogState* Backend::dialog(int32_t id) {
  auto it = impl_->dialogs.find(id);
  return it == impl_->dialogs.end() ? nullptr : it->second.state.get();
}

void Backend::show_dialog(int32_t id, bool modal) {
  impl_->flush_grids();
  LoadedDialog& ld = impl_->loaded(id);
  if (!ld.own_window) usage_error("dialog " + std::to_string(id) + " is a tab page");
  ld.window->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
  // The dialog stays above the window it was opened from (the window manager keeps a
  // transient window on top of its parent), so a click there never hides it.
  if (QWidget* parent = impl_->top_window(id, &ld.parent)) {
    ld.window->winId();
    parent->winId();
    if (QWindow* h = ld.window->windowHandle()) h->setTransientParent(parent->windowHandle());
  }
  if (ld.shown == 0 && !ld.state->res().fixed) impl_->fit_to_content(ld.window);
  ld.window->show();
  ld.visible = true;
  impl_->activate(ld.window);
  ld.shown = ++impl_->show_count;
  Message m;
  m.kind = MsgKind::Expose;
  m.win = id;
  queue_.post(m);
}

void Backend::hide_dialog(int32_t id) {
  LoadedDialog& ld = impl_->loaded(id);
  if (ld.own_window) ld.window->hide();
  ld.visible = false;
}

bool Backend::dialog_visible(int32_t id) const {
  auto it = impl_->dialogs.find(id);
  return it != impl_->dialogs.end() && it->second.visible;
}

void Backend::unload_dialog(int32_t id) {
  LoadedDialog& ld = impl_->loaded(id);
  // Tab pages go with their dialog, and the pages of tab controls on those pages.
  std::vector<int32_t> pages;
  auto collect = [&](auto&& self, const DialogRes& r) -> void {
    for (const Control* c : r.numbered())
      if (c->kind == ControlKind::Tab)
        for (const TabPage& p : c->pages) {
          pages.push_back(p.dialog);
          if (auto it = impl_->dialogs.find(p.dialog); it != impl_->dialogs.end()) self(self, it->second.state->res());
        }
  };
  collect(collect, ld.state->res());
  for (int32_t p : pages) impl_->dialogs.erase(p);
  QWidget* w = ld.own_window ? ld.window : nullptr;
  impl_->dialogs.erase(id);
  if (w) {
    w->hide();
    delete w;
  }
}

void Backend::refresh_field(int32_t dialog, int32_t field) {
  impl_->flush_grids();
  impl_->refresh(impl_->loaded(dialog), field);
}

void Backend::set_dialog_title(int32_t dialog, const std::string& title) {
  LoadedDialog& ld = impl_->loaded(dialog);
  ld.state->title = title;
  if (ld.own_window) ld.window->setWindowTitle(qs(title));
}

bool Backend::picture_readable(const std::string& path) const {
  QImageReader r(qs(path));
  return r.canRead();
}

void Backend::select_tab(int32_t dialog, int32_t tab_field, int32_t page) {
  DialogState& d = *impl_->loaded(dialog).state;
  d.field_of(tab_field, {ControlKind::Tab}).page = page;
  d.touched(tab_field);
}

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
    const std::string help = text->second;
    QObject::connect(action, &QAction::hovered, [im, help] {
      if (!im->status_labels.empty()) im->status_labels.front()->setText(qs(help));
      else if (im->main) im->main->statusBar()->showMessage(qs(help));
    });
  }
  // A menu closed: the first part shows the program's text again.
  for (QMenu* m : bar->findChildren<QMenu*>())
    QObject::connect(m, &QMenu::aboutToHide, [im] {
      if (!im->status_labels.empty() && !im->status_texts.empty())
        im->status_labels.front()->setText(im->status_texts.front());
      else if (im->main) im->main->statusBar()->clearMessage();
    });
}

}  // namespace

void Backend::open_main_window(const std::string& title, int32_t menu, int32_t width, int32_t height,
                               int32_t content_dialog) {
  if (impl_->main) usage_error("the main window is already open");
  impl_->main = new MainWindow(*this);
  impl_->main->setWindowTitle(qs(title));
  impl_->canvas = new Canvas(*this);
  impl_->canvas_picture = &static_cast<Canvas*>(impl_->canvas)->picture;
  impl_->splitter = new QSplitter(Qt::Vertical);
  if (content_dialog != 0) {
    // The dialog is the window's content: its push buttons and fields report as in any
    // dialog (with its number), and the drawing area stays out of sight.
    auto* host = new QWidget;
    impl_->splitter->addWidget(host);
    impl_->load(content_dialog, host);
    impl_->dialogs[content_dialog].visible = true;
    impl_->main_content = content_dialog;
    impl_->canvas->hide();
  }
  impl_->splitter->addWidget(impl_->canvas);
  impl_->main->setCentralWidget(impl_->splitter);
  if (menu != 0) install_main_menu(*this, *impl_, menu);
  impl_->main->resize(width > 0 ? width : 800, height > 0 ? height : 600);
  impl_->main->show();
  impl_->activate(impl_->main);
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
  impl_->main->move(left, top);
  if (impl_->main->testAttribute(Qt::WA_WState_Created) &&
      impl_->main->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on_top)
    return;
  impl_->main->setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
  impl_->main->show();  // changing a flag hides the window
}

std::pair<int32_t, int32_t> Backend::main_window_position() const {
  if (!impl_->main) usage_error("the main window is not open");
  const QPoint p = impl_->main->frameGeometry().topLeft();
  return {p.x(), p.y()};
}

bool Backend::main_window_on_top() const {
  return impl_->main && impl_->main->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}
int32_t Backend::main_content_dialog() const { return impl_->main_content; }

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
  if (impl_->main_content != 0) {
    impl_->dialogs.erase(impl_->main_content);  // its widgets go with the window
    impl_->main_content = 0;
  }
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
  impl_->status_labels.clear();
  impl_->status_texts.assign(widths.size(), QString());
  impl_->status_widths = widths;
  for (int32_t w : widths) {
    auto* l = new QLabel;
    bar->addWidget(l, std::max(1, w / 100));
    impl_->status_labels.push_back(l);
  }
}

void Backend::status_text(int32_t part, const std::string& text) {
  if (part < 1 || part > static_cast<int32_t>(impl_->status_labels.size()))
    usage_error("the status bar has no part " + std::to_string(part));
  impl_->status_texts[static_cast<std::size_t>(part - 1)] = qs(text);
  impl_->status_labels[static_cast<std::size_t>(part - 1)]->setText(qs(text));
}

std::string Backend::status_text(int32_t part) const {
  if (part < 1 || part > static_cast<int32_t>(impl_->status_labels.size()))
    usage_error("the status bar has no part " + std::to_string(part));
  return ss(impl_->status_labels[static_cast<std::size_t>(part - 1)]->text());
}

// --- child windows -------------------------------------------------------------------

int32_t Backend::open_child(const std::string& title, int32_t height, bool read_only) {
  auto* t = new TextWindow(*this);
  // Listings are laid out in columns: a fixed-pitch font keeps them, and long lines scroll
  // instead of wrapping.
  t->setFont(QFont("DejaVu Sans Mono", 9));
  t->setLineWrapMode(QPlainTextEdit::NoWrap);
  t->setWindowTitle(qs(title));
  t->setReadOnly(read_only);
  t->resize(600, height > 0 ? height : 400);
  t->show();
  int32_t handle = impl_->next_child++;
  t->handle = handle;
  impl_->children[handle] = t;
  log_.add("window", "open " + title);
  return handle;
}

namespace {
QPlainTextEdit* child_of(Backend::Impl& impl, int32_t handle) {
  auto it = impl.children.find(handle);
  if (it == impl.children.end()) usage_error("no child window " + std::to_string(handle));
  return it->second;
}
}  // namespace

void Backend::close_child(int32_t handle) {
  QPlainTextEdit* t = child_of(*impl_, handle);
  log_.add("window", "close " + ss(t->windowTitle()));
  impl_->children.erase(handle);
  delete t;
}

bool Backend::child_open(int32_t handle) const { return impl_->children.count(handle) != 0; }

void Backend::child_insert(int32_t handle, int64_t position, const std::string& text) {
  QPlainTextEdit* t = child_of(*impl_, handle);
  QTextCursor c(t->document());
  c.setPosition(static_cast<int>(std::clamp<int64_t>(position - 1, 0, t->document()->characterCount() - 1)));
  // The editor keeps line breaks as one character; CR LF pairs become one break.
  std::string clean;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) clean += text[i];
  c.insertText(qs(clean));
}

int64_t Backend::child_length(int32_t handle) const {
  return child_of(*impl_, handle)->document()->characterCount() - 1;
}

std::string Backend::child_text(int32_t handle) const { return ss(child_of(*impl_, handle)->toPlainText()); }

int32_t Backend::open_editor_window(const std::string& path, const std::string& title) {
  QFile f(qs(path));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  int32_t h = open_child(title.empty() ? path : title, 0, false);
  child_of(*impl_, h)->setPlainText(QString::fromUtf8(f.readAll()));
  log_.add("editor", path);
  return h;
}

// --- boxes and common dialogs ----------------------------------------------------------

namespace {
// The next script step must answer a box or dialog.
const ScriptStep& next_answer(Script& s, const std::string& what, const std::string& verb = "answer") {
  const std::string wanted = verb == "answer" ? "an answer" : "'" + verb + "'";
  if (s.done()) usage_error("test script exhausted while " + what + " waits for " + wanted);
  const ScriptStep& st = s.steps[s.next];
  if (st.verb != verb)
    usage_error("script line " + std::to_string(st.line) + ": " + what + " waits for " + wanted + ", not '" + st.verb + "'");
  ++s.next;
  return st;
}
}  // namespace

const ScriptStep& Backend::take_answer(const std::string& what) { return next_answer(script_, what); }
const ScriptStep& Backend::take_step(const std::string& verb, const std::string& what) {
  return next_answer(script_, what, verb);
}

int32_t Backend::message_box(int32_t buttons, int32_t icon, int32_t default_button, const std::string& text,
                             const std::string& title) {
  log_.add("box", title + " | " + text);
  if (scripted_) return next_answer(script_, "the box \"" + title + "\"").int_arg(0);
  QMessageBox::StandardButtons set = QMessageBox::Ok;
  switch (buttons) {
    case box::ok_cancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case box::retry_cancel: set = QMessageBox::Retry | QMessageBox::Cancel; break;
    case box::yes_no: set = QMessageBox::Yes | QMessageBox::No; break;
    case box::yes_no_cancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    default: break;
  }
  QMessageBox::Icon qicon = icon == box::icon_question ? QMessageBox::Question
                            : icon == box::icon_exclamation || icon == box::icon_stop ? QMessageBox::Warning
                            : icon == box::icon_none ? QMessageBox::NoIcon
                                                     : QMessageBox::Information;
  QMessageBox mb(qicon, qs(title), qs(text), set, impl_->top_window(0));
  (void)default_button;
  int r = mb.exec();  // the kit's own box, modal when a person answers it
  if (r == QMessageBox::No) return box::answer_no;
  if (r == QMessageBox::Cancel) return box::answer_cancel;
  return box::answer_ok;
}

bool Backend::select_file(int32_t flags, const std::string& filter, const std::string& title, std::string& name) {
  log_.add("file", title + " | " + filter + " | " + std::to_string(flags) + (name.empty() ? "" : " | " + name));
  // With the change-directory flag the working directory follows the chosen file, as the
  // programs expect when they look for a job's other files beside it.
  auto chosen = [&](const std::string& got) {
    name = got;
    if (flags & file_flags::change_directory) {
      // The name keeps pointing at the file once the directory has changed.
      std::error_code ec;
      const std::filesystem::path abs = std::filesystem::absolute(got, ec);
      if (!ec) name = abs.lexically_normal().string();
      const std::string dir = os::split_start_name(name).first;
      if (!dir.empty()) os::change_directory(dir);
    }
    return true;
  };
  if (scripted_) {
    const ScriptStep& st = next_answer(script_, "the file dialog \"" + title + "\"");
    if (st.int_arg(0) != 1) return false;
    return chosen(st.text_arg(1));
  }
  // A starting name "dir/*.pcr" opens in dir; a pattern is no name to propose.
  auto [dir, start] = os::split_start_name(name);
  if (start.find_first_of("*?") != std::string::npos) start.clear();
  const QString initial = qs(dir.empty() ? start : start.empty() ? dir : dir + "/" + start);
  const QString qfilter = qs(os::chooser_filter(filter));
  QString got;
  if (flags & file_flags::directory)
    got = QFileDialog::getExistingDirectory(nullptr, qs(title), initial);
  else if (flags & file_flags::save)
    got = QFileDialog::getSaveFileName(nullptr, qs(title), initial, qfilter, nullptr,
                                       (flags & file_flags::prompt_on_overwrite) ? QFileDialog::Options()
                                                                                 : QFileDialog::DontConfirmOverwrite);
  else
    got = QFileDialog::getOpenFileName(nullptr, qs(title), initial, qfilter);
  if (got.isEmpty()) return false;
  return chosen(ss(got));
}

void Backend::open_help(const std::string& path) {
  log_.add("help", path);
  // A help file that is not there says so, instead of a browser that shows nothing.
  if (path.find("://") == std::string::npos && !os::file_exists(path)) {
    message_box(box::ok_only, box::icon_info, 1, "No help is installed here: the help file " + path + " was not found.",
                "Help");
    return;
  }
  if (!scripted_) os::open_document(path);
}

bool Backend::print_text_file(const std::string& path) {
  log_.add("print", path);
  if (!os::file_exists(path)) return false;
  if (scripted_) return true;
  // The spooler takes the file as one argument: no shell sees its name.
  os::CommandFlags flags;
  flags.wait = true;
  int32_t status = 0;
  const std::string line = "lp \"" + path + "\"";
  return os::run_command(line, flags, &status, [this] { pump(); }) == os::command_ok && status == 0;
}

int32_t Backend::screen_height() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 768;
}

int32_t Backend::screen_width() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 1024;
}

void Backend::start_timer(int32_t number, int32_t ms, bool repeat) {
  stop_timer(number);
  auto* t = new QTimer;
  t->setSingleShot(!repeat);
  QObject::connect(t, &QTimer::timeout, [this, number] {
    Message m;
    m.kind = MsgKind::TimerExpired;
    m.value1 = number;
    queue_.post(m);
  });
  t->start(ms);
  impl_->timers[number] = t;
}

void Backend::stop_timer(int32_t number) {
  auto it = impl_->timers.find(number);
  if (it == impl_->timers.end()) return;
  delete it->second;
  impl_->timers.erase(it);
}

Backend::FieldLook Backend::field_look(int32_t dialog, int32_t field) const {
  impl_->flush_grids();
  LoadedDialog& ld = impl_->loaded(dialog);
  auto it = ld.widgets.find(field);
  if (it == ld.widgets.end()) usage_error("dialog " + std::to_string(dialog) + " shows no field " + std::to_string(field));
  QWidget* w = it->second;
  QPoint at = w->mapTo(ld.window, QPoint(0, 0));
  FieldLook look;
  look.x = at.x();
  look.y = at.y();
  look.width = w->width();
  look.height = w->height();
  look.wanted_width = w->sizeHint().width();
  look.wanted_height = w->sizeHint().height();
  if (auto* b = qobject_cast<QPushButton*>(w)) look.default_button = b->isDefault();
  if (auto* t = qobject_cast<QTableWidget*>(w)) {
    look.wraps = t->wordWrap();
    for (int k = 0; k < t->columnCount(); ++k) look.column_widths.push_back(t->columnWidth(k));
  }
  return look;
}

std::pair<int32_t, int32_t> Backend::dialog_size(int32_t dialog) const {
  impl_->flush_grids();
  LoadedDialog& ld = impl_->loaded(dialog);
  return {ld.window->width(), ld.window->height()};
}

int32_t Backend::dialog_parent(int32_t dialog) const {
  const LoadedDialog& ld = impl_->loaded(dialog);
  const QWindow* h = ld.window->windowHandle();
  return h && h->transientParent() ? ld.parent : -1;
}

bool Backend::child_shows_columns(int32_t handle) const {
  const QPlainTextEdit* t = child_of(*impl_, handle);
  return QFontInfo(t->font()).fixedPitch() && t->lineWrapMode() == QPlainTextEdit::NoWrap;
}

std::string Backend::shown_text(int32_t dialog, int32_t field) const {
  impl_->flush_grids();
  LoadedDialog& ld = impl_->loaded(dialog);
  if (field == 0) return ss(ld.window->windowTitle());
  auto it = ld.widgets.find(field);
  if (it == ld.widgets.end()) usage_error("dialog " + std::to_string(dialog) + " shows no field " + std::to_string(field));
  QWidget* w = it->second;
  if (auto* g = qobject_cast<QGroupBox*>(w)) return ss(g->title());
  auto joined = [](const QStringList& l) { return ss(l.join('|')); };
  if (auto* t = qobject_cast<QTabWidget*>(w)) {
    QStringList l;
    for (int i = 0; i < t->count(); ++i) l << (t->isTabEnabled(i) ? t->tabText(i) : "(" + t->tabText(i) + ")");
    return joined(l);
  }
  if (auto* t = qobject_cast<QTableWidget*>(w)) {
    QStringList l;
    for (int i = 0; i < t->columnCount(); ++i)
      l << (t->horizontalHeaderItem(i) ? t->horizontalHeaderItem(i)->text() : QString());
    return joined(l);
  }
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return ss(b->text());
  if (auto* l = qobject_cast<QLabel*>(w)) return ss(l->text());
  if (auto* e = qobject_cast<QLineEdit*>(w)) return ss(e->text());
  if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return ss(t->toPlainText());
  if (auto* r = qobject_cast<QDoubleSpinBox*>(w)) return ss(r->text());
  if (auto* s = qobject_cast<QSpinBox*>(w)) return ss(s->text());
  return "";
}

bool Backend::field_shown(int32_t dialog, int32_t field) const {
  impl_->flush_grids();
  LoadedDialog& ld = impl_->loaded(dialog);
  auto it = ld.widgets.find(field);
  if (it == ld.widgets.end()) usage_error("dialog " + std::to_string(dialog) + " shows no field " + std::to_string(field));
  return !it->second->isHidden() && (!ld.labels.count(field) || !ld.labels.at(field)->isHidden());
}

void Backend::reset() {
  std::vector<int32_t> ids;
  for (auto& [id, ld] : impl_->dialogs)
    if (ld.own_window) ids.push_back(id);
  for (int32_t id : ids)
    if (impl_->dialogs.count(id)) unload_dialog(id);
  impl_->dialogs.clear();
  for (auto& [h, t] : impl_->children) delete t;
  impl_->children.clear();
  close_gl_windows(*impl_);
  close_drawing_windows(*impl_);
  impl_->next_child = 1;
  for (auto& [n, t] : impl_->timers) delete t;
  impl_->timers.clear();
  close_main_window();
  pump();
  queue_.reset();
  log_.clear();
  script_ = Script{};
  scripted_ = false;
}

}  // namespace kit::qt
