// Text helpers the windowed front ends share: fixed-length texts as the job files hold them,
// Fortran-style number fields, free-format numbers, file names and the safe write of a job file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/status.h"

namespace front_end {

// The first n characters (the whole text when shorter).
std::string cut(std::string s, std::size_t n);
std::string ltrim(const std::string& s);
std::string rtrim(const std::string& s);
std::string trim(const std::string& s);
// Cut or blank-padded to exactly n characters.
std::string pad(std::string s, std::size_t n);
// Fortran's Fw.d and Iw: asterisks when the number does not fit.
std::string fixed(double v, int w, int d);
std::string integer(int64_t v, int w);

// The first n reals of a text in free format (blanks or commas between them); false when fewer
// than n read or a word before them is no number.
bool read_reals(const std::string& text, std::size_t n, float* out);
// How many numbers GETNUM finds in a text; -1 when a word is no number. The numbers go to `out`.
int32_t count_numbers(const std::string& text, std::vector<float>& out);

// The name part of a path: after its last separator (`sep` or "/").
std::string after_separator(const std::string& path, char sep);
// A file name without its extension: cut before the last "." of the name part, so that a
// directory whose name holds a "." stays whole. Empty when the name part has no ".", unless
// `whole_when_none`.
std::string without_extension(const std::string& path, char sep, bool whole_when_none);

// Writes the lines to `name` through a temporary file beside it, renamed onto it only when
// whole, so that a failed write leaves an old file as it was; an error naming the file and the
// reason (a read-only file, a symbolic link, a missing folder) when it fails. The save of the
// front end's job: the job file it has loaded is written (fio::DocumentSave).
fio::Status write_lines(const std::string& name, const std::vector<std::string>& lines);

// The folder of a job's files: the folder of its path (absolute), or the current folder when
// the path names none.
std::string job_folder(const std::string& job_path, char sep);

}  // namespace front_end
