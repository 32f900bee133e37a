// A committed fixture handed to a program as a user hands it a file: by a short name in the
// folder the test works in, never by the checkout's absolute path, which passes the width of a
// typed file name once the checkout lies deep enough.
#pragma once

#include <filesystem>
#include <string>

#include "murvlib/tests/scratch_support.h"

namespace murv_test {

// Copies `source` into `dir` (under its own file name, or `as`) and gives that name, relative
// to the folder. The test works in the folder (a ScratchDir made with enter); a failure to
// copy, or a folder the test is not in, fails the test.
std::string fixture_in(const ScratchDir& dir, const std::filesystem::path& source, const std::string& as = "");

}  // namespace murv_test
