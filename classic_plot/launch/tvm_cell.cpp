// The supercell finder's input. The job lives in lomerine_module for the whole run, so each
// use offers the previous values; the radio groups and check boxes start from their first
// button or off each time, as the finder's guide describes the dialogs.
#include "classic_plot/launch/tvm_cell.h"

#include <string>
#include <vector>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/launch/indexing_inputs.h"
#include "classic_plot/launch/lomerine_module.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "runtime/format.h"

namespace tvm {

namespace it = kit::items;
namespace kind = it::item_kind;

namespace {

// The finder reads at most this many positions.
constexpr int32_t finder_positions = 40;

// Shows the message and keeps the box's answer in info_box. It does not end the dialog's work, so
// each caller returns by itself; in dialog_box_lomerine click_on_ok is already false by then,
// which keeps save_as_lomerine_file from going on.
void refuse(const std::string& text) {
  tavimore_params().info_box = it::message_box(text, "Tavimore message:", it::box_style::exclamation);
}

it::DialogItem group(const std::string& text, int32_t x, int32_t y, int32_t width, int32_t height) {
  return it::item(kind::group, text, x, y, width, height);
}

// Label and edit pairs in columns at one height.
void pairs(it::DialogItems& items, const std::vector<std::string>& labels, const std::vector<float>& values,
           const std::vector<int32_t>& label_x, const std::vector<int32_t>& box_x, int32_t y) {
  // Each label adds two items, so the fields stand at every second position: a row of three whose
  // first label is item 20 has its fields at 21, 23 and 25. The label is as wide as the distance
  // to its box, 50 for a label at 20 and a box at 70. The other three vectors must be at least as
  // long as labels.
  for (std::size_t k = 0; k < labels.size(); ++k) {
    items.push_back(static_text(labels[k], label_x[k], y, box_x[k] - label_x[k]));
    items.push_back(number_field(values[k], box_x[k], y));
  }
}

// The buttons go in one after another, so a group occupies consecutive positions; radio_number
// relies on this to find the choice from the first position and the count.
void radios(it::DialogItems& items, const std::vector<std::string>& texts, int32_t x, int32_t y, int32_t width = 0) {
  for (std::size_t k = 0; k < texts.size(); ++k)
    items.push_back(dlg::radio(texts[k], k == 0, x, y + 10 * static_cast<int32_t>(k), width));
}

// radio_code counts from 0 and the finder's codes from 1, hence the added one: in the IND group,
// which begins at item 13, item 14 has code 1 and gives 2, monoclinic. KVT counts from 0, so its
// reader takes the one off again.
int32_t radio_number(const it::DialogItems& items, std::size_t first, std::size_t count) {
  return dlg::radio_code(items, first, count, 0) + 1;
}

// Text that does not read gives the fallback, and the caller cannot tell it from the same number
// typed in. Where a field has to be refused instead, verif_edit_box is asked first.
int32_t read_int_or(const it::DialogItem& item, int32_t fallback) {
  int32_t v = 0;
  return field_integer(item, v) ? v : fallback;
}
float read_real_or(const it::DialogItem& item, float fallback) {
  float v = 0;
  return field_real(item, v) ? v : fallback;
}

// The curve whose positions the file carries: the selected points (or peaks) shown last.
int32_t position_curve() {
  const Tavimore_params& p = tavimore_params();
  // With Npat at 2 the positions come from curve 3 when sup is set, else from curve 2. The tests
  // of job_is_writable and the rows of sat_lines both take the curve from here, so the values
  // tested are the values written.
  return p.Npat + (p.sup ? 1 : 0);
}

int32_t curve_points(int32_t m) {
  const Tavimore_params& p = tavimore_params();
  // Answers 0 instead of indexing outside the arrays, which may be unallocated or have fewer
  // curves than m. A held count of 0 makes job_is_writable refuse a NOBS of 1 or more.
  if (!p.nombre_de_points.allocated() || m < 1 || m > p.nombre_de_points.ubound(1)) return 0;
  if (!p.X.allocated() || m > p.X.ubound(2)) return 0;
  return std::min(p.nombre_de_points(m), p.X.ubound(1));
}

// The refusals the finder's file needs beyond the dialog's own: a known kind of position,
// no more positions than the curve holds and the finder reads, each fitting its columns.
bool job_is_writable(const Lomerine_module& m) {
  const Tavimore_params& p = tavimore_params();
  // IDAT can hold another value when neither button was on, because the dialog then keeps the
  // former one. It has to be stopped here: sat_lines heads the positions as 1/d for every value
  // but 1.
  if (m.IDAT != 1 && m.IDAT != 2) {
    refuse("! Choose the kind of the positions: IDAT = 1 (2Theta) or 2 (1/d) !");
    return false;
  }
  const int32_t curve = position_curve();
  const int32_t held = curve_points(curve);
  if (m.NOBS > finder_positions) {
    refuse("! NOBS = " + std::to_string(m.NOBS) + ": Lomerine reads at most 40 positions !");
    return false;
  }
  // Has to come before the loop below: it keeps p.X(i, curve) within the curve for each i up to
  // NOBS.
  if (m.NOBS > held) {
    refuse("! NOBS = " + std::to_string(m.NOBS) + " is more than the " + std::to_string(held) +
           " points of the selected points curve !");
    return false;
  }
  for (int32_t i = 1; i <= m.NOBS; ++i) {
    // The position is formatted just as sat_lines will write it, and a number too wide for its
    // field comes out as asterisks. 123.45678 fills the nine columns; 1000 would need ten, as
    // 1000.00000, and is refused. The message uses g14.7, which has room for such a value.
    const std::string text = fio::line("(f9.5)", p.X(i, curve));
    if (text.find('*') == std::string::npos) continue;
    refuse("! Position " + std::to_string(i) + " (" + fio::trim(fio::adjustl(fio::line("(g14.7)", p.X(i, curve)))) +
           ") does not fit the 9 columns of the .SAT file !");
    return false;
  }
  return true;
}

// The first six lines and the positions are common to both searches; the rest depends on KVT and
// ICOND. With 20 positions a commensurate job has 32 lines, an incommensurate one 32 without
// limits on K and 36 with them.
std::vector<std::string> sat_lines(const Lomerine_module& m) {
  const Tavimore_params& p = tavimore_params();
  std::vector<std::string> out{
      fio::trim(m.title), "! Nobser  TOL  Nsol  Idat(=1 2th,=2 1/d)  Ind(1=tri,2=mon,3=orth)   K_VT",
      fio::line("(1x,i4,1x,f7.3,1x,i3,7x,i1,22x,i1,21x,i1)", m.NOBS, m.TOL, m.NSOL, m.IDAT, m.IND, m.KVT),
      "!    a          b         c         alpha       beta      gamma   Wavelength",
      fio::line("(1x,f9.5,5(2x,f9.5),2x,f8.5)", m.a, m.b, m.c, m.alpha, m.beta, m.gamma, m.wavelength),
      m.IDAT == 1 ? "! 2*theta (deg.)" : "! 1/d (A-1)"};
  const int32_t curve = position_curve();
  for (int32_t i = 1; i <= m.NOBS; ++i) out.push_back(fio::line("(f9.5)", p.X(i, curve)));
  // The module holds the values of both search dialogs at once. KVT selects the set that is
  // written; the other one is left out, not cleared, and is offered again when its dialog next
  // opens.
  if (m.KVT == 0) {
    out.push_back("!     IAmax   IBmax   ICmax");
    out.push_back(fio::line("(3(5x,i3))", m.i_Amax, m.i_Bmax, m.i_Cmax));
    out.push_back("!     NTRIALS  CSYSTEM");
    out.push_back(fio::line("(2(5x,i4))", m.NTRIALS, m.CSYSTEM));
    out.push_back("! delta_A  delta_B  delta_C  delta_ALFA  delta_BETA  delta_GAMMA");
    out.push_back(fio::line("(3(2x,f7.4),3(5x,f7.4))", m.delta_A, m.delta_B, m.delta_C, m.delta_Alfa, m.delta_Beta,
                            m.delta_Gamma));
    return out;
  }
  out.push_back("!     Lattice_Type   Harmonics");
  out.push_back(fio::line("(2(10x,i2))", m.ILAT, m.N_harmonic));
  out.push_back("!  axe,x=y,z=0,y=z,x=0,x=z,y=0, Conditions");
  // The flags follow the heading above, not the order of the check boxes in dialog_box_kvt_1. Each
  // number takes two columns: axis 3 with only Kx = Ky ticked gives 3 1 0 0 0 0 0 0 after the
  // margin.
  out.push_back(fio::line("(2x,8i2)", m.IAXE, m.IXY, m.IZ0, m.IYZ, m.IX0, m.IXZ, m.IY0, m.ICOND));
  if (m.ICOND != 0) {
    out.push_back("! Kx_min  Kx_max      Ky_min  Ky_max      Kz_min  Kz_max");
    out.push_back(fio::line("(2f8.2,4x,2f8.2,4x,2f8.2)", m.Kx_min, m.Kx_max, m.Ky_min, m.Ky_max, m.Kz_min, m.Kz_max));
    out.push_back("!    ndiv_a  ndiv_b  ndiv_c");
    out.push_back(fio::line("(3(4x,i4))", m.N_div_a, m.N_div_b, m.N_div_c));
  }
  out.push_back("! R_admis (max. value)");
  out.push_back(fio::line("(2x,f6.3)", m.R_admis));
  return out;
}

}  // namespace

void verif_edit_box(const std::string& text, int32_t& error) {
  float value = 0;
  // This field is never shown. It lets the text be read by the same field_real that
  // dialog_box_lomerine uses to store the value, so a text accepted here also reads there.
  it::DialogItem field = text_edit(text, 0, 0, 0);
  error = (fio::len_trim(text) == 0 || !field_real(field, value) || value < 0.0001f) ? 1 : 0;
}

void dialog_box_lomerine() {
  Tavimore_params& p = tavimore_params();
  Lomerine_module& m = lomerine_module();
  // Lengths and angles below 0.001 are replaced before the box opens, because verif_edit_box would
  // refuse them if they were left as offered. The module itself is changed, so the replacements
  // stay even after Cancel.
  for (float* v : {&m.a, &m.b, &m.c})
    if (*v < 0.001f) *v = 5.0f;
  for (float* v : {&m.alpha, &m.beta, &m.gamma})
    if (*v < 0.001f) *v = 90.0f;
  if (p.nb_pattern_to_plot == 1) {
    m.wavelength = screen_wavelength();
  } else if (p.step_file != 0 && p.trace_pattern.allocated() && p.longueur_d_onde.allocated()) {
    // With several patterns, the first traced one in the direction of the step gives the
    // wavelength: first_file 5, last_file 1 and step_file -2 try 5, 3 and 1. Numbers outside
    // either array are passed over. A step of 0 is excluded above because the loop could then run
    // without end. When no pattern is found, the former wavelength is offered.
    for (int32_t n = p.first_file; p.step_file > 0 ? n <= p.last_file : n >= p.last_file; n += p.step_file) {
      if (n < 1 || n > p.trace_pattern.ubound(1) || n > p.longueur_d_onde.ubound(1) || !p.trace_pattern(n)) continue;
      m.wavelength = p.longueur_d_onde(n);
      break;
    }
  }
  if (m.wavelength < 0.001f) m.wavelength = 1.0f;
  const int32_t idat = shown_choice(p.X_space == 1 && p.data_2theta ? 1 : p.X_space == 5 ? 2 : 0, m.IDAT);

  it::DialogItems& items = index_box_items(Index_box::lomerine);
  // The order of the items is fixed by the reads after the box: title 1, NOBS 4, TOL 6, NSOL 8,
  // IDAT 10 and 11, IND 13 to 15, KVT 17 and 18, then the cell and wavelength at the odd positions
  // 21 to 33. An item added or removed shifts all positions after it.
  items = {static_text("* line_1: TITLE", 10, 10, 60, true),
           text_edit(legend_title(), 70, 10, 250),
           static_text("* line_2:", 10, 32, 0, true),
           static_text("NOBS:", 20, 43, 30),
           number_field(float(p.selected_points_number), 50, 43),
           static_text("TOL:", 100, 43, 30),
           number_field(m.TOL, 130, 43),
           static_text("NSOL:", 180, 43, 30),
           number_field(float(m.NSOL), 210, 43),
           group("IDAT:", 20, 54, 120, 35),
           dlg::radio("1: 2Theta (deg)", idat == 1, 50, 65),
           dlg::radio("2: 1/d (A-1)", idat == 2, 50, 75),
           group("IND:", 150, 54, 120, 45)};
  radios(items, {"triclinic", "monoclinic", "orthorhombic"}, 180, 65);
  items.push_back(group("KVT:", 280, 54, 110, 35));
  radios(items, {"0: commensurate", "1: incommensurate"}, 310, 65);
  items.push_back(static_text("* line_3: Cell parameters and wavelength:", 10, 107, 0, true));
  pairs(items, {"a (A):", "b (A):", "c (A):"}, {m.a, m.b, m.c}, {20, 120, 220}, {70, 170, 270}, 118);
  pairs(items, {"Alfa (\xB0):", "Beta (\xB0):", "Gamma (\xB0):"}, {m.alpha, m.beta, m.gamma}, {20, 120, 220},
        {70, 170, 270}, 129);
  pairs(items, {"wavelength (A):"}, {m.wavelength}, {20}, {70}, 140);
  items.push_back(dlg::button(kind::ok, 150, 165));
  items.push_back(dlg::button(kind::cancel, 250, 165));

  it::DialogPlacement at;
  at.width = 400, at.height = 185;
  const int32_t answer = it::dialog_box(items, "Input parameters for Lomerine", at, false, p.dialog_box_font);
  // Cleared before anything is read, so that Cancel, a refused job and a refused cell value all
  // look the same to save_as_lomerine_file. Only the last line of the function sets it again.
  p.click_on_ok = false;
  if (answer != kind::ok) return;
  m.title = title_from_field(items[1].text, 80);
  m.NOBS = read_int_or(items[4], 0);
  if (m.NOBS == 0) m.NOBS = 1;
  dlg::default_text(items[6], "0.0");
  m.TOL = read_real_or(items[6], 0.0f);
  // TOL and NSOL are corrected, not refused: text that does not read gives 0, and 0 or a negative
  // number ends as 0.03 for TOL and as 5 for NSOL.
  if (m.TOL < 0.00001f) m.TOL = 0.03f;
  dlg::default_text(items[8], "5");
  m.NSOL = read_int_or(items[8], 0);
  if (m.NSOL <= 0) m.NSOL = 5;
  const int32_t chosen = dlg::radio_code(items, 10, 2);
  if (chosen >= 0) m.IDAT = chosen + 1;
  m.IND = radio_number(items, 13, 3);
  m.KVT = radio_number(items, 17, 2) - 1;
  // When this refuses, the title, counts and choices read above stay in the module, while the cell
  // and wavelength still have the values they had when the box opened.
  if (!job_is_writable(m)) return;

  struct Cell_box {
    std::size_t item;
    float* value;
    const char* message;
  };
  const Cell_box boxes[] = {{21, &m.a, "! Erroneous A parameter value !"},
                            {23, &m.b, "! Erroneous B parameter value !"},
                            {25, &m.c, "! Erroneous C parameter value !"},
                            {27, &m.alpha, "! Erroneous Alfa parameter value !"},
                            {29, &m.beta, "! Erroneous Beta parameter value !"},
                            {31, &m.gamma, "! Erroneous Gamma parameter value !"},
                            {33, &m.wavelength, "! Erroneous Wavelength value !"}};
  // All seven values are collected before the first is stored, so one refused field leaves the
  // whole cell and the wavelength unchanged. The result of field_real needs no test, since
  // verif_edit_box has just read the same text.
  float values[7] = {};
  for (std::size_t k = 0; k < 7; ++k) {
    int32_t error = 0;
    verif_edit_box(items[boxes[k].item].text, error);
    if (error != 0) return refuse(boxes[k].message);
    field_real(items[boxes[k].item], values[k]);
  }
  for (std::size_t k = 0; k < 7; ++k) *boxes[k].value = values[k];
  p.click_on_ok = true;
}

void dialog_box_kvt_0() {
  Tavimore_params& p = tavimore_params();
  Lomerine_module& m = lomerine_module();
  m.search_header = "=> Input parameter for a commensurate supercell search:";
  // A limit of 0 is offered as 5, whereas a 0 that comes back from the field is stored as 1
  // further down.
  for (int32_t* v : {&m.i_Amax, &m.i_Bmax, &m.i_Cmax})
    if (*v == 0) *v = 5;
  it::DialogItems& items = index_box_items(Index_box::kvt_0);
  // Positions read back below: the limits 3, 5 and 7, NTRIALS 10, the CSYSTEM buttons 12 to 18 and
  // the deltas at the odd positions 21 to 31. CSYSTEM is the place within its group, so cubic,
  // item 18, gives 7.
  items = {static_text(m.search_header, 10, 10, 300), static_text("* line_5:", 10, 32, 0, true)};
  pairs(items, {"i_Amax:", "i_Bmax:", "i_Cmax:"}, {float(m.i_Amax), float(m.i_Bmax), float(m.i_Cmax)},
        {20, 100, 180}, {50, 130, 210}, 43);
  items.push_back(static_text("* line_6:", 10, 65, 0, true));
  pairs(items, {"NTRIALS:"}, {float(m.NTRIALS)}, {20}, {55}, 76);
  items.push_back(group("CSYSTEM:", 105, 76, 120, 85));
  // "5: hexagonal" gives 6: the label is the one the finder's users know.
  radios(items,
         {"1: triclinic", "2: monoclinic", "3: orthorhombic", "4: tetragonal", "5: rhomboedric", "5: hexagonal",
          "7: cubic"},
         145, 87);
  items.push_back(static_text("* line_7:", 10, 179, 0, true));
  pairs(items, {"delta_A:", "delta_B:", "delta_C:"}, {m.delta_A, m.delta_B, m.delta_C}, {20, 120, 220},
        {70, 170, 270}, 190);
  pairs(items, {"delta_Alfa:", "delta_Beta:", "delta_Gamma:"}, {m.delta_Alfa, m.delta_Beta, m.delta_Gamma},
        {20, 120, 220}, {70, 170, 270}, 201);
  items.push_back(dlg::button(kind::ok, 100, 226));
  items.push_back(dlg::button(kind::cancel, 200, 226));

  it::DialogPlacement at;
  at.width = 350, at.height = 246;
  const int32_t answer = it::dialog_box(items, "Input parameters for Lomerine", at, false, p.dialog_box_font);
  p.click_on_ok = false;
  if (answer != kind::ok) return;
  for (std::size_t k : {3, 5, 7, 10}) dlg::default_text(items[k], "1");
  for (std::size_t k : {21, 23, 25, 27, 29, 31}) dlg::default_text(items[k], "0.0");
  const std::pair<std::size_t, int32_t*> counts[] = {{3, &m.i_Amax}, {5, &m.i_Bmax}, {7, &m.i_Cmax}, {10, &m.NTRIALS}};
  // None of the four counts is 0 after OK, since 0 and unreadable text both become 1. This dialog
  // refuses nothing: once OK is pressed it always reaches click_on_ok.
  for (const auto& [k, v] : counts) {
    *v = read_int_or(items[k], 0);
    if (*v == 0) *v = 1;
  }
  m.CSYSTEM = radio_number(items, 12, 7);
  const std::pair<std::size_t, float*> deltas[] = {{21, &m.delta_A},    {23, &m.delta_B},    {25, &m.delta_C},
                                                   {27, &m.delta_Alfa}, {29, &m.delta_Beta}, {31, &m.delta_Gamma}};
  for (const auto& [k, v] : deltas) *v = read_real_or(items[k], 0.0f);
  p.click_on_ok = true;
}

void dialog_box_kvt_1() {
  Tavimore_params& p = tavimore_params();
  Lomerine_module& m = lomerine_module();
  m.search_header = "=> Input parameters for a incommensurate supercell search:";
  it::DialogItems& items = index_box_items(Index_box::kvt_1);
  // Positions read back below: ILAT 3 to 7, N_harmonic 9, IAXE 12 to 14, the check boxes 15 to 21,
  // the K limits at the even positions 24 to 34, the divisions 37, 39 and 41, and R_admis 44.
  items = {static_text(m.search_header, 10, 10, 300), static_text("* line_5:", 10, 32, 0, true),
           group("ILAT:", 20, 43, 225, 63)};
  radios(items,
         {"1. primitive lattice", "2. rhomboedral lattice on hexagonal indices", "3. F-centered lattice",
          "4. I-centered lattice", "5. C-centered lattice"},
         50, 54);
  pairs(items, {"N_harmonic:"}, {float(m.N_harmonic)}, {225}, {275}, 43);
  items.push_back(static_text("* line_6:", 10, 115, 0, true));
  items.push_back(group("IAXE:", 20, 126, 80, 43));
  radios(items, {"1. K // a*", "2. K // b*", "3. K // c*"}, 50, 137, 50);
  const char* checks[] = {"Kx = Ky", "Ky = Kz", "Kx = Kz", "Kx = 0.", "Ky = 0.", "Kz = 0."};
  // k / 3 picks the column and k % 3 the row: Ky = 0., number 4, lands at x 150 and y 146. ICOND
  // is pushed right after these six, so one loop can read all seven boxes.
  for (int32_t k = 0; k < 6; ++k) items.push_back(dlg::check(checks[k], false, 100 + 50 * (k / 3), 136 + 10 * (k % 3), 45));
  items.push_back(dlg::check("ICOND", false, 225, 125, 50));
  items.push_back(static_text("* line_7:", 10, 177));
  pairs(items, {"Kx_min:", "Ky_min:", "Kz_min:"}, {m.Kx_min, m.Ky_min, m.Kz_min}, {20, 100, 180}, {50, 130, 210}, 188);
  pairs(items, {"Kx_max:", "Ky_max:", "Kz_max:"}, {m.Kx_max, m.Ky_max, m.Kz_max}, {20, 100, 180}, {50, 130, 210}, 199);
  items.push_back(static_text("* line_8:", 10, 221, 0, true));
  pairs(items, {"N_div_a:", "N_div_b:", "N_div_c:"}, {float(m.N_div_a), float(m.N_div_b), float(m.N_div_c)},
        {20, 100, 180}, {50, 130, 210}, 232);
  items.push_back(static_text("* line_9:", 10, 254, 0, true));
  pairs(items, {"R_admis:"}, {m.R_admis}, {20}, {50}, 265);
  items.push_back(dlg::button(kind::ok, 100, 290));
  items.push_back(dlg::button(kind::cancel, 200, 290));

  it::DialogPlacement at;
  at.width = 350, at.height = 310;
  const int32_t answer = it::dialog_box(items, "Input parameters for Lomerine", at, false, p.dialog_box_font);
  p.click_on_ok = false;
  if (answer != kind::ok) return;
  for (std::size_t k : {9, 24, 26, 28, 30, 32, 34, 37, 39, 41, 44}) dlg::default_text(items[k], "1");
  m.ILAT = radio_number(items, 3, 5);
  m.N_harmonic = read_int_or(items[9], 0);
  m.IAXE = radio_number(items, 12, 3);
  // Same order as the check boxes on the screen. A text moved in checks must be moved here too, or
  // its tick would set the flag of another condition.
  int32_t* flags[] = {&m.IXY, &m.IYZ, &m.IXZ, &m.IX0, &m.IY0, &m.IZ0, &m.ICOND};
  for (std::size_t k = 0; k < 7; ++k) *flags[k] = dlg::ticked(items[15 + k]) ? 1 : 0;
  // Without ICOND the limits and divisions typed in are ignored and the module keeps its earlier
  // ones; sat_lines leaves them out of the file in that case.
  if (m.ICOND == 1) {
    const std::pair<std::size_t, float*> limits[] = {{24, &m.Kx_min}, {26, &m.Ky_min}, {28, &m.Kz_min},
                                                     {30, &m.Kx_max}, {32, &m.Ky_max}, {34, &m.Kz_max}};
    for (const auto& [k, v] : limits) *v = read_real_or(items[k], 0.0f);
    const std::pair<std::size_t, int32_t*> divisions[] = {{37, &m.N_div_a}, {39, &m.N_div_b}, {41, &m.N_div_c}};
    for (const auto& [k, v] : divisions) *v = read_int_or(items[k], 1);
  }
  m.R_admis = read_real_or(items[44], 1.0f);
  p.click_on_ok = true;
}

void create_sat_file() {
  Tavimore_params& p = tavimore_params();
  std::string path;
  if (!it::choose_save_file(path, "Save as Lomerine input file", p.data_directory.trim(),
                            {{"Save as Lomerine input file", "*.SAT"}}))
    return;
  get_name_directory(path, p.fichier_reduit, p.data_directory);
  // A failed write ends here, so the message of a created file appears only after write_index_file
  // has succeeded.
  if (!write_index_file(fio::trim(path), sat_lines(lomerine_module()))) return;
  p.info_text = p.fichier_reduit.trim() + " has been created ";
  p.info_box = it::message_box(p.info_text.trim(), "Tavimore message:");
}

void save_as_lomerine_file() {
  const Tavimore_params& p = tavimore_params();
  dialog_box_lomerine();
  // p refers to the object the dialogs change, so each test sees the latest answer. The second
  // dialog clears the flag again after its box closes, hence the test before it opens: an OK there
  // would otherwise hide a Cancel here.
  if (!p.click_on_ok) return;
  if (lomerine_module().KVT == 0) dialog_box_kvt_0();
  else dialog_box_kvt_1();
  if (p.click_on_ok) create_sat_file();
}

}  // namespace tvm
