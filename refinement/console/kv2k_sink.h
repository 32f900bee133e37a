// The console binding of the engine's sink: message lines in the console forms to the message
// unit (standard output, or the log of a sequential run), a box as its text on that unit, no
// live plot and no stop requests.
#pragma once

#include <cstdint>
#include <string_view>

#include "refinement/run/kv_run.h"

namespace kv {

class ConsoleSink : public Run_Sink {
 public:
  void message_line(std::string_view msg) override;
  void message_value(std::string_view msg, int32_t ival, float rval, int32_t sel) override;
  void stop_warning(std::string_view msg) override;
  void error_box(std::string_view msg, std::string_view title) override;
  void update_live_plot(int32_t) override {}
  void clear_live_plot() override {}
  void reset_live_plot() override {}
  void check_stop_request(int32_t&) override {}
};

// The console forms by their names.
void Write_Message_Line_Console(std::string_view msg);
void Write_Message_Value_Console(std::string_view msg, int32_t ival, float rval, int32_t sel);
// The text as a message line; a stop not 0 then ends the run with a non-zero status.
void Stop_Warning_Console(std::string_view msg, int32_t stop);
void Update_Live_Plot_Console(int32_t n);
void Check_Stop_Request_Console(int32_t& cycle);

// Binds the console sink for the engine and the library's console messages.
void bind_console_sink();

}  // namespace kv
