// Waiting for the window system. A window shown is not at once where a person sees it: the X
// server maps it, the window manager (in its own time, late on a busy machine) frames it,
// places it and tells its frame, and the program paints it. Whatever reads a window's place or
// takes a picture of the screen waits until all of that has happened, up to a deadline long
// enough for a loaded machine, and never for a fixed time.
#include "kit/qt/backend_impl.h"
#include "kit/qt/x_display.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <vector>

#ifdef KIT_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace kit::qt {

namespace {

bool nominal_platform() {
  const QString p = QGuiApplication::platformName();
  return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

#ifdef KIT_HAVE_XCB
// The window a property of `window` names (XCB_NONE when it names none).
xcb_window_t window_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom) {
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
  xcb_window_t named = XCB_NONE;
  if (r && r->type == XCB_ATOM_WINDOW && r->format == 32 && xcb_get_property_value_length(r) >= 4)
    named = *static_cast<xcb_window_t*>(xcb_get_property_value(r));
  std::free(r);
  return named;
}

}  // namespace

xcb_connection_t* x_connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t x_atom(xcb_connection_t* c, const char* name, bool only_if_exists) {
  xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, only_if_exists ? 1 : 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = a ? a->atom : XCB_NONE;
  std::free(a);
  return atom;
}

bool window_manager_on_display() {
  xcb_connection_t* c = x_connection();
  if (!c) return false;
  const xcb_atom_t check = x_atom(c, "_NET_SUPPORTING_WM_CHECK", true);
  if (check == XCB_NONE) return false;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
    const xcb_window_t wm = window_property(c, it.data->root, check);
    if (wm != XCB_NONE && window_property(c, wm, check) == wm) return true;
  }
  return false;
}

namespace {

// The frame's borders the window manager gave the window, as it tells them on the window
// (left, top, right, bottom); null when it told none.
QMargins told_frame_extents(const QWidget* w) {
  xcb_connection_t* c = x_connection();
  if (!c || !w->testAttribute(Qt::WA_WState_Created)) return {};
  // An atom lives as long as the server (the one connection keeps its server); it exists
  // once a window manager that tells frames has started.
  static xcb_atom_t extents = XCB_NONE;
  if (extents == XCB_NONE) extents = x_atom(c, "_NET_FRAME_EXTENTS", true);
  if (extents == XCB_NONE) return {};
  const auto window = static_cast<xcb_window_t>(w->internalWinId());
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
  QMargins m;
  if (r && r->type == XCB_ATOM_CARDINAL && r->format == 32 && xcb_get_property_value_length(r) >= 16) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));  // left, right, top, bottom
    m = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
  }
  std::free(r);
  return m;
}

// Whether the X server holds the window where Qt has it, mapped, inside the frame the window
// manager told for it (the window's ancestor below the root). Qt learns of a move, a resize
// or the frame a window is put in from events that come late on a busy machine, and may take
// a place while the manager is still putting the window in its frame (a frame of 1 pixel
// beside the screen); a place read then is none a person sees.
bool server_agrees(const QWidget* w, const QRect& frame, const QRect& inside) {
  xcb_connection_t* c = x_connection();
  if (!c || !w->windowHandle() || w->windowHandle()->devicePixelRatio() != 1.0) return true;
  const auto window = static_cast<xcb_window_t>(w->internalWinId());
  xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(a);
  xcb_get_geometry_reply_t* g = viewable ? xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr) : nullptr;
  if (!g) return false;
  const xcb_window_t root = g->root;
  xcb_translate_coordinates_reply_t* t =
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
  const bool same = t && QRect(t->dst_x, t->dst_y, g->width, g->height) == inside;
  std::free(t);
  std::free(g);
  if (!same || frame == inside) return same;
  // The frame told: the window's ancestor below the root stands there.
  xcb_window_t top = window;
  for (int depth = 0; depth < 16; ++depth) {
    xcb_query_tree_reply_t* q = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
    const xcb_window_t parent = q ? q->parent : XCB_NONE;
    std::free(q);
    if (parent == XCB_NONE) return false;
    if (parent == root) break;
    top = parent;
  }
  if (top == window) return false;  // not in a frame yet
  xcb_get_geometry_reply_t* f = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
  const bool framed = f && QRect(f->x, f->y, f->width + 2 * f->border_width, f->height + 2 * f->border_width) == frame;
  std::free(f);
  return framed;
}
#endif

}  // namespace

QRect frame_geometry(const QWidget* w) {
  const QRect frame = w->frameGeometry(), inside = w->geometry();
#ifdef KIT_HAVE_XCB
  if (w->isWindow() && w->isVisible())
    if (const QMargins m = told_frame_extents(w); !m.isNull()) return inside.marginsAdded(m);
#endif
  // Qt measures the frame from the window tree, which may catch the frame window while the
  // window manager is still making it (1 x 1 pixels, not around the window yet): no frame.
  return frame.contains(inside) ? frame : inside;
}

namespace {

// Whether windows get frames here. Without a look at the display, a window seen in a frame
// shows that they do.
bool windows_get_frames() {
#ifdef KIT_HAVE_XCB
  if (QGuiApplication::platformName() == QLatin1String("xcb")) return window_manager_on_display();
#endif
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->isVisible() && frame_geometry(t) != t->geometry()) return true;
  return false;
}

// The windows a person sees as windows: shown, neither a menu nor a tip. A minimised one
// is not on the screen and is not waited for.
bool settling_window(const QWidget* w) {
  if (!w->isWindow() || !w->isVisible() || qobject_cast<const QMenu*>(w)) return false;
  const Qt::WindowType type = w->windowType();
  return type != Qt::ToolTip && type != Qt::Popup && !(w->windowState() & Qt::WindowMinimized);
}

struct WindowLook {
  const QWidget* window;
  bool ready;  // on the screen, and in its frame where windows get frames
  QRect frame, inside;
  bool operator==(const WindowLook&) const = default;
};

std::vector<WindowLook> look_at(QWidget* only, bool frames) {
  std::vector<WindowLook> seen;
  const auto look = [&](QWidget* w) {
    if (!settling_window(w)) return;
    const QRect frame = frame_geometry(w), inside = w->geometry();
    const bool exposed = w->windowHandle() && w->windowHandle()->isExposed();
    // A window framed by a manager shows its borders; one that stays without (full screen)
    // counts as framed once it is on the screen.
    const bool framed = !frames || frame != inside || (w->windowState() & Qt::WindowFullScreen) ||
                        w->windowFlags().testFlag(Qt::FramelessWindowHint);
    bool agrees = true;
#ifdef KIT_HAVE_XCB
    agrees = !exposed || server_agrees(w, frame, inside);
#endif
    seen.push_back({w, exposed && framed && !inside.isEmpty() && agrees, frame, inside});
  };
  if (only) look(only);
  else
    for (QWidget* w : QApplication::topLevelWidgets()) look(w);
  return seen;
}

// Takes the events that come within `ms`, returning early once some came and were taken.
void take_events_for(int ms, QEventLoop::ProcessEventsFlags flags) {
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(ms);
  QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents(flags);
}

// A wait taken inside an event handler (a box being placed, a look at the screen) takes the
// events of the loop that called the handler, and with them that loop's wake-up: a loop told
// to end meanwhile (a box answered while it was placed) would sleep on until some later event
// came, half a minute and more on a quiet screen. The loop is woken again as the wait ends,
// so that it sees it is to end; a loop that goes on only looks once more.
struct WakeCallingLoop {
  WakeCallingLoop() = default;
  WakeCallingLoop(const WakeCallingLoop&) = delete;
  WakeCallingLoop& operator=(const WakeCallingLoop&) = delete;
  ~WakeCallingLoop() {
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) d->wakeUp();
  }
};

}  // namespace

bool settle_windows(const SettleOptions& o) {
  const WakeCallingLoop wake;
  const QEventLoop::ProcessEventsFlags flags =
      o.user_input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
  if (nominal_platform()) {
    // Nothing waits outside the process: the events already queued (placements, paints).
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(flags);
    return true;
  }
  QElapsedTimer t;
  t.start();
  const bool frames = windows_get_frames();
  std::vector<WindowLook> last;
  QImage last_picture;
  bool have_last = false;
  while (t.elapsed() < o.deadline_ms) {
    take_events_for(40, flags);
    std::vector<WindowLook> now = look_at(o.only, frames);
    bool ready = true;
    for (const WindowLook& w : now) ready = ready && w.ready;
    if (!ready) {
      have_last = false;
      continue;
    }
    // The same places in two reads with the window system's events between them; for a
    // picture, the same pixels on the screen in two grabs as well (all painted).
    QImage picture;
    if (o.pictures)
      if (QScreen* s = QGuiApplication::primaryScreen()) picture = s->grabWindow(0).toImage();
    const bool same = have_last && now == last && (!o.pictures || picture == last_picture);
    if (same) return true;
    last = std::move(now);
    last_picture = std::move(picture);
    have_last = true;
  }
  return false;
}

#ifdef KIT_HAVE_XCB
namespace {

// Whether the window manager says it answers `request` (the root's _NET_SUPPORTED lists it).
bool manager_supports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t request) {
  const xcb_atom_t supported = x_atom(c, "_NET_SUPPORTED", true);
  if (supported == XCB_NONE || request == XCB_NONE) return false;
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
  bool found = false;
  if (r && r->type == XCB_ATOM_ATOM && r->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    const int n = xcb_get_property_value_length(r) / 4;
    for (int i = 0; i < n && !found; ++i) found = atoms[i] == request;
  }
  std::free(r);
  return found;
}

bool has_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom) {
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, XCB_ATOM_ANY, 0, 0), nullptr);
  const bool has = r && r->type != XCB_NONE;
  std::free(r);
  return has;
}

}  // namespace
#endif

void wait_for_window_manager() {
#ifdef KIT_HAVE_XCB
  xcb_connection_t* c = x_connection();
  if (!c || !window_manager_on_display()) return;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t request = x_atom(c, "_NET_REQUEST_FRAME_EXTENTS", true);
  if (!manager_supports(c, root, request)) return;
  const xcb_atom_t extents = x_atom(c, "_NET_FRAME_EXTENTS", false);
  // The manager answers a request for the frame a window it does not manage would get by
  // putting that frame on it, and it takes what the server tells it in turn: once the answer
  // is there, every window this program asked to show before has been taken or let go.
  const xcb_window_t probe = xcb_generate_id(c);
  xcb_create_window(c, 0, probe, root, -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                    nullptr);
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = probe;
  m.type = request;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&m));
  xcb_flush(c);
  // Only the server is asked meanwhile: no event of the program is taken while it ends a window.
  QElapsedTimer t;
  t.start();
  while (!has_property(c, probe, extents) && t.elapsed() < SettleOptions{}.deadline_ms) QThread::msleep(5);
  xcb_destroy_window(c, probe);
  xcb_flush(c);
#endif
}

bool wait_until(const std::function<bool()>& done, int deadline_ms) {
  const WakeCallingLoop wake;
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() >= deadline_ms) return false;
    take_events_for(40, QEventLoop::AllEvents);
  }
  return true;
}

}  // namespace kit::qt
