// Paths and file names found at start and kept through the run. Every field that holds a
// folder, a file name or a program's path is kept whole, however long.
#pragma once

#include "classic_plot/records/tvm_records.h"
#include "runtime/path_text.h"

namespace tvm {

// The files last chosen in the file dialogs.
struct Scroll_names {
  fio::PathText selected;  // full name of the last file chosen
  fio::PathText pattern, rietveld, raw, mic, WHP, ASS, IPC, INSTRM14, pdf, ps, hgl, cif, tvm, pgf, buf, bmp, irf,
      background, APS, PIC, SUP, XYN, XYY, KVSEQ_seq, KVSEQ_hkl, KVSEQ_dist, KVSEQ_mic, TPL;
};

// Names of the input and output files of the calculators and launchers.
struct File_names {
  fio::PathText PCR, DIC, SAT, TREOR, ITO, MCMY, PIK, XYY, KVS, NEW;
};

// Kind texts and argument counts of the programs: built-in entries at positions 1-10,
// user program j at position 10 + j.
inline constexpr int32_t builtin_program_slots = 10;
inline constexpr int32_t max_user_programs = 12;
inline constexpr int32_t program_kind_slots = builtin_program_slots + max_user_programs;
inline constexpr int32_t user_program_position(int32_t j) { return builtin_program_slots + j; }
inline constexpr int32_t max_web_sites = 5;

struct Paths_params {
  // The folders the variables name and the files in them are kept whole.
  fio::PathText korvalin_path_name;   // value of KORVALIN, without a trailing separator
  fio::PathText tavimore_path_name;   // value of TAVIMORE, without a trailing separator
  bool korvalin_getenv = false;
  bool tavimore_getenv = false;
  fio::PathText tavimore_dir;         // the directory file tavimore.dir
  fio::PathText data_directory;       // the current data directory, with its trailing separator
  fio::PathText tavimore_file_setup;  // the settings file tavimore.set
  fio::PathText wdicvol04_file_setup;
  fio::PathText wtreor90_file_setup;
  fio::PathText current_file;  // the last file's name without its directory
  Scroll_names scroll_name;
  File_names file_name;
  fio::PathText current_file_name;
  fio::PathText PRF_reduit;      // the profile file's name without its directory
  fio::PathText fichier_reduit;  // the data file's name without its directory
  fio::PathText fit_file_name;
  Text experiment_date;
  Text RGB_color;
  Text tvm_legende;
  // Sequential-refinement results.
  fio::PathText SEQ_dat_code, SEQ_dat_file, SEQ_hkl_file, SEQ_dis_file, SEQ_first_datafile, SEQ_last_datafile,
      SEQ_script_file, SEQ_mic_file;
  fio::FStr<10> SEQ_dat_extension;

  // The programs the menus start: path and position of the kind text.
  fio::PathText Korvalin, Kv_console, my_editor, dicvol, supercell, treor, ito, kedlo, tervosin, nelvin;
  int32_t num_korvalin = 0, num_kv_console = 0, num_edit = 0, num_dicvol = 0, num_lomerine = 0, num_treor = 0,
          num_ito = 0, num_kedlo = 0, num_tervosin = 0, num_nelvin = 0;
  int32_t nb_progs = 0, nb_user_progr = 0;
  fio::PathText system_browser, system_PS_viewer, system_PDF_reader, system_BMP_viewer, system_HGL_viewer, system_CIF_viewer;
  int32_t nb_web_sites = 0;
  // What follows a refinement run.
  bool plot_prf = false, edit_pcr = false, edit_new = false, edit_kedlo = false, draw_kvs = false;
};

}  // namespace tvm
