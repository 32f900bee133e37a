// The files a program has loaded, known in one place, and the gate that every write of the
// program passes before anything is written. A program that loads files gives, once as it
// starts, the one function that lists what it has loaded now (set_source), read from its own
// store at each write: a file let go is no longer listed, with nothing to undo. The runtime's
// writers ask the gate themselves: fio::AtomicFile and all that write through it
// (write_file_atomic, the units, the kit's pictures, bitmaps and printed pages),
// fio::AppendFile, write_file_in_place, os::copy_file and a started program's output file. So
// no write a program makes, its own or the kit's on its behalf, replaces a file it has loaded;
// the refusal is check_run_files's "Cannot open file 'X': it would replace the input file 'Y'
// of this run, which is left as it was", shown the program's way (set_refusal_shown) and kept
// among the run's write failures. A program that names no loaded file is never refused here.
// The program's own Save of a document it has loaded says so (DocumentSave), and is written.
//
// A name is set against a loaded file by what it reaches, not by how it is spelled: the
// entry in a folder known by device and inode (same_entry, so a folder reached through a bind
// mount or a link is one folder), and the file there by device and inode.
//
// A file the run has written itself is its own output, written anew even once loaded, but only
// by a write of the kind that made it (a curve the program calculates, writes, shows as a
// pattern and calculates again: OwnOutputKind) and only while the file the run wrote stands at
// the name unchanged (the same device, inode, size and time of its last change). Any other
// write over it (a page, a plot file, a picture, a list) is refused like a write over any
// loaded file, as is one over a name whose file was written over by another program, or
// replaced by another file and loaded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/status.h"

namespace fio {

namespace loaded_files {
// The program's own list of its loaded files, asked at each write; an empty function drops it.
void set_source(std::function<std::vector<std::string>()> source);
// Every file the program has loaded now (the source's list).
std::vector<std::string> names();
// How the program shows a refusal of the gate (its message box); an empty function shows none.
// A refusal met while one is being shown (the box's own log line) is not shown again.
void set_refusal_shown(std::function<void(const Status&)> show);
}  // namespace loaded_files

// While one stands (in this thread), the writes are of this kind of the program's own outputs
// (kind: a text that lives as long as the program, such as a literal): a file that a write of
// this kind put in place, and that the program loaded since, is written anew by a write of the
// same kind. Writes outside any kind are never exempt.
class OwnOutputKind {
 public:
  explicit OwnOutputKind(const char* kind) noexcept;
  ~OwnOutputKind();
  OwnOutputKind(const OwnOutputKind&) = delete;
  OwnOutputKind& operator=(const OwnOutputKind&) = delete;

 private:
  const char* outer_;
};

// While one stands (in this thread), the program saves its own document, a file it has loaded,
// under path (a scene, a job the user edits, its Save or Save As): the loaded file that path
// reaches is written, every other loaded file is set against the write as always. A picture,
// a page or an export outside one never replaces the document.
class DocumentSave {
 public:
  explicit DocumentSave(const std::string& path);
  ~DocumentSave();
  DocumentSave(const DocumentSave&) = delete;
  DocumentSave& operator=(const DocumentSave&) = delete;

 private:
  std::string path_;
  const DocumentSave* outer_;
  friend Status check_write(const std::string&, const std::vector<std::string>&, bool);
};

// Notes that the file now at path was written by this run (its writer has just put it there),
// by a write of the kind that stands (OwnOutputKind); never throws, so that a write already in
// place never fails afterwards.
void note_run_wrote(const std::string& path) noexcept;
// The file at path is one this run wrote by a write of the kind that stands now, unchanged
// since: false outside any kind.
bool run_wrote(const std::string& path);

// An output set against the loaded files (unless the file at its name is the run's own of the
// kind being written, run_wrote) and against the files the action itself reads (inputs,
// always): ok, or the refusal naming the first file it would replace. Only a file the
// output's name reaches is replaced by a write onto a new file renamed into place (the same
// name, another spelling of it, a symbolic link to it, the folder reached another way;
// check_renamed_outputs); in_place: the output is written into the file that stands, through
// every name it has, so a hard link is refused too (check_run_files).
Status check_write_over(const std::string& output, const std::vector<std::string>& loaded,
                        const std::vector<std::string>& inputs, bool in_place);
// The gate: check_write_over with the program's loaded files (loaded_files::names()), but for
// the document being saved (DocumentSave).
Status check_write(const std::string& output, const std::vector<std::string>& inputs = {}, bool in_place = false);
// check_write, a refusal shown the program's way and noted among the write failures
// (note_write_failure): what each writer asks before it writes.
Status pass_write_gate(const std::string& output, const std::vector<std::string>& inputs = {}, bool in_place = false);

}  // namespace fio
