// The console forms of the messages and the console binding.
#include <gtest/gtest.h>

#include <sstream>

#include "murvlib/murv_messages.h"

namespace {

// Fixture that redirects console output to a string and message input to a reader held in the
// test. TearDown sets both back to null before the members are destroyed, so the library keeps no
// pointer to a dead stream.
class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    murv::messages_state.reset();
    fio::set_console(out.rdbuf());
    murv::set_message_input(&in);
  }
  void TearDown() override {
    fio::set_console(nullptr);
    murv::set_message_input(nullptr);
    murv::messages_state.reset();
  }
  // Assigns into the same reader object, so the pointer handed over in SetUp stays valid and need
  // not be set again.
  void give_input(std::string_view text) { in = fio::LineReader::from_text(text); }
  std::ostringstream out;
  fio::LineReader in;
  murv::ConsoleMessages console;
  murv::ScopedMessageBinding bind{console};
};

TEST_F(Console, InfoLinesTakeTheArrowUnlessTheTextStartsWithEquals) {
  // Leading blanks are skipped when looking for the equals sign, yet they stay in the output, as
  // in " = title". A blank text gives a line of two blanks whatever its length.
  const std::pair<const char*, const char*> cases[] = {
      {"", "  \n"},
      {"    ", "  \n"},
      {"=> done  ", "=> done\n"},
      {" = title", " = title\n"},
      {"word  ", " =>word\n"},
      {" indented", " => indented\n"},
  };
  for (const auto& [text, expected] : cases) {
    out.str("");
    murv::Print_Info_Line(text);
    EXPECT_EQ(out.str(), expected) << '"' << text << '"';
  }
}

TEST_F(Console, InfoMessageKeepsTheFullTextAndGoesToTheUnit) {
  std::ostringstream unit;
  murv::Print_Info_Message("abc  ", &unit);
  murv::Print_Info_Message("def");
  EXPECT_EQ(unit.str(), " => abc  \n");
  // A message given a unit goes there instead of to the console, so "abc" does not appear here.
  EXPECT_EQ(out.str(), " => def\n");
  murv::Print_Plain_Message("  plain   ");
  EXPECT_EQ(out.str(), " => def\n  plain\n");
}

TEST_F(Console, ErrorMessageWithoutFatalReturnsAfterItsLines) {
  std::ostringstream unit;
  murv::Print_Error_Message("bad value  ", &unit, "Read_It  ");
  // Without a routine name the Subroutine line is left out, and an explicit false returns just as
  // the omitted argument does.
  murv::Print_Error_Message("second", &unit, std::nullopt, false);
  EXPECT_EQ(unit.str(),
            " => Error in Subroutine: Read_It\n => Message Error: bad value\n => Message Error: second\n");
  EXPECT_EQ(out.str(), "");
}

TEST_F(Console, FatalErrorWaitsForEnterAndStopsWithAFailureStatus) {
  std::ostringstream unit;
  give_input("\nleft over\n");
  try {
    murv::Show_Error_Box("no cell", &unit, "Set_Cell", true);
    FAIL() << "no stop";
  } catch (const fio::ProgramStop& s) {
    EXPECT_NE(s.status(), 0);
  }
  EXPECT_EQ(unit.str(),
            " => Error in Subroutine: Set_Cell\n => Message Error: no cell\n"
            " => Fatal error: the program stops here.\n");
  // The message lines went to the unit, but the prompt still goes to the console, where the user
  // has to answer it.
  EXPECT_EQ(out.str(), "\n => Press <enter> to finish \n");
  EXPECT_EQ(in.line_number(), 1u);  // one line read
}

TEST_F(Console, QuestionsReadOneLetter) {
  give_input("yes please\n");
  murv::Show_Question_Box("Overwrite? ", "ignored title");
  // The title is not printed in the console form, and only the first letter of the reply is kept.
  EXPECT_EQ(out.str(), " \nOverwrite? ");
  EXPECT_EQ(murv::messages_state.answer_char, 'y');
  EXPECT_TRUE(murv::question_answered_yes());
  murv::Print_Question_Message();  // end of input: blank answer
  EXPECT_EQ(murv::messages_state.answer_char, ' ');
  EXPECT_FALSE(murv::question_answered_yes());
}

TEST_F(Console, BindingSendsBoxesAndTheInfoWindowToTheConsole) {
  murv::Show_Info_Box("hello");
  murv::Show_Warning_Box("careful");
  murv::Append_Info_Window("line one   ");
  murv::Close_Info_Window();
  murv::Show_Error_Box("oops");
  // The info window line has no blank after its arrow, unlike the boxes: it takes the form of
  // Print_Info_Line, which also trims it. Closing the window prints nothing.
  EXPECT_EQ(out.str(), " => hello\n => careful\n =>line one\n => Message Error: oops\n");
}

}  // namespace
