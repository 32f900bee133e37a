# The write-gate check on a planted tree under a dotted folder named with a letter outside
# ASCII. Each shape of write the check names, in each spelling (qualified, bare, through a
# namespace alias, an alias of one or after using namespace, a member's call through . or ->,
# a stream or writer the file's own header declares or one declared auto and opened later, made
# there, bound to a stream or given by a function of the file, a member a constructor's
# initializer list makes, braced or not, before a body that asks the gate), is made around the
# gate, each in a function of its own, and must be named with its function; so must a write
# whose function asks the gate for another name, or drops, returns or keeps unread the gate's
# answer, or asks something else of the gate's name (a lambda of that name, a member, another
# namespace's, a bare call outside fio). The writes whose function asks the gate for the same
# name and uses the answer (in a condition, a call, a variable it reads afterwards; the name
# converted, a Qt file by the name it was made on or by its fileName(); the gate called bare in
# the namespace fio) must not be named, nor those that write no named file (a read, a file
# buffer opened to read, a new file made exclusively, a QBuffer, an organization's settings, a
# descriptor cut, a copy of an image, a stream never opened or made on no name, the runtime's
# writers, a comment and a literal, a test folder and a build tree). Of the check's own
# allow-list, the first entry's function is planted writing, which must not be named, and the
# last one's writing nothing, which must be named as an entry of no write. Run with
#   cmake -DCHECK=<write_gate_check.cmake> -P write_gate_check_test.cmake
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE)
set(root "${top}/release.v3/Données")
file(WRITE "${root}/program/writers.cpp" [=[
#include <fstream>
namespace stdfs = std::filesystem;
namespace again = ::stdfs;
namespace tool {
void stream_made(const std::string& path) { std::ofstream out(path, std::ios::trunc); }
void stream_braced(const std::string& path) { std::wofstream w{path}; }
void stream_temporary(const std::string& path) { std::ofstream(path) << "x"; }
void stream_made_unique(const std::string& path) { auto out = std::make_unique<std::basic_ofstream<char>>(path); }
void stream_opened(const std::string& path) {
  std::fstream f;
  f.open(path, std::ios::out);
}
void stream_pointer(const std::string& path) {
  std::unique_ptr<std::ofstream> log;
  log->open(path);
}
void stream_auto_made(const std::string& path) {
  auto made = std::make_unique<std::ofstream>();
  made->open(path);
}
void stream_auto_value(const std::string& path) {
  auto value = std::fstream();
  value.open(path, std::ios::out);
}
std::ofstream make_stream();
void stream_auto_returned(const std::string& path) {
  auto returned = make_stream();
  returned.open(path);
}
void stream_auto_bound(std::ofstream& given, const std::string& path) {
  auto& bound = given;
  bound.open(path);
}
void file_buffer(const std::string& path) {
  std::filebuf fb;
  fb.open(path, std::ios::out | std::ios::binary);
}
void stream_buffer(const std::string& path) {
  std::ifstream in;
  in.rdbuf()->open(path, std::ios::app);
}
void c_file(const std::string& path) { std::FILE* f = std::fopen(path.c_str(), "a+"); }
void c_reopen(const std::string& path) { std::freopen(path.c_str(), "w", stdout); }
int system_open(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_TRUNC); }
int open_in(int dir, const std::string& name) { return openat(dir, name.c_str(), O_RDWR); }
int redirected(posix_spawn_file_actions_t& a, const std::string& path) {
  return posix_spawn_file_actions_addopen(&a, 1, path.c_str(), O_WRONLY | O_CREAT, 0644);
}
int flags_apart(const std::string& path) {
  if (!fio::pass_write_gate(path).ok()) return -1;
  const int flags = O_WRONLY | O_CREAT;
  return ::open(path.c_str(), flags, 0644);
}
int made_anew(const std::string& path) { return creat(path.c_str(), 0644); }
void qt_file(const QString& name) {
  QFile file(name);
  file.open(QIODevice::WriteOnly | QIODevice::Text);
}
void qt_file_pointer(const QString& name) {
  auto* file = new QFile(name);
  file->open(QFile::Append);
}
void qt_save_file(const QString& name) {
  QSaveFile s(name);
  s.open(QIODevice::WriteOnly);
}
void qt_picture(const QImage& image, const std::string& path) { image.save(QString::fromStdString(path), "PNG"); }
void qt_pixmap_pointer(const QPixmap* pixmap, const QString& name) { pixmap->save(name); }
void qt_page(const QString& name) { QPdfWriter pdf(name); }
void qt_page_on_file(const QString& name) {
  QFile out(name);
  QPdfWriter pdf(&out);
}
void qt_image_writer(const QString& name) { QImageWriter w(name, "png"); }
void qt_text_writer(const QString& name) { QTextDocumentWriter w(name); }
void qt_image_writer_auto(const QString& name) { auto w = QImageWriter(name); }
void qt_image_writer_named_later(const QString& name) {
  auto shooter = std::make_unique<QImageWriter>();
  shooter->setFileName(name);
}
void qt_settings(const QString& name) { QSettings s(name, QSettings::IniFormat); }
void qt_settings_made(const QString& name) { auto s = std::make_unique<QSettings>(name, QSettings::IniFormat, this); }
void qt_svg(const QString& name) {
  QSvgGenerator svg;
  svg.setFileName(name);
}
void qt_printer(QPrinter* printer, const QString& name) { printer->setOutputFileName(name); }
void copied(const std::string& from, const std::string& to) { std::filesystem::copy_file(from, to); }
void copied_tree(const std::string& from, const std::string& to) { std::filesystem::copy(from, to); }
void copied_alias(const std::string& from, const std::string& to) { stdfs::copy_file(from, to); }
void copied_alias_of_alias(const std::string& from, const std::string& to) { again::copy_file(from, to); }
void qt_copied(const QString& from, const QString& to) { QFile::copy(from, to); }
void qt_member_copy(const QString& from, const QString& to) {
  QFile f(from);
  f.copy(to);
}
void qt_pointer_copy(QFile* source, const QString& to) { source->copy(to); }
void qt_made_copy(const QString& from, const QString& to) {
  auto* held = new QFile(from);
  held->copy(to);
}
void renamed(const char* a, const char* b) { std::rename(a, b); }
void renamed_alias(const std::string& a, const std::string& b) { stdfs::rename(a, b); }
void qt_renamed(QFile& moved, const QString& to) { moved.rename(to); }
void renamed_at(const char* a, const char* b) { renameat(AT_FDCWD, a, AT_FDCWD, b); }
void cut(const std::string& path) { ::truncate(path.c_str(), 0); }
void cut_alias(const std::string& path) { stdfs::resize_file(path, 0); }
void qt_cut(const QString& name) { QFile::resize(name, 0); }
void qt_member_cut(const QString& name) {
  QFile shrunk(name);
  shrunk.resize(0);
}
void gate_after(const std::string& path) {
  std::ofstream before(path);
  if (!fio::pass_write_gate(path).ok()) return;
}
void gate_of_another(const std::string& path, const std::string& other) {
  if (!fio::pass_write_gate(other).ok()) return;
  std::ofstream out(path);
}
void gate_dropped(const std::string& path) {
  (void)fio::pass_write_gate(path);
  std::ofstream out(path);
}
void gate_bare(const std::string& a, const std::string& path) {
  fio::pass_write_gate(path).ok();
  std::rename(a.c_str(), path.c_str());
}
void gate_cast_away(const std::string& path) {
  static_cast<void>(fio::check_write(path));
  std::ofstream out(path);
}
void gate_kept_unread(const std::string& path) {
  const fio::Status st = fio::pass_write_gate(path);
  std::ofstream out(path);
}
fio::Status gate_returned(bool ready, const std::string& path) {
  if (!ready) return reported(fio::pass_write_gate(path));
  std::ofstream out(path);
  return {};
}
void gate_dropped_in_lambda(const std::string& path) {
  later([&] { (void)fio::pass_write_gate(path); });
  std::ofstream out(path);
}
void gate_of_another_literal(const std::string& dir) {
  if (!fio::pass_write_gate(dir + "/a.txt").ok()) return;
  std::ofstream out(dir + "/b.txt");
}
void qt_file_of_another(const QString& name, const std::string& other) {
  QFile file(name);
  if (!fio::pass_write_gate(other).ok()) return;
  file.open(QIODevice::WriteOnly);
}
void gate_of_another_namespace(const std::string& path) {
  if (!other::pass_write_gate(path).ok()) return;
  std::ofstream out(path);
}
void gate_of_a_member(Checker& c, const std::string& path) {
  if (!c.check_write(path).ok()) return;
  std::ofstream out(path);
}
void gate_bare_outside(const std::string& path) {
  if (!pass_write_gate(path).ok()) return;
  std::ofstream out(path);
}
void asks_elsewhere(const std::string& path) {
  if (!fio::pass_write_gate(path).ok()) return;
}
void gate_in_another_function(const std::string& path) { std::ofstream out(path); }
struct Log {
  void add(const std::string& line) { std::ofstream out(name_, std::ios::app); }
  std::string name_;
};
}  // namespace tool
]=])
file(WRITE "${root}/program/journal.h" [=[
class Journal {
  void start(const std::string& path);
  std::ofstream log_;
};
]=])
file(WRITE "${root}/program/journal.cpp" "void Journal::start(const std::string& path) { log_.open(path); }\n")
file(WRITE "${root}/program/recorder.h" [=[
class Recorder {
  std::ofstream out_;
  std::wofstream wide_;
  QImageWriter shot_;
  QPdfWriter page_;
  QSettings keep_;
  QFile file_;
  std::filebuf buf_;
};
]=])
file(WRITE "${root}/program/recorder.cpp" [=[
Recorder::Recorder(const std::string& path) : out_(path, std::ios::app) {}
Recorder::Recorder(const std::string& path, int n) : n_{n}, wide_{path} {
  if (!fio::pass_write_gate(path).ok()) return;
}
Recorder::Recorder(const QString& name, bool) noexcept : shot_(name), page_{name} {}
Recorder::Recorder(const QString& name, char) : keep_(name, QSettings::IniFormat) {}
Recorder::Recorder(const QString& name, double) : file_(name), v_({1, 2}) {
  if (!fio::pass_write_gate(qs(name)).ok()) return;
  file_.open(QIODevice::WriteOnly);
}
Recorder::Recorder() : out_{}, n_{std::max({1, 2})}, keep_("maker", "app") {}
void Recorder::reopen(const std::string& path) { buf_.open(path, std::ios::out); }
]=])
file(WRITE "${root}/program/in_fio.cpp" [=[
namespace fio {
void asks_bare(const std::string& path) {
  if (!pass_write_gate(path).ok()) return;
  std::ofstream out(path);
}
}  // namespace fio
]=])
file(WRITE "${root}/program/shadow.cpp" [=[
namespace fio::tools {
void gate_of_a_lambda(const std::string& path) {
  auto check_write = [](const std::string&) { return true; };
  if (!check_write(path)) return;
  std::ofstream out(path);
}
void still_the_gate(const std::string& path) {
  if (!fio::check_write(path).ok()) return;
  std::ofstream out(path);
}
}  // namespace fio::tools
]=])
file(WRITE "${root}/program/lone.cpp" [=[
void lone_stream(const std::string& path) {
  std::ofstream no;
  no.open(path);
}
]=])
file(WRITE "${root}/program/used.cpp" [=[
using std::filesystem::copy_file;
void copied_used(const std::string& from, const std::string& to) { copy_file(from, to); }
]=])
file(WRITE "${root}/program/extern_c.cpp" [=[
extern "C" {
bool asks(const std::string& path) { return fio::pass_write_gate(path).ok(); }
void in_extern_block(const std::string& path) { std::ofstream out(path); }
}
]=])
file(WRITE "${root}/program/bare.cpp" [=[
using namespace std::filesystem;
void copied_bare(const path& from, const path& to) { copy_file(from, to); }
void cut_bare(const path& p) { resize_file(p, 0); }
QImage keeps_a_picture(const QImage& image) { return image.copy(0, 0, 2, 2); }
]=])
file(WRITE "${root}/program/passes.cpp" [=[
namespace {
void reads(const std::string& path, QFile& in) {
  std::ifstream text(path);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  int fd = ::open(path.c_str(), O_RDONLY);
  in.open(QIODevice::ReadOnly);
}
int makes_new(const std::string& t) { return ::open(t.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600); }
std::string in_memory(const QImage& img, QPainter& painter) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  QPdfWriter pdf(&buffer);
  painter.save();
  return bytes.toStdString();
}
void not_files(const QImage& image, std::vector<int>& v, std::vector<int>& out, int fd) {
  QImage part = image.copy(0, 0, 2, 2);
  v.resize(3);
  copy(v.begin(), v.end(), out.begin());
  std::copy(v.begin(), v.end(), out.begin());
  ::ftruncate(fd, 0);
}
void buffers_read(const std::string& path) {
  std::filebuf fb;
  fb.open(path, std::ios::in | std::ios::binary);
  std::ifstream in;
  in.rdbuf()->open(path, std::ios::in);
}
void settings_of_a_maker() {
  QSettings s("maker", "app");
  QSettings t(QSettings::IniFormat, QSettings::UserScope, "maker", "app");
}
void settings_asked(const QString& name) {
  if (!fio::pass_write_gate(qs(name)).ok()) return;
  QSettings s(name, QSettings::IniFormat);
}
void stream_auto_asked(const std::string& path) {
  auto made = std::make_unique<std::ofstream>();
  if (!fio::pass_write_gate(path).ok()) return;
  made->open(path);
}
void buffer_asked(const std::string& path) {
  std::filebuf fb;
  if (!fio::pass_write_gate(path).ok()) return;
  fb.open(path, std::ios::out);
}
void asks_first(const std::string& path) {
  if (!fio::pass_write_gate(path).ok()) return;
  std::ofstream out(path);
  std::ofstream(path.c_str()) << "x";
}
void asks_with_init(const std::string& tmp, const std::string& path) {
  if (Status refused = fio::pass_write_gate(path); !refused.ok()) return;
  std::rename(tmp.c_str(), path.c_str());
}
void kept_and_read(const std::string& from, const std::string& path) {
  const bool fine = fio::check_write(path).ok();
  if (!fine) return;
  std::filesystem::copy_file(from, std::filesystem::path(path));
}
void condition_declared(const std::string& path) {
  if (fio::Status s = fio::pass_write_gate(path)) {
    std::ofstream out(path);
  }
}
void given_to_a_call(const std::string& path) {
  require(fio::pass_write_gate(path));
  std::ofstream out(path);
}
void shows_its_own_refusal(const std::string& path) {
  if (const fio::Status st = fio::check_write_over(path, loaded(), {}, false); !st.ok()) return;
  std::rename("a", path.c_str());
}
void two_names(const std::string& a, const std::string& b) {
  if (!fio::pass_write_gate(a).ok() || !fio::pass_write_gate(b).ok()) return;
  std::rename(a.c_str(), b.c_str());
}
void same_literal(const std::string& dir) {
  if (!fio::pass_write_gate(dir + "/a.txt").ok()) return;
  std::ofstream out(dir + "/a.txt");
}
void member_name(const Options& o) {
  if (!fio::pass_write_gate(o.out).ok()) return;
  std::ofstream out(this->o.out);
}
int opened_asked(const std::string& path) {
  if (!fio::pass_write_gate(path).ok()) return -1;
  return ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
}
int opened_in_asked(int dir, const std::string& name) {
  if (!fio::pass_write_gate(name).ok()) return -1;
  return openat(dir, name.c_str(), O_RDWR | O_CREAT, 0644);
}
void redirected(posix_spawn_file_actions_t& a, const std::string& path) {
  if (!fio::pass_write_gate(path).ok()) return;
  posix_spawn_file_actions_addopen(&a, 1, path.c_str(), O_WRONLY | O_CREAT, 0644);
}
void picture_asked(const QImage& image, const std::string& path) {
  if (!fio::pass_write_gate(path).ok()) return;
  image.save(QString::fromStdString(path), "PNG");
}
void qt_file_asked(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!fio::pass_write_gate(path).ok()) return;
  file.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&file);
}
void qt_file_by_its_name(const QString& name) {
  QFile file(name);
  if (!fio::pass_write_gate(file.fileName().toStdString()).ok()) return;
  file.open(QIODevice::WriteOnly);
}
void qt_file_made(const QString& name) {
  auto f = std::make_unique<QFile>(name);
  if (!fio::pass_write_gate(qs(name)).ok()) return;
  f->open(QIODevice::ReadWrite);
}
void qt_file_named_later(const QString& name) {
  QFile g;
  g.setFileName(name);
  if (!fio::pass_write_gate(name.toStdString()).ok()) return;
  g.open(QIODevice::WriteOnly);
}
void qt_member_copy_asked(const QString& from, const QString& to) {
  QFile source(from);
  if (!fio::pass_write_gate(qs(to)).ok()) return;
  source.copy(to);
}
void through_writers(const std::string& path, const std::string& text) {
  (void)fio::write_file_atomic(path, text);
  fio::AtomicFile f(path);
  (void)kit::os::copy_file(path, path + ".bak");
  f.Units.open(7, path, fio::OpenMode::Append);
}
void never_opened() {
  std::ofstream sink;
  std::ofstream later{};
  use(&sink, &later);
}
}  // namespace
]=])
file(WRITE "${root}/program/words.cpp" [=[
void words_only() {
  // std::ofstream out(path); std::rename(a, b);
  show("std::ofstream out(path); std::rename(a, b); fopen(x, \"w\")");
}
]=])
file(WRITE "${root}/program/tests/writes_test.cpp" "void in_test() { std::ofstream out(\"x\"); }\n")
file(WRITE "${root}/build.d/CMakeCache.txt" "")
file(WRITE "${root}/build.d/generated.cpp" "void in_build() { std::ofstream out(\"x\"); }\n")
file(STRINGS "${CHECK}" entries REGEX "^ *\"[^\"|]+[|][^\"|]+[|][^\"]*\"[)]?$")
list(GET entries 0 allowed)
list(GET entries -1 gone)
set(body_of_allowed "std::ofstream out(path)")
set(body_of_gone "std::ifstream in(path)")
foreach(entry allowed gone)
  string(REGEX REPLACE "^ *\"([^|]+)[|]([^|]+)[|].*" "\\1;\\2" ${entry} "${${entry}}")
  list(GET ${entry} 0 file)
  list(GET ${entry} 1 function)
  set(${entry} "${file}: ${function}")
  file(APPEND "${root}/${file}" "void ${function}(const std::string& path) { ${body_of_${entry}}; }\n")
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${root} -P "${CHECK}" OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc)
set(said "${out}${err}")
string(REGEX REPLACE "\n +" " " said "${said}")
if(rc EQUAL 0)
  message(SEND_ERROR "the check passed the planted writes:\n${said}")
endif()
set(made "a file stream made on a name")
set(qt_writer "a Qt writer of a named file")
set(copy "a copy onto a name")
set(rename "a rename onto a name")
set(cut "a named file cut")
set(opened "a file stream opened on a name")
set(buffer "a file buffer opened to write")
set(settings "Qt settings kept in a named file")
foreach(named "stream_made: ${made}" "stream_braced: ${made}" "stream_temporary: ${made}"
              "stream_made_unique: ${made}" "stream_opened: ${opened}" "stream_pointer: ${opened}"
              "stream_auto_made: ${opened}" "stream_auto_value: ${opened}" "stream_auto_returned: ${opened}"
              "stream_auto_bound: ${opened}" "file_buffer: ${buffer}"
              "stream_buffer: ${buffer}" "c_file: fopen with a mode that writes"
              "c_reopen: fopen with a mode that writes" "system_open: a system open that writes"
              "open_in: a system open that writes" "redirected: a system open that writes"
              "flags_apart: a system open that writes" "made_anew: creat" "qt_file: a Qt file opened to write"
              "qt_file_pointer: a Qt file opened to write" "qt_save_file: a Qt file opened to write"
              "qt_picture: a Qt picture saved to a name" "qt_pixmap_pointer: a Qt picture saved to a name"
              "qt_page: a Qt page written to a name" "qt_page_on_file: a Qt page written to a name"
              "qt_image_writer: ${qt_writer}" "qt_text_writer: ${qt_writer}" "qt_svg: ${qt_writer}"
              "qt_printer: ${qt_writer}"
              "qt_image_writer_auto: ${qt_writer}" "qt_image_writer_named_later: ${qt_writer}"
              "qt_settings: ${settings}" "qt_settings_made: ${settings}"
              "copied: ${copy}" "copied_tree: ${copy}" "copied_alias: ${copy}" "copied_alias_of_alias: ${copy}"
              "qt_copied: ${copy}"
              "qt_member_copy: ${copy}" "qt_pointer_copy: ${copy}" "qt_made_copy: ${copy}" "renamed: ${rename}"
              "renamed_alias: ${rename}"
              "qt_renamed: ${rename}" "renamed_at: ${rename}" "cut: ${cut}" "cut_alias: ${cut}" "qt_cut: ${cut}"
              "qt_member_cut: ${cut}" "gate_after: ${made}" "gate_of_another: ${made}" "gate_dropped: ${made}"
              "gate_bare: ${rename}" "gate_cast_away: ${made}" "gate_kept_unread: ${made}"
              "gate_returned: ${made}" "gate_dropped_in_lambda: ${made}" "gate_of_another_literal: ${made}"
              "qt_file_of_another: a Qt file opened to write" "gate_in_another_function: ${made}" "add: ${made}"
              "gate_of_another_namespace: ${made}" "gate_of_a_member: ${made}" "gate_bare_outside: ${made}")
  string(FIND "${said}" "program/writers.cpp: ${named}" at)
  if(at LESS 0)
    message(SEND_ERROR "the check did not name \"${named}\":\n${said}")
  endif()
endforeach()
foreach(named "journal.cpp: Journal::start: a file stream opened on a name"
              "lone.cpp: lone_stream: a file stream opened on a name" "used.cpp: copied_used: ${copy}"
              "bare.cpp: copied_bare: ${copy}"
              "bare.cpp: cut_bare: ${cut}" "extern_c.cpp: in_extern_block: ${made}"
              "recorder.cpp: Recorder::Recorder: ${made}: : out_(path, std::ios::app)"
              "recorder.cpp: Recorder::Recorder: ${made}: : n_{n}, wide_{path}"
              "recorder.cpp: Recorder::Recorder: ${qt_writer}: : shot_(name), page_{name}"
              "recorder.cpp: Recorder::Recorder: a Qt page written to a name: : shot_(name), page_{name}"
              "recorder.cpp: Recorder::Recorder: ${settings}: : keep_(name, QSettings::IniFormat)"
              "recorder.cpp: Recorder::reopen: ${buffer}" "shadow.cpp: gate_of_a_lambda: ${made}")
  string(FIND "${said}" "program/${named}" at)
  if(at LESS 0)
    message(SEND_ERROR "the check did not name \"${named}\":\n${said}")
  endif()
endforeach()
string(FIND "${said}" "allow-list entries that name no write" stale_at)
string(FIND "${said}" "${gone}" gone_at REVERSE)
if(stale_at LESS 0 OR gone_at LESS stale_at)
  message(SEND_ERROR "the check did not name the allow-list entry of no write \"${gone}\":\n${said}")
endif()
foreach(left "passes.cpp" "words.cpp" "in_fio.cpp" "still_the_gate" "in_test" "in_build" "writes_test" "generated.cpp"
             "asks_elsewhere" "keeps_a_picture"
             "Recorder: a Qt file opened to write" ": out_{}" "${allowed}")
  string(FIND "${said}" "${left}" at)
  if(at GREATER_EQUAL 0)
    message(SEND_ERROR "the check named a write that passes the gate or is not read (${left}):\n${said}")
  endif()
endforeach()
file(REMOVE_RECURSE "${top}")
