// The editor's block dialogs of the job and its patterns: the general dialog with the
// annealing options, the patterns dialog with its background and excluded-region pages, and
// the pattern pages of profile data, geometry and resolution, and user scattering sets. Each
// fills its controls from the control-file model, runs its own loop and stores on OK.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kit/core/messages.h"
#include "runtime/text.h"

namespace kedlo {

void Dialog_General();
void Dialog_Patterns();
void Dialog_PatDataFile(int32_t c);
void Dialog_PatGeometry(int32_t c);
void Dialog_PatScatterForm(int32_t c);
void Dialog_Phases();
void Dialog_PhaContribution(int32_t p);
// The contribution page of pattern i for phase p (the page is the selected dialog). Reading
// is false, with a box and nothing stored, when a field does not read.
void Fill_Contribution_Page(int32_t p, int32_t i);
bool Read_Contribution_Page(int32_t p, int32_t i);
// The symmetry dialog of a phase (phase, calculation kind of the entry the phases dialog
// shows). The hook, when bound, runs instead of it (tests).
std::function<void(int32_t phase, int32_t kind)>& phase_symmetry_dialog();
void Dialog_PhaSymmetry(int32_t p, int32_t kind);
// The three pages of the symmetry dialog for a source (0 from the symbol, -1 or 1 typed
// operators, -2 or 2 basis functions) and the working counts, and their parts.
void Fill_Symmetry_Pages(int32_t p, int32_t kind, int32_t source, const std::string& symbol, int32_t nsym,
                         int32_t magmat, int32_t depmat);
void Fill_Operators_Page(int32_t p, int32_t kind, int32_t source, const std::string& symbol);
void Fill_Rotations_Page(int32_t kind, int32_t source, int32_t nsym, int32_t magmat, int32_t depmat);
void Fill_Irreps_Page(int32_t p, int32_t kind, int32_t source, int32_t nsym, int32_t magmat);
void Fill_Operator_Lines(int32_t p);
void Fill_Basis_Lines(int32_t p);
// The output dialog and its three tabs, each in the modes "F" (fill), "S" (store) and "M" (a
// field of the tab changed); the distance grid laid out for the largest numbers of cation and
// anion names ("ini", or any other text to keep what was typed).
void Dialog_Output();
void Output_General_Page(char mode);
void Output_Pattern_Page(char mode);
void Output_Phase_Page(char mode);
void Layout_Distance_Grid(int32_t cations, int32_t anions, int32_t phases, const std::string& mode);
// The resolution-file editor (305), and its Save and Load: the dialog's page of the kind
// shown written to name + ".irf", and such a file read into the dialog for a kind.
void Dialog_IRF_Editor();
void Write_IRF_Template(const std::string& name);
void Read_IRF_Template(const std::string& name, int32_t ireso);
// The simple-calculation template (213): kind "" from the Templates menu, "cif" or "shelx"
// after the conversion commands (a structure already imported).
void Dialog_Template(const std::string& kind);

// Reads pattern c's resolution file with the engine's reader; what it reports goes into an
// error box, and a stop of the reader ends the reading, not the editor. False when it failed.
bool read_resolution_for_pattern(int32_t c);

// Puts the general, patterns, phases and output dialogs, the resolution-file editor and the
// template into the main window's table.
void bind_general_dialogs();

// The 22 instrumental profile slots of a phase in a pattern that a resolution file supplies:
// U, V, W, Asy1, X, Y, GauSiz, Asy2 to Asy4, the Lorentzian strain, the U, V, W of the second
// wavelength, Ur, Vr, Wr, Etar0 of the split pseudo-Voigt and alph0t to beta1t.
inline constexpr int32_t Irf_Profile_Slots[22] = {3, 4, 5, 14, 15, 16, 34, 35, 36, 37, 33,
                                                  43, 44, 45, 46, 47, 48, 49, 60, 61, 62, 63};

// Called with the dialog's number once it is shown and after every message it handled while
// it is still open (tests read the controls there); nothing is bound in the program.
std::function<void(int32_t dialog, const kit::Message* m)>& dialog_probe();

namespace dlg {

// "Pattern 12" and the like: the number with as many digits as it needs.
std::string pattern_word(int32_t c);
void enable(int32_t field, bool on);
void enable_all(std::initializer_list<int32_t> fields, bool on);
bool is_enabled(int32_t field);
void help(const std::string& page);
void probe(int32_t dialog, const kit::Message* m);
bool is_button(const kit::Message& m, int32_t id);
// The dialog's window asked to close; closed: that, or the dialog's cancel button.
bool close_requested(const kit::Message& m, int32_t dialog);
bool closed(const kit::Message& m, int32_t dialog, int32_t cancel = 2);
// The start of a dialog's loop: field messages on, the dialog shown beside the main window,
// and the test probe told.
void start_dialog(int32_t dialog);
// The end of a dialog's loop: field messages off, the dialog selected and unloaded.
void finish_dialog(int32_t dialog);
// The last step of a message in a dialog's loop: true when the user closed the dialog (its
// cancel button or its window); otherwise the test probe sees the message.
bool dialog_closed(int32_t dialog, const kit::Message& m);
// A field-change that concerns `field`: the field was left, or changed in place.
bool changed(const kit::Message& m, int32_t field);
bool changed_inside(const kit::Message& m, int32_t field);
// The value as a field shows it in `format`, without blanks around it.
std::string shown(float value, const char* format);

// Reads numeric fields for an OK: the first field that does not read is remembered with its
// caption, and the OK shows it in an error box instead of storing anything.
class Reader {
 public:
  float real(int32_t field, const char* caption);
  // A field that still shows `current` in `format` ("f8.3") gives `current` back unrounded: a
  // value the user did not change never changes.
  float real(int32_t field, const char* caption, float current, const char* format);
  float cell_real(int32_t grid, int32_t col, int32_t row, const char* caption, float current, const char* format);
  int32_t integer(int32_t field, const char* caption);
  float cell_real(int32_t grid, int32_t col, int32_t row, const char* caption);
  bool ok() const { return error_.empty(); }
  // Shows the error box when a field failed; true when all read.
  bool report() const;
  const std::string& error() const { return error_; }
  // Remembers a failure of the caller's own (the first one wins).
  void fail(const std::string& what);

 private:
  std::string error_;
};

}  // namespace dlg
}  // namespace kedlo
