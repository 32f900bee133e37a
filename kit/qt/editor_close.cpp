// The user's close of an editor window, and the script's close of a text window through the
// window manager.
#include "kit/qt/editor_close.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include "kit/qt/x_display.h"

namespace kit::qt {

void forget_closed_editor(Backend::Impl& impl, int32_t handle, const std::string& title) {
  auto it = impl.children.find(handle);
  if (it == impl.children.end()) return;
  QWidget* window = it->second->window();
  impl.children.erase(it);
  impl.children_closed.insert(handle);
  impl.b.log().add("window", "close " + title);
  window->hide();
  window->deleteLater();  // its close event is still being handled
}

void forget_kept_editor(Backend::Impl& impl, int32_t handle, const std::string& title) {
  forget_closed_editor(impl, handle, title);
  impl.children_closed.erase(handle);
}

#ifdef KIT_HAVE_XCB
bool send_frame_close(QWidget* w) {
  xcb_connection_t* c = x_connection();
  if (!c) return false;
  const auto window = static_cast<xcb_window_t>(w->winId());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = window;
  if (window_manager_on_display()) {
    ev.type = x_atom(c, "_NET_CLOSE_WINDOW", false);
    ev.data.data32[0] = XCB_CURRENT_TIME;
    ev.data.data32[1] = 2;  // asked by a pager, as a person's click
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
  } else {
    ev.type = x_atom(c, "WM_PROTOCOLS", false);
    ev.data.data32[0] = x_atom(c, "WM_DELETE_WINDOW", false);
    ev.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
  }
  xcb_flush(c);
  return true;
}
#else
bool send_frame_close(QWidget*) { return false; }
#endif

namespace {

// Notes when its window has taken a close.
class CloseSeen : public QObject {
 public:
  explicit CloseSeen(QWidget* w) : QObject(w) { w->installEventFilter(this); }
  bool seen = false;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Close) seen = true;
    return false;
  }
};

}  // namespace

bool frame_close_step(Backend::Impl& impl, const ScriptStep& st) {
  if (st.verb != "frame-close") return false;
  const int32_t number = st.int_arg(0);
  QPointer<QWidget> window = number == 0 ? static_cast<QWidget*>(impl.main) : impl.numbered_window(number);
  if (!window) step_fault(st, number == 0 ? std::string("the main window is not open") : "no child window " + st.args[0]);
  auto* close = new CloseSeen(window);
  if (!send_frame_close(window)) {
    window->close();  // no window system to ask: the close it would deliver
    if (window) delete close;
    return true;
  }
  // The window system's answer comes with the events: taken until the close arrived (the
  // window may go with it), within a deadline long enough for a loaded machine.
  QElapsedTimer waited;
  waited.start();
  QTimer tick;  // wakes the wait to look at the deadline
  tick.start(100);
  QPointer<CloseSeen> watch = close;
  while (window && watch && !watch->seen) {
    if (waited.elapsed() > 30000) step_fault(st, "window " + st.args[0] + " was not closed by the window system");
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (watch) delete watch;
  return true;
}

}  // namespace kit::qt
