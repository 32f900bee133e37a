// The space-group checker zentova: start-up and command line, dialog 102 filled from the
// settings, the file selector that pre-reads a reflection file into the dialog, Run (the
// dialog read back and checked, then the test), Exit and the help file.
#include "symmetry_tools/zentova.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"  // file_flags
#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_structure_files.h"
#include "murvlib/murv_symmetry_tables.h"
#include "runtime/format.h"
#include "runtime/list.h"
#include "runtime/suite_paths.h"

namespace zentova {

namespace {

namespace res = kit::res;
using kit::FieldState;

constexpr int32_t Items_Single_Crystal = 3;  // items 1-3 of 1024; item 4 is powder
constexpr int32_t Item_Powder = 4, Item_Cif = 3, Item_Shelx = 1;
constexpr int32_t Item_No_System = 7;


std::string after(const std::string& text, std::string_view key) {
  const std::size_t p = text.find(key);
  return p == std::string::npos ? std::string() : text.substr(p + key.size());
}

void put_system_item(char letter) {
  const std::size_t i = System_Letters.find(letter);
  if (letter != ' ' && i != std::string_view::npos) res::put_option(ctl::system, static_cast<int32_t>(i) + 1);
}

// The list item of a group's crystal system by the first letters of its name (0: none).
// The library names the trigonal system "Trigonal"; "Rho" is the name of older files.
int32_t system_item_of(std::string_view name) {
  static const char* const starts[] = {"Mon", "Ort", "Tet", "Rho", "Hex", "Cub"};
  const std::string n = fio::trim(name);
  if (n.rfind("Trig", 0) == 0) return 4;
  for (int32_t i = 0; i < 6; ++i)
    if (n.rfind(starts[i], 0) == 0) return i + 1;
  return 0;
}

void enable_for_item(int32_t item) {
  const bool single = item <= Items_Single_Crystal;
  const FieldState on = FieldState::Enabled, off = FieldState::Disabled;
  for (int32_t f : {ctl::n_sigma_label, ctl::n_sigma}) res::put_state(f, single ? on : off);
  for (int32_t f : {ctl::max_angle_label, ctl::max_angle, ctl::dfw_label, ctl::dfw}) res::put_state(f, single ? off : on);
}

void show_single_crystal(int32_t item) {
  res::put_option(ctl::format, item);
  enable_for_item(item);
  res::put_real(ctl::n_sigma, settings().n_sigma);
}

void show_powder() {
  res::put_option(ctl::format, Item_Powder);
  enable_for_item(Item_Powder);
  res::put_real(ctl::max_angle, settings().max_angle);
  res::put_real(ctl::dfw, settings().dfw);
}

void fill_dialog() {
  Checker_Settings& s = settings();
  res::put_text(ctl::code, s.code.trim());
  res::put_text(ctl::title, s.title.trim());
  const bool has_cell = s.cell[0] > 0.1f || s.cell[1] > 0.1f || s.cell[2] > 0.1f;
  res::put_text(ctl::cell, has_cell ? fio::line("(3f8.4,3f8.3)", s.cell[0], s.cell[1], s.cell[2], s.cell[3],
                                                s.cell[4], s.cell[5])
                                    : std::string());
  if (s.lambda > 0.05f) res::put_real(ctl::lambda, s.lambda, "f12.4");
  put_system_item(s.system_letter);
  res::put_check(ctl::centred, s.centred_letter == 'Y' || s.centred_letter == 'y');
  res::put_text(ctl::file, s.hkl_file.trim());
  if (s.hkl_format >= Format_Shelx && s.hkl_format <= Format_Cif) {
    s.powder = false;
    show_single_crystal(s.hkl_format + 1);
  } else if (s.powder) {
    show_powder();
  }
  res::put_real(ctl::threshold, s.threshold);
}

void apply_format_choice() {
  Checker_Settings& s = settings();
  const int32_t item = res::get_option(ctl::format);
  if (item <= Items_Single_Crystal) {
    s.hkl_format = item - 1;
    s.powder = false;
  } else {
    s.powder = true;
  }
  enable_for_item(item);
}

// ---- file selector -------------------------------------------------------------------------

void pre_read_cif(const std::string& name) {
  Checker_Settings& s = settings();
  s.powder = false;
  res::put_option(ctl::format, Item_Cif);
  enable_for_item(Item_Cif);
  murv::Crystal_Cell cell;
  auto group = std::make_unique<murv::Space_Group>();
  murv::Atom_Site_List atoms;
  // A reflection CIF usually has no atoms: the reader then reports them missing, but the cell
  // it read is used all the same.
  murv::Read_Structure_File(name, cell, *group, atoms, "CIF");
  int32_t item = 0;
  if (cell.Vol_cel > 0.0f)
    res::put_text(ctl::cell, fio::line("(3(2x,f15.5),3(2x,f8.4))", cell.cell_len[0], cell.cell_len[1], cell.cell_len[2],
                                       cell.cell_ang[0], cell.cell_ang[1], cell.cell_ang[2]));
  if (group->multiplicity > 0) item = system_item_of(group->crystal_system.view());
  fio::LineReader in;
  if (!in.open(name)) return;
  fio::FStr<64> value;
  if (item == 0) {
    Read_Cif_Cell_Setting(in, "symmetry", value);
    const std::string v = fio::lower(value.trim());
    if (v == "monoclinic") item = 1;
    else if (v == "orthorhombic") item = 2;
    else if (v == "tetragonal") item = 3;
    else if (v == "rhomboedric" || v == "trigonalh" || v == "trigonal" || v == "rhombohedral") item = 4;
    else if (v == "hexagonal") item = 5;
    else if (v == "cubic") item = 6;
  }
  if (item > 0) res::put_option(ctl::system, item);
  Read_Cif_Cell_Setting(in, "wave", value);
  if (!value.blank()) {
    float lambda = s.lambda;
    if (fio::read_list(value.view(), lambda).ok()) s.lambda = lambda;
    res::put_real(ctl::lambda, s.lambda, "f12.5");
  }
}

void pre_read_list(const std::string& name) {
  Checker_Settings& s = settings();
  fio::LineReader in;
  std::string line;
  if (!in.open(name) || !in.next(line)) return;
  line = line.substr(0, std::min<std::size_t>(line.size(), 150));
  if (line.find("Pattern") == std::string::npos) {
    s.powder = false;
    show_single_crystal(Item_Shelx);
  } else {
    s.powder = true;
    show_powder();
  }
  res::put_real(ctl::threshold, s.threshold);
  if (line.find("Lambda:") != std::string::npos) {
    // A "CELL:" before "Lambda:" is cut off with it.
    line = after(line, "Lambda:");
    float lambda = 0.0f;
    if (fio::read_list(line, lambda).ok()) {
      s.lambda = lambda;
      res::put_real(ctl::lambda, s.lambda, "f12.4");
    }
  }
  if (line.find("CELL:") != std::string::npos) res::put_text(ctl::cell, fio::trim(fio::adjustl(after(line, "CELL:"))));
  if (!in.next(line) || line.find("SPGr:") == std::string::npos) return;
  std::string symbol = fio::adjustl(after(line, "SPGr:"));
  if (const std::size_t arrow = symbol.find("<-"); arrow != std::string::npos) symbol.erase(arrow);
  symbol = fio::trim(symbol);
  if (symbol.empty()) return;
  murv::set_spgr_info();
  auto group = std::make_unique<murv::Space_Group>();
  murv::Set_SpaceGroup(symbol, *group);
  if (const int32_t item = system_item_of(group->crystal_system.view()); item > 0 && !murv::symmetry_error.failed)
    res::put_option(ctl::system, item);
}

void browse() {
  Checker_Settings& s = settings();
  std::string path;
  res::select_file(kit::qt::file_flags::must_exist | kit::qt::file_flags::change_directory,
                   "Reflections File|*.hkl;*.cif|", "Load Reflections File", path);
  if (res::exit_button() != 1) return;
  res::put_text(ctl::file, path);
  const std::size_t sep = path.find_last_of("/\\");
  const std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
  s.hkl_file = name;
  const std::size_t dot = path.rfind('.');
  // Every choice says again whether the file is a CIF, so a later bare name gets ".hkl".
  s.cif_input = dot != std::string::npos && fio::lower(path.substr(dot)) == ".cif";
  if (fio::trim(res::get_text(ctl::code)).empty()) {
    const std::size_t first_dot = name.find('.');
    s.code = first_dot == std::string::npos ? std::string() : name.substr(0, first_dot);
    res::put_text(ctl::code, s.code.trim());
  }
  if (s.cif_input) pre_read_cif(path);
  else pre_read_list(path);
}

// ---- run -----------------------------------------------------------------------------------

// Reads a real field; a field that does not read sets `bad`.
float real_field(int32_t field, bool& bad) {
  const double v = res::get_real(field);
  if (res::last_error() != res::no_error) bad = true;
  return static_cast<float>(v);
}

// False when the run ends the program.
bool run() {
  Checker_Settings& s = settings();
  s.error_flag = 0;
  bool bad = false;
  s.code = fio::trim(res::get_text(ctl::code));
  s.title = fio::trim(res::get_text(ctl::title));
  std::array<float, 20> values{};
  std::array<int32_t, 20> integers{};
  int32_t count = 0;
  murv::GETNUM(res::get_text(ctl::cell), values, integers, count);
  if (count != 6) {
    murv::Show_Error_Box("Bad Cell Parameters!");
    s.error_flag = 1;
    return true;
  }
  std::copy_n(values.begin(), 6, s.cell.begin());
  s.lambda = real_field(ctl::lambda, bad);
  const bool centred = res::get_check(ctl::centred);
  s.centred_letter = centred ? 'Y' : 'N';
  s.check_centred = centred;
  const int32_t system = res::get_option(ctl::system);
  s.system_letter = system >= 1 && system < Item_No_System ? System_Letters[std::size_t(system - 1)] : ' ';
  s.hkl_file = fio::trim(res::get_text(ctl::file));
  s.threshold = real_field(ctl::threshold, bad);
  const int32_t item = res::get_option(ctl::format);
  if (item <= Items_Single_Crystal) {
    s.hkl_format = item - 1;
    s.powder = false;
    s.n_sigma = real_field(ctl::n_sigma, bad);
  } else {
    s.powder = true;
    s.max_angle = real_field(ctl::max_angle, bad);
    s.dfw = real_field(ctl::dfw, bad);
  }
  if (bad || s.hkl_file.blank()) {
    murv::Show_Warning_Box("Please, Check your Input Information. Try again!");
    s.error_flag = 1;
    return true;
  }
  return Check_Space_Groups();
}

void finish_lines() {
  if (!murv::messages_state.info_open) return;
  murv::Append_Info_Window("   ");
  murv::Append_Info_Window(" Program finished OK!");
  murv::Append_Info_Window("   ");
}

void open_help() {
  const Checker_Program& p = program();
  // Without a suite folder there is no help file; the kit's help call says so when the page
  // is not there.
  const std::string dir = fio::trim(p.suite_dir);
  if (dir.empty()) return;
  const std::string sep(1, p.separator);
  res::show_help(p.os_word == "WIND" ? dir + sep + "Help" + sep + "zentova.chm"
                                     : dir + sep + "Html" + sep + "zentova.html");
}

// The dialog until Exit, a close request or a run that ends the program (then false).
bool dialog_loop() {
  res::select_dialog(ctl::dialog);
  fill_dialog();
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  for (;;) {
    const kit::Message m = res::wait_message();
    res::select_dialog(ctl::dialog);
    const murv::Messages_State& info = murv::messages_state;
    if (m.kind == kit::MsgKind::CloseRequest && info.info_open && m.win == info.info_handle) {
      murv::Close_Info_Window();  // the info window's close closes that window alone
    } else if (m.kind == kit::MsgKind::CloseRequest) {
      return true;
    } else if (m.kind == kit::MsgKind::FieldChanged && m.value1 == ctl::format && m.value2 == ctl::format) {
      apply_format_choice();
    } else if (m.kind == kit::MsgKind::PushButton) {
      if (m.value1 == ctl::help) open_help();
      else if (m.value1 == ctl::browse) browse();
      else if (m.value1 == ctl::run) {
        if (!run()) return false;
      } else if (m.value1 == ctl::exit) {
        finish_lines();
        return true;
      }
    }
    if (dialog_probe()) {
      res::select_dialog(ctl::dialog);
      dialog_probe()(m);
    }
  }
}

// A command-line "dir/job": dir becomes current, job the code and job.cfl the control file.
void apply_command_line(std::string argument) {
  Checker_Program& p = program();
  const std::size_t sep = argument.find_last_of(std::string("/") + p.separator);
  if (sep != std::string::npos) {
    kit::os::change_directory(argument.substr(0, sep + 1));
    argument = argument.substr(sep + 1);
  }
  const std::size_t dot = argument.find('.');
  if (dot != std::string::npos) {
    settings().code = argument.substr(0, dot);
  } else {
    settings().code = argument;
    if (!argument.empty()) argument += ".cfl";
  }
  p.argument = argument;
}

}  // namespace

std::function<void(const kit::Message&)>& dialog_probe() {
  static std::function<void(const kit::Message&)> probe;
  return probe;
}

int Zentova_Main(const std::vector<std::string>& args) {
  res::bind_window_messages();
  // The dialog is the window's content: no empty window stands behind it.
  res::open_main_window("Zentova Program", 0, 0, 0, ctl::dialog);
  Checker_Program& p = program();
  p.reset();
  // The reflection file and the control file of the run are the program's loaded files: no
  // report, page or picture of the program or of the kit replaces one.
  murv::name_loaded_files([] {
    std::vector<std::string> files{program().control_path};
    if (!settings().hkl_file.trimmed().empty()) files.push_back(settings().hkl_file.trim());
    return files;
  });
  const bool windows = kit::os::system_kind() == kit::os::SystemKind::Windows;
  p.os_word = windows ? "WIND" : "UNIX";
  p.separator = kit::os::separator();
  p.suite_dir = kit::os::environment("KORVALIN");
  settings().reset();
  murv::set_spgr_info();
  apply_command_line(args.empty() ? std::string() : fio::trim(args[0]));
  settings().error_flag = 0;
  if (!p.argument.blank()) {
    Read_Checker_Control();
    if (settings().error_flag != 0) {
      murv::remove_spgr_info();
      res::close_main_window();
      return 1;
    }
  }
  const bool left = dialog_loop();
  murv::remove_spgr_info();
  res::close_main_window();
  return left ? 0 : 1;
}

}  // namespace zentova

// Made by the resource compiler from resources/zentova.kres.
const kit::ResourceSet& zentova_resources_set();

const kit::ResourceSet& zentova::zentova_resources() { return zentova_resources_set(); }
