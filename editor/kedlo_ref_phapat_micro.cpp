// The size and strain page (198) of a phase in a pattern, opened from the Refinement Information
// dialog: the strain and size models with their terms, filled from the model and stored at OK.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "editor/kedlo_codes.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_ref_page_tools.h"
#include "editor/kedlo_ref_phapat_detail.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"

namespace kedlo {

namespace res = kit::res;
namespace rp = refpage;

using namespace phapat;

// ---- size and strain -----------------------------------------------------------------------------------

namespace {

constexpr int32_t Micro = 198, Model_List = 1413, Micro_Tabs = 1208;
constexpr int32_t Strain_Page = 210, Strain_List = 1310, Str_Grid = 1385, Xi_Grid = 1414, Strain_Tabs = 1410;
constexpr int32_t Axial_Page = 169, Axial_Grid = 1247, Extra_Page = 244, Extra_Grid = 1398;
constexpr int32_t Quartic_Page = 269, Quartic_List = 1392, Quartic_Grid = 1402;
constexpr int32_t Size_Page = 134, Size_List = 1255, Size_Tabs = 1290;
constexpr int32_t Platelet_Page = 205, Platelet_Grid = 1294, Rules_Size_Page = 265, Size_Rules_Grid = 1387;
constexpr int32_t Harmonic_Page = 280, Harmonic_List = 1393, Harmonic_Grid = 1391;
constexpr int32_t General_Size_Page = 286, General_Size_Grid = 1394;
constexpr const char* Fill_Format = "(f14.5)";
constexpr const char* Click_Format = "(f12.5)";
constexpr const char* All_Format = "(f10.5)";

// List 1413 and Str.
int32_t str_option(int32_t str) {
  switch (str) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case -1: return 4;
    case 3: return 5;
    default: return 0;
  }
}
// The inverse of str_option() for options 1 to 5: option 4 gives -1, and str_option(-1) gives 4.
// Any other option gives 0. The two tables must change together.
int32_t str_of_option(int32_t o) {
  constexpr int32_t v[5] = {0, 1, 2, -1, 3};
  return o >= 1 && o <= 5 ? v[o - 1] : 0;
}

// Grid 1398: five pairs "Str4".."Str8" (slots 21-25) for Str 0, else twelve "Str1".."Str12"
// (slots 21-32).
void layout_extra(bool twelve) {
  res::select_dialog(Extra_Page);
  layout_pairs(Extra_Grid, twelve ? 24 : 10, Fill_Format);
  for (int32_t k = 1; k <= (twelve ? 12 : 5); ++k)
    res::grid_column_title(Extra_Grid, 2 * k - 1, "Str" + std::to_string(twelve ? k : k + 3));
}

}  // namespace

// Used both when the page is filled and when the user picks another class, so it also sets the
// list to the class. A code without terms changes nothing. The caller's selected dialog is
// restored at the end.
void Label_Strain_Terms(int32_t code) {
  const std::vector<std::string>& terms = strain_terms_of(code);
  if (terms.empty()) return;
  const int32_t sel = res::selected_dialog();
  res::select_dialog(Quartic_Page);
  res::put_option(Quartic_List, strain_option_of_code(code));
  layout_pairs(Quartic_Grid, strain_columns_of(code), Fill_Format);
  const auto n = static_cast<int32_t>(terms.size());
  for (int32_t k = 1; k <= n; ++k) res::grid_column_title(Quartic_Grid, 2 * k - 1, terms[k - 1]);
  // Pairs beyond the terms, up to the fourth, are blanked and locked because no slot belongs to
  // them. With three terms, columns 7 and 8 are closed; with four or more the loop does not run.
  for (int32_t k = n + 1; k <= 4; ++k) {
    res::grid_column_title(Quartic_Grid, 2 * k - 1, " ");
    res::put_column_state(Quartic_Grid, 2 * k - 1, kit::FieldState::ReadOnly);
    res::put_column_state(Quartic_Grid, 2 * k, kit::FieldState::ReadOnly);
  }
  res::select_dialog(sel);
}

void Label_Size_Terms(int32_t code) {
  const std::vector<std::string>& terms = size_terms_of(code);
  if (terms.empty()) return;
  const int32_t sel = res::selected_dialog();
  res::select_dialog(Harmonic_Page);
  res::put_option(Harmonic_List, size_option_of_code(code));
  const auto n = static_cast<int32_t>(terms.size());
  // The grid gets exactly two columns per term, so there are no spare pairs to lock as in the
  // strain grid.
  layout_pairs(Harmonic_Grid, 2 * n, Fill_Format);
  for (int32_t k = 1; k <= n; ++k) res::grid_column_title(Harmonic_Grid, 2 * k - 1, terms[k - 1]);
  res::select_dialog(sel);
}

namespace {

// Holds one opening of the page. Resource calls act on the selected dialog, so the helpers select
// the sub-page they need and many of them leave it selected; code that follows one must select its
// own page again.
struct MicrostructurePage {
  int32_t f = 0, p = 0;
  int32_t str_shown = 0;     // the option of list 1413 at opening
  bool strain_filled = false;  // grid 1385 shows the model's Str1-Str3
  // The options lists 1310 and 1255 showed at opening: a list the user left as it was keeps
  // the model's code where the code is one of those the option stands for (a strain model
  // the formulation does not list, 10 for the additional parameters, -1 for the platelets).
  int32_t strain_opened = 1, size_opened = 1;

  kv::Phase_Controls& ph() { return kv::ph(f); }

  void page(int32_t d) { res::select_dialog(d); }

  void strain_tab(int32_t k, bool on) {
    page(Strain_Page);
    res::put_tab_page_state(Strain_Tabs, k, on);
  }
  void size_tab(int32_t k, bool on) {
    page(Size_Page);
    res::put_tab_page_state(Size_Tabs, k, on);
  }
  void strain_front(int32_t k) {
    page(Strain_Page);
    res::select_tab(Strain_Tabs, k);
  }
  void size_front(int32_t k) {
    page(Size_Page);
    res::select_tab(Size_Tabs, k);
  }

  // Pair k goes to columns 2k-1 and 2k from slot first_slot + k - 1; a first slot of 21 with five
  // pairs covers slots 21 to 25.
  void fill_pairs(int32_t dialog, int32_t grid, int32_t first_slot, int32_t n) {
    page(dialog);
    for (int32_t k = 1; k <= n; ++k)
      rp::put_pair(grid, 2 * k - 1, 1, pv(f, first_slot + k - 1, p), pc(f, first_slot + k - 1, p), Fill_Format);
  }

  void open_strain() {
    const kv::Phase_Controls& c = ph();
    const int32_t str = c.Str, sm = c.Strain_Model;
    page(Strain_Page);
    res::grid_row_label(Str_Grid, 1, "Coefficients");
    res::grid_row_label(Xi_Grid, 1, "Coefficient");
    // Slots 18 to 20 hold Str1-Str3 only for these formulations. With Str 1 and a strain model,
    // for instance, the same slots hold the first quartic terms, so the grid shows fixed zeros
    // instead of them.
    strain_filled = str == 0 || str == 3 || (str == 1 && sm == 0);
    for (int32_t k = 1; k <= 3; ++k) {
      if (strain_filled) rp::put_pair(Str_Grid, 2 * k - 1, 1, pv(f, 17 + k, p), pc(f, 17 + k, p), "(f10.5)");
      else Put_Grid_Code(Str_Grid, 2 * k - 1, 1, 0.0f, "fixed", "(f10.5)");
    }
    // Slot 33 is offered only for a profile number of 7 or more together with one of these strain
    // settings. OK uses the enabled state of the grid to decide whether to read it.
    if ((sm != 0 || str == 1 || str == 3) && kv::php(f, p).Npr >= 7)
      rp::put_pair(Xi_Grid, 1, 1, pv(f, 33, p), pc(f, 33, p), Fill_Format);
    else dlg::enable(Xi_Grid, false);
    for (int32_t k = 1; k <= 3; ++k) res::put_tab_page_state(Strain_Tabs, k, false);
    res::put_option(Strain_List, 1);
    page(Axial_Page);
    res::grid_row_label(Axial_Grid, 1, "Coefficients");
    page(Extra_Page);
    res::grid_row_label(Extra_Grid, 1, "Coefficents");
    page(Quartic_Page);
    res::grid_row_label(Quartic_Grid, 1, "Coefficients");
    page(Strain_Page);
    // Str -1 shares the strain pages of Str 1. An absolute value of 2 matches no branch below, so
    // the list stays at its first option with no sub-page switched on.
    const int32_t a = std::abs(str);
    if (a == 0) {
      if (sm == 7) {
        res::put_option(Strain_List, 2);
        strain_tab(1, true);
        strain_front(1);
        page(Axial_Page);
        for (int32_t i = 1; i <= 3; ++i) res::put_cell_real(Axial_Grid, i, 1, c.Strain_Axis(i), "f8.4");
      } else if (sm >= 9) {
        res::put_option(Strain_List, 3);
        strain_tab(2, true);
        strain_front(2);
        layout_extra(false);
        fill_pairs(Extra_Page, Extra_Grid, 21, 5);
      } else {
        strain_front(1);
        page(Axial_Page);
        dlg::enable(Axial_Grid, false);
      }
    } else if (a == 1) {
      if (sm == 0) {
        res::put_option(Strain_List, 3);
        res::put_tab_page_title(Strain_Tabs, 2, "General Parameters");
        strain_tab(2, true);
        strain_front(2);
        layout_extra(true);
        fill_pairs(Extra_Page, Extra_Grid, 21, 12);
      } else {
        res::put_option(Strain_List, 4);
        strain_tab(3, true);
        strain_front(3);
        Label_Strain_Terms(sm);
        // The terms of a class start at slot 18, so n of them take slots 18 to 17 + n and overlay
        // Str1-Str3 as well as the additional parameters.
        fill_pairs(Quartic_Page, Quartic_Grid, 18, static_cast<int32_t>(strain_terms_of(sm).size()));
      }
    } else if (a == 3) {
      res::put_option(Strain_List, 3);
      res::put_tab_page_title(Strain_Tabs, 2, "General Parameters");
      strain_front(2);
      layout_extra(true);
      fill_pairs(Extra_Page, Extra_Grid, 21, 12);
    }
  }

  void open_size() {
    const kv::Phase_Controls& c = ph();
    const int32_t str = c.Str, szm = c.Size_Model;
    page(Size_Page);
    for (int32_t k = 1; k <= 4; ++k) res::put_tab_page_state(Size_Tabs, k, false);
    res::put_option(Size_List, 1);
    page(Platelet_Page);
    res::grid_row_label(Platelet_Grid, 1, "Coefficients");
    page(Rules_Size_Page);
    for (int32_t r = 1; r <= 9; ++r) res::grid_row_label(Size_Rules_Grid, r, "#" + std::to_string(r));
    page(Harmonic_Page);
    res::grid_row_label(Harmonic_Grid, 1, "Coefficients");
    page(General_Size_Page);
    res::grid_row_label(General_Size_Grid, 1, "Coefficients");
    // These three formulations use the general size terms on the fourth tab page. The test matches
    // options 3 to 5 of the model list, which run() uses when the user changes the formulation.
    const bool general = str == -1 || str == 2 || str == 3;
    if (general) size_tab(4, true);
    page(Size_Page);
    if (szm >= -9 && szm <= -2) {
      size_tab(2, true);
      res::put_option(Size_List, 3);
    } else if (szm == 1 || szm == -1) {
      size_tab(1, true);
      res::put_option(Size_List, 2);
    } else if (szm >= 15 && szm <= 22) {
      size_tab(3, true);
      res::put_option(Size_List, 4);
    }
    if (general) {
      size_front(4);
      fill_pairs(General_Size_Page, General_Size_Grid, 51, 6);
    }
    if (szm >= -9 && szm <= -2) {
      size_front(2);
      page(Rules_Size_Page);
      // The negative size model is the number of rules: -4 fills rows 1 to 4 from slots 51 to 54.
      // The harmonic and general size terms start at slot 51 too, so the model decides how these
      // slots are read.
      for (int32_t r = 1; r <= -szm; ++r) {
        for (int32_t i = 1; i <= 5; ++i) res::put_cell_integer(Size_Rules_Grid, i, r, c.Size_Cond(i, r));
        rp::put_pair(Size_Rules_Grid, 6, r, pv(f, 50 + r, p), pc(f, 50 + r, p), Fill_Format);
      }
    } else if (szm == 1 || szm == -1) {
      size_front(1);
      page(Platelet_Page);
      for (int32_t i = 1; i <= 3; ++i) res::put_cell_real(Platelet_Grid, i, 1, c.Size_Axis(i), "f14.5");
    } else if (szm >= 15 && szm <= 22) {
      size_front(3);
      Label_Size_Terms(szm);
      fill_pairs(Harmonic_Page, Harmonic_Grid, 51, static_cast<int32_t>(size_terms_of(szm).size()));
    } else {
      size_front(1);
      page(Platelet_Page);
      dlg::enable(Platelet_Grid, false);
    }
  }

  void open() {
    rp::open(Micro, "Size / Strain Information: " + phase_pattern(f, p));
    rp::codes().build();
    str_shown = str_option(ph().Str);
    // A Str without an entry shows the first option, while str_shown stays 0 as the mark that the
    // list does not represent it.
    res::put_option(Model_List, str_shown == 0 ? 1 : str_shown);
    open_strain();
    open_size();
    // Read back from the lists once both halves are filled, because the filling is what sets them.
    // OK compares against these two values to tell an untouched list from a changed one.
    strain_opened = option(Strain_Page, Strain_List);
    size_opened = option(Size_Page, Size_List);
    page(Micro);
  }

  int32_t option(int32_t dialog, int32_t list) {
    page(dialog);
    return res::get_option(list);
  }

  // The Str the list 1413 stands for: a value the list cannot show is kept while the list is
  // left at its first option.
  int32_t chosen_str() {
    const int32_t o = option(Micro, Model_List);
    if (str_shown == 0 && o == 1) return ph().Str;
    return str_of_option(o);
  }

  void strain_list_changed() {
    const int32_t o = option(Strain_Page, Strain_List);
    // Options 2, 3 and 4 belong to tab pages 1, 2 and 3. Option 1 has no page of its own, so the
    // three are switched off and the axis page is shown with its grid disabled.
    for (int32_t k = 1; k <= 3; ++k) strain_tab(k, o == k + 1);
    if (o <= 2) {
      strain_front(1);
      page(Axial_Page);
      dlg::enable(Axial_Grid, o == 2);
    } else if (o == 3) {
      strain_front(2);
      // The pairs follow the formulation chosen in list 1413.
      layout_extra(chosen_str() != 0);
      page(Extra_Page);
      dlg::enable(Extra_Grid, true);
    } else {
      strain_front(3);
      page(Quartic_Page);
      dlg::enable_all({Quartic_List, Quartic_Grid}, true);
      // Reads the class from the list in the sub-page, which is why that page was selected two
      // lines earlier.
      Label_Strain_Terms(strain_code_of_option(res::get_option(Quartic_List)));
    }
  }

  void size_list_changed() {
    const int32_t o = option(Size_Page, Size_List);
    // The fourth tab page is left out on purpose of this loop: it depends on the formulation in
    // the model list and not on the size list.
    for (int32_t k = 1; k <= 3; ++k) size_tab(k, o == k + 1);
    if (o <= 2) {
      size_front(1);
      page(Platelet_Page);
      dlg::enable(Platelet_Grid, o == 2);
    } else if (o == 3) {
      size_front(2);
      page(Rules_Size_Page);
      dlg::enable(Size_Rules_Grid, true);
    } else {
      size_front(3);
      page(Harmonic_Page);
      dlg::enable_all({Harmonic_List, Harmonic_Grid}, true);
      Label_Size_Terms(size_code_of_option(res::get_option(Harmonic_List)));
    }
  }

  // The model code of the pair a click hit: the slot of pair k of each grid.
  float code_at(int32_t grid, int32_t col, int32_t row) {
    // Column 2k of a pair grid gives k, so column 4 of grid 1385 is pair 2 and slot 19. The rules
    // grid has one pair per row and goes by the row instead.
    const int32_t k = col / 2;
    int32_t s = 0;
    switch (grid) {
      // When the grid was opened with placeholder zeros, slots 18 to 20 belong to other terms.
      // Slot 0 makes the answer code 0 rather than one of theirs.
      case Str_Grid: s = strain_filled ? 17 + k : 0; break;
      case Xi_Grid: s = 33; break;
      case Extra_Grid: s = 20 + k; break;
      case Quartic_Grid: s = 17 + k; break;
      case Size_Rules_Grid: s = row >= 1 && row <= 9 ? 50 + row : 0; break;
      case Harmonic_Grid:
      case General_Size_Grid: s = 50 + k; break;
      default: break;
    }
    return s > 0 ? pc(f, s, p) : 0.0f;
  }

  void click(const kit::Message& m, int32_t grid, int32_t step) {
    page(m.win);
    rp::click(m, grid, step, Click_Format, [&](int32_t col, int32_t row) { return code_at(grid, col, row); });
  }

  // Works only on what is in front: the strain or the size half, and within it the front sub-page.
  // The two axis pages have no branch, since vectors carry no codes.
  void all(bool refine) {
    page(Micro);
    if (res::current_tab(Micro_Tabs) == 1) {
      page(Strain_Page);
      rp::set_all(Str_Grid, refine, All_Format, 1);
      rp::set_all(Xi_Grid, refine, All_Format, 1);
      const int32_t front = res::current_tab(Strain_Tabs);
      if (front == 2) {
        page(Extra_Page);
        rp::set_all(Extra_Grid, refine, All_Format, 1, 2, false);
      } else if (front == 3) {
        page(Quartic_Page);
        rp::set_all(Quartic_Grid, refine, All_Format, 1, 2, false);
      }
    } else {
      page(Size_Page);
      const int32_t front = res::current_tab(Size_Tabs);
      if (front == 3) {
        page(Harmonic_Page);
        rp::set_all(Harmonic_Grid, refine, All_Format, 1, 2, false);
      } else if (front == 4) {
        page(General_Size_Page);
        rp::set_all(General_Size_Grid, refine, All_Format, 1, 2, false);
      } else if (front == 2) {
        page(Rules_Size_Page);
        refine_column(Size_Rules_Grid, 6, 9, refine, All_Format);
      }
    }
    page(Micro);
  }

  // Pairs 1..n of a grid from slot `first` on; false at the first cell that does not read.
  bool read_pairs(int32_t dialog, int32_t grid, int32_t first, int32_t n) {
    page(dialog);
    // Guards against a grid laid out for fewer pairs than the model expects: twelve pairs need 24
    // columns, while the short layout of grid 1398 has 10. Nothing is read in that case, whereas a
    // failure further down leaves the earlier pairs stored.
    if (2 * n > res::grid_column_count(grid)) return false;
    for (int32_t k = 1; k <= n; ++k)
      if (!rp::get_pair(grid, 2 * k - 1, 1, pv(f, first + k - 1, p), pc(f, first + k - 1, p), Fill_Format))
        return false;
    return true;
  }

  // The reading steps stop with a sub-page selected, so the main dialog is selected again before
  // the page goes on. Returning false lets ok() report and stay open in one statement.
  bool fail(const char* message) {
    rp::error(message);
    page(Micro);
    return false;
  }

  // The steps of OK in order; true when the page closes.
  bool ok() {
    kv::Phase_Controls& c = ph();
    // Taken before Str is overwritten, because the choice of strain model below depends on whether
    // the formulation has changed.
    const int32_t str_before = c.Str;
    c.Str = chosen_str();
    mark_edited();
    // Str1-Str3 pass through held copies: they are stored only for the formulations that
    // keep them in slots 18-20.
    float held_v[3], held_c[3];
    page(Strain_Page);
    for (int32_t k = 1; k <= 3; ++k) {
      held_v[k - 1] = pv(f, 17 + k, p);
      held_c[k - 1] = pc(f, 17 + k, p);
      if (!rp::get_pair(Str_Grid, 2 * k - 1, 1, held_v[k - 1], held_c[k - 1], "(f10.5)"))
        return fail("Undefine Values parameters");
    }
    if (dlg::is_enabled(Xi_Grid) && !rp::get_pair(Xi_Grid, 1, 1, pv(f, 33, p), pc(f, 33, p), Fill_Format))
      return fail("Lorentzian Strain mixing is undefined");
    const int32_t strain_option = option(Strain_Page, Strain_List);
    const int32_t sm_before = c.Strain_Model, szm_before = c.Size_Model;
    // The strain model survives only if both the strain list and Str are as before; under another
    // Str the same code could select a different set of slots.
    const bool strain_kept = strain_option == strain_opened && c.Str == str_before;
    switch (strain_option) {
      case 2: {
        c.Strain_Model = 7;
        page(Axial_Page);
        bool read = true;
        for (int32_t i = 1; i <= 3; ++i) read = rp::get_value(Axial_Grid, i, 1, c.Strain_Axis(i), "(f8.4)") && read;
        if (!read) return fail("Axial vector is undefined");
        break;
      }
      case 3:
        if (c.Str == 0) {
          // An untouched model of 10 stays 10. A change of list or formulation, or a code below 9,
          // gives 9.
          c.Strain_Model = strain_kept && sm_before >= 9 ? sm_before : 9;
          if (!read_pairs(Extra_Page, Extra_Grid, 21, 5)) return fail("Additional Strain Parameters are undefined");
        } else {
          // The general formulation of Str 3 takes any strain model code: an untouched one stays.
          c.Strain_Model = strain_kept ? sm_before : 0;
          if (!read_pairs(Extra_Page, Extra_Grid, 21, 12)) return fail("Additional Strain Parameters are undefined");
        }
        break;
      case 4: {
        // The blank entry names no class: nothing is stored for it.
        const int32_t code = strain_code_of_option(option(Quartic_Page, Quartic_List));
        // Tested before the model is assigned, so the former strain model stays in place when no
        // class is chosen.
        if (code == 0) return fail("Broadening model was not completly fill");
        c.Strain_Model = code;
        if (!read_pairs(Quartic_Page, Quartic_Grid, 18, static_cast<int32_t>(strain_terms_of(code).size())))
          return fail("Broadening model was not completly fill");
        break;
      }
      // The first option also stands for strain models the lists cannot show. Left untouched, such
      // a code is written back; otherwise the model becomes 0.
      default: c.Strain_Model = strain_kept ? sm_before : 0; break;
    }
    // Has to follow the switch, since it depends on the new strain model and on what was read
    // there. For Str 1 with a quartic class, slots 18 to 20 now hold that class's first terms, and
    // storing the held copies would overwrite them.
    if (c.Str == 0 || c.Str == 3 || (c.Str == 1 && c.Strain_Model == 0))
      for (int32_t k = 1; k <= 3; ++k) {
        pv(f, 17 + k, p) = held_v[k - 1];
        pc(f, 17 + k, p) = held_c[k - 1];
      }
    const int32_t size_option = option(Size_Page, Size_List);
    switch (size_option) {
      case 2: {
        // Both 1 and -1 are shown as platelets. An untouched list keeps -1, and choosing the entry
        // anew gives 1.
        c.Size_Model = size_option == size_opened && szm_before == -1 ? -1 : 1;
        page(Platelet_Page);
        bool read = true;
        for (int32_t i = 1; i <= 3; ++i) read = rp::get_value(Platelet_Grid, i, 1, c.Size_Axis(i), "(f14.5)") && read;
        if (!read) return fail("Platelets vector is undefined");
        break;
      }
      case 3: {
        // Complete rows from the first: the model takes their count once they are counted.
        page(Rules_Size_Page);
        int32_t complete = 0;
        for (int32_t r = 1; r <= 9; ++r) {
          int32_t n[5];
          bool row = true;
          for (int32_t i = 0; i < 5 && row; ++i) {
            n[i] = res::get_cell_integer(Size_Rules_Grid, i + 1, r);
            row = res::last_error() == res::no_error;
          }
          // Value and code are read into copies, so a row that turns out incomplete leaves its
          // rule and slot unchanged. It also ends the list, and later rows are not looked at.
          float v = pv(f, 50 + r, p), code = pc(f, 50 + r, p);
          if (row) row = rp::get_pair(Size_Rules_Grid, 6, r, v, code, Fill_Format);
          if (!row) break;
          for (int32_t i = 0; i < 5; ++i) c.Size_Cond(i + 1, r) = n[i];
          pv(f, 50 + r, p) = v;
          pc(f, 50 + r, p) = code;
          ++complete;
        }
        // One rule would be stored as -1, which is a platelet code, so at least two are needed.
        // The size model keeps its former value on this exit.
        if (complete < 2) return fail("Incorrect number of rules");
        c.Size_Model = -complete;
        break;
      }
      case 4: {
        const int32_t code = size_code_of_option(option(Harmonic_Page, Harmonic_List));
        if (code == 0) return fail("Broadening Spherical Model are undefined");
        c.Size_Model = code;
        if (!read_pairs(Harmonic_Page, Harmonic_Grid, 51, static_cast<int32_t>(size_terms_of(code).size())))
          return fail("Broadening Spherical Model are undefined");
        break;
      }
      default: c.Size_Model = size_option == size_opened ? szm_before : 0; break;
    }
    // Read after the size model's own terms. Both use slots from 51 on, so for these formulations
    // slots 51 to 56 end up with the contents of the general size page.
    if ((c.Str == -1 || c.Str == 2 || c.Str == 3) && !read_pairs(General_Size_Page, General_Size_Grid, 51, 6))
      return fail("Generalized Size Parameters undefined");
    page(Micro);
    return true;
  }

  void run() {
    open();
    run_loop(Micro, [&](const kit::Message& m) {
      // Accepts single-field changes from any dialog and then sorts them by window, because the
      // fields are spread over nested sub-pages. On a page with both a list and a grid, the list
      // must be tested first, or its change would be handled as a grid click.
      if (m.kind == kit::MsgKind::FieldChanged && m.value1 == m.value2) {
        const int32_t d = m.win, field = m.value1;
        if (d == Micro && field == Model_List) {
          const int32_t o = option(Micro, Model_List);
          // Options 3, 4 and 5 are Str 2, -1 and 3, the formulations with general size terms. The
          // size list does not affect this page.
          size_tab(4, o >= 3);
          // The additional strain parameters follow the formulation: five pairs for Str 0,
          // twelve for the others.
          if (option(Strain_Page, Strain_List) == 3) layout_extra(chosen_str() != 0);
        } else if (d == Strain_Page && field == Strain_List) {
          strain_list_changed();
        } else if (d == Strain_Page && (field == Str_Grid || field == Xi_Grid)) {
          click(m, field, 2);
        } else if (d == Extra_Page) {
          click(m, Extra_Grid, 2);
        } else if (d == Quartic_Page && field == Quartic_List) {
          Label_Strain_Terms(strain_code_of_option(option(Quartic_Page, Quartic_List)));
        } else if (d == Quartic_Page) {
          click(m, Quartic_Grid, 2);
        } else if (d == Size_Page && field == Size_List) {
          size_list_changed();
        } else if (d == Rules_Size_Page) {
          click(m, Size_Rules_Grid, 7);
        } else if (d == Harmonic_Page && field == Harmonic_List) {
          Label_Size_Terms(size_code_of_option(option(Harmonic_Page, Harmonic_List)));
        } else if (d == Harmonic_Page) {
          click(m, Harmonic_Grid, 2);
        } else if (d == General_Size_Page) {
          click(m, General_Size_Grid, 2);
        }
        // Undoes whatever sub-page the branches above left selected.
        page(Micro);
      } else if (button(m, Micro, 9)) {
        rp::help("dialog_refphapatmicrostruct.htm");
      } else if (button(m, Micro, rp::Refine_All) || button(m, Micro, rp::Fix_All)) {
        all(m.value1 == rp::Refine_All);
      } else if (button(m, Micro, 1)) {
        return ok();
      }
      return false;
    });
  }
};

}  // namespace

void Dialog_RefPhaPatMicrostruct(int32_t f, int32_t p) {
  MicrostructurePage page;
  page.f = f;
  page.p = p;
  page.run();
}

}  // namespace kedlo
