// The editor's state, its build of the control-file model (new-job defaults, the fatal-stop
// hook) and the forms in which the engine's messages and boxes reach the editor's user.
#include "editor/kedlo_state.h"

#include <memory>

#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_messages.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_defaults.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "refinement/state/kv_used_slots.h"
#include "runtime/errors.h"
#include "runtime/state_registry.h"

namespace kedlo {

void EditorState::reset() { *this = EditorState{}; }

EditorState& editor() {
  static EditorState s;
  return s;
}

namespace {
const fio::Registered_State editor_state_registration{"kedlo_editor_state", fio::State_Scope::Program,
                                                      [] { editor().reset(); }};
}  // namespace

void mark_edited() { editor().Edited = true; }

std::string job_code() { return std::string(kv::front().Job_Code()); }
void set_job_code(std::string_view code) { kv::front().File_Code(0) = code; }

bool name_fits_a_control_line(const std::string& name, std::string_view what) {
  if (name.size() <= kv::Pcr_Line_Width) return true;
  murv::Show_Error_Box("The name of the " + std::string(what) + " is longer than the " +
                       std::to_string(kv::Pcr_Line_Width) + " characters a line of the control file holds: " + name);
  return false;
}

// ---- defaults -------------------------------------------------------------------------------

void apply_pattern_defaults(int32_t p) {
  kv::Pattern_Controls& c = kv::pat(p);
  c.Job = 2;
  c.Npr = 7;
  c.Ioc = 1;
  c.Prf = 1;
  c.Iabscor = 2;
  c.Thmin = 1.0f;
  c.Step = 0.02f;
  c.Thmax = 150.0f;
  c.Bkpos = 40.0f;
  c.Wdt = 8.0f;
  c.Cthm = 0.91f;
  // Only the first pattern gets the copper wavelengths.
  c.Lambda_Pair(1) = p == 1 ? 1.54056f : 0.0f;
  c.Lambda_Pair(2) = p == 1 ? 1.54439f : 0.0f;
  c.Lambda_Weight(1) = p == 1 ? 1.0f : 0.0f;
  c.Lambda_Weight(2) = p == 1 ? 0.5f : 0.0f;
}

void apply_editor_defaults() {
  kv::Run_Controls& r = kv::runc();
  r.Nph = 1;
  r.NCY = 1;
  r.Eps = 0.1f;
  r.R_at = r.R_an = r.R_pr = r.R_gl = 1.0f;
  r.Pcr = 1;
  // Every pattern slot, counted or not: a pattern added later starts from them.
  for (int32_t p = 1; p <= kv::NPATT; ++p) apply_pattern_defaults(p);
  for (int32_t k = 1; k <= kv::NPHT; ++k) kv::ph(k).Max_dst_dist = 2.5f;
  // Every phase slot now holds a value of its own: the next clearing covers them all.
  kv::note_used_slots(kv::NPHT, 0);
}

void Set_Editor_Defaults() {
  const bool allocated = kv::arrays().Refinement_Arrays_Allocated;
  // A fresh model: nothing of the job before (annealing controls, titles, codes) survives.
  kv::reset_run_state();
  // A job built anew: no file's lines to keep.
  editor().Job_File_Text.clear();
  editor().Job_Writer_Text.clear();
  editor().Clean_Writer_Text.clear();
  murv::findfmt_error_code = 0;
  murv::findfmt_line_number = 0;
  murv::findfmt_messages.clear();
  if (allocated) {
    kv::Read_Dimension_File();
    kv::Allocate_Refinement_Arrays();
  }
  kv::Set_Default_Values();
  apply_editor_defaults();
}

void Stop_If_Fatal(std::string_view message, bool fatal) {
  if (!fatal) return;
  kit::res::message_box(kit::qt::box::ok_only, kit::qt::box::icon_stop, 1, std::string(message), "Stop/Warning Box");
  throw fio::ProgramStop("", 1);
}

// ---- the engine's messages in the editor ---------------------------------------------------------

namespace {

// The editor has no message window: the engine's lines during a reading go to the kit's log
// (a person sees them in the box of a failed reading); boxes are the kit's boxes. A stop
// after a Stop/Warning box is the engine's, and the read catches it (Stop_If_Fatal's rule).
class EditorSink : public kv::Run_Sink {
 public:
  void message_line(std::string_view msg) override {
    kit::qt::Backend::instance().log().add("engine", kv::message_line_text(msg, kv::MessageForm::Window_Area));
  }
  void message_value(std::string_view msg, int32_t ival, float rval, int32_t sel) override {
    kit::qt::Backend::instance().log().add("engine",
                                           kv::message_value_text(msg, ival, rval, sel, kv::MessageForm::Window_Area));
  }
  void stop_warning(std::string_view msg) override {
    kit::res::message_box(kit::qt::box::ok_only, kit::qt::box::icon_stop, 1, std::string(msg), "Stop/Warning Box");
  }
  void error_box(std::string_view msg, std::string_view title) override {
    kit::res::message_box(kit::qt::box::ok_only, kit::qt::box::icon_exclamation, 1, std::string(msg),
                          std::string(title));
  }
  void update_live_plot(int32_t) override {}
  void clear_live_plot() override {}
  void reset_live_plot() override {}
  void check_stop_request(int32_t&) override {}
};

}  // namespace

void bind_editor_engine() {
  kv::bind_sink(std::make_shared<EditorSink>());
  kv::pcr_reading_defaults() = apply_editor_defaults;
  // The resolution file is the run's: the editor shows and writes what the control file
  // gives, so a job naming one opens (and the file itself is not needed to edit the job).
  kv::pattern_irf_reader() = [](int32_t) {};
}

}  // namespace kedlo
