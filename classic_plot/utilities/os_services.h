// The program's doors to the operating system and a few shared chores: a command window,
// the user's editor, outside programs, the environment, the buffer file of a folder, the
// clock, the collection of selected points, turned fonts, the automatic zoom, the closing of a
// window and the mark drag of a scrolling window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "classic_plot/utilities/surface.h"
#include "runtime/status.h"

namespace tvm {

// The path of the scratch file `name` in the program's own temporary folder (tavimore-<process
// number> in the system's temporary folder), made at the first call and removed with all it holds
// at the program's end and when a signal ends it: a scratch file the program writes for itself
// never replaces nor removes a user's file of that name. Empty, with the reason in `failure`,
// when no such folder can be made.
std::string scratch_file(const std::string& name, fio::Status& failure);
// A terminal in the data directory.
void open_dos_window();
// The file in the editor of the settings (my_editor, program kind num_edit), not waited for.
void edition_fichier(const std::string& file);
// Program i of the run-programs list, with the file as its argument when one is given, not
// waited for. A program of kind "D" gets its console arguments asked (shown in `args` when
// given, blank when none was asked) and runs behind the terminal prefix in data_directory;
// every program gets an argument vector, never a shell line.
void execute(int32_t i, const std::string& program, const std::string& label,
             const std::optional<std::string>& file = std::nullopt, std::array<std::string, 3>* args = nullptr);
// Destroys the window of `window` when it still exists, and clears the handle.
void close_window(int32_t& window);
// The marked lines of a scrolling window to the clipboard, and the mark removed.
int32_t drag_proc(int32_t window);
// Hands a scrolling window's mark drags (event 131072) to drag_proc.
void register_drag_proc(int32_t window);
// TAVIMORE and KORVALIN read again and shown.
void get_environment_variables();
// Asks an extension and writes data_<ext>.buf listing the matching files of the folder.
void create_buffer_file();
// The extension of the files a buffer file lists, as a file pattern ("*.ext", at most 16
// characters); Lecture_ok false when cancelled.
void get_extension_box(std::string& extension);
// Seconds since midnight.
void get_time(float& t);
// Point i of the pattern on screen added to the extra slot Npat + 1; n counts the points.
void create_selected_hkl_file(int32_t i, int32_t& n);
// A font like `font`, turned by `angle` degrees, selected into the surface; its handle.
// Font 0 (none chosen) selects nothing; angle 0 selects the font itself.
void use_font(int32_t& new_font, Surface& surface, int32_t font, float angle);
// The same, upright, where the handle is not needed.
inline void use_font(Surface& surface, int32_t font) {
  int32_t selected = 0;
  use_font(selected, surface, font, 0.0f);
}
// The full extent with automatic graduations.
void init_grad();

}  // namespace tvm
