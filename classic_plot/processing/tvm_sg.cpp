// The space-group window: the full description of a group (symbols, system, lattice,
// operators, reflection conditions) written to a file sg.out and shown: for the group of the
// control file in the current directory, where it stays; for each group typed in a small
// dialogue in the program's own temporary folder, a scratch file that goes at the dialogue's end.
#include <sstream>

#include "classic_plot/processing/hkl_gen_module.h"
#include "classic_plot/processing/tvm_gen_hkl.h"
#include "classic_plot/processing/tvm_sg.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/utilities/output_files.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "murvlib/murv_reflections_utilities.h"
#include "runtime/files.h"
#include "runtime/os.h"
#include "runtime/fstr.h"

namespace tvm {

namespace it = kit::items;

namespace {

constexpr const char* sg_file = "sg.out";
constexpr std::size_t typed_line_length = 128, symbol_length = 20;

// sg.out from the group at path: the description with every operator, then the reflection
// conditions.
bool write_sg_file(const murv::Space_Group& group, const std::string& path) {
  std::ostringstream out;
  murv::write_spacegroup(group, out, true);
  murv::search_extinctions_iunit(group, out);
  if (output_refused(path)) return false;
  const fio::Status st = fio::write_file_atomic(path, out.str());
  if (st.ok()) return true;
  tavimore_params().info_box =
      it::message_box("! The file " + path + " cannot be written ! (" + fio::failure_reason(st) + ")", "Tavimore message:");
  return false;
}

// The output window: replaces the one shown, lists the file and an empty line.
void show_sg_file(const std::string& title, double y, const std::string& path) {
  Tavimore_params& p = tavimore_params();
  if (it::window_exists(p.sg_infos_output_window)) it::destroy_window(p.sg_infos_output_window);
  p.sg_infos_output_window = it::open_text_window(title, 0.15, y, 0.7, 0.6, it::text_window_style,
                                                  it::select_font("courier new", 8), it::load_icon("tavimore_icon"));
  for (const std::string& line : text_file_lines(path)) it::append_line(p.sg_infos_output_window, line);
  it::append_line(p.sg_infos_output_window, "");
  register_drag_proc(p.sg_infos_output_window);
}

// The dialogue's sg.out, in the program's own temporary folder; empty after its message when
// that folder cannot be made.
std::string dialogue_sg_file() {
  fio::Status failure;
  std::string path = scratch_file(sg_file, failure);
  if (path.empty())
    tavimore_params().info_box =
        it::message_box(std::string("! The file ") + sg_file + " cannot be written ! (" + failure.message + ")",
                        "Tavimore message:");
  return path;
}

// A group the library refuses: its message, and no file from the record it left.
bool group_built(const murv::Space_Group& group) {
  if (!murv::symmetry_error.failed && group.number != 0) return true;
  const std::string text = murv::symmetry_error.failed ? std::string(murv::symmetry_error.text())
                                                       : std::string("! Unknown space group !");
  tavimore_params().info_box = it::message_box(text, "Tavimore message:");
  return false;
}

void describe_control_file_group() {
  const murv::Space_Group& group = hkl_gen_module().hkl_spg;
  if (group.number == 0) return;
  if (!write_sg_file(group, sg_file)) return;
  show_sg_file("PCR space group infos: ", 0.05, sg_file);
}

void run_dialogue() {
  Tavimore_params& p = tavimore_params();
  if (it::window_exists(p.sg_infos_window)) it::destroy_window(p.sg_infos_window);
  p.sg_infos_window = it::open_text_window("Space group infos (sg.out): ", 0.15, 0.01, 0.7, 0.24,
                                           it::text_window_style, it::select_font("courier new", 8),
                                           it::load_icon("tavimore_icon"));
  // The dialogue's sg.out is a scratch file of the program's own temporary folder, never the
  // sg.out of the current directory: removed at the dialogue's end, and also when a signal ends
  // the program meanwhile.
  fio::TemporaryPath scratch;
  const std::string dashes = "     -----------------------------------------------";
  for (const char* line : {dashes.c_str(), "            Space group program",
                           "        (crystallographic library Murvlib, 2003)", dashes.c_str(), ""})
    it::append_line(p.sg_infos_window, fio::trim(line));
  while (true) {
    it::append_line(p.sg_infos_window, "");
    it::append_line(p.sg_infos_window, "   > Please enter space group (H-M, Hall, number): [exit=CR]");
    std::string line;
    if (!it::window_exists(p.sg_infos_window) || !it::read_line(p.sg_infos_window, line)) break;
    line = line.substr(0, typed_line_length);
    if (fio::trim(line).empty()) {
      it::destroy_window(p.sg_infos_window);
      if (it::window_exists(p.sg_infos_output_window)) it::destroy_window(p.sg_infos_output_window);
      break;
    }
    murv::Space_Group& group = hkl_gen_module().hkl_spg;
    murv::symmetry_error.clear();
    murv::Set_SpaceGroup(line.substr(0, symbol_length), group);
    if (!group_built(group)) continue;
    const std::string path = dialogue_sg_file();
    if (path.empty() || !write_sg_file(group, path)) continue;
    scratch.enter_file(path);
    show_sg_file("Space group infos (sg.out): ", 0.25, path);
  }
  scratch.remove();
}

}  // namespace

void get_spg_info(const std::string& mode) {
  if (mode.substr(0, 3) == "PCR") describe_control_file_group();
  else run_dialogue();
}

}  // namespace tvm
