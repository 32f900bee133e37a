// The message queue's switches, the field-changed rule of the dialog model, scripts and
// the command call: what every windowed program relies on, without a window.
#include <gtest/gtest.h>

#include "kit/core/dialog_model.h"
#include "kit/core/messages.h"
#include "kit/core/os.h"
#include "kit/core/resources.h"
#include "kit/core/script.h"
#include "runtime/errors.h"
#include "runtime/process.h"

namespace {

TEST(KitMessages, MoveReleaseAndFieldChangesArriveOnlyWhenAskedFor) {
  kit::MessageQueue q;
  kit::Message move{kit::MsgKind::MouseMove}, release{kit::MsgKind::MouseButUp}, field{kit::MsgKind::FieldChanged},
      press{kit::MsgKind::MouseButDown};
  for (auto m : {move, release, field, press}) q.post(m);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q.peek_take()->kind, kit::MsgKind::MouseButDown);
  q.enable(kit::MsgKind::MouseMove, true);
  q.enable(kit::MsgKind::FieldChanged, true);
  q.enable(kit::MsgKind::MouseButDown, false);
  for (auto m : {move, release, field, press}) q.post(m);
  EXPECT_EQ(q.peek_take()->kind, kit::MsgKind::MouseMove);
  EXPECT_EQ(q.peek_take()->kind, kit::MsgKind::FieldChanged);
  EXPECT_FALSE(q.peek_take());
  q.reset();
  q.post(move);
  EXPECT_TRUE(q.empty());
}

kit::DialogRes dialog_of(const char* text) {
  kit::ResourceParse p = kit::parse_resources(text, "t.kres");
  EXPECT_TRUE(p.ok());
  return p.set.dialogs.begin()->second;
}

std::vector<std::string> describe(const std::vector<kit::Message>& ms) {
  std::vector<std::string> out;
  for (const auto& m : ms) out.push_back(m.describe());
  return out;
}

TEST(KitDialogModel, TextFieldsReportWhenLeftInPlaceChangesReportTheSameFieldTwice) {
  kit::DialogRes res = dialog_of(
      "dialog 7 \"D\" {\n edit 1 \n radio 2 \"a\"\n radio 3 \"b\"\n check 4 \"c\"\n spin 5 range=0..9\n"
      " grid 6 rows=2 { column real \"x\" }\n ok 8 \"OK\"\n}\n");
  kit::DialogState d(res);
  std::vector<kit::Message> got;
  auto enter = [&](int32_t id, int32_t r = 0, int32_t c = 0) {
    for (auto& m : d.user_entered(id, r, c)) got.push_back(m);
  };
  enter(1);        // from nothing focused: no message
  enter(3);        // leaving the edit
  got.push_back(d.user_changed(3));
  enter(4);        // leaving a radio reports nothing
  got.push_back(d.user_changed(4));
  enter(5);
  got.push_back(d.user_changed(5));
  enter(6, 1, 1);  // leaving the spin for a grid cell
  enter(6, 2, 1);  // cell to cell in the grid
  enter(8);        // leaving the grid
  EXPECT_EQ(describe(got), (std::vector<std::string>{
                               "field 1->3", "field 3->3", "field 4->4", "field 5->5",
                               "field 5->6 cell (0,0)->(1,1)", "field 6->6 cell (1,1)->(2,1)",
                               "field 6->8 cell (2,1)->(0,0)"}));
}

TEST(KitDialogModel, RadioGroupsAndProgrammingErrors) {
  kit::DialogRes res = dialog_of("dialog 7 \"D\" {\n radio 2 \"a\"\n radio 3 \"b\"\n check 4 \"c\"\n radio 5 \"d\"\n}\n");
  kit::DialogState d(res);
  EXPECT_EQ(d.radio_group(2), (std::vector<int32_t>{2, 3}));
  EXPECT_TRUE(d.field(2).check);  // a group starts on its first radio
  EXPECT_TRUE(d.field(5).check);  // another group after the check box
  d.select_radio(3);
  EXPECT_FALSE(d.field(2).check);
  EXPECT_TRUE(d.field(3).check);
  EXPECT_TRUE(d.field(5).check);
  try {
    d.field(1099);
    FAIL();
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "dialog 7 has no field 1099");
  }
  EXPECT_THROW(d.field_of(4, {kit::ControlKind::Radio}), fio::ProgramStop);
}

TEST(KitScript, StepsAndFaults) {
  kit::Script s = kit::parse_script("type 1023 \"Silicon test\"\n# a comment\n\nclick 1231 1,2\npress 1 \"200,150\" shift\n");
  ASSERT_EQ(s.steps.size(), 3u);
  EXPECT_EQ(s.steps[0].text_arg(1), "Silicon test");
  EXPECT_EQ(s.steps[1].pair_arg(1), (std::pair<int32_t, int32_t>{1, 2}));
  EXPECT_EQ(s.steps[2].line, 5);
  struct Bad {
    const char* text;
    const char* what;
  } bad[] = {{"jump 3\n", "script line 1: unknown action 'jump'"},
             {"type 3 \"abc\n", "script line 1: unterminated text"}};
  for (const Bad& b : bad) {
    try {
      kit::parse_script(b.text);
      FAIL() << b.text;
    } catch (const fio::ProgramStop& e) {
      EXPECT_STREQ(e.what(), b.what);
    }
  }
  try {
    s.steps[0].int_arg(3);
    FAIL();
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "script line 1: type needs argument 4");
  }
}

TEST(KitOs, CommandsStartFromAnArgumentVectorAndAFailedStartIsError13) {
  EXPECT_EQ(kit::os::split_command("kedlo \"my job.pcr\"  x"), (std::vector<std::string>{"kedlo", "my job.pcr", "x"}));
  EXPECT_EQ(kit::os::split_command("quendale a;rm -rf b"), (std::vector<std::string>{"quendale", "a;rm", "-rf", "b"}));
  {
    fio::ProcessRecorder rec;
    kit::os::CommandFlags flags;
    flags.wait = true;
    EXPECT_EQ(kit::os::run_command("kedlo si.pcr", flags), kit::os::command_ok);
    flags.in_terminal = true;
    EXPECT_EQ(kit::os::run_command("quendale si", flags), kit::os::command_ok);
    ASSERT_EQ(rec.calls().size(), 2u);
    EXPECT_EQ(rec.calls()[0].line(), "kedlo si.pcr");
    EXPECT_EQ(rec.calls()[1].argv.back(), "si");
    EXPECT_EQ(rec.calls()[1].argv[1], "-e");
    rec.set_start_failure(true);
    EXPECT_EQ(kit::os::run_command("nothing", flags), kit::os::command_start_failed);
  }
  kit::os::CommandFlags wait;
  wait.wait = true;
  int32_t code = -1;
  EXPECT_EQ(kit::os::run_command("true", wait, &code), kit::os::command_ok);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(kit::os::run_command("/nonexistent/program", wait), kit::os::command_start_failed);
  EXPECT_EQ(kit::os::run_command("", wait), kit::os::command_start_failed);
}

}  // namespace
