// The user's own lines kept when the editor writes a control file: the writer's text of the
// model as it was read (`base`) is compared with the file as read (`user`) and with the
// writer's text now (`edited`); the result is the user's file with the writer's changes of
// base → edited put in, line by line. Where the writer's normal form differs from the user's
// file (a flag the reading set, a default line the reader did not read, a comment of its own)
// and no edit touched that line, the user's line stays.
#pragma once

#include <string>

namespace kedlo {

// The merged text. A change of `edited` that overlaps a line where `user` differs from `base`
// takes the edited lines. Texts far apart (more than a few thousand changed lines) give `edited`.
std::string keep_user_lines(const std::string& user, const std::string& base, const std::string& edited);

}  // namespace kedlo
