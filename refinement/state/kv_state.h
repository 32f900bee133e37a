// Scopes of the refinement state: the values that outlive runs (Program_State) and the reset
// that every run, and every test, starts from.
#pragma once

#include "runtime/array.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"

namespace kv {

struct Program_State {
  // False at start and after the codes are encoded again, true after every decoding; carries
  // over between jobs.
  bool Codes_Decoded = false;
  // Laue intensity files (sets, 50): made at the first Laue pattern read in the program's life
  // with that pattern's set count, kept across runs (LAUE_INT_FILES).
  fio::Array<fio::PathText, 2> Laue_File_Name;

  void reset();
};
// The single instance, made on first use; inline, so the hot loops of the cycle reach it
// without a call.
inline Program_State& program() {
  static Program_State s;
  return s;
}

// Resets every run-scoped struct: the run driver's state, codes, set-up results, parameter
// families, the control-file model, the dimensions, the refinement arrays (released), the
// data-input state, the profile-intensity points and the list of all parameter names.
// Front_State and Program_State are left as they are.
void reset_run_state();
// Everything, the front end's values and the program-wide state included (program start).
void reset_program_state();

}  // namespace kv
