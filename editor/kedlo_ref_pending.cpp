// Pages of the refinement dialog that are not built yet: each shows that it is under
// construction. A page built elsewhere takes its line out of here.
#include "editor/kedlo_refine.h"

namespace kedlo {

using refpage::pending;

// ---- pages of this group still to come -----------------------------------------------------------

}  // namespace kedlo
