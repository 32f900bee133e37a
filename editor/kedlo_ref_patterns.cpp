// The pages of a pattern opened from the Refinement Information dialog: background points (127)
// with the import of a .bgr file, background coefficients (128), instrumental parameters (131)
// and micro-absorption (132). Each fills its grids from the model, runs its own loop and
// stores values and codes at its own OK.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "editor/kedlo_codes.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_ref_page_tools.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"
#include "runtime/format.h"
#include "runtime/input_file.h"

namespace kedlo {

namespace res = kit::res;
namespace rp = refpage;

namespace {

constexpr const char* Undefined = "Some fields are undefined";

using kv::gv;
// Returns a reference, so the pages can hand it to get_pair or Get_Grid_Code and have the code
// stored in place. It takes the same slot and pattern as gv, which gives the matching value.
float& gc(int32_t slot, int32_t p) { return kv::params().Global_Codes(slot, p); }

}  // namespace

// ---- background points ----------------------------------------------------------------------------

int32_t signed_nba_of(int32_t p) { return kv::pat(p).Nba; }

// Keeps the two fields in step: Nba holds the signed kind and Bkg_Sign its sign. Zero counts as
// positive, so nba = 0 sets Bkg_Sign to 1.
void set_signed_nba(int32_t p, int32_t nba) {
  kv::Pattern_Controls& c = kv::pat(p);
  c.Nba = nba;
  c.Bkg_Sign = nba < 0 ? -1 : 1;
}

// Reads line by line until the end of the file. Lines beyond the limit are still read but no
// longer stored, and they do not affect the choice of spline either.
BgrImport read_bgr_file(const std::string& path) {
  BgrImport out;
  out.spline = true;  // until a point of two numbers is read
  fio::InputFile in(path, std::ios::binary);
  // A blank name or a stream that did not open returns here, with no points and spline still true,
  // the same answer as for a file without points.
  if (path.find_first_not_of(' ') == std::string::npos || !in) return out;
  std::string line;
  std::array<float, 20> v{};
  std::array<int32_t, 20> iv{};
  bool three = false;
  while (std::getline(in, line)) {
    // The stream is binary, so a line from a file with CR LF ends still carries the CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only the first 150 characters of a line are looked at; a number beyond them does not count
    // towards n.
    if (line.size() > 150) line.resize(150);
    const std::string t = Strip(line);
    if (t.empty() || t[0] == '!') continue;
    int32_t n = 0;
    murv::GETNUM(t, v, iv, n);
    if (n != 2 && n != 3) continue;
    // Tested before storing, so exactly kv::IBACP points fit and the next valid line sets
    // too_many.
    if (static_cast<int32_t>(out.x.size()) >= kv::IBACP) {
      out.too_many = true;
      continue;
    }
    out.x.push_back(v[0]);
    out.y.push_back(v[1]);
    out.code.push_back(n == 3 ? v[2] : 0.0f);
    three = three || n == 3;
  }
  // One line of three numbers among many of two is enough for splines; a file with only two-number
  // lines gives linear interpolation.
  out.spline = three || out.x.empty();
  return out;
}

namespace {

constexpr int32_t Points = 127, Linear = 1198, Spline = 1199, Count = 1200, Point_Grid = 1201, Import = 1506;
constexpr const char* Point_Format = "(f12.3)";
constexpr int32_t Spline_Minimum = 6, Linear_Minimum = 2;
const char* const Spline_Short = "You need 6 points as minimum";
const char* const Linear_Short = "You need 2 points as minimum";

// State of the background points page: the pattern and the current mode. Grid column 1 holds the
// position, 2 the height and 3 the refine box. open() fills the grid from the model, run() hands
// messages to the other methods, and ok() writes the grid back; import() writes its points to the
// model at once and refills the grid from there.
struct PointsPage {
  int32_t p = 0;
  bool spline = false;

  // Point 1 uses slot 14, point 2 slot 15. The coefficients page counts its first coefficients
  // from slot 14 too, so what these slots mean depends on the background kind.
  int32_t height_slot(int32_t i) const { return 13 + i; }

  void label_rows(int32_t n) {
    for (int32_t i = 1; i <= n; ++i) res::grid_row_label(Point_Grid, i, fio::line("(i3)", i));
  }

  void set_rows(int32_t n) {
    res::grid_rows(Point_Grid, n);
    label_rows(n);
  }

  // Spline heights are not refined: their boxes are read-only and the two buttons are off.
  void mode_states() {
    res::put_column_state(Point_Grid, 3, spline ? kit::FieldState::ReadOnly : kit::FieldState::Enabled);
    dlg::enable_all({rp::Refine_All, rp::Fix_All}, !spline);
  }

  // Takes everything from the model, so text typed in these rows is replaced. In spline mode the
  // boxes are shown cleared, but the codes in the model are not touched.
  void fill_rows(int32_t n) {
    for (int32_t i = 1; i <= n; ++i) {
      res::put_cell_real(Point_Grid, 1, i, kv::pat(p).Bkg_Position(i), kit_format(Point_Format));
      if (spline) {
        res::put_cell_real(Point_Grid, 2, i, gv(height_slot(i), p), kit_format(Point_Format));
        res::put_cell_check(Point_Grid, 3, i, false);
      } else {
        rp::put_pair(Point_Grid, 2, i, gv(height_slot(i), p), gc(height_slot(i), p), Point_Format);
      }
    }
  }

  // Clamps what the field holds to 0 to kv::IBACP, so callers can use the result as a row count
  // and model index.
  int32_t count() {
    const int32_t n = res::get_integer(Count);
    return std::clamp(n, 0, kv::IBACP);
  }

  // The signed kind carries both mode and number of points: -8 opens as a spline with 8 rows, 8 as
  // linear with 8 rows.
  void open() {
    const int32_t nba = signed_nba_of(p);
    rp::open(Points, (nba < 1 ? "Interpolation by Cubic splines between a set of Background Points: "
                              : "Linear interpolation between a set of Background Points: ") +
                         rp::pattern_word(p));
    // fill_rows works out box states from this table, so it has to be built first.
    rp::codes().build();
    res::put_range(Count, 0, kv::IBACP);
    const int32_t n = std::min(std::abs(nba), kv::IBACP);
    spline = nba < 0;
    // Without points there is no mode to show: the grid and both buttons go off and neither radio
    // button is set. An import turns the grid on again.
    if (n == 0) {
      dlg::enable_all({Point_Grid, rp::Refine_All, rp::Fix_All}, false);
      return;
    }
    res::put_radio(spline ? Spline : Linear);
    res::put_integer(Count, n);
    set_rows(n);
    mode_states();
    fill_rows(n);
  }

  // Goes by the count field. By the time this runs the click has already moved the radio button,
  // so a refusal has to put it back to Linear; spline is then unchanged.
  void choose_spline() {
    if (count() >= Spline_Minimum) {
      spline = true;
      mode_states();
    } else {
      rp::error(Spline_Short);
      res::put_radio(Linear);
    }
  }

  // Going back to linear makes the boxes live again, so each height is rewritten together with its
  // box. The refusal below 2 points sets the radio button back to Spline.
  void choose_linear() {
    if (count() < Linear_Minimum) {
      rp::error(Linear_Short);
      res::put_radio(Spline);
      return;
    }
    spline = false;
    mode_states();
    const int32_t n = res::grid_row_count(Point_Grid);
    for (int32_t i = 1; i <= n; ++i) {
      // Starts from the model's code, which Get_Grid_Code then adjusts from the box in column 3.
      // Rows past kv::IBACP have no slot and start from 0.
      float code = i <= kv::IBACP ? gc(height_slot(i), p) : 0.0f;
      Get_Grid_Code(Point_Grid, 3, i, code);
      const double y = res::get_cell_real(Point_Grid, 2, i);
      // A row whose height does not read is left as it is; new rows may still be blank.
      if (res::last_error() != res::no_error) continue;
      Put_Grid_Code(Point_Grid, 2, i, static_cast<float>(y), Get_Code_State(code, &rp::codes()), Point_Format);
    }
  }

  void import() {
    // The name starts out as a search mask in the last directory, and the selector puts the chosen
    // file in its place.
    std::string name = Strip(editor().Last_Directory) + editor().Path_Separator + "*.bgr";
    // A name that does not open gives an empty list below.
    res::select_file(0, "Background Input File|*.bgr|", "Importing Background File", name);
    // The file selector may have changed the selected dialog, and the calls below act on whichever
    // is selected.
    res::select_dialog(Points);
    if (res::exit_button() != 1) return;
    const BgrImport b = read_bgr_file(name);
    // Tested before anything is stored, so a file that is too long leaves both model and grid as
    // they were.
    if (b.too_many) {
      rp::error(" Too many background points ");
      return;
    }
    const int32_t n = static_cast<int32_t>(b.x.size());
    kv::Pattern_Controls& c = kv::pat(p);
    // The model counts points from 1, the vectors from 0. The loop cannot pass kv::IBACP, since
    // the reader stores no more than that.
    for (int32_t i = 1; i <= n; ++i) {
      c.Bkg_Position(i) = b.x[i - 1];
      gv(height_slot(i), p) = b.y[i - 1];
      gc(height_slot(i), p) = b.code[i - 1];
    }
    mark_edited();
    // The imported codes have just changed the model, so the table is built again before fill_rows
    // uses it.
    rp::codes().build();
    spline = b.spline;
    res::put_radio(spline ? Spline : Linear);
    // open() turned the grid off if the pattern had no points.
    dlg::enable(Point_Grid, true);
    res::put_integer(Count, n);
    set_rows(n);
    mode_states();
    fill_rows(n);
  }

  // The button's own state serves as the guard: it is off in spline mode and when the page opened
  // without points.
  void all(bool refine) {
    if (!dlg::is_enabled(rp::Refine_All)) return;
    refine_column(Point_Grid, 2, res::grid_row_count(Point_Grid), refine, Point_Format);
  }

  // True when the page may close.
  bool ok() {
    const int32_t n = count();
    // The mode is taken from the radio button. With neither button set the page counts as spline
    // and needs 6 points.
    const bool linear = res::get_radio(Linear) == Linear;
    if (!linear && n < Spline_Minimum) {
      rp::error(Spline_Short);
      return false;
    }
    if (linear && n < Linear_Minimum) {
      rp::error(Linear_Short);
      return false;
    }
    kv::Pattern_Controls& c = kv::pat(p);
    bool read = true;
    // Bounded by the grid as well as the count, so no row is read that the grid lacks.
    for (int32_t i = 1; i <= n && i <= res::grid_row_count(Point_Grid); ++i) {
      // The call stands before && so that it runs even after an earlier cell failed; the other way
      // round, the first bad cell would stop the rest from being stored.
      read = rp::get_value(Point_Grid, 1, i, c.Bkg_Position(i), Point_Format) && read;
      read = rp::get_value(Point_Grid, 2, i, gv(height_slot(i), p), Point_Format) && read;
      // In spline mode the boxes are not in use, so the codes in the model stay as they are.
      if (linear) Get_Grid_Code(Point_Grid, 3, i, gc(height_slot(i), p));
    }
    // A count larger than the grid's rows means points without cells, which is treated like an
    // undefined field.
    if (n > res::grid_row_count(Point_Grid)) read = false;
    // Marked before the check, because cells that did read are already in the model even when the
    // page stays open.
    mark_edited();
    if (!read) {
      rp::error(Undefined);
      return false;
    }
    // Reached only when every cell read. The sign records the mode: 8 points are stored as 8 for
    // linear, -8 for spline.
    set_signed_nba(p, linear ? n : -n);
    return true;
  }

  void run() {
    open();
    rp::show(Points);
    // The message is copied out of the loop body because next() is given a pointer to the previous
    // one, and m ends with each pass. The first pass has none and sends null.
    kit::Message last{};
    const kit::Message* prev = nullptr;
    while (true) {
      const kit::Message m = rp::next(Points, prev);
      last = m;
      prev = &last;
      res::select_dialog(Points);
      if (m.kind == kit::MsgKind::FieldChanged) {
        if (m.value2 == Count) {
          set_rows(count());
          mode_states();
        } else if (m.value2 == Spline && m.value1 == Spline) {
          // A click on the mode already in force does nothing, so the grid is not rewritten
          // needlessly.
          if (!spline) choose_spline();
        } else if (m.value2 == Linear && m.value1 == Linear) {
          if (spline) choose_linear();
        } else if (m.value1 == Point_Grid && m.value2 == Point_Grid) {
          // Step 3 makes only column 3 clickable. The row is checked before it is turned into a
          // slot, so the lookup stays inside the heights.
          rp::click(m, Point_Grid, 3, Point_Format, [&](int32_t, int32_t row) {
            return row >= 1 && row <= kv::IBACP ? gc(height_slot(row), p) : 0.0f;
          });
        }
      } else if (m.kind == kit::MsgKind::PushButton) {
        const int32_t b = m.value1;
        if (b == 1) {
          if (ok()) break;
        } else if (b == 2) {
          break;
        } else if (b == 9) {
          rp::help("dialog_refpatbackground.htm");
        } else if (b == rp::Refine_All || b == rp::Fix_All) {
          all(b == rp::Refine_All);
        } else if (b == Import) {
          import();
        }
      }
    }
    rp::close(Points);
  }
};

}  // namespace

void Dialog_RefPatBackground(int32_t pattern) {
  PointsPage page;
  page.p = pattern;
  page.run();
}

// ---- background coefficients ------------------------------------------------------------------------

namespace {

constexpr int32_t Coefficients = 128, Poly_Grid = 1042, Debye_Grid = 1106, Debye_Grid2 = 1197;
constexpr int32_t Poly_Group = 1203, Debye_Group = 1202;
constexpr const char* Coef_Format = "(g12.5)";

// One grid of the coefficients page: its first element and how many pairs it shows.
struct CoefGrid {
  // Value k, counted from 0, sits in column 2k + 1 with its box to the right and belongs to slot
  // first + k. {Debye_Grid, 26, 6} thus shows slots 26 to 31 in columns 1, 3, ... 11.
  int32_t grid = 0, first = 0, count = 0;
};

struct CoefLayout {
  const char* title = nullptr;
  std::vector<CoefGrid> grids;
  const char* poly_group = nullptr;   // group texts to set, null to keep
  const char* debye_group = nullptr;
};

// Drives the whole coefficients page: filling, clicks, storing and the two buttons all loop over
// the returned grids, so a new kind needs only a case here. Kinds not listed get no grids; the
// page then opens with all three disabled, and OK closes it without storing.
CoefLayout coefficient_layout(int32_t nba) {
  switch (nba) {
    case 0: return {"6 Coefficients Polynomial Background: ", {{Poly_Grid, 14, 6}}, nullptr, " "};
    case 1:
      return {"Background read from file and transformed by 4 coefficients expression: ", {{Poly_Grid, 14, 4}}, " ",
              nullptr};
    case -1:
      return {"Debye-like (12 Coeff.) + Polynomial Function: ",
              {{Poly_Grid, 14, 6}, {Debye_Grid, 26, 6}, {Debye_Grid2, 32, 6}},
              nullptr,
              nullptr};
    // These kinds keep 12 coefficients in slots 14 to 25, split over the two Debye grids, while
    // the polynomial grid stays unused and its group text is blanked.
    case -3:
      return {"12 Coefficients Polynomial Background: ", {{Debye_Grid, 14, 6}, {Debye_Grid2, 20, 6}}, " ",
              "Background Polynomial"};
    case -4:
      return {"12 Coefficients Fourier-Cosine series background: ", {{Debye_Grid, 14, 6}, {Debye_Grid2, 20, 6}}, " ",
              "Background Polynomial"};
    default: return {"Background: ", {}, nullptr, nullptr};
  }
}

}  // namespace

void Dialog_RefPatBackgroundCoef(int32_t p) {
  const CoefLayout lay = coefficient_layout(signed_nba_of(p));
  rp::open(Coefficients, std::string(lay.title) + rp::pattern_word(p));
  rp::codes().build();
  res::grid_row_label(Poly_Grid, 1, "Coefficients");
  res::grid_row_label(Debye_Grid, 1, "Coefficents");
  res::grid_row_label(Debye_Grid2, 1, "Coefficents");
  for (int32_t g : {Poly_Grid, Debye_Grid, Debye_Grid2}) {
    const bool used = std::any_of(lay.grids.begin(), lay.grids.end(), [&](const CoefGrid& c) { return c.grid == g; });
    if (!used) dlg::enable(g, false);
  }
  if (lay.poly_group) res::put_text(Poly_Group, lay.poly_group);
  if (lay.debye_group) res::put_text(Debye_Group, lay.debye_group);
  for (const CoefGrid& g : lay.grids) {
    // With fewer than 6 pairs the rest of the 12 columns are made read-only: 4 coefficients fill
    // columns 1 to 8, so 9 to 12 are closed.
    if (g.count < 6)
      for (int32_t col = 2 * g.count + 1; col <= 12; ++col) res::put_column_state(g.grid, col, kit::FieldState::ReadOnly);
    for (int32_t k = 0; k < g.count; ++k)
      rp::put_pair(g.grid, 2 * k + 1, 1, gv(g.first + k, p), gc(g.first + k, p), Coef_Format);
  }
  // The element a pair shows, 0 for none.
  auto element = [&](int32_t grid, int32_t col) {
    // Box columns 2, 4, 6 give offsets 0, 1, 2: with first = 14, column 4 gives 14 + 2 - 1 = 15.
    // Columns past the shown pairs fall through to 0, and the click handler then uses code 0.
    for (const CoefGrid& g : lay.grids)
      if (g.grid == grid && col >= 2 && col <= 2 * g.count) return g.first + col / 2 - 1;
    return 0;
  };
  rp::show(Coefficients);
  kit::Message last{};
  const kit::Message* prev = nullptr;
  while (true) {
    const kit::Message m = rp::next(Coefficients, prev);
    last = m;
    prev = &last;
    res::select_dialog(Coefficients);
    if (m.kind == kit::MsgKind::FieldChanged && m.value1 == m.value2) {
      for (const CoefGrid& g : lay.grids)
        if (m.value1 == g.grid)
          rp::click(m, g.grid, 2, Coef_Format, [&](int32_t col, int32_t) {
            const int32_t e = element(g.grid, col);
            return e > 0 ? gc(e, p) : 0.0f;
          });
    } else if (m.kind == kit::MsgKind::PushButton) {
      const int32_t b = m.value1;
      if (b == 1) {
        // All pairs are read even after a failure. Values that read are stored at once, and the
        // page closes only when none was left undefined.
        bool read = true;
        for (const CoefGrid& g : lay.grids)
          for (int32_t k = 0; k < g.count; ++k)
            read = rp::get_pair(g.grid, 2 * k + 1, 1, gv(g.first + k, p), gc(g.first + k, p), Coef_Format) && read;
        if (!lay.grids.empty()) mark_edited();
        if (read) break;
        rp::error(Undefined);
      } else if (b == 2) {
        break;
      } else if (b == 9) {
        rp::help("dialog_refpatbackground.htm");
      } else if (b == rp::Refine_All || b == rp::Fix_All) {
        // From the model, not from the cells: unconfirmed edits are replaced.
        const char* state = b == rp::Refine_All ? "refin" : "fixed";
        for (const CoefGrid& g : lay.grids)
          for (int32_t k = 0; k < g.count; ++k) Put_Grid_Code(g.grid, 2 * k + 1, 1, gv(g.first + k, p), state, Coef_Format);
      }
    }
  }
  rp::close(Coefficients);
}

// ---- instrumental parameters -----------------------------------------------------------------------

namespace {

constexpr int32_t Instrument = 131, Main_Grid = 1415, Thermal_Grid = 1416, Main_Group = 1345, Thermal_Group = 1050;
constexpr const char* Thermal_Format = "(f14.6)";
const char* const Thermal_Caption = "T.O.F. (epithermal and thermal parts joined at a crossover)";

}  // namespace

// The pattern's Uni decides headings, number format and what the fourth pair means. Slots 1 to 3
// fill the first three pairs in every known case; slots 4 to 8 belong to the thermal grid.
void Dialog_RefPatInstrum(int32_t p) {
  const kv::Pattern_Controls& c = kv::pat(p);
  const int32_t uni = c.Uni;
  const bool tof_or_energy = uni == 1 || uni == 2;
  // Both conditions are needed: Npr 10 with another Uni does not open the thermal grid.
  const bool thermal = uni == 1 && c.Npr == 10;
  // The same format serves for writing and for reading back. get_value compares the cell with the
  // model value printed in it, so a different one on either side would make untouched cells look
  // edited.
  const char* format = uni == 0 ? "(f11.6)" : "(f10.4)";
  rp::open(Instrument, "Instrumental Parameters Refinement: " + rp::pattern_word(p));
  rp::codes().build();
  res::grid_row_label(Main_Grid, 1, "Coefficients");
  res::grid_row_label(Thermal_Grid, 1, "Coefficients");
  // The lower group is out of sight unless the pattern has the thermal terms.
  res::put_visible(Thermal_Group, thermal);
  const char* const degrees = "2Theta(\u00BA)";
  if (uni == 0) {
    res::put_text(Main_Group, "2_Theta");
    for (auto [col, head] : {std::pair{1, "Zero"}, {3, "Displacement"}, {5, "Transparency"}, {7, "Wavelength"}})
      res::grid_column_title(Main_Grid, col, head);
  } else if (uni == 1 && !thermal) {
    res::put_text(Main_Group, "T.O.F. (TOF vs D_Spacing -> quadratic)");
    for (auto [col, head] : {std::pair{1, "Zero"}, {3, "Dtt1"}, {5, "Dtt2"}, {7, degrees}})
      res::grid_column_title(Main_Grid, col, head);
  } else if (thermal) {
    res::put_text(Main_Group, Thermal_Caption);
    for (auto [col, head] :
         {std::pair{1, "Zero-epithermal"}, {3, "Dtt1-epithermal"}, {5, "Dtt2 (not used)"}, {7, degrees}})
      res::grid_column_title(Main_Grid, col, head);
  } else if (uni == 2) {
    res::put_text(Main_Group, "Energy");
    for (auto [col, head] : {std::pair{1, "Zero"}, {3, "Energy Pos.1"}, {5, "Energy Pos.2"}, {7, degrees}})
      res::grid_column_title(Main_Grid, col, head);
  } else {
    // Another scattering variable: nothing to show or store.
    dlg::enable_all({Main_Grid, Thermal_Grid}, false);
  }
  // Column 8 is the box of the detector angle in column 7, which is not a refined parameter here.
  if (tof_or_energy) res::put_cell_state(Main_Grid, 8, 1, kit::FieldState::ReadOnly);
  const bool known = uni == 0 || tof_or_energy;
  if (known) {
    // k = 1, 2, 3 go to columns 1, 3, 5 and slots 1, 2, 3. Column 7 is handled apart because its
    // source depends on Uni: the wavelength slot, or the bank angle, which has no code and is
    // shown as fixed.
    for (int32_t k = 1; k <= 3; ++k) rp::put_pair(Main_Grid, 2 * k - 1, 1, gv(k, p), gc(k, p), format);
    if (uni == 0) rp::put_pair(Main_Grid, 7, 1, gv(kv::GS_Lambda, p), gc(kv::GS_Lambda, p), format);
    else Put_Grid_Code(Main_Grid, 7, 1, c.Two_Theta_Bank, "fixed", format);
  }
  if (thermal)
    for (int32_t k = 1; k <= 5; ++k) rp::put_pair(Thermal_Grid, 2 * k - 1, 1, gv(3 + k, p), gc(3 + k, p), Thermal_Format);
  rp::show(Instrument);
  kit::Message last{};
  const kit::Message* prev = nullptr;
  while (true) {
    const kit::Message m = rp::next(Instrument, prev);
    last = m;
    prev = &last;
    res::select_dialog(Instrument);
    if (m.kind == kit::MsgKind::FieldChanged && m.value1 == m.value2) {
      if (m.value1 == Main_Grid && known) {
        rp::click(m, Main_Grid, 2, format, [&](int32_t col, int32_t) {
          // Boxes 2, 4, 6 halve to slots 1, 2, 3. Column 8 has the wavelength code for Uni 0 and
          // otherwise none.
          if (col <= 6) return gc(col / 2, p);
          return uni == 0 ? gc(kv::GS_Lambda, p) : 0.0f;
        });
      } else if (m.value1 == Thermal_Grid && thermal) {
        // Box column 2 leads to slot 4 and column 10 to slot 8, matching how the grid was filled.
        rp::click(m, Thermal_Grid, 2, Thermal_Format, [&](int32_t col, int32_t) { return gc(3 + col / 2, p); });
      }
    } else if (m.kind == kit::MsgKind::PushButton) {
      const int32_t b = m.value1;
      if (b == 1) {
        // The grid is off only for an unknown Uni, where there is nothing to store, so OK simply
        // closes the page.
        if (!dlg::is_enabled(Main_Grid)) break;
        bool read = true;
        for (int32_t k = 1; k <= 3; ++k) read = rp::get_pair(Main_Grid, 2 * k - 1, 1, gv(k, p), gc(k, p), format) && read;
        if (uni == 0) {
          read = rp::get_pair(Main_Grid, 7, 1, gv(kv::GS_Lambda, p), gc(kv::GS_Lambda, p), format) && read;
        } else {
          // The detector angle is never refined: its value is read, its code left alone.
          read = rp::get_value(Main_Grid, 7, 1, kv::pat(p).Two_Theta_Bank, format) && read;
        }
        if (thermal)
          for (int32_t k = 1; k <= 5; ++k)
            read = rp::get_pair(Thermal_Grid, 2 * k - 1, 1, gv(3 + k, p), gc(3 + k, p), Thermal_Format) && read;
        mark_edited();
        if (read) break;
        rp::error(Undefined);
      } else if (b == 2) {
        break;
      } else if (b == 9) {
        rp::help(uni == 0 ? "dialog_refpatinstrum.htm" : "dialog_refpatinstrum2.htm");
      } else if (b == rp::Refine_All || b == rp::Fix_All) {
        if (dlg::is_enabled(Main_Grid)) {
          // Works from the numbers in the cells, so values typed but not yet stored are kept,
          // unlike on the coefficients page.
          rp::set_all(Main_Grid, b == rp::Refine_All, format, 1);
          if (thermal) rp::set_all(Thermal_Grid, b == rp::Refine_All, Thermal_Format, 1);
        }
      }
    }
  }
  rp::close(Instrument);
}

// ---- micro-absorption --------------------------------------------------------------------------------

namespace {

constexpr int32_t Micro = 132, Active = 1344, Micro_Grid = 1103;

}  // namespace

// MORE holds two settings in one number: 1 and 3 mean micro-absorption is on, 0 and 2 that it is
// off, and the part worth 2 belongs to the background profile. Changes here therefore add or take
// away 1 rather than assign a value.
void Dialog_RefPatMicroAbs(int32_t p) {
  rp::open(Micro, "Micro-absorption parameters: " + rp::pattern_word(p));
  rp::codes().build();
  res::grid_row_label(Micro_Grid, 1, "Coefficients");
  const int32_t more = kv::pat(p).MORE;
  if (more == 1 || more == 3) {
    res::put_check(Active, true);
    // Three pairs in columns 1, 3, 5 from the consecutive slots GS_P0, GS_P0 + 1 and GS_P0 + 2.
    // They are filled only when micro-absorption is already on.
    for (int32_t k = 0; k < 3; ++k)
      rp::put_pair(Micro_Grid, 2 * k + 1, 1, gv(kv::GS_P0 + k, p), gc(kv::GS_P0 + k, p), "(f10.5)");
  } else {
    dlg::enable(Micro_Grid, false);
  }
  rp::show(Micro);
  kit::Message last{};
  const kit::Message* prev = nullptr;
  while (true) {
    const kit::Message m = rp::next(Micro, prev);
    last = m;
    prev = &last;
    res::select_dialog(Micro);
    if (m.kind == kit::MsgKind::FieldChanged && m.value1 == m.value2) {
      if (m.value1 == Micro_Grid) {
        // Turns the box column back into a slot: column 2 gives GS_P0, column 4 GS_P0 + 1, column
        // 6 GS_P0 + 2.
        rp::click(m, Micro_Grid, 2, "(g12.5)", [&](int32_t col, int32_t) { return gc(kv::GS_P0 + col / 2 - 1, p); });
      } else if (m.value1 == Active) {
        // The check box only opens or closes the grid; MORE is not changed until OK.
        dlg::enable(Micro_Grid, res::get_check(Active));
      }
    } else if (m.kind == kit::MsgKind::PushButton) {
      const int32_t b = m.value1;
      if (b == 1) {
        int32_t& mo = kv::pat(p).MORE;
        if (!res::get_check(Active)) {
          // Micro-absorption off; the background-profile part of MORE stays.
          if (mo == 1 || mo == 3) {
            // 1 becomes 0 and 3 becomes 2. The model is marked as edited only in this case, so an
            // OK that changes nothing leaves it unmarked.
            mo -= 1;
            mark_edited();
          }
          break;
        }
        bool read = true;
        for (int32_t k = 0; k < 3; ++k)
          read = rp::get_pair(Micro_Grid, 2 * k + 1, 1, gv(kv::GS_P0 + k, p), gc(kv::GS_P0 + k, p), "(f10.5)") && read;
        mark_edited();
        if (!read) {
          rp::error(Undefined);
          // Goes back to waiting with MORE still unchanged, so micro-absorption is not switched on
          // while a coefficient is undefined.
          continue;
        }
        // 0 becomes 1 and 2 becomes 3; 1 and 3 already include it, and adding again would spoil
        // the other part.
        if (mo == 0 || mo == 2) mo += 1;
        break;
      } else if (b == 2) {
        break;
      } else if (b == 9) {
        rp::help("dialog_refpatmicroabs.htm");
      } else if (b == rp::Refine_All || b == rp::Fix_All) {
        rp::set_all(Micro_Grid, b == rp::Refine_All, "(f10.5)", 1);
      }
    }
  }
  rp::close(Micro);
}

}  // namespace kedlo
