// The space-group checker zentova: its settings (from the dialog or a keyword control file),
// the reflection list of one run, the readers of the control file and of the four kinds of
// reflection file, the test of every setting of a crystal system against the observed
// absences, and the program's dialog loop.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/messages.h"
#include "kit/core/resources.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"
#include "runtime/line_reader.h"

namespace zentova {

// Crystal-system letters in the order of the dialog's list (items 1 to 6).
inline constexpr std::string_view System_Letters = "MOTRHC";
// Reflection-file layouts of `hkl_format`.
inline constexpr int32_t Format_Shelx = 0, Format_Free = 1, Format_Cif = 2;

// Every setting of the checker, shared by the dialog, the readers and the test.
struct Checker_Settings {
  fio::PathText code;           // job code; the report is code + ".spg"
  fio::FStr<80> title;          // title printed in the report
  fio::PathText hkl_file;       // reflection file name
  char system_letter = 'M';     // M O T R H C, blank for none
  char centred_letter = 'y';    // Y or y on, N off
  bool check_centred = true;    // centred-lattice switch used by the test
  float threshold = 3.0f;       // observed threshold, % of the strongest intensity (absolute during a run)
  float n_sigma = 3.0f;         // single crystal: good when I > n_sigma * sigma(I)
  int32_t hkl_format = Format_Shelx;
  bool powder = false;          // the file holds powder integrated intensities
  bool cif_input = false;       // the file chosen last in the selector is a CIF
  float lambda = 0.0f;          // wavelength, angstrom
  std::array<float, 6> cell{};  // a b c (angstrom), alpha beta gamma (degrees)
  float max_angle = 40.0f;      // powder: largest 2theta, degrees
  float dfw = 1.5f;             // powder: least separation of neighbours in mean FWHMs
  int32_t error_flag = 0;       // 1 after a failed input step
  void reset() { *this = Checker_Settings{}; }
};

// What the program keeps beside the settings.
struct Checker_Program {
  fio::FStr<4> os_word;          // "WIND" or "UNIX"
  char separator = '/';          // directory separator
  std::string suite_dir;         // KORVALIN (blank: no help file): kept whole
  fio::PathText argument;        // the control file named on the command line
  std::string control_path;      // that file made absolute once read, an input of every run
  void reset() { *this = Checker_Program{}; }
};

Checker_Settings& settings();
Checker_Program& program();

// One reflection of a run.
struct Checker_Reflection {
  int32_t h = 0, k = 0, l = 0;
  float intensity = 0.0f;  // F^2 for single-crystal and CIF files
  float sigma = 0.0f;
  float two_theta = 0.0f;  // powder: degrees
  float fwhm = 0.0f;       // powder: degrees
  int16_t good = 0;        // 1 good, 0 not (set by the test)
};

// The reflections of one run: the list (sized from the file's lines, at least 100), the
// number read and the strongest intensity read.
struct Reflection_Set {
  std::vector<Checker_Reflection> refl;
  int32_t n = 0;
  float max_intensity = 0.0f;
};

// ---- files (zentova_files.cpp) ------------------------------------------------------------

// Reads the control file named by program().argument into settings(); failures are shown in
// a box and set error_flag.
void Read_Checker_Control();

// The reflection file of settings() read into `set` (its name completed with ".hkl" when it
// has no extension and is not a CIF); powder files also replace the title. False after a
// failure, which was shown in an error box.
bool Read_Reflections(Reflection_Set& set);

// Positions the open CIF at the first data line of its reflection loop; two_lines is true
// when each reflection takes two lines (the loop has a diffracted-beam direction cosine).
void Read_Cif_Refl_Columns(fio::LineReader& unit, bool& two_lines);
// The value of "_symmetry_cell_setting" (key "symmetry") or "_diffrn_radiation_wavelength"
// (key "wave") of the open CIF, blank when absent.
void Read_Cif_Cell_Setting(fio::LineReader& unit, std::string_view key, fio::FStr<64>& value);

// ---- the test (zentova_check.cpp) ---------------------------------------------------------

// Reads the reflections, selects the good ones, tests every setting of the crystal system,
// ranks the possible groups and writes them to the information window and the report.
// False when fewer than five good reflections were found: that was shown in a box, and the
// program ends; true after any other run, failed or not.
bool Check_Space_Groups();

// The table rows and the report label of a crystal-system letter (0, 0 and blank for none).
struct System_Rows {
  int32_t first = 0, last = 0;
  std::string label;
};
System_Rows rows_of_system(char letter);

// ---- the program (zentova.cpp) ------------------------------------------------------------

const kit::ResourceSet& zentova_resources();
// Tests: called with each message of the dialog loop after it was handled, the dialog still
// loaded (Exit, the close request and a run that ends the program excepted).
std::function<void(const kit::Message&)>& dialog_probe();
// The whole program after the kit has started: the command line (args without the program
// name), the dialog loop and the end. Returns the exit status: 1 when a run found too few
// good reflections.
int Zentova_Main(const std::vector<std::string>& args);

// Dialog 102's controls.
namespace ctl {
inline constexpr int32_t dialog = 102;
inline constexpr int32_t code = 1008, title = 1018, cell = 1020, lambda = 1022, system = 1005, centred = 1006,
                         file = 1002, browse = 1003, format = 1024, threshold = 1012, n_sigma_label = 1026,
                         n_sigma = 1027, max_angle_label = 1009, max_angle = 1010, dfw_label = 1011, dfw = 1015,
                         run = 1028, exit = 1029, help = 9;
}  // namespace ctl

}  // namespace zentova
