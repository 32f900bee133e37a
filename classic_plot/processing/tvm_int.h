// The integration of the pattern on screen between two clicked limits above the straight
// background through the clicked levels, with its results file.
#pragma once

#include <cstdint>
#include <string>

namespace tvm {

// Integrates points i1..i2 of the pattern on screen above the line through the two levels
// of slot Npat + 1 ("integration_limits"); the indices come back in increasing order. The
// results go to the integration window, the log and the open results file.
void calcul_integration(int32_t& i1, int32_t& i2);
// The grey area of an integration over points i1..i2 of pattern k (n of them), down to the
// straight background through the two clicked limits, added to the window's picture.
void filled_polygone(int32_t k, int32_t n, int32_t i1, int32_t i2);
// The results file of an integration mode: opened for appending (its header written, true)
// by the command that starts the mode, closed by the mode's right click.
bool open_integration_results(const std::string& name);
void close_integration_results();
bool integration_results_open();

inline constexpr const char* integration_header =
    "        Xlow       Xhigh    centroid     left BG  right BG   Integr. int.      pos. part      neg. part";

}  // namespace tvm
