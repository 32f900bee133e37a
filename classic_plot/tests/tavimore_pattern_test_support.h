// What the pattern-loading tests share: a store of given limits with the program's
// binding, scratch data files, and a load that expects a given number of message boxes.
#pragma once

#include <string>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "classic_plot/drawing/drawing.h"
#include "murvlib/tests/fixture_support.h"

namespace tvm_test {

class PatternLoading : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    tvm::set_redraw_hook(tvm::dessin);
    tvm::dialog_state().reset();  // each dialog built afresh, as in a new run
    it::play_script("");  // the store's start shows no box
    start_store(15, 15000);
  }
  void TearDown() override {
    tvm::close_unit1();
    Tavimore::TearDown();
  }
  // The store as the start sequence leaves it, without a settings file.
  static void start_store(int32_t courbes, int32_t points, bool sigma_arrays = false) {
    tvm::Tavimore_params& p = tvm::tavimore_params();
    tvm::reset_tavimore_params();
    p.MaxCourbes = courbes;
    p.MaxPoints = points;
    p.MaxRefl = 6000;
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::init_param();
    p.tavimore_file_setup = "";
    tvm::read_tavimore_set(0);
    tvm::definition_couleurs();
    if (sigma_arrays) {
      p.sigma_arrays = true;
      p.sigY.deallocate();
      p.sigY.allocate_extents({p.MaxPoints, p.MaxCourbes});
    }
    p.alpha1 = 1.5406f;
    tvm_test::clear_recorded_calls();
  }
  static tvm::Tavimore_params& store() { return tvm::tavimore_params(); }
  // A committed pattern, and a copy of it in the scratch folder the test works in by its
  // short name (what a program is handed).
  static std::string committed(const std::string& name) { return KV_TEST_DATA + "/patterns/" + name; }
  std::string fixture(const std::string& name) const { return murv_test::fixture_in(dir, committed(name)); }
  std::string file(const std::string& name, const std::string& text) { return dir.file(name, text); }
  // Loads the file under the format; the answers of `questions` first (the readers' dialogs,
  // emptied by the load), then exactly `boxes` message boxes are to be answered.
  bool load(const std::string& path, int32_t format, int boxes = 0) {
    std::string script = questions;
    questions.clear();
    for (int i = 0; i < boxes; ++i) script += "answer 1\n";
    it::play_script(script);
    store().current_file_name = path;
    store().Num_file_format = format;
    tvm::lecture_fichier();
    EXPECT_TRUE(it::script_finished()) << path << ": fewer boxes than expected";
    return store().Lecture_ok;
  }
  static std::string last_box() { return boxes().empty() ? std::string() : boxes().back(); }
  // The answer of a GSAS file's question for the next load: time of flight or constant
  // wavelength.
  void answer_tof(bool tof) { questions = tof ? "check 2 1\nclick 3\n" : "check 1 1\nclick 3\n"; }
  // The answer of an INSTRM = 11 file's question for the next load: normalised or raw counts.
  void answer_normalised(bool normalised) {
    questions = normalised ? "check 1 1\nclick 3\n" : "check 2 1\nclick 3\n";
  }
  // The usual answers of a format's question for the next load: INSTRM = 11 data as raw
  // counts (asked only outside command-line runs), GSAS data as constant wavelength.
  void answer_format_questions(int32_t format) {
    if (format == 10 && !store().run_Tavimore_by_command_line) answer_normalised(false);
    if (format == 11) answer_tof(false);
  }
  // The patterns drawn after the next load of a many-column file: all of its n columns (the
  // dialog's OK with every box ticked).
  void draw_columns(int32_t n) {
    for (int32_t i = 0; i < n; ++i) questions += "check " + std::to_string(2 * i + 1) + " 1\n";
    questions += "click " + std::to_string(2 * n + 1) + "\n";
  }

  std::string questions;  // the dialogs' answers of the next load

  murv_test::ScratchDir dir{"tvm_patterns", true};
};

}  // namespace tvm_test
