// The names of a job typed with a path ("sub/pbso4"): the length of its folder part, the dot
// of the file's own name, and how a program names a file typed in the start folder from the
// job's folder. The length of the folder part serves kv2k and wkv2k (the Fourier template's
// reflection file), wkv2k's start and series, orvast, tavimore and tavimore-2006; the dot,
// tavimore, tavimore-2006 and nelvin; the name from the job's folder, wkv2k (the data file
// typed after the job, named from the job's folder, where its run works) and orvast (the
// control file as its binary map names it, from the map's folder).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fio {

// Whether "\" separates folders in a name of this system's files, as "/" does: on Windows,
// where the system takes it so, and nowhere else, where a file's name may hold it. (The plot
// programs pass true instead: they read names written on Windows on every system.)
#if defined(_WIN32)
inline constexpr bool windows_paths = true;
#else
inline constexpr bool windows_paths = false;
#endif

// The length of the folder part of a job's path, up to and with its last separator ("/", and
// "\" too on Windows): 0 when the path names no folder.
std::size_t job_folder_length(std::string_view job_path, bool windows);

// The place in path of the last "." of the file's own name (the part after job_folder_length;
// with `last` false its first "."), npos when that name has none: a folder's name may hold
// dots, and they end no file's name.
std::size_t name_dot(std::string_view path, bool windows, bool last = true);

// A name typed in the start folder `typed_folder` (the folder the command was typed in, its
// separator at its end or not), as the run names it from the job's folder `job_folder` (as
// typed, with its separator at the end): unchanged when job_folder is empty or the name is a
// full path (on Windows a drive starts one too); the path from the job's folder when the name
// lies there or below it ("sub/d.dat" with the job's folder "sub/" is "d.dat"); the name itself
// when it stands only in the job's folder, as the job's own file ("d.dat" with "sub/d.dat" and
// no "d.dat" in the start folder; also with `implied_extension` added, for a name that is
// given without the extension its reader adds); otherwise its full path from the start folder.
// No other spelling is undone: "a/../b" may not be "b" where "a" is a link.
std::string name_from_job_folder(std::string_view name, std::string_view job_folder, std::string_view typed_folder,
                                 bool windows, std::string_view implied_extension = {});

}  // namespace fio
