// The reflection positions of a space group and cell: the parameters dialog, the cell's
// metric, the 2theta of a reflection, the lists written (gen_hkl.out, gen_hkl_out.txt) and
// the lines of a text file. State: hkl_gen_module.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvm {

void hkl_generation();
void init_hkl_generation_parameters();
// The parameters dialog; ok 1 when usable parameters were entered.
void get_hkl_generation_parameters(int32_t& ok);
// The metric of the crystal system of hkl_spg_number imposed on hkl_cell and hkl_angles.
void verif_cell_parameters();
// 2theta (degrees) from s = sin(theta)/lambda (1/angstrom) and the wavelength (angstrom).
void calcul_2theta(float s, float lambda, float& tth);

// The lines of a text file, without their line ends.
std::vector<std::string> text_file_lines(const std::string& path);

}  // namespace tvm
