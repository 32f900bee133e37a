// Microstructure files (.mic, *.WHP, *.ASS, _PF.IPC): the readers into a new pattern, the
// conversions between the Williamson-Hall and average size-strain plots, and the save.
#pragma once

namespace tvm {

// Opens current_file_name and reads it by Num_file_format into a new pattern; Lecture_ok.
void lecture_mic_file();
// The readers of the file open on unit 1 into pattern Npat.
void lecture_fichier_kvmic();
void lecture_fichier_whp_ass();
void lecture_fichier_ipc();
// Patterns 1..Npat converted between the plots (ASS: X = beta/s^2, Y = (beta/s)^2).
void change_from_ass_to_whp();
void change_from_whp_to_ass();
// The pattern on screen to a chosen *.WHP or *.ASS file, points in reverse order.
void save_as_mic_file();

}  // namespace tvm
