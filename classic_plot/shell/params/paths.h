// Paths and file names found at start and kept through the run.
#pragma once

#include "classic_plot/shell/tvm_records.h"

namespace tvm {

// The files last chosen in the file dialogs.
struct Scroll_names {
  Text selected;  // full name of the last file chosen
  Text pattern, rietveld, raw, mic, WHP, ASS, IPC, INSTRM14, pdf, ps, hgl, cif, tvm, pgf, buf, bmp, irf,
      background, APS, PIC, SUP, XYN, XYY, KVSEQ_seq, KVSEQ_hkl, KVSEQ_dist, KVSEQ_mic, TPL;
};

// Names of the input and output files of the calculators and launchers.
struct File_names {
  Text PCR, DIC, SAT, TREOR, ITO, MCMY, PIK, XYY, KVS, NEW;
};

struct Paths_params {
  Text korvalin_path_name;   // value of KORVALIN, without a trailing separator
  Text tavimore_path_name;   // value of TAVIMORE, without a trailing separator
  bool korvalin_getenv = false;
  bool tavimore_getenv = false;
  Text tavimore_dir;         // the directory file tavimore.dir
  Text data_directory;       // the current data directory, with its trailing separator
  Text tavimore_file_setup;  // the settings file tavimore.set
  Text wdicvol04_file_setup;
  Text wtreor90_file_setup;
  Text current_file;         // the last file's name without its directory
  Scroll_names scroll_name;
  File_names file_name;
  Text current_file_name;
  Text PRF_reduit;      // the profile file's name without its directory
  Text fichier_reduit;  // the data file's name without its directory
  Text fit_file_name;
  Text experiment_date;
  Text RGB_color;
  Text tvm_legende;
  // Sequential-refinement results.
  Text SEQ_dat_code, SEQ_dat_file, SEQ_hkl_file, SEQ_dis_file, SEQ_first_datafile, SEQ_last_datafile,
      SEQ_script_file;
  fio::FStr<10> SEQ_dat_extension;
};

}  // namespace tvm
