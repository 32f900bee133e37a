// The stages of a run that the engine's build has, bound once by each front end (the console
// and the windowed program run the same job): the control-file reader, the set-up, the cycles
// and their profile, listing and integrated paths. A run that reaches a stage the build lacks
// stops there with a message naming it.
#pragma once

namespace kv {

void Bind_Engine_Stages();

}  // namespace kv
