// The store's start values, the copy of the settings file's plot styles into the styles in
// use, the program's reset, and two helpers of the program launchers.
#pragma once

#include <cstdint>

namespace tvm {

// Every start value of the store (environment, settings, flags, texts, per-slot values).
void init_param();
// The styles in use from their settings-file copies.
void definition_couleurs();
// The reset: side windows closed, directory file saved, store and settings rebuilt, start
// screen shown.
void reinitialisation();
// Entry i of nb_dos_arg from the kind text of program i (entry i of version).
void windows_or_dos_version(int32_t i);
// data_directory from the toolbar's settings file tkv.set, when it names one.
void get_tkv_working_directory();

}  // namespace tvm
