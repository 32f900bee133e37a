// Loading a refinement profile (formats 100-106): the file on unit 1, the curves booked as
// patterns, the format's reader, the curve titles and axis legends, and the write time of a
// refinement-program profile, which the plot polls to follow a running refinement. Also the
// folder's profile list for stepping from one file to the next.
#include <algorithm>
#include <string>

#include "classic_plot/records/fit_state.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/records/menu_module.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "runtime/fstr.h"

namespace tvm {

namespace it = kit::items;

namespace {

// The name of a path without its directory.
std::string bare_name(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

void set_title(int32_t i, const char* title) { tavimore_params().data_file(i).title = title; }

// The curve titles by kind of file.
void name_curves(int32_t format) {
  Tavimore_params& p = tavimore_params();
  const int32_t n = p.Npat;
  auto last_by_name = [&] { p.data_file(n).title = bare_name(p.data_file(n).name.trim()); };
  auto split = [&](int32_t i) { get_name_directory(p.data_file(i).name.view(), p.fichier_reduit, p.data_directory); };
  if (format == 100) {
    split(1);
    if (n != 5) return last_by_name();
    const char* titles[] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Background_points", "Bragg_position"};
    for (int32_t i = 1; i <= 5; ++i) set_title(i, titles[i - 1]);
    return;
  }
  if (format == 104 || (format == 106 && !p.XND_hkl_exist)) {
    split(n);
    if (n != 4) return last_by_name();
    const char* titles[] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Background_points"};
    for (int32_t i = 1; i <= 4; ++i) {
      set_title(i, titles[i - 1]);
      p.data_file(i).format = p.data_file(1).format;
      p.data_file(i).name = p.data_file(1).name;
    }
    return;
  }
  if (p.KV_Xtal) {
    if (p.sintheta_plot || p.Flipping_ratio_plot) {
      const bool stl = p.sintheta_plot;
      const char* titles[] = {stl ? "F2obs" : "R+/-_obs", stl ? "F2calc" : "R+/-_calc",
                              stl ? "F2obs-F2calc" : "R+/-_obs - R+/-_calc"};
      for (int32_t i = 1; i <= std::min(n, 3); ++i) {
        set_title(i, titles[i - 1]);
        p.data_file(i).format = p.data_file(1).format;
      }
      p.X_space = stl ? 4 : -2;
    } else {
      set_title(1, "F2calc");
      p.X_space = -1;
    }
    return;
  }
  if (n != 3 && n != 4) return last_by_name();
  const char* titles[] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Bragg_position"};
  for (int32_t i = 1; i <= n; ++i) {
    set_title(i, titles[i - 1]);
    p.data_file(i).format = p.data_file(1).format;
  }
}

// The axis legends, unless the user fixed them.
void set_legends() {
  Tavimore_params& p = tavimore_params();
  if (p.change_legende) return;
  p.legend_Y.text = p.legend_intensity;
  if (p.data_tof) {
    p.legend_X.text = p.legend_tof;
  } else if (p.data_energy) {
    p.legend_X.text = p.legend_energy;
  } else if (p.KV_Xtal && p.sintheta_plot) {
    p.legend_X.text = p.legend_stl;
  } else if (p.KV_Xtal && p.F2calc_F2obs_plot) {
    p.legend_X.text = p.legend_F2obs;
    p.legend_Y.text = p.legend_F2calc;
  } else if (p.KV_Xtal && p.Flipping_ratio_plot) {
    p.legend_X.text = p.legend_ref_numor;
    p.legend_Y.text = p.legend_flipping_ratio;
  } else {
    p.legend_X.text = p.legend_2theta;
  }
}

void book(int32_t n) {
  Tavimore_params& p = tavimore_params();
  p.Npat += n;
  p.nb_pattern_to_plot += n;
}

// The flags every read profile format sets.
void profile_flags(int32_t format) {
  Tavimore_params& p = tavimore_params();
  p.file_type.PELVORA = false;
  p.file_type.RIETVELD = true;
  p.data_file(p.Npat).format = format;
}

// Runs the reader of the profile format and books its curves; read: whether a reader ran.
// False when a single-crystal plot's question was cancelled and the load ends at once.
bool run_profile_reader(int32_t format, const std::string& name, bool& read) {
  Tavimore_params& p = tavimore_params();
  read = true;
  switch (format) {
    case 100:
      lecture_fichier_plv();
      profile_flags(100);
      p.file_type.PLV = true;
      p.prof_fit_type.Pelvora = true;
      book(4);
      break;
    case 101:
      if (!p.run_Tavimore_by_command_line && !p.multi_pattern) dir_prf_files();
      lecture_fichier_prf();
      if (p.KV_Xtal && !p.click_on_ok) {
        close_window(p.reading_data_box);
        close_window(p.tmp_window);
        p.KV_Xtal = false;
        p.Lecture_ok = false;
        close_unit1();
        return false;
      }
      profile_flags(101);
      p.prof_fit_type.Korvalin = true;
      if (!p.fichier_tampon) {
        if (!p.KV_Xtal) book(3);
        else if (p.sintheta_plot || p.Flipping_ratio_plot) book(2);
      }
      if (p.Lecture_ok) {
        it::FileTime c{}, a{}, w{};
        if (it::file_times(name, c, a, w)) p.creation_time = c, p.access_time = a, p.write_time = w;
      }
      break;
    case 102:
      if (!p.run_Tavimore_by_command_line && !p.multi_pattern) dir_prf_files();
      lecture_fichier_jana2000_2006_prf();
      profile_flags(102);
      p.prof_fit_type.JANA2000_2006 = true;
      book(3);
      break;
    case 103:
    case 104:
    case 106: {
      // Set before the read: the layout of the tic rows that ends it depends on the kind
      // (Zadero and XND files without reflections keep a data curve in pattern 4).
      bool& kind =
          format == 103 ? p.prof_fit_type.Rietan2000 : format == 104 ? p.prof_fit_type.Zadero : p.prof_fit_type.XND;
      kind = true;
      if (format == 103) lecture_fichier_rietan2000_pat();
      else if (format == 104) lecture_fichier_zadero_gra();
      else lecture_fichier_xnd();
      profile_flags(format);
      kind = true;
      book(3);
      break;
    }
    case 105:
      lecture_fichier_cif_profile_nb_pattern();
      if (p.Lecture_ok) {
        lecture_fichier_cif_profile();
        profile_flags(105);
        p.prof_fit_type.CIF = true;
        book(p.nombre_de_points(4) == 0 ? 2 : 3);
      }
      break;
    default:
      read = false;
      p.Lecture_ok = false;
      break;
  }
  return true;
}

}  // namespace

void lecture_rietveld_file() {
  Tavimore_params& p = tavimore_params();
  const std::string name = p.current_file_name.trim();
  const int32_t format = p.Num_file_format;

  // The file on unit 1, or the message and no reading.
  close_unit1();
  if (!open_unit1(name)) {
    p.info_text = with_unit1_failure("! ERROR OPENING THE " + name + " FILE !");
    p.info_box = it::message_box(p.info_text.trim(), "Tavimore message: ");
    p.Lecture_ok = false;
    return;
  }
  // The first curve. What a failed read gives back is what was booked here.
  const int32_t npat_before = p.Npat, plotted_before = p.nb_pattern_to_plot;
  if (!p.fichier_tampon) {
    book(1);
    if (p.nb_pattern_to_plot == 1) p.num_file_on_screen = 1;
    p.sup_file = p.Npat + 2 != p.MaxCourbes;
  }
  if (p.Npat < 1 || p.Npat > p.MaxCourbes) {
    close_unit1();
    p.Lecture_ok = false;
    return;
  }
  p.data_file(p.Npat).name = name;
  p.data_file(p.Npat).format = format;
  p.sup = false;
  // The reading box, unless the program runs from its command line.
  if (!p.run_Tavimore_by_command_line) create_reading_data_box("read");

  // The format's reader.
  p.Lecture_ok = true;
  bool read = true;
  if (!run_profile_reader(format, name, read)) return;
  if (read)
    for (int32_t i = 1; i <= std::min(p.Npat, static_cast<int32_t>(p.sigma.size())); ++i) p.sigma(i) = false;
  // A reader that booked past the store's patterns failed.
  if (p.Npat > p.MaxCourbes) p.Lecture_ok = false;

  // Unit 1 stays open only for a CIF file or a file of several patterns.
  if (!p.prof_fit_type.CIF && !p.multi_pattern) close_unit1();

  // A single point in the last curve is no profile of these formats.
  const bool one_point_ok = format == 100 || format == 101;
  if (p.Lecture_ok && !one_point_ok && p.Npat >= 1 && p.Npat <= p.MaxCourbes && p.nombre_de_points(p.Npat) == 1) {
    p.Lecture_ok = false;
    p.info_box = it::message_box("! Erroneous format: NPTS = 1 !", "Tavimore message: " + name);
    if (p.log_file) {
      write_log_file(" => ! Erroneous format: NPTS = 1 !");
      write_log_file(" ");
    }
  }
  // A single-crystal file whose dialog was cancelled loads nothing more.
  if (p.KV_Xtal && !p.click_on_ok) {
    close_window(p.reading_data_box);
    close_window(p.tmp_window);
    return;
  }
  // After a failed read the booked curves go back.
  if (!p.Lecture_ok) {
    p.Npat = npat_before;
    p.nb_pattern_to_plot = plotted_before;
    p.prof_fit_type.Korvalin = false;
    close_unit1();
    close_window(p.reading_data_box);
    close_window(p.tmp_window);
    p.info_box = it::message_box("Problem reading the data file: erroneous format ?", "Tavimore message: " + name);
    return;
  }
  // The file's name and directory, the curve titles and the axis legends.
  get_name_directory(p.data_file(1).name.view(), p.PRF_reduit, p.data_directory);
  name_curves(format);
  set_legends();
  // The processing box, unless the program runs from its command line.
  if (!p.run_Tavimore_by_command_line) create_reading_data_box("process");
}

void dir_prf_files() {
  Tavimore_params& p = tavimore_params();
  get_name_directory(p.current_file_name.view(), p.fichier_reduit, p.data_directory);
  // The profile files beside the one being opened, with their directory, so that stepping
  // opens them wherever the program was started.
  const std::string dir = p.data_directory.trim();
  const std::vector<std::string> names = it::list_directory(dir + "*.prf");
  p.prf_file_name.deallocate();
  p.nb_prf_in_folder = static_cast<int32_t>(names.size());
  if (names.empty()) return;
  p.prf_file_name.allocate_extents({p.nb_prf_in_folder});
  for (int32_t i = 1; i <= p.nb_prf_in_folder; ++i) p.prf_file_name(i) = dir + names[static_cast<std::size_t>(i - 1)];
  if (p.nb_prf_in_folder <= 1) return;
  p.index_prf = 0;
  const std::string shown = p.fichier_reduit.trim();
  for (int32_t i = 1; i <= p.nb_prf_in_folder; ++i)
    if (names[static_cast<std::size_t>(i - 1)] == shown) {
      p.index_prf = i;
      break;
    }
  p.multi_prf_in_folder = true;
  modif_toolbar("prf");
}

void info_erroneous_format() {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box("! Erroneous format!", "Tavimore message: " + p.current_file_name.trim());
  p.Lecture_ok = false;
}

void lecture_fichier_binaire_gsas() {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box("! Binary profile GSAS file:Not yet implemented  !", "Tavimore message: ");
  p.Lecture_ok = false;
}

}  // namespace tvm
