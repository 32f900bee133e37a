// The bond-valence front end tervosin: one bond-valence job edited in dialog 101 of the main
// window, kept in the job file code.cfl of the working directory, made from a CIF file on
// request, checked and handed to the console program quendale, whose results it shows in a
// text-editor window. Built as a library so the tests run it in process under a script.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "front_ends/front_end_job.h"
#include "kit/core/messages.h"
#include "kit/core/resources.h"

namespace tervosin {

// The job as texts, as the dialog shows it; quendale parses them.
struct Bond_Valence_Gui_Job {
  std::string title;        // 80 characters
  std::string space_group;  // 80
  std::string cell_text;    // 130
  int32_t atom_count = 0;
  std::vector<std::string> atom_lines;  // 130 each, without the keyword
  // Lines of the file that followed each atom line without a keyword of their own (its
  // anisotropic line), written back behind the atom while its row exists.
  std::vector<std::vector<std::string>> atom_extra;
  int32_t bv_count = 0;
  std::vector<std::string> bv_lines;  // 80 each: cation, anion, d0, B0
  bool write_bv_lines = false;
  bool distances = false;
  bool restraints = false;
  bool bvs_map = false;
  std::string map_text;   // 130
  std::string dmax_text;  // 130
  std::string tol_text;   // 130
  // Lines of the file that no keyword takes (other instructions, comments), in file order;
  // written back after the TOL line so that nothing of a job file is lost.
  std::vector<std::string> other_lines;
};

// The job's paths and the state of its check (front_ends/front_end_job.h).
using Front_End_State = front_end::Front_End_State;

Bond_Valence_Gui_Job& job();
Front_End_State& front();

void Bond_Valence_Defaults();
void Put_Bond_Valence_Job();
void Set_Bond_Valence_Atom_Rows(const kit::Message& m);
void Check_Bond_Valence_Job();

void Read_Bond_Valence_Gui_Arguments(const std::vector<std::string>& args);
void Open_Bond_Valence_Gui_Window();
void Select_Bond_Valence_Cfl_File();
void Select_Bond_Valence_Work_Directory();

void Read_Bond_Valence_Cfl();
// False (after an error box naming the file) when the file could not be written; an
// existing job file is then left as it was.
bool Write_Bond_Valence_Cfl();
void Save_Bond_Valence_Cfl_As();
void Import_Cif_As_Cfl();

void Run_Bond_Valence_Console(const std::string& program);
void View_Bond_Valence_File(const std::string& extension, const std::string& file_name = "");

// The lines Write_Bond_Valence_Cfl writes for the record.
std::vector<std::string> job_file_lines(const Bond_Valence_Gui_Job& j);
// The record's part that a job file's lines give (the keyword table); options already true
// stay true.
void apply_job_file_lines(const std::vector<std::string>& lines, int32_t atom_count, Bond_Valence_Gui_Job& j);

const kit::ResourceSet& tervosin_resources();
// Tests: called once the console program is about to start (dialog 105 shown).
std::function<void()>& run_probe();
// Tests: called once before the main loop with an empty message, then with each message
// after it was handled (the ending ones excepted), with dialog 101 selected.
std::function<void(const kit::Message&)>& loop_probe();
// One event of the main loop other than the ending ones.
void Dispatch_Bond_Valence_Event(const kit::Message& m);
// The program after the kit has started: start-up, the loop, the end.
int Bond_Valence_Gui_Main(const std::vector<std::string>& args);

namespace ctl {
inline constexpr int32_t dialog = 101, running_dialog = 105, menu = 30001, toolbar = 30101;
inline constexpr int32_t code = 1002, work_dir = 1022, browse = 1023, title = 1004, space_group = 1006,
                         cell = 1012, distances = 1009, restraints = 1011, atom_count = 1020, dmax = 1014,
                         tol = 1016, atoms = 1013, map = 1029, bvs_map = 1028, bv_count = 1025, bv_grid = 1015;
inline constexpr int32_t atom_capacity = 10000, bv_capacity = 15;
}  // namespace ctl

namespace cmd {
inline constexpr int32_t run = 40002, help = 40003, quit = 40004, new_job = 40005, open = 40006, view_bvs = 40007,
                         save = 40008, save_as = 40009, view_tpcr = 40010, exit = 40011, view_results = 40012,
                         import_cif = 40013, summary = 40014, edit_input = 40102;
}  // namespace cmd

}  // namespace tervosin
