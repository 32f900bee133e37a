// Default values of the refinement state, set once per reading of a control file after the
// title, comment, NPATT and W_PAT lines and the allocation of the refinement arrays.
#pragma once

namespace kv {

// The job group, then the groups below in this order.
void Set_Default_Values();
void Default_Job_Values();
void Default_Pattern_Values();
void Default_Phase_Values();
void Default_Phase_Pattern_Values();
void Default_Parameter_Values();
void Default_Work_Values();

}  // namespace kv
