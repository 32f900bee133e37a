// The generic graphics window's state (generic_graphics/pelv_generic_graphics.h).
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/array.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"
#include "runtime/state_registry.h"

namespace pelv {

inline constexpr int32_t Generic_Max_Curves = 40;

// The generic graphics window's curves and the lists of the last sequential-results file.
// Flags are -1 for true and 0 for false. The curves' arrays are (point, curve), built anew by
// every reading; the text buffer and the sequential lists live until the next reading, Close
// or Exit.
struct Generic_Graphics_State {
  int32_t window_handle = -1;         // the child window; -1 while it is closed
  fio::FStr<5> plot_type{"polyl"};    // "polyl", "histo", "polar", "piech" or another word
  int32_t nplots = 0;                 // curves to draw; 0: the title screen
  One_Based<int32_t, Generic_Max_Curves> npoints;
  fio::FStr<132> title, legend_x, legend_y;
  fio::PathText file_name;            // the file chosen last, set before it is read; kept whole
  One_Based<fio::FStr<40>, Generic_Max_Curves> curve_legend;
  One_Based<int32_t, Generic_Max_Curves> show_legend, show_errbar, show_marker;
  fio::Array<float, 2> x_values, y_values, e_values;
  std::vector<fio::FStr<132>> text_lines;  // the lines of the last file read
  int32_t line_count = 0;
  // Sequential results: first and last line of each block, the phases of block 1, the
  // variables offered and the user's last choices (1 ticked), one entry per variable.
  std::vector<std::array<int32_t, 2>> seq_blocks;
  int32_t seq_nphase = 0;
  std::vector<fio::FStr<50>> seq_var_names;
  std::vector<int32_t> seq_x_choice, seq_y_choice, seq_err_choice, seq_mark_choice, seq_legend_choice;
  // The lists above belong to the text buffer: a reading that failed, or a generic data
  // file read since, makes the next reload of a .seq file read it afresh.
  bool seq_lists_ready = false;
  // The chart is being drawn into a hard copy: the target stays as it is.
  bool hard_copy_active = false;
  void reset() { *this = Generic_Graphics_State{}; }
};
inline Generic_Graphics_State generic_graphics;
inline const fio::Registered_State generic_graphics_registration{"pelv_generic_graphics", fio::State_Scope::Program,
                                                                 [] { generic_graphics.reset(); }};

}  // namespace pelv
