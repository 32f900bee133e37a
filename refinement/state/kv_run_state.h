// The records of a run of the refinement engine: the sink through which the engine reaches
// the user, the front end's program-wide values and the state of one run (file codes, the run
// error state, the dates of the run). The routines that use them are in run/kv_run.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "refinement/state/kv_limits.h"
#include "runtime/errors.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"
#include "runtime/units.h"

namespace kv {

// ---- the sink ------------------------------------------------------------------------------

// What the engine shows the user. Each front end binds one: the console (standard output or
// the log of a sequential run), the window, or a recording one in tests. The bindings apply
// their own line forms (message_line_text, run/kv_run.h); the stop after a Stop/Warning box
// is the engine's, not the sink's.
class Run_Sink {
 public:
  virtual ~Run_Sink() = default;
  virtual void message_line(std::string_view msg) = 0;
  virtual void message_value(std::string_view msg, int32_t ival, float rval, int32_t sel) = 0;
  // The Stop/Warning box; returns when the user has closed it.
  virtual void stop_warning(std::string_view msg) = 0;
  // The error box; title is "Error Message" unless the caller gave one.
  virtual void error_box(std::string_view msg, std::string_view title) = 0;
  // The live plot after cycle (or cost evaluation) n; clearing the plot pane; the mark that
  // makes the next update start afresh (limits and frame recomputed).
  virtual void update_live_plot(int32_t n) = 0;
  virtual void clear_live_plot() = 0;
  virtual void reset_live_plot() = 0;
  // The stop or finish request of the status file; may change the current cycle number.
  virtual void check_stop_request(int32_t& cycle) = 0;
};

// ---- program-wide values of the front end ----------------------------------------------------

// Values the front end sets, which outlive the runs (reset only at program start).
struct Front_State {
  // 0 the job code (control-file name without extension); n the data-file code of pattern n.
  // Other names pcr_code (entry 0), CODEFIL, Data_File_Name.
  Fixed<fio::FStr<512>, 0, NPATT> File_Code;
  // Extension of pattern n's data file with its dot; blank means ".dat"; the opener stores the
  // one it opened, held whole. Other name data_ext.
  Vec<fio::PathText, NPATT> Data_File_Ext;
  int32_t Sequential_Flag = 0;  // 0 normal, 1 sequential (Sequential_Mode, seq_mode)
  int32_t Numfile = 0;          // files done in sequential mode (seq_count)
  bool Calc_File_Switch = false;  // CALC file per pattern in sequential mode (save_calc)
  Vec<bool, 5> Seq_Keep;          // keep PRF, HKL, MIC/STR/SIZ, DIS, CALC
  fio::PathText Seq_Stem;         // the sequential series: its data files' name, folder included
  int32_t Seq_First = 0, Seq_Last = 0, Seq_Step = 0, Seq_Width = 0;
  int32_t Message_Unit = 6;       // 6 text area or standard output; 34 sequential log (out_unit)
  fio::FStr<4> OS_Code{"UNIX"};   // "WIND" or "UNIX"
  fio::FStr<3> OS_Short{"LIN"};   // "WIN", "LIN" or "MAC" (os_code of the console build)
  fio::FStr<1> Path_Sep{"/"};     // directory separator
  // The settings folder (KORVALIN or HOME), the files in it and the folder read back from the
  // directory file are kept whole.
  fio::PathText Settings_Dir;     // ends with the separator
  fio::PathText Working_Dir;
  fio::PathText Dir_File_Name, Dim_File_Name;

  // The units of the run, numbered by the opener's kinds; the sequential log outlives runs.
  fio::UnitTable Units;
  // The bound sink; null until a front end binds one.
  std::shared_ptr<Run_Sink> Sink;

  std::string_view Job_Code() const { return File_Code(0).trimmed(); }
  void reset();
};
Front_State& front();
// ---- state of one run --------------------------------------------------------------------

// A file given to a run, and how the run came to it: its control file (rewritten by its own
// rules), the data file typed with the job, a file the control file names to be read (a data
// file, a resolution file), or a background file (which the end of the run may write anew).
enum class Given_Kind { Control, Typed, Named, Background };
struct Given_File {
  std::string name;
  Given_Kind kind = Given_Kind::Named;
};

struct Run_State {
  Vec<fio::PathText, NPATT> Irf_File_Name;  // resolution file of pattern n
  bool Suffix_Flag = false;        // file names carry "_n" (kind 1000); cleared for every run
  fio::FStr<4> Pattern_Suffix;     // "_" and the pattern number, or blank
  bool Hkl_Out_Flag = false;       // the last kind 6 went past its first name
  fio::PathText Run_File_Name;     // last name tried (messages)
  int32_t Run_File_Unit = 0;       // last unit tried
  std::string Run_File_Reason;     // the system's reason when the last name tried did not open
  std::string Run_File_Cause;      // the same said of the file ("pbso4.pcr is a folder"), from that open
  bool Run_File_Absent = false;    // that open found nothing under the name
  std::string Unreadable_File_Reason;  // the first data-file name that stood but did not open, why
  // The run error state: failed is Run_Failed, message is Run_Message (Run_Error,
  // Open_Failure_Flag, Open_Failure_Text in other texts).
  fio::RunError Run_Error;
  fio::FStr<10> Start_Date;  // CCYYMMDD of the last Date_Time_String
  fio::FStr<10> Start_Time;  // hhmmss.sss
  fio::FStr<70> Date_Line;   // "    Date: dd/mm/yyyy  Time: hh:mm:ss.sss"
  int64_t Clock_Start = 0;   // monotonic clock at the start of the run, nanoseconds
  bool Extinction_Warning_Set = false;  // an extinction correction was fixed to 1.0
  fio::FStr<120> Extinction_Warning;    // the text written at the end of the job
  // The status the program ends with after this run: 1 when its cycles ended in error or its
  // refined model could not be saved, though the run itself went to its end.
  int32_t Exit_Status = 0;
  // The control file as the run opened it: its size (-1 when not taken) and a hash of its
  // bytes, so that the end of the run sees an edit saved meanwhile.
  int64_t Control_File_Size = -1;
  std::size_t Control_File_Hash = 0;
  // The model is written to the job code + ".new", whatever Pcr says.
  bool Pcr_To_New = false;
  // The files the job's names made inputs at the run's start (job_named_inputs: the control
  // file, then the typed data file): the head of the run's list of given files, which the
  // files its control file names follow (run/kv_run_inputs.cpp). Inputs_Named says that the
  // control file has been read, so that the run knows the files it was given.
  std::vector<Given_File> Given_Files;
  bool Inputs_Named = false;

  void reset();
};
Run_State& run();
inline bool Run_Failed() { return run().Run_Error.failed; }
inline std::string_view Run_Message() { return run().Run_Error.text(); }


}  // namespace kv
