// The stages of a run that the engine's build has, bound once by each front end (the console
// and the windowed program run the same job): the control-file reader, the set-up, the cycles
// and their profile, listing and integrated paths, the global searches and the end-of-run
// output. A run that reaches a stage the build lacks stops there with a message naming it.
#pragma once

namespace kv {

// Every table of the engine, as kv2k and wkv2k run it.
void bind_engine_stages();

// One path each, for tests that run a part of the engine; bind_engine_stages calls them all.
void bind_resolution_reader();     // Read_Pattern_Irf as the control-file reader's .irf reader
void bind_setup_stage();           // Conditions_Of_Run, the X-ray coefficients, the Laue histogram
void bind_phase_setup_stages();    // phase headers, data, atom tables, cell matrix, composition
void bind_profile_setup_stages();  // profile blocks, constraints, reflection lists, kernel check
void bind_final_setup_stages();    // search counts, limits and names, final checks, modes
void bind_cw_profile_path();       // the constant-wavelength paths, with bind_tof_ed_profile_paths
void bind_tof_ed_profile_paths();  // the time-of-flight and energy-dispersive paths
void bind_results_listing();       // the results of a cycle and the routines it calls
void bind_restraints_and_background_filter();  // soft and linear restraints, Fourier filter
void bind_end_of_run_output();     // every writer of the end-of-run output
void bind_integrated_listing();    // the reflection listing of the statistics and the merges
void bind_integrated_path();       // single-crystal intensities, with bind_integrated_listing
void bind_laue_cycle_links();      // Laue intensities and statistics

}  // namespace kv
