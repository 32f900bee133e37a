// The phase loop of the run set-up, first part: the phase heading and its lines in each pattern
// (model descriptions, magnetic domains, profile matching), the phase data heading with its
// counts, symmetry operators and space group, the initial atom tables with the site symmetry,
// the detail lines and symmetry modes, the rigid-body table, the multiple-cell matrix and the
// composition of the phase. Units 3 (.sym), 7 (.out), 8 (.sum) and 30 (_mdom.hkl) are the
// run's units; a unit that is not open drops what it is given.
#pragma once

#include <cstdint>

namespace kv {

// The phase heading, then for every pattern the phase contributes to its pattern lines.
void write_phase_header(int32_t ph);
// " =>-------> Data for PHASE:", the counts, operators and space group; the .sym block (Sym 1).
void write_phase_data(int32_t ph);
// The symmetry block of phase ph on unit 7 or 3; for Isy 0 stores Laue and Cen of the phase.
// Sets the library's hexagonal-axes flag for the phase. An unknown symbol stops the run.
void Write_Symmetry_Operators(int32_t ph, int32_t unit);
// The two fixed comment blocks of rigid-body and user-model (conical) phases, on unit 7.
void Write_Rigid_Body_Banner(int32_t ph);
void Write_Conical_Comments(int32_t ph);
// The magnetic domains of phase ph in pattern p (listing, summary, and the head of _mdom.hkl
// when the pattern's Hkl is 10).
void write_magnetic_domains(int32_t ph, int32_t p);

// The initial atom tables of phase ph (covalent radii first), with Mult and Site_Occ_Factor,
// the site symmetry on unit 3 (Sym 1), the detail lines and the symmetry modes.
void write_atom_tables(int32_t ph);
// The rigid-body atom table (|Jbt| 4) with the degrees-to-radians conversions.
void write_rigid_body_table(int32_t ph);
// The site symmetry and orbit of atom i (run-wide number) of phase ph on unit 3.
void write_site_symmetry(int32_t ph, int32_t i);
// The polarisation vectors and amplitudes of the symmetry modes (|Jbt| 6).
void list_symmetry_modes(int32_t ph);
// The transformation matrix for multiple-cell coordinates (|Jdi| 2).
void write_multiple_cell_matrix(int32_t ph);
// The composition: first-site occupation, ATZ, cell content, site occupations and density.
void write_phase_composition(int32_t ph);

// The run-wide number of the first atom of phase ph minus one (the earlier phases' atoms).
int32_t atoms_before(int32_t ph);

}  // namespace kv
