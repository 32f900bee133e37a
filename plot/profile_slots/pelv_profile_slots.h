// The record operations on the plot program's profile slots (the slot list itself is in
// state/pelv_profile_slots_state.h): empty a record, deep-copy it, exchange two, sort the
// list by a key per slot, and trim the point arrays of a freshly read pattern.
#pragma once

#include <cstdint>
#include <span>

#include "plot/state/pelv_profile_slots_state.h"


namespace pelv {

// Puts a profile that a reader gave into the slot after the last one; the slot's number, or
// 0 (the slots unchanged) when every slot is taken.
int32_t store_profile(Profile_Slots& slots, LoadedProfile&& profile);
// Notes the file a profile of slots was read from (its directory and name, made absolute)
// among slots.loaded_files; a profile the program made (a sum, a copy) names no file read.
void note_loaded_file(Profile_Slots& slots, const Profile_Info& info);

// Empties a pattern record: texts blank, ranges, npts and the conversion constants 0, the
// x, y, sigma, ycalc and background arrays released with their flags. The point status and
// contribution arrays (and their flag) are left as they are: every reader replaces them.
void Init_Profile(murv::Diffraction_Pattern& pat);
// Empties a profile record: texts blank, counts 0, every excluded-region limit 0, the seven
// arrays released.
void Init_Profile_Info(Profile_Info& info);

// The destination becomes an independent copy of the source: each array with the source's
// bounds, an unallocated one unallocated and a 0-element one allocated with 0 elements.
void Copy_Profile(const murv::Diffraction_Pattern& source, murv::Diffraction_Pattern& destination);
void Copy_Profile_Info(const Profile_Info& source, Profile_Info& destination);

// a and b exchange their whole contents; the arrays move, nothing is copied.
void Swap_Profiles(murv::Diffraction_Pattern& a, murv::Diffraction_Pattern& b);
void Swap_Profile_Info(Profile_Info& a, Profile_Info& b);

// Reorders slots 1..nperfiles by key (keys[j - 1] is the key of slot j; reordered with the
// slots): order 1 ascending, 2 descending, anything else nothing. A bubble sort of nperfiles
// passes with strict comparisons: equal keys keep their order and a NaN never exchanges.
void Sort_Profiles(int32_t order, std::span<float> keys);

// Trims x, y and ycalc of the newest slot's pattern to npts elements (0 when npts is
// negative), keeping their first values; unallocated arrays stay unallocated and the other
// arrays are untouched.
void Store_Pattern_In_Profile(murv::Diffraction_Pattern& pat);

}  // namespace pelv
