// Tests of the pattern and phase-pattern pages: a page run under a script with a look at its
// controls at its first wait (or at every wait, the last look seeing the page before its
// closing button), a failure instead of an escaping kit fault, and short readers of cells.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "editor/kedlo_codes.h"
#include "editor/tests/kedlo_ref_support.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"

namespace kedlo_test {

class RefPageTest : public PageTest {
 protected:
  void run(int32_t dialog, const std::string& script, const std::function<void()>& page,
           const std::function<void()>& look = {}, bool every = false) {
    kit::qt::Backend::instance().log().clear();
    bool looked = false;
    kedlo::dialog_probe() = [&](int32_t d, const kit::Message*) {
      if (d != dialog || (looked && !every) || !look) return;
      looked = true;
      kit::res::select_dialog(dialog);
      look();
    };
    kit::res::play_script(script);
    try {
      page();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << "\n" << testing::PrintToString(boxes());
    }
    kedlo::dialog_probe() = nullptr;
    EXPECT_TRUE(kit::res::script_finished()) << testing::PrintToString(kit::res::log().lines());
    if (look) {
      EXPECT_TRUE(looked);
    }
  }

  // A cell's text without blanks, and whether a field (of the selected dialog) takes input.
  static std::string cell(int32_t grid, int32_t col, int32_t row = 1) {
    return kedlo::Strip(kit::res::get_cell_text(grid, col, row));
  }
  static bool on(int32_t field) { return kit::res::get_state(field) != kit::FieldState::Disabled; }
};

}  // namespace kedlo_test
