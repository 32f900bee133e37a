// "Refinement Information": the dialog of the global refinement controls with one tab page
// per pattern and per phase, the parameter pages its buttons open, and the mechanics every
// page shares (loading, title, message loop, value-and-box pairs read and written, the
// refine and fix buttons). Each page reads the model when it opens and stores at its own OK,
// whatever the dialog's later OK or Cancel; a newly refined parameter gets the code 1 and its
// number when the job is saved.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "editor/kedlo_codes.h"
#include "kit/core/messages.h"

namespace kedlo {

// ---- the dialog ------------------------------------------------------------------------------

void Dialog_Refinement();
// Brings the page of the pattern (phase) to the front of its tab control and fills it; with
// no pattern (phase) in the job it disables the first page's controls instead. Controls are
// only disabled here: every page starts enabled from its resource.
void Fill_Pattern_Tab(int32_t pattern);
void Fill_Phase_Tab(int32_t phase);
// Puts Dialog_Refinement into the main window's table.
void bind_refinement_dialog();

// ---- the pages the tab pages open (each returns when its page has closed) ---------------------

// Pattern pages: background points (Nba >= 2 or <= -5) or coefficients (Nba 1, 0, -1, -3, -4),
// instrument, micro-absorption.
void Dialog_RefPatBackground(int32_t pattern);
void Dialog_RefPatBackgroundCoef(int32_t pattern);
void Dialog_RefPatInstrum(int32_t pattern);
void Dialog_RefPatMicroAbs(int32_t pattern);
// Atom pages by |Jbt|: 0 and 2, 1, 4, 5, 6, 10, 15.
void Dialog_RefPhaAtm1(int32_t phase);
void Dialog_RefPhaAtm2(int32_t phase);
void Dialog_RefPhaAtm3(int32_t phase);
void Dialog_RefPhaAtm4(int32_t phase);
void Dialog_RefPhaAtmModes(int32_t phase);
void Dialog_RefPhaAtm5(int32_t phase);
void Dialog_RefPhaAtm6(int32_t phase);
void Dialog_RefPhaPropVec(int32_t phase);
// Phase-and-pattern pages: profile (or integrated intensities when |Irf| is 4), size and
// strain, HKL shifts, further parameters.
void Dialog_RefPhaPatProfile(int32_t phase, int32_t pattern);
void Dialog_RefPhaPatIntensities(int32_t phase, int32_t pattern);
void Dialog_RefPhaPatMicrostruct(int32_t phase, int32_t pattern);
void Dialog_RefPhaPatShifts(int32_t phase, int32_t pattern);
void Dialog_RefPhaPatFurther(int32_t phase, int32_t pattern);

// The nuclear atom page's fill (the page is the selected dialog): its three grids from the
// phase's atoms at `offset` in the atom list; the counts of anisotropic atoms, form-factor
// atoms and "SASH" atoms among the latter.
struct Atm1Counts {
  int32_t aniso = 0, form = 0, sash = 0;
};
Atm1Counts Fill_RefPhaAtm1(int32_t phase, int32_t offset);

// ---- the mechanics the pages share -------------------------------------------------------------

namespace refpage {

inline constexpr int32_t Refinement_Dialog = 104;
inline constexpr int32_t Refine_All = 1342, Fix_All = 1343;

std::string phase_word(int32_t f);    // "Phase 3"
std::string pattern_word(int32_t p);  // "Pattern 2"

// Loads the page's dialog and sets its title.
void open(int32_t dialog, const std::string& title);
// Selects the page, shows it semi-modeless and enables field-changed and tab-changed messages.
void show(int32_t dialog);
// The page's next message: the test probe first, then the kit's wait. A close request of the
// page comes back as its Cancel button.
kit::Message next(int32_t dialog, const kit::Message* last);
// A page's messages in turn (next above), each taken with the one before it.
class PageMessages {
 public:
  explicit PageMessages(int32_t dialog) : dialog_(dialog) {}
  const kit::Message& next() {
    message_ = refpage::next(dialog_, last_);
    last_ = &message_;
    return message_;
  }

 private:
  int32_t dialog_;
  const kit::Message* last_ = nullptr;
  kit::Message message_;
};
// Unloads the page and selects the refinement dialog again when it is loaded.
void close(int32_t dialog);
// A help topic of the editor's manual directory.
void help(const std::string& topic);
// The error box titled "Error Message".
void error(const std::string& text);

// The code table of one page opening: built when the page fills (clicks change no code of the
// model, so it holds until the page stores).
CodeNumberTable& codes();

// Value and refine box of one parameter: the code's state word, colour, value in `format`,
// box in column col + 1.
void put_pair(int32_t grid, int32_t col, int32_t row, float value, float code, std::string_view format);
// The value cell into `value` and the box in col + 1 into `code` (unticked 0, ticked 0 gives
// 1, another code kept). A cell that still shows `value` in `format` keeps the model's
// unrounded value. False, with `value` untouched and the code still converted, when the cell
// does not read.
bool get_pair(int32_t grid, int32_t col, int32_t row, float& value, float& code, std::string_view format);
// The value cell alone, by the same rule.
bool get_value(int32_t grid, int32_t col, int32_t row, float& value, std::string_view format);

// A refine-box click: a field change inside `grid` that stays in one cell of a column that is
// a multiple of `step`. Loads code_of(col, row), the model's code of the parameter the pair
// shows (0 for none), as the current code and rewrites the pair by Update_Grid_Code. True when
// the pair was rewritten.
bool click(const kit::Message& m, int32_t grid, int32_t step, std::string_view format,
           const std::function<float(int32_t col, int32_t row)>& code_of);

// "Refine All" / "Fix All" on one grid: rows 1 to `rows` (0: all the grid's rows), value
// columns 1, 1 + step, ... up to the grid's column count (or `last_col` when above 0); every
// cell that reads is rewritten in "refin" or "fixed". A disabled grid is left alone unless
// only_enabled is false. Display only.
void set_all(int32_t grid, bool refine, std::string_view format, int32_t rows = 0, int32_t step = 2,
             bool only_enabled = true, int32_t last_col = 0);

// Called with the routine's name and its arguments (0 for an absent one) just before the
// refinement dialog opens a page: tests read the dispatch there, and a probe that returns true
// keeps the page from opening. Nothing is bound in the program.
std::function<bool(std::string_view routine, int32_t a, int32_t b)>& dispatch_probe();

// "Atom #" and the number right-aligned in three characters.
std::string atom_row_label(int32_t i);

}  // namespace refpage
}  // namespace kedlo
