// Default values of the refinement state, set once per reading of a control file after the
// title, comment, NPATT and W_PAT lines and the allocation of the refinement arrays.
#pragma once

namespace kv {

// The refinement arrays for the dimensions and npatt, for a reading: an array that already
// has the bounds Allocate_Refinement_Arrays would give it is kept with what the last run left
// in it (Set_Default_Values, which follows, clears it: a large array of numbers gives back
// only the pages the run wrote), the others are allocated again. WGHT, which the defaults
// leave, is cleared here. A failure stops the program as the allocation does.
void renew_refinement_arrays();

// The job group, then the groups below in this order.
void Set_Default_Values();
void Default_Job_Values();
void Default_Pattern_Values();
void Default_Phase_Values();
void Default_Phase_Pattern_Values();
void Default_Parameter_Values();
void Default_Work_Values();

}  // namespace kv
