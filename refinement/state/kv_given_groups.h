// The space-group symbols the control file gave the phases whose symbol the reflection
// generation replaced by its centrosymmetric group: a magnetic phase given by its operators
// and the symbol "P 1" generates its reflections in "P -1" and keeps that symbol for the rest
// of the run (the control file written back names it), but the structure CIF and the scene
// files name the group the phase was given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Keeps the symbol phase k was given, before the generation replaces it (reset with the run).
void keep_given_space_group(int32_t k, std::string_view symbol);
// The symbol kept for phase k, or the phase's symbol when none was replaced.
std::string given_space_group(int32_t k);

}  // namespace kv
