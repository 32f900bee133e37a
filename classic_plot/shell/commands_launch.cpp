// The cases that start other programs: the refinement run, the indexing programs, the
// user programs, a chosen program, script or command file, and the 3-D viewer. Each writes
// its log line and calls its routine, which does its own redraw.
#include "classic_plot/launch/tvm_ext.h"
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

void dicvol() {
  log("> Run DICVOL program");
  svc().calcul_dicvol();
}
void treor() {
  log("> Run TREOR program");
  svc().calcul_treor();
}
void ito() {
  log("> Run ITO program");
  svc().calcul_ito();
}
void lomerine() {
  log("> Run LOMERINE program");
  svc().calcul_lomerine();
}

template <int32_t J>
void user_program() {
  log(user_program_log_line(J));
  svc().run_progr(J);
}

void select_exe() {
  log("> Run selected EXE program.");
  svc().select_exe_file_to_run("exe");
}
void run_script() {
  log("> Run a script (.bat) file");
  svc().select_exe_file_to_run("bat");
}
void run_command_file() {
  log("> Run Tavimore command file");
  svc().select_exe_file_to_run("cmd");
}

const Command_case cases[] = {
    {917, run_refinement},     {923, dicvol},           {924, treor},            {925, ito},
    {926, lomerine},           {930, user_program<1>},  {931, user_program<2>},  {932, user_program<3>},
    {933, user_program<4>},    {934, user_program<5>},  {935, user_program<6>},  {936, user_program<7>},
    {937, user_program<8>},    {938, user_program<9>},  {939, user_program<10>}, {940, user_program<11>},
    {941, user_program<12>},   {942, select_exe},       {1002, run_script},      {1003, run_command_file},
    {2020, structure_viewer},
};

}  // namespace

std::span<const Command_case> launch_commands() { return cases; }

}  // namespace tvm
