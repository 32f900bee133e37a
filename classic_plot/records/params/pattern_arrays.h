// The pattern store: the arrays sized by the limits (allocated by allocate_arrays, in the
// order of its table), the work arrays of allocate_tmp_arrays and the arrays that other
// routines allocate on demand. All are 1-based; X, Y and sigY are (point, pattern).
#pragma once

#include <cstdint>
#include <string>

#include "classic_plot/records/tvm_records.h"
#include "runtime/array.h"
#include "runtime/items.h"  // fio::Logical, the flags of flag arrays

namespace tvm {

template <class T>
using Vec = fio::Array<T, 1>;
template <class T>
using Mat = fio::Array<T, 2>;

struct Pattern_arrays_params {
  Vec<Data_file_features> data_file;
  Vec<File_kind> tavimore_data_file;      // 16
  Vec<File_kind> tavimore_raw_data_file;  // 7
  Vec<File_kind> prof_fit_file;           // 7
  Vec<File_kind> MIC_file;                // 4
  Vec<int32_t> MIC_Format_Fichier;
  Vec<int32_t> KV_format;
  Vec<int32_t> nombre_de_points;
  Mat<float> X;
  Mat<float> Y;
  Vec<fio::Logical> fit_point;
  Vec<int32_t> code;  // MaxPoints
  Vec<float> Xmin, Xmax, Ymin, Ymax;
  Vec<int32_t> my_diffracto;
  Vec<float> Moniteur;
  Vec<float> step_size;
  Vec<float> longueur_d_onde;
  Vec<float> p1, p2;
  Vec<float> temperature;
  Vec<Pattern_features> pattern, set_pattern;
  Vec<Pattern_features> PRF_pattern, set_PRF_pattern;
  Vec<Pattern_features> PLV_pattern, set_PLV_pattern;
  Vec<Pattern_features> MIC_pattern, set_MIC_pattern;
  Vec<fio::Logical> trace_pattern;
  Vec<fio::Logical> trace_section;  // 7
  Vec<Reflection> H_ref;    // MaxRefl (MaxPoints for the microstructure readers)
  Vec<float> ALOW, AHIGH;   // 100 excluded regions
  Mat<fio::FStr<32>> vecteur_k;  // 16 x 64
  Vec<fio::Logical> write_indices_reflexion, write_position_reflexion, write_d_reflexion;  // 16
  Vec<Text> version;        // program_kind_slots
  Vec<int32_t> nb_dos_arg;  // program_kind_slots
  Vec<fio::Logical> korvalin_progr; // 12
  Vec<fio::FStr<16>> user_progr_name;  // 12
  Vec<fio::PathText> user_progr;       // 12, paths kept whole
  Vec<fio::PathText> user_progr_help;  // 12, paths kept whole
  Vec<fio::FStr<32>> web_site_name;    // 5
  Vec<Text> web_site_address;          // 5
  Vec<Text> web_site_comment;          // 5
  Vec<fio::PathText> user_file_extension;  // 4, the file patterns of the edit menu, kept whole
  Vec<fio::PathText> user_file_name;       // 4, their kinds, kept whole

  // Work arrays (allocate_tmp_arrays).
  Vec<float> tmp_ALOW, tmp_AHIGH;  // 100
  Vec<float> tmp_X, tempo_X, tmp_Y, tempo_Y, tmp_sigY;  // MaxPoints
  Vec<int32_t> tmp_int;                                 // MaxPoints

  // Allocated by their users; released by deallocate_arrays.
  Mat<float> sigY;  // MaxPoints x (MaxCourbes, or 1 without sigma_arrays)
  Vec<fio::Logical> sigma, raw_sigma;
  Vec<float> position_pic, intensite_pic, background_pic;
  Vec<float> background_X, background_Y;  // background points of a search or a drawing
  Vec<float> select_point_X, select_point_Y;  // the points the mouse selected
  Vec<float> X_IRESO_4, HG_IRESO_4, HL_IRESO_4;
  Vec<fio::PathText> prf_file_name;  // the profile files of the data folder (dir_prf_files), kept whole
  Vec<std::string> XRDML_line, XRDML_intensities_line;  // lines of up to 256000 characters
};

}  // namespace tvm
