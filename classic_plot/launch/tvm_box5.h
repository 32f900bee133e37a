// The status file korvalin.tmp shared with a running refinement, and the boxes that write
// its stop request and wait for the run's end. No command opens them.
#pragma once

#include <cstdint>
#include <string>

namespace tvm {

// Where the writers put the status file: KORVALIN's folder as the store knows it, else the
// current directory.
std::string korvalin_tmp_file();
// The status: 0 waiting (also a missing or unreadable file), 1 normal end, -1 otherwise.
void lecture_korvalin_tmp(int32_t& status);
// Writes "WAITING COMMAND" and opens the box with its stop button; returns at once.
void stop_dialog_box();
// Writes "KORVALIN STOP REQUIRED" and closes the boxes.
void stop_refinement();
// Opens the wait box and polls the status file until the run has ended.
void waiting_box();
// Closes the boxes.
void waiting_proc();
// Writes "WAITING COMMAND", asks whether to stop and polls until the run has ended.
void stop_refinement_dialog_box();

}  // namespace tvm
