// GL windows and off-screen GL pictures of 3-D models. A GL window draws its retained copy of
// a model with the kit's GL renderer inside a QOpenGLWidget; where the platform offers no
// OpenGL (the offscreen platform), it shows the model's projected drawing list instead and no
// GL call is made at all, since a QOpenGLWidget touched there brings the program down.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPainterPath>
#include <QFontMetricsF>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <map>

#include "kit/core/dialog_model.h"
#include "kit/core/model3d.h"
#include "kit/gl/gl_api.h"
#include "kit/gl/renderer.h"
#include "kit/qt/backend.h"
#include "kit/qt/backend_impl.h"
#include "kit/qt/painter.h"
#include "kit/qt/windows.h"
#include "kit/qt/window_start.h"

namespace kit::qt {

namespace {

QSurfaceFormat gl_format() {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setVersion(2, 1);
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setDepthBufferSize(24);
  f.setSamples(0);
  return f;
}

// Whether a GL context can be made here; asked once. The offscreen and minimal platforms
// draw widgets without any OpenGL, even where a display would give a context. Under an
// address-space limit too small for GL no context is tried: GL's drivers, short of memory,
// end the program instead of failing.
bool gl_contexts() {
  static const bool ok = [] {
    if (!room_for_gl()) return false;
    QOpenGLContext c;
    c.setFormat(gl_format());
    return c.create();
  }();
  return ok;
}

bool gl_widgets() {
  const QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal") && gl_contexts();
}

// Glyph outlines of one pinned font from Qt's font engine, in em units, kept once made.
class QtOutlineFont : public m3d::OutlineFont {
 public:
  explicit QtOutlineFont(const char* family) : font_(QString::fromLatin1(family)) { font_.setPixelSize(em); }
  const m3d::Glyph& glyph(char32_t c) const override {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    const QString text = QString::fromUcs4(&c, 1);
    QPainterPath path;
    path.addText(0, 0, font_, text);
    m3d::Glyph g;
    g.advance = QFontMetricsF(font_).horizontalAdvance(text) / em;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
      std::vector<gfx::Pt> contour;
      for (const QPointF& p : poly) contour.push_back({p.x() / em, -p.y() / em});  // y up
      if (contour.size() > 1 && contour.front() == contour.back()) contour.pop_back();
      if (contour.size() > 2) g.contours.push_back(std::move(contour));
    }
    return glyphs_.emplace(c, std::move(g)).first->second;
  }

 private:
  static constexpr int em = 256;
  QFont font_;
  mutable std::map<char32_t, m3d::Glyph> glyphs_;
};

void post_mouse(Backend& b, MsgKind kind, int32_t win, QMouseEvent* e, int32_t code) {
  b.queue().post(mouse_message(kind, win, e, code));
}

// The GL surface: paints the window's model with the kit's renderer.
class GlSurface : public QOpenGLWidget {
 public:
  GlSurface(Backend& b, int32_t handle, const m3d::Model& model) : b_(b), handle_(handle), model_(model) {
    setFormat(gl_format());
    setMouseTracking(true);
  }
  void paintGL() override {
    const qreal dpr = devicePixelRatioF();
    gl::draw(model_, static_cast<int32_t>(width() * dpr), static_cast<int32_t>(height() * dpr), &b_.outline_font());
  }
  void mousePressEvent(QMouseEvent* e) override { post_mouse(b_, MsgKind::MouseButDown, handle_, e, button_code(e->button())); }
  void mouseReleaseEvent(QMouseEvent* e) override { post_mouse(b_, MsgKind::MouseButUp, handle_, e, button_code(e->button())); }
  void mouseMoveEvent(QMouseEvent* e) override { post_mouse(b_, MsgKind::MouseMove, handle_, e, 0); }
  void wheelEvent(QWheelEvent* e) override { b_.queue().post(wheel_message(handle_, e)); }

 private:
  Backend& b_;
  int32_t handle_;
  const m3d::Model& model_;
};

// Without GL: the projected picture of the model, made again when the model or size changes.
class ProjectedView : public QWidget {
 public:
  ProjectedView(Backend& b, int32_t handle, const m3d::Model& model) : b_(b), handle_(handle), model_(model) {
    setMouseTracking(true);
  }
  void redraw() {
    const int w = std::max(1, width()), h = std::max(1, height());
    replay(m3d::project(model_, w, h, &b_.outline_font()), picture, w, h);
    update();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, picture);
  }
  void resizeEvent(QResizeEvent*) override { redraw(); }
  void mousePressEvent(QMouseEvent* e) override { post_mouse(b_, MsgKind::MouseButDown, handle_, e, button_code(e->button())); }
  void mouseReleaseEvent(QMouseEvent* e) override { post_mouse(b_, MsgKind::MouseButUp, handle_, e, button_code(e->button())); }
  void mouseMoveEvent(QMouseEvent* e) override { post_mouse(b_, MsgKind::MouseMove, handle_, e, 0); }
  void wheelEvent(QWheelEvent* e) override { b_.queue().post(wheel_message(handle_, e)); }
  QImage picture;

 private:
  Backend& b_;
  int32_t handle_;
  const m3d::Model& model_;
};

}  // namespace

// A child window around either surface; a close request is a message, never a close. An
// embedded one is the drawing area of a drawing child window (menu, toolbars, status bar):
// that frame posts the exposes and close requests, this widget only the resizes.
class GlWindow : public QWidget {
 public:
  GlWindow(Backend& b, int32_t handle, bool use_gl, bool embedded = false)
      : embedded(embedded), b_(b), handle_(handle) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (use_gl)
      gl_ = new GlSurface(b, handle, model);
    else
      view_ = new ProjectedView(b, handle, model);
    layout->addWidget(surface());
  }
  QWidget* surface() const { return gl_ ? static_cast<QWidget*>(gl_) : view_; }
  void show_model(const m3d::Model& m, bool now) {
    model = m;
    if (gl_) {
      gl_->update();
      if (now) gl_->repaint();
    } else {
      view_->redraw();
      if (now) view_->repaint();
    }
  }
  gfx::Rgba picture() {
    if (gl_) return picture_of(gl_->grabFramebuffer());
    return picture_of(view_->picture);
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    Message m;
    m.kind = MsgKind::CloseRequest;
    m.win = handle_;
    b_.queue().post(m);
  }
  void resizeEvent(QResizeEvent*) override {
    Message m;
    m.kind = MsgKind::Resize;
    m.win = handle_;
    m.x = surface()->width();
    m.y = surface()->height();
    b_.queue().post(m);
  }
  void showEvent(QShowEvent*) override {
    if (embedded) return;
    Message m;
    m.kind = MsgKind::Expose;
    m.win = handle_;
    b_.queue().post(m);
  }
  m3d::Model model;
  const bool embedded;

 private:
  Backend& b_;
  int32_t handle_;
  GlSurface* gl_ = nullptr;
  ProjectedView* view_ = nullptr;
};

namespace {
GlWindow* gl_window_of(const Backend::Impl& impl, int32_t handle) {
  auto it = impl.gl_windows.find(handle);
  if (it == impl.gl_windows.end()) usage_error("no GL window " + std::to_string(handle));
  return it->second;
}
}  // namespace

QWidget* gl_surface_widget(const Backend::Impl& impl, int32_t handle) { return gl_window_of(impl, handle)->surface(); }

bool Backend::gl_windows_available() { return gl_widgets(); }

namespace {
// Whether a new GL surface draws through GL; "gl unavailable" is logged the first time not.
bool new_surface_uses_gl(Backend::Impl& impl) {
  const bool use_gl = gl_widgets();
  if (!use_gl && !impl.gl_unavailable_logged) {
    impl.b.log().add("gl", "unavailable");
    impl.gl_unavailable_logged = true;
  }
  return use_gl;
}
}  // namespace

int32_t Backend::open_gl_window(const std::string& title, int32_t width, int32_t height) {
  const bool use_gl = new_surface_uses_gl(*impl_);
  const int32_t handle = impl_->new_window_number();
  auto* w = new GlWindow(*this, handle, use_gl);
  impl_->number_window(handle, w);
  w->setWindowTitle(QString::fromStdString(title));
  w->resize(width > 0 ? width : 800, height > 0 ? height : 600);
  const QPoint at = impl_->next_child_place();
  impl_->gl_windows[handle] = w;
  impl_->show_child_window(w, at);
  log_.add("window", "open " + title);
  return handle;
}

QWidget* make_gl_area(Backend::Impl& impl, int32_t handle) {
  auto* w = new GlWindow(impl.b, handle, new_surface_uses_gl(impl), true);
  impl.gl_windows[handle] = w;
  return w;
}

void forget_gl_area(Backend::Impl& impl, int32_t handle) { impl.gl_windows.erase(handle); }

void Backend::close_gl_window(int32_t handle) {
  GlWindow* w = gl_window_of(*impl_, handle);
  if (w->embedded) return win::close_drawing_window(handle);  // the frame goes, and the area with it
  log_.add("window", "close " + w->windowTitle().toStdString());
  impl_->gl_windows.erase(handle);
  delete w;
}

bool Backend::gl_window_open(int32_t handle) const { return impl_->gl_windows.count(handle) != 0; }

void Backend::gl_window_show(int32_t handle, const m3d::Model& model, bool now) {
  gl_window_of(*impl_, handle)->show_model(model, now);
}

std::pair<int32_t, int32_t> Backend::gl_window_size(int32_t handle) const {
  const QWidget* s = gl_window_of(*impl_, handle)->surface();
  return {s->width(), s->height()};
}

gfx::Rgba Backend::gl_window_picture(int32_t handle) { return gl_window_of(*impl_, handle)->picture(); }

const m3d::OutlineFont& Backend::outline_font(gfx::Typeface face) {
  if (font_override_) return *font_override_;
  static const QtOutlineFont sans("DejaVu Sans"), serif("DejaVu Serif"), mono("DejaVu Sans Mono");
  return face == gfx::Typeface::Serif ? serif : face == gfx::Typeface::Mono ? mono : sans;
}

namespace {

// The field: the last picture the program drew, over the window colour until the first one.
class GlFieldView : public QWidget {
 public:
  GlFieldView(Backend& b, int32_t dialog) : b_(b), dialog_(dialog) {
    setMouseTracking(true);
    setMinimumSize(320, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  QSize sizeHint() const override { return {640, 480}; }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (!picture.isNull()) p.drawImage(0, 0, picture);
  }
  void resizeEvent(QResizeEvent*) override {
    if (!reports_resizes) return;
    Message m;
    m.kind = MsgKind::Resize;
    m.win = dialog_;
    m.x = width();
    m.y = height();
    b_.queue().post(m);
  }
  void mousePressEvent(QMouseEvent* e) override { post_mouse(b_, MsgKind::MouseButDown, dialog_, e, button_code(e->button())); }
  void mouseReleaseEvent(QMouseEvent* e) override { post_mouse(b_, MsgKind::MouseButUp, dialog_, e, button_code(e->button())); }
  void mouseMoveEvent(QMouseEvent* e) override { post_mouse(b_, MsgKind::MouseMove, dialog_, e, 0); }
  void wheelEvent(QWheelEvent* e) override { b_.queue().post(wheel_message(dialog_, e)); }
  QImage picture;
  bool reports_resizes = false;  // from the program's first drawing into the field

 private:
  Backend& b_;
  int32_t dialog_;
};

GlFieldView* gl_field_of(const Backend::Impl& impl, int32_t dialog, int32_t field) {
  auto it = impl.dialogs.find(dialog);
  if (it == impl.dialogs.end()) usage_error("dialog " + std::to_string(dialog) + " is not loaded");
  auto w = it->second.widgets.find(field);
  auto* view = w == it->second.widgets.end() ? nullptr : dynamic_cast<GlFieldView*>(w->second);
  if (!view) usage_error("dialog " + std::to_string(dialog) + " has no GL field " + std::to_string(field));
  return view;
}

// The program's one GL context on an off-screen surface, with the framebuffer it draws into.
// Made once and kept for the whole run (the display lists live in it); never freed, since
// Qt's platform may be gone when static objects end.
struct ProgramGl {
  QOffscreenSurface* surface = nullptr;
  QOpenGLContext* context = nullptr;
  QOpenGLFramebufferObject* fbo = nullptr;
  bool failed = false;
};
ProgramGl& program_gl() {
  static ProgramGl* gl = new ProgramGl;
  return *gl;
}

}  // namespace

QWidget* gl_field_widget(const Backend::Impl& impl, int32_t dialog) {
  auto it = impl.dialogs.find(dialog);
  if (it == impl.dialogs.end()) return nullptr;
  for (const auto& [id, w] : it->second.widgets)
    if (auto* v = dynamic_cast<GlFieldView*>(w)) return v;
  return nullptr;
}

QWidget* make_gl_field(Backend::Impl& impl, int32_t dialog, const Control&) { return new GlFieldView(impl.b, dialog); }

bool Backend::gl_target_begin(int32_t width, int32_t height) {
  ProgramGl& gl = program_gl();
  if (gl.failed || !gl_contexts()) return false;
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (!gl.context) {
    gl.surface = new QOffscreenSurface;
    gl.surface->setFormat(gl_format());
    gl.surface->create();
    gl.context = new QOpenGLContext;
    gl.context->setFormat(gl_format());
    if (!gl.context->create()) {
      gl.failed = true;
      return false;
    }
    // The program's texts drawn through the real GL table (TextFont, Text) in the pinned fonts.
    gl::bind_text_outlines([this](int32_t family) { return &outline_font(gfx::typeface_of(family)); });
  }
  if (!gl.context->makeCurrent(gl.surface)) return false;
  if (!gl.fbo || gl.fbo->width() != width || gl.fbo->height() != height) {
    delete gl.fbo;
    QOpenGLFramebufferObjectFormat ff;
    ff.setAttachment(QOpenGLFramebufferObject::Depth);
    gl.fbo = new QOpenGLFramebufferObject(width, height, ff);
  }
  return gl.fbo->isValid() && gl.fbo->bind();
}

gfx::Rgba Backend::gl_target_read() {
  ProgramGl& gl = program_gl();
  if (!gl.fbo || !gl.context || QOpenGLContext::currentContext() != gl.context) return {};
  return gl::read_pixels(gl.fbo->width(), gl.fbo->height());
}

void Backend::gl_field_report_resizes(int32_t dialog, int32_t field) {
  gl_field_of(*impl_, dialog, field)->reports_resizes = true;
}

std::pair<int32_t, int32_t> Backend::gl_field_size(int32_t dialog, int32_t field) const {
  const GlFieldView* v = gl_field_of(*impl_, dialog, field);
  return {v->width(), v->height()};
}

gfx::Rgba Backend::gl_field_picture(int32_t dialog, int32_t field) const {
  const GlFieldView* v = gl_field_of(*impl_, dialog, field);
  if (v->picture.isNull()) return {};
  return picture_of(v->picture);
}

void Backend::gl_field_show(int32_t dialog, int32_t field, const gfx::Rgba& picture) {
  GlFieldView* v = gl_field_of(*impl_, dialog, field);
  if (picture.width <= 0 || picture.height <= 0) return;
  v->picture = QImage(picture.pixels.data(), picture.width, picture.height, picture.width * 4, QImage::Format_RGBA8888)
                   .copy();
  v->update();
}

void close_gl_windows(Backend::Impl& impl) {
  for (auto& [h, w] : impl.gl_windows)
    if (!w->embedded) delete w;  // embedded areas go with their frames
  impl.gl_windows.clear();
  impl.gl_unavailable_logged = false;
}

}  // namespace kit::qt
