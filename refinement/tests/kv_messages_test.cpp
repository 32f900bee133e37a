// Run messages: the line forms of the windowed text area, the windowed log file and the
// console, the boxes through the recording sink, and the console binding.
#include <gtest/gtest.h>

#include <sstream>

#include "kv_test_support.h"
#include "refinement/console/kv2k_sink.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"
#include "runtime/units.h"

namespace {

using kv::MessageForm;
using F = MessageForm;

// One message with the line wanted in each form. A message that already opens with an arrow
// ("==>", " =>" or "=>") keeps its own; the others get " =>" in the windowed forms and " => " on
// the console, so " Singular..." shows one blank more there. Trailing blanks are cut. A blank
// message gives an empty line in the area but two blanks in the file and on the console.
struct LineCase {
  const char* msg;
  const char* area;
  const char* file;
  const char* console;
};

TEST(MessageForms, LinesInEachForm) {
  const LineCase cases[] = {
      {" Singular matrix!!, fix some parameters!", " => Singular matrix!!, fix some parameters!",
       " => Singular matrix!!, fix some parameters!", " =>  Singular matrix!!, fix some parameters!"},
      {"==> Check wrong box constraints, 0-initial values, etc",
       "==> Check wrong box constraints, 0-initial values, etc",
       "==> Check wrong box constraints, 0-initial values, etc",
       "==> Check wrong box constraints, 0-initial values, etc"},
      {" => W A R N I N G: Dlim not applied!   ", " => W A R N I N G: Dlim not applied!",
       " => W A R N I N G: Dlim not applied!", " => W A R N I N G: Dlim not applied!"},
      {"=>       WARNING: error opening file korvalin.dim", "=>       WARNING: error opening file korvalin.dim",
       "=>       WARNING: error opening file korvalin.dim", "=>       WARNING: error opening file korvalin.dim"},
      {"", "", "  ", "  "},
      {"     ", "", "  ", "  "},
      {"Reading   ", " =>Reading", " =>Reading", " => Reading"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.msg);
    EXPECT_EQ(kv::message_line_text(c.msg, F::Window_Area), c.area);
    EXPECT_EQ(kv::message_line_text(c.msg, F::Window_File), c.file);
    EXPECT_EQ(kv::message_line_text(c.msg, F::Console), c.console);
  }
}

// The selector sel picks what follows the text: 1 ival, 2 rval, 3 both joined by "and". The values
// 0 and 7 leave the text alone.
struct ValueCase {
  const char* msg;
  int32_t ival;
  float rval;
  int32_t sel;
  MessageForm form;
  const char* line;
};

// Integers take eight columns, so 123456789 with its nine digits becomes asterisks. Windowed reals
// keep four significant digits, 12346 switching to 0.1235E+05, while the console keeps six, as in
// 12.3457. A text whose first nonblank is "=" gets three blanks here instead of an arrow, and the
// console prefix lacks the extra blank of its line form.
TEST(MessageForms, ValuesBySelector) {
  const ValueCase cases[] = {
      {" STOP at cycle", 12, 0.0f, 1, F::Window_Area, " => STOP at cycle      12"},
      {" Test", 4, 0.5f, 3, F::Window_Area, " => Test       4and   0.5000"},
      {" Test", 4, 0.5f, 0, F::Window_Area, " => Test"},
      {" Test", 4, 0.5f, 7, F::Window_File, " => Test"},
      {" ===================>>> CYCLE:", 3, 0.0f, 1, F::Window_Area, "    ===================>>> CYCLE:       3"},
      {" =>    Bragg R-factor:", 0, 12.3456f, 2, F::Window_Area, "    =>    Bragg R-factor:   12.35"},
      {" Chi2:", 0, 12346.0f, 2, F::Window_Area, " => Chi2:  0.1235E+05"},
      {" Chi2:", 0, 0.0f, 2, F::Window_Area, " => Chi2:   0.000"},
      {" n:", 123456789, 0.0f, 1, F::Window_Area, " => n:********"},
      {" value", 0, 12.345678f, 2, F::Console, " => value         12.3457"},
      {" both", 4, 0.5f, 3, F::Console, " => both       4and           0.5000"},
      {"= own", 4, 0.5f, 1, F::Console, "   = own       4"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.msg);
    EXPECT_EQ(kv::message_value_text(c.msg, c.ival, c.rval, c.sel, c.form), c.line);
  }
}

TEST(MessageForms, WindowedValueLineIsCutAt132ConsoleIsNot) {
  const std::string msg(140, 'x');
  // The prefix takes 3 of the 132 columns, which leaves 129 for the text, so the value 5 is lost.
  // The console line runs to 3 + 140 + 8 = 151 characters.
  EXPECT_EQ(kv::message_value_text(msg, 5, 0, 1, F::Window_Area), " =>" + std::string(129, 'x'));
  EXPECT_EQ(kv::message_value_text(msg, 5, 0, 1, F::Console), " =>" + msg + "       5");
}

class Boxes : public kv_test::EngineTest {};

TEST_F(Boxes, StopZeroReturnsStopOneThrowsAfterTheBox) {
  kv::Stop_Warning_Box(" Too many reflections   ", 0);
  ASSERT_EQ(sink_->events.size(), 1u);
  EXPECT_EQ(sink_->events[0].kind, kv::RecordingSink::Kind::Stop_Box);
  EXPECT_EQ(sink_->events[0].text, " Too many reflections");
  EXPECT_EQ(sink_->events[0].title, "Stop/Warning Box");
  // The box must reach the sink before the throw, which is why the sink holds a second event
  // although this call does not return.
  try {
    kv::Stop_Warning_Box(" Program interrupted", 1);
    FAIL() << "a stopping box must end the run";
  } catch (const fio::ProgramStop& s) {
    EXPECT_NE(s.status(), 0);
  }
  ASSERT_EQ(sink_->events.size(), 2u);
  EXPECT_EQ(sink_->events[1].text, " Program interrupted");
}

// Without a title the default stands. A given title loses its trailing blanks, keeps its leading
// ones and is cut at 80 characters.
TEST_F(Boxes, ErrorBoxTitles) {
  kv::Error_Message_Box("bad file");
  kv::Error_Message_Box("bad file", std::string_view("  Load   "));
  kv::Error_Message_Box("bad file", std::string_view(std::string(90, 't')));
  ASSERT_EQ(sink_->events.size(), 3u);
  EXPECT_EQ(sink_->events[0].title, "Error Message");
  EXPECT_EQ(sink_->events[1].title, "  Load");
  EXPECT_EQ(sink_->events[2].title, std::string(80, 't'));
}

class ConsoleBinding : public kv_test::EngineTest {};

TEST_F(ConsoleBinding, LinesGoToTheMessageUnit) {
  std::ostringstream out;
  fio::set_console(out.rdbuf());
  kv::bind_console_sink();
  kv::Write_Message_Line(" Reading");
  kv::Write_Message_Value(" value", 0, 12.345678f, 2);
  // The plot update and the stop request print nothing on the console: the expected text holds
  // just the two message lines, and cycle stays 4.
  kv::Update_Live_Plot(3);
  int32_t cycle = 4;
  kv::Check_Stop_Request(cycle);
  // The console must let go of the buffer before the local stream is destroyed.
  fio::set_console(nullptr);
  EXPECT_EQ(out.str(), " =>  Reading\n => value         12.3457\n");
  EXPECT_EQ(cycle, 4);

  kv_test::Temp_Dir dir;
  ASSERT_TRUE(kv::front().Units.open(34, "seq.log", fio::OpenMode::Replace).ok());
  // Once a message unit is set, lines go there in the file form: the empty message becomes two
  // blanks, and "= done" stays without an arrow.
  kv::front().Message_Unit = 34;
  kv::Write_Message_Line("");
  kv::Write_Message_Line("= done");
  // Closed before the read, so that the written lines are in the file.
  kv::front().Units.close(34);
  EXPECT_EQ(kv_test::read_text("seq.log"), "  \n= done\n");
}

TEST_F(ConsoleBinding, StoppedConsoleRunExitsNonZero) {
  std::ostringstream out, err;
  fio::set_console(out.rdbuf());
  kv::bind_console_sink();
  // run_main turns the stop into an exit status, so the test goes on after it. The error stream
  // stays empty because the message has already gone to the console.
  const int status = fio::run_main([] { kv::Stop_Warning_Box(" Program interrupted", 1); }, err);
  const int status_direct = fio::run_main([] { kv::Stop_Warning_Console(" Singular Matrix!! ", 1); }, err);
  kv::Stop_Warning_Console(" warning only", 0);
  fio::set_console(nullptr);
  EXPECT_NE(status, 0);
  EXPECT_NE(status_direct, 0);
  EXPECT_EQ(out.str(), " =>  Program interrupted\n =>  Singular Matrix!!\n =>  warning only\n");
  EXPECT_EQ(err.str(), "");
}

}  // namespace
