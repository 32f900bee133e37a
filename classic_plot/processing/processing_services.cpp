// The crystallographic tools bound in the program's services table.
#include "classic_plot/processing/tvm_gen_hkl.h"
#include "classic_plot/processing/tvm_vol.h"
#include "classic_plot/processing/w8_mol.h"
#include "classic_plot/processing/tvm_irf_file.h"
#include "classic_plot/processing/tvm_irf.h"
#include "classic_plot/processing/tvm_sg.h"
#include "classic_plot/processing/processing_services.h"
#include "classic_plot/shell/services.h"

namespace tvm {

// Puts the functions that select and read an IRF file into the shared table returned by
// services(), so code that holds only the table can call them afterwards.
void bind_processing_services() {
  Services& s = services();
  s.select_irf_file.bind(select_irf_file);
  s.read_irf_file.bind(read_irf_file);
}

}  // namespace tvm
