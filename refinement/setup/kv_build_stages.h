// The stages of a run that the engine's build has, bound once by each front end (the console
// and the windowed program run the same job): the control-file reader, the set-up, the cycles
// and their profile, listing and integrated paths, the global searches and the end-of-run
// output. A run that reaches a stage the build lacks stops there with a message naming it.
#pragma once

namespace kv {

// Every table of the engine, as kv2k and wkv2k run it.
void Bind_Engine_Stages();

// One path each, for tests that run a part of the engine; Bind_Engine_Stages calls them all.
void bind_resolution_reader();     // Read_Pattern_Irf as the control-file reader's .irf reader
void bind_setup_stage();           // Conditions_Of_Run, the X-ray coefficients, the Laue histogram
void bind_phase_setup_stages();    // phase headers, data, atom tables, cell matrix, composition
void bind_profile_setup_stages();  // profile blocks, constraints, reflection lists, kernel check
void bind_final_setup_stages();    // search counts, limits and names, final checks, modes
void Bind_Cw_Profile_Path();       // the constant-wavelength paths, with Bind_Tof_Ed_Profile_Paths
void Bind_Tof_Ed_Profile_Paths();  // the time-of-flight and energy-dispersive paths
void Bind_Results_Listing();       // the results of a cycle and the routines it calls
void Bind_Restraints_And_Background_Filter();  // soft and linear restraints, Fourier filter
void Bind_End_Of_Run_Output();     // every writer of the end-of-run output
void Bind_Integrated_Listing();    // the reflection listing of the statistics and the merges
void Bind_Integrated_Path();       // single-crystal intensities, with Bind_Integrated_Listing
void Bind_Laue_Cycle_Links();      // Laue intensities and statistics

}  // namespace kv
