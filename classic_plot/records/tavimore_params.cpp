// The store instance, the paths and limits found at start, and the allocation of the
// pattern arrays with the failure report that ends the program.
#include "classic_plot/records/tavimore_params.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "classic_plot/utilities/macros.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/allocation.h"
#include "runtime/errors.h"
#include "runtime/list.h"

namespace tvm {

namespace {

// Holds the program's one store as a function-local static and sizes it at start. read_dimensions
// turns the environment into paths, picks the settings file and ends in get_dimensions_arrays,
// which sets the three limits. allocate_arrays and allocate_tmp_arrays then size the arrays from
// those limits, so they must run after it. A failed allocation goes through allocate_one to
// write_err, which shows a message, releases the arrays and leaves by program_exit with an
// exception.
Tavimore_params& store() {
  static Tavimore_params p;
  return p;
}

// Kept apart from the store, so reset_tavimore_params leaves the exit hook and the forced failure
// in place.
struct Exit_state {
  Exit_hook hook;
  std::string failing;  // message name of an allocation that is made to fail
};
Exit_state& exit_state() {
  static Exit_state s;
  return s;
}

const char* const title_message = "Tavimore message:";

// A path without its trailing separator.
std::string without_trailing_separator(std::string_view path) {
  // Every trailing separator goes, so a path made only of separators, such as "/", ends up empty
  // and counts as not set in read_environment_paths.
  std::string s = fio::trim(path);
  while (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}

// Whether a file of the name is there; a folder of the name counts, and then cannot be
// opened as a file.
bool exists(const std::string& path) {
  // The error_code overload reports a file-system error as false instead of throwing. A blank name
  // counts as not there.
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

// Always puts one separator in between, so dir must come without its own; the paths from
// read_environment_paths do.
std::string in_directory(std::string_view dir, std::string_view name) {
  return fio::trim(dir) + kit::os::separator() + std::string(name);
}

// Allocates one array of the store to the extents (negative counts as 0); a failure goes
// to write_err with the array's name in messages.
template <class Arr, class... E>
void allocate_one(Arr& a, const std::string& name, E... extents) {
  // The old contents are dropped, not copied: a repeated call gives a new array, and the release
  // comes before the new request so that both are not held at once.
  if (a.allocated()) a.deallocate();
  std::size_t length = 1;
  ((length *= static_cast<std::size_t>(std::max<int32_t>(0, extents))), ...);
  try {
    // Lives only inside the try block, so it is already destroyed when a handler calls write_err.
    const fio::RecoverableAllocation recoverable;
    // The forced failure throws the same exception as a real shortage, after the old array is
    // gone, so tests go through the same handler.
    if (!exit_state().failing.empty() && exit_state().failing == name) throw std::bad_alloc();
    a.allocate_extents({std::max<int32_t>(0, extents)...});
  } catch (const std::bad_alloc&) {
    // write_err does not return: its exception leaves from inside this handler, and the
    // length_error handler beside it cannot catch it.
    write_err(name, length);
  } catch (const std::length_error&) {
    write_err(name, length);
  }
}

template <class Arr>
void release(Arr& a) {
  // The check lets the release routines run on a store that is only partly allocated, as after a
  // failure midway through allocate_arrays.
  if (a.allocated()) a.deallocate();
}

// The work arrays have their own lifetime: deallocate_arrays does not touch them, so a full
// release needs both calls.
void release_tmp_arrays(Tavimore_params& p) {
  release(p.tmp_ALOW);
  release(p.tmp_AHIGH);
  release(p.tmp_X);
  release(p.tempo_X);
  release(p.tmp_Y);
  release(p.tempo_Y);
  release(p.tmp_sigY);
  release(p.tmp_int);
}

// The value of one limit line: the text between its first "=" and its first "!", read as
// one integer; the default when there is none.
int32_t limit_from_line(std::string_view record, int32_t fallback) {
  // Positions below count from 1, with 0 for not found. For "N = 20 ! max", eq is 3 and bang is 8,
  // so from is 4 and to is 7, and the value read is " 20 ", giving 20.
  const std::string line = fio::cut_pad(record, 132);
  const std::size_t eq = fio::index(line, "=");
  const std::size_t bang = fio::index(line, "!");
  const std::size_t from = eq + 1;  // 1 without "="
  const std::size_t to = bang == 0 ? fio::len_trim(line) : bang - 1;
  // Reached when nothing lies between the marks, or when "!" comes before "=": for "! = 5", to is
  // 0 and from is 4. The check also keeps the unsigned length below from wrapping.
  if (to < from) return fallback;
  const std::string_view value = std::string_view(line).substr(from - 1, to - from + 1);
  if (fio::len_trim(value) == 0) return fallback;
  int32_t n = 0;
  if (!fio::read_list(value, n).ok()) return fallback;
  return n;
}

}  // namespace

// A directory with a trailing separator: the one the text already uses, else the system's.
std::string with_trailing_separator(std::string_view dir) {
  std::string s = fio::trim(dir);
  // An empty directory stays empty; adding a separator would turn it into the root folder.
  if (s.empty() || s.back() == '\\' || s.back() == '/') return s;
  // Only a text with backslashes and no slash gets a backslash: "c:\data" becomes "c:\data\",
  // while "data" or a mixed path gets the system's separator.
  const bool backslashes = s.find('\\') != std::string::npos && s.find('/') == std::string::npos;
  return s + (backslashes ? '\\' : kit::os::separator());
}

Tavimore_params& tavimore_params() { return store(); }

void reset_tavimore_params() {
  // The arrays are released before the fields are overwritten with a fresh store. References from
  // tavimore_params stay valid, since the static object itself remains.
  deallocate_arrays();
  release_tmp_arrays(store());
  store() = Tavimore_params{};
}

void set_exit_hook(Exit_hook hook) { exit_state().hook = std::move(hook); }
void fail_allocation_of(const std::string& name) { exit_state().failing = fio::trim(name); }
bool allocation_fails(const std::string& name) {
  return !exit_state().failing.empty() && exit_state().failing == fio::trim(name);
}

void program_exit(int32_t status) {
  // The hook runs first and may itself throw; if it returns, the exception below still ends the
  // run, so callers can rely on not coming back.
  if (exit_state().hook) exit_state().hook(status);
  throw fio::ProgramStop("", status);
}

void read_environment_paths() {
  Tavimore_params& p = store();
  p.korvalin_path_name = without_trailing_separator(kit::os::environment("KORVALIN"));
  // The flag is taken from the stripped path, not from the variable's presence, so a blank
  // variable counts as not set.
  p.korvalin_getenv = !p.korvalin_path_name.blank();
  // The program's own files (tavimore.dir, tavimore.set, the log) are in TAVIMORE's folder;
  // without it the program works in its data folder.
  p.tavimore_path_name = without_trailing_separator(kit::os::environment("TAVIMORE"));
  p.tavimore_getenv = !p.tavimore_path_name.blank();
}

void read_dimensions() {
  Tavimore_params& p = store();
  read_environment_paths();
  if (!p.tavimore_getenv) {
    // Only a warning: the start goes on with the bare settings name, looked up in the current
    // folder.
    p.info_box = kit::items::message_box(
        " The TAVIMORE/KORVALIN environment variable has not been set or activated (Close Tavimore and re-open it "
        "/ Close your Windows and re-open it)",
        title_message);
  }
  p.tavimore_file_setup = "tavimore.set";
  // Stays in force when tavimore.dir is missing or has no first line; the three setup names below
  // are then built on it.
  p.data_directory = "c:\\";
  if (p.tavimore_getenv) {
    p.tavimore_dir = in_directory(p.tavimore_path_name.view(), "tavimore.dir");
    const std::string dir_file = p.tavimore_dir.trim();
    if (exists(dir_file)) {
      fio::LineReader unit;
      if (!unit.open(dir_file)) {
        p.info_box = kit::items::message_box(
            " Tavimore.dir file can not be open: please check the file properties !!", title_message);
        program_exit(1);
      }
      std::string first;
      // Only the first line counts. The separator is needed because the file names are appended
      // directly below.
      if (unit.next(first)) p.data_directory = with_trailing_separator(fio::trim(fio::adjustl(first)));
    }
    p.tavimore_file_setup = p.data_directory.trim() + "tavimore.set";
    p.wdicvol04_file_setup = p.data_directory.trim() + "wdicvol04.ini";
    p.wtreor90_file_setup = p.data_directory.trim() + "wtreor90.ini";
  }
  // The data folder comes first, then TAVIMORE's. The second name is not checked here;
  // get_dimensions_arrays copes with a missing file.
  if (!exists(p.tavimore_file_setup.trim()) && p.tavimore_getenv)
    p.tavimore_file_setup = in_directory(p.tavimore_path_name.view(), "tavimore.set");
  // Unlike the settings file, this name is left blank when neither place can supply it.
  if (!exists(p.wdicvol04_file_setup.trim()))
    p.wdicvol04_file_setup = p.tavimore_getenv ? in_directory(p.tavimore_path_name.view(), "wdicvol04.ini") : "";
  if (!exists(p.wtreor90_file_setup.trim()))
    p.wtreor90_file_setup = p.tavimore_getenv ? in_directory(p.tavimore_path_name.view(), "wtreor90.ini") : "";
  // Must come last, as it opens the settings file chosen above.
  get_dimensions_arrays();
}

void get_dimensions_arrays() {
  Tavimore_params& p = store();
  const std::string setup = p.tavimore_file_setup.trim();
  fio::LineReader unit;
  if (!exists(setup)) {
    p.MaxCourbes = default_max_courbes;
    // No settings file gives 15000 points, while one that cannot be opened, or has an unusable
    // value, gives 50000.
    p.MaxPoints = default_max_points_without_settings;
    p.MaxRefl = default_max_refl;
  } else if (!unit.open(setup)) {
    p.MaxCourbes = default_max_courbes;
    p.MaxPoints = default_max_points;
    p.MaxRefl = default_max_refl;
  } else {
    fio::FStr<132> keyword = "dimensions of arrays", line;
    int32_t found = 0;
    recherche(unit, keyword, found, line);
    // Without the section the limits keep their earlier values, and the checks at the end replace
    // those that are too small.
    if (found == 1) {
      // By position: the text before "=" is not examined.
      std::string record;
      // The three reads rely on recherche leaving the reader just after the section's heading. A
      // line missing at the end of the file is read as empty and gives the default.
      p.MaxCourbes = limit_from_line(unit.next(record) ? record : "", default_max_courbes);
      p.MaxPoints = limit_from_line(unit.next(record) ? record : "", default_max_points);
      p.MaxRefl = limit_from_line(unit.next(record) ? record : "", default_max_refl);
    }
  }
  // Limits the store cannot work with (the style copy fills five pattern slots, and a first
  // start without a dimensions section would leave zeros) take the defaults.
  if (p.MaxCourbes < 5) p.MaxCourbes = default_max_courbes;
  if (p.MaxPoints < 1) p.MaxPoints = default_max_points;
  if (p.MaxRefl < 1) p.MaxRefl = default_max_refl;
}

void allocate_arrays() {
  Tavimore_params& p = store();
  const int32_t nc = p.MaxCourbes, np = p.MaxPoints, nr = p.MaxRefl;
  // The quoted names are shown in the failure message and are what fail_allocation_of matches
  // exactly, so changing a spelling also changes the name a test must use.
  allocate_one(p.data_file, "data_file_features", nc);
  allocate_one(p.tavimore_data_file, "tavimore_data_file", 16);
  allocate_one(p.tavimore_raw_data_file, "tavimore_raw_data_file", 7);
  allocate_one(p.prof_fit_file, "prof_fit_file", 7);
  allocate_one(p.MIC_file, "MIC_file", 4);
  allocate_one(p.MIC_Format_Fichier, "MIC_Format_fichier", nc);
  allocate_one(p.KV_format, "KV_Format", nc);
  allocate_one(p.nombre_de_points, "nombre_de_points", nc);
  // Points come first, then patterns: with 50000 points and 15 patterns, X and Y hold 750000
  // values each.
  allocate_one(p.X, "X", np, nc);
  allocate_one(p.Y, "Y", np, nc);
  p.X.fill(0.0f);
  p.Y.fill(0.0f);
  allocate_one(p.fit_point, "fit_point(pat)", nc);
  // Sized by points, unlike the arrays around it, which are sized by patterns.
  allocate_one(p.code, "code(pat)", np);
  allocate_one(p.Xmin, "Xmin", nc);
  allocate_one(p.Xmax, "Xmax", nc);
  allocate_one(p.Ymin, "Ymin", nc);
  allocate_one(p.Ymax, "Ymax", nc);
  allocate_one(p.my_diffracto, "Diffractometer", nc);
  allocate_one(p.Moniteur, "Moniteur", nc);
  allocate_one(p.step_size, "Step_size", nc);
  allocate_one(p.longueur_d_onde, "longueur d'onde", nc);
  allocate_one(p.p1, "p1", nc);
  allocate_one(p.p2, "p2", nc);
  allocate_one(p.temperature, "Temperature", nc);
  allocate_one(p.pattern, "pattern_features", nc);
  allocate_one(p.set_pattern, "pattern_features_in_setting_file", nc);
  allocate_one(p.PRF_pattern, "PRF_attern_features", nc);
  allocate_one(p.set_PRF_pattern, "PRF_pattern_features_in_setting_file", nc);
  allocate_one(p.PLV_pattern, "PLV_attern_features", nc);
  allocate_one(p.set_PLV_pattern, "PLV_pattern_features_in_setting_file", nc);
  allocate_one(p.MIC_pattern, "MIC_pattern_features", nc);
  allocate_one(p.set_MIC_pattern, "MIC_pattern_features_in_setting_file", nc);
  allocate_one(p.trace_pattern, "trace_pattern", nc);
  allocate_one(p.trace_section, "trace_section", 7);
  allocate_one(p.H_ref, "H_ref", nr);
  allocate_one(p.ALOW, "angle_min_zone_exclue", 100);
  allocate_one(p.AHIGH, "angle_max_zone_exclue", 100);
  allocate_one(p.vecteur_k, "vecteur_k", 16, 64);
  allocate_one(p.write_indices_reflexion, "display_indices", 16);
  allocate_one(p.write_position_reflexion, "display_position", 16);
  allocate_one(p.write_d_reflexion, "display_d", 16);
  allocate_one(p.version, "version", program_kind_slots);
  allocate_one(p.nb_dos_arg, "nb_dos_arg", program_kind_slots);
  allocate_one(p.korvalin_progr, "korvalin_progr", 12);
  // The text arrays start blank (the text type is blank when made).
  allocate_one(p.user_progr_name, "user_prog_name", 12);
  allocate_one(p.user_progr, "user_progr", 12);
  allocate_one(p.user_progr_help, "user_progr_help", 12);
  allocate_one(p.web_site_name, "web_site_name", 5);
  allocate_one(p.web_site_address, "web_site_address", 5);
  allocate_one(p.web_site_comment, "web_site_comment", 5);
  allocate_one(p.user_file_extension, "User_file_extension", 4);
  allocate_one(p.user_file_name, "User_file_name", 4);
}

void allocate_tmp_arrays() {
  Tavimore_params& p = store();
  // The eight are released together first, so the old set is not held while the new one is being
  // allocated.
  release_tmp_arrays(p);
  allocate_one(p.tmp_ALOW, "tmp_angle_min_zone_exclue", 100);
  allocate_one(p.tmp_AHIGH, "tmp_angle_max_zone_exclue", 100);
  allocate_one(p.tmp_X, "tmp_X", p.MaxPoints);
  allocate_one(p.tempo_X, "tempo_X", p.MaxPoints);
  allocate_one(p.tmp_Y, "tmp_Y", p.MaxPoints);
  allocate_one(p.tempo_Y, "tempo_Y", p.MaxPoints);
  allocate_one(p.tmp_sigY, "tmp_sigY", p.MaxPoints);
  allocate_one(p.tmp_int, "tmp_int", p.MaxPoints);
}

// The list also covers arrays that allocate_arrays does not make, such as sigY, position_pic and
// XRDML_line. A new store array needs its line here, or it outlives a release.
void deallocate_arrays() {
  Tavimore_params& p = store();
  release(p.data_file);
  release(p.tavimore_data_file);
  release(p.tavimore_raw_data_file);
  release(p.prof_fit_file);
  release(p.MIC_file);
  release(p.MIC_Format_Fichier);
  release(p.KV_format);
  release(p.nombre_de_points);
  release(p.X);
  release(p.Y);
  release(p.sigY);
  release(p.sigma);
  release(p.raw_sigma);
  release(p.fit_point);
  release(p.code);
  release(p.Xmin);
  release(p.Xmax);
  release(p.Ymin);
  release(p.Ymax);
  release(p.my_diffracto);
  release(p.Moniteur);
  release(p.step_size);
  release(p.longueur_d_onde);
  release(p.p1);
  release(p.p2);
  release(p.temperature);
  release(p.pattern);
  release(p.set_pattern);
  release(p.PRF_pattern);
  release(p.set_PRF_pattern);
  release(p.PLV_pattern);
  release(p.set_PLV_pattern);
  release(p.MIC_pattern);
  release(p.set_MIC_pattern);
  release(p.trace_pattern);
  release(p.trace_section);
  release(p.H_ref);
  release(p.ALOW);
  release(p.AHIGH);
  release(p.vecteur_k);
  release(p.version);
  release(p.user_progr);
  release(p.user_progr_name);
  release(p.user_progr_help);
  release(p.nb_dos_arg);
  release(p.korvalin_progr);
  release(p.web_site_name);
  release(p.web_site_address);
  release(p.web_site_comment);
  release(p.user_file_extension);
  release(p.user_file_name);
  release(p.position_pic);
  release(p.background_X);
  release(p.background_Y);
  release(p.intensite_pic);
  release(p.background_pic);
  release(p.select_point_X);
  release(p.select_point_Y);
  release(p.write_indices_reflexion);
  release(p.write_position_reflexion);
  release(p.write_d_reflexion);
  release(p.X_IRESO_4);
  release(p.HG_IRESO_4);
  release(p.HL_IRESO_4);
  release(p.XRDML_line);
  release(p.XRDML_intensities_line);
  release(p.prf_file_name);
}

void write_err(const std::string& name, std::size_t /*length*/) {
  Tavimore_params& p = store();
  const std::string text = "! Problem to allocate memory for \"" + fio::trim(name) + "\" array: Program will be stop!";
  // The message comes before the release and the exit, so the answer is stored while the store is
  // still in use.
  p.info_box = kit::items::message_box(text, "Tavimore message: memory allocation:");
  // Nothing is left half-built: the work arrays go too.
  deallocate_arrays();
  release_tmp_arrays(p);
  program_exit(1);
}

}  // namespace tvm
