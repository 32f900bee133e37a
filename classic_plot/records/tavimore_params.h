// The classic plot program's global store: one aggregate of the groups under params/, each
// field once, zero before the start sequence fills it. Later routines add their fields to
// the group they belong to, never a copy elsewhere.
//
// Also the routines that size the store: the paths and limits found at start, allocation
// and release of the pattern arrays, and the allocation-failure report.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "classic_plot/records/drawing_state.h"
#include "classic_plot/records/params/limits.h"
#include "classic_plot/records/params/options.h"
#include "classic_plot/records/params/paths.h"
#include "classic_plot/records/params/pattern_arrays.h"
#include "classic_plot/records/params/plot_state.h"
#include "classic_plot/records/params/reading_state.h"
#include "classic_plot/records/params/window_state.h"

namespace tvm {

struct Tavimore_params : Limits_params,
                         Pattern_arrays_params,
                         Paths_params,
                         Reading_state_params,
                         Plot_state_params,
                         Options_params,
                         Window_state_params,
                         Drawing_state_params {};

Tavimore_params& tavimore_params();
// Every field back to zero and every array released (a new run, or a test).
void reset_tavimore_params();

// Default limits of the store.
inline constexpr int32_t default_max_courbes = 15;
inline constexpr int32_t default_max_points = 50000;
inline constexpr int32_t default_max_points_without_settings = 15000;
inline constexpr int32_t default_max_refl = 6000;

// A directory with a trailing separator: the one the text already uses, else the system's.
std::string with_trailing_separator(std::string_view dir);

// KORVALIN and TAVIMORE into the paths, without a trailing separator.
void read_environment_paths();
// Start-up: environment, directory file, settings-file names, then the limits.
void read_dimensions();
// The three limits from the settings file's dimensions section.
void get_dimensions_arrays();
// (Re)allocates the 51 arrays to the current limits; a failure ends the program.
void allocate_arrays();
// (Re)allocates the eight work arrays to MaxPoints.
void allocate_tmp_arrays();
// Releases every allocated array of the store; harmless when nothing is allocated.
void deallocate_arrays();
// Reports a failed allocation of the named array, releases the store and ends the program.
[[noreturn]] void write_err(const std::string& name, std::size_t length);

// The one way the program ends: the hook (tests replace it) gets the status, then the run
// unwinds through fio::ProgramStop, which the program's main routine catches; the kit's loop
// ends with it.
using Exit_hook = std::function<void(int32_t status)>;
void set_exit_hook(Exit_hook hook);  // empty: none
[[noreturn]] void program_exit(int32_t status);

// Tests: the allocation of the array of this message name fails (blank: none).
void fail_allocation_of(const std::string& name);
// Whether the allocation of that name is made to fail.
bool allocation_fails(const std::string& name);

}  // namespace tvm
