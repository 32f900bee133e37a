// Pasting only what there is to paste: the application's guard over every editable text (which
// also keeps each one-line field to one line), the Edit menu's Paste, and the script's middle
// click in a text window.
#include "kit/qt/text_paste.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "kit/qt/line_fields.h"

namespace kit::qt {

bool clipboard_holds_text(QClipboard::Mode mode) {
  QClipboard* c = QGuiApplication::clipboard();
  if (!c || (mode == QClipboard::Selection && !c->supportsSelection())) return false;
  const QMimeData* data = c->mimeData(mode);
  return data && data->hasText();
}

void paste_text(QPlainTextEdit* edit) {
  if (clipboard_holds_text(QClipboard::Clipboard)) edit->paste();
}

namespace {

bool is_text_field(const QObject* o) {
  if (qobject_cast<const QLineEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o) ||
      qobject_cast<const QTextEdit*>(o) || qobject_cast<const QAbstractSpinBox*>(o))
    return true;
  const auto* combo = qobject_cast<const QComboBox*>(o);
  return combo && combo->isEditable();
}

// Whether `o` is an editable text or a part of one (the viewport of a text edit, the line edit
// of a spin box or a combo box), within its window.
bool in_text_field(const QObject* o) {
  for (const QObject* p = o; p && p->isWidgetType(); p = p->parent()) {
    if (is_text_field(p)) return true;
    if (static_cast<const QWidget*>(p)->isWindow()) break;
  }
  return false;
}

// Whether the middle button over `o` pastes the X selection: a line edit, or the text area of
// a text edit (not its scroll bars).
bool pastes_on_middle(const QObject* o) {
  if (qobject_cast<const QLineEdit*>(o)) return true;
  const auto* w = qobject_cast<const QWidget*>(o);
  const auto* area = w ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
  return area && area->viewport() == w &&
         (qobject_cast<const QPlainTextEdit*>(area) || qobject_cast<const QTextEdit*>(area));
}

class PasteGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
        return static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste) && in_text_field(o) &&
               !clipboard_holds_text(QClipboard::Clipboard);
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        // The whole click, so that no half of it reaches the text.
        return static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton && pastes_on_middle(o) &&
               !clipboard_holds_text(QClipboard::Selection);
      case QEvent::Polish:
        // Each line edit, as Qt readies it for its first showing: one line, whatever is put in.
        if (auto* edit = qobject_cast<QLineEdit*>(o)) hold_one_line(edit);
        return false;
      case QEvent::Show:
        if (auto* menu = qobject_cast<QMenu*>(o); menu && in_text_field(menu->parent())) grey_paste(menu);
        return false;
      default:
        return false;
    }
  }

 private:
  // A text's context menu: its Paste entry (named so by Qt) greyed while there is nothing to
  // paste.
  static void grey_paste(QMenu* menu) {
    if (clipboard_holds_text(QClipboard::Clipboard)) return;
    for (QAction* a : menu->actions())
      if (a->objectName() == QLatin1String("edit-paste")) a->setEnabled(false);
  }
};

}  // namespace

void install_paste_guard(QApplication* app) { app->installEventFilter(new PasteGuard(app)); }

bool text_mouse_step(Backend::Impl& impl, const ScriptStep& st) {
  if (st.verb != "middle") return false;
  QPlainTextEdit* t = step_text_window(impl, st);
  impl.activate(t->window());
  t->setFocus(Qt::MouseFocusReason);
  QWidget* area = t->viewport();
  QPointF at(area->width() / 2, area->height() / 2);
  if (st.has(1)) {
    const auto [x, y] = st.pair_arg(1);
    at = QPointF(x, y);
  }
  // Sent as the window system delivers a person's click: through the application's filters.
  QMouseEvent press(QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::MiddleButton, Qt::MiddleButton,
                    Qt::NoModifier);
  QApplication::sendEvent(area, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, area->mapToGlobal(at), Qt::MiddleButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(area, &release);
  return true;
}

}  // namespace kit::qt
