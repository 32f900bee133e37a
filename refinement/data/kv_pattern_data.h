// The observed-pattern reader of a run: Read_Pattern_Data reads the data file of one pattern
// in the format its Ins code names and completes the pattern the same way for every format.
// The formats' own readers and the helpers they share are in kv_pattern_formats.h.
#pragma once

#include <cstdint>

namespace kv {

// Reads pattern n's data file (unit 4) into NPTS, Thmin, Step, Thmax, TXV, Y, VAR, IWW and the
// per-pattern values of Data_State; keeps the file open when pattern n + 1 names the same file
// and extension, thins by Ste, sets YMAX, clears YC and extends TXV by one step. Every failure
// ends the program through the Stop/Warning box (fio::ProgramStop), with the file closed.
void Read_Pattern_Data(int32_t n);

}  // namespace kv
