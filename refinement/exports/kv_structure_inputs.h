// Inputs for other structure programs written at the end of a run: the SHELX instruction
// file of phase 1, the input template of the console Fourier-map program and the keyword
// files of the charge-flipping programs Superflip and EDMA. Each writer has
// a stream form (the file's text; false and nothing written when the phase cannot be
// written) and a run form that opens the run file, writes it and closes it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace kv {

// Job code + ".ins": title, cell with pattern n's wavelength, LATT/SYMM, SFAC/UNIT, the fixed
// refinement and map instructions, the atoms of phase 1 and "HKLF 3" just before END (SHELX
// stops reading instructions at HKLF). Labels are cut to four characters, kept unique.
// A first atom with occupancy 0 is refused with a message naming it, and no file is written.
bool Write_Shelx_Ins(std::ostream& out, int32_t n);
void Write_Shelx_Ins(int32_t n);

// Job code + ".inp": the keyword template of the console Fourier program for pattern n's
// reflection file, with the atoms of phase 1 at their chemical occupancies. A first site of
// occupancy 0 is refused like the SHELX file's.
bool Write_Fourier_Template(std::ostream& out, int32_t n);
void Write_Fourier_Template(int32_t n);

// Job code + ".spf": the Superflip keyword file for pattern n's reflection file, with phase
// 1's cell, every operator of its group and its cell content.
void Write_Superflip_Input(std::ostream& out, int32_t n);
void Write_Superflip_Input(int32_t n);

// The EDMA keyword file "edma.input" that reads Superflip's density; with several patterns
// asking for it, each replaces the one before and the last one's remains.
void Write_Edma_Input(std::ostream& out, int32_t n);
void Write_Edma_Input(int32_t n);

// Phase 1's cell content by species for pattern n's numbering, in the order the atoms first
// use the species: "  Fe4  O6" (names as first letter upper case, the rest lower case).
std::string composition_text(int32_t n);

// The title the structure inputs write: trimmed, from its fifth character when it begins "COMM".
std::string export_title();

}  // namespace kv
