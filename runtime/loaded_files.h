// The files a program has loaded, known in one place, and the gate that every write of the
// program passes before anything is written. A reader that has loaded a file names it (add),
// or a program whose store lists what it has loaded gives that list through one function
// (set_source). The runtime's writers ask the gate themselves: fio::AtomicFile and all that
// write through it (write_file_atomic, the units, the kit's pictures, bitmaps and printed
// pages), fio::AppendFile, os::copy_file and a started program's output file. So no write a
// program makes, its own or the kit's on its behalf, replaces a file it has loaded; the
// refusal is check_run_files's "Cannot open file 'X': it would replace the input file 'Y' of
// this run, which is left as it was", shown the program's way (set_refusal_shown) and kept
// among the run's write failures. A program that names no loaded file is never refused here.
//
// A file the run has written itself is its own output, written anew even once loaded (a
// curve the program calculates, writes and then shows as a pattern): but only while the file
// the run wrote stands at the name unchanged (the same device, inode, size and time of its
// last change). A name that passed the gate once, with nothing written there since, or whose
// file was written over by another program, or replaced by another file and loaded, is set
// against the loaded files again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/status.h"

namespace fio {

namespace loaded_files {
// A file the program has loaded (by the name it was read under); remove() when it lets it go.
void add(const std::string& path);
void remove(const std::string& path);
// The program's own list of its loaded files, asked at each write; an empty function drops it.
void set_source(std::function<std::vector<std::string>()> source);
// Every file the program has loaded now: the source's, then those added.
std::vector<std::string> names();
// How the program shows a refusal of the gate (its message box); an empty function shows none.
// A refusal met while one is being shown (the box's own log line) is not shown again.
void set_refusal_shown(std::function<void(const Status&)> show);
// Forgets the names, the source, the way of showing and the files the run wrote.
void reset();
}  // namespace loaded_files

// Notes that the file now at path was written by this run (its writer has just put it there);
// never throws, so that a write already in place never fails afterwards.
void note_run_wrote(const std::string& path) noexcept;
// The file at path is one this run wrote, unchanged since.
bool run_wrote(const std::string& path);

// An output set against the loaded files (unless the file at its name is the run's own,
// run_wrote) and against the files the action itself reads (inputs, always): ok, or the
// refusal naming the first file it would replace. Only a file the output's name reaches is
// replaced by a write onto a new file renamed into place (the same name, another spelling of
// it, a symbolic link to it; check_renamed_outputs); in_place: the output is written into the
// file that stands, through every name it has, so a hard link is refused too (check_run_files).
Status check_write_over(const std::string& output, const std::vector<std::string>& loaded,
                        const std::vector<std::string>& inputs, bool in_place);
// The gate: check_write_over with the program's loaded files (loaded_files::names()).
Status check_write(const std::string& output, const std::vector<std::string>& inputs = {}, bool in_place = false);
// check_write, a refusal shown the program's way and noted among the write failures
// (note_write_failure): what each writer asks before it writes.
Status pass_write_gate(const std::string& output, const std::vector<std::string>& inputs = {}, bool in_place = false);

}  // namespace fio
