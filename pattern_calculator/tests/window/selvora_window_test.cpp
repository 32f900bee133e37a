// The calculator driven headless by scripts: the start-up state of its commands and fields,
// New, a broken dialog of each group giving its one message, the template read back and
// calculated with the plot program started, a job file opened and calculated into the files
// gfortran writes, the results viewer, cancelled selectors, the tool bar, and a start on a
// real X server (the smoke test).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "murvlib/murv_messages.h"
#include "murvlib/tests/scratch_support.h"
#include "pattern_calculator/selvora_window.h"
#include "runtime/process.h"
#include "runtime/state_registry.h"

// The platform's font and display libraries keep what they allocate until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
namespace ctl = selvora::ctl;
namespace cmd = selvora::cmd;
using selvora::Selvora_State;

class Selvora_Program : public ::testing::Test {
 protected:
  void SetUp() override {
    fio::reset_states(fio::State_Scope::Library);
    murv::messages_state.reset();
    scratch_ = std::make_unique<murv_test::ScratchDir>("selvora_window", true);
    res::start(selvora::selvora_resources());
  }
  void TearDown() override {
    selvora::loop_probe() = nullptr;
    res::finish();
    scratch_.reset();
  }
  // The program under the script; `look` sees every message with the dialog selected.
  int run(const std::string& script, const std::function<void(const kit::Message&, Selvora_State&)>& look = {}) {
    selvora::loop_probe() = look;
    res::play_script(script);
    const int status = selvora::Selvora_Main(state);
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
    return status;
  }
  static std::vector<std::string> boxes() { return res::log().of("box"); }

  Selvora_State state;
  std::unique_ptr<murv_test::ScratchDir> scratch_;
  fio::ProcessRecorder processes_;  // the plot program is recorded, not started
};

bool enabled(int32_t field) { return res::get_state(field) == kit::FieldState::Enabled; }

// A valid SrTiO3 job typed into the dialog after New.
const std::string typed_job =
    "menu 40004\n"
    "type 1002 \"Typed SrTiO3\"\ntype 1013 \"P m -3 m\"\n"
    "cell 1004 1,1 \"3.905\"\ncell 1004 2,1 \"3.905\"\ncell 1004 3,1 \"3.905\"\n"
    "cell 1004 4,1 \"90\"\ncell 1004 5,1 \"90\"\ncell 1004 6,1 \"90\"\n"
    "spin 1033 3\n"
    "cell 1034 1,1 Sr\ncell 1034 2,1 Sr\ncell 1034 3,1 0.5\ncell 1034 4,1 0.5\ncell 1034 5,1 0.5\n"
    "cell 1034 6,1 0.44\ncell 1034 7,1 1\n"
    "cell 1034 1,2 Ti\ncell 1034 2,2 Ti\ncell 1034 3,2 0\ncell 1034 4,2 0\ncell 1034 5,2 0\n"
    "cell 1034 6,2 0.34\ncell 1034 7,2 1\n"
    "cell 1034 1,3 O\ncell 1034 2,3 O\ncell 1034 3,3 0.5\ncell 1034 4,3 0\ncell 1034 5,3 0\n"
    "cell 1034 6,3 0.53\ncell 1034 7,3 3\n"
    "click 1015\ntype 1017 \"1.56\"\n"
    "cell 1018 1,1 0.02\ncell 1018 2,1 -0.02\ncell 1018 3,1 0.12\ncell 1018 4,1 0.0015\n"
    "cell 1019 1,1 10\ncell 1019 2,1 0.05\ncell 1019 3,1 100\n"
    "type 1023 \"20\"\ntype 1038 \"4900\"\ntype 1039 \"4900\"\ntype 1045 \"typed\"\n";

TEST_F(Selvora_Program, StartAndNew) {
  std::vector<bool> seen;
  ASSERT_EQ(run("menu 40004\nmenu 40008\n",
                [&](const kit::Message& m, Selvora_State&) {
                  if (m.kind != kit::MsgKind::MenuSelect) return;
                  seen.push_back(res::command_is_enabled(0, cmd::calculate));
                  EXPECT_TRUE(enabled(ctl::title));
                  EXPECT_FALSE(enabled(ctl::random));
                  EXPECT_FALSE(enabled(ctl::lomerine));
                  EXPECT_FALSE(enabled(ctl::atoms));
                  EXPECT_EQ(res::get_cell_text(ctl::lomerine, 1, 1), "1");
                  EXPECT_EQ(res::get_radio(ctl::xrays), ctl::xrays);
                  EXPECT_EQ(res::get_text(ctl::work_dir), fs::current_path().string());
                  EXPECT_EQ(res::get_text(ctl::lambda), "");
                }),
            0);
  EXPECT_EQ(seen, (std::vector<bool>{true}));  // Exit leaves the loop before the probe
  EXPECT_TRUE(boxes().empty());
  // Before New: the job's commands greyed, its fields off.
  res::finish();
  res::start(selvora::selvora_resources());
  ASSERT_EQ(run("menu 40008\n",
                [&](const kit::Message&, Selvora_State&) {
                  for (int32_t c : {cmd::close, cmd::save, cmd::save_as, cmd::print, cmd::calculate})
                    EXPECT_FALSE(res::command_is_enabled(0, c)) << c;
                  for (int32_t f : {ctl::title, ctl::group, ctl::cell, ctl::lambda, ctl::output}) EXPECT_FALSE(
                      enabled(f)) << f;
                }),
            0);
}

// Each broken group gives its one error box; nothing is calculated and no program started.
TEST_F(Selvora_Program, BrokenDialogsGiveTheirMessage) {
  struct Case {
    std::string spoil;
    std::string message;
  };
  const Case cases[] = {
      {"cell 1004 2,1 \"\"\n", "Problems reading cell parameters!"},
      {"cell 1004 1,1 \"1e38\"\n", "The cell parameters describe no cell!"},
      {"click 1037\ntype 1031 \"x\"\n", "Problem reading Random distortion parameter!"},
      {"spin 1033 0\n", "No atoms was defined!"},
      {"cell 1034 3,2 \"zz\"\n", "Problem reading atoms parameters!"},
      {"type 1017 \"\"\n", "Problem reading wavelength value!"},
      {"type 1017 \"0\"\n", "Problem reading wavelength value!"},
      {"cell 1018 3,1 \"?\"\n", "Problem reading UVW, X parameters!"},
      {"cell 1019 2,1 \"0\"\n", "Problem reading Thmin, Step, Thmax parameters!"},
      {"cell 1019 3,1 \"5\"\n", "Problem reading Thmin, Step, Thmax parameters!"},
      {"type 1023 \"\"\n", "Problem reading Background level!"},
      {"type 1039 \"-3\"\n", "Problem reading Lorentzian/Gaussian size parameter!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    res::finish();
    res::start(selvora::selvora_resources());
    state = Selvora_State{};
    std::vector<int32_t> states;
    ASSERT_EQ(run(typed_job + c.spoil + "menu 40009\nanswer 1\nmenu 40008\n",
                  [&](const kit::Message& m, Selvora_State& st) {
                    if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::calculate) states.push_back(
                        st.Command_State);
                  }),
              0);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | " + c.message});
    EXPECT_EQ(states, std::vector<int32_t>{0});  // the loop reset the failed command
    EXPECT_TRUE(res::log().of("command").empty());
    EXPECT_FALSE(fs::exists("typed.dat"));
  }
}

// The typed job calculates and starts the plot program on its pattern without waiting; the
// template reads back and shows the normalised symbol; View Results shows the listing and
// drops the commands until its close request.
TEST_F(Selvora_Program, CalculationTemplateAndResults) {
  ASSERT_EQ(run(typed_job + "menu 40009\nmenu 40008\n"), 0);
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(res::log().of("command"), std::vector<std::string>{"tavimore-2006 typed.dat"});
  EXPECT_TRUE(fs::exists("typed.dat"));
  EXPECT_TRUE(fs::exists(".powder"));  // a typed job has no code
  EXPECT_EQ(state.job.Jobtype, selvora::jobtype::neutrons);

  res::finish();
  res::start(selvora::selvora_resources());
  state = Selvora_State{};
  std::string group_shown, output_shown;
  ASSERT_EQ(run("menu 40014\nanswer 1 \"" + (fs::current_path() / "SrTiO3_Template.cfl").string() +
                    "\"\nmenu 40013\nanswer 1\nmenu 40009\nmenu 40013\nmenu 40009\nclose 1\nmenu 40008\n",
                [&](const kit::Message& m, Selvora_State&) {
                  if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::template_job) {
                    group_shown = res::get_text(ctl::group);
                    output_shown = res::get_text(ctl::output);
                  }
                }),
            0);
  EXPECT_EQ(group_shown, "P m -3 m");
  EXPECT_EQ(output_shown, "SrTiO3_Template_selvora.dat");
  EXPECT_EQ(state.Job_Code, "SrTiO3_Template");
  // No listing yet: View Results says so. After the calculation it shows the listing, and the
  // calculation asked while it is open is dropped.
  EXPECT_EQ(boxes(), std::vector<std::string>{"Information Message | The file SrTiO3_Template.powder does not exist!"});
  EXPECT_EQ(res::log().of("command"), std::vector<std::string>{"tavimore-2006 SrTiO3_Template_selvora.dat"});
  EXPECT_TRUE(fs::exists("SrTiO3_Template.powder"));
}

// A whole job as a user runs it: Open on the neutron job file, Pattern Calculation, the plot
// program started on the pattern file; both files as gfortran writes them
// (tools/gen_selvora_run_goldens.py).
TEST_F(Selvora_Program, OpenedJobCalculatedAsTheGoldens) {
  const fs::path data = fs::path(KV_SOURCE_DIR) / "pattern_calculator/tests/data";
  fs::copy_file(data / "selvora_srtio3_neutrons.cfl", "srtio3_neutrons.cfl");
  ASSERT_EQ(run("menu 40002\nanswer 1 \"" + (fs::current_path() / "srtio3_neutrons.cfl").string() +
                "\"\nmenu 40009\nmenu 40008\n"),
            0);
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(res::log().of("command"), std::vector<std::string>{"tavimore-2006 srtio3_neutrons_selvora.dat"});
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(slurp("srtio3_neutrons_selvora.dat"), slurp(data / "selvora_srtio3_neutrons_window.dat"));
  EXPECT_EQ(slurp("srtio3_neutrons.powder"), slurp(data / "selvora_srtio3_neutrons_window.powder"));
}

// Save as always asks for the name and the job takes it; Save then writes under that code;
// Close of a broken dialog keeps the job open, of a valid one writes it and greys the job.
TEST_F(Selvora_Program, SaveAndClose) {
  const std::string saved = (fs::current_path() / "mine.cfl").string();
  std::vector<bool> calculate_on;
  ASSERT_EQ(run(typed_job + "menu 40006\nanswer 1 \"" + saved + "\"\ntype 1002 \"Second title\"\nmenu 40003\n" +
                    "type 1017 \"\"\nmenu 40005\nanswer 1\ntype 1017 \"1.56\"\nmenu 40005\nmenu 40008\n",
                [&](const kit::Message& m, Selvora_State&) {
                  if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::close)
                    calculate_on.push_back(res::command_is_enabled(0, cmd::calculate));
                }),
            0);
  EXPECT_EQ(res::log().of("file").size(), 1u);  // only Save as asked
  EXPECT_EQ(state.Job_File_Name, "");           // Close reset the job
  EXPECT_EQ(calculate_on, (std::vector<bool>{true, false}));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Problem reading wavelength value!"});
  const std::string text = scratch_->read("mine.cfl");
  EXPECT_EQ(text.substr(0, 19), "Title  Second title");
  EXPECT_NE(text.find("\nJobtype   Neutrons\n"), std::string::npos);
}

// The output name: blank gives the code and "_selvora.dat", a name without ".dat" gets it
// appended, one holding ".dat" anywhere stays as typed.
TEST_F(Selvora_Program, OutputNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "mine_selvora.dat"}, {"pattern", "pattern.dat"}, {"a.dat.old", "a.dat.old"}, {"b.dat", "b.dat"}};
  std::string script = "menu 40014\nanswer 1 \"" + (fs::current_path() / "mine.cfl").string() + "\"\n";
  for (const auto& c : cases) script += "type 1045 \"" + c.first + "\"\nmenu 40003\n";
  std::vector<std::string> names;
  ASSERT_EQ(run(script + "menu 40008\n",
                [&](const kit::Message& m, Selvora_State& st) {
                  if (m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::save)
                    names.push_back(std::string(st.Output_Data_File.trimmed()));
                }),
            0);
  std::vector<std::string> want;
  for (const auto& c : cases) want.push_back(c.second);
  EXPECT_EQ(names, want);
}

// The atom grid: max(n, 5) rows when a job is shown, max(n, 9) after the count changes, the
// rows after the atoms read-only.
TEST_F(Selvora_Program, AtomGridRows) {
  struct Seen {
    int32_t rows;
    kit::FieldState after_last;
  };
  std::vector<Seen> seen;
  ASSERT_EQ(run("menu 40014\nanswer 1 \"" + (fs::current_path() / "t.cfl").string() +
                    "\"\nspin 1033 4\nspin 1033 12\nmenu 40008\n",
                [&](const kit::Message& m, Selvora_State&) {
                  const bool shown = m.kind == kit::MsgKind::MenuSelect && m.value1 == cmd::template_job;
                  const bool spun = m.kind == kit::MsgKind::FieldChanged && m.value1 == ctl::atom_count &&
                                    m.value2 == ctl::atom_count;
                  if (!shown && !spun) return;
                  const int32_t n = res::get_integer(ctl::atom_count);
                  const int32_t rows = res::grid_row_count(ctl::atoms);
                  seen.push_back({rows, n < rows ? res::get_cell_state(ctl::atoms, 1, n + 1)
                                  : kit::FieldState::Enabled});
                }),
            0);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].rows, 5);   // the template's 3 atoms
  EXPECT_EQ(seen[0].after_last, kit::FieldState::ReadOnly);
  EXPECT_EQ(seen[1].rows, 9);
  EXPECT_EQ(seen[1].after_last, kit::FieldState::ReadOnly);
  EXPECT_EQ(seen[2].rows, 12);
}

// A pattern file gone before the plot program starts, and the listing of a job not yet named.
TEST_F(Selvora_Program, MissingFiles) {
  selvora::Selvora_State st;
  res::bind_window_messages();
  res::open_main_window("test", 0, 0, 0, ctl::dialog);
  st.Output_Data_File = "gone.dat";
  res::play_script("answer 1\nanswer 1\n");
  selvora::Start_Plot_Program(st);
  selvora::View_Results(st);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Sorry, the file gone.dat was not found",
                                               "Information Message | The file .powder does not exist!"}));
  EXPECT_TRUE(res::log().of("command").empty());
  res::close_main_window();
}

// Cancelled selectors read and change nothing, and the program goes on.
TEST_F(Selvora_Program, CancelledSelectors) {
  ASSERT_EQ(run("menu 40002\nanswer 0\nmenu 40014\nanswer 0\nmenu 40008\n"), 0);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(state.Job_File_Name, "");
  EXPECT_FALSE(fs::exists("SrTiO3_Template.cfl"));
}

// The tool bar: its buttons in order, each with a 24 x 24 picture, its tip from the string
// table, and greyed with its command until a job is open.
TEST_F(Selvora_Program, ToolbarPicturesTipsAndGreying) {
  const kit::ResourceSet& set = selvora::selvora_resources();
  std::vector<int32_t> order;
  for (const kit::ToolbarButton& b : set.toolbars.at(30101).buttons) {
    order.push_back(b.separator ? 0 : b.command);
    if (b.separator) continue;
    SCOPED_TRACE(b.command);
    ASSERT_TRUE(set.bitmaps.count(b.image));
    const std::string& png = set.bitmaps.at(b.image).bytes;
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](std::size_t at) {
      return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
             (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 24u);  // the header's width and height
    EXPECT_EQ(be32(20), 24u);
  }
  EXPECT_EQ(order, (std::vector<int32_t>{40004, 40002, 40005, 40003, 40007, 0, 40009, 0, 40011, 0, 40008}));
  EXPECT_EQ(set.toolbars.at(30101).buttons.front().image, 30101);

  std::vector<std::string> bars;
  ASSERT_EQ(run("menu 40012\nmenu 40004\nmenu 40008\n",
                [&](const kit::Message& m, Selvora_State&) {
                  if (m.kind == kit::MsgKind::MenuSelect) bars.push_back(res::toolbar_contents(0, 1));
                }),
            0);
  ASSERT_EQ(bars.size(), 2u);  // after About (which does nothing), then after New
  EXPECT_EQ(bars[0],
            "#40004 New File\n#40002 Open file\n#40005 Close file greyed\n#40003 Save file greyed\n"
            "#40007 Print file greyed\n-\n#40009 Pattern calculation greyed\n-\n#40011 Help\n-\n"
            "#40008 Exit of the program\n");
  EXPECT_EQ(bars[1],
            "#40004 New File\n#40002 Open file\n#40005 Close file\n#40003 Save file\n#40007 Print file\n-\n"
            "#40009 Pattern calculation\n-\n#40011 Help\n-\n#40008 Exit of the program\n");
}

// A start on the platform the environment gives (the xcb one under Xvfb).
TEST_F(Selvora_Program, Smoke) {
  ASSERT_EQ(run(typed_job + "menu 40008\n"), 0);
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
