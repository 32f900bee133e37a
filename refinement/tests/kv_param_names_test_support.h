// Shared pieces of the parameter-name tests: which names the parser takes, and the name the
// builders give the quantity a parsed key stands for.
#pragma once

#include "refinement/names/kv_param_names.h"

namespace kv_test {

// A name the parser takes: not blank and not marked as too long for its width.
inline bool parses(const kv::ParamName& n) {
  return n.len_trim() > 0 && n.view().find(kv::Name_Overflow_Mark) == std::string_view::npos;
}

// The name the builder of the key's family gives its quantity (blank for another family).
inline kv::ParamName built(const kv::ParameterNameKey& key) {
  kv::ParamName n;
  switch (key.family) {
    case kv::Name_Global: kv::Names_Global_Params(key.slot, key.pattern, n); break;
    case kv::Name_Atom: kv::Names_Atom_Params(key.atom, key.slot, key.phase, n); break;
    case kv::Name_Phase: kv::Names_Phase_Params(key.phase, key.slot, key.pattern, n); break;
    case kv::Name_Vector: kv::Names_Profile_Vk(key.phase, key.vector, key.slot, n); break;
    default: break;
  }
  return n;
}

}  // namespace kv_test
