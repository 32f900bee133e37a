// nelvin's edit pages: the Input Data dialog (116) with its eight tabs, one handler a tab
// that alone knows the tab's fields, driven through five actions (init, write, read, button,
// modify), and the Edit menu's commands that open the dialog at their tab.
#include <algorithm>
#include <array>
#include <string>

#include "density_maps/nelvin_window.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_symmetry_tables.h"

namespace nelvin {

namespace res = kit::res;
using kit::FieldState;

namespace {

// The tabs in their order in the dialog (tab identifier = dialog number).
constexpr std::array<int32_t, 8> tab_order{102, 103, 104, 106, 118, 115, 109, 105};

constexpr int32_t id_tabs = 1002;
// Two tabs, 115 and 118, share the browse number, so a press is told apart only by the tab in
// front; the message loop checks the tab before it passes the press on.
constexpr int32_t change_dir = 1082, browse = 1271;

void state(int32_t field, bool on) { res::put_state(field, on ? FieldState::Enabled : FieldState::Disabled); }

// The tab shown, by its dialog number.
int32_t current_page() {
  // Selecting the frame here also changes the selected dialog for the caller, which is why each
  // tab handler starts by selecting its own. The position counts from 1, so position 4 gives
  // tab_order[3], dialog 106; a position outside 1 to 8 falls back to the first tab, 102.
  res::select_dialog(ctl::input_data);
  const int32_t pos = res::current_tab(id_tabs);
  return pos >= 1 && pos <= int32_t(tab_order.size()) ? tab_order[std::size_t(pos - 1)] : tab_order[0];
}

// Reading fields: any field that does not read (blank, not a number, out of range) marks
// the whole tab as undefined.
struct Reader {
  // Stays true once set: the error is looked at after each single read, so a later good field
  // can't hide an earlier bad one. A handler makes a fresh Reader for each read pass.
  bool bad = false;
  // The value comes back even when the read failed. Callers store it at once and look at bad only
  // after the last field, so a tab reports once however many of its fields are wrong.
  double real(int32_t field) {
    const double v = res::get_real(field);
    bad = bad || res::last_error() != res::no_error;
    return v;
  }
  int32_t integer(int32_t field) {
    const int32_t v = res::get_integer(field);
    bad = bad || res::last_error() != res::no_error;
    return v;
  }
  // The column comes before the row, as in the grid calls that fill the cells.
  double cell_real(int32_t field, int32_t col, int32_t row) {
    const double v = res::get_cell_real(field, col, row);
    bad = bad || res::last_error() != res::no_error;
    return v;
  }
};

// Handlers return nothing, so gs.err is how a failed read reaches the OK branch of
// Edit_Fourier_Page. That loop tests the mark after each tab and clears it before the user goes
// on.
void fail(const std::string& text) {
  window_ui().error_box(text);
  program().gs.err = mark_true;
}

std::string trimmed(const std::string& s) { return std::string(fio::trim_view(s)); }

// The start of a file chooser: the working directory and the separator, blank without one.
std::string chooser_start() {
  // A directory /data with separator / gives /data/; both file choosers start from this text.
  const Fourier_Gui_State& gs = program().gs;
  const std::string wd(gs.working_directory.trimmed());
  return wd.empty() ? std::string() : wd + gs.separator;
}

// The space group tab's read action releases the table, so code that walks or indexes the rows
// calls this first to load it again when needed.
void ensure_spgr_table() {
  if (!murv::spgr_info_present()) murv::set_spgr_info();
}

// The first row whose number is n; 0 for none.
int32_t row_of_number(int32_t n) {
  // Rows count from 1, which leaves 0 free to mean no match. Several rows can carry the same
  // number, one for each setting of a space group, and the lowest row wins.
  for (int i = 1; i <= murv::spgr_row_count; ++i)
    if (murv::Spgr_Info(i).number == n) return i;
  return 0;
}

// ---- 102 Data Files --------------------------------------------------------------------------
void Fourier_Page_Data_Files(char action) {
  NelvinProgram& p = program();
  res::select_dialog(102);
  switch (action) {
    case 'i':
      for (int32_t f : {1028, 1078, 1049}) res::put_text(f, "");
      res::put_check(1063, false);
      break;
    case 'w':
      res::put_text(1028, std::string(p.gs.code.trimmed()));
      res::put_check(1063, p.job.binary_box != 0);
      res::put_text(1078, std::string(p.gs.working_directory.trimmed()));
      res::put_text(1049, std::string(p.gs.listing_file.trimmed()));
      break;
    case 'r': {
      const std::string code = trimmed(res::get_text(1028));
      p.gs.code = code;
      p.gs.working_directory = trimmed(res::get_text(1078));
      p.job.binary_box = res::get_check(1063) ? 1 : 0;
      p.gs.listing_file = trimmed(res::get_text(1049));
      // Only the code is required; the working directory and the listing file may be left blank.
      if (code.empty()) fail("Some fields are undefined on Data File Dialog");
      break;
    }
    case 'b': {
      // The chooser starts from the stored directory, not from text typed in the field. Its result
      // goes only into the field; gs.working_directory takes it over in the read action, so
      // cancelling the dialog drops it.
      std::string dir(p.gs.working_directory.trimmed());
      if (res::select_directory("Working Directory", dir, false)) {
        res::select_dialog(102);
        res::put_text(1078, dir);
      }
      break;
    }
    default: break;
  }
}

// ---- 103 Cell Parameters ---------------------------------------------------------------------
void Fourier_Page_Cell(char action) {
  NelvinProgram& p = program();
  res::select_dialog(103);
  constexpr std::array<int32_t, 3> lengths{1008, 1009, 1010}, angles{1011, 1012, 1013};
  switch (action) {
    case 'i':
      for (int32_t f : lengths) res::put_text(f, "");
      for (int32_t f : angles) res::put_text(f, "");
      break;
    case 'w':
      for (std::size_t k = 0; k < 3; ++k) {
        res::put_real(lengths[k], p.job.cell_lengths[k], "(f8.4)");
        res::put_real(angles[k], p.job.cell_angles[k], "(f8.3)");
      }
      break;
    case 'r': {
      // All six fields are read before the test, so blank lengths and angles together still give a
      // single message.
      Reader r;
      for (std::size_t k = 0; k < 3; ++k) {
        p.job.cell_lengths[k] = float(r.real(lengths[k]));
        p.job.cell_angles[k] = float(r.real(angles[k]));
      }
      if (r.bad) fail("Some fields are undefined on Cell parameters");
      break;
    }
    default: break;
  }
}

// ---- 104 Space Group ------------------------------------------------------------------------
void fill_spgr_lists() {
  ensure_spgr_table();
  std::vector<std::string> hm, hall;
  // Both lists are filled in table order, so option n of either one is table row n. The write,
  // modify and read actions rely on this when they use a row as an option number and the other way
  // round; sorting or filtering one list would break them.
  for (int i = 1; i <= murv::spgr_row_count; ++i) {
    hm.push_back(std::string(murv::Spgr_Info(i).hm_symbol.trimmed()));
    hall.push_back(std::string(murv::Spgr_Info(i).hall_symbol.trimmed()));
  }
  res::put_options(1017, hm, 0);
  res::put_options(1018, hall, 0);
}

void Fourier_Page_Space_Group(char action, int32_t field = 0) {
  NelvinProgram& p = program();
  res::select_dialog(104);
  switch (action) {
    case 'i':
      fill_spgr_lists();
      res::put_radio(1021);
      state(1017, false);
      state(1018, false);
      state(1020, true);
      break;
    case 'w': {
      fill_spgr_lists();
      // A stored job holds a symbol and not a number, so the tab opens on the symbol list, with
      // the number field and the Hall list disabled.
      res::put_radio(1022);
      state(1020, false);
      state(1018, false);
      state(1017, true);
      std::string symbol(p.job.spg_symbol.trimmed());
      // Spellings that differ only in case, such as p -1 and P -1, become one text before the
      // search. The upper-case form also replaces the symbol in the job.
      std::transform(symbol.begin(), symbol.end(), symbol.begin(), [](unsigned char c) { return char(std::toupper(c)); });
      p.job.spg_symbol = symbol;
      int32_t row = 0;
      // The row == 0 condition ends the search at the first match. The length test keeps a symbol
      // of more than 12 characters from matching by its first 12 alone.
      for (int i = 1; i <= murv::spgr_row_count && row == 0; ++i)
        if (murv::Spgr_Info(i).hm_symbol == fio::FStr<12>(symbol) && symbol.size() <= 12) row = i;
      if (row == 0) {
        // The box is shown directly and not through fail: a mark left in gs.err while the tabs are
        // being filled would make the first tab read on OK count as failed.
        window_ui().error_box("Space Group undetermined");
        res::select_dialog(104);
        break;
      }
      res::put_integer(1020, murv::Spgr_Info(row).number);
      res::put_option(1017, row);
      res::put_option(1018, row);
      break;
    }
    case 'm': {
      ensure_spgr_table();
      if (field == 1017 || field == 1018) {
        // The row picked in one list is set in the other and its number shown, so the three fields
        // describe the same group. With nothing picked the row is 0, the number becomes 0 and the
        // table isn't indexed.
        const int32_t row = res::get_option(field);
        res::put_integer(1020, row > 0 ? murv::Spgr_Info(row).number : 0);
        res::put_option(field == 1017 ? 1018 : 1017, row);
      } else if (field == 1020) {
        // A number with several settings selects its first row in both lists; an unknown number
        // gives row 0.
        const int32_t row = row_of_number(res::get_integer(1020));
        res::put_option(1017, row);
        res::put_option(1018, row);
      } else if (field == 1021 || field == 1022 || field == 1023) {
        // The group is asked through its first button and answers with the number of the button
        // chosen, so exactly one of the three entry fields is enabled for a choice of 1021, 1022
        // or 1023.
        const int32_t radio = res::get_radio(1021);
        state(1020, radio == 1021);
        state(1017, radio == 1022);
        state(1018, radio == 1023);
      }
      break;
    }
    case 'r': {
      ensure_spgr_table();
      p.job.spg_symbol = "";
      Reader r;
      std::string symbol;
      if (res::get_radio(1021) == 1021) {
        const int32_t row = row_of_number(r.integer(1020));
        if (row > 0) symbol = std::string(murv::Spgr_Info(row).hm_symbol.trimmed());
      } else {
        // This branch serves both list choices. Reading 1017 is enough when the user picked in the
        // Hall list, because the modify action has set the same row there.
        const int32_t row = res::get_option(1017);
        if (row > 0) symbol = std::string(murv::Spgr_Info(row).hm_symbol.trimmed());
      }
      p.job.spg_symbol = symbol;
      // The symbol has been copied out of the table by now, so the rows can go. If the dialog
      // stays open after a failed read, the next action loads them again.
      murv::remove_spgr_info();
      // The second test catches what the Reader can't: 999 reads as a valid integer, but no row
      // has that number, so the symbol stays empty.
      if (r.bad || symbol.empty()) fail("The SpaceGroup Information is undefined");
      break;
    }
    default: break;
  }
}

// ---- 105 Output Information -------------------------------------------------------------------
void Fourier_Page_Listing(char action, int32_t field = 0) {
  NelvinProgram& p = program();
  res::select_dialog(105);
  constexpr std::array<int32_t, 3> limits{1119, 1122, 1126};
  auto limits_on = [&](bool on) {
    for (int32_t f : limits) state(f, on);
  };
  switch (action) {
    case 'i': limits_on(false); break;
    case 'w': {
      // The option is a sum: 1 for box 1064 and 2 for box 1118, so 3 ticks both and 0 neither. The
      // read action builds it the same way.
      const int32_t o = p.job.listing_option;
      res::put_check(1064, o == 1 || o == 3);
      res::put_check(1118, o == 2 || o == 3);
      limits_on(o == 2 || o == 3);
      if (o == 2 || o == 3)
        for (std::size_t k = 0; k < 3; ++k) res::put_real(limits[k], p.job.distances[k], "(f8.3)");
      break;
    }
    case 'm':
      if (field == 1118) limits_on(res::get_check(1118));
      break;
    case 'r': {
      // The limits are read only with this box ticked. Otherwise they are disabled and may be
      // blank, which would fail the tab for values nobody asked for; the job then keeps its
      // earlier distances.
      const bool geometry = res::get_check(1118);
      p.job.listing_option = (res::get_check(1064) ? 1 : 0) + (geometry ? 2 : 0);
      Reader r;
      if (geometry)
        for (std::size_t k = 0; k < 3; ++k) p.job.distances[k] = float(r.real(limits[k]));
      if (r.bad) fail("Some fields are undefined on List Information");
      break;
    }
    default: break;
  }
}

// ---- 106 Fourier Calculations -----------------------------------------------------------------
void Fourier_Page_Synthesis(char action, int32_t field = 0) {
  NelvinProgram& p = program();
  res::select_dialog(106);
  constexpr std::array<int32_t, 3> spins{1025, 1026, 1027};
  auto spins_on = [&](bool on) {
    for (int32_t f : spins) state(f, on);
  };
  switch (action) {
    case 'i':
      res::put_option(1016, 1);
      res::put_radio(1019);
      spins_on(false);
      break;
    case 'w': {
      // A stored value outside 0 to 6 is shown as the nearest end, so 9 appears as 6, and OK then
      // stores the value shown.
      res::put_option(1016, std::clamp(p.job.synthesis, 0, 6));
      res::put_real(1014, p.job.f000);
      res::put_real(1015, p.job.scale);
      const auto& g = p.job.grid;
      // One zero is enough to make the grid automatic: {64, 64, 0} selects button 1019 and leaves
      // the three counts unfilled and disabled.
      const bool automatic = g[0] == 0 || g[1] == 0 || g[2] == 0;
      res::put_radio(automatic ? 1019 : 1024);
      spins_on(!automatic);
      if (!automatic)
        for (std::size_t k = 0; k < 3; ++k) res::put_integer(spins[k], g[k]);
      break;
    }
    case 'm':
      if (field == 1019 || field == 1024) spins_on(res::get_radio(1019) == 1024);
      break;
    case 'r': {
      // Three zeros stand for the automatic grid, matching the test in the write action. They stay
      // unless button 1024 is chosen, and only then are the counts read.
      p.job.grid = {0, 0, 0};
      p.job.synthesis = res::get_option(1016);
      Reader r;
      p.job.f000 = float(r.real(1014));
      p.job.scale = float(r.real(1015));
      if (res::get_radio(1019) == 1024)
        for (std::size_t k = 0; k < 3; ++k) p.job.grid[k] = r.integer(spins[k]);
      if (r.bad) fail("Some fields on Fourier FFT are undefined");
      break;
    }
    default: break;
  }
}

// ---- 109 Search Peaks ---------------------------------------------------------------------------
void Fourier_Page_Peaks(char action, int32_t field = 0) {
  NelvinProgram& p = program();
  res::select_dialog(109);
  switch (action) {
    case 'i': state(1030, false); break;
    case 'w':
      // Zero peaks means the search is off; there is no separate flag in the job.
      if (p.job.peaks == 0) {
        res::put_check(1031, false);
        state(1030, false);
      } else {
        res::put_check(1031, true);
        state(1030, true);
        res::put_integer(1030, p.job.peaks);
        // For code abc the field shows abc.pks. The name is for display: the read action takes
        // only the box and the count.
        res::put_text(1123, std::string(p.gs.code.trimmed()) + ".pks");
      }
      break;
    case 'm':
      if (field != 1031) break;
      if (res::get_check(1031)) {
        state(1030, true);
        res::put_text(1123, "codefil.pks");
      } else {
        state(1030, false);
        res::put_text(1123, "");
      }
      break;
    case 'r': {
      // Clearing first lets an unticked box store 0, and field 1030 is then not read, so a blank
      // count does no harm.
      p.job.peaks = 0;
      Reader r;
      if (res::get_check(1031)) p.job.peaks = r.integer(1030);
      if (r.bad) fail("Some fields are undefined on Peaks Dialog");
      break;
    }
    default: break;
  }
}

// ---- 115 Reflections ------------------------------------------------------------------------------
constexpr std::array<int32_t, 9> column_spins{1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137};
constexpr std::array<int32_t, 3> reflection_limits{1077, 1149, 1150};

void reflection_fields(bool on) {
  for (int32_t f : column_spins) state(f, on);
  for (int32_t f : reflection_limits) state(f, on);
}

void Fourier_Page_Reflections(char action) {
  NelvinProgram& p = program();
  res::select_dialog(115);
  switch (action) {
    // In a new job the columns and limits stay disabled until the browse button has delivered a
    // file.
    case 'i': reflection_fields(false); break;
    case 'w':
      res::put_text(1050, std::string(p.job.reflection_file.trimmed()));
      res::put_real(1077, p.job.smin, "(f8.3)");
      res::put_real(1149, p.job.smax, "(f8.3)");
      res::put_real(1150, p.job.sigma_cut, "(f8.3)");
      // The position in column_spins decides which column a field holds, not its number:
      // columns[6] belongs to field 1131. The read action walks the same array, so a change of
      // order moves both directions together but changes what each field means to the job.
      for (std::size_t k = 0; k < 9; ++k) res::put_integer(column_spins[k], p.job.columns[k]);
      break;
    case 'r': {
      const std::string file = trimmed(res::get_text(1050));
      p.job.reflection_file = file;
      // Without a file the rest of the tab isn't read, so the user gets one message and the job
      // keeps its earlier limits and columns.
      if (file.empty()) {
        fail("You need select a reflection file");
        break;
      }
      Reader r;
      p.job.smin = float(r.real(1077));
      p.job.smax = float(r.real(1149));
      p.job.sigma_cut = float(r.real(1150));
      for (std::size_t k = 0; k < 9; ++k) p.job.columns[k] = r.integer(column_spins[k]);
      if (r.bad) fail("Some fields are undefined on Reflections Information");
      break;
    }
    case 'b': {
      const auto name = window_ui().select_file("Fourier Reflections File|*.fou|", "Load Reflections File", 10,
                                                chooser_start());
      // The tab is selected again after the chooser so that the text and the enabling go to this
      // dialog's fields. A cancelled chooser gives no name and changes nothing.
      res::select_dialog(115);
      if (name) {
        res::put_text(1050, *name);
        reflection_fields(true);
      }
      break;
    }
    default: break;
  }
}

// ---- 118 Atoms List ---------------------------------------------------------------------------------
void atom_rows(int32_t count) {
  // A zero count only disables the grid; its rows and their contents are left alone.
  if (count == 0) {
    state(1007, false);
    return;
  }
  state(1007, true);
  // The grid has at least three rows. A count of 2 gives rows 1 and 2 open for entry and row 3
  // read-only; a count of 5 gives five open rows.
  const int32_t rows = std::max(count, 3);
  res::grid_rows(1007, rows);
  for (int32_t r = 1; r <= rows; ++r) {
    // The number in the label stops at 999, so row 1000 also reads Atom 999. Cells are addressed
    // by row, so the label has no effect on the data.
    if (r <= count) res::grid_row_label(1007, r, "Atom " + std::to_string(std::min(r, 999)));
    for (int32_t c = 1; c <= 6; ++c)
      res::put_cell_state(1007, c, r, r <= count ? FieldState::Enabled : FieldState::ReadOnly);
  }
}

void Fourier_Page_Atoms(char action, int32_t field = 0) {
  NelvinProgram& p = program();
  res::select_dialog(118);
  switch (action) {
    case 'i':
      for (int32_t f : {1006, browse, 1268, 1007}) state(f, false);
      break;
    case 'w': {
      // The order of the tests picks the button: no atoms gives 1003 even if a file name is
      // stored, atoms with a file name give 1004, and only atoms without one are listed in the
      // grid.
      const int32_t n = p.job.atoms.natoms;
      if (n <= 0) {
        res::put_radio(1003);
        for (int32_t f : {1006, browse, 1268, 1007}) state(f, false);
      } else if (!p.job.atoms_file.trimmed().empty()) {
        res::put_radio(1004);
        res::put_text(1006, std::string(p.job.atoms_file.trimmed()));
        state(1268, false);
        state(1007, false);
      } else {
        res::put_radio(1005);
        state(1006, false);
        state(browse, false);
        state(1268, true);
        res::put_integer(1268, n);
        // The rows must exist and have their state before the cells are filled. Columns are 1 for
        // the label, 2 to 4 for the coordinates, 5 for occ and 6 for biso; the read action uses
        // the same layout.
        atom_rows(n);
        for (int32_t i = 1; i <= n; ++i) {
          const murv::Atom_Site& a = p.job.atoms.atom(i);
          res::put_cell_text(1007, 1, i, std::string(a.label.trimmed()));
          for (int32_t c = 0; c < 3; ++c) res::put_cell_real(1007, c + 2, i, a.x[std::size_t(c)], "(f8.4)");
          res::put_cell_real(1007, 5, i, a.occ, "(f8.4)");
          res::put_cell_real(1007, 6, i, a.biso, "(f8.4)");
        }
      }
      break;
    }
    case 'm':
      switch (field) {
        case 1003:
          for (int32_t f : {1006, browse, 1268, 1007}) state(f, false);
          break;
        case 1004:
          state(1006, true);
          state(browse, true);
          state(1268, false);
          state(1007, false);
          break;
        case 1005:
          state(1006, false);
          state(browse, false);
          state(1268, true);
          // With a count of 0 the grid stays disabled until a count is entered, which then comes
          // in as a change of field 1268.
          state(1007, res::get_integer(1268) != 0);
          break;
        case 1268: atom_rows(res::get_integer(1268)); break;
        default: break;
      }
      break;
    case 'r': {
      const int32_t radio = res::get_radio(1003);
      if (radio == 1003) break;
      if (radio == 1004) {
        const std::string file = trimmed(res::get_text(1006));
        p.job.atoms_file = file;
        if (file.empty()) fail("Some fields on Atoms informations are undefined");
        break;
      }
      Reader r;
      const int32_t n = r.integer(1268);
      // The count sizes the list and bounds the loops below, so a count that doesn't read ends the
      // action before anything is allocated.
      if (r.bad) {
        fail("Some fields on Atoms informations are undefined");
        break;
      }
      if (n <= 0) {
        murv::Free_Atom_List(p.job.atoms);
        break;
      }
      // Atoms already there keep their other fields; new ones start cleared.
      murv::Atom_Site_List list;
      // The new list is built beside the old one because the old atoms are copied from it. Going
      // from 5 atoms to 3 copies three; going from 3 to 5 copies three and leaves two as
      // allocated, to be filled from the grid.
      murv::Alloc_Atom_List(n, list);
      for (int32_t i = 1; i <= std::min(n, p.job.atoms.natoms); ++i)
        list.atom(i) = p.job.atoms.atom(i);
      for (int32_t i = 1; i <= n; ++i) {
        murv::Atom_Site& a = list.atom(i);
        // Labels are read past the Reader, so a blank label doesn't make the tab undefined, while
        // a blank number in columns 2 to 6 does.
        a.label = trimmed(res::get_cell_text(1007, 1, i));
        for (int32_t c = 0; c < 3; ++c) a.x[std::size_t(c)] = float(r.cell_real(1007, c + 2, i));
        a.occ = float(r.cell_real(1007, 5, i));
        a.biso = float(r.cell_real(1007, 6, i));
      }
      p.job.atoms = std::move(list);
      if (r.bad) fail("Some fields on Atoms informations are undefined");
      break;
    }
    case 'b': {
      const auto name =
          window_ui().select_file("Fourier Atoms File|*.atm|", "Load Atoms File", 10, chooser_start());
      res::select_dialog(118);
      if (name) res::put_text(1006, *name);
      break;
    }
    default: break;
  }
}

// One tab's handler by its dialog number; only the first letter of the action counts.
void fourier_page(int32_t page, std::string_view action, int32_t field = 0) {
  // So "write" and "Write" both arrive as 'w', and an empty action becomes a blank that no handler
  // has a case for. The cast matters because std::tolower is undefined for negative char values.
  const char a = action.empty() ? ' ' : char(std::tolower(static_cast<unsigned char>(action[0])));
  switch (page) {
    case 102: Fourier_Page_Data_Files(a); break;
    case 103: Fourier_Page_Cell(a); break;
    case 104: Fourier_Page_Space_Group(a, field); break;
    case 105: Fourier_Page_Listing(a, field); break;
    case 106: Fourier_Page_Synthesis(a, field); break;
    case 109: Fourier_Page_Peaks(a, field); break;
    case 115: Fourier_Page_Reflections(a); break;
    case 118: Fourier_Page_Atoms(a, field); break;
    default: break;
  }
}

}  // namespace

// Returns a reference, so a caller can install or clear the function by assignment. The message
// loop calls it after each message that doesn't end the dialog, with the frame selected, and skips
// it when it is empty.
std::function<void(const kit::Message&)>& page_probe() {
  static std::function<void(const kit::Message&)> probe;
  return probe;
}

// Without a page the tabs start blank; with one they are filled from the job. A positive page also
// brings that tab to the front, while -1 fills the tabs and leaves the choice of tab alone. The
// result comes back through gs.cancel and gs.modified, and gs.cancel is only ever set here, so the
// caller clears it beforehand.
void Edit_Fourier_Page(std::optional<int32_t> page) {
  NelvinProgram& p = program();
  // A cancelled dialog keeps the mark of earlier edits, so that leaving still asks about them.
  const int32_t modified_before = p.gs.modified;
  if (page) p.gs.modified = 0;
  res::load_dialog(ctl::input_data);
  // All eight tabs are prepared even when the user wants one, because OK reads all eight back; a
  // tab left out here would be read with whatever its fields happen to hold.
  for (int32_t t : tab_order) fourier_page(t, page ? "write" : "init");
  res::select_dialog(ctl::input_data);
  if (page) res::put_text(ctl::title_field, std::string(p.job.title.trimmed()));
  if (page && *page > 0) {
    const auto it = std::find(tab_order.begin(), tab_order.end(), *page);
    // Tabs count from 1 while the array counts from 0: page 104 is at index 2 and becomes tab 3.
    if (it != tab_order.end()) res::select_tab(id_tabs, int32_t(it - tab_order.begin()) + 1);
  }
  res::show_dialog(res::Show::Modal);
  // Switched on only after the tabs are filled, and off again before the dialog is unloaded.
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  bool ok = false;
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::PushButton) {
      const int32_t tab = current_page();
      if (m.value1 == change_dir && tab == 102) {
        fourier_page(102, "button");
      } else if (m.value1 == browse && (tab == 118 || tab == 115)) {
        fourier_page(tab, "button");
      } else if (m.value1 == kit::id_cancel) {
        break;
      } else if (m.value1 == kit::id_ok) {
        res::select_dialog(ctl::input_data);
        p.job.title = res::get_text(ctl::title_field);
        bool failed = false;
        // Reading stops at the first tab that fails, so the user deals with one message at a time.
        // The dialog closes as accepted only when all eight have read.
        for (int32_t t : tab_order) {
          fourier_page(t, "read");
          if (is_set(p.gs.err)) {
            failed = true;
            break;
          }
        }
        if (!failed) {
          ok = true;
          break;
        }
        // The tab has shown its message; the dialog stays with the user's entries.
        p.gs.err = 0;
      }
    } else if (m.kind == kit::MsgKind::FieldChanged) {
      // The field left has taken its new text; a click on a box, a radio button or a list
      // changes the field entered.
      const int32_t tab = current_page();
      // The cell tab has no fields that depend on one another, so it has nothing to update.
      if (tab != 103) {
        fourier_page(tab, "modify", m.value1);
        // When both values name the same field, the comparison keeps it from being handled twice.
        if (m.value2 != m.value1) fourier_page(tab, "modify", m.value2);
      }
    } else if (m.kind == kit::MsgKind::CloseRequest && m.win == ctl::input_data) {
      // The close box cancels, as the Cancel button does.
      break;
    }
    // The handlers leave their own tab selected, so the frame is selected again before the probe
    // runs and the next message is awaited.
    res::select_dialog(ctl::input_data);
    if (page_probe()) page_probe()(m);
  }
  res::enable_messages(kit::MsgKind::FieldChanged, false);
  res::select_dialog(ctl::input_data);
  if (ok) {
    // Without a page the mark isn't touched on OK; setting it is then up to the caller.
    if (page) p.gs.modified = mark_true;
  } else {
    p.gs.cancel = mark_true;
    p.gs.modified = modified_before;
  }
  res::unload_dialog();
}

void Edit_Fourier_Page_Command(int32_t command) {
  NelvinProgram& p = program();
  struct Page {
    int32_t command, page;
  };
  // The title belongs to the frame and not to a tab, so its command maps to -1. A command missing
  // from the table ends up with -1 too.
  static constexpr Page pages[] = {{cmd::title, -1},        {cmd::data_files, 102}, {cmd::cell, 103},
                                   {cmd::space_group, 104}, {cmd::synthesis, 106},  {cmd::reflections, 115},
                                   {cmd::peaks, 109},       {cmd::listing, 105},    {cmd::atoms, 118}};
  int32_t page = -1;
  for (const Page& pg : pages)
    if (pg.command == command) page = pg.page;
  p.gs.cancel = 0;
  Edit_Fourier_Page(page);
  // Both marks are needed: gs.cancel tells that this dialog was left without OK, while gs.modified
  // may still be set from an earlier edit that the cancel restored.
  if (is_set(p.gs.cancel) || !is_set(p.gs.modified)) return;
  // A change of title alone leaves the plot command as it was; an accepted edit through the other
  // commands disables it.
  if (command != cmd::title) window_ui().menu_state(cmd::plot, false);
  for (int32_t c : {cmd::orvast, cmd::save, cmd::print}) window_ui().menu_state(c, true);
}

}  // namespace nelvin
