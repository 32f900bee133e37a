// nelvin's environment: the reset of the program-wide state, the settings file nelvin.set
// (colours, contour-level styles, the help browser) and the files that remember the last
// working directory (the toolbar's tkv.set, else nelvin's own directory file).
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "density_maps/nelvin.h"
#include "density_maps/nelvin_text.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/edit.h"
#include "runtime/files.h"

namespace nelvin {

// Entry k - 1 colours level k. start_fourier_gui_settings loads this set into the palette, and it
// stays there unless the settings file selects set 2 or 3.
const std::array<Rgb, levels> level_colours_set1{{
    {128, 255, 255}, {55, 255, 255}, {0, 255, 255}, {181, 218, 255}, {77, 166, 255}, {6, 131, 255},
    {153, 153, 255}, {94, 94, 255}, {0, 0, 249}, {0, 0, 170}, {231, 81, 16}, {241, 107, 50},
    {255, 128, 0}, {255, 152, 49}, {230, 169, 9}, {247, 189, 36}, {249, 205, 89}, {206, 191, 2},
    {251, 232, 2}, {254, 240, 73}}};
// Reaches the palette only through Read_Fourier_Gui_Settings, when the file's level set is 2.
const std::array<Rgb, levels> level_colours_set2{{
    {68, 120, 57}, {73, 150, 57}, {76, 186, 54}, {44, 252, 3}, {166, 163, 72}, {199, 194, 55},
    {224, 218, 33}, {250, 242, 0}, {120, 48, 6}, {158, 67, 14}, {214, 91, 19}, {250, 144, 82},
    {238, 167, 242}, {223, 99, 230}, {226, 50, 235}, {242, 3, 255}, {31, 95, 115}, {37, 132, 161},
    {18, 161, 204}, {3, 204, 255}}};

namespace {

using text::ltrim;
using text::Numbers;

// An unset variable and one holding only blanks both give the empty string, so callers need just
// empty() to tell whether a folder is configured.
std::string env_value(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(fio::trim_view(ltrim(v))) : std::string();
}

// An empty directory gives the bare name, without a leading separator, so the path is then
// relative to the working directory and not to the root.
std::string join(const std::string& dir, char sep, std::string_view name) {
  return dir.empty() ? std::string(name) : dir + sep + std::string(name);
}

// The folder of tkv.set and nelvin.dir on Windows: KORVALIN's, else NELVIN's.
std::string windows_directory_folder(const NelvinEnv& env) { return env.korvalin.empty() ? env.nelvin : env.korvalin; }

std::string directory_file(const NelvinEnv& env) {
  if (!env.windows) return join(env.home, env.separator, ".nelvin_dir");
  return join(windows_directory_folder(env), env.separator, "nelvin.dir");
}

std::string toolbar_file(const NelvinEnv& env) {
  // The inner join makes the .kvh folder's path and the outer one adds the file: with HOME /home/u
  // the result is /home/u/.kvh/tkv.set.
  if (!env.windows) return join(join(env.home, env.separator, ".kvh"), env.separator, "tkv.set");
  return join(windows_directory_folder(env), env.separator, "tkv.set");
}

}  // namespace

NelvinEnv NelvinEnv::from_process() {
  NelvinEnv env;
#ifdef _WIN32
  env.windows = true;
  env.separator = '\\';
#endif
  env.korvalin = env_value("KORVALIN");
  env.nelvin = env_value("NELVIN");
  env.home = env_value("HOME");
  return env;
}

// gs is rebuilt whole, so whatever must survive is copied out first and put back. job is reset
// field by field, so a field not named here keeps its old value.
void Reset_Fourier_Gui_State(Fourier_Gui_State& gs, Fourier_Job& job, const NelvinEnv& env) {
  // The suite directory and the viewer window outlive a new file.
  const std::string suite = gs.suite_directory;
  const int32_t viewer = gs.viewer;
  gs = Fourier_Gui_State{};
  gs.suite_directory = suite;
  gs.viewer = viewer;
  // fourier_help_path later compares this word with WIND to choose the help file, and builds the
  // path with the separator set next.
  gs.system_word = env.windows ? "WIND" : "UNIX";
  gs.separator = env.separator;
  job.title = "****---- Nelvin Program ----****";
  job.grid = {};
  job.f000 = 0.0f;
  job.scale = 1.0f;
  job.columns = {};
  job.listing_option = 0;
  job.distances = {};
  job.peaks = 0;
  job.atoms_file = "";
  job.reflection_file = "";
}

// Must run before Read_Fourier_Gui_Settings, which returns early without a settings file and never
// loads the colours of set 1 itself.
void start_fourier_gui_settings(Fourier_Gui_Settings& st) {
  st.level_set = 1;
  for (int32_t k = 1; k <= levels; ++k) {
    // The style holds a palette entry number, not a colour, so switching colour sets only has to
    // change the palette. Level 1 uses entry level_palette_base + 1; the base entry itself is not
    // written here.
    st.styles[std::size_t(k - 1)] = {level_palette_base + k, 0, 1};
    st.palette[std::size_t(level_palette_base + k)] = rgb_value(level_colours_set1[std::size_t(k - 1)]);
  }
}

// On Windows NELVIN's folder comes first here and KORVALIN's is the fallback, the reverse of
// windows_directory_folder. With both set, nelvin.set and nelvin.dir are in different folders.
std::string fourier_settings_path(const NelvinEnv& env) {
  if (!env.windows) return join(join(env.home, env.separator, ".kvh"), env.separator, "nelvin.set");
  return join(env.nelvin.empty() ? env.korvalin : env.nelvin, env.separator, "nelvin.set");
}

// Reads by position: the colour pair, the set number, one line per level, then the browser. What
// the file lacks keeps the value st came with.
void Read_Fourier_Gui_Settings(Fourier_Gui_Settings& st, Fourier_Gui_State& gs, const NelvinEnv& env) {
  gs.suite_directory = env.korvalin;
  st.settings_path = fourier_settings_path(env);
  fio::LineReader in;
  std::error_code ec;
  const std::string path = st.settings_path;
  // Returning here leaves styles and palette untouched. The error code overload makes a missing
  // path a plain false instead of an exception.
  if (!std::filesystem::is_regular_file(path, ec) || !in.open(path)) return;

  std::string rec;
  // The next line, left-adjusted; with skip, the next that is not a comment.
  auto next = [&](bool skip, std::string_view& line) {
    // line is a view into rec, so it holds only until the next call; numbers and names must be
    // taken from it before reading on.
    while (in.next(rec)) {
      line = ltrim(rec);
      if (!skip || !(line.empty() || line[0] == '!')) return true;
    }
    return false;
  };
  std::string_view line;
  if (next(true, line)) {
    const Numbers n(line);
    st.background = n.i[0];
    st.foreground = n.i[1];
    if (next(true, line)) {
      const Numbers set(line);
      // The set number counts only when it stands alone on its line; otherwise the earlier
      // level_set stays and decides how the level lines are read.
      if (set.n == 1) st.level_set = set.i[0];
      if (st.level_set == 1 || st.level_set == 2 || st.level_set == 3) {
        // Level lines are matched to levels by position, so comments and blank lines are not
        // skipped here: one in between would use up a level. Testing k first keeps the loop from
        // reading a line past the last level.
        for (std::size_t k = 0; k < std::size_t(levels) && next(false, line); ++k) {
          const Numbers m(line);
          // Lines of set 3 begin with the packed colour, which moves type and width one number to
          // the right: "255 0 2" is colour 255, type 0, width 2, while sets 1 and 2 would give
          // just "0 2".
          if (st.level_set == 3) {
            st.user[k] = rgb_split(m.i[0]);
            st.styles[k].type = m.i[1];
            st.styles[k].width = m.i[2];
          } else {
            st.styles[k].type = m.i[0];
            st.styles[k].width = m.i[1];
          }
        }
      }
      if (!env.windows) {
        while (next(true, line)) {
          // The leading blanks the writer puts before Browser are already gone, so the key is
          // compared from the first column.
          if (line.substr(0, 4) != "Brow") continue;
          const auto eq = line.find('=');
          st.browser = eq == std::string_view::npos ? line : line.substr(eq + 1);
          break;
        }
      }
    }
  }
  // Entries 0 and 120 are the background and foreground. They are set even when the file held no
  // number lines, from the values st already had.
  st.palette[0] = st.background;
  st.palette[120] = st.foreground;
  if (st.level_set == 2 || st.level_set == 3)
    for (std::size_t k = 0; k < std::size_t(levels); ++k)
      st.palette[std::size_t(level_palette_base) + k + 1] =
          rgb_value(st.level_set == 2 ? level_colours_set2[k] : st.user[k]);
}

// The layout has to stay in step with Read_Fourier_Gui_Settings. Headings start with an
// exclamation mark so that the reader skips them, and none may stand among the level lines, where
// it does not skip.
std::string fourier_gui_settings_text(const Fourier_Gui_Settings& st, bool windows) {
  std::string out = "!---- Background /Foreground ----!\n";
  fio::append_i(out, st.background, 20);
  fio::append_i(out, st.foreground, 20);
  out += "\n!---- Levels ----!\n";
  fio::append_i(out, st.level_set, 3);
  out += '\n';
  if (st.level_set >= 1 && st.level_set <= 3)
    for (std::size_t k = 0; k < std::size_t(levels); ++k) {
      if (st.level_set == 3) fio::append_i(out, rgb_value(st.user[k]), 15);
      fio::append_i(out, st.styles[k].type, 5);
      fio::append_i(out, st.styles[k].width, 5);
      out += '\n';
    }
  if (!windows) {
    out += "!---- Browser for Linux version ----!\n";
    out += "  Browser = ";
    out += text::padded_name(st.browser.trimmed());
    out += "\n \n";
  }
  return out;
}

bool Write_Fourier_Gui_Settings(Fourier_Gui_Settings& st, const NelvinEnv& env, fio::Status* failure) {
  std::error_code ec;
  // An error in making the folder is not reported here; it shows as the failure of the write
  // below. settings_path is updated whether or not that write succeeds.
  if (!env.windows) std::filesystem::create_directories(join(env.home, env.separator, ".kvh"), ec);
  const std::string path = fourier_settings_path(env);
  st.settings_path = path;
  const fio::Status written = fio::write_file_atomic(path, fourier_gui_settings_text(st, env.windows));
  if (!written.ok() && failure) *failure = written;
  return written.ok();
}

// The toolbar's file takes precedence by merely existing: when it cannot be opened or names no
// directory, the result is empty and nelvin's own directory file is not consulted.
std::optional<std::string> fourier_gui_start_directory(const NelvinEnv& env) {
  std::error_code ec;
  fio::LineReader in;
  std::string rec;
  const std::string toolbar = toolbar_file(env);
  if (std::filesystem::is_regular_file(toolbar, ec)) {
    if (!in.open(toolbar)) return std::nullopt;
    while (in.next(rec)) {
      if (rec.find("LastD") == std::string::npos) continue;
      const auto eq = rec.find('=');
      const std::string_view dir = eq == std::string::npos ? std::string_view{} : fio::trim_view(ltrim(std::string_view(rec).substr(eq + 1)));
      // An entry with nothing after the equals sign, or without one, does not end the search; a
      // later LastD line can still supply the directory.
      if (!dir.empty()) return std::string(dir);
    }
    return std::nullopt;
  }
  const std::string dirfile = directory_file(env);
  if (std::filesystem::is_regular_file(dirfile, ec) && in.open(dirfile) && in.next(rec)) {
    const std::string_view dir = fio::trim_view(ltrim(rec));
    if (!dir.empty()) return std::string(dir);
  }
  return std::nullopt;
}

// A mode starting with w or W saves the current directory; any other mode, the empty one included,
// restores the remembered one.
void Read_Fourier_Gui_Directory(Fourier_Gui_State& gs, const NelvinEnv& env, std::string_view mode) {
  // Without either variable the Windows paths would shrink to bare file names, and the files would
  // be sought or written in whatever directory is current.
  if (env.windows && env.korvalin.empty() && env.nelvin.empty()) return;
  std::error_code ec;
  if (!mode.empty() && (mode[0] == 'w' || mode[0] == 'W')) {
    const std::string here = std::filesystem::current_path(ec).string();
    if (!ec) (void)fio::write_file_atomic(directory_file(env), here + "\n");
    return;
  }
  if (const auto dir = fourier_gui_start_directory(env)) {
    // directory_found records what the file said even if the change fails; working_directory
    // follows only once the process has really moved there.
    gs.directory_found = *dir;
    std::filesystem::current_path(*dir, ec);
    if (!ec) gs.working_directory = *dir;
  }
}

}  // namespace nelvin
