// The phase blocks of the control file: the name, the COMMANDS block, the header lines with
// the bond-valence line, the space-group line and the symmetry block (Read_Phase_Commands,
// Read_Magnetic_Symmetry); the per-pattern scale, profile, cell, orientation, asymmetry,
// shift, size and strain lines, the further parameters, the cell metric, the special
// reflections, the propagation vectors and the chirality line (Read_Phase_Lines,
// Read_Special_Reflections); the soft restraints (Read_Phase_Restraints).
//
// Every routine reads through the line conventions of kv_pcr_lines.h and reports the first
// error through the error record (findfmt_error_code and its lines, the last naming the line
// of the file), returning at once; what was read before the error stays.
#pragma once

#include <cstdint>
#include <string_view>

namespace kv {

// Name, COMMANDS block, header, bond-valence and space-group lines and the symmetry block of
// phase p (1..16); the phase's atom count Nat. Phase 1 starts the run's phase readers afresh
// (restraint flag, representation count).
int32_t Read_Phase_Commands(int32_t p);

// The CONTENT table taken again from the COMMANDS lines of phases 1..nph in phase order, as
// their reading takes it (the last CONTENT line wins); empty when no phase has one.
void take_phase_contents(int32_t nph);

// Integrated_Data_Present taken again from the final values of phases 1..nph in patterns
// 1..npatt: true when a phase has |Irf| = 4 in a pattern or the run mode Cry is 4. The header
// reader sets it before the run mode turns a phase's Irf to 4 (Cry other than 0 and 4), so the
// reading calls this once every phase is read.
void set_integrated_data_flag(int32_t nph, int32_t npatt);

// The symmetry block of phase p after its space-group line (symbol as cut on that line): the
// operator table, magnetic and displacement matrices, basis functions, time reversal and,
// when the block gives operators, the phase's space group.
void Read_Magnetic_Symmetry(int32_t p, std::string_view symbol);

// The per-pattern lines of phase p for every pattern it contributes to, then its propagation
// vectors and the chirality line.
void Read_Phase_Lines(int32_t p);

// The Nsp_Ref(p, n) special-reflection lines of phase p in pattern n: indices into the
// special-reflection table, parameters after the phase's last ordinary slot.
void Read_Special_Reflections(int32_t p, int32_t n);

// The Dis distance, Ang angle and Mom moment restraint lines of phase p, their labels matched
// to the run-wide numbers of the phase's atoms.
void Read_Phase_Restraints(int32_t p);

// These readers and the atom-line reader as the control-file reader's phase loop calls them
// (the loop's default binding).
struct PcrPhaseReaders;
void bind_phase_readers(PcrPhaseReaders& r);

// The messages the phase readers give (fixed texts; numbers are appended in the stated width).
namespace phase_msg {
inline constexpr std::string_view Name = " Error reading the phase name in PCR file. Phase: ";
inline constexpr std::string_view Command_Lines = " Error reading the command lines of Phase: ";
inline constexpr std::string_view Too_Many_Commands = " Too many command lines for Phase: ";
inline constexpr std::string_view Commands_Limit = " # limited to: ";
inline constexpr std::string_view Layer_Order =
    " Error reading the order of the supercell in layered structure. Phase: ";
inline constexpr std::string_view Domain_Population = " Error reading population of magnetic domains. Phase: ";
inline constexpr std::string_view Domain_Operator = " Error reading the operator of magnetic domains. Phase: ";
inline constexpr std::string_view No_Atoms =
    "  ERROR: You are trying to perform a calculation of intensities without atoms for phase ";
inline constexpr std::string_view No_Atoms_Pattern = " and pattern #";
inline constexpr std::string_view No_Atoms_Advice =
    "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!! ";
inline constexpr std::string_view Space_Group_Line = "  Error reading the space group symbol of phase ";
inline constexpr std::string_view Space_Group_Build = "  Error building the space group of phase ";
inline constexpr std::string_view Open_File = " => Error opening the file ";
inline constexpr std::string_view Checking_Group = " when checking space group";
inline constexpr std::string_view Checking_Cell = " when checking cell parameters";
inline constexpr std::string_view Too_Many_Ireps = " Too many irreducible representations. Phase: ";
inline constexpr std::string_view Too_Many_Magmat = " Too many magnetic rotation matrices in phase ";
inline constexpr std::string_view Too_Many_Depmat = " Too many atomic shifts rotation matrices in phase ";
inline constexpr std::string_view Operator_Text = "  Error reading a symmetry operator of phase ";
inline constexpr std::string_view Basr = " Error Reading BASR! ...less Basis Functions than asked. Phase: ";
inline constexpr std::string_view Basi = " Error Reading BASI! ...less Basis Functions than asked. Phase: ";
inline constexpr std::string_view Ops_Wrong = " Warning!!, symmetry op. are possibly wrong!";
inline constexpr std::string_view Ops_Supply = " Please, supply your own symmetry operators";
inline constexpr std::string_view Time_Reversal =
    " Error Reading time reversal symbols! ...please provide +1 or -1 for the first ";
inline constexpr std::string_view Time_Reversal_End = " symmetry operators";
inline constexpr std::string_view Zero_Widths = " Zero half-width parameters for phase";
inline constexpr std::string_view Zero_Widths_End = " and NO resolution-file provided! ";
inline constexpr std::string_view Zero_Widths_Advice =
    " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y ..";
inline constexpr std::string_view Po_Directions = "  Maximum 5 preferred orientation directions";
inline constexpr std::string_view Shift_Conditions = " Too many shift conditions! ";
}  // namespace phase_msg

}  // namespace kv
