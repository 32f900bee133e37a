// One line in every one-line field, and the file chooser's name within the system's limits:
// validators that the application's guard over the texts gives each line edit.
#include "kit/qt/line_fields.h"
#include "kit/qt/backend_impl.h"

#include <algorithm>
#include <climits>

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QValidator>

namespace kit::qt {

namespace {

bool is_line_break(QChar c) {
  switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:  // next line
    case 0x2028:  // line separator
    case 0x2029:  // paragraph separator
      return true;
    default:
      return false;
  }
}

// A line edit's text kept to one line, before the validator the field had (a spin box's, a
// numeric field's) judges it. The validator runs before the field tells of its new text
// (textEdited, textChanged), so neither the program nor the kit's field record ever sees the
// break.
class OneLine : public QValidator {
 public:
  OneLine(const QValidator* inner, QObject* parent) : QValidator(parent), inner_(inner) {}
  State validate(QString& text, int& pos) const override {
    if (std::any_of(text.cbegin(), text.cend(), is_line_break)) text = keep_first_line(text, &pos);
    return inner_ ? inner_->validate(text, pos) : Acceptable;
  }
  void fixup(QString& text) const override {
    if (inner_) inner_->fixup(text);
  }

 private:
  QPointer<const QValidator> inner_;  // owned by the field's maker
};

// The file chooser's name field: one line, and no name longer than the system takes. A longer
// name the user puts in is refused (the field keeps the text it had) and a box says why, once
// the edit is over; the chooser's own boxes then show no more than a name of NAME_MAX bytes.
class ChooserName : public OneLine {
 public:
  ChooserName(const QValidator* inner, QLineEdit* edit) : OneLine(inner, edit), edit_(edit) {}
  State validate(QString& text, int& pos) const override {
    const State judged = OneLine::validate(text, pos);
    if (chooser_name_fits(text)) return judged;
    // Only what the user does: a text the chooser sets (a file picked in its list) is no
    // longer than the names on the disk.
    if (edit_->hasFocus() && !telling_) {
      telling_ = true;
      QTimer::singleShot(0, edit_, [this] { tell(); });
    }
    return Invalid;
  }

 private:
  // Window-modal over the chooser, and gone with it.
  void tell() const {
    auto* box = new QMessageBox(QMessageBox::Warning, edit_->window()->windowTitle(), chooser_name_refusal(),
                                QMessageBox::Ok, edit_->window());
    fit_box_to_title(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, edit_, [this] { telling_ = false; });
    box->open();
  }
  QLineEdit* edit_;
  mutable bool telling_ = false;  // a box is on its way or shown
};

bool is_chooser_name(const QLineEdit* edit) {
  return edit->objectName() == QLatin1String("fileNameEdit") && qobject_cast<const QFileDialog*>(edit->window());
}

// Whether each folder or file name of `path` has at most NAME_MAX bytes, and the whole at most
// PATH_MAX with its end.
bool path_fits(const QString& path) {
  if (path.toUtf8().size() >= longest_path_bytes()) return false;
  for (const QString& name : path.split(u'/'))
    if (name.toUtf8().size() > longest_name_bytes()) return false;
  return true;
}

}  // namespace

QString keep_first_line(QString text, int* pos) {
  const auto first = std::find_if(text.cbegin(), text.cend(), is_line_break);
  if (first == text.cend()) return text;
  // The field held no break before the edit, so the break came with it, and the edit ends at
  // the cursor: what it put in after its first line goes.
  const qsizetype at = first - text.cbegin();
  const qsizetype end = pos ? *pos : text.size();
  if (end > at) {
    text.remove(at, end - at);
    if (pos) *pos = static_cast<int>(at);
  }
  // A break that was there before the field was watched: a blank (one for CR LF, whose CR
  // goes: a place after it moves back by one).
  QString out;
  out.reserve(text.size());
  const int cursor = pos ? *pos : 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      if (pos && i < cursor) --*pos;
      continue;
    }
    out += is_line_break(text[i]) ? QChar(u' ') : text[i];
  }
  return out;
}

int longest_path_bytes() {
#ifdef PATH_MAX
  return PATH_MAX;
#else
  return 4096;
#endif
}

int longest_name_bytes() {
#ifdef NAME_MAX
  return NAME_MAX;
#else
  return 255;
#endif
}

bool chooser_name_fits(const QString& text) {
  // Qt's chooser lists several names as "a" "b": each is a path of its own.
  if (!text.contains(u'"')) return path_fits(text);
  for (const QString& part : text.split(u'"'))
    if (!path_fits(part)) return false;
  return true;
}

QString chooser_name_refusal() {
  return QStringLiteral("This name is too long: a file or folder name holds at most %1 bytes, and a whole path "
                        "at most %2. The name field keeps what it held.")
      .arg(longest_name_bytes())
      .arg(longest_path_bytes() - 1);
}

void hold_one_line(QLineEdit* edit) {
  const QValidator* had = edit->validator();
  if (dynamic_cast<const OneLine*>(had)) return;  // already held
  if (is_chooser_name(edit)) edit->setValidator(new ChooserName(had, edit));
  else edit->setValidator(new OneLine(had, edit));
  // A text put in before: its first line from now on, so that no break stands where an edit
  // will come.
  if (const QString text = edit->text(); std::any_of(text.cbegin(), text.cend(), is_line_break))
    edit->setText(keep_first_line(text));
}

}  // namespace kit::qt
