// The flags through which the readers, dialogs and load guards report to their callers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "classic_plot/records/tvm_records.h"

namespace tvm {

// The kind of the file being read.
struct File_type_flags {
  bool UXD = false, DQL = false, MPD = false, D3T2 = false;
  bool multicolonnes = false;    // the last file was a free-format file of more than three columns
  bool ESRF_multi_anal = false;
  bool PELVORA = false;          // the loaded data may go to the constant-wavelength peak fitting
  bool INSTRM14 = false, D6t2 = false, multi_scans = false, Old_Philips_multi = false;
  bool PLV = false, MIC = false, RIETVELD = false, XYY = false;
  bool KVSEQ_SEQ = false, KVSEQ_hkl = false, KVSEQ_dist = false, KVSEQ_mic = false;  // sequential results
};
// The extension of the file being loaded, for the formats whose reader it chooses.
struct PAN_file_flags {
  bool UDF = false, CSV = false, JCP = false, XRDML = false;
};
struct Prof_fit_type_flags {
  bool Korvalin = false, JANA2000_2006 = false;
  bool Pelvora = false, Rietan2000 = false, Zadero = false, CIF = false, XND = false;
};
struct MIC_type_flags {};
struct RIGAKU_file_flags {
  bool TXT = false, ASC = false;
};
struct BAXS_file_flags {
  bool UXD = false, DQL = false;
};

// The format numbers the program gives its kinds of file.
struct File_format_numbers {
  int32_t XY = 0, INSTRM_0 = 0, BAXS = 0, GSAS = 0, CPI = 0, PAN = 0, ISIS = 0, RIGAKU = 0, DIFFAX = 0;
  int32_t D3T2 = 0, MPD = 0, G41_G61 = 0, UXD_multi = 0, D6T2 = 0;
  int32_t pgf = 0, XYY = 0, SEQ = 0;
  int32_t PAT_start = 0, PAT_end = 0, RAW_start = 0, RAW_end = 0;
  int32_t PROF_start = 0, PROF_end = 0, MIC_start = 0, MIC_end = 0;
};
struct MIC_format_numbers {
  int32_t KVMIC = 0, WHP = 0, ASS = 0, IPC = 0;
};

struct Reading_state_params {
  bool Lecture_ok = false;    // the last line or file read is usable
  int32_t ier = 0;            // status of the last read: 0 success, < 0 end of file, > 0 error
  File_type_flags file_type;
  PAN_file_flags PAN_file;
  bool click_on_ok = false;   // the last dialog or question was confirmed
  bool format_correct = false;
  bool sup = false;           // a calculated curve occupies slot Npat + 1
  bool sup_file = false;      // a spare slot is free
  int32_t info_box = 0;       // answer of the last message box
  fio::PathText info_text;  // a message being composed: the file names in it are whole
  Text message_line;  // the plot-file line that failed to read
  int32_t Num_file_format = 0;  // format number of the last file chosen
  Prof_fit_type_flags prof_fit_type;
  MIC_type_flags MIC_type;
  RIGAKU_file_flags RIGAKU_file;
  BAXS_file_flags BAXS_file;
  File_format_numbers file_format;
  MIC_format_numbers MIC_format;
  // The scan of the pattern being read.
  float THmin = 0, THmax = 0, step = 0, Theta_ini = 0, Theta_fin = 0, Theta_step = 0;
  int32_t npts = 0, npts_IRF = 0, compteur = 0, selected_BANK = 0;
  float nb_det_moy = 0;
  float eps = 0;
  int32_t PROF_format_selected = 0, selected_tics_file = 0, nb_section_to_plot = 0, num_section_to_plot = 0;
  int32_t gsas_type = 0, multi_NPAT = 0, multi_pat = 0, nb_prf_in_folder = 0, index_prf = 0;
  int32_t KV_PRF_format = 0, fit_file_format = 0;
  int32_t nb_item = 0, tmp_nb_item = 0, temp_nb_item = 0, nb_item_multi = 0, nb_item_fit = 0, nb_iter = 0;
  bool fichier_tampon = false, fichier_tvm = false, fichier_pgf = false, fichier_pgf_comm = false;
  bool KV_Xtal = false, XND_hkl_exist = false, uxd_type = false, data_CPS = false, sort_X_values = false;
  bool multi_pattern = false, multi_prf_in_folder = false, IPC_file_exist = false;
  bool data_2theta = false, data_tof = false, data_energy = false, data_single_crystal = false;
  // Why the refinement-profile reader last refused a file, when it says more than the
  // layout's name; the step time of the UXD file being read (seconds: a scan without its own
  // keeps it); the profile form of the last Jana file read (6 columns, else 5).
  std::string prf_refusal;
  float uxd_step_time = 0;
  bool jana_six_columns = false;
  bool caglioti_IRF = false, NPROF7_IRF = false, load_irf_file = false, reload_PRF = false;
  bool SEQ_file_order = false;
  // Creation, access and write times of the last refinement profile read (the kit's eight
  // values: year, month, weekday, day, hour, minute, second, millisecond).
  std::array<int32_t, 8> creation_time{}, access_time{}, write_time{};
  // The saved copy of the last single data file (its points are tmp_X, tmp_Y, tmp_sigY).
  int32_t tmp_npts = 0, tmp_file_format = 0;
  bool tmp_data_2theta = false, tmp_data_tof = false;
  Text tmp_legende_principale;
  fio::PathText tmp_file_name, tmp_fichier_reduit;  // kept whole
  // Sequential-refinement results.
  int32_t SEQ_nb_datafile = 0, SEQ_first_numor = 0, SEQ_last_numor = 0;
  struct {
    int32_t nb_dist = 0, selected_dist = 0;
    std::array<fio::FStr<30>, 1000> dist;  // the labels of the first data file's distances
  } SEQ_dis;  // the distance file
  struct {
    int32_t nb_ref = 0, selected_hkl = 0;
    fio::FStr<16> mode;  // intensity, position, fwhm; Size, Max_strain for microstructure files
  } KVSEQ;  // the reflection and microstructure files
  bool SEQ_create_script = false, SEQ_run_KV = false, SEQ_skip_background = false;
};

}  // namespace tvm
