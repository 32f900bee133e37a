// The refinement arrays sized for a run: the dimension-file reader, the allocation of the 53
// arrays for the dimensions and npatt, their renewal for a reading, the annealing form of Y,
// the release and the fatal report of a failed allocation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "refinement/state/kv_arrays.h"

namespace kv {

// Reads MaxPOINT, MaxREFLX, MaxPARAM and MaxOVERL from korvalin.dim (the current directory,
// else the directory in KORVALIN); standard values for what it cannot read. Dimensions that
// would corrupt the reflection links stop the program.
void Read_Dimension_File();
// All 53 arrays for the dimensions and npatt; a failure stops the program, and so do arrays
// that need more than one array may hold or than the computer has (refuse_arrays_beyond_memory),
// before any is allocated.
void Allocate_Refinement_Arrays();
// What the 53 arrays of the dimensions and npatt need, measured without allocating: their
// bytes in all, and the first array larger than one array may hold (2147483647 bytes) with
// its bytes (empty: none).
struct ArraySizes {
  int64_t total = 0;
  std::string too_large;
  int64_t too_large_bytes = 0;
};
ArraySizes measure_refinement_arrays();
// Arrays of these sizes refused, before any is allocated, when one is larger than an array
// may hold or all need more than memory bytes (0: not known): a line naming the dimensions
// and their file, a line saying which limit, then Allocation_Error's report and the stop.
void refuse_arrays_beyond_memory(const ArraySizes& need, int64_t memory);
// Y with two columns for a simulated-annealing run.
void Allocate_Y_SimAnneal();
// Releases every allocated array in the release order; the flag becomes false.
void Deallocate_Refinement_Arrays();
// Reports the failed allocation of `name` (of requested_bytes, when known), releases
// everything and stops the program.
[[noreturn]] void Allocation_Error(std::string_view name, int64_t allocated_bytes, int64_t requested_bytes = -1);

// The refinement arrays for the dimensions and npatt, for a reading: an array that already
// has the bounds Allocate_Refinement_Arrays would give it is kept with what the last run left
// in it (Set_Default_Values, which follows, clears it: a large array of numbers gives back
// only the pages the run wrote), the others are allocated again. WGHT, which the defaults
// leave, is cleared here. A failure stops the program as the allocation does. True when
// every array was allocated anew, so that each holds its value-initialised contents.
bool renew_refinement_arrays();

}  // namespace kv
