// Tests of the refinement dialog and its pages: an open job, a page run under a script with a
// look at its controls at the first wait, and the dispatch of the dialog's buttons recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editor/kedlo_refine.h"
#include "editor/tests/kedlo_job_support.h"

namespace kedlo_test {

class PageTest : public JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    kedlo::refpage::dispatch_probe() = [this](std::string_view name, int32_t a, int32_t b) {
      opened_.push_back(std::string(name) + " " + std::to_string(a) + (b ? " " + std::to_string(b) : ""));
      return hold_pages_;
    };
  }
  void TearDown() override {
    kedlo::refpage::dispatch_probe() = nullptr;
    JobTest::TearDown();
  }

  // Plays the script and runs the page; `look` is called once, at the first wait of `dialog`,
  // with that dialog selected.
  void run_page(int32_t dialog, const std::string& script, const std::function<void()>& page,
                const std::function<void()>& look = {}) {
    bool looked = false;
    kedlo::dialog_probe() = [&](int32_t d, const kit::Message*) {
      if (d != dialog || looked || !look) return;
      looked = true;
      kit::res::select_dialog(dialog);
      look();
    };
    kit::res::play_script(script);
    page();
    kedlo::dialog_probe() = nullptr;
    EXPECT_TRUE(kit::res::script_finished()) << script;
    if (look) {
      EXPECT_TRUE(looked) << "dialog " << dialog << " never waited";
    }
  }

  // For every round-trip file: `confirm` (the dialog or a page confirmed without a change,
  // under its own script) and Save give the file back as it was.
  void expect_round_trips(const std::function<void(const std::string& fixture)>& confirm) {
    for (const std::string& name : round_trip_fixtures()) {
      SCOPED_TRACE(name);
      write("job.pcr", with_aut(fixture(name)));
      const std::string expected = murv_test::slurp("job.pcr");  // a save keeps the user's file
      open_fixture(name);
      confirm(name);
      ASSERT_TRUE(kedlo::Save_PCR_File());
      EXPECT_EQ(murv_test::slurp("job.pcr"), expected);
      kedlo::editor().Edited = false;
    }
  }

  std::vector<std::string> opened_;  // "Dialog_RefPhaAtm1 2", "Dialog_RefPhaPatProfile 1 2"
  bool hold_pages_ = false;          // record the pages the dialog opens without opening them
};

}  // namespace kedlo_test
