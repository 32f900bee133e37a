// The checks of the peaks a search found and the saved peak lists.
#pragma once

#include <cstdint>
#include "classic_plot/processing/tvm_peak.h"

namespace tvm {

// Drops the peaks whose five neighbouring grid intensities do not all stand above
// (1 + peak_critere) times their background, and those without background.
void verif_intensite(const Vec1& x, const Vec1& y, int32_t n, int32_t& npeak);
// Drops the Ka2 partner of each Ka1/Ka2 doublet (positions taken as 2theta).
void search_doublets(int32_t& npeak);
// The peak list into a chosen *.APS file (or *.PRN, data lines only, while save_as_PRN).
void save_peak_search_results();

}  // namespace tvm
