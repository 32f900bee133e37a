// Start values of the store, the style copy, the reset and the launchers' two helpers.
#include "classic_plot/utilities/start_values.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "classic_plot/utilities/log_window.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/utilities/settings_file.h"
#include "kit/core/os.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"
#include "runtime/list.h"
#include "runtime/files.h"

namespace tvm {

namespace it = kit::items;

namespace {

// The separator is added unconditionally after the trimmed folder, so a blank folder would give a
// path that starts with the separator; reinitialisation tests tavimore_path_name for blank before
// it calls this.
std::string in_folder(const fio::PathText& folder, const char* name) {
  return folder.trim() + kit::os::separator() + name;
}

void set_axis_titles(Tavimore_params& p) {
  // Windows-1252: 0xC5 is the Angstrom sign, 0xB0 the degree sign.
  const std::string A = "\xC5";
  p.legend_2theta = "2 Theta (deg.)";
  p.legend_tof = "t.o.f. (microsec.)";
  p.legend_energy = "Energy (Kev)";
  // A is a std::string so that these literals can be joined with +; two bare literals cannot be
  // added.
  p.legend_q = "Q (" + A + "-1)";
  p.legend_d = "d (" + A + ")";
  p.legend_stl = "sinTheta / lambda (" + A + "-1)";
  p.legend_s = "s=1/d (" + A + "-1)";
  p.legend_F2obs = "F2obs";
  p.legend_F2calc = "F2calc";
  p.legend_ref_numor = "reflection number";
  p.legend_file_order = "File order";
  p.legend_ext_parameter = "External parameter";
  p.legend_phi = "Phi (deg.)";
  p.legend_omega = "Omega (deg.)";
  p.legend_neutron = "Neutrons count (a.u.)";
  p.legend_intensity = "Intensity (arb. units)";
  p.legend_bragg_position = "Bragg position";
  // The hex escape ends here only because the closing parenthesis is not a hex digit; a digit or a
  // letter from a to f placed directly after \xB0 would be read as part of the escape.
  p.legend_fwhm = "FWHM (\xB0)";
  p.legend_distance = "distance (" + A + ")";
  p.legend_size = "size (" + A + ")";
  p.legend_strain = "strain (%% x10000)";
  p.legend_flipping_ratio = "Flipping ratio I+/I-";
  p.WHP_X_legende = "d* (A-1)";
  p.WHP_Y_legende = "Beta* x1000 (A-1)";
  p.ASS_X_legende = "beta* / d*2 (A)";
  p.ASS_Y_legende = "(beta* / d*)2 ";
}

// Sets the switches through two lists of pointers, the first for those that start true and the
// second for those that start false. A flag missing from both lists keeps its old value through a
// reset, so a new one has to be entered in one of them.
void set_flags(Tavimore_params& p) {
  // The whole group is reset first, then linear is chosen; in the other order the reset would wipe
  // the choice.
  p.scale_Y = Scale_Y_flags{};
  p.scale_Y.linear = true;
  p.legend_filename.write = p.grad_X.write = p.grad_Y.write = true;
  p.indices_hkl.write = false;
  for (bool* f : {&p.SEQ_create_script, &p.SEQ_run_KV, &p.SEQ_skip_background, &p.data_2theta,
                  &p.plot_in_positive_order, &p.plot_fit, &p.grad_auto_X, &p.grad_auto_Y, &p.auto_Xmin,
                  &p.auto_Xmax, &p.auto_Ymin, &p.auto_Ymax, &p.auto_first_grad_X, &p.auto_first_grad_Y,
                  &p.auto_last_grad_X, &p.auto_last_grad_Y, &p.X_line_down, &p.X_line_up, &p.Y_line_left,
                  &p.Y_line_right, &p.plot_equiF2_line, &p.hidden_part})
    *f = true;
  p.file_type = {};
  p.prof_fit_type = {};
  p.MIC_type = {};
  p.PAN_file = {};
  p.RIGAKU_file = {};
  p.BAXS_file = {};
  for (bool* f :
       {&p.click_on_tic, &p.click_on_background_point, &p.click_on_point, &p.orientation_paysage, &p.impression,
        &p.sup_file, &p.trace_sigma, &p.SEQ_file_order, &p.XND_hkl_exist, &p.format_correct, &p.Lecture_ok,
        &p.fichier_tampon, &p.fichier_tvm, &p.fichier_pgf, &p.fichier_pgf_comm, &p.KV_Xtal, &p.sintheta_plot,
        &p.F2calc_F2obs_plot, &p.Flipping_ratio_plot, &p.hkl_indices, &p.WHP_plot, &p.ASS_plot, &p.data_tof,
        &p.data_energy, &p.data_single_crystal, &p.caglioti_IRF, &p.NPROF7_IRF, &p.uxd_type, &p.data_CPS,
        &p.sort_X_values, &p.multi_pattern, &p.multi_prf_in_folder, &p.shift_X_input, &p.shift_Y_input,
        &p.modif_curseur, &p.powder_toolbar_enabled, &p.hkl_buttons, &p.PRF_buttons, &p.dist_buttons,
        &p.create_Background, &p.calcul_crystallinity_rate, &p.select_points, &p.integration, &p.pelvora_calcul,
        &p.pelvora_again, &p.add_peaks, &p.remove_peaks, &p.load_irf_file, &p.peak_search, &p.auto_peak_search,
        &p.background_search, &p.auto_background_search, &p.fit_from_pik, &p.fit_from_CWL_PIK,
        &p.fit_from_TOF_PIK, &p.create_IRF_file, &p.IPC_file_exist, &p.create_IRF_file_previous_run, &p.zoom,
        &p.focus, &p.mouse_zoom_rect, &p.wl, &p.coef_p1, &p.multiply, &p.save_as_PRN, &p.change_wl,
        &p.reload_PRF, &p.plot_in_excluded_regions, &p.plot_linear_fit, &p.lines_3d, &p.plot_zero_difference,
        &p.write_position, &p.reflexion_file, &p.same_for_all, &p.change_legende, &p.draw_vert_line,
        &p.draw_horiz_line, &p.modif_pattern_color, &p.modif_pattern_marker, &p.modif_pattern_style,
        &p.modif_pattern_pen_width, &p.modif_font, &p.centroide, &p.stop_HKLrama})
    *f = false;
}

// Gives the file formats their numbers. init_param starts Num_file_format at 1, which is the
// number of XY here, so the two have to change together.
void set_format_numbers(Tavimore_params& p) {
  File_format_numbers& f = p.file_format;
  f.XY = 1, f.INSTRM_0 = 2, f.BAXS = 9, f.GSAS = 11, f.CPI = 12, f.PAN = 13, f.ISIS = 14, f.RIGAKU = 15;
  f.DIFFAX = 16, f.D3T2 = 52, f.MPD = 53, f.G41_G61 = 54, f.UXD_multi = 56, f.D6T2 = 57;
  f.pgf = -1, f.XYY = -2, f.SEQ = -10;
  // The range limits come from the format_number constants, so a range is widened there and not
  // here.
  f.PAT_start = format_number::first_single, f.PAT_end = format_number::last_single;
  f.RAW_start = format_number::first_raw, f.RAW_end = format_number::last_raw;
  f.PROF_start = format_number::first_profile, f.PROF_end = format_number::last_profile;
  f.MIC_start = format_number::first_microstructure, f.MIC_end = format_number::last_microstructure;
  p.MIC_format = {201, 202, 203, 204};
}

void set_file_names(Tavimore_params& p) {
  for (fio::PathText* t : {&p.current_file_name, &p.PRF_reduit, &p.fichier_reduit, &p.fit_file_name}) *t = "";
  for (Text* t : {&p.experiment_date, &p.RGB_color, &p.tvm_legende, &p.legend_X.text, &p.legend_Y.text, &p.legend_main.text})
    *t = "";
  // NEW is the one member of file_name that survives a reset: it is copied out before the group is
  // replaced by an empty one and put back afterwards.
  const fio::PathText keep_new = p.file_name.NEW;
  p.file_name = File_names{};
  p.file_name.NEW = keep_new;
  p.scroll_name = Scroll_names{};
}

// Puts every slot back to its empty state. The accessors count from 1 and the loops run up to
// MaxCourbes and MaxRefl, so the arrays must already be allocated for those sizes.
void set_slots(Tavimore_params& p) {
  for (int32_t i = 1; i <= p.MaxCourbes; ++i) {
    p.data_file(i) = Data_file_features{};
    p.MIC_Format_Fichier(i) = 0;
    p.nombre_de_points(i) = 0;
    p.my_diffracto(i) = 0;
    // Unlike the zeros around it, this start value is negative, and it differs from -1, -2 and
    // -10, which set_format_numbers gives to pgf, XYY and SEQ.
    p.KV_format(i) = -99;
    p.Moniteur(i) = p.step_size(i) = p.longueur_d_onde(i) = p.p1(i) = p.temperature(i) = 0.0f;
    // The limits start inverted, minimum above maximum, so that the first point compared replaces
    // both: 12.5 is below 1.0e9 and also above -1.0e9. Zeros would stay as false limits for data
    // that lies wholly above or below zero.
    p.Xmin(i) = p.Ymin(i) = 1.0e9f;
    p.Xmax(i) = p.Ymax(i) = -1.0e9f;
    p.trace_pattern(i) = true;
  }
  for (int32_t i = 1; i <= 7; ++i) p.trace_section(i) = true;
  for (int32_t i = 1; i <= p.MaxRefl; ++i) p.H_ref(i) = Reflection{};
  // Each pair holds the K-alpha 1 and K-alpha 2 wavelengths in angstroms, in that order.
  p.wave_cu_Ka = {1.540598f, 1.544390f};
  p.wave_mo_Ka = {0.709260f, 0.713540f};
  p.wave_co_Ka = {1.788920f, 1.792850f};
  p.wave_fe_Ka = {1.936080f, 1.940020f};
  for (int32_t i = 1; i <= 100; ++i) p.ALOW(i) = p.AHIGH(i) = 0.0f;
}

// Zero stands for no window, and a number whose window is already gone is skipped. The variable
// keeps its number after the destroy, so a later call on it relies on window_exists.
void close_if_open(int32_t& window) {
  if (window != 0 && it::window_exists(window)) it::destroy_window(window);
}

}  // namespace

// Fills the store with start values and overwrites what was there, including Num_file_format and
// the scroll names. Anything worth keeping must be saved before the call, and settings must be
// read after it.
void init_param() {
  Tavimore_params& p = tavimore_params();
  read_environment_paths();
  // Needs read_environment_paths to have run, since both the flag and the folder are used here.
  // Without the flag the log gets a bare name, which resolves against the current directory.
  p.log_file_name = p.tavimore_getenv ? in_folder(p.tavimore_path_name, "tavimore.log") : "tavimore.log";
  p.run_Tavimore_by_command_line = p.run_tavimore_by_command_file = false;
  p.THmin = p.THmax = p.step = p.Theta_ini = p.Theta_fin = p.Theta_step = 0.0f;
  p.npts = p.npts_IRF = p.compteur = p.selected_BANK = 0;
  p.nb_det_moy = 1.0f;
  p.eps = 1.0e-6f;
  p.X_space = 1;
  p.Npat = p.nb_pattern_to_plot = p.num_file_on_screen = p.special_pat = 0;
  p.sup = false;
  p.sup_comment = "";
  p.Num_file_format = 1;
  p.PROF_format_selected = p.selected_tics_file = p.nb_section_to_plot = p.num_section_to_plot = 0;
  p.gsas_type = p.multi_NPAT = p.multi_pat = p.nb_prf_in_folder = p.index_prf = 0;
  p.KV_PRF_format = p.fit_file_format = 0;
  p.nb_item = p.tmp_nb_item = p.temp_nb_item = p.nb_item_multi = p.nb_item_fit = 0;
  p.nb_iter = 1;
  p.total_shift_x = p.total_shift_y = p.total_offset_x = p.total_offset_y = 0.0f;
  p.X_line_value = p.Y_line_value = p.Y_delta = p.decalage_difference = 0.0f;
  p.GLB1 = p.GLB8 = p.GLB9 = 0.0f;
  p.delta_x = p.delta_y = 1.0e-6f;
  // Negative: the redraw takes its first ranges only while they are below zero.
  p.X_range = p.Y_range = -1.0f;
  p.lines3D_step = 0;
  p.common_color = 0;
  p.common_pen_width = 1;
  p.rouge = p.vert = p.bleu = 0;
  p.tics_space = {20.0f, 1.0f};
  p.BG_num = p.selected_points_number = p.pelvora_selected_point = p.npeak = p.NPHASE = 0;
  p.nombre_de_regions_exclues = p.nb_angular_ranges = 0;
  p.peak_search_jobtyp = 1;
  p.unit_cell.param = {10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f};
  // Stored, not computed: 10 x 10 x 10 with three right angles gives 1000, so it must be changed
  // along with the cell parameters above.
  p.unit_cell.volume = 1000.0f;
  p.SEQ_dis.nb_dist = p.SEQ_dis.selected_dist = 0;
  for (auto& d : p.SEQ_dis.dist) d = "";
  p.KVSEQ.nb_ref = p.KVSEQ.selected_hkl = 0;
  p.KVSEQ.mode = "intensity";
  p.SEQ_nb_datafile = 0;
  p.SEQ_first_numor = p.SEQ_last_numor = -1;
  for (fio::PathText* t : {&p.SEQ_dat_code, &p.SEQ_dat_file, &p.SEQ_hkl_file, &p.SEQ_dis_file, &p.SEQ_first_datafile,
                  &p.SEQ_last_datafile, &p.SEQ_script_file, &p.SEQ_mic_file})
    *t = "";
  p.SEQ_dat_extension = "";
  // The five helpers write separate members, so their order among themselves is free.
  set_file_names(p);
  set_format_numbers(p);
  set_flags(p);
  set_axis_titles(p);
  set_slots(p);
}

// Copies the set_ styles into the working ones and only reads the former, so calling it again
// returns the working styles to the configured state.
void definition_couleurs() {
  Tavimore_params& p = tavimore_params();
  for (int32_t i = 1; i <= p.MaxCourbes; ++i) {
    p.pattern(i) = p.set_pattern(i);
    p.MIC_pattern(i) = p.set_MIC_pattern(i);
  }
  for (int32_t i = 1; i <= 4; ++i) p.PRF_pattern(i) = p.set_PRF_pattern(i);
  for (int32_t i = 1; i <= 5; ++i) p.PLV_pattern(i) = p.set_PLV_pattern(i);
}

// Brings the running program back to its start state: closes the secondary windows, saves the
// current directory, rebuilds the arrays, then reloads the settings and redraws. The steps depend
// on each other, so their order matters.
void reinitialisation() {
  Tavimore_params& p = tavimore_params();
  for (int32_t* w :
       {&p.Tavimore_ins_window, &p.Tavimore_news_window, &p.Korvalin_ins_window, &p.Korvalin_news_window,
        &p.centroide_window, &p.integration_window, &p.liste_hkl_window, &p.hkl_info_window,
        &p.reflexions_list_window, &p.pelvora_window, &p.pelvora_text_window, &p.pelvora_chi2_window,
        &p.background_points_window, &p.selected_points_window, &p.peaks_window, &p.background_window,
        &p.plv_info_window, &p.file_infos_window, &p.sg_infos_window, &p.sg_infos_output_window, &p.mw_window,
        &p.linear_fit_window, &p.IRF_IRESO_window, &p.CTN_window, &p.reading_data_box, &p.tmp_window,
        &p.tmp_window_2})
    close_if_open(*w);
  if (p.fenetre_principale != 0) it::release_mouse(p.fenetre_principale);
  close_if_open(p.reading_data_box);
  close_if_open(p.tmp_window);

  // This must come before init_param, which empties scroll_name and sets Num_file_format back to
  // 1. With a blank data directory nothing is written, so an earlier directory file is not
  // replaced by an empty entry. The scroll name and format number go in together or not at all.
  if (!p.data_directory.blank() && !p.tavimore_path_name.blank()) {
    p.tavimore_dir = in_folder(p.tavimore_path_name, "tavimore.dir");
    std::string text = p.data_directory.trim() + "\n";
    if (!p.scroll_name.selected.blank())
      text += p.scroll_name.selected.trim() + "\n" + fio::edit_i(p.Num_file_format, 4) + "\n";
    // Written whole or not at all: a directory file that cannot be written is left as it is
    // (the reset goes on; the closing procedure reports a file it cannot update).
    (void)fio::write_file_atomic(p.tavimore_dir.trim(), text, true);
  }
  effacer_ecran();
  p.vs.pv.fill(0.0f);
  p.vs.code.fill(0);

  // The old arrays are released before the dimensions are fetched and the new ones allocated after
  // that; init_param then fills them, looping up to the sizes in force.
  deallocate_arrays();
  get_dimensions_arrays();
  allocate_arrays();
  init_param();
  // Runs after init_param so that values from the file replace the start values, and before
  // definition_couleurs, which copies the styles. The 0 keeps a failed read silent; the defaults
  // then apply.
  read_tavimore_set(0);
  definition_couleurs();
  general_status_bar();
  redefinition_menus();
  if (p.fenetre_principale != 0) {
    it::change_main_window(p.fenetre_principale, 0, 0, [](it::Window w) { introduction_proc(w); });
    it::repaint_window(p.fenetre_principale);
  }
  set_powder_toolbar();
}

// Works out how many arguments program i takes from a "(n)" at the end of its version text. "DOS
// (2)" gives 2, while "DOS" and "DOS (12)" give 0, because only a single digit between the
// parentheses is recognised.
void windows_or_dos_version(int32_t i) {
  Tavimore_params& p = tavimore_params();
  std::string kind(p.version(i).view());
  it::lower_case(kind);
  // Leaves before the store is touched, so nb_dos_arg(i) keeps its earlier value for such a
  // program.
  if (!kind.empty() && kind.front() == 'w') return;  // a Windows program
  kind = fio::trim(kind);
  int32_t n = 0;  // also for a non-digit between the parentheses
  const std::size_t k = kind.size();
  // The length test must stay first: k is unsigned, so k - 3 would wrap round to a huge index on a
  // shorter text. The cast is there because isdigit is undefined for negative char values.
  if (k >= 3 && kind[k - 3] == '(' && kind[k - 1] == ')' && std::isdigit(static_cast<unsigned char>(kind[k - 2])))
    n = std::clamp(kind[k - 2] - '0', 0, 3);
  p.nb_dos_arg(i) = n;
}

// Takes the data directory from the first line of tkv.set that holds the key. If the file does not
// open or no line has the key, data_directory stays as it was.
void get_tkv_working_directory() {
  Tavimore_params& p = tavimore_params();
  fio::LineReader unit;
  if (!unit.open(in_folder(p.korvalin_path_name, "tkv.set"))) return;
  static const std::string key = "LastDirectory =";
  std::string record;
  while (unit.next(record)) {
    const std::string line = fio::adjustl(record);  // whole: the folder named on it is never cut
    // The match is exact, including case and the single blank before the equals sign.
    const std::size_t at = line.find(key);
    if (at == std::string::npos) continue;
    // For "LastDirectory = C:\data" the key is 15 characters long, the rest is " C:\data", and
    // adjustl removes the leading blank. A key with nothing after it makes data_directory blank.
    p.data_directory = fio::adjustl(line.substr(at + key.size()));
    break;
  }
}

}  // namespace tvm
