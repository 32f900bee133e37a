// What the launching routines keep between calls: the file arguments last asked for a
// console program, the boxes that watch a refinement through its status file, the guide
// windows and the last file of the user's kinds.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tvm {

// The DICVOL06 parameters the input builder offers again at its next use (names as the
// input file's comment lines print them).
struct Dicvol_set {
  bool first_use = true;  // the start values below are put in on the first use
  int32_t N = 0, ITYPE = 0;
  int32_t JC = 0, JT = 0, JH = 0, JO = 0, JM = 0, JTR = 0;
  float AMAX = 0, BMAX = 0, CMAX = 0, VOLMIN = 0, VOLMAX = 0, BEMIN = 0, BEMAX = 0;
  float WAVE = 0, POIMOL = 0, DENS = 0, DELDEN = 0, EPS = 0, FOM = 0;
  int32_t N_IMP = 0, ZERO_search = 0, ZERO_refinement = 0, DV06_option = 0;
  void reset() { *this = Dicvol_set{}; }
};

struct Launch_state {
  std::array<std::string, 3> dos_args;  // bare names, blank when not asked
  // The status-file boxes: the windows of the two stop boxes and of the wait box.
  int32_t stop_box = 0, stop_question_box = 0, wait_box = 0;
  int32_t poll_ms = 100;         // the pause between two reads of the status file
  double wait_limit_seconds = 0;  // a wait given up after this long; 0: no limit
  // The guide windows of the indexing programs and of the supercell finder, and the
  // settings window (0: none open).
  int32_t windic_ins_window = 0, treor_ins_window = 0, lomerine_ins_window = 0, settings_window = 0;
  std::string user_file;  // the file of the user's kinds chosen last, proposed next time
  // What the indexing-program builders keep: the DICVOL06 set, TREOR's spacing code and the
  // zero shifts of the ITO and McMaille dialogs.
  Dicvol_set dicvol;
  int32_t treor_choice = 0;
  float ito_zero_shift = 0, mcmaille_zero_shift = 0;
  void reset() { *this = Launch_state{}; }
};

Launch_state& launch_state();

}  // namespace tvm
