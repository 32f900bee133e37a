// The writers this build has, bound into the links of the end-of-run output, and the driver
// bound into the run's stage table.
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/exports/kv_cif_files.h"
#include "refinement/exports/kv_anomalous_files.h"
#include "refinement/exports/kv_atom_coordinates.h"
#include "refinement/exports/kv_contribution_files.h"
#include "refinement/exports/kv_micro_files.h"
#include "refinement/exports/kv_plot_exports.h"
#include "refinement/exports/kv_profile_files.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/exports/kv_size_strain_files.h"
#include "refinement/exports/kv_structure_inputs.h"
#include "refinement/integrated/kv_integrated_output.h"
#include "refinement/integrated/kv_laue.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/kernels/kv_aspherical.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/listings/kv_analysis.h"
#include "refinement/listings/kv_end_of_run.h"
#include "refinement/state/kv_run.h"

namespace kv {

// Fills the shared table behind end_of_run_links() with small forwarding lambdas, then puts the
// end-of-run driver into the run's stage table. The driver looks each link up when its step comes,
// so this has to run before that stage is reached; a link still empty then costs its output and
// leaves only a message line. The lambdas capture nothing, so all they work on comes in as
// arguments or from shared state. Calling it again just assigns the same targets.
void Bind_End_Of_Run_Output() {
  End_Of_Run_Links& l = end_of_run_links();
  // The result must be passed back: true tells the caller that the control file was written.
  l.Write_New_Pcr = [](int32_t s, int32_t d) { return Write_New_Pcr(s, d); };
  l.Write_Mode_Structures = [](int32_t ph, int32_t nat) { Write_Mode_Structures(ph, nat); };
  l.Write_Magdom_Studio_Files = [](int32_t ph) { Write_Magdom_Studio_Files(ph); };
  l.Write_Scene_Files = [] { Write_Scene_Files(true); };
  l.Close_Scene_Files = [] { Close_Scene_Files(); };
  l.Write_Cfl_And_Distances = [](int32_t ph) { Write_Cfl_And_Distances(ph); };
  l.Laue_Statistics = [](int32_t p, int32_t ph, int32_t m, int32_t c) { Laue_Statistics(p, ph, m, c); };
  l.Sxtal_Statistics = [](int32_t p, int32_t ph, int32_t m, int32_t c) { Sxtal_Statistics(p, ph, m, c); };
  // Here nvk comes before nref, while Write_Prf_File takes nref first. Both are int32_t, so a swap
  // would compile without complaint.
  l.Write_Prf_Header = [](int32_t p, int32_t nvk, int32_t nref, float zero, float ymax) {
    Write_Prf_Header(p, nvk, nref, zero, ymax);
  };
  l.Write_Prf_File = [](int32_t p, int32_t nref, int32_t nvk, float bmin, float ymax) {
    Write_Prf_File(p, nref, nvk, bmin, ymax);
  };
  l.Write_Prf_Columns = [](int32_t p) { Write_Prf_Columns(p); };
  l.Write_Grace_File = [](int32_t p, int32_t nref, float ymax, int32_t n) { Write_Grace_File(p, nref, ymax, n); };
  l.Write_Igor_File = [](int32_t p, int32_t nref, int32_t nph, int32_t n) { Write_Igor_File(p, nref, nph, n); };
  l.Write_Pl1_Pl2_A = [](int32_t p, int32_t nref, float b, float y) { Write_Pl1_Pl2_A(p, nref, b, y); };
  l.Write_Pl1_Pl2_B = [](int32_t p, int32_t nref, float b, float y) { Write_Pl1_Pl2_B(p, nref, b, y); };
  l.Write_Pl1_Pl2_C = [](int32_t p, int32_t nref, float b, float y) { Write_Pl1_Pl2_C(p, nref, b, y); };
  l.Write_Calc_File = [](int32_t p, float ymax) { Write_Calc_File(p, ymax); };
  // The scales stay references from link to writer, so a change made by the writer is not lost in
  // a copy.
  l.Line_Printer_Plot = [](int32_t p, int32_t& s, int32_t& d) { Line_Printer_Plot(p, s, d); };
  l.Write_Extracted_Intensities = [](int32_t n, int32_t ph, int32_t p) { Write_Extracted_Intensities(n, ph, p); };
  l.Write_Mstf_File = [](int32_t p, int32_t n, int32_t ph) { Write_Mstf_File(p, n, ph); };
  // The sums and flags are running totals over the reflections of a phase, hence references; by
  // value each reflection's share would vanish on return.
  l.Write_Mic_File = [](int32_t p, int32_t k, float ic, float io, float& sa, float& se, float& sa2, float& se2,
                        int32_t& fs, int32_t& fe) { Write_Mic_Reflection(p, k, ic, io, sa, se, sa2, se2, fs, fe); };
  l.Write_Spr_File = [](int32_t p, int32_t npts) { Write_Spr_File(p, npts); };
  // nref is the number of points of the reference pattern here, not a reflection count as in the
  // profile writers.
  l.Write_Pgf_Sintl = [](int32_t q, int32_t ref, int32_t nq, int32_t nref) { Write_Pgf_Sintl(q, ref, nq, nref); };
  l.Write_Anomalous_Prf = [](int32_t q, int32_t ref, int32_t nq) { Write_Anomalous_Prf(q, ref, nq); };
  // Phase comes before pattern in this link and the next, the reverse of
  // Write_Phase_Contributions.
  l.Write_Size_File = [](int32_t ph, int32_t p) { Write_Size_File(ph, p); };
  l.Write_Strain_File = [](int32_t ph, int32_t p) { Write_Strain_File(ph, p); };
  l.Write_Shelx_Ins = [](int32_t p) { Write_Shelx_Ins(p); };
  l.Write_Fourier_Template = [](int32_t p) { Write_Fourier_Template(p); };
  l.Write_Superflip_Input = [](int32_t p) { Write_Superflip_Input(p); };
  l.Write_Edma_Input = [](int32_t p) { Write_Edma_Input(p); };
  l.Write_Density_Map = [](int32_t ph, int32_t offset, int32_t nat) { Write_Density_Map(ph, offset, nat); };
  l.Write_Atom_Coordinates = [](int32_t ph, int32_t offset) { Write_Atom_Coordinates(ph, offset); };
  l.Write_Phase_Contributions = [](int32_t p, int32_t ph) { Write_Phase_Contributions(p, ph); };
  l.Write_Structure_Cif = [](std::string_view name, int32_t nph, int32_t p) { Write_Structure_Cif(name, nph, p); };
  l.Write_Powder_Cif = [](std::string_view name, int32_t p) { Write_Powder_Cif(name, p); };
  l.Analysis_Of_Refinement = [](int32_t p, int32_t nph, int32_t npar, std::span<const float> chi2,
                                std::span<const float> rb, std::span<const float> rf, std::span<const float> io) {
    // Local copies are needed because the analysis overwrites its last argument with phase
    // fractions, while the spans are read-only.
    Vec<float, NPHT> c, b, f, s;
    // Spans count from 0 and Vec from 1, so phase 1 is read from element 0. Each span must hold
    // NPHT values, whatever nph is, since indexing a span checks no bounds.
    for (int32_t k = 1; k <= NPHT; ++k) {
      c(k) = chi2[std::size_t(k - 1)];
      b(k) = rb[std::size_t(k - 1)];
      f(k) = rf[std::size_t(k - 1)];
      s(k) = io[std::size_t(k - 1)];
    }
    Analysis_Of_Refinement(p, nph, npar, c, b, f, s);
  };
  // n is handed on to fit the stage's signature; the driver ignores it and uses its fixed-size
  // tables.
  stages().End_Of_Run_Output = [](int32_t n) { End_Of_Run_Output(n); };
}

}  // namespace kv
