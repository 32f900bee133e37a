// Paths and file names found at start and kept through the run.
#pragma once

#include "classic_plot/shell/tvm_records.h"

namespace tvm {

// The files last chosen in the file dialogs.
struct Scroll_names {
  Text selected;  // full name of the last file chosen
  Text rietveld;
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
};

}  // namespace tvm
