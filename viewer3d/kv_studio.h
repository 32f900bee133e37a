// The viewer kv_studio around its scene: the main program with its start-up and event loop,
// the menu and tool-bar commands, the mouse navigation with its drawing quality, the option
// dialogs and their refresh, and the atom, bond and propagation-vector dialogs. The scene
// itself lives in the scene modules (scene_frame.h, scene_lists.h, scene_file.h); this layer
// keeps only the program state below.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/core/messages.h"
#include "kit/core/resources.h"
#include "runtime/status.h"
#include "viewer3d/quaternions.h"

namespace kvs {

const kit::ResourceSet& kv_studio_resources();

// Dialog, field and command numbers of the resources.
namespace ctl {
inline constexpr int32_t main_menu = 30001, file_toolbar = 30102, scene_toolbar = 30101;
inline constexpr int32_t strip = 101, symmetry = 102, box = 103, cell = 105, axes = 106, atoms = 107, about = 108,
                         atom_general = 109, magnetic_phase = 110, magnetic_operators = 111, bonds = 112,
                         atom_thermal = 113, atom_display = 114, bond_general = 115, bond_display = 116,
                         graphics = 117, lamp = 118, splash = 119, moment = 120;
// Control strip.
inline constexpr int32_t gl_field = 1001, rotate_mode = 1002, zoom_mode = 1003, translate_mode = 1004,
                         reset_shift = 1005, status_line = 1006, continuous_toggle = 1208;
// Symmetry dialog.
inline constexpr int32_t symbol_label = 1007, symbol_field = 1008, symbol_mode = 1009, generator_mode = 1010,
                         generator_group = 1011, generator_grid = 1012, hm_field = 1061, hall_field = 1057,
                         system_field = 1059;
inline constexpr std::array<int32_t, 6> box_spins{1015, 1017, 1019, 1021, 1023, 1025};
inline constexpr std::array<int32_t, 6> cell_fields{1029, 1031, 1033, 1035, 1037, 1039};
// Atoms dialog and its pages.
inline constexpr int32_t atom_list = 1069, atom_insert = 1070, atom_delete = 1071, atom_label = 1080,
                         atom_symbol = 1081, atom_x = 1082, atom_y = 1083, atom_z = 1084, atom_multiplicity = 1085,
                         show_atom = 1101, atom_radius = 1103, atom_alpha_label = 1104, atom_alpha = 1105,
                         colour_from_table = 1107, colour_user = 1108, atom_page_delete = 1112;
inline constexpr std::array<int32_t, 3> atom_rgb_labels{1121, 1122, 1123};
inline constexpr std::array<int32_t, 3> atom_rgb{1124, 1125, 1126};
// Bonds dialog and its pages.
inline constexpr int32_t bond_list = 1139, bond_delete = 1140, bond_insert = 1142, by_symbol = 1144, by_label = 1145,
                         bond_min = 1149, bond_max = 1150, show_bond = 1154, bond_radius = 1156,
                         colour_from_atoms = 1157, bond_colour_user = 1158, bond_name1 = 1168, bond_name2 = 1169;
inline constexpr std::array<int32_t, 4> bond_colour_labels{1159, 1160, 1161, 1162};
inline constexpr std::array<int32_t, 4> bond_rgba{1163, 1164, 1165, 1166};
// Magnetic phase dialog.
inline constexpr int32_t lattice_combo = 1110, k_delete = 1112, k_list = 1113, k_insert = 1120;
inline constexpr std::array<int32_t, 3> k_fields{1117, 1118, 1119};
// Graphics, lamp and moment dialogs.
inline constexpr int32_t quality_bar = 1171, shininess_bar = 1175, arrow_length_bar = 1202, arrow_width_bar = 1203,
                         moment_radius_bar = 1207;
inline constexpr std::array<int32_t, 3> specular_bars{1181, 1182, 1183};
inline constexpr std::array<int32_t, 3> lamp_spins{1189, 1190, 1191};
inline constexpr std::array<int32_t, 3> lamp_bars{1196, 1197, 1198};
}  // namespace ctl

inline constexpr const char* main_title = "KVStudio Ver-2.0";
inline constexpr int32_t export_width = 600, export_height = 480;

// The program state of the main routine.
struct Viewer_Main_State {
  std::string scene_file;  // trimmed; empty when no file is loaded (512 characters at most)
  std::string os_code;     // "WIND", "LINU" or "MACO"
  char separator = '/';
  std::string suite_dir;   // KORVALIN
  bool continuous = false;
  bool editor_open = false;
  int32_t editor_window = 0;   // the scene file's editor (while editor_open)
  int32_t moments_window = 0;  // the list of magnetic moments, 0 while closed
  bool gl = false;           // drawing goes through GL (else through the recorder)
  bool running = false;
  void reset() { *this = Viewer_Main_State{}; }
};
extern Viewer_Main_State viewer;

// The mouse navigation: view quaternion, mode, drag state and the full-quality counts.
struct Viewer_Mouse_State {
  Quaternion view = identity_quaternion;
  int32_t mode = 1;  // 1 rotate, 2 zoom, 3 translate
  bool button_down = false;
  int32_t last_x = 0, last_y = 0;
  Vec3 start{}, current{};
  Quaternion drag = identity_quaternion;
  int32_t sphere_slices = 20, arrow_slices = 20, arrow_stacks = 1, bond_slices = 20, bond_stacks = 1;
  void reset() { *this = Viewer_Mouse_State{}; }
};
extern Viewer_Mouse_State mouse;

// ---- main program ----
// The scene file named by the first command-line argument: quotes at either end become
// blanks, the name is left-adjusted, and ".kvs" is appended when neither ".KVS" nor ".CFL"
// occurs anywhere in it (in any case).
std::string Scene_File_Argument(const std::string& argument);
// The whole program: start-up, then the loop until Exit or the main window's close request.
int Structure_Viewer_Main(const std::vector<std::string>& args);
void Viewer_Start_Up(const std::vector<std::string>& args);
// The event loop; with max_seconds above 0 it also returns after that time (for tests and
// benchmarks). The main window stays open.
void Viewer_Event_Loop(double max_seconds = 0);
// One event with its redraw; false once the program ends.
bool Viewer_Event(const kit::Message& m);
void Viewer_Command(int32_t command);
void Viewer_Push_Button(int32_t dialog, int32_t button);
void Viewer_Field_Changed(int32_t dialog, int32_t field, bool continuous);
void Viewer_Idle_Pass();
// GL output to the drawing field (dialog 101 selected, the drawing area size stored).
void Select_Drawing_Field();
void Viewer_Redraw();
// Renders the scene into the 600 x 480 off-screen target and saves it whole, or leaves the
// file as it was and says why (the system's reason, as "Cannot write file '<path>': <reason>").
fio::Status Export_Scene_Bitmap(const std::string& path);
// The scratch file the moment listing is shown from.
std::string Moment_Listing_Path();

// ---- mouse navigation ----
Vec3 Trackball_Point(int32_t x, int32_t y, int32_t w, int32_t h);
std::array<float, 16> Quaternion_To_Matrix(const Quaternion& q);
void Drag_Translate(int32_t last_x, int32_t last_y, int32_t x, int32_t y);
void Set_Drag_Quality();
void Restore_Draw_Quality();
void Mouse_Button_Down(int32_t x, int32_t y);
void Mouse_Move(int32_t x, int32_t y);
void Mouse_Button_Up();

// ---- option dialogs ----
void Refresh_Viewer_Dialogs();
void fill_symmetry_dialog();
void Set_Graphic_Quality(int32_t n);
void Set_Moment_Radius(int32_t n);
void Set_Arrow_Width(int32_t n);
void Set_Arrow_Length(int32_t n);
void symmetry_mode_changed();
void Apply_Symmetry_Dialog();
void Apply_Box_Dialog();
void Apply_Cell_Dialog();
void Apply_Lamp_Dialog();
void Option_Field_Changed(int32_t dialog, int32_t field);

// ---- atom, bond and propagation-vector dialogs ----
void fill_atom_list();
void fill_bond_list();
void Show_Selected_Atom();
void Show_Selected_Bond();
void Atom_Insert();
void Atom_Delete();
void Atom_Display_Changed(int32_t field);
void Bond_Insert();
void Bond_Delete();
void Fill_K_Vector_List();
void K_Vector_Selected();
void K_Vector_Insert();
void K_Vector_Delete();

}  // namespace kvs
