// The direct-methods editor's window: the main window with its menu, tool bar and status
// bar, the client dialog 108 that selects one of five job pages, the event loop and the
// menu commands, the pages' fill, read and change handlers, and the start of the outside
// direct-methods program.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "direct_methods_editor/sabrot_job.h"
#include "kit/core/messages.h"
#include "kit/core/resources.h"

namespace sabrot {

// ---- resource numbers --------------------------------------------------------------------

namespace ctl {
inline constexpr int32_t menu = 30001, toolbar = 30101;
inline constexpr int32_t main_dialog = 108, about_dialog = 107;
inline constexpr int32_t crystal_page = 102, intensity_page = 103, sfft_page = 109, fourier_page = 105,
                         known_page = 104;
// Commands.
inline constexpr int32_t cmd_run = 40002, cmd_view = 40003, cmd_new = 40005, cmd_open = 40006, cmd_close = 40007,
                         cmd_save = 40008, cmd_save_as = 40009, cmd_print = 40010, cmd_exit = 40011,
                         cmd_manual = 40012, cmd_about = 40013;
// Dialog 108.
inline constexpr int32_t radio_crystal = 1046, radio_known = 1050, tabs = 1045, save_button = 1051,
                         exit_button = 1052;
// Page 102.
inline constexpr int32_t title = 1044, cell = 1002, contents = 1008, by_group = 1080, by_user = 1081,
                         group_symbol = 1006, lattice = 1004, operators = 1079, centric = 1083;
// Page 103.
inline constexpr int32_t single_crystal = 1075, powder = 1076, data_format = 1010, form_factors = 1014,
                         sigma_factor = 1074, refine_scale = 1054, scale = 1082, wilson = 1055,
                         shells = 1058, b_value = 1056;
// Page 109.
inline constexpr int32_t sfft_sets = 1063, cc_tlv = 1061, seed = 1064, e_limit = 1059, sfft_d_limit = 1060,
                         e_ratio = 1020, negative_peaks = 1070, threshold_label = 1088, threshold = 1087,
                         peak_search = 1084, density_modification = 1086, min_density = 1089,
                         max_density = 1090;
// The eight direct-space controls shown only for powder data.
inline constexpr int32_t powder_only[] = {1027, 1085, 1084, 1062, 1065, 1086, 1089, 1090};
// Page 105.
inline constexpr int32_t iterations = 1066, maps = 1024, fourier_d_limit = 1017, e_trunc = 1019, r_min = 1068,
                         grid_size = 1025, stop_at_r_min = 1069, atoms_factor = 1022, distances = 1034,
                         angles = 1016, first_peak = 1036, last_peak = 1038, equivalent = 1021,
                         clusters = 1043, min_separation = 1040, max_separation = 1042;
// Page 104.
inline constexpr int32_t known = 1012, atoms_radio = 1032, phases_radio = 1033, count_label = 1073,
                         count = 1015, header = 1057, rows = 1030, d_label = 1071, d_min = 1072;
// Dialog 107.
inline constexpr int32_t about_program = 1162, about_date = 1163, about_notice = 1164;
}  // namespace ctl

inline constexpr std::string_view atoms_header =
    "   N          Atom Type               x/a               y/b               z/c             Mult";
inline constexpr std::string_view phases_header =
    "   N           H         K         L            F            Phase";
inline constexpr std::string_view bramo_running = "Bramo Program is running...";

// ---- what the window keeps between messages ----------------------------------------------

struct Gui_State {
  // The view window: 0 before the first, -1 after one was closed, positive while open.
  int32_t editor_window = 0;
  kit::Message last;  // the message being handled
  void reset() { *this = Gui_State{}; }
};
Gui_State& gui_state();

const kit::ResourceSet& sabrot_resources();

// ---- window and file services --------------------------------------------------------------

void Open_Direct_Methods_Window();
void Show_Job_Status();
void Print_Cdr_File();
void View_File_In_Editor(const std::string& path);
// The chosen path, or blanks when the user cancels.
void Select_Direct_Methods_File(const std::string& filter, std::string& result);

// The argument vector that starts `program` with the arguments (one word: no shell sees
// them), behind the console prefix when `console` is given: "cmd /t:0e /c" on Windows, the
// kit's terminal prefix elsewhere. Empty for a blank program name.
std::vector<std::string> Direct_Methods_Command(std::string_view program, std::optional<std::string_view> arguments,
                                                bool console);
// Starts the command without waiting (the flags are the kit's: 0, a visible window); a
// start that fails leaves the kit's code 13 for Take_Command_Error.
void Run_Direct_Methods(std::string_view program, int32_t flags, std::optional<std::string_view> arguments = {},
                        bool console = false);
// The kit's last command error: 13 after a start that failed; reading it clears it.
int32_t Take_Command_Error();

// ---- main routine, loop and commands -------------------------------------------------------

// The whole program after the kit has started (args without the program's own name).
int Direct_Methods_Gui_Main(const std::vector<std::string>& args);
void Direct_Methods_Gui_Loop();
void Enable_Cdr_Controls();
void Disable_Cdr_Controls();
void Fill_Cdr_Pages();
void Read_Cdr_Pages();
void Cdr_Push_Button();
void Cdr_Field_Changed();
void Select_Cdr_Page();
void Direct_Methods_Menu();
void Show_Direct_Methods_About();
// Loads dialog 107 with its texts (the About box before it is shown).
void Load_About_Dialog();

// Tests: called after each message was handled, with dialog 108 current.
std::function<void(const kit::Message&)>& loop_probe();

// ---- pages ---------------------------------------------------------------------------------

void Fill_Crystal_Data_Page();
void Read_Crystal_Data_Page();
void Crystal_Data_Changed();
void Fill_Intensity_Page();
void Read_Intensity_Page();
void Intensity_Page_Changed();
void Fill_SFFT_Page();
void Read_SFFT_Page();
void SFFT_Page_Changed();
void Fill_Fourier_Page();
void Read_Fourier_Page();
void Fourier_Page_Changed();
void Fill_Known_Information_Page();
void Read_Known_Information_Page();
void Known_Information_Changed();

// The text of one grid row of page 104.
std::string Model_Row_Text(const Model_Atom& a);
std::string Phase_Row_Text(const Fixed_Phase& f);

}  // namespace sabrot
