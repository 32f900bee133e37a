// The console binding of the engine's sink.
#include "refinement/console/kv2k_sink.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include "murvlib/murv_messages.h"
#include "runtime/errors.h"
#include "runtime/units.h"

namespace kv {

namespace {

// The message unit: standard output (6) or the log the console build opened (34).
std::ostream& message_stream() {
  if (fio::Unit* u = front().Units.find(front().Message_Unit)) return u->out();
  return fio::console();
}

// A console that no longer takes the lines (a pipe whose reader has gone, a full disk under a
// redirection) ends the run as a failed write does: said once on standard error, status 1,
// the stop unwinding through the run so that its temporary files go and the older outputs
// come back. Later lines are dropped.
void check_console(std::ostream& os) {
  static bool failed = false;
  if (os || &os != &fio::console() || failed) return;
  const int err = errno != 0 ? errno : EIO;
  failed = true;
  std::cerr << " => The messages cannot be written to the standard output (" << std::strerror(err)
            << "): the run stops\n";
  std::cerr.flush();
  run().Exit_Status = 1;
  if (std::uncaught_exceptions() == 0) throw fio::ProgramStop("", 1);
}

}  // namespace

void ConsoleSink::message_line(std::string_view msg) {
  std::ostream& os = message_stream();
  os << message_line_text(msg, MessageForm::Console) << '\n';
  check_console(os);
}
void ConsoleSink::message_value(std::string_view msg, int32_t ival, float rval, int32_t sel) {
  std::ostream& os = message_stream();
  os << message_value_text(msg, ival, rval, sel, MessageForm::Console) << '\n';
  check_console(os);
}
void ConsoleSink::stop_warning(std::string_view msg) { message_line(msg); }
void ConsoleSink::error_box(std::string_view msg, std::string_view) { message_line(msg); }

void Write_Message_Line_Console(std::string_view msg) { ConsoleSink().message_line(msg); }
void Write_Message_Value_Console(std::string_view msg, int32_t ival, float rval, int32_t sel) {
  ConsoleSink().message_value(msg, ival, rval, sel);
}
void Stop_Warning_Console(std::string_view msg, int32_t stop) {
  ConsoleSink().stop_warning(msg);
  if (stop != 0) throw fio::ProgramStop("", 1);
}
void Update_Live_Plot_Console(int32_t) {}
void Check_Stop_Request_Console(int32_t&) {}

void bind_console_sink() {
  bind_sink(std::make_shared<ConsoleSink>());
  // The library's boxes in their console forms (Print_Info_Message, Print_Error_Message ...).
  murv::bind_messages(nullptr);
}

}  // namespace kv
