// The kit's text child windows: viewers (the info window, listings) whose close is a request
// the program answers, and the kit's text editor, a window with its own menu and keys that
// edits one file and saves it whole.
//
// The editor reads a file as UTF-8 (a byte-order mark kept), or, when it is no valid UTF-8,
// as Windows-1252: each byte one character, the bytes 0x80 to 0x9F shown as their letters
// (the euro sign, the curved quotes) and the five the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) as the control characters of their numbers, so that a save writes every
// byte of the lines nobody changed back as it was. A character typed that Windows-1252 has
// none for is never re-encoded unasked: the save asks whether to write the whole file in
// UTF-8, and writes nothing when the user declines. Each line keeps its own end (LF, CR LF or
// a lone CR, as a file written on several systems mixes them), and a line typed anew takes the
// end of the line it was typed after.
//
// A save writes the file a symbolic link leads to (the link stays); asks first when the file
// is read-only, offering Save As; writes into the file itself when it has other names (hard
// links), so that each of them shows the new text (fio::write_file_in_place, which keeps a
// copy until the write is done); and else puts a new file in its folder and renames it over
// the old one (fio::write_file_atomic). Either way the file keeps its mode, and a save that
// fails (a full disk, a file-size limit) leaves it as it was with nothing beside it, keeps the
// text in the window and says the system's reason.
//
// Closing an editor with unsaved changes asks first, with Save, Save As and Discard, and with
// Cancel wherever the close can still be called off: the editor's own close, the program's
// close of the editor (Cancel then leaves the window to its user), and the program's end as it
// asks for it (Backend::may_end: its Exit, its main window's close), after the program's own
// question if it asks one. A Discard answered for the end is held, the text still marked as
// unsaved, until the end goes ahead: a Cancel at a later editor, or the program going on after
// all, leaves every editor as it was. Only the end under way, which nothing calls off any
// more, asks without Cancel; there a Save that cannot write the file goes on to the chooser
// for another name.
#include "kit/qt/text_windows.h"
#include "kit/qt/editor_close.h"
#include "kit/qt/text_paste.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>

#include "runtime/files.h"
#include "runtime/loaded_files.h"

// Qt's own delivery of a key to the shortcuts of the focused window (what its test library
// uses): true when a shortcut took the key.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace kit::qt {

namespace {

// A viewer: closing it is a close request with its handle, which the program answers by
// closing the window.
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

// How a file was written, so that a save writes it the same way: a byte-order mark, and
// Windows-1252 for a file that is no valid UTF-8. Each line's own end goes with the line.
struct FileForm {
  bool bom = false;
  bool windows_1252 = false;
};

// The end of a line, kept as the user state of the line's block in the document (which moves
// with the line as lines are added or taken away above it): the end it had in the file, or
// Unknown for a line typed anew or put in by the program (a block split by Return keeps its
// state in its first part).
enum class LineEnd : int { Unknown = -1, Lf = 0, CrLf = 1, Cr = 2 };

QLatin1String end_text(LineEnd end) {
  if (end == LineEnd::CrLf) return QLatin1String("\r\n");
  return end == LineEnd::Cr ? QLatin1String("\r") : QLatin1String("\n");
}

// The characters of the bytes 0x80 to 0x9F in Windows-1252; 0 for the five bytes it leaves
// undefined, each read as the control character of its own number and written back so.
constexpr char16_t windows_1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString from_windows_1252(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const char16_t letter = b >= 0x80 && b <= 0x9F ? windows_1252_high[b - 0x80] : 0;
    text[static_cast<qsizetype>(i)] = QChar(letter != 0 ? letter : char16_t{b});
  }
  return text;
}

// The Windows-1252 byte of c, or -1 when the code page has none for it.
int windows_1252_byte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  if (c <= 0x9F) return windows_1252_high[c - 0x80] == 0 ? c : -1;  // an undefined byte, as read
  for (int i = 0; i < 32; ++i)
    if (windows_1252_high[i] == c) return 0x80 + i;
  return -1;
}

// The file's text, its lines separated by LF alone, and the end of each line (the last one's
// too when the file ends with a line end).
QString decode_file(const std::string& bytes, FileForm& form, std::vector<LineEnd>& ends) {
  std::string_view v(bytes);
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  if (v.substr(0, 3) == bom) {
    form.bom = true;
    v.remove_prefix(3);
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(QByteArrayView(v.data(), static_cast<qsizetype>(v.size())));
  if (utf8.hasError()) {
    // Not UTF-8: each byte one character, so that every byte is written back as it was.
    form = FileForm{};
    form.windows_1252 = true;
    text = from_windows_1252(bytes);
  }
  ends.clear();
  QString lines;
  lines.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
      lines += c;
      continue;
    }
    const bool pair = c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n');
    ends.push_back(pair ? LineEnd::CrLf : c == QLatin1Char('\r') ? LineEnd::Cr : LineEnd::Lf);
    if (pair) ++i;
    lines += QLatin1Char('\n');
  }
  return lines;
}

// The document's text with each line's own end. A line of no known end takes the end of the
// line before it, the one it was typed after (the first line the first end the text has, LF
// in a text of none); a line break within a line (Shift+Return) is the line's own end.
QString text_with_line_ends(const QTextDocument* doc) {
  LineEnd before = LineEnd::Lf;
  for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next())
    if (b.userState() != static_cast<int>(LineEnd::Unknown)) {
      before = static_cast<LineEnd>(b.userState());
      break;
    }
  QString text;
  for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
    const int own = b.userState();
    const LineEnd end = own >= 0 && own <= static_cast<int>(LineEnd::Cr) ? static_cast<LineEnd>(own) : before;
    QString line = b.text();
    text += line.replace(QChar::LineSeparator, end_text(end));
    if (b.next().isValid()) text += end_text(end);
    before = end;
  }
  return text;
}

// The number of the line of text that holds its character `at`, from 1.
int line_of(QStringView text, qsizetype at) {
  int line = 1;
  for (qsizetype i = 0; i < at; ++i) {
    const bool lone_cr = text[i] == QLatin1Char('\r') && (i + 1 == text.size() || text[i + 1] != QLatin1Char('\n'));
    if (text[i] == QLatin1Char('\n') || lone_cr) ++line;
  }
  return line;
}

// The text as the bytes of a file of the form; for a Windows-1252 file with a character the
// code page has none for, no bytes but that character (the first such) and its line.
struct EncodedText {
  std::string bytes;
  QString missing;
  int line = 0;
};

// `text` holds the file's line ends already (text_with_line_ends).
EncodedText encode_file(const QString& text, const FileForm& form) {
  EncodedText out;
  if (!form.windows_1252) {
    out.bytes = (form.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()).append(text.toUtf8()).toStdString();
    return out;
  }
  out.bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int b = windows_1252_byte(text[i].unicode());
    if (b >= 0) {
      out.bytes += static_cast<char>(b);
      continue;
    }
    // A character beyond the first plane is two units: both named.
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    out.missing = text.mid(i, n);
    out.line = line_of(text, i);
    out.bytes.clear();
    return out;
  }
  return out;
}

// A button of an editor box and the text it shows in place of its standard one.
struct NamedButton {
  QMessageBox::StandardButton button;
  const char* text;
};

// The answer of an editor box's Save As button (the box shows QMessageBox::SaveAll so).
constexpr int32_t answer_save_as = 4;

// A box of the editor: logged as the kit's boxes are, answered by the script's next step
// under a script (1 Save, Yes or OK, 2 Discard or No, 3 Cancel, 4 Save As). Nobody can answer
// one headless: a question then keeps the window and writes nothing, as Cancel does. Save is
// the default button where there is one, else Cancel: Return never writes over a file
// unasked. Escape and the box's close button are Cancel where the box has it.
int32_t editor_box(Backend& b, QWidget* over, QMessageBox::Icon icon, const std::string& title,
                   const std::string& text, QMessageBox::StandardButtons buttons,
                   std::initializer_list<NamedButton> named = {}) {
  b.log().add("box", title + " | " + text);
  if (b.scripted()) return b.take_answer("the box \"" + title + "\"").int_arg(0);
  if (b.headless()) return buttons & QMessageBox::Cancel ? box::answer_cancel : box::answer_no;
  QMessageBox mb(icon, qs(title), qs(text), buttons, over);
  fit_box_to_title(mb);
  for (const NamedButton& n : named) {
    if (QAbstractButton* button = mb.button(n.button)) {
      button->setText(n.text);
      button->setIcon(QIcon());  // the style's Yes or No sign would say something else
    }
  }
  if (buttons & QMessageBox::Save) mb.setDefaultButton(QMessageBox::Save);
  else if (buttons & QMessageBox::Cancel) mb.setDefaultButton(QMessageBox::Cancel);
  b.impl().centre_when_shown(&mb, over);
  const int r = mb.exec();
  if (r == QMessageBox::Cancel) return box::answer_cancel;
  if (r == QMessageBox::SaveAll) return answer_save_as;
  return r == QMessageBox::Discard || r == QMessageBox::No ? box::answer_no : box::answer_ok;
}

// Where a save of path writes: the file its symbolic links lead to (path itself when it is
// no link), with the number of its names and whether it is read-only (its mode lets nobody
// write it, or the system refuses this user). A name that leads to no regular file is kept
// as it is, for the write to create it or to say why it cannot.
struct SaveTarget {
  std::string file;
  nlink_t names = 1;
  bool read_only = false;
};

SaveTarget save_target(const std::string& path) {
  namespace fs = std::filesystem;
  SaveTarget t{path};
  fs::path p(path);
  struct stat st {};
  // Each link's text read against the folder of the link (not made normal: the system
  // resolves ".." in it from where the folder really is).
  for (int hop = 0; hop < 40 && ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hop) {
    std::error_code ec;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return t;
  t.file = p.string();
  t.names = st.st_nlink;
  t.read_only = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || (::access(p.c_str(), W_OK) != 0 && errno == EACCES);
  return t;
}

QString plain(const QString& entry) { return QString(entry).remove(QLatin1Char('&')); }

// The kit's text editor: one file (or none yet) in a window with File and Edit menus.
class EditorWindow : public QMainWindow {
 public:
  EditorWindow(Backend& b, const QString& title) : backend_(b), title_(title), edit(new QPlainTextEdit) {
    setCentralWidget(edit);
    setWindowTitle(title_);
    build_menus();
    // The title marks unsaved changes.
    QObject::connect(edit->document(), &QTextDocument::modificationChanged,
                     [this](bool changed) { setWindowTitle(changed ? QLatin1String("*") + title_ : title_); });
  }
  const QString& title() const { return title_; }
  const std::string& path() const { return path_; }
  bool changed() const { return edit->document()->isModified(); }
  void load(const std::string& path, const std::string& bytes) {
    path_ = path;
    std::vector<LineEnd> ends;
    edit->setPlainText(decode_file(bytes, form_, ends));
    QTextBlock b = edit->document()->firstBlock();
    for (std::size_t i = 0; i < ends.size() && b.isValid(); ++i, b = b.next()) b.setUserState(static_cast<int>(ends[i]));
  }

  // Whether unsaved changes are settled (saved or given up), asked with Save, Save As,
  // Discard and, when the close can still be called off, Cancel: false when called off, the
  // window and its text kept. A Save that could not write the file (it said why) goes on to
  // the chooser for another name; a chooser or a question of the save called off asks again.
  // With `hold_discard` a Discard gives the text up only for the close asked for: it stays
  // marked as unsaved, and settled, until release_discard.
  bool settle_changes(bool can_cancel, bool hold_discard = false) {
    if (discard_held_) return true;
    while (changed()) {
      QMessageBox::StandardButtons buttons = QMessageBox::Save | QMessageBox::SaveAll | QMessageBox::Discard;
      if (can_cancel) buttons |= QMessageBox::Cancel;
      const std::string text =
          path_.empty() ? "The text is not saved. Save it?" : "Save the changes to " + path_ + "?";
      const int32_t answer = editor_box(backend_, this, QMessageBox::Question, ss(title_), text, buttons,
                                        {{QMessageBox::SaveAll, "Save As..."}});
      if (answer == box::answer_cancel) {
        if (can_cancel) return false;
        continue;  // not offered: the close goes on
      }
      if (answer == box::answer_no) {
        if (hold_discard) discard_held_ = true;
        else edit->document()->setModified(false);
        return true;
      }
      write_failed_ = false;
      if (answer == answer_save_as ? save_as() : save()) return true;
      if (write_failed_ && answer != answer_save_as && save_as()) return true;
    }
    return true;
  }

  // The close a Discard was held for did not come: the text is asked about again.
  void release_discard() { discard_held_ = false; }

  // Save: the file's name asked when it has none. False when nothing was written.
  bool save() { return path_.empty() ? save_as() : write_to(path_); }
  bool save_as() {
    std::string name = path_;
    if (!backend_.select_file(file_flags::save | file_flags::prompt_on_overwrite, "All Files|*|", "Save As", name))
      return false;
    return write_to(name);
  }

  int32_t handle = 0;
  bool closes_itself = false;  // opened on a file: goes at its user's close (editor_close.h)
  // The program closed it and its user called that off: the window is the user's, and goes
  // at the user's close with nothing more said to the program.
  bool kept_by_user = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (!settle_changes(true)) return;
    if (kept_by_user) {
      forget_kept_editor(backend_.impl(), handle, ss(title_));
      return;
    }
    Message m;
    m.kind = MsgKind::CloseRequest;
    m.win = handle;
    backend_.queue().post(m);
    if (closes_itself) forget_closed_editor(backend_.impl(), handle, ss(title_));
  }

 private:
  // The text saved under path (see the head of this file). False when nothing was written:
  // the user declined a question, or the write failed and said why.
  bool write_to(const std::string& path) {
    write_failed_ = false;
    const SaveTarget target = save_target(path);
    if (target.read_only) {
      const int32_t answer = editor_box(
          backend_, this, QMessageBox::Warning, ss(title_),
          "The file " + path + " is read-only. Save the changes into it anyway (it stays read-only), or save them "
                               "under another name?",
          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
          {{QMessageBox::Yes, "Save Anyway"}, {QMessageBox::No, "Save As..."}});
      if (answer == box::answer_no) return save_as();
      if (answer != box::answer_ok) return false;
    }
    FileForm form = form_;
    EncodedText text = encode_file(text_with_line_ends(edit->document()), form);
    if (!text.missing.isEmpty()) {
      const int32_t answer = editor_box(
          backend_, this, QMessageBox::Warning, ss(title_),
          "The file " + path + " is written in Windows-1252, which has no character \"" + ss(text.missing) +
              "\" (line " + std::to_string(text.line) +
              "). Save the whole file in UTF-8? Every letter in it outside ASCII then changes its bytes. Cancel saves "
              "nothing: without that character the file is saved in Windows-1252 as it was written.",
          QMessageBox::Yes | QMessageBox::Cancel, {{QMessageBox::Yes, "Save in UTF-8"}});
      if (answer != box::answer_ok) return false;
      form.windows_1252 = false;
      form.bom = false;
      text = encode_file(text_with_line_ends(edit->document()), form);
    }
    // The file the editor was opened on is the user's document, saved even where the program
    // has loaded it (the write gate lets its save through); another name is any other output.
    std::optional<fio::DocumentSave> own;
    if (!path_.empty() && fio::same_entry(path, path_)) own.emplace(target.file);
    const fio::Status st = target.names > 1 ? fio::write_file_in_place(target.file, text.bytes)
                                            : fio::write_file_atomic(target.file, text.bytes, true);
    if (!st.ok()) {
      write_failed_ = true;
      editor_box(backend_, this, QMessageBox::Warning, ss(title_),
                 "The file " + path + " could not be saved: " + fio::failure_reason(st), QMessageBox::Ok);
      return false;
    }
    path_ = path;
    form_ = form;
    edit->document()->setModified(false);
    backend_.log().add("editor", "saved " + path);
    return true;
  }

  QAction* add(QMenu* menu, const QString& text, std::initializer_list<QKeySequence> keys,
               const std::function<void()>& act) {
    QAction* a = menu->addAction(text);
    a->setShortcuts(QList<QKeySequence>(keys));
    QObject::connect(a, &QAction::triggered, edit, act);
    return a;
  }

  void build_menus() {
    QMenu* file = menuBar()->addMenu("&File");
    add(file, "&Save", {QKeySequence(Qt::CTRL | Qt::Key_S)}, [this] { save(); });
    add(file, "Save &As...", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { save_as(); });
    file->addSeparator();
    add(file, "&Close", {QKeySequence(Qt::CTRL | Qt::Key_W)}, [this] { close(); });
    QMenu* e = menuBar()->addMenu("&Edit");
    QAction* undo = add(e, "&Undo", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { edit->undo(); });
    QAction* redo = add(e, "&Redo", {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
                        [this] { edit->redo(); });
    e->addSeparator();
    QAction* cut = add(e, "Cu&t", {QKeySequence(Qt::CTRL | Qt::Key_X)}, [this] { edit->cut(); });
    QAction* copy = add(e, "&Copy", {QKeySequence(Qt::CTRL | Qt::Key_C)}, [this] { edit->copy(); });
    add(e, "&Paste", {QKeySequence(Qt::CTRL | Qt::Key_V)}, [this] { paste_text(edit); });
    add(e, "Select &All", {QKeySequence(Qt::CTRL | Qt::Key_A)}, [this] { edit->selectAll(); });
    e->addSeparator();
    add(e, "&Find...", {QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] { find_dialog(); });
    add(e, "Find &Next", {QKeySequence(Qt::Key_F3)}, [this] { find_next(); });
    add(e, "R&eplace...", {QKeySequence(Qt::CTRL | Qt::Key_H)}, [this] { replace_dialog(); });
    for (QAction* a : {undo, redo, cut, copy}) a->setEnabled(false);
    QObject::connect(edit, &QPlainTextEdit::undoAvailable, undo, &QAction::setEnabled);
    QObject::connect(edit, &QPlainTextEdit::redoAvailable, redo, &QAction::setEnabled);
    QObject::connect(edit, &QPlainTextEdit::copyAvailable, cut, &QAction::setEnabled);
    QObject::connect(edit, &QPlainTextEdit::copyAvailable, copy, &QAction::setEnabled);
  }

  // The texts of the find or replace dialog; its button (1 the first, 2 the second, 3
  // Cancel). Under a script: "answer 1 FIND [WITH]", "answer 2 FIND WITH", or any other
  // number for Cancel.
  int32_t ask_texts(const QString& title, bool replace, QString& find, QString& with) {
    if (backend_.scripted()) {
      const ScriptStep& st = backend_.take_answer("the dialog \"" + ss(title) + "\"");
      const int32_t button = st.int_arg(0);
      if (button == 1 || (replace && button == 2)) {
        find = qs(st.text_arg(1));
        if (replace) with = qs(st.text_arg(2));
        return button;
      }
      return box::answer_cancel;
    }
    if (backend_.headless()) return box::answer_cancel;
    QDialog d(this);
    d.setWindowTitle(title);
    auto* form = new QFormLayout(&d);
    auto* what = new QLineEdit(find);
    auto* by = new QLineEdit(with);
    form->addRow("Find what:", what);
    if (replace) form->addRow("Replace with:", by);
    auto* buttons = new QDialogButtonBox;
    int32_t chosen = box::answer_cancel;
    auto button = [&](const QString& text, int32_t n) {
      QPushButton* p = buttons->addButton(text, QDialogButtonBox::AcceptRole);
      QObject::connect(p, &QPushButton::clicked, &d, [&d, &chosen, n] {
        chosen = n;
        d.accept();
      });
      return p;
    };
    button(replace ? "&Replace" : "Find &Next", 1)->setDefault(true);
    if (replace) button("Replace &All", 2);
    buttons->addButton(QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(buttons);
    backend_.impl().centre_when_shown(&d, this);
    if (d.exec() != QDialog::Accepted || what->text().isEmpty()) return box::answer_cancel;
    find = what->text();
    with = by->text();
    return chosen;
  }

  void find_dialog() {
    QString with;
    if (ask_texts("Find", false, last_find_, with) == 1) find_next();
  }
  // The next place of the text sought, after the cursor and then from the top; false (and
  // told) when the text holds it nowhere.
  bool find_next() {
    if (last_find_.isEmpty()) {
      find_dialog();
      return false;
    }
    if (edit->find(last_find_)) return true;
    const QTextCursor at = edit->textCursor();
    edit->moveCursor(QTextCursor::Start);
    if (edit->find(last_find_)) return true;
    edit->setTextCursor(at);
    editor_box(backend_, this, QMessageBox::Information, ss(title_), "Cannot find \"" + ss(last_find_) + "\".",
               QMessageBox::Ok);
    return false;
  }
  void replace_dialog() {
    const int32_t button = ask_texts("Replace", true, last_find_, last_with_);
    if (button == 1) {
      // The selection when it is the text sought, else the next place of it.
      const bool here = edit->textCursor().selectedText().compare(last_find_, Qt::CaseInsensitive) == 0;
      if (here || find_next()) edit->textCursor().insertText(last_with_);
    } else if (button == 2) {
      QTextDocument* doc = edit->document();
      QTextCursor all(doc);
      all.beginEditBlock();  // one undo for them all
      int count = 0;
      for (QTextCursor c = doc->find(last_find_, 0); !c.isNull(); c = doc->find(last_find_, c)) {
        c.insertText(last_with_);
        ++count;
      }
      all.endEditBlock();
      if (count == 0)
        editor_box(backend_, this, QMessageBox::Information, ss(title_), "Cannot find \"" + ss(last_find_) + "\".",
                   QMessageBox::Ok);
    }
  }

  Backend& backend_;
  QString title_;
  std::string path_;  // empty until the text is saved under a name
  FileForm form_;
  bool write_failed_ = false;  // the last save could not write its file
  bool discard_held_ = false;  // given up for the program's end it asked for (may_end)
  QString last_find_, last_with_;

 public:
  QPlainTextEdit* edit;
};

QPlainTextEdit* child_of(Backend::Impl& impl, int32_t handle) {
  auto it = impl.children.find(handle);
  if (it == impl.children.end()) usage_error("no child window " + std::to_string(handle));
  return it->second;
}

EditorWindow* editor_of(QPlainTextEdit* t) { return dynamic_cast<EditorWindow*>(t->window()); }

QString title_of(QPlainTextEdit* t) {
  if (EditorWindow* e = editor_of(t)) return e->title();
  return t->windowTitle();
}

}  // namespace

QPlainTextEdit* text_of_window(QWidget* top) {
  if (auto* e = dynamic_cast<EditorWindow*>(top)) return e->edit;
  // A viewer, or another top-level text of the facades (the item-style text window).
  return qobject_cast<QPlainTextEdit*>(top);
}

int32_t Backend::open_child(const std::string& title, int32_t height, bool read_only) {
  QPlainTextEdit* t = nullptr;
  QWidget* window = nullptr;
  const int32_t handle = impl_->new_window_number();
  if (read_only) {
    auto* viewer = new TextWindow(*this);
    viewer->handle = handle;
    viewer->setWindowTitle(qs(title));
    viewer->setReadOnly(true);
    t = viewer;
    window = viewer;
  } else {
    auto* editor = new EditorWindow(*this, qs(title));
    editor->handle = handle;
    t = editor->edit;
    window = editor;
  }
  // Listings are laid out in columns: a fixed-pitch font keeps them, and long lines scroll
  // instead of wrapping.
  t->setFont(QFont("DejaVu Sans Mono", 9));
  t->setLineWrapMode(QPlainTextEdit::NoWrap);
  window->resize(600, height > 0 ? height : 400);
  impl_->number_window(handle, window);
  impl_->show_child_window(window, impl_->next_child_place());
  t->setFocus(Qt::OtherFocusReason);
  impl_->children[handle] = t;
  log_.add("window", "open " + title);
  return handle;
}

void Backend::close_child(int32_t handle) {
  if (impl_->children_closed.erase(handle)) return;  // its user closed it already
  QPlainTextEdit* t = child_of(*impl_, handle);
  // The program closes the window (its user's close request, or the program's own end of
  // it): changes not yet settled are saved or given up first, never lost unasked. Cancel
  // keeps the window and its text for its user (the program is done with it).
  if (EditorWindow* e = editor_of(t)) {
    if (e->kept_by_user) return;  // closed by the program already
    if (!e->settle_changes(true)) {
      e->kept_by_user = true;
      log_.add("window", "kept " + ss(e->title()));
      return;
    }
  }
  log_.add("window", "close " + ss(title_of(t)));
  impl_->children.erase(handle);
  wait_for_window_manager();
  delete t->window();
}

void Backend::child_insert(int32_t handle, int64_t position, const std::string& text) {
  QPlainTextEdit* t = child_of(*impl_, handle);
  QTextCursor c(t->document());
  c.setPosition(static_cast<int>(std::clamp<int64_t>(position - 1, 0, t->document()->characterCount() - 1)));
  // The editor keeps line breaks as one character; CR LF pairs become one break.
  std::string clean;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) clean += text[i];
  // What the program puts in is no change of the user's to save.
  const bool changed = t->document()->isModified();
  c.insertText(qs(clean));
  t->document()->setModified(changed);
}

int64_t Backend::child_length(int32_t handle) const {
  return child_of(*impl_, handle)->document()->characterCount() - 1;
}

bool Backend::child_shows_columns(int32_t handle) const {
  const QPlainTextEdit* t = child_of(*impl_, handle);
  return QFontInfo(t->font()).fixedPitch() && t->lineWrapMode() == QPlainTextEdit::NoWrap;
}

std::string Backend::child_text(int32_t handle) const { return ss(child_of(*impl_, handle)->toPlainText()); }

int32_t Backend::open_editor_window(const std::string& path, const std::string& title, bool anew) {
  const std::string shown = title.empty() ? path : title;
  // No name: the editor starts on a new text, whose name Save asks.
  if (path.find_first_not_of(' ') == std::string::npos) {
    const int32_t h = open_child(shown, 0, false);
    editor_of(child_of(*impl_, h))->closes_itself = true;
    return h;
  }
  // The user's file open already: its window comes to the front, with the changes it holds. A
  // file the program has just written is shown anew, as it now is, whatever window shows it.
  for (auto& [h, t] : impl_->children)
    if (EditorWindow* e = editor_of(t); !anew && e && !e->path().empty() && fio::same_file(e->path(), path)) {
      e->kept_by_user = false;  // the program's again
      if (e->isMinimized()) e->showNormal();
      impl_->activate(e);
      log_.add("window", "raise " + ss(e->title()));
      return h;
    }
  std::string bytes;
  if (const fio::Status st = fio::read_file(path, bytes); !st.ok()) {
    message_box(box::ok_only, box::icon_stop, 1, "The file " + path + " cannot be read: " + fio::failure_reason(st),
                shown);
    return 0;
  }
  const int32_t h = open_child(shown, 0, false);
  EditorWindow* e = editor_of(child_of(*impl_, h));
  e->closes_itself = true;
  e->load(path, bytes);
  log_.add("editor", path);
  return h;
}

namespace {

// Taken first: a window may go while a question waits for its answer.
std::vector<QPointer<EditorWindow>> editor_windows(Backend::Impl& impl) {
  std::vector<QPointer<EditorWindow>> editors;
  for (auto& [handle, t] : impl.children)
    if (EditorWindow* e = editor_of(t)) editors.emplace_back(e);
  return editors;
}

}  // namespace

bool settle_editor_changes(Backend::Impl& impl, bool can_cancel) {
  for (const QPointer<EditorWindow>& e : editor_windows(impl))
    if (e && !e->settle_changes(can_cancel, can_cancel)) {
      release_held_discards(impl);
      return false;
    }
  return true;
}

void release_held_discards(Backend::Impl& impl) {
  for (const QPointer<EditorWindow>& e : editor_windows(impl))
    if (e) e->release_discard();
}

bool Backend::may_end() {
  impl_->end_asked = true;
  return settle_editor_changes(*impl_, true);
}

bool request_child_close(Backend::Impl& impl, int32_t handle) {
  auto it = impl.children.find(handle);
  if (it == impl.children.end()) return false;
  it->second->window()->close();
  return true;
}

namespace {

// A key pressed and released in the window's focused field, through the window's
// shortcuts first, as the window system delivers a person's key.
void send_key(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text) {
  if (qt_sendShortcutOverrideEvent(target, 0, key, mods, text, false, 1)) return;
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(target, &release);
}

void key_step(const ScriptStep& st, QWidget* target) {
  const QKeySequence seq = QKeySequence::fromString(qs(st.text_arg(1)));
  if (seq.count() != 1 || seq[0].key() == Qt::Key_unknown) step_fault(st, "'" + st.args[1] + "' is no key");
  const Qt::Key key = seq[0].key();
  const Qt::KeyboardModifiers mods = seq[0].keyboardModifiers();
  QString text;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) text = QStringLiteral("\r");
  else if (key == Qt::Key_Tab) text = QStringLiteral("\t");
  else if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
    text = (mods & Qt::ShiftModifier) ? QString(QChar(key)) : QString(QChar(key)).toLower();
  send_key(target, key, mods, text);
}

void entry_step(const ScriptStep& st, EditorWindow* e) {
  const QString menu = qs(st.text_arg(1)), item = qs(st.text_arg(2));
  for (QAction* m : e->menuBar()->actions()) {
    if (plain(m->text()) != menu || !m->menu()) continue;
    for (QAction* a : m->menu()->actions()) {
      if (plain(a->text()) != item) continue;
      if (!a->isEnabled()) step_fault(st, "the entry " + st.args[2] + " is greyed");
      a->trigger();
      return;
    }
  }
  step_fault(st, "the editor's menu has no entry " + st.args[1] + " > " + st.args[2]);
}

}  // namespace

bool editor_step(Backend::Impl& impl, const ScriptStep& st) {
  if (st.verb != "key" && st.verb != "keys" && st.verb != "entry") return false;
  QPlainTextEdit* t = step_text_window(impl, st);
  impl.activate(t->window());
  t->setFocus(Qt::OtherFocusReason);
  if (st.verb == "entry") {
    EditorWindow* e = editor_of(t);
    if (!e) step_fault(st, "text window " + st.args[0] + " has no menu");
    entry_step(st, e);
  } else if (st.verb == "key") {
    key_step(st, t);
  } else {
    for (QChar c : qs(st.text_arg(1))) {
      if (c == QLatin1Char('\n')) send_key(t, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      else send_key(t, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    }
  }
  return true;
}

}  // namespace kit::qt
