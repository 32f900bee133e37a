// The refinement-profile files (formats 100-106): the loading entry, the folder's profile
// list and the readers of the refinement program's own calculated-profile file in its
// fixed-column, current, single-crystal and IGOR layouts.
#pragma once

#include <cstdint>
#include <string>

namespace tvm {

// Loads current_file_name under Num_file_format (100-106); result in Lecture_ok.
void lecture_rietveld_file();
// The .prf files beside current_file_name (prf_file_name, nb_prf_in_folder, index_prf).
void dir_prf_files();
// "! Erroneous format!" and Lecture_ok false; the caller goes on with its next line.
void info_erroneous_format();
void lecture_fichier_binaire_gsas();

// The refinement program's profile on unit 1: recognises the layout and reads it, then the
// zoom and the tic rows.
void lecture_fichier_prf();
void lecture_fichier_prf_1();        // "3111" fixed-column layout
void lecture_fichier_prf_3();        // current layouts +3 and -3 (reads unit 1 again)
void lecture_fichier_prf_cristal();  // single crystal
void lecture_fichier_prf2();         // IGOR text
// The single-crystal plot kind and the sorting choice; click_on_ok.
void select_plot_type();
void sort_single_crystal_data();

// The other programs' profiles on unit 1: Rietan's plot file, Zadero's four columns, and
// XND's plot file with its reflection file (the plot file's name up to ".PLG", ".hkl").
void lecture_fichier_rietan2000_pat();
void lecture_fichier_zadero_gra();
void lecture_fichier_xnd();
void read_xnd_hkl(const std::string& file);

// Jana2000 and Jana2006 profiles (format 102).
void lecture_fichier_jana2000_2006_prf();

// Powder CIF profiles: the pattern count (the file left before the first pattern to read),
// one pattern a call from the current position, and the swap of a time-of-flight profile's
// X between its time-of-flight and d-spacing columns.
void lecture_fichier_cif_profile_nb_pattern();
void lecture_fichier_cif_profile();
void passage_tof_d_cif();
void passage_d_tof_cif();

// A layout-1 reflection code: phase, wavelength index and indices.
struct Reflection_code {
  int32_t phase = 0, wave = 0, h = 0, k = 0, l = 0;
};
Reflection_code decode_reflection_code(int32_t code);
// "(  h  k  l)", each index in three columns.
std::string hkl_label(int32_t h, int32_t k, int32_t l);

// Reads the profile file open on unit 1 into slots 1-5 (format 100).
void lecture_fichier_plv();

}  // namespace tvm
