// Shared pieces of the profile tests: the fixture files of tools/gen_profile_fixtures.py and
// tools/gen_cw_path_fixtures.py, read into the cases of kv_cycle_support.h (read_cases).
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/cycle/kv_profiles.h"
#include "refinement/tests/kv_cycle_support.h"

namespace kv_test {


}  // namespace kv_test
