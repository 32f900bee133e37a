// What the classic plot program's tests share: a clean store, kit and call record for
// each test, the fixed clock, the environment without TAVIMORE and KORVALIN, the exit
// hook that records the status and the redraw hook that records each redraw asked for.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "classic_plot/utilities/math.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/clock.h"
#include "runtime/errors.h"

// Qt's font and display libraries keep caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace tvm_test {

namespace it = kit::items;

// The whole file as bytes ("" when it cannot be read).
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The calls the tests record, in order: the redraws asked for and those a test's own
// stand-in notes ("name(arguments)").
inline std::vector<std::string>& recorded_calls() {
  static std::vector<std::string> calls;
  return calls;
}
inline void record_call(std::string call) { recorded_calls().push_back(std::move(call)); }
inline void clear_recorded_calls() { recorded_calls().clear(); }

// Headless tests do not paint: each redraw asked for is recorded as "dessin()".
inline void record_redraws() {
  tvm::set_redraw_hook([] { record_call("dessin()"); });
}

// The menu refresh (modification_menus) seen through item 205, which every refresh enables:
// greyed by mark_menus_unrefreshed(), enabled again by the next refresh. The menu tree must
// be defined (menu_definition).
inline void mark_menus_unrefreshed() { it::update_menu_item(tvm::menu_item(205), it::menu_flag::greyed); }
inline bool menus_refreshed() { return tvm::menu_item(205).options == it::menu_flag::enabled; }

class Saved_environment {
 public:
  explicit Saved_environment(std::vector<std::string> names) : names_(std::move(names)) {
    for (const auto& n : names_) {
      const char* v = std::getenv(n.c_str());
      values_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(n.c_str());
    }
  }
  ~Saved_environment() {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (values_[i]) ::setenv(names_[i].c_str(), values_[i]->c_str(), 1);
      else ::unsetenv(names_[i].c_str());
    }
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> values_;
};

class Tavimore : public ::testing::Test {
 protected:
  void SetUp() override {
    it::start();
    tvm::reset_tavimore_params();
    tvm::reset_menu_module();
    clear_recorded_calls();
    record_redraws();
    tvm::math_state().reset();
    tvm::fail_allocation_of("");
    tvm::set_exit_hook([this](int32_t status) { exits.push_back(status); });
  }
  void TearDown() override {
    tvm::set_exit_hook({});
    tvm::set_redraw_hook({});
    tvm::fail_allocation_of("");
    tvm::reset_tavimore_params();
    tvm::reset_menu_module();
    it::finish();
  }
  // The message boxes shown: "title | text | style n".
  static std::vector<std::string> boxes() { return it::log().of("box"); }
  // Runs f, which must end the program, and gives the status the exit hook received.
  template <class F>
  int32_t exit_status_of(F&& f) {
    try {
      f();
    } catch (const fio::ProgramStop&) {
      return exits.empty() ? -1 : exits.back();
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }

  Saved_environment env{{"TAVIMORE", "KORVALIN"}};
  fio::FixedClock clock{fio::DateTime{2026, 3, 5, 9, 4, 7}, 1.0};
  std::vector<int32_t> exits;
};

}  // namespace tvm_test
