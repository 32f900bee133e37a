// Boxes, their copies to an output unit, the stop after a fatal error and the info window,
// through the recording binding (which behaves as the windowed programs do).
#include <gtest/gtest.h>

#include <sstream>

#include "murvlib/murv_messages.h"

namespace {

using murv::BoxKind;

// Fixture for boxes caught by the recorder. murv::messages_state is a global that outlives a test,
// so it is reset on both sides: titles, answers and the window handle left by one test must not
// reach the next.
class Boxes : public ::testing::Test {
 protected:
  void SetUp() override { murv::messages_state.reset(); }
  void TearDown() override { murv::messages_state.reset(); }
  murv::RecordingMessages rec;
  // Declared after rec because it takes a reference to it: members are destroyed in reverse order,
  // so the binding ends while the recorder still exists.
  murv::ScopedMessageBinding bind{rec};
  std::ostringstream unit;
};

struct CopyCase {
  const char* name;
  BoxKind kind;
  bool with_routine;
  const char* expected;  // the lines written on the unit
  int icon;
};

TEST_F(Boxes, CopiesEachBoxToTheUnitWithoutTrailingBlanks) {
  const CopyCase cases[] = {
      {"info", BoxKind::Info, false, " \n message here\n \n", 4},
      {"warning", BoxKind::Warning, false, "****\n**** WARNING: message here\n****\n", 3},
      {"error", BoxKind::Error, false, "****\n**** ERROR: message here\n****\n \n", 3},
      {"error+routine", BoxKind::Error, true,
       "****\n**** ERROR: message here\n****\n \n**** Subroutine: Read_Thing\n", 3},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The unit and the recorder are shared by all rows, so both are emptied here. Otherwise the
    // exact text and the count of one box would fail from the second row on.
    unit.str("");
    rec.clear();
    const std::string msg = "message here   ";
    if (c.kind == BoxKind::Info) murv::Show_Info_Box(msg, &unit);
    if (c.kind == BoxKind::Warning) murv::Show_Warning_Box(msg, &unit);
    // The routine name carries two trailing blanks, and the expected line ends right after
    // Read_Thing, so the name is trimmed like the message.
    if (c.kind == BoxKind::Error)
      murv::Show_Error_Box(msg, &unit, c.with_routine ? std::optional<std::string_view>("Read_Thing  ") : std::nullopt,
                           false);
    EXPECT_EQ(unit.str(), c.expected);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].title, murv::box_title(c.kind));
    // The box itself gets the message with its three trailing blanks; trimming applies only to the
    // copy on the unit.
    EXPECT_EQ(rec.boxes[0].message, msg);
    EXPECT_EQ(rec.boxes[0].codes.icon, c.icon);
    EXPECT_EQ(rec.boxes[0].codes.buttons, 0);
  }
}

TEST_F(Boxes, WithoutAUnitNothingIsWrittenAndNoStop) {
  murv::Show_Warning_Box("careful");
  // A stop is asked for, but with a null unit the call returns. The request is still passed to the
  // binding, as the recorded stop value shows.
  EXPECT_NO_THROW(murv::Show_Error_Box("bad", nullptr, "Sub", true));
  ASSERT_EQ(rec.boxes.size(), 2u);
  EXPECT_EQ(rec.boxes[1].title, "Error Message");
  EXPECT_FALSE(rec.boxes[1].had_unit);
  EXPECT_EQ(rec.boxes[1].stop, std::optional<bool>(true));
}

TEST_F(Boxes, FatalErrorWritesItsLinesThenStopsWithAFailureStatus) {
  try {
    murv::Show_Error_Box("cannot go on", &unit, "Calc_Thing", true);
    FAIL() << "no stop";
  } catch (const fio::ProgramStop& s) {
    EXPECT_NE(s.status(), 0);
  }
  EXPECT_EQ(unit.str(),
            "****\n**** ERROR: cannot go on\n****\n \n**** Subroutine: Calc_Thing\n"
            "**** The Program Will Stop Here.\n");
  ASSERT_EQ(rec.boxes.size(), 1u);  // the box came first
}

TEST_F(Boxes, QuestionsSetTheirTitleBufferAndKeepTheAnswer) {
  // Answers are used up in order, one for each question: 1 counts as yes and 2 as no. The third
  // question finds none left and gets button 0.
  rec.answers = {1, 2};
  murv::Show_Question_Box("Overwrite?", "Files");
  EXPECT_EQ(murv::messages_state.question_title, "Files");
  EXPECT_TRUE(murv::question_answered_yes());
  murv::Show_Question_Box_Info("Go on?", std::string(100, 'T'));
  // The title buffer holds 80 characters, so the 100 given are cut to the first 80.
  EXPECT_EQ(murv::messages_state.question_info_title.view(), std::string(80, 'T'));
  EXPECT_FALSE(murv::question_answered_yes());
  murv::Show_Question_Box("Again?");  // no title: the buffer is blanked
  EXPECT_TRUE(murv::messages_state.question_title.blank());
  EXPECT_EQ(murv::messages_state.answer_button, 0);
  ASSERT_EQ(rec.boxes.size(), 3u);
  EXPECT_EQ(rec.boxes[0].codes.buttons, 3);
  EXPECT_EQ(rec.boxes[0].codes.icon, 2);
  EXPECT_EQ(rec.boxes[1].codes.icon, 1);
  // An omitted title reaches the box as the blanked buffer, 80 blanks, and not as an empty string.
  EXPECT_EQ(rec.boxes[2].title, std::string(80, ' '));
}

TEST_F(Boxes, InfoWindowCollectsLinesUntilClosed) {
  murv::Close_Info_Window();  // nothing open: only the handle is reset
  EXPECT_TRUE(rec.windows.empty());
  EXPECT_EQ(murv::messages_state.info_handle, -1);

  murv::Append_Info_Window("A   ");
  murv::Append_Info_Window("B");
  ASSERT_EQ(rec.windows.size(), 1u);
  // The second append reuses the open window. Each line loses its trailing blanks and ends in CR
  // LF.
  EXPECT_EQ(rec.windows[0].text, "A\r\nB\r\n");
  EXPECT_EQ(rec.windows[0].editor_flags, 0x80002C);
  EXPECT_TRUE(murv::messages_state.info_open);

  murv::Close_Info_Window();
  EXPECT_TRUE(rec.windows[0].closed);
  EXPECT_EQ(murv::messages_state.info_handle, -1);
  EXPECT_FALSE(murv::messages_state.info_open);

  murv::Append_Info_Window("C", 1);  // a new, empty window
  ASSERT_EQ(rec.windows.size(), 2u);
  EXPECT_EQ(rec.windows[1].text, "C\r\n");
  // The optional argument selects the editor flags: 1 gives 0x800024, which is the default
  // 0x80002C less 8, and 2 gives 0.
  EXPECT_EQ(rec.windows[1].editor_flags, 0x800024);
  EXPECT_EQ(murv::info_editor_flags(2), 0);
}

}  // namespace
