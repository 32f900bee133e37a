# The write-gate check on a planted tree under a dotted folder named with a letter outside
# ASCII: a write of each shape made around the gate, each in a function of its own, must be
# named with its function, and the writes that pass the gate or write no named file must not
# be (a read, a new file made exclusively, a QBuffer, a write after the gate in the same
# function, the runtime's writers, a stream never opened, a comment and a literal, a test
# folder and a build tree). Run with
#   cmake -DCHECK=<write_gate_check.cmake> -P write_gate_check_test.cmake
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE)
set(root "${top}/release.v3/Données")
file(WRITE "${root}/program/writers.cpp" [=[
#include <fstream>
namespace tool {
void stream_made(const std::string& path) { std::ofstream out(path, std::ios::trunc); }
void stream_opened(const std::string& path) {
  std::fstream f;
  f.open(path, std::ios::out);
}
void c_file(const std::string& path) { std::FILE* f = std::fopen(path.c_str(), "a+"); }
int system_open(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_TRUNC); }
int made_anew(const std::string& path) { return creat(path.c_str(), 0644); }
void qt_file(const QString& name) {
  QFile file(name);
  file.open(QIODevice::WriteOnly | QIODevice::Text);
}
void qt_picture(const QImage& image, const std::string& path) { image.save(QString::fromStdString(path), "PNG"); }
void qt_page(const QString& name) { QPdfWriter pdf(name); }
void qt_saver(const QString& name) { QSaveFile s(name); }
void copied(const std::string& from, const std::string& to) { std::filesystem::copy_file(from, to); }
void renamed(const char* a, const char* b) { std::rename(a, b); }
void cut(const std::string& path) { std::filesystem::resize_file(path, 0); }
void gate_after(const std::string& path) {
  std::ofstream before(path);
  (void)fio::pass_write_gate(path);
}
void gate_asked(const std::string& path) { (void)fio::pass_write_gate(path); }
void gate_of_another(const std::string& path) { std::wofstream w{path}; }
struct Log {
  void add(const std::string& line) { std::ofstream out(name_, std::ios::app); }
  std::string name_;
};
}  // namespace tool
]=])
file(WRITE "${root}/program/passes.cpp" [=[
namespace {
void reads(const std::string& path) {
  std::ifstream in(path);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  int fd = ::open(path.c_str(), O_RDONLY);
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
void asks_first(const std::string& path) {
  if (!fio::pass_write_gate(path).ok()) return;
  std::ofstream out(path);
}
void shows_its_own_refusal(const std::string& path) {
  if (const fio::Status st = fio::check_write(path); !st.ok()) return;
  std::rename("a", path.c_str());
}
void through_writers(const std::string& path, const std::string& text) {
  (void)fio::write_file_atomic(path, text);
  fio::AtomicFile f(path);
  (void)kit::os::copy_file(path, path + ".bak");
  f.Units.open(7, path, fio::OpenMode::Append);
}
void never_opened() {
  std::ofstream sink;
  use(&sink);
}
void words_only() {
  // std::ofstream out(path); std::rename(a, b);
  show("std::ofstream out(path); std::rename(a, b); fopen(x, \"w\")");
}
}  // namespace
]=])
file(WRITE "${root}/program/tests/writes_test.cpp" "void in_test() { std::ofstream out(\"x\"); }\n")
file(WRITE "${root}/build.d/CMakeCache.txt" "")
file(WRITE "${root}/build.d/generated.cpp" "void in_build() { std::ofstream out(\"x\"); }\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${root} -P "${CHECK}" OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc)
set(said "${out}${err}")
string(REGEX REPLACE "\n +" " " said "${said}")
if(rc EQUAL 0)
  message(SEND_ERROR "the check passed the planted writes:\n${said}")
endif()
foreach(named "stream_made: a file stream made on a name" "stream_opened: a file stream opened on a name"
              "c_file: fopen with a mode that writes" "system_open: a system open that writes" "made_anew: creat"
              "qt_file: a Qt file opened to write" "qt_picture: a Qt picture saved to a name"
              "qt_page: a Qt page written to a name" "qt_saver: a Qt writer of a named file"
              "copied: a copy onto a name" "renamed: a rename onto a name" "cut: a named file cut"
              "gate_after: a file stream made on a name" "gate_of_another: a file stream made on a name"
              "add: a file stream made on a name")
  string(FIND "${said}" "program/writers.cpp: ${named}" at)
  if(at LESS 0)
    message(SEND_ERROR "the check did not name \"${named}\":\n${said}")
  endif()
endforeach()
foreach(left "passes.cpp" "in_test" "in_build" "writes_test" "generated.cpp")
  string(FIND "${said}" "${left}" at)
  if(at GREATER_EQUAL 0)
    message(SEND_ERROR "the check named a write that passes the gate or is not read (${left}):\n${said}")
  endif()
endforeach()
file(REMOVE_RECURSE "${top}")
