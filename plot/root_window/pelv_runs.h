// Runs of the refinement program from the plot program: a single run on a chosen control
// file whose calculated profile is then read into the next profile slot, and the dialog
// that gives the arguments of a sequential run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelv {

inline constexpr int32_t Sequential_Dialog = 151;

// Chooses the control file (and the data file when it needs one and none lies beside it),
// runs the refinement program on it, waits for its end and reads code.prf (else code_1.prf)
// into slot nperfiles + 1. status is true unless that profile was read.
void Run_Korvalin_Job(bool& status);

// Dialog 151: on OK `arguments` is "cyc <pcr> <data code> <first> <last>" with the first
// and last numbers in six-character fields and a Y or N per "Save" box; after Cancel status
// is true and message "Cancelled".
void Sequential_Run_Dialog(std::string& arguments, bool& status, std::string& message);

// What the single run starts, as the command line it shows and as the arguments it runs:
// the windowed build (an executable whose file name begins with "w") gets the job code and
// the data argument; any other gets them behind the console prefix, ending in " lprompt" when
// there is a data argument.
struct Refinement_Command {
  std::string text;
  std::vector<std::string> argv;
};
Refinement_Command Refinement_Command_Line(const std::string& executable, const std::string& console_prefix,
                                           const std::string& code, const std::string& data);

}  // namespace pelv
