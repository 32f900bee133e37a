// "Restraints Information": the limits of selected refinable parameters (with the annealing's
// steps and boundary flags), the linear restraints between parameters, and the soft distance,
// angle and moment restraints of a phase. Parameters are chosen by name and stored by number.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "editor/kedlo_code_dialogs.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "murvlib/murv_messages.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "runtime/format.h"

namespace kedlo {

namespace res = kit::res;

namespace {

// Fills five tab pages from the model, runs the message loop and writes each page back after all
// its rows have been read. The opening state remembers what the rows were filled with, so that
// storing can tell an untouched cell from an edited one and keep the model's unrounded value.
// Parameter names have to be listed before the pages are filled, because the grids hold positions
// in that list while the model holds parameter numbers. The three phase pages share one phase at a
// time, and changing the phase stores the one shown before the next is filled. Calls on fields and
// grids act on the selected page, so each routine selects its page first.
constexpr int32_t Dialog = 139, Tabs = 1508;
constexpr int32_t Limits_Page = 294, Linear_Page = 296, Distance_Page = 297, Angle_Page = 311, Moment_Page = 312;
constexpr int32_t Limits_Count = 1214, Limits_Grid = 1215, Linear_Count = 1371, Linear_Grid = 1427;
constexpr int32_t Distance_Count = 1256, Distance_Grid = 1320, Angle_Count = 1257, Angle_Grid = 1319;
constexpr int32_t Moment_Count = 1258, Moment_Grid = 1261, Phase_Field = 1507, Phase_Name = 1254;
constexpr int32_t Phase_Pages[3] = {Distance_Page, Angle_Page, Moment_Page};
constexpr int32_t Blue = 0xFF0000;

const char* const Undefined = "There are some fields undefined";
const char* const No_Option = "Option no valid";
const char* const Three_Reals = "Three reals are expected";

// The dialog's parameter names: entry 1 blank, then the gl, xl, pa and nv lists.
std::vector<std::string>& parameter_entries() {
  static std::vector<std::string> v;
  return v;
}

// Cuts a longer text and fills a shorter one with blanks, so the result has exactly `width`
// characters. Comparisons with a list entry therefore strip it first.
std::string padded(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, std::min(s.size(), width)));
  out.resize(width, ' ');
  return out;
}

std::string row_label(int32_t r) { return "Relation #" + std::to_string(r); }

// The list entry of parameter number n: with one phase the first entry (from the second)
// that contains the name, with more the first one equal to it; else the blank entry.
int32_t entry_of_parameter(int32_t n) {
  const kv::Refinement_Arrays& a = kv::arrays();
  // NAMPAR may not be allocated yet, and a number outside it has no name; both show the blank
  // entry.
  if (!a.NAMPAR.allocated() || n < 1 || n > a.NAMPAR.ubound(1)) return 1;
  const std::string name = Strip(a.NAMPAR(n).view());
  // An empty name is contained in every string, so without this test the search for one phase
  // would stop at the first real entry.
  if (name.empty()) return 1;
  const std::vector<std::string>& e = parameter_entries();
  const bool one_phase = kv::runc().Nph == 1;
  // Index 0 is the blank entry and is skipped. Entries count from 1, so a match at index 1 returns
  // entry 2.
  for (std::size_t i = 1; i < e.size(); ++i)
    if (one_phase ? e[i].find(name) != std::string::npos : Strip(e[i]) == name) return static_cast<int32_t>(i) + 1;
  return 1;
}

// The parameter number behind list entry e; 0 for the blank entry or a name not located.
int32_t parameter_of_entry(int32_t e) {
  const std::vector<std::string>& v = parameter_entries();
  if (e < 2 || e > static_cast<int32_t>(v.size())) return 0;
  // The name leads to the parameter's code, and the number is split off from that code. A null
  // pointer means the name was not found and gives 0, which the store routines refuse.
  const float* c = code_of_name(v[static_cast<std::size_t>(e - 1)]);
  return c ? Split_Code(*c).p : 0;
}

// A real cell read back: the model's value while the cell still shows the text it was filled
// with (a value is not rounded to the grid's format by a dialog confirmed unchanged). False
// when the cell does not read.
bool read_real(int32_t grid, int32_t col, int32_t row, float shown, const std::string& format, bool filled, float& out) {
  // The user's text is kept before the cell is overwritten for the comparison, and put back before
  // the result is judged, so the cell looks the same whatever the outcome.
  const std::string text = res::get_cell_text(grid, col, row);
  if (filled) {
    res::put_cell_real(grid, col, row, shown, format);
    const std::string again = res::get_cell_text(grid, col, row);
    res::put_cell_text(grid, col, row, text);
    // Compares text with text, both as the grid writes them. A model value of 1.234567 shown in
    // f10.5 reads 1.23457; left alone, it comes back as 1.234567 and not as the rounded number.
    if (again == text) {
      out = shown;
      return true;
    }
  }
  const double v = res::get_cell_real(grid, col, row);
  // The error state belongs to the read just above, so no other call may come between them. On
  // failure `out` is left as it was.
  if (res::last_error() != res::no_error) return false;
  out = static_cast<float>(v);
  return true;
}

// ---- translations --------------------------------------------------------------------------

std::string translation_text(const std::array<float, 3>& t, const char* format) {
  return fio::line(format, t[0], t[1], t[2]);
}

// Three reals one after the other (blanks or commas between); a blank text is 0, 0, 0.
bool read_translation(const std::string& text, std::array<float, 3>& t) {
  std::string s = text;
  // Commas become blanks, so "0,0.5,1" and "0 0.5 1" read alike.
  std::replace(s.begin(), s.end(), ',', ' ');
  std::istringstream in(s);
  std::string word;
  int32_t n = 0;
  if (Strip(s).empty()) {
    t = {0, 0, 0};
    return true;
  }
  while (n < 3 && in >> word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // The whole word has to be a number: "1.5x" leaves a rest and is refused, and so are "nan" and
    // "inf", which strtod accepts. Numbers read before the bad word are already in t, so callers
    // pass a scratch array.
    if (end == word.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    t[static_cast<std::size_t>(n++)] = static_cast<float>(v);
  }
  // Fewer than three numbers is a failure; the missing ones are not taken as 0.
  return n == 3;
}

// ---- the state of one opening ---------------------------------------------------------------------

struct RestraintsDialog {
  int32_t phase = 0;                     // the phase pages show (0 without phases)
  // What the limit and linear rows were filled with, to tell the rows the user changed.
  std::vector<int32_t> limit_entries;
  // Number of rows filled from the model. Rows beyond it were added by the user and have no
  // earlier value to keep.
  int32_t limit_rows = 0, linear_rows = 0;
  bool limits_filled = false, linear_filled = false;
  // Index 0 is the distance page, 1 the angle page and 2 the moment page, in the order of
  // Phase_Pages.
  bool phase_filled[3] = {false, false, false};
  int32_t phase_rows[3] = {0, 0, 0};
};

RestraintsDialog& opening() {
  // One static object serves the fill and store routines; Dialog_Restraints resets it at each
  // opening, so nothing carries over from the last one.
  static RestraintsDialog d;
  return d;
}

bool magnetic(int32_t phase) {
  // The sign of Jbt does not matter here: -5 and 5 both select the moment page in place of the
  // angle page.
  const int32_t j = std::abs(kv::ph(phase).Jbt);
  return j == 1 || j == 5;
}

void count_changed(int32_t page, int32_t grid, int32_t count_field, bool with_labels) {
  res::select_dialog(page);
  // A negative count is treated as 0, which disables the grid without touching its rows.
  const int32_t n = std::max(res::get_integer(count_field), 0);
  if (n == 0) {
    res::put_state(grid, kit::FieldState::Disabled);
    return;
  }
  res::put_state(grid, kit::FieldState::Enabled);
  res::grid_rows(grid, n);
  if (with_labels)
    for (int32_t r = 1; r <= n; ++r) res::grid_row_label(grid, r, row_label(r));
}

// ---- filling -----------------------------------------------------------------------------------

void fill_limits() {
  RestraintsDialog& d = opening();
  const kv::Refinement_Arrays& a = kv::arrays();
  const int32_t nre = kv::runc().Nre;
  res::select_dialog(Limits_Page);
  // The option list has to be in the column before put_cell_option can select an entry of it.
  res::grid_column_options(Limits_Grid, 1, parameter_entries());
  d.limit_entries.clear();
  d.limit_rows = 0;
  // Returning here leaves limits_filled false, so store_limits treats each row the user adds as
  // new.
  if (nre == 0 || !a.ILI.allocated()) {
    res::put_state(Limits_Grid, kit::FieldState::Disabled);
    return;
  }
  res::put_integer(Limits_Count, nre);
  res::grid_rows(Limits_Grid, nre);
  for (int32_t r = 1; r <= nre && r <= a.ILI.ubound(1); ++r) {
    res::grid_row_label(Limits_Grid, r, row_label(r));
    // ILI gives the parameter number of a row. The two limits are held by parameter number, the
    // step and the flag by row: with ILI(2) = 7, row 2 shows VLIM1(7), VLIM2(7), DVX(2) and
    // JPOUT(2).
    const int32_t n = a.ILI(r);
    const int32_t e = entry_of_parameter(n);
    d.limit_entries.push_back(e);
    res::put_cell_option(Limits_Grid, 1, r, e);
    // A number outside the limit arrays shows limits of 0. store_limits compares with the same 0,
    // so the two places have to agree.
    const bool in = n >= 1 && n <= a.VLIM1.ubound(1);
    res::put_cell_real(Limits_Grid, 2, r, in ? a.VLIM1(n) : 0.0f, "f10.5");
    res::put_cell_real(Limits_Grid, 3, r, in ? a.VLIM2(n) : 0.0f, "f10.5");
    res::put_cell_real(Limits_Grid, 4, r, a.DVX(r), "f10.5");
    res::put_cell_check(Limits_Grid, 5, r, a.JPOUT(r) == 1);
  }
  d.limit_rows = nre;
  d.limits_filled = true;
}

void fill_linear() {
  RestraintsDialog& d = opening();
  const kv::Run_Controls& rc = kv::runc();
  res::select_dialog(Linear_Page);
  // Term k takes two columns, the coefficient in 3 + 2k and the parameter in 4 + 2k: columns 5 and
  // 6 for the first term, 7 and 8 for the second.
  for (int32_t k = 1; k <= kv::N_LR_TERMS; ++k) res::grid_column_options(Linear_Grid, 4 + 2 * k, parameter_entries());
  d.linear_rows = 0;
  if (rc.NLI == 0) {
    res::put_state(Linear_Grid, kit::FieldState::Disabled);
    return;
  }
  const int32_t nli = std::clamp(rc.NLI, 0, kv::N_LINC);
  res::put_integer(Linear_Count, nli);
  res::grid_rows(Linear_Grid, nli);
  for (int32_t r = 1; r <= nli; ++r) {
    const kv::Linear_Restraint& lr = rc.Linear_Restraints(r);
    res::grid_row_label(Linear_Grid, r, row_label(r));
    res::put_cell_text(Linear_Grid, 1, r, fio::trim(lr.Linear_Set_Name.view()));
    // The term count is limited to the terms the grid has columns for, and the clamped number is
    // the one shown.
    const int32_t c = std::clamp(lr.LR_Nterm, 0, kv::N_LR_TERMS);
    res::put_cell_integer(Linear_Grid, 2, r, c);
    res::put_cell_real(Linear_Grid, 3, r, lr.LR_Obs, "f10.5");
    res::put_cell_real(Linear_Grid, 4, r, lr.LR_Sig, "f10.5");
    for (int32_t k = 1; k <= kv::N_LR_TERMS; ++k) {
      if (k <= c) {
        res::put_cell_real(Linear_Grid, 3 + 2 * k, r, lr.LR_Coef(k), "f10.5");
        res::put_cell_option(Linear_Grid, 4 + 2 * k, r, entry_of_parameter(lr.LR_ParNum(k)));
      } else {
        // Cells of terms beyond the row's count cannot be typed in.
        res::put_cell_state(Linear_Grid, 3 + 2 * k, r, kit::FieldState::ReadOnly);
        res::put_cell_state(Linear_Grid, 4 + 2 * k, r, kit::FieldState::ReadOnly);
      }
    }
  }
  d.linear_rows = nli;
  d.linear_filled = true;
}

void fill_distances(int32_t p) {
  const kv::Phase_Controls& f = kv::ph(p);
  res::select_dialog(Distance_Page);
  res::grid_column_options(Distance_Grid, 3, rotation_entries());
  res::put_integer(Distance_Count, f.Dis);
  // The rows are limited to NCONST, the bound store_distances also sets on the count.
  const int32_t n = std::clamp(f.Dis, 0, kv::NCONST);
  if (n == 0) {
    res::grid_rows(Distance_Grid, 0);
    res::put_state(Distance_Grid, kit::FieldState::Disabled);
    return;
  }
  res::put_state(Distance_Grid, kit::FieldState::Enabled);
  res::grid_rows(Distance_Grid, n);
  for (int32_t r = 1; r <= n; ++r) {
    const kv::DistanceRestraint& x = f.Dist_Restraints(r);
    res::put_cell_text(Distance_Grid, 1, r, fio::trim(x.Dist_Atoms(1).view()));
    res::put_cell_text(Distance_Grid, 2, r, fio::trim(x.Dist_Atoms(2).view()));
    // One signed number feeds two cells: its size picks the list entry and a negative sign ticks
    // the box. Dist_Int = -5 shows entry 7 with the box ticked.
    res::put_cell_option(Distance_Grid, 3, r, rotation_entry_of_code(x.Dist_Int));
    res::put_cell_check(Distance_Grid, 4, r, x.Dist_Int < 0);
    // store_distances formats the model's translation again and compares the texts, so both places
    // need the same format.
    res::put_cell_text(Distance_Grid, 5, r,
                       translation_text({x.Dist_Trans(1), x.Dist_Trans(2), x.Dist_Trans(3)}, "(3f9.3)"));
    res::put_cell_real(Distance_Grid, 6, r, x.Dist_Value, "f8.4");
    res::put_cell_real(Distance_Grid, 7, r, x.Dist_Sigma, "f8.4");
  }
}

void fill_angles(int32_t p) {
  const kv::Phase_Controls& f = kv::ph(p);
  res::select_dialog(Angle_Page);
  res::grid_column_options(Angle_Grid, 4, rotation_entries());
  res::grid_column_options(Angle_Grid, 6, rotation_entries());
  res::put_integer(Angle_Count, f.Ang);
  const int32_t n = std::clamp(f.Ang, 0, kv::NCONST);
  if (n == 0) {
    res::grid_rows(Angle_Grid, 0);
    res::put_state(Angle_Grid, kit::FieldState::Disabled);
    return;
  }
  res::put_state(Angle_Grid, kit::FieldState::Enabled);
  res::grid_rows(Angle_Grid, n);
  for (int32_t r = 1; r <= n; ++r) {
    const kv::AngleRestraint& x = f.Angle_Restraints(r);
    for (int32_t k = 1; k <= 3; ++k) res::put_cell_text(Angle_Grid, k, r, fio::trim(x.Angle_Atoms(k).view()));
    // Rotation k uses the list in column 2 + 2k, the box in 3 + 2k and the translation in 7 + k:
    // columns 4, 5 and 8 for the first, 6, 7 and 9 for the second.
    for (int32_t k = 1; k <= 2; ++k) {
      res::put_cell_option(Angle_Grid, 2 + 2 * k, r, rotation_entry_of_code(x.Angle_Int(k)));
      res::put_cell_check(Angle_Grid, 3 + 2 * k, r, x.Angle_Int(k) < 0);
      res::put_cell_text(Angle_Grid, 7 + k, r,
                         translation_text({x.Angle_Trans(1, k), x.Angle_Trans(2, k), x.Angle_Trans(3, k)}, "(3f11.3)"));
    }
    res::put_cell_real(Angle_Grid, 10, r, x.Angle_Value, "f8.4");
    res::put_cell_real(Angle_Grid, 11, r, x.Angle_Sigma, "f8.4");
  }
}

void fill_moments(int32_t p) {
  const kv::Phase_Controls& f = kv::ph(p);
  res::select_dialog(Moment_Page);
  res::put_integer(Moment_Count, f.Mom);
  const int32_t n = std::clamp(f.Mom, 0, kv::NCONST);
  if (n == 0) {
    res::grid_rows(Moment_Grid, 0);
    res::put_state(Moment_Grid, kit::FieldState::Disabled);
    return;
  }
  res::put_state(Moment_Grid, kit::FieldState::Enabled);
  res::grid_rows(Moment_Grid, n);
  for (int32_t r = 1; r <= n; ++r) {
    const kv::MomentRestraint& x = f.Moment_Restraints(r);
    res::put_cell_text(Moment_Grid, 1, r, fio::trim(x.Mom_Restr_Atom.view()));
    res::put_cell_real(Moment_Grid, 2, r, x.Mom_Restr_Value, "f8.5");
    res::put_cell_real(Moment_Grid, 3, r, x.Mom_Restr_Sigma, "f8.5");
  }
}

// The phase pages on phase p: the name, and the angle or the moment page by the kind of phase.
void fill_phase(int32_t p) {
  RestraintsDialog& d = opening();
  d.phase = p;
  // Each of the three pages has its own copy of the phase number and name, so all are updated
  // together.
  for (int32_t page : Phase_Pages) {
    res::select_dialog(page);
    res::put_integer(Phase_Field, p);
    res::put_text(Phase_Name, Strip(kv::ph(p).Phase_Name.view()));
    res::put_colours(Phase_Name, Blue);
  }
  const bool mag = magnetic(p);
  res::select_dialog(Dialog);
  // Tab 4 holds the angles and tab 5 the moments; exactly one of the two is enabled for a phase.
  res::put_tab_page_state(Tabs, 4, !mag);
  res::put_tab_page_state(Tabs, 5, mag);
  fill_distances(p);
  // The page not filled shows a count of 0 (and stores it).
  if (mag) {
    res::select_dialog(Angle_Page);
    res::put_integer(Angle_Count, 0);
    res::grid_rows(Angle_Grid, 0);
    res::put_state(Angle_Grid, kit::FieldState::Disabled);
    fill_moments(p);
  } else {
    res::select_dialog(Moment_Page);
    res::put_integer(Moment_Count, 0);
    res::grid_rows(Moment_Grid, 0);
    res::put_state(Moment_Grid, kit::FieldState::Disabled);
    fill_angles(p);
  }
  for (int i = 0; i < 3; ++i) d.phase_filled[i] = true;
  // The page that was not filled gets 0 rows, so none of its cells is taken for an unchanged model
  // value.
  d.phase_rows[0] = std::clamp(kv::ph(p).Dis, 0, kv::NCONST);
  d.phase_rows[1] = mag ? 0 : std::clamp(kv::ph(p).Ang, 0, kv::NCONST);
  d.phase_rows[2] = mag ? std::clamp(kv::ph(p).Mom, 0, kv::NCONST) : 0;
}

// ---- storing -------------------------------------------------------------------------------------
// Each page is read whole first and stored only when every row reads: a page refused keeps
// the model as it was, so the count never runs ahead of the rows stored.

// The count of a page, or -1 (with the message) when it does not read.
int32_t read_count(int32_t field, int32_t hi) {
  const int32_t n = res::get_integer(field);
  // last_error covers text that is no integer; the range test covers the rest. The callers show
  // the message and leave the page unstored.
  if (res::last_error() != res::no_error || n < 0 || n > hi) return -1;
  return n;
}

bool store_limits() {
  RestraintsDialog& d = opening();
  kv::Refinement_Arrays& a = kv::arrays();
  res::select_dialog(Limits_Page);
  // Without allocated arrays the bound is 0 and only an empty page can be stored. It also keeps r
  // and the parameter number inside ILI.
  const int32_t maxpar = a.ILI.allocated() ? a.ILI.ubound(1) : 0;
  const int32_t n = read_count(Limits_Count, std::min(100, maxpar));
  if (n < 0) {
    murv::Show_Info_Box(Undefined);
    return false;
  }
  // Holds a row as read until the whole page is accepted. Writing at once would also change the
  // limits that later rows are still compared with.
  struct Row {
    int32_t p;
    float low, high, step;
    int32_t bp;
  };
  std::vector<Row> rows;
  for (int32_t r = 1; r <= n; ++r) {
    Row row{};
    const int32_t e = res::get_cell_option(Limits_Grid, 1, r);
    row.p = parameter_of_entry(e);
    // True when the row was filled from the model and still shows the same list entry. Only then
    // may its cells stand for the old values.
    const bool same = d.limits_filled && r <= d.limit_rows && e == d.limit_entries[static_cast<std::size_t>(r - 1)];
    const int32_t was = same ? a.ILI(r) : 0;
    const bool in = was >= 1 && was <= a.VLIM1.ubound(1);
    // A row kept on the entry it showed keeps its parameter number (the name as the file
    // gave it may name it only in part).
    if (same && in) row.p = was;
    // Refuses a row whose entry names no parameter, then reads the three reals. The old values
    // passed are the ones fill_limits showed, including 0 for limits out of range.
    if (row.p < 1 || row.p > maxpar || !read_real(Limits_Grid, 2, r, in ? a.VLIM1(was) : 0, "f10.5", same, row.low) ||
        !read_real(Limits_Grid, 3, r, in ? a.VLIM2(was) : 0, "f10.5", same, row.high) ||
        !read_real(Limits_Grid, 4, r, a.DVX(r), "f10.5", same, row.step)) {
      murv::Show_Info_Box(Undefined);
      return false;
    }
    row.bp = res::get_cell_check(Limits_Grid, 5, r) ? 1 : 0;
    rows.push_back(row);
  }
  kv::runc().Nre = n;
  for (int32_t r = 1; r <= n; ++r) {
    const Row& row = rows[static_cast<std::size_t>(r - 1)];
    // Has to be worked out before ILI(r) is overwritten on the next line, since it compares the
    // old number with the new one.
    const bool renamed = a.ILI(r) != row.p || !d.limits_filled || r > d.limit_rows;
    a.ILI(r) = row.p;
    // Limits go by parameter, so if two rows name the same one, the limits of the later row
    // remain.
    a.VLIM1(row.p) = row.low;
    a.VLIM2(row.p) = row.high;
    a.DVX(r) = row.step;
    a.JPOUT(r) = row.bp;
    // A parameter newly chosen is written with its list name.
    if (renamed) a.NAMPAR(row.p) = Strip(parameter_entries()[static_cast<std::size_t>(res::get_cell_option(Limits_Grid, 1, r) - 1)]);
  }
  return true;
}

bool store_linear() {
  RestraintsDialog& d = opening();
  kv::Run_Controls& rc = kv::runc();
  res::select_dialog(Linear_Page);
  const int32_t n = read_count(Linear_Count, kv::N_LINC);
  if (n < 0) {
    murv::Show_Info_Box(Undefined);
    return false;
  }
  std::vector<kv::Linear_Restraint> rows;
  for (int32_t r = 1; r <= n; ++r) {
    const bool filled = d.linear_filled && r <= d.linear_rows;
    const kv::Linear_Restraint& old = rc.Linear_Restraints(r);
    // Starting from a copy keeps what the row does not set, such as coefficients beyond the new
    // term count.
    kv::Linear_Restraint lr = old;
    lr.Linear_Set_Name = res::get_cell_text(Linear_Grid, 1, r);
    const int32_t c = res::get_cell_integer(Linear_Grid, 2, r);
    bool ok = res::last_error() == res::no_error && c >= 0 && c <= kv::N_LR_TERMS;
    ok = ok && read_real(Linear_Grid, 3, r, old.LR_Obs, "f10.5", filled, lr.LR_Obs) &&
         read_real(Linear_Grid, 4, r, old.LR_Sig, "f10.5", filled, lr.LR_Sig);
    if (ok) lr.LR_Nterm = c;
    for (int32_t k = 1; ok && k <= c; ++k) {
      // A term past the old count had no value filled in from the model, so its cell is always
      // read afresh even in a filled row.
      const bool term_filled = filled && k <= old.LR_Nterm;
      ok = read_real(Linear_Grid, 3 + 2 * k, r, old.LR_Coef(k), "f10.5", term_filled, lr.LR_Coef(k));
      const int32_t e = res::get_cell_option(Linear_Grid, 4 + 2 * k, r);
      int32_t p = parameter_of_entry(e);
      // An entry left as it was keeps the stored number. Looking the name up again could give
      // another one, because with one phase the entry is found by part of the name.
      if (term_filled && e == entry_of_parameter(old.LR_ParNum(k))) p = old.LR_ParNum(k);
      ok = ok && p >= 1;
      lr.LR_ParNum(k) = p;
    }
    if (!ok) {
      murv::Show_Info_Box(Undefined);
      return false;
    }
    rows.push_back(lr);
  }
  // Both counters get the same number and go in together with the rows, after the last row was
  // accepted.
  rc.NLI = n;
  rc.N_Linear_Restraints = n;
  for (int32_t r = 1; r <= n; ++r) rc.Linear_Restraints(r) = rows[static_cast<std::size_t>(r - 1)];
  return true;
}

// The rotation code of a row's list and box, or false for an entry that is no rotation.
bool rotation_of(int32_t grid, int32_t list_col, int32_t row, int32_t& code) {
  // The blank entry and the two headings give 0 and are refused. Otherwise the box sets the sign:
  // entry 7 gives 5, or -5 when ticked.
  code = rotation_code_of_entry(res::get_cell_option(grid, list_col, row));
  if (code == 0) return false;
  if (res::get_cell_check(grid, list_col + 1, row)) code = -code;
  return true;
}

bool store_distances(int32_t p) {
  RestraintsDialog& d = opening();
  kv::Phase_Controls& f = kv::ph(p);
  res::select_dialog(Distance_Page);
  const int32_t n = read_count(Distance_Count, kv::NCONST);
  if (n < 0) {
    murv::Show_Info_Box(Undefined);
    return false;
  }
  std::vector<kv::DistanceRestraint> rows;
  for (int32_t r = 1; r <= n; ++r) {
    const bool filled = d.phase_filled[0] && r <= d.phase_rows[0];
    // Works on a copy, so a later refusal leaves the model's row untouched while x still holds the
    // old values to compare with.
    kv::DistanceRestraint x = f.Dist_Restraints(r);
    x.Dist_Atoms(1) = res::get_cell_text(Distance_Grid, 1, r);
    x.Dist_Atoms(2) = res::get_cell_text(Distance_Grid, 2, r);
    if (!rotation_of(Distance_Grid, 3, r, x.Dist_Int)) {
      murv::Show_Info_Box(No_Option);
      return false;
    }
    std::array<float, 3> t{};
    // Read into a scratch array first, because x.Dist_Trans is still needed for the comparison
    // below.
    if (!read_translation(res::get_cell_text(Distance_Grid, 5, r), t)) {
      murv::Show_Info_Box(Three_Reals);
      return false;
    }
    const std::array<float, 3> was{x.Dist_Trans(1), x.Dist_Trans(2), x.Dist_Trans(3)};
    // An unchanged text keeps the finer model value: 0.33333 is shown as 0.333 and stays 0.33333.
    // Edited or added rows take the numbers read.
    if (!(filled && res::get_cell_text(Distance_Grid, 5, r) == translation_text(was, "(3f9.3)")))
      for (int32_t k = 1; k <= 3; ++k) x.Dist_Trans(k) = t[static_cast<std::size_t>(k - 1)];
    // The same field is passed as the old value and as the result. This works because `shown` is
    // taken by value.
    if (!read_real(Distance_Grid, 6, r, x.Dist_Value, "f8.4", filled, x.Dist_Value) ||
        !read_real(Distance_Grid, 7, r, x.Dist_Sigma, "f8.4", filled, x.Dist_Sigma)) {
      murv::Show_Info_Box(Undefined);
      return false;
    }
    rows.push_back(x);
  }
  f.Dis = n;
  for (int32_t r = 1; r <= n; ++r) f.Dist_Restraints(r) = rows[static_cast<std::size_t>(r - 1)];
  return true;
}

bool store_angles(int32_t p) {
  RestraintsDialog& d = opening();
  kv::Phase_Controls& f = kv::ph(p);
  res::select_dialog(Angle_Page);
  const int32_t n = read_count(Angle_Count, kv::NCONST);
  if (n < 0) {
    murv::Show_Info_Box(Undefined);
    return false;
  }
  std::vector<kv::AngleRestraint> rows;
  for (int32_t r = 1; r <= n; ++r) {
    const bool filled = d.phase_filled[1] && r <= d.phase_rows[1];
    kv::AngleRestraint x = f.Angle_Restraints(r);
    for (int32_t k = 1; k <= 3; ++k) x.Angle_Atoms(k) = res::get_cell_text(Angle_Grid, k, r);
    for (int32_t k = 1; k <= 2; ++k) {
      if (!rotation_of(Angle_Grid, 2 + 2 * k, r, x.Angle_Int(k))) {
        murv::Show_Info_Box(No_Option);
        return false;
      }
      std::array<float, 3> t{};
      const std::string text = res::get_cell_text(Angle_Grid, 7 + k, r);
      if (!read_translation(text, t)) {
        murv::Show_Info_Box(Three_Reals);
        return false;
      }
      // Taken from x before its translation is assigned, so it is the model's old value for
      // rotation k.
      const std::array<float, 3> was{x.Angle_Trans(1, k), x.Angle_Trans(2, k), x.Angle_Trans(3, k)};
      if (!(filled && text == translation_text(was, "(3f11.3)")))
        for (int32_t j = 1; j <= 3; ++j) x.Angle_Trans(j, k) = t[static_cast<std::size_t>(j - 1)];
    }
    if (!read_real(Angle_Grid, 10, r, x.Angle_Value, "f8.4", filled, x.Angle_Value) ||
        !read_real(Angle_Grid, 11, r, x.Angle_Sigma, "f8.4", filled, x.Angle_Sigma)) {
      murv::Show_Info_Box(Undefined);
      return false;
    }
    rows.push_back(x);
  }
  f.Ang = n;
  for (int32_t r = 1; r <= n; ++r) f.Angle_Restraints(r) = rows[static_cast<std::size_t>(r - 1)];
  return true;
}

bool store_moments(int32_t p) {
  RestraintsDialog& d = opening();
  kv::Phase_Controls& f = kv::ph(p);
  res::select_dialog(Moment_Page);
  const int32_t n = read_count(Moment_Count, kv::NCONST);
  if (n < 0) {
    murv::Show_Info_Box("Fields undefined");
    return false;
  }
  std::vector<kv::MomentRestraint> rows;
  for (int32_t r = 1; r <= n; ++r) {
    // Only rows that fill_moments wrote can keep their unrounded value; for a phase on the angle
    // page phase_rows[2] is 0.
    const bool filled = d.phase_filled[2] && r <= d.phase_rows[2];
    kv::MomentRestraint x = f.Moment_Restraints(r);
    x.Mom_Restr_Atom = res::get_cell_text(Moment_Grid, 1, r);
    if (!read_real(Moment_Grid, 2, r, x.Mom_Restr_Value, "f8.5", filled, x.Mom_Restr_Value) ||
        !read_real(Moment_Grid, 3, r, x.Mom_Restr_Sigma, "f8.5", filled, x.Mom_Restr_Sigma)) {
      murv::Show_Info_Box("Fields undefined");
      return false;
    }
    rows.push_back(x);
  }
  f.Mom = n;
  for (int32_t r = 1; r <= n; ++r) f.Moment_Restraints(r) = rows[static_cast<std::size_t>(r - 1)];
  return true;
}

bool store_phase(int32_t p) {
  // Phase 0 stands for a job without phases: there is nothing to store and OK must still succeed.
  if (p < 1) return true;
  // Stops at the first page refused, so one message is shown and the pages after it are not read.
  // Pages accepted before it are already in the model.
  return store_distances(p) && store_angles(p) && store_moments(p);
}

}  // namespace

// ---- rotations ---------------------------------------------------------------------------------------

const std::vector<std::string>& rotation_entries() {
  // The order is fixed by the two conversions below, which work by position. Entries 1, 2 and 27
  // are the blank and the headings, 3 to 26 the codes 1 to 24, and 28 to 39 the codes 25 to 36.
  // Inserting an entry means changing both conversions.
  static const std::vector<std::string> v = {
      "",
      "Non-Hexagonal Frames",
      "( x, y, z)", "(-x,-y, z)", "(-x, y,-z)", "( x,-y,-z)", "( z, x, y)", "( z,-x,-y)",
      "(-z,-x, y)", "(-z, x,-y)", "( y, z, x)", "(-y, z,-x)", "( y,-z,-x)", "(-y,-z, x)",
      "( y, x,-z)", "(-y,-x,-z)", "( y,-x, z)", "(-y, x, z)", "( x, z,-y)", "(-x, z, y)",
      "(-x,-z,-y)", "( x,-z, y)", "( z, y,-x)", "( z,-y, x)", "(-z, y, x)", "(-z,-y,-x)",
      "Hexagonal Frames",
      "( x,    y, z)", "(  -y, x-y, z)", "(-x+y,-x  , z)", "(-x   ,   -y, z)", "(   y,-x+y, z)",
      "( x-y, x  , z)", "(    y, x  ,-z)", "( x-y,   -y,-z)", "(-x   ,-x+y,-z)", "(   -y,-x   ,-z)",
      "(-x+y,   y,-z)", "( x   , x-y,-z)",
  };
  return v;
}

int32_t rotation_code_of_entry(int32_t entry) {
  // Skips the blank and the first heading, hence minus 2; the second range also skips the heading
  // at 27, hence minus 3. Entry 28 gives 25.
  if (entry >= 3 && entry <= 26) return entry - 2;
  if (entry >= 28 && entry <= 39) return entry - 3;
  return 0;
}

int32_t rotation_entry_of_code(int32_t code) {
  // The sign is dropped because the grids show it in their box. This is the inverse of
  // rotation_code_of_entry: 25 gives 28, and a code outside 1 to 36 gives the blank entry.
  const int32_t c = std::abs(code);
  if (c >= 1 && c <= 24) return c + 2;
  if (c >= 25 && c <= 36) return c + 3;
  return 1;
}

// ---- the dialog ----------------------------------------------------------------------------------------

void Dialog_Restraints() {
  RestraintsDialog& d = opening();
  d = RestraintsDialog{};
  // The four lists have to be built before the entries are collected from them, and the entries
  // before any page is filled.
  for (const char* key : {"glb", "xl", "par", "nvk"}) List_Refinable_Params(key);
  std::vector<std::string>& entries = parameter_entries();
  entries.assign(1, std::string(20, ' '));
  for (Family f : {Family::Global, Family::Atom, Family::Phase, Family::Vector}) {
    const int32_t count = refinable_lists().count[static_cast<int>(f)];
    const std::vector<kv::ParamName>& names = refinable_lists().of(f);
    // Stops at the shorter of the count and the vector, so a count beyond the names held is not
    // followed.
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(names.size()); ++i)
      entries.push_back(padded(names[static_cast<std::size_t>(i)].view(), 20));
  }
  res::load_dialog(Dialog);
  fill_limits();
  fill_linear();
  const int32_t nph = std::clamp(kv::runc().Nph, 0, kv::NPHT);
  if (nph >= 1) {
    for (int32_t page : Phase_Pages) {
      res::select_dialog(page);
      res::put_range(Phase_Field, 1, nph);
    }
    fill_phase(1);
  } else {
    // Without phases the three phase tabs are switched off, and d.phase stays 0.
    res::select_dialog(Dialog);
    for (int32_t t = 3; t <= 5; ++t) res::put_tab_page_state(Tabs, t, false);
  }
  res::select_dialog(Dialog);
  res::show_dialog(res::Show::SemiModeless);
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  bool stored = false;
  while (true) {
    dlg::probe(Dialog, nullptr);
    const kit::Message m = res::wait_message();
    if (dlg::close_requested(m, Dialog)) break;
    // Acts on a change only when both values name the same field; other field changes fall through
    // to the continue.
    if (m.kind == kit::MsgKind::FieldChanged && m.value1 == m.value2) {
      switch (m.value1) {
        case Limits_Count:
          count_changed(Limits_Page, Limits_Grid, Limits_Count, true);
          // A new count sets the parameter of all rows back to the blank entry, including rows
          // filled from the model, so the user has to choose them again.
          for (int32_t r = 1; r <= std::max(res::get_integer(Limits_Count), 0); ++r)
            res::put_cell_option(Limits_Grid, 1, r, 1);
          break;
        case Linear_Count:
          count_changed(Linear_Page, Linear_Grid, Linear_Count, true);
          for (int32_t r = 1; r <= std::max(res::get_integer(Linear_Count), 0); ++r)
            for (int32_t k = 1; k <= kv::N_LR_TERMS; ++k) res::put_cell_option(Linear_Grid, 4 + 2 * k, r, 1);
          break;
        case Distance_Count: count_changed(Distance_Page, Distance_Grid, Distance_Count, false); break;
        case Angle_Count: count_changed(Angle_Page, Angle_Grid, Angle_Count, false); break;
        case Moment_Count: count_changed(Moment_Page, Moment_Grid, Moment_Count, false); break;
        case Phase_Field: {
          // Another phase: the pages of the phase shown are stored, as OK would store them.
          res::select_dialog(m.win);
          const int32_t p = res::get_integer(Phase_Field);
          // Leaves out a job without phases, the phase already shown and numbers out of range.
          // This also stops the messages that writing the same number back may cause.
          if (d.phase < 1 || p == d.phase || p < 1 || p > nph) break;
          if (store_phase(d.phase)) {
            // The phase left is now in the model, and a later Cancel does not take it back, so the
            // job is marked at once.
            mark_edited();
            fill_phase(p);
          } else {
            // The page was refused, so the old phase number goes back into all three fields and
            // the user's cells stay as typed.
            for (int32_t page : Phase_Pages) {
              res::select_dialog(page);
              res::put_integer(Phase_Field, d.phase);
            }
          }
          break;
        }
        default: break;
      }
      continue;
    }
    if (m.kind != kit::MsgKind::PushButton) continue;
    if (m.value1 == kit::id_cancel) break;
    if (m.value1 == kit::id_help) {
      res::show_help(editor().Manual_Dir + "dialog_restraints.htm");
      continue;
    }
    if (m.value1 == kit::id_ok) {
      // Pages are stored in turn, and a refusal returns to the loop with the dialog open. `stored`
      // is set after the first page, so the job counts as edited even if the user then cancels.
      if (!store_limits()) continue;
      stored = true;
      if (!store_linear()) continue;
      if (!store_phase(d.phase)) continue;
      break;
    }
  }
  if (stored) mark_edited();
  dlg::finish_dialog(Dialog);
  // The names are needed up to the last store, so they are released after the dialog is finished.
  // `entries` refers to the static list, which is emptied too.
  Free_Refinable_Lists();
  entries.clear();
}

}  // namespace kedlo
