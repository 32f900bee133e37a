// The refinement run from the plot program: the control file chosen and prepared, the
// data file found, the directory and history files written, the refinement program run
// and waited for, its calculated profile plotted, then the editors and the 3-D viewer.
#pragma once

#include <string>

namespace tvm {

// Command 917: the whole run.
void run_korvalin();
// The last job of korvalin.dir: Lecture_ok set and current_file_name its profile file
// (code + ".PRF", or code + "_1.PRF" for several patterns), or Lecture_ok cleared.
void get_dernier_fichier_pcr();
// Loads current_file_name as a calculated profile and draws it; the reload item is
// enabled in every case.
void trace_dernier_fichier_prf();
// The 3-D viewer on the run's scene file: mode "auto" after a run, any other (the tool
// bar's "manu") asks for the file.
void launch_kv_studio(const std::string& mode);

}  // namespace tvm
