// Run messages and boxes: the line forms of the windowed program and of the console, the
// engine's calls that go through the bound sink, and the recording sink of the tests.
#include <memory>
#include <string>

#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

constexpr std::size_t Window_Value_Width = 132;  // a windowed value line is composed in 132

// The message's own marker: "=" as its first or second character.
bool has_own_marker(std::string_view msg) {
  // The size checks come first, so an empty or one-character message is never indexed past its
  // end. " =>x" counts as marked; two blanks before the "=" do not.
  return (msg.size() >= 1 && msg[0] == '=') || (msg.size() >= 2 && msg[1] == '=');
}

std::string value_part(int32_t ival, float rval, int32_t sel, MessageForm form) {
  const char* real_format = form == MessageForm::Console ? "(f16.4)" : "(g12.4)";
  switch (sel) {
    case 1: return fio::line("(i8)", ival);
    case 2: return fio::line(real_format, rval);
    // The pieces join with no blank before "and": on the console 12 and 1.5 give "      12and
    // 1.5000".
    case 3: return fio::line("(i8)", ival) + "and " + fio::line(real_format, rval);
    default: return "";
  }
}

// Without a bound sink the engine still reaches the user: console lines on standard output.
class FallbackSink : public Run_Sink {
 public:
  void message_line(std::string_view msg) override {
    fio::console() << message_line_text(msg, MessageForm::Console) << '\n';
  }
  void message_value(std::string_view msg, int32_t ival, float rval, int32_t sel) override {
    fio::console() << message_value_text(msg, ival, rval, sel, MessageForm::Console) << '\n';
  }
  // There is no box here, so the text becomes a plain console line. Ending the run is left to the
  // caller, which throws after this returns.
  void stop_warning(std::string_view msg) override { message_line(msg); }
  void error_box(std::string_view msg, std::string_view) override { message_line(msg); }
  void update_live_plot(int32_t) override {}
  void clear_live_plot() override {}
  void reset_live_plot() override {}
  // The cycle stays as handed in, so without a bound sink no stop is ever requested.
  void check_stop_request(int32_t&) override {}
};

}  // namespace

std::string message_line_text(std::string_view msg, MessageForm form) {
  const std::string_view text = fio::trim_view(msg);
  // Blank text is settled before any marker is added, so a blank message gives a spacing line and
  // not a bare "=>".
  if (text.empty()) return form == MessageForm::Window_Area ? "" : "  ";
  if (has_own_marker(msg)) return std::string(text);
  return (form == MessageForm::Console ? " => " : " =>") + std::string(text);
}

std::string message_value_text(std::string_view msg, int32_t ival, float rval, int32_t sel, MessageForm form) {
  std::string line = has_own_marker(msg) ? "   " : " =>";
  line += fio::trim_view(msg);
  line += value_part(ival, rval, sel, form);
  // The limit covers marker, text and value together: 3 columns of marker and 12 of a real leave
  // 117 for the message before the end of the value is cut.
  if (form != MessageForm::Console && line.size() > Window_Value_Width) line.resize(Window_Value_Width);
  return fio::trim(line);
}

void bind_sink(std::shared_ptr<Run_Sink> s) { front().Sink = std::move(s); }

// The bound sink is looked up at each call, so a new binding holds from the next message on, and
// binding null brings the fallback back. Do not keep the reference across bind_sink: the replaced
// sink is destroyed with its last owner.
Run_Sink& sink() {
  static FallbackSink fallback;
  Run_Sink* s = front().Sink.get();
  return s ? *s : fallback;
}

void Write_Message_Line(std::string_view msg) { sink().message_line(msg); }

void Write_Message_Value(std::string_view msg, int32_t ival, float rval, int32_t sel) {
  sink().message_value(msg, ival, rval, sel);
}

void Stop_Warning_Box(std::string_view msg, int32_t stop) {
  // The box is shown before the throw, since the exception's text is empty and could not tell the
  // user why the run ended.
  sink().stop_warning(fio::trim_view(msg));
  // The text has reached the user through the box; the stop carries no text of its own.
  if (stop != 0) throw fio::ProgramStop("", 1);
}

void Stop_Interrupted() {
  sink().stop_warning(fio::trim_view(" Program interrupted"));
  throw fio::ProgramStop("", 1);
}

void Error_Message_Box(std::string_view msg, std::optional<std::string_view> title) {
  std::string t = "Error Message";
  // The title is cut to 80 characters before trimming. The sink receives a view of this local
  // string, so one that keeps the title must copy it.
  if (title) t = fio::trim(title->substr(0, 80));
  sink().error_box(fio::trim_view(msg), t);
}

void Update_Live_Plot(int32_t n) { sink().update_live_plot(n); }
void Check_Stop_Request(int32_t& cycle) { sink().check_stop_request(cycle); }

// ---- the recording sink ------------------------------------------------------------------

void RecordingSink::message_line(std::string_view msg) {
  // The form is applied on recording, so events hold the text as shown, while the box events below
  // keep theirs as passed.
  events.push_back({Kind::Line, message_line_text(msg, form_), "", 0});
}
void RecordingSink::message_value(std::string_view msg, int32_t ival, float rval, int32_t sel) {
  events.push_back({Kind::Value, message_value_text(msg, ival, rval, sel, form_), "", 0});
}
void RecordingSink::stop_warning(std::string_view msg) {
  events.push_back({Kind::Stop_Box, std::string(msg), "Stop/Warning Box", 0});
}
void RecordingSink::error_box(std::string_view msg, std::string_view title) {
  events.push_back({Kind::Error_Box, std::string(msg), std::string(title), 0});
}
void RecordingSink::update_live_plot(int32_t n) { events.push_back({Kind::Plot_Update, "", "", n}); }
void RecordingSink::clear_live_plot() { events.push_back({Kind::Plot_Clear, "", "", 0}); }
void RecordingSink::reset_live_plot() { events.push_back({Kind::Plot_Reset, "", "", 0}); }
void RecordingSink::check_stop_request(int32_t& cycle) {
  // Only the number is copied; the caller's cycle is not changed.
  events.push_back({Kind::Stop_Check, "", "", cycle});
}

std::vector<std::string> RecordingSink::lines() const {
  std::vector<std::string> out;
  for (const Event& e : events)
    if (e.kind == Kind::Line || e.kind == Kind::Value) out.push_back(e.text);
  return out;
}

}  // namespace kv
