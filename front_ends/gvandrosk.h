// The representation-analysis front end gvandrosk: one vandrosk job edited in dialog 101 of the
// main window, kept in the job file code.smb of the working directory, checked and handed to
// the console program vandrosk, whose results it shows in a text-editor window. Built as a
// library so the tests run it in process under a script.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "front_ends/front_end_job.h"
#include "kit/core/messages.h"
#include "kit/core/resources.h"

namespace gvandrosk {

struct Smb_Atom {
  std::string label;  // 4 characters
  float x = 0, y = 0, z = 0;
};

struct Repr_Analysis_Job {
  std::string title;     // 80 characters
  std::string symmetry;  // 80: a symbol, or generators separated by ";"
  std::array<float, 3> k_vector{};
  std::string bz_label;  // 2
  bool polar = true;
  bool whole_cell = false;
  bool explicit_sublattices = false;
  int32_t atom_count = 0;
  std::array<Smb_Atom, 10> atoms{};
};

// The job's paths and the state of its check (front_ends/front_end_job.h).
using Front_End_State = front_end::Front_End_State;

Repr_Analysis_Job& job();
Front_End_State& front();

void Smb_Job_Defaults();
void Put_Smb_Job();
void Check_Smb_Job();
void Set_Smb_Atom_Rows(const kit::Message& m);

void Read_Repr_Gui_Arguments(const std::vector<std::string>& args);
void Select_Smb_File();
void Select_Repr_Work_Directory();

// The lines Write_Smb_File writes for the job.
std::vector<std::string> smb_file_lines(const Repr_Analysis_Job& j);
// The job's part that a file's lines give; true when the file held more atoms than the table.
// With bad, the first line that does not read (a space group the table does not know, a
// k-vector or an atom without its three numbers) as "line N: text"; empty when none.
bool apply_smb_lines(const std::vector<std::string>& lines, Repr_Analysis_Job& j, std::string* bad = nullptr);
void Read_Smb_File();
// False, after an error box naming the file, when it cannot be written.
bool Write_Smb_File();
void Save_Smb_As();

void Run_Repr_Analysis_Console(const std::string& program);
void View_Repr_Analysis_File(const std::string& extension);

const kit::ResourceSet& gvandrosk_resources();
// Tests: called once before the main loop with an empty message, then after each message.
std::function<void(const kit::Message&)>& loop_probe();
void Dispatch_Repr_Analysis_Event(const kit::Message& m);
int Repr_Analysis_Gui_Main(const std::vector<std::string>& args);

namespace ctl {
inline constexpr int32_t dialog = 101, menu = 30001, toolbar = 30101;
inline constexpr int32_t code = 1002, title = 1004, symmetry = 1006, k_grid = 1007, bz_label = 1012, polar = 1015,
                         axial = 1016, whole_cell = 1017, atom_count = 1020, work_dir = 1022, browse = 1023,
                         sublattices = 1025, atoms = 1013;
inline constexpr int32_t atom_capacity = 10;
}  // namespace ctl

namespace cmd {
inline constexpr int32_t run = 40002, help = 40003, quit = 40004, new_job = 40005, open = 40006, view_bsr = 40007,
                         save = 40008, save_as = 40009, view_kv = 40010, exit = 40011, view_results = 40012,
                         edit_input = 40102;
}  // namespace cmd

}  // namespace gvandrosk
