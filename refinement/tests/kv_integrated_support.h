// Shared set-up of the tests of the integrated-intensity and reflection-file readers and the
// integrated generator: the reflection-list run of kv_reflections_support.h in a scratch
// directory, job code "job" and data code "dat", the listing on unit 7, files written for the
// run-file opener, and the stop texts of the sink.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refinement/state/kv_integrated.h"
#include "refinement/run/kv_run.h"
#include "refinement/tests/kv_reflections_support.h"
#include "runtime/errors.h"

namespace kv_test {

class IntegratedTest : public ReflectionTest {
 protected:
  void SetUp() override {
    ReflectionTest::SetUp();
    kv::integrated().reset();
    kv::front().File_Code(0) = "job";
    kv::front().File_Code(1) = "dat";
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "job.out", fio::OpenMode::Replace).ok());
  }
  void TearDown() override {
    kv::front().Units.close(kv::Unit_Listing);
    ReflectionTest::TearDown();
  }

  // The listing written so far (the unit is closed and reopened for appending).
  std::string listing() {
    kv::front().Units.close(kv::Unit_Listing);
    const std::string text = read_text("job.out");
    EXPECT_TRUE(kv::front().Units.open(kv::Unit_Listing, "job.out", fio::OpenMode::Append).ok());
    return text;
  }
  // The text of the last Stop/Warning box (as the box shows it, without trailing blanks),
  // empty when none was shown.
  std::string stop_text() const {
    for (auto it = sink_->events.rbegin(); it != sink_->events.rend(); ++it)
      if (it->kind == kv::RecordingSink::Kind::Stop_Box) return it->text;
    return {};
  }
  // Whether a message line shows msg (in the form the recording sink keeps).
  bool has_message(const std::string& msg) const {
    const std::string shown = kv::message_line_text(msg, kv::MessageForm::Window_Area);
    for (const std::string& l : lines())
      if (l == shown) return true;
    return false;
  }
  // The file the opener's kind 6 finds for phase ph: job<ph>.int.
  static void write_int(int32_t ph, const std::string& text) { write_text("job" + std::to_string(ph) + ".int", text); }
  static kv::Refinement_Arrays& A() { return kv::arrays(); }
  static int32_t top() { return kv::dims().MaxREFLX; }
  Temp_Dir dir_;
};

}  // namespace kv_test
