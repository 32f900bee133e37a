// The powder pattern calculator's window: the main window with menu 30001, toolbar 30101 and
// the job dialog 102 as its content, the event loop and its commands (selvora_main.cpp), and
// the routines that move the job between the dialog and the job state (selvora_job.cpp).
#pragma once

#include <cstdint>
#include <functional>

#include "kit/core/messages.h"
#include "kit/core/resources.h"
#include "pattern_calculator/selvora.h"

namespace selvora {

// Field numbers of dialog 102 and the command numbers of the menu and toolbar.
namespace ctl {
inline constexpr int32_t dialog = 102, menu = 30001, toolbar = 30101;
inline constexpr int32_t title = 1002, group = 1013, cell = 1004, xrays = 1014, neutrons = 1015, lambda = 1017,
                         fwhm = 1018, range = 1019, background = 1023, lorentzian = 1038, gaussian = 1039,
                         supercell = 1037, random = 1031, lomerine = 1028, atom_count = 1033, atoms = 1034,
                         work_dir = 1042, browse = 1044, output = 1045, list_atoms = 1036, list_reflections = 1046;
}  // namespace ctl
namespace cmd {
inline constexpr int32_t open = 40002, save = 40003, new_job = 40004, close = 40005, save_as = 40006, print = 40007,
                         exit = 40008, calculate = 40009, manual = 40011, about = 40012, view = 40013,
                         template_job = 40014;
}  // namespace cmd

const kit::ResourceSet& selvora_resources();

// ---- The job and the dialog (selvora_job.cpp) ---------------------------------------------

// Enables (on) or disables the job's commands and fields; 1031, 1028 and 1034 always off.
void Set_Job_Controls(bool on);
// New: the default job and an empty dialog with the controls on.
void Default_Job(Selvora_State& st);
// Reads the dialog into the job; a group that does not read shows its message and sets
// Command_State to 1 (the groups read before keep their new values).
void Dialog_To_Job(Selvora_State& st);
// Shows the job in the dialog, with the controls on.
void Job_To_Dialog(Selvora_State& st);
// A check box or spin field that changed in place.
void Handle_Field_Change(Selvora_State& st, int32_t field);

// ---- The program (selvora_main.cpp) --------------------------------------------------------

// The program: the window, the loop until Exit or a close request, the window closed.
int Selvora_Main(Selvora_State& st);
void Open_Calculator_Window();
void Selvora_Event_Loop(Selvora_State& st);
void Do_Menu_Command(Selvora_State& st, int32_t command);
// Open: the file selector; false when it was cancelled.
bool Select_Job_File(Selvora_State& st);
void View_Results(Selvora_State& st);
void Start_Plot_Program(Selvora_State& st);
void Browse_Work_Directory(Selvora_State& st);

// Tests look at every message the loop takes, with the dialog selected.
std::function<void(const kit::Message&, Selvora_State&)>& loop_probe();

}  // namespace selvora
