// The cases that start other programs: the refinement run and the 3-D viewer. Each writes
// its log line and calls its routine, which does its own redraw.
#include "classic_plot/shell/command_steps.h"
#include "classic_plot/shell/commands.h"

namespace tvm {

using namespace cmd;

namespace {

void run_refinement() {
  Tavimore_params& p = store();
  log("> Run Rietveld Korvalin program");
  // The chosen control file, the folder and the history choice survive the reset.
  const Text pcr = p.file_name.PCR, directory = p.data_directory;
  const bool history = p.PCR_history;
  svc().reinitialisation();
  p.file_name.PCR = pcr, p.data_directory = directory, p.PCR_history = history;
  svc().run_korvalin();
}

void structure_viewer() {
  log("> Launch KV_studio for structure visualisation");
  svc().launch_kv_studio("manu");
}

const Command_case cases[] = {
    {917, run_refinement},
    {2020, structure_viewer},
};

}  // namespace

std::span<const Command_case> launch_commands() { return cases; }

}  // namespace tvm
