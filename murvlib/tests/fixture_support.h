// A committed fixture handed to a program as a user hands it a file: by a short name in the
// folder the test works in, never by the checkout's absolute path, which passes the width of a
// typed file name once the checkout lies deep enough.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "murvlib/tests/scratch_support.h"

namespace murv_test {

// Copies `source` into `dir` (under its own file name, or `as`) and gives that name, relative
// to the folder. The test works in the folder (a ScratchDir made with enter); a failure to
// copy, or a folder the test is not in, fails the test.
std::string fixture_in(const ScratchDir& dir, const std::filesystem::path& source, const std::string& as = "");

// A folder made below `dir` whose absolute path is at least `length` characters long (a job
// folder deeper than any width a program could give a folder), built of names of less than
// a hundred characters each; the deepest one's path.
std::filesystem::path deep_folder(const ScratchDir& dir, std::size_t length = 300);
// What stands in `dir` beside the folders that lead to `deep` (made by deep_folder), but for
// the names in `kept`: files a run wrote outside its job folder.
std::vector<std::filesystem::path> written_outside(const ScratchDir& dir, const std::filesystem::path& deep,
                                                   const std::vector<std::string>& kept = {});

}  // namespace murv_test
