// The loading dispatcher and its companions.
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/records/menu_state.h"
#include "kit/front_items/front_items.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;

namespace {

const char* const incompatible_extension = "Extension and data file format not compatible";

// The box of a file that does not open, with the reason of the failed open itself ("No such
// file or directory", "is a folder", "Too many open files").
std::string opening_error(const std::string& name) {
  return with_unit1_failure("! ERROR OPENING THE " + name + " FILE !");
}

// i with one digit below 10, two from 10 to 99 (and as many as it needs beyond).
std::string number_text(int32_t i) { return std::to_string(i); }

// The file's name without its directory; sets fichier_reduit and data_directory.
std::string reduced_name(const fio::PathText& name) {
  Tavimore_params& p = tavimore_params();
  get_name_directory(name.view(), p.fichier_reduit, p.data_directory);
  return p.fichier_reduit.trim();
}

// The extension after the last "." of the file's own name, in lower case; none without a dot.
std::string extension_of(std::string_view name) {
  const std::string whole = fio::trim(name);
  const std::size_t dot = whole.rfind('.');
  if (dot == std::string::npos) return {};
  const std::string ext = whole.substr(dot + 1);
  if (ext.find('/') != std::string::npos || ext.find('\\') != std::string::npos) return {};
  return macros_l_case(ext);
}

// Clears the eight extension flags and sets the one of the name's extension; false for an
// extension none of them names (a name without one is accepted with all flags clear).
bool extension_test(std::string_view name) {
  Tavimore_params& p = tavimore_params();
  p.PAN_file = {};
  p.RIGAKU_file = {};
  p.BAXS_file = {};
  const std::string ext = extension_of(name);
  if (ext.empty()) return true;
  const std::pair<const char*, bool*> known[] = {
      {"udf", &p.PAN_file.UDF}, {"csv", &p.PAN_file.CSV},     {"jcp", &p.PAN_file.JCP},
      {"xrdml", &p.PAN_file.XRDML}, {"txt", &p.RIGAKU_file.TXT}, {"asc", &p.RIGAKU_file.ASC},
      {"uxd", &p.BAXS_file.UXD}, {"dql", &p.BAXS_file.DQL}};
  for (const auto& [e, flag] : known)
    if (ext == e) {
      *flag = true;
      return true;
    }
  return false;
}

// The store rebuilt with the loader's own limits (formats 52 and 53): the file's name and
// format number and the command-line flag survive the rebuild.
void redimension(int32_t courbes, int32_t points) {
  Tavimore_params& p = tavimore_params();
  const fio::PathText name = p.current_file_name;
  const int32_t format = p.Num_file_format;
  const bool command_line = p.run_Tavimore_by_command_line;
  deallocate_arrays();
  p.MaxCourbes = courbes;
  p.MaxPoints = points;
  allocate_arrays();
  allocate_tmp_arrays();  // the saved copy of the load is MaxPoints long
  read_tavimore_set(0);
  definition_couleurs();
  init_param();
  p.current_file_name = name;
  p.Num_file_format = format;
  p.run_Tavimore_by_command_line = command_line;
  p.Lecture_ok = true;
}

void store_full_refusal() {
  Tavimore_params& p = tavimore_params();
  const std::string text = "!! Max_Patterns = " + std::to_string(p.MaxCourbes) + " in Tavimore.set !!";
  p.info_box = it::message_box(text, "Tavimore Warning!");
  if (p.log_file) {
    write_log_file(" => WARNING: " + text);
    write_log_file(" ");
  }
  p.format_correct = false;
  p.Lecture_ok = false;
}

// The slot counters before the load, and how the load changed them, so that a failed load
// gives back exactly what it took.
struct Claim {
  bool claimed = false;  // the dispatcher added the slot itself
  int32_t npat = 0, nb = 0;
};

void give_back(const Claim& c, int32_t format, int32_t counters) {
  Tavimore_params& p = tavimore_params();
  if (format == 51) {
    // The store was emptied before the reader ran: nothing of it is left to give back to.
    p.Npat = p.nb_pattern_to_plot = 0;
  } else if (format == 53 || format == 52) {
    p.Npat -= counters;
    p.nb_pattern_to_plot -= counters;
  } else if (c.claimed) {
    p.Npat = c.npat;
    p.nb_pattern_to_plot = c.nb;
  } else {
    p.Npat -= 1;
    p.nb_pattern_to_plot -= 1;
  }
  p.Npat = std::max(p.Npat, 0);
  p.nb_pattern_to_plot = std::max(p.nb_pattern_to_plot, 0);
}

bool run_instrument_reader(int32_t format, int32_t& counters);

// Runs the reader of the format; false when no reader ran. counters: the slots that
// formats 52 and 53 report.
bool run_reader(int32_t format, int32_t& counters) {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  auto single = [&](void (*reader)()) {
    reader();
    p.file_type.PELVORA = true;
    p.sigma(k) = true;
  };
  switch (format) {
    case 1:
      lecture_fichier_format1();
      p.file_type.PELVORA = true;
      p.sigma(p.Npat) = !p.file_type.multicolonnes;
      return true;
    case 2: single(lecture_fichier_instrm0); return true;
    case 3: single(lecture_fichier_instrm1); return true;
    case 4: single(lecture_fichier_instrm3); return true;
    case 5: single(lecture_fichier_instrm4); return true;
    case 6: single(lecture_fichier_instrm5); return true;
    case 7: single(lecture_fichier_instrm6); return true;
    case 8: single(lecture_fichier_instrm8); return true;
    case 10: single(lecture_fichier_instrm11); return true;
    case 9:
      if (p.BAXS_file.UXD) {
        p.file_type.UXD = true;
        data_socabim("single");
      } else if (p.BAXS_file.DQL) {
        p.file_type.DQL = true;
        data_baxs_dql();
      } else {
        return false;
      }
      p.file_type.PELVORA = true;
      p.sigma(p.Npat) = true;
      return true;
    case 11:
      // The reader sets the peak-fitting flag by the kind of the data (cleared for time of
      // flight) and the deviation flags of each bank.
      read_gsas();
      for (int32_t i = k; i <= p.Npat; ++i) p.sigma(i) = true;
      return true;
    case 12:
      data_cpi();
      p.file_type.PELVORA = true;
      p.sigma(k) = true;
      return true;
    case 13: {
      const bool has_extension = !extension_of(p.current_file_name.view()).empty();
      if (p.PAN_file.UDF) data_panalytical_udf();
      else if (p.PAN_file.JCP) data_panalytical_jcp();
      else if (p.PAN_file.CSV) data_panalytical_csv();
      else if (p.PAN_file.XRDML) {
        data_panalytical_xrdml();
        if (p.XRDML_line.allocated()) p.XRDML_line.deallocate();
        if (p.XRDML_intensities_line.allocated()) p.XRDML_intensities_line.deallocate();
      } else if (!has_extension) {
        data_old_philips();
      } else {
        return false;
      }
      p.file_type.PELVORA = true;
      p.sigma(p.Npat) = true;
      return true;
    }
    case 14:
      if (!p.sigma_arrays) {
        p.sigma_arrays = true;
        for (auto* a : {&p.sigma, &p.raw_sigma})
          if (a->allocated()) a->deallocate();
        if (p.sigY.allocated()) p.sigY.deallocate();
        p.sigY.allocate_extents({p.MaxPoints, p.MaxCourbes});
        p.sigma.allocate_extents({p.MaxCourbes});
        p.raw_sigma.allocate_extents({p.MaxCourbes});
      }
      lecture_fichier_instrm14();
      p.file_type.INSTRM14 = true;
      p.file_type.PELVORA = true;
      return true;
    case 15:
      if (p.RIGAKU_file.TXT) data_rigaku_txt();
      else if (p.RIGAKU_file.ASC) data_rigaku_asc();
      else return false;
      p.file_type.PELVORA = true;
      p.sigma(k) = true;
      return true;
    case 16:
      lecture_fichier_format1();
      p.file_type.PELVORA = false;
      p.sigma(p.Npat) = true;
      return true;
    default:
      return run_instrument_reader(format, counters);
  }
}

// The readers of the multi-detector and laboratory formats (51-57), as run_reader.
bool run_instrument_reader(int32_t format, int32_t& counters) {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  switch (format) {
    case 51:
      reinitialisation();
      data_esrf_multi_analysers();
      p.file_type.ESRF_multi_anal = true;
      p.file_type.PELVORA = false;
      p.nb_pattern_to_plot = p.Npat;
      for (int32_t i = 1; i <= p.Npat; ++i) p.sigma(i) = false;
      return true;
    case 52:
    case 53: {
      const bool mpd = format == 53;
      if (p.MaxCourbes < (mpd ? 70 : 50)) redimension(mpd ? 75 : 80, mpd ? 2500 : 5000);
      if (mpd) {
        read_mpd();
        counters = 70;
        p.file_type.MPD = true;
      } else {
        counters = 50;
        read_3t2(counters);
        p.file_type.D3T2 = true;
      }
      counters = std::clamp(counters, 0, p.MaxCourbes);
      p.file_type.PELVORA = false;
      p.Npat = p.nb_pattern_to_plot = counters;
      for (int32_t i = 1; i <= counters; ++i) p.sigma(i) = false;
      return true;
    }
    case 54:
      data_g41_g61();
      p.file_type.PELVORA = true;
      p.sigma(k) = true;
      return true;
    case 55:
      read_6t1();
      p.file_type.PELVORA = true;
      p.sigma(k) = true;
      return true;
    case 56:
      p.file_type.UXD = true;
      data_socabim("multi");
      p.file_type.PELVORA = true;
      if (p.Npat >= 1) p.sigma(p.Npat) = true;
      return true;
    case 57:
      read_6t2();
      p.file_type.D6t2 = true;
      p.change_legende = true;
      p.data_single_crystal = true;
      p.file_type.PELVORA = true;
      if (p.Npat >= 1) p.sigma(p.Npat) = true;
      return true;
    default:
      return false;
  }
}

// The refinement program's instrument code of the slot, for the formats that have one.
void set_kv_format(int32_t format) {
  Tavimore_params& p = tavimore_params();
  static const std::pair<int32_t, int32_t> codes[] = {{2, 0}, {3, 1}, {4, 3}, {5, 4}, {6, 5}, {7, 6},
                                                      {8, 8}, {10, 11}, {11, 12}, {13, 13}, {56, 9}};
  if (p.Npat < 1) return;
  for (const auto& [f, code] : codes)
    if (f == format) p.KV_format(p.Npat) = code;
  if (format == 9 && p.BAXS_file.UXD) p.KV_format(p.Npat) = 9;
}

void give_titles(int32_t format, int32_t first, int32_t counters) {
  Tavimore_params& p = tavimore_params();
  auto title = [&](int32_t i, const std::string& t) { p.data_file(i).title = t; };
  if (format == 52 || format == 53) {
    for (int32_t i = 1; i <= counters; ++i) title(i, "counter_" + number_text(i));
  } else if (p.file_type.ESRF_multi_anal) {
    for (int32_t i = 1; i <= p.Npat; ++i) title(i, "analyser_" + number_text(i));
  } else if (format == 11) {
    // The slot of the last bank: its reader's label becomes "BANK_" and the slot; without a
    // label, the file's name. Earlier banks without a label of their own get the name too.
    const std::string name = reduced_name(p.current_file_name);
    for (int32_t i = first; i < p.Npat; ++i)
      if (p.data_file(i).title.blank()) title(i, name);
    if (p.data_file(p.Npat).title.blank()) title(p.Npat, name);
    else if (p.Npat < 100) title(p.Npat, "BANK_" + number_text(p.Npat));
  } else if (format == 13 && p.file_type.Old_Philips_multi) {
    for (int32_t i = 1; i <= p.Npat; ++i) title(i, "scan_#" + number_text(i));
  } else if (format == 14) {
    for (int32_t i = first; i <= p.Npat; ++i) title(i, "BANK_" + number_text(i - first + 1));
  } else if (p.file_type.multicolonnes) {
    for (int32_t i = 1; i <= p.Npat; ++i) title(i, "column " + fio::edit_i(i + 1, 2));
    if (p.Npat <= 80) {
      p.nb_item = 2 * (p.Npat + (p.sup ? 1 : 0)) + 2;
      dialog_box_select_files();
    }
  } else if (format == 56 && p.file_type.UXD) {
    for (int32_t i = 1; i <= p.Npat; ++i) title(i, "scan_#" + number_text(i));
  } else if (!p.file_type.D6t2) {
    title(p.Npat, reduced_name(p.current_file_name));
  }
}

// The saved copy of the slot just loaded, for get_data_file_features.
void keep_saved_copy() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  const int32_t n = std::clamp(p.nombre_de_points(k), 0, p.tmp_X.extent(1));
  for (int32_t i = 1; i <= n; ++i) {
    p.tmp_X(i) = p.X(i, k);
    p.tmp_Y(i) = p.Y(i, k);
    p.tmp_sigY(i) = p.sigY(i, 1);
  }
  p.tmp_npts = n;
  p.tmp_data_2theta = p.data_2theta;
  p.tmp_data_tof = p.data_tof;
  p.tmp_legende_principale = p.legend_main.text;
  if (p.num_file_on_screen != 0) {
    p.tmp_file_format = p.data_file(p.num_file_on_screen).format;
    p.tmp_file_name = p.data_file(p.num_file_on_screen).name;
  }
  p.tmp_fichier_reduit = p.fichier_reduit.trim();
}

// Opens the file on unit 1 and claims the slot it is read into; false after the refusal.
// A full store refuses the load before anything is claimed, whoever calls.
bool open_and_claim(const std::string& name, Claim& claim) {
  Tavimore_params& p = tavimore_params();
  close_unit1();
  if (!open_unit1(name)) {
    p.info_text = opening_error(name);
    p.info_box = it::message_box(p.info_text.trim(), "Tavimore message:");
    p.Lecture_ok = false;
    return false;
  }
  if (!p.fichier_tampon) {
    claim.claimed = !p.file_type.multi_scans || p.Npat < 1;
    const int32_t slot = claim.claimed ? p.Npat + 1 : p.Npat;
    if (slot > p.MaxCourbes) {
      close_unit1();
      store_full_refusal();
      return false;
    }
    if (claim.claimed) {
      ++p.Npat;
      ++p.nb_pattern_to_plot;
    }
    if (p.nb_pattern_to_plot == 1 && !p.file_type.D6t2) p.num_file_on_screen = 1;
    p.sup_file = p.Npat + 2 != p.MaxCourbes;
  } else if (p.Npat < 1 || p.Npat > p.MaxCourbes) {
    close_unit1();
    store_full_refusal();
    return false;
  }
  return true;
}

}  // namespace

// ---- the dispatcher ---------------------------------------------------------------------

// A pattern whose abscissa no plot can place (NaN, an infinity, or beyond single precision:
// 1e40 reads as an infinity) is refused in a box naming the file and the point; an ordinate
// that is not a number stays an undefined value, which the drawing leaves out.
void refuse_undrawable_abscissae(const std::string& name, int32_t from) {
  Tavimore_params& p = tavimore_params();
  const int32_t last = std::min({p.Npat, p.nombre_de_points.ubound(1), p.X.ubound(2)});
  for (int32_t s = std::max(1, from); s <= last; ++s)
    for (int32_t i = 1; i <= std::min(p.nombre_de_points(s), p.X.ubound(1)); ++i)
      if (!std::isfinite(p.X(i, s))) {
        p.info_box = it::message_box("Error reading the " + name + " file: point " + std::to_string(i) +
                                         " has an abscissa that cannot be drawn (NaN, Inf or beyond 3.4E+38)",
                                     "Tavimore warning!");
        p.Lecture_ok = false;
        return;
      }
}

void lecture_fichier() {
  Tavimore_params& p = tavimore_params();
  const int32_t format = p.Num_file_format;

  // The file on unit 1 and the slot.
  p.current_file_name = fio::adjustl(p.current_file_name.view());
  const std::string name = p.current_file_name.trim();
  Claim claim{false, p.Npat, p.nb_pattern_to_plot};
  if (!open_and_claim(name, claim)) return;
  const int32_t first = p.Npat;

  // The slot's record.
  p.file_type.multicolonnes = false;
  p.data_file(p.Npat).name = p.current_file_name;
  p.data_file(p.Npat).format = format;
  p.sup = false;

  const auto refuse_incompatible = [&] {
    p.info_box = it::message_box(incompatible_extension, "Tavimore warning:");
    p.Lecture_ok = false;
  };

  // The extension, for the formats whose reader it chooses.
  if (format == p.file_format.PAN || format == p.file_format.RIGAKU || format == p.file_format.BAXS) {
    if (!extension_test(name)) {
      close_unit1();
      refuse_incompatible();
      give_back(claim, format, 0);
      return;
    }
  } else {
    p.PAN_file = {};
    p.RIGAKU_file = {};
    p.BAXS_file = {};
  }

  // Past the comment lines.
  if (!p.PAN_file.JCP) {
    lecture_lignes_commentaires(1, name);
    if (!p.Lecture_ok) {
      close_unit1();
      give_back(claim, format, 0);
      return;
    }
  }

  // With one deviation column per slot, column 1 is both the readers' working column and
  // slot 1's own: slot 1's deviations are kept aside while a later slot is read.
  std::vector<float> slot1_sigmas;
  const bool keep_slot1 = p.sigma_arrays && first > 1 && (format < 51 || format > 57) && p.sigY.extent(2) > 1;
  if (keep_slot1) {
    const int32_t n1 = std::clamp(p.nombre_de_points(1), 0, p.sigY.extent(1));
    slot1_sigmas.assign(&p.sigY(1, 1), &p.sigY(1, 1) + n1);
  }
  const auto restore_slot1 = [&] {
    if (!keep_slot1 || p.file_type.multicolonnes) return;
    for (std::size_t i = 0; i < slot1_sigmas.size(); ++i) p.sigY(int32_t(i) + 1, 1) = slot1_sigmas[i];
  };

  // The reader.
  if (!p.run_Tavimore_by_command_line) create_reading_data_box("read");
  p.raw_sigma(p.Npat) = false;
  p.Lecture_ok = true;
  int32_t counters = 0;
  const bool ran = run_reader(format, counters);
  if (!ran) refuse_incompatible();
  // A reader that fills the slots from 1 and stored nothing.
  if (p.Npat < 1) p.Lecture_ok = false;
  if (p.Lecture_ok) refuse_undrawable_abscissae(name, format == 51 ? 1 : first);

  // After a failed read the slot goes back with the format's flags.
  close_unit1();
  if (!p.Lecture_ok) {
    give_back(claim, format, counters);
    if (format == 53) p.file_type.MPD = false;
    if (format == 52) p.file_type.D3T2 = false;
    p.file_type.UXD = false;
    close_window(p.reading_data_box);
    close_window(p.tmp_window);
    restore_slot1();
    return;
  }
  set_kv_format(format);

  // Titles.
  give_titles(format, first, counters);
  definition_legendes();

  // The deviations into the slot's own column (format 14 wrote every bank's own).
  if (!p.file_type.D6t2 && p.sigma_arrays && format != 14 && p.Npat >= 1 && p.sigma(p.Npat) &&
      p.nombre_de_points(p.Npat) > 0 && p.Npat <= p.sigY.extent(2)) {
    for (int32_t i = 1; i <= p.nombre_de_points(p.Npat); ++i) p.sigY(i, p.Npat) = p.sigY(i, 1);
  }
  // A pattern without a wavelength takes the program's alpha1.
  if (p.Npat >= 1 && p.longueur_d_onde(p.Npat) < p.eps) p.longueur_d_onde(p.Npat) = p.alpha1;
  // The saved copy of the slot just loaded, for get_data_file_features.
  if (!p.file_type.D6t2 && p.Npat >= 1) keep_saved_copy();
  restore_slot1();
  // The processing box, unless the program runs from its command line.
  if (!p.run_Tavimore_by_command_line) create_reading_data_box("process");
}

// ---- buffer files -----------------------------------------------------------------------

namespace {

bool full_path(std::string_view name) { return std::filesystem::path(name).is_absolute(); }

bool stands(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

std::string buffer_item_path(std::string_view buffer, std::string_view item) {
  if (full_path(item)) return std::string(item);
  const std::size_t cut = buffer.find_last_of("/\\");
  const std::string beside = (cut == std::string_view::npos ? std::string() : std::string(buffer.substr(0, cut + 1))) +
                             std::string(item);
  return stands(beside) || !stands(std::string(item)) ? beside : std::string(item);
}

void lecture_fichier_tampon() {
  Tavimore_params& p = tavimore_params();
  const std::string name = fio::trim(fio::adjustl(p.current_file_name.view()));
  close_unit1();
  if (!open_unit1(name)) {
    p.info_text = opening_error(name);
    p.info_box = it::message_box(p.info_text.trim(), "Tavimore message:");
    p.Lecture_ok = false;
    return;
  }
  int32_t n = 0;
  std::string line;
  while (n < p.MaxCourbes && unit1().next(line)) {
    // The line and the name on it whole, however long. A quoted name is read as the free
    // format reads it (a doubled quote is one quote); a bare one runs to the first blank, TAB
    // or comma, its slashes kept: the free-format read would end it at the first "/" and cut
    // "sub/a.xy" to "sub", or a full path to nothing.
    const std::string left = fio::adjustl(line);
    if (fio::len_trim(left) == 0) break;
    std::string item_name = left.substr(0, left.find_first_of(" \t,"));
    if (left[0] == '"' || left[0] == '\'') {
      WholeText item(left);
      if (!fio::read_list(left, item.span()).ok()) break;
      item_name = item.trim();
    }
    ++n;
    p.data_file(n).name = buffer_item_path(name, item_name);
  }
  p.nb_pattern_to_plot = n;
  p.sup_file = n != p.MaxCourbes;
  if (n == 1) p.num_file_on_screen = 1;
  close_unit1();
  p.fichier_tampon = true;
  p.Lecture_ok = true;
}

// ---- comment lines ----------------------------------------------------------------------

void lecture_lignes_commentaires(int32_t /*unit: always 1*/, std::string_view file_name) {
  Tavimore_params& p = tavimore_params();
  const std::string name = fio::trim(file_name);
  int32_t n = 0;
  std::string line;
  for (;;) {
    if (!reading::next_line(line, 132)) {
      p.info_box = it::message_box(name + " file contains no data !!!", "Tavimore message:");
      p.Lecture_ok = false;
      return;
    }
    const std::string left = fio::adjustl(line);
    const bool comment = fio::len_trim(left) == 0 || left[0] == '!' || left[0] == '#' ||
                         fio::upper(left.substr(0, std::min<std::size_t>(3, left.size()))) == "REM";
    if (!comment) break;
    ++n;
  }
  close_unit1();
  if (!open_unit1(name)) {
    reading::set_ier(fio::iostat::bad_value);
    gestion_des_erreurs(name, "Error reading comment line");
    return;
  }
  for (int32_t i = 0; i < n; ++i) (void)unit1().next(line);
  p.ier = 0;
  p.Lecture_ok = true;
}

// ---- axis titles ------------------------------------------------------------------------

void definition_legendes() {
  Tavimore_params& p = tavimore_params();
  if (p.change_legende) return;
  if (p.THmin > 180.0f) {
    p.data_tof = true;
    p.data_2theta = p.data_energy = false;
  }
  if (p.data_tof) p.legend_X.text = p.legend_tof;
  else if (p.data_energy) p.legend_X.text = p.legend_energy;
  else if (p.KV_Xtal && p.sintheta_plot) p.legend_X.text = p.legend_stl;
  else if (p.KV_Xtal) p.legend_X.text = p.legend_F2obs;
  else p.legend_X.text = p.legend_2theta;
  if (p.caglioti_IRF || p.NPROF7_IRF) p.legend_Y.text = p.legend_fwhm;
  else if (!p.KV_Xtal || p.sintheta_plot) p.legend_Y.text = p.legend_intensity;
  else p.legend_Y.text = p.legend_F2calc;
}

// ---- the saved copy ---------------------------------------------------------------------

void get_data_file_features() {
  Tavimore_params& p = tavimore_params();
  p.Npat = 1;
  if (!p.file_type.D6t2) p.num_file_on_screen = 1;
  p.nb_pattern_to_plot = p.num_file_on_screen;
  const int32_t n = std::clamp(p.tmp_npts, 0, p.MaxPoints);
  for (int32_t i = 1; i <= n; ++i) {
    p.X(i, 1) = p.tmp_X(i);
    p.Y(i, 1) = p.tmp_Y(i);
    p.sigY(i, 1) = p.tmp_sigY(i);
  }
  p.nombre_de_points(1) = n;
  p.Lecture_ok = true;
  p.data_file(1).name = p.tmp_file_name;
  p.data_file(1).title = reduced_name(p.tmp_file_name);
  p.data_2theta = p.tmp_data_2theta;
  p.data_tof = p.tmp_data_tof;
  p.X_space = 1;
  p.file_type.PELVORA = true;
  definition_legendes();
  p.legend_main.text = p.tmp_legende_principale;
}

// ---- reflection lists -------------------------------------------------------------------

void open_reflections_file() {
  Tavimore_params& p = tavimore_params();
  std::string path = p.scroll_name.selected.trim();
  if (!it::get_open_file_name(path, "Select a data file:", p.data_directory.trim(), {{"Reflection file", "*.txt"}}))
    return;
  p.scroll_name.selected = path;
  get_name_directory(path, p.fichier_reduit, p.data_directory);
  p.current_file_name = path;
  read_reflections_file();
  if (p.Lecture_ok) {
    redraw_plot();
    modification_menus();
  }
}

void read_reflections_file() {
  Tavimore_params& p = tavimore_params();
  const std::string name = p.current_file_name.trim();
  close_unit1();
  if (!open_unit1(name)) {
    p.info_text = opening_error(name);
    p.info_box = it::message_box(p.info_text.trim(), "Tavimore message:");
    p.Lecture_ok = false;
    return;
  }
  lecture_lignes_commentaires(1, name);
  if (!p.Lecture_ok) {
    close_unit1();
    return;
  }
  const int32_t k = p.nb_pattern_to_plot + 1;
  if (k > p.MaxCourbes) {
    close_unit1();
    store_full_refusal();
    return;
  }
  int32_t n = 0;
  std::string line;
  while (reading::next_line(line, 132)) {
    if (n >= p.MaxPoints || n >= p.MaxRefl) {
      reading::too_many_points(n + 1);
      close_unit1();
      return;
    }
    const std::string left = fio::adjustl(line);
    float x = 0;
    const fio::Status st = fio::read_list(left, x);
    if (!st.ok()) {
      reading::set_ier(fio::iostat::bad_value);
      gestion_des_erreurs(name, "Error reading the reflection position");
      close_unit1();
      return;
    }
    ++n;
    p.X(n, k) = x;
    const std::size_t blank = left.find(' ');
    p.H_ref(n).hkl = blank == std::string::npos ? std::string() : fio::trim(fio::adjustl(left.substr(blank + 1)));
  }
  close_unit1();
  p.nombre_de_points(k) = n;
  p.Lecture_ok = true;
  p.write_position = false;
  p.reflexion_file = true;
  p.indices_hkl.write = true;
}

}  // namespace tvm
