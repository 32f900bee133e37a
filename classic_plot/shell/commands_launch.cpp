// The cases that start other programs: the refinement run, the indexing programs, the
// user programs, a chosen program, script or command file, and the 3-D viewer. Each writes
// its log line and calls its routine, which does its own redraw.
#include "classic_plot/utilities/launcher.h"
#include "classic_plot/launch/tvm_ext.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/shell/command_steps.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/sequential/sequential.h"
#include "classic_plot/launch/tvm_kv.h"
#include "classic_plot/launch/tvm_appl.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"

namespace tvm {

using namespace cmd;

namespace {

void run_refinement() {
  Tavimore_params& p = store();
  log("> Run Rietveld Korvalin program");
  // The chosen control file, the folder and the history choice survive the reset.
  const fio::PathText pcr = p.file_name.PCR, directory = p.data_directory;
  const bool history = p.PCR_history;
  reinitialisation();
  p.file_name.PCR = pcr, p.data_directory = directory, p.PCR_history = history;
  run_korvalin();
}

void structure_viewer() {
  log("> Launch KV_studio for structure visualisation");
  launch_kv_studio("manu");
}

// A program started on its own, in the data folder, without waiting.
void spawn(std::vector<std::string> argv) {
  launch({std::move(argv), store().data_directory.trim(), false, false, false});
}

void dos_window() {
  log(" Open a DOS window: ");
  open_dos_window();
}
void explorer() {
  log(" Run Windows Explorer in the current directory");
  spawn({"explorer", store().data_directory.trim()});
}
template <const char* Log, const char* Pattern>
void edit() {
  log(Log);
  edit_file(Pattern);
}
constexpr char any_log[] = " Select and edit a file", any_pattern[] = "*.*";
constexpr char pcr_log[] = "> Select and edit a PCR file", pcr_pattern[] = "*.pcr";
constexpr char pik_log[] = "> Select and edit a PIK file", pik_pattern[] = "*.pik";
constexpr char dic_log[] = "> Select and edit a DIC file", dic_pattern[] = "*.dic";
constexpr char inp_log[] = "> Select and edit a TREOR file", inp_pattern[] = "*.inp";
constexpr char ito_log[] = "> Select and edit a ITO file", ito_pattern[] = "*.ito";
constexpr char sat_log[] = "> Select and edit a SAT file", sat_pattern[] = "*.sat";

template <int32_t K>
void user_file() {
  const Tavimore_params& p = store();
  log("> Select and edit a " + p.user_file_extension(K).trim() + " " + p.user_file_name(K).trim());
  edit_user_file(K);
}
void settings_file() {
  log("> Edit the Tavimore.set file");
  edit_tavimore_set();
}
void dicvol_settings() {
  log("> Edit the WDICVOL04.ini file");
  if (!store().wdicvol04_file_setup.trim().empty()) edition_fichier(store().wdicvol04_file_setup.trim());
}
void treor_settings() {
  log("> Edit the WTREOR90.ini file");
  if (!store().wtreor90_file_setup.trim().empty()) edition_fichier(store().wtreor90_file_setup.trim());
}
void sequential_run() {
  log("> Run Korvalin (console version) in sequential mode");
  reinitialisation();
  run_kv_seq();
}
void sequential_results() {
  log("> Display refined parameters after Korvalin sequential mode");
  // Sequential results already shown keep the store.
  if (!store().file_type.KVSEQ_SEQ) reinitialisation();
  select_kvseq_file("seq");
}
void sequential_hkl() {
  log("> Display hkl features from sequential refinement with Korvalin");
  select_kvseq_file("hkl");
}
void sequential_distances() {
  log("> Display interatomic distances from sequential refinement with Korvalin");
  select_kvseq_file("dis");
}
void sequential_microstructure() {
  log("> Display microstructural parameters from sequential refinement with Korvalin");
  select_kvseq_file("mic");
}
void kedlo() {
  log("> Run Kedlo program");
  const std::string folder = store().tavimore_path_name.trim();
  spawn({folder + (folder.empty() ? "" : "/") + store().kedlo.trim()});
}
void tervosin() {
  log("> Run Tervosin program");
  spawn({store().tervosin.trim()});
}
void nelvin() {
  log("> Run Nelvin program");
  spawn({store().nelvin.trim()});
}
void define_applications() {
  log("> Define applications for Tavimore.");
  define_system_applications();
  if (store().click_on_ok) save_tavimore_setup();
}
template <const char* Log, const char* Kind, fio::PathText Scroll_names::*Field>
void viewer() {
  log(Log);
  store().scroll_name.*Field = "";
  run_viewer(Kind);
}
constexpr char pdf_log[] = "> Run PDF viewer.", pdf_kind[] = "PDF";
constexpr char ps_log[] = "> Run PostScript viewer.", ps_kind[] = "POSTSCRIPT";
constexpr char bmp_log[] = "> Run Bitmap viewer.", bmp_kind[] = "BITMAP";
constexpr char hgl_log[] = "> Run HGL viewer.", hgl_kind[] = "HGL";
constexpr char cif_log[] = "> Run CIF viewer.", cif_kind[] = "CIF";
void calculator() {
  log("> Run the Windows calculator.");
  spawn({"calc.exe"});
}
void buffer_file() {
  log("> Create a buffer a list of particular extension files in the current folder");
  create_buffer_file();
}
void launcher_toolbar() {
  log("> Launch Korvalin toolbar");
  spawn({"tkv.exe"});
}
void group_checker() {
  log("> Launch Zentova program");
  spawn({"zentova.exe"});
}

void dicvol() {
  log("> Run DICVOL program");
  calcul_dicvol();
}
void treor() {
  log("> Run TREOR program");
  calcul_treor();
}
void ito() {
  log("> Run ITO program");
  calcul_ito();
}
void lomerine() {
  log("> Run LOMERINE program");
  calcul_lomerine();
}

template <int32_t J>
void user_program() {
  log(user_program_log_line(J));
  run_progr(J);
}

void select_exe() {
  log("> Run selected EXE program.");
  select_exe_file_to_run("exe");
}
void run_script() {
  log("> Run a script (.bat) file");
  select_exe_file_to_run("bat");
}
void run_command_file() {
  log("> Run Tavimore command file");
  select_exe_file_to_run("cmd");
}

const Command_case cases[] = {
    {901, dos_window},
    {902, explorer},
    {903, edit<any_log, any_pattern>},
    {904, edit<pcr_log, pcr_pattern>},
    {905, edit<pik_log, pik_pattern>},
    {906, edit<dic_log, dic_pattern>},
    {907, edit<inp_log, inp_pattern>},
    {908, edit<ito_log, ito_pattern>},
    {909, edit<sat_log, sat_pattern>},
    {910, user_file<1>},
    {911, user_file<2>},
    {912, user_file<3>},
    {913, user_file<4>},
    {914, settings_file},
    {915, dicvol_settings},
    {916, treor_settings},
    {918, sequential_run},
    {919, sequential_results},
    {920, sequential_hkl},
    {921, sequential_distances},
    {922, sequential_microstructure},
    {927, kedlo},
    {928, tervosin},
    {929, nelvin},
    {943, define_applications},
    {944, viewer<pdf_log, pdf_kind, &Scroll_names::pdf>},
    {945, viewer<ps_log, ps_kind, &Scroll_names::ps>},
    {946, viewer<bmp_log, bmp_kind, &Scroll_names::bmp>},
    {947, viewer<hgl_log, hgl_kind, &Scroll_names::hgl>},
    {948, viewer<cif_log, cif_kind, &Scroll_names::cif>},
    {949, calculator},
    {1001, buffer_file},
    {2021, launcher_toolbar},
    {2022, group_checker},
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
