#include "kit/qt/window_start.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "runtime/allocation.h"
#include "runtime/process.h"
#include "runtime/program_main.h"

namespace kit::qt {

namespace {

std::optional<std::uint64_t> soft_limit_kib(int resource) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return std::uint64_t(limit.rlim_cur) / 1024;
}

// "80400 kB": the limits are given in kB to ulimit, so the message gives them so too.
std::string kib_text(std::uint64_t kib) { return std::to_string(kib) + " kB"; }

// The window's need rounded up to a thousand kB: the figure is an estimate, not a count.
std::uint64_t rounded_need(std::uint64_t mapped, std::uint64_t needs) { return (mapped + needs + 999) / 1000 * 1000; }

QtMessageHandler previous_handler = nullptr;
bool memory_was_short = false;  // a message of Qt told of a failed allocation or mapping
bool started = false;

// Appends Qt's text, its first line only and at most what fits, as plain characters (others
// as '?'), without allocating: the message may come when no memory is left.
struct ReasonLine {
  char text[400];
  std::size_t used = 0;
  void add(std::string_view s) {
    for (char c : s)
      if (used + 1 < sizeof text) text[used++] = c;
  }
  // The first sentence of the first line.
  void add_first_line(const QString& message) {
    for (qsizetype i = 0; i < message.size() && used + 1 < sizeof text; ++i) {
      const char16_t c = message.at(i).unicode();
      if (c == u'\n' || c == u'\r') break;
      text[used++] = c >= 0x20 && c < 0x7f ? char(c) : '?';
      if (c == u'.' && i + 1 < message.size() && message.at(i + 1) == u' ') break;
    }
  }
  std::string_view view() const { return {text, used}; }
};

// The first warning of the platform plugin ("could not connect to display :1"): why a fatal
// "no platform plugin could be initialized" came, which that message does not say.
ReasonLine first_platform_warning;

bool tells_of_no_memory(const QString& message) {
  return message.contains(QLatin1String("Cannot allocate memory")) ||
         message.contains(QLatin1String("out of memory"), Qt::CaseInsensitive);
}

// Every message goes on to the handler before this one (Qt's own, which prints it); a fatal
// one then ends the program with its line instead of Qt's abort, its unfinished files
// removed.
void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (tells_of_no_memory(message)) memory_was_short = true;
  if (type == QtWarningMsg && first_platform_warning.used == 0 && context.category != nullptr &&
      std::string_view(context.category).starts_with("qt.qpa."))
    first_platform_warning.add_first_line(message);
  while (first_platform_warning.used > 0 && first_platform_warning.text[first_platform_warning.used - 1] == ' ')
    --first_platform_warning.used;
  if (previous_handler != nullptr) previous_handler(type, context, message);
  if (type != QtFatalMsg) return;
  ReasonLine reason;
  if (memory_was_short) reason.add("not enough memory: ");
  reason.add(started ? "the window system failed: " : "cannot start its window: ");
  if (!started && first_platform_warning.used > 0) {
    reason.add(first_platform_warning.view());
    reason.add(" (");
    reason.add_first_line(message);
    reason.add(")");
  } else {
    reason.add_first_line(message);
  }
  // As a lack of memory ends a windowed program: the files of the writes under way go, and
  // the older outputs a run guard keeps are put back, before the line and the status.
  fio::remove_unfinished_files();
  fio::end_with_reason(reason.view());
  ::_exit(1);
}

}  // namespace

AddressRoom address_room_now() {
  AddressRoom room;
  room.address_limit = soft_limit_kib(RLIMIT_AS);
  room.data_limit = soft_limit_kib(RLIMIT_DATA);
  // /proc/self/statm: the sizes in pages, the whole address space first and the data and stack
  // sixth.
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    unsigned long long size = 0, resident = 0, shared = 0, text = 0, library = 0, data = 0;
    if (std::fscanf(f, "%llu %llu %llu %llu %llu %llu", &size, &resident, &shared, &text, &library, &data) == 6) {
      const std::uint64_t page_kib = std::uint64_t(::sysconf(_SC_PAGESIZE)) / 1024;
      room.address_mapped = size * page_kib;
      room.data_mapped = data * page_kib;
    }
    std::fclose(f);
  }
  return room;
}

std::optional<std::string> window_start_refusal(const AddressRoom& room, std::uint64_t needs) {
  if (room.address_limit && *room.address_limit < room.address_mapped + needs)
    return "not enough memory: the address space is limited to " + kib_text(*room.address_limit) +
           " (ulimit -v), and the window needs " + kib_text(rounded_need(room.address_mapped, needs));
  if (room.data_limit && *room.data_limit < room.data_mapped + needs)
    return "not enough memory: the data segment is limited to " + kib_text(*room.data_limit) +
           " (ulimit -d), and the window needs " + kib_text(rounded_need(room.data_mapped, needs));
  return std::nullopt;
}

std::uint64_t window_system_needs_kib() {
  std::size_t stack = 8u << 20;  // glibc's default where the default attributes cannot be read
  pthread_attr_t attributes;
  if (::pthread_getattr_default_np(&attributes) == 0) {
    ::pthread_attr_getstacksize(&attributes, &stack);
    ::pthread_attr_destroy(&attributes);
  }
  const std::uint64_t processors = std::max(1u, std::thread::hardware_concurrency());
  return window_system_base_kib + processors * (std::uint64_t(stack) / 1024);
}

void prepare_window_start() {
  const AddressRoom room = address_room_now();
  if (std::optional<std::string> refusal = window_start_refusal(room, window_system_needs_kib()))
    throw fio::WindowStartRefused(std::move(*refusal));
  // Each thread that allocates would otherwise get a malloc arena of its own, which reserves
  // 64 MB of address space: under a limit the arenas of Qt's threads took the room the next
  // threads' stacks needed, and a thread that could not start left Qt waiting for it forever.
  // One arena for all keeps the address space for what the threads use.
  if (room.address_limit || room.data_limit) ::mallopt(M_ARENA_MAX, 1);
  static const bool installed = [] {
    previous_handler = qInstallMessageHandler(on_qt_message);
    return true;
  }();
  (void)installed;
  // The xcb platform gets the shared memory of each window's picture from the X server as a
  // file descriptor (MIT-SHM), and the X library, when the process had no descriptor left to
  // take it (the kernel drops it), waits for it for ever: the window was never painted and
  // its program hung. Without MIT-SHM the pictures go to the server over the connection and
  // need no descriptor. Qt reads the variable as it connects, while the application object
  // is made; a user's own setting stays.
  fio::set_own_environment("QT_XCB_NO_MITSHM", "1");
  // The GLib event dispatcher aborts the program (a trap) when it finds no descriptor for its
  // wake-up pipe; Qt's own dispatcher says so instead, a fatal message that ends the program
  // with its line and status 1. Qt reads the variable again for every thread that starts an
  // event loop (the file chooser's), so it stays set while the program runs. A user's own
  // setting stays. The programs started from a window get neither but as the user set them.
  fio::set_own_environment("QT_NO_GLIB", "1");
  memory_was_short = false;
  started = false;
  first_platform_warning.used = 0;
  // From here on the window system allocates, the application object's own making included,
  // in code that cannot pass an exception through (a lack of memory thrown out of Qt's
  // constructors crashed in its clean-up): such a lack ends the program with its line.
  fio::end_at_a_lack_of_memory_outside_recoveries();
}

void window_started() { started = true; }

bool room_for_gl() {
  const AddressRoom room = address_room_now();
  if (room.address_limit && *room.address_limit < room.address_mapped + gl_context_needs_kib) return false;
  return !(room.data_limit && *room.data_limit < room.data_mapped + gl_context_needs_kib);
}

}  // namespace kit::qt
