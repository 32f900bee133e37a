// Default values of the refinement state, set once per reading of a control file after the
// title, comment, NPATT and W_PAT lines and the allocation of the refinement arrays.
#pragma once

namespace kv {

// What the refinement arrays hold when the defaults are set: whatever was written since
// their allocation (they are cleared), or only their value-initialised contents, fresh from
// the allocation, which are their defaults (nothing is written).
enum class ArraysContent { Used, Fresh };

// The job group, then the groups below in this order.
void Set_Default_Values(ArraysContent arrays = ArraysContent::Used);
void Default_Job_Values();
void Default_Pattern_Values();
void Default_Phase_Values();
void Default_Phase_Pattern_Values();
void Default_Parameter_Values(ArraysContent arrays = ArraysContent::Used);
void Default_Work_Values();

}  // namespace kv
