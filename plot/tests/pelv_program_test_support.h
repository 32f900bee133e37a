// The plot program run whole under a script, as a user starts it: a temporary HOME (with its
// .kvh settings folder), a suite folder named by KORVALIN, and a start-up folder the program
// is started in. `watch` runs inside the running program at the first message of the root
// window, before its handler, to look at the windows while they are open.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/tests/scratch_support.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/root_window/pelv_main.h"
#include "plot/root_window/pelv_win_root.h"
#include "runtime/errors.h"

#ifndef PELV_TEST_LSAN_SUPPRESSIONS_GIVEN
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}
#endif

namespace pelv_test {

namespace fs = std::filesystem;

inline std::string fixture(const std::string& name) { return std::string(KV_TEST_DATA) + "/" + name; }

// Answers to the start-up and exit: the exit command and Yes to "Are you sure?".
inline const std::string Exit_Yes = "menu 40005\nanswer 1\n";

class Program_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    fio::reset_states(fio::State_Scope::Program);
    kit::res::start(pelv::tavimore_resources());
    scratch_ = std::make_unique<murv_test::ScratchDir>("pelv_program");
    home_ = scratch_->dir() / "home";
    suite_ = scratch_->dir() / "suite";
    start_ = scratch_->dir() / "start";
    for (const fs::path& d : {home_ / ".kvh", suite_, start_}) fs::create_directories(d);
    old_cwd_ = fs::current_path();
    save_env("HOME", home_.string());
    save_env("KORVALIN", suite_.string());
  }
  void TearDown() override {
    kit::res::finish();
    fs::current_path(old_cwd_);
    for (auto& [name, value] : old_env_) {
      if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
      else unsetenv(name.c_str());
    }
    fio::reset_states(fio::State_Scope::Program);
    scratch_.reset();
  }

  // The program started in start_ with these arguments under the script; its exit status
  // (the stop's message, if any, in stop_text_).
  int run(const std::vector<std::string>& args, const std::string& script) {
    kit::res::play_script(script);
    fs::current_path(start_);
    if (watch) {
      pelv::loop_handlers().root = [this] {
        if (watch) {
          auto w = watch;
          watch = nullptr;
          w();
        }
        pelv::ihand_winroot();
      };
    }
    std::vector<std::string> words{"tavimore-2006"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::ostringstream err;
    const int status = fio::run_main([&] { pelv::Tavimore2006_Main(int(words.size()), argv.data()); }, err);
    stop_text_ = err.str();
    fs::current_path(old_cwd_);
    return status;
  }

  // A preferences file in HOME/.kvh: the suite's default one with the root window's size.
  void write_preferences(int width = 800, int height = 500) {
    std::ifstream in(fixture("prefs_default.set"));
    std::ostringstream out;
    int line = 0;
    for (std::string s; std::getline(in, s);) {
      if (++line == 4) {
        char size[11];
        std::snprintf(size, sizeof size, "%5d%5d", width, height);
        s = size + s.substr(10);
      }
      out << s << '\n';
    }
    write(home_ / ".kvh" / "tvplot050.set", out.str());
  }
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  static std::vector<std::string> boxes() { return kit::res::log().of("box"); }

  std::function<void()> watch;
  std::unique_ptr<murv_test::ScratchDir> scratch_;
  fs::path home_, suite_, start_, old_cwd_;
  std::string stop_text_;

 private:
  void save_env(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    old_env_.push_back({name, {old != nullptr, old ? old : ""}});
    setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> old_env_;
};

}  // namespace pelv_test
