// End-of-run outputs of integrated data: the reduction of equivalent reflections (.mrg report,
// the rewritten Fourier file, job_<ph>_<n>_merged.int), the integrated-intensity file of the
// calculated reflections of the simulation mode, the extracted intensities of a profile fit
// (_cltr.int, .pow and the .cdr template), and the reflection listing with its side files that
// the statistics write in their listing call (bound by bind_integrated_listing).
#pragma once

#include <cstdint>

#include "refinement/integrated/kv_sxtal.h"  // SxtalWalkRow

namespace kv {

// The Fourier reflection file of the statistics' listing call.
inline constexpr int32_t Unit_Fourier = 9;

// Reads the reflection lines (3i4,5f14.6: h k l, Fc, phase, Fo, sigma, sin theta/lambda) of the
// open unit from its start, groups the reflections that the space group of `phase` maps onto
// each other (Friedel pairs too unless pattern 1 is X-ray data, Job 0) within a window of equal
// sin theta/lambda, writes the report job.mrg, and replaces the unit's content by one line per
// group (3i4,2f14.8,f12.4: h k l, averaged Fo, Fc, phase). The unit stays open. A line that does
// not read leaves the file as it was, with a message naming the file and the line.
void Merge_Equivalents(int32_t unit, int32_t phase);

// Groups the integrated reflections of phase ph in pattern p that have the same sin theta/lambda
// and the same calculated intensity, writes job_<ph>_<p>.mrg and job_<ph>_<p>_merged.int, and
// returns in rf the agreement (per cent) of the averaged observed and calculated intensities.
void Merge_Equivalents_Int(int32_t p, int32_t ph, float& rf);

// The integrated-intensity file of the calculated values of phase ph in pattern p (simulation
// mode): job.int for phase 1, job_ph<n>.int for a later phase, on unit 15 (left open).
void Write_Calculated_Int_File(int32_t ph, int32_t p);

// The extracted intensities of phase ph in pattern p: positions 1..n of FHASEN hold the rows (as
// reals), FOBS and SIGM their values. Overlapping peaks are regrouped (FOBS and SIGM change);
// |Jvi| 11 writes job<ph>_cltr.int, |Jvi| 12 job.pow and job.cdr; the grouping conditions go to
// the listing.
void Write_Extracted_Intensities(int32_t n, int32_t ph, int32_t p);

// The reflection listing of mode 1 of the statistics, with its side files and Fourier lines:
// opened before the walk over the rows, one line per row, closed (and merged) after it.
void sxtal_listing_start(int32_t ipatt, int32_t iph);
void sxtal_listing_row(const SxtalWalkRow& row);
void sxtal_listing_finish(int32_t ipatt, int32_t iph);

}  // namespace kv
