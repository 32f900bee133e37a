// The Qt 6 Widgets backend: builds widgets from the resource model, keeps them and the
// kit's field records in step, and turns user actions into kit messages. Every Qt signal
// handler here only updates a field record or posts a message.
#include "kit/qt/backend.h"
#include "kit/qt/backend_impl.h"
#include "kit/qt/text_paste.h"
#include "kit/qt/text_windows.h"
#include "kit/qt/window_start.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/suite_paths.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QImageReader>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include <unistd.h>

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

namespace {
bool nominal_screen() {
  const QString p = QGuiApplication::platformName();
  return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}
QRect available_screen(const QWidget* w) {
  QScreen* s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}
}  // namespace

void Backend::Impl::wait_until_managed(QWidget* w) {
  // Shown, framed and placed; user input waits meanwhile, as it would for a modal box.
  SettleOptions o;
  o.only = w;
  o.user_input = false;
  settle_windows(o);
}

namespace {
// Centres a box again when its window still moves or grows while the box is up (at start-up
// the window manager places the window and its content settles while the box is shown).
class FollowOwner : public QObject {
 public:
  FollowOwner(Backend::Impl& impl, QWidget* box, QWidget* owner) : QObject(box), impl_(impl), box_(box), owner_(owner) {
    owner->installEventFilter(this);
  }
  ~FollowOwner() override {
    if (owner_) owner_->removeEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && owner_ && box_->isVisible())
      QTimer::singleShot(0, box_, [this] {
        if (owner_) impl_.centre_over(box_, owner_);
      });
    return false;
  }

 private:
  Backend::Impl& impl_;
  QWidget* box_;
  QPointer<QWidget> owner_;
};
}  // namespace

void Backend::Impl::centre_when_shown(QWidget* box, QWidget* parent) {
  // At start-up only once the window manager has placed that window; with the box's own
  // size, which it takes when it is shown.
  if (parent && parent->isVisible()) wait_until_managed(parent);
  QPointer<QWidget> over(parent);
  QTimer::singleShot(0, box, [this, box, over] {
    centre_over(box, over);
    // A box placed before the window manager framed it may be put elsewhere when it is framed
    // (seen on a busy machine), or stand past the screen's edge by the frame's edges guessed
    // for it: once it stands in its frame it is centred again where it is not.
    SettleOptions o;
    o.only = box;
    o.user_input = false;
    for (int i = 0; i < 3 && settle_windows(o) && box->isVisible(); ++i) {
      const QRect frame = frame_geometry(box), s = available_screen(box);
      const QRect area = over && over->isVisible() ? frame_geometry(over) : s;
      QPoint corner = area.center() - QPoint(frame.width() / 2, frame.height() / 2);
      corner.setX(std::max(s.left(), std::min(corner.x(), s.right() + 1 - frame.width())));
      corner.setY(std::max(s.top(), std::min(corner.y(), s.bottom() + 1 - frame.height())));
      const bool near = std::abs(corner.x() - frame.x()) <= 2 && std::abs(corner.y() - frame.y()) <= 2;
      if (near && s.contains(frame)) break;
      // Framed now: the window manager puts the frame's corner where it is asked to.
      if (QWindow* h = box->windowHandle()) h->setFramePosition(corner);
    }
  });
  if (parent) new FollowOwner(*this, box, parent);
}

namespace {
// Gives the first status part back to the program when the pointer leaves a menu bar.
class LeaveWatch : public QObject {
 public:
  explicit LeaveWatch(Backend::Impl& impl, QObject* parent) : QObject(parent), impl_(impl) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Leave) impl_.restore_status();
    return false;
  }

 private:
  Backend::Impl& impl_;
};
}  // namespace

void Backend::Impl::menu_hovered(QAction* entry, const QString& help) {
  // Entries of a drop-down show their help until it closes; entries of the bar itself until
  // the pointer leaves the bar (a toolbar button shows its tip only).
  bool shown = false;
  for (QObject* o : entry->associatedObjects()) {
    if (auto* m = qobject_cast<QMenu*>(o); m && m->menuAction() != entry) shown = true;
    if (auto* bar = qobject_cast<QMenuBar*>(o)) {
      shown = true;
      if (!bar->property("kit_leave_watch").toBool()) {
        bar->installEventFilter(new LeaveWatch(*this, bar));
        bar->setProperty("kit_leave_watch", true);
      }
    }
  }
  if (!shown) return restore_status();
  if (!status_labels.empty()) set_status_part_text(status_labels.front(), help);
  else if (QStatusBar* bar = own_status_bar(main)) bar->showMessage(help);
}

void Backend::Impl::restore_status() {
  if (!status_labels.empty() && !status_texts.empty()) set_status_part_text(status_labels.front(), status_texts.front());
  else if (QStatusBar* bar = own_status_bar(main)) bar->clearMessage();
}

QStatusBar* own_status_bar(QMainWindow* w) {
  // QMainWindow::statusBar() would make one where the program has none, and the window's
  // inside would shrink by the bar's height at the first hover (a 3-D picture jumps).
  return w ? w->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

namespace {
// The edges the window manager puts around a shown window (its title bar on top), else an
// allowance for them.
QMargins seen_frame_margins(bool* seen) {
  for (QWidget* t : QApplication::topLevelWidgets()) {
    if (!t->isVisible()) continue;
    const QRect f = frame_geometry(t), g = t->geometry();
    if (f == g) continue;
    if (seen) *seen = true;
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
  }
  if (seen) *seen = false;
  return {4, 28, 4, 4};
}
}  // namespace

QMargins Backend::Impl::frame_margins(bool* seen) const { return seen_frame_margins(seen); }

void Backend::Impl::keep_on_screen(QWidget* w, QPoint at) {
  if (nominal_screen()) return w->move(at);
  const QRect s = available_screen(w);
  bool framed = false;  // whether a window manager frames windows here
  const QMargins m = frame_margins(&framed);
  const QSize room(s.width() - m.left() - m.right(), s.height() - m.top() - m.bottom());
  if (!room.isEmpty() && (w->width() > room.width() || w->height() > room.height()))
    w->resize(w->size().boundedTo(room));
  const int fw = w->width() + m.left() + m.right(), fh = w->height() + m.top() + m.bottom();
  const QPoint corner(std::max(s.left(), std::min(at.x(), s.left() + s.width() - fw)),
                      std::max(s.top(), std::min(at.y(), s.top() + s.height() - fh)));
  if (!w->testAttribute(Qt::WA_WState_Created)) return w->move(corner);  // the window manager places the frame
  // A made window's inside goes inside the frame it has or is to get: the frame the window
  // manager tells, else Qt's (when it lies around the window), else the allowance. Qt moves
  // the inside by its own idea of the frame, which lags behind the manager on a busy machine
  // (none yet, or one caught half made), so that idea is taken back out.
  const QRect told = frame_geometry(w), inside = w->geometry();
  const QPoint border = told != inside ? inside.topLeft() - told.topLeft() : framed ? QPoint(m.left(), m.top()) : QPoint();
  const QPoint qt_border = inside.topLeft() - w->frameGeometry().topLeft();
  w->move(corner + border - qt_border);
}

void Backend::Impl::centre_over(QWidget* w, QWidget* parent) {
  const QRect area = parent && parent->isVisible() ? frame_geometry(parent) : available_screen(parent ? parent : w);
  const QMargins m = frame_margins();
  const int fw = w->width() + m.left() + m.right(), fh = w->height() + m.top() + m.bottom();
  keep_on_screen(w, QPoint(area.left() + (area.width() - fw) / 2, area.top() + (area.height() - fh) / 2));
}

QPoint Backend::Impl::next_child_place() const {
  int open = 0;  // the child windows shown: every window but the main one, dialogs and menus
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w != main && w->isVisible() && !qobject_cast<const QDialog*>(w) && !qobject_cast<const QMenu*>(w)) ++open;
  const QPoint corner = main && main->isVisible() ? frame_geometry(main).topLeft() : available_screen(main).topLeft();
  return corner + QPoint(40 + 30 * (open % 8), 60 + 30 * (open % 8));
}

int32_t Backend::Impl::new_window_number() {
  // Numbers are never given twice: a program that still holds the number of a window that
  // closed never takes a newer window's message for that one's. The frames of windows gone
  // are forgotten here.
  for (auto it = numbered.begin(); it != numbered.end();) it = it->second ? std::next(it) : numbered.erase(it);
  while (b.resources().dialogs.count(next_window) || dialogs.count(next_window)) ++next_window;
  return next_window++;
}

QWidget* Backend::Impl::numbered_window(int32_t number) const {
  auto it = numbered.find(number);
  return it == numbered.end() ? nullptr : it->second.data();
}

void Backend::Impl::show_child_window(QWidget* w, QPoint at) {
  keep_on_screen(w, at);
  if (main) {
    w->winId();
    main->winId();
    if (QWindow* h = w->windowHandle()) h->setTransientParent(main->windowHandle());
  }
  w->show();
  activate(w);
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
  prepare_window_start();  // refuses a start without room, before Qt or fontconfig is started
  if (argc > 0 && argv) {
    impl_->argc = argc;
    impl_->app = std::make_unique<QApplication>(impl_->argc, argv);
  } else {
    impl_->app = std::make_unique<QApplication>(impl_->argc, impl_->argv);
  }
  window_started();
  // The windows still open when the program ends go with its connection to the display (in
  // this process only: a forked child that exits shares the connection and waits for nothing).
  static const pid_t starter = getpid();
  std::atexit([] {
    if (getpid() == starter) wait_for_window_manager();
  });
  install_paste_guard(impl_->app.get());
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

void Backend::take_environment_script() {
  if (const char* log = std::getenv("KIT_LOG"); log && *log) log_.mirror_to(log);
  const char* script = std::getenv("KIT_SCRIPT");
  if (!script || !*script) return;
  // Read whole, so that a folder (which opens but gives no bytes) is refused as well.
  std::string text;
  if (const fio::Status st = fio::read_file(script, text); !st.ok()) {
    // A misuse of the kit (status 3) said in one line with the system's reason, on standard
    // error wherever the stop is caught (in the program's run, or by its entry when the kit
    // starts before the run).
    throw fio::ProgramStop(std::string("the script file ") + script + " (KIT_SCRIPT) cannot be read: " +
                               fio::failure_reason(st),
                           3);
  }
  set_script(text);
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

// The program that asked to end (may_end) waits for messages again: it goes on after all, and
// the texts given up for its end are kept.
void Backend::end_called_off() {
  if (!impl_->end_asked) return;
  impl_->end_asked = false;
  release_held_discards(*impl_);
}

Message Backend::wait() {
  end_called_off();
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

bool Backend::peek_pass(Message& m) {
  end_called_off();
  if (peek(m)) {
    passed_before_step_ = false;
    return true;
  }
  if (!scripted_) return false;
  if (!passed_before_step_) {
    passed_before_step_ = true;
    return false;
  }
  if (script_.done()) usage_error("test script exhausted while the program polls for a message");
  if (script_.steps[script_.next].verb == "wait") {
    ++script_.next;  // one more pass that finds nothing; the next step follows it
    return false;
  }
  passed_before_step_ = false;
  play_step();
  return peek(m);
}

bool Backend::wait_for(int32_t ms, Message& m) {
  end_called_off();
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

void Backend::centre_dialog_on_screen(int32_t id) { impl_->loaded(id).screen_centre = true; }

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
  if (ld.shown == 0) {
    if (!ld.state->res().fixed) impl_->fit_to_content(ld.window);
    const int title = whole_title_width(ld.window);
    if (ld.window->width() < title) ld.window->resize(title, ld.window->height());
    // Centred over the window it belongs to (or on the screen, when the program asked for
    // that), unless the program placed it.
    // Over its window once the window manager has framed and placed that (a window shown just
    // before, at start-up, is not there yet on a busy machine).
    QWidget* owner = ld.screen_centre ? nullptr : impl_->top_window(id);
    if (ld.placed) impl_->keep_on_screen(ld.window, ld.window->pos());
    else {
      if (owner && owner->isVisible()) impl_->wait_until_managed(owner);
      impl_->centre_over(ld.window, owner);
    }
  } else {
    // Back where its frame stood when it was hidden.
    impl_->keep_on_screen(ld.window, ld.hidden_at.value_or(ld.window->pos()));
  }
  ld.window->show();
  if (ld.shown != 0 && ld.hidden_at) {
    // The window manager, letting the hidden window go, may put its inside where its frame
    // stood, and tell Qt so only after the move above (which then changed nothing): the
    // window came back a title bar higher. Once framed again it is put back where it was.
    impl_->wait_until_managed(ld.window);
    if (ld.window->isVisible() && frame_geometry(ld.window).topLeft() != *ld.hidden_at)
      impl_->keep_on_screen(ld.window, *ld.hidden_at);
  }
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
  if (ld.own_window && ld.window->isVisible()) {
    ld.hidden_at = frame_geometry(ld.window).topLeft();
    ld.window->hide();
  }
  ld.visible = false;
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
    if (w->testAttribute(Qt::WA_WState_Created)) wait_for_window_manager();
    w->hide();
    delete w;
  }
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

// Steps that only look (a picture, the windows' places) are played wherever they stand, also
// where a box or a waiting window takes the next step.
void Backend::play_looking_steps() {
  while (next_step_is("shot") || next_step_is("windows") || next_step_is("screen")) play_step();
}

const ScriptStep& Backend::take_answer(const std::string& what) {
  play_looking_steps();
  return next_answer(script_, what);
}
const ScriptStep& Backend::take_step(const std::string& verb, const std::string& what) {
  play_looking_steps();
  return next_answer(script_, what, verb);
}

bool Backend::headless() const { return !scripted_ && nominal_screen(); }

std::string unattended_box_text(const std::string& title, const std::string& text) {
  auto trimmed = [](const std::string& t) {
    const std::size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  };
  // A box breaks its lines with a carriage return, which a terminal would write over.
  std::string out = trimmed(title) + " " + trimmed(text);
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i] == '\r') {
      if (i + 1 < out.size() && out[i + 1] == '\n') out.erase(i, 1);
      else out[i] = '\n';
    }
  return out;
}

int32_t Backend::message_box(int32_t buttons, int32_t icon, int32_t default_button, const std::string& text,
                             const std::string& title) {
  log_.add("box", title + " | " + text);
  if (scripted_) return take_answer("the box \"" + title + "\"").int_arg(0);
  if (headless()) throw fio::ProgramStop(unattended_box_text(title, text), 1);
  // The lines written to the panes before the box are shown while it stands: they often say
  // why it is shown, and a stopping box ends the program when it is answered.
  impl_->flush_panes();
  QMessageBox::StandardButtons set = QMessageBox::Ok;
  switch (buttons) {
    case box::ok_cancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case box::retry_cancel: set = QMessageBox::Retry | QMessageBox::Cancel; break;
    case box::yes_no: set = QMessageBox::Yes | QMessageBox::No; break;
    case box::yes_no_cancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    default: break;
  }
  const QMessageBox::Icon qicon = icon == box::icon_stop          ? QMessageBox::Critical
                                  : icon == box::icon_question    ? QMessageBox::Question
                                  : icon == box::icon_exclamation ? QMessageBox::Warning
                                  : icon == box::icon_none        ? QMessageBox::NoIcon
                                                                  : QMessageBox::Information;
  QWidget* parent = impl_->top_window(0);
  QMessageBox mb(qicon, qs(title), qs(text), set, parent);
  // A short text would leave "Stop/Warning Box" cut to "Stop... Box".
  fit_box_to_title(mb);
  (void)default_button;
  impl_->centre_when_shown(&mb, parent);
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
    const ScriptStep& st = take_answer("the file dialog \"" + title + "\"");
    if (st.int_arg(0) != 1) return false;
    return chosen(st.text_arg(1));
  }
  // Headless, a file dialog would wait for ever, as a box would: the run ends naming it.
  if (headless()) throw fio::ProgramStop("no one can answer the file dialog \"" + title + "\" here", 1);
  // A starting name "dir/*.pcr" opens in dir; a pattern is no name to propose.
  auto [dir, start] = os::split_start_name(name);
  if (start.find_first_of("*?") != std::string::npos) start.clear();
  QFileDialog chooser(nullptr, qs(title), chooser_start(dir, start), qs(os::chooser_filter(filter)));
  if (flags & file_flags::directory) {
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
  } else if (flags & file_flags::save) {
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setOption(QFileDialog::DontConfirmOverwrite, !(flags & file_flags::prompt_on_overwrite));
  } else {
    chooser.setFileMode(QFileDialog::ExistingFile);
  }
  const QStringList names = run_file_chooser(chooser);
  const QString got = names.isEmpty() ? QString() : names.first();
  if (got.isEmpty()) return false;
  return chosen(ss(got));
}

namespace {

// The chooser's list of files (Name, Size, Type, Date Modified): Qt sizes the last three for
// texts of its own without the cells' margins, and "109 bytes", "plain text document" and
// "1 Jan 2027 18:31:23" came out cut. Each column is widened to its widest text, margins
// included: sizes and dates to the widest they can be, types to those of the files listed,
// as the chooser learns them; and the chooser grows to show them all.
class ChooserColumns : public QObject {
 public:
  explicit ChooserColumns(QTreeView* tree) : QObject(tree), tree_(tree) {
    const QFontMetrics fm(tree->font());
    margins_ = 4 * tree->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, tree) + fm.horizontalAdvance("  ");
    int size = 0;
    for (const char* widest : {"1023 bytes", "1023.99 KiB", "1023.99 MiB", "1023.99 GiB", "1023.99 TiB"})
      size = std::max(size, fm.horizontalAdvance(QString::fromLatin1(widest)));
    widen(1, size);
    // A date in the list's own form, on each month's 28th at 23:59:59: the widest day and time.
    int date = 0;
    for (int month = 1; month <= 12; ++month)
      date = std::max(date, fm.horizontalAdvance(QLocale::system().toString(
                                QDateTime(QDate(2027, month, 28), QTime(23, 59, 59)), QLocale::ShortFormat)));
    widen(3, date);
    QAbstractItemModel* model = tree->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &ChooserColumns::later);
    connect(model, &QAbstractItemModel::dataChanged, this, &ChooserColumns::later);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ChooserColumns::later);
    later();  // once the chooser is shown
  }

 private:
  void widen(int column, int text) {
    QHeaderView* header = tree_->header();
    if (column < header->count() && header->sectionSize(column) < text + margins_) {
      header->resizeSection(column, text + margins_);
      widened_ = true;
    }
  }
  // The chooser grows, within the screen and about its centre, until its list shows every
  // column whole.
  void fit_window() {
    QWidget* w = tree_->window();
    const int extra = tree_->header()->length() - tree_->viewport()->width();
    if (!w->isVisible() || extra <= 0) return;
    const QRect avail = w->screen()->availableGeometry();
    const QRect frame = w->frameGeometry();
    const int edges = frame.width() - w->width();
    const int width = std::min(w->width() + extra, avail.width() - edges);
    if (width <= w->width()) return;
    const int x = std::clamp(frame.x() - (width - w->width()) / 2, avail.left(), avail.right() + 1 - width - edges);
    w->resize(width, w->height());
    w->move(x, frame.y());
  }
  // The model tells of new files and of their types one by one: the column is fitted once
  // they have come.
  void later() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      fit_types();
      if (std::exchange(widened_, false) || !shown_) fit_window();
      shown_ = shown_ || tree_->window()->isVisible();
    });
  }
  void fit_types() {
    const QAbstractItemModel* model = tree_->model();
    const QModelIndex root = tree_->rootIndex();
    const QFontMetrics fm(tree_->font());
    int widest = 0;
    for (int r = 0; r < model->rowCount(root); ++r)
      widest = std::max(widest, fm.horizontalAdvance(model->index(r, 2, root).data().toString()));
    widen(2, widest);
  }
  QTreeView* tree_;
  int margins_ = 0;
  bool pending_ = false;
  bool widened_ = false;  // a column grew since the chooser last grew
  bool shown_ = false;
};

}  // namespace

int whole_title_width(const QWidget* w) {
  QFont bold = w->font();
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(w->windowTitle()) * 11 / 10 + 100;
}

namespace {
// A message box fixes its own size from its text and buttons as it is shown and again at each
// new layout, and never makes itself wider than a part of the screen (1,000 pixels on a screen
// of 1,600): a title wider than that was cut by the window manager. Each of those events is
// let through to the box first; then the box is made as wide as its whole title, up to the
// width of the screen's free area less the frame's edges, before the window manager sees it.
class BoxTitleWidth : public QObject {
 public:
  explicit BoxTitleWidth(QMessageBox& box) : QObject(&box), box_(box) { box.installEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != &box_ || (e->type() != QEvent::Show && e->type() != QEvent::LayoutRequest) || inside_) return false;
    inside_ = true;
    QCoreApplication::sendEvent(&box_, e);  // the box's own sizing
    inside_ = false;
    // The width is found as the box is shown, and kept at each new layout: its frame, first
    // seen once it is shown, would otherwise make it grow after it was placed.
    if (e->type() == QEvent::Show) {
      const QMargins edges = seen_frame_margins(nullptr);
      const int room = available_screen(&box_).width() - edges.left() - edges.right();
      wanted_ = std::min(whole_title_width(&box_), room);
    }
    if (box_.width() < wanted_) box_.setFixedWidth(wanted_);
    return true;
  }

 private:
  QMessageBox& box_;
  bool inside_ = false;
  int wanted_ = 0;
};
}  // namespace

void fit_box_to_title(QMessageBox& mb) { new BoxTitleWidth(mb); }

QString chooser_start(const std::string& folder, const std::string& proposed) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  if (ec) return qs(fs::path(folder).append(proposed).string());  // Qt's own choice: nothing better is known
  // An absolute part replaces what stands before it.
  const fs::path start = (here / fs::path(folder) / fs::path(proposed)).lexically_normal();
  fs::path dir = proposed.empty() ? start : start.parent_path();
  const fs::path name = proposed.empty() ? fs::path() : start.filename();
  if (!fs::is_directory(dir, ec)) dir = here;
  return qs((name.empty() ? dir : dir / name).string());
}

QStringList run_file_chooser(QFileDialog& chooser) {
  if (auto* tree = chooser.findChild<QTreeView*>("treeView")) new ChooserColumns(tree);
  if (chooser.exec() != QDialog::Accepted) return {};
  return chooser.selectedFiles();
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

Backend::PrintResult Backend::print_text_file(const std::string& path) {
  if (!os::file_exists(path)) return PrintResult::NoFile;
  std::string spooler;
  for (const char* name : print_spoolers)
    if (!fio::find_program(name).empty()) {
      spooler = name;
      break;
    }
  if (spooler.empty()) return PrintResult::NoSpooler;
  // The spooler takes the file as one argument: no shell sees its name.
  os::CommandFlags flags;
  flags.wait = true;
  flags.empty_input = true;
  int32_t status = 0;
  const bool sent = os::run_command(std::vector<std::string>{spooler, path}, flags, &status, [this] { pump(); }) ==
                        os::command_ok &&
                    status == 0;
  return sent ? PrintResult::Printed : PrintResult::SpoolerFailed;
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
  wait_for_window_manager();
  std::vector<int32_t> ids;
  for (auto& [id, ld] : impl_->dialogs)
    if (ld.own_window) ids.push_back(id);
  for (int32_t id : ids)
    if (impl_->dialogs.count(id)) unload_dialog(id);
  impl_->dialogs.clear();
  for (auto& [h, t] : impl_->children) delete t->window();
  impl_->children.clear();
  impl_->children_closed.clear();
  close_gl_windows(*impl_);
  close_drawing_windows(*impl_);
  impl_->next_window = 1;
  impl_->numbered.clear();
  for (auto& [n, t] : impl_->timers) delete t;
  impl_->timers.clear();
  close_main_window();
  pump();
  // The windows their users closed are gone too.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  queue_.reset();
  log_.clear();
  script_ = Script{};
  scripted_ = false;
}

}  // namespace kit::qt
