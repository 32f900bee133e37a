// The services table and the program's binding.
#include "classic_plot/shell/services.h"

#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/fitting/tof_diffraction.h"
#include "classic_plot/launch/indexing_inputs.h"
#include "classic_plot/launch/tvm_appl.h"
#include "classic_plot/launch/tvm_kv.h"
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/microstructure_files.h"
#include "classic_plot/pattern_io/plot_files.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/processing/tvm_gen_hkl.h"
#include "classic_plot/processing/tvm_subg.h"
#include "classic_plot/processing/tvm_fit2.h"
#include "classic_plot/processing/tvm_peak.h"
#include "classic_plot/processing/tvm_X_space.h"
#include "classic_plot/processing/tvm_calc.h"
#include "classic_plot/sequential/sequential.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/pattern_io/writers.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/shell/command_line.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/records/tavimore_params.h"

namespace tvm {

namespace detail {
// Defined here because services.h only forward-declares Surface, so the handle can't be read
// there.
void put_argument(std::ostringstream& os, const Surface& s) { os << "surface " << s.handle(); }
std::vector<std::string>& stand_in_calls() {
  static std::vector<std::string> calls;
  return calls;
}
}  // namespace detail

Services& services() {
  static Services s;
  return s;
}

// Replaces whatever routine an entry holds, real ones included.
void bind_stand_ins() {
  Services& s = services();
// The include expands this macro once per table entry, so an entry added to the list is reset here
// without further edits.
#define TVM_SERVICE(name, result, params) s.name.make_stand_in();
#include "classic_plot/shell/services_list.inc"
#undef TVM_SERVICE
  clear_stand_in_calls();
}

// Parts that land bind their routines here, e.g. `s.rw_control.bind(rw_control);`.
void bind_program_services() {
  bind_stand_ins();
  Services& s = services();
  bind_profile_services();
  bind_indexing_services();
  bind_microstructure_services();
}

// Empty once every entry has a real routine.
std::vector<std::string> stand_ins_bound() {
  std::vector<std::string> names;
  const Services& s = services();
// #name turns the entry's identifier into the text that is returned.
#define TVM_SERVICE(name, result, params) \
  if (s.name.stand_in()) names.emplace_back(#name);
#include "classic_plot/shell/services_list.inc"
#undef TVM_SERVICE
  return names;
}

const std::vector<std::string>& stand_in_calls() { return detail::stand_in_calls(); }
void clear_stand_in_calls() { detail::stand_in_calls().clear(); }

}  // namespace tvm
