// The run driver of the refinement engine: the run messages and boxes through the sink, the
// run-file opener, the run of one job and the run utilities. The records they work on (the
// sink, the front end's values, the state of one run) are in state/kv_run_state.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "refinement/state/kv_run_state.h"

namespace kv {

// The forms in which a line reaches the user.
enum class MessageForm {
  Window_Area,  // the windowed program's text area: " =>" joined, blank text an empty line
  Window_File,  // the windowed program's log file: as the area, blank text two blanks
  Console,      // the console build: " => " with a blank, reals F16.4, no line limit
};
// The line Write_Message_Line shows for msg in that form.
std::string message_line_text(std::string_view msg, MessageForm form);
// The line Write_Message_Value shows: sel 1 the integer (I8), 2 the real (G12.4 in the windowed
// forms, F16.4 on the console), 3 both joined by "and ", other values the message alone.
std::string message_value_text(std::string_view msg, int32_t ival, float rval, int32_t sel, MessageForm form);

// A sink that keeps everything it is given, for tests; lines are kept in the chosen form.
class RecordingSink : public Run_Sink {
 public:
  enum class Kind { Line, Value, Stop_Box, Error_Box, Plot_Update, Plot_Clear, Plot_Reset, Stop_Check };
  struct Event {
    Kind kind;
    std::string text;   // the shown line (Line, Value) or the box text
    std::string title;  // Error_Box
    int32_t number = 0; // Plot_Update: n; Stop_Check: the cycle handed in
  };
  explicit RecordingSink(MessageForm form = MessageForm::Window_Area) : form_(form) {}
  void message_line(std::string_view msg) override;
  void message_value(std::string_view msg, int32_t ival, float rval, int32_t sel) override;
  void stop_warning(std::string_view msg) override;
  void error_box(std::string_view msg, std::string_view title) override;
  void update_live_plot(int32_t n) override;
  void clear_live_plot() override;
  void reset_live_plot() override;
  void check_stop_request(int32_t& cycle) override;

  std::vector<Event> events;
  // The texts of the message lines (Line and Value events) in order.
  std::vector<std::string> lines() const;

 private:
  MessageForm form_;
};

// Binds the sink of the program (or of a test).
void bind_sink(std::shared_ptr<Run_Sink> sink);
Run_Sink& sink();

// Takes the fingerprint of the control file the run reads; control_file_changed tells whether
// the file of that name no longer holds those bytes (edited, replaced or removed since).
void note_control_file(const std::string& name);
bool control_file_changed(const std::string& name);

// ---- run messages and boxes ------------------------------------------------------------------

void Write_Message_Line(std::string_view msg);
void Write_Message_Value(std::string_view msg, int32_t ival, float rval, int32_t sel);
// Shows msg in the Stop/Warning box; stop not 0 then ends the program (fio::ProgramStop with a
// non-zero status: a stopped run is a failed run).
void Stop_Warning_Box(std::string_view msg, int32_t stop);
// The stopping box " Program interrupted" after the lines that said why.
[[noreturn]] void Stop_Interrupted();
void Error_Message_Box(std::string_view msg, std::optional<std::string_view> title = std::nullopt);
void Update_Live_Plot(int32_t n);
void Check_Stop_Request(int32_t& cycle);

// ---- run-file opener ---------------------------------------------------------------------------

// Units of the kinds.
inline constexpr int32_t Unit_Control = 1, Unit_Listing = 7, Unit_Summary = 8;
// Opens the file of kind nopf for pattern n and phase ph on its unit (see the table in the
// source). On failure Run_Failed is set with the message and nothing is open on the unit.
void Open_Run_File(int32_t nopf, int32_t n, int32_t ph);
// " => Error opening file: " + the last name tried + " Unit:" + unit (I2).
void Open_File_Error(int32_t unit);
// Keeps the system's reason of a failed open of Run_File_Name for Open_File_Error's message.
void note_open_failure(const fio::Status& st);
// The unit a kind writes or reads, or null when it is not open.
fio::Unit* run_unit(int32_t unit);
// The extensions the opener tries, in order, for the data file of pattern n: the one given
// (".dat" when none), then those of the other formats the readers know.
std::vector<std::string> data_file_extensions(int32_t n);
// Closes every unit the run opened, whatever its number or writer (the CIF files, a scene
// file, a plot file), and every unit the opener uses, also when it was opened outside a run,
// keeping what was written (a stopped run keeps its listings as far as they got): every file
// of the run is settled while the folder its relative name points from is still the current
// one (wkv2k's series may go on to the folder of another job).
void close_run_units();
// Once the control file is read, before the set-up reads a data point: stops the run (status 1,
// " => Cannot open file '<output>': it would replace the input file '<input>' of this run, which
// is left as it was") when an output its flags ask for is one of the files the set-up reads (a
// data file, a resolution or background file; by identity, fio::check_run_files), or one of
// the files the job's names made inputs (Run_State::Given_Files); from here on the run knows
// the files it was given (Run_State::Inputs_Named).
// The output over an input may be one opened before: a unit writing one of the files the
// control file names (kv2k's log pbso4n.log over the data file pbso4n.log, a listing dout.out
// over the data file dout.out; the table puts no output in place before its unit closes) is
// marked and never put in place (fio::UnitTable::add_run_input), and the refused run makes
// nothing: every unit it opened drops what it wrote.
void refuse_outputs_over_inputs();
// The files a job's names make inputs before its control file is read: the control file and
// the data file of the first pattern (the first of its names that stands), when named.
std::vector<std::string> job_named_inputs();
// Before the listings are made: starts the run's list of given files with those of
// job_named_inputs (Run_State::Given_Files; the typed data file stays an input where the
// control file names its own, and no output replaces it) and stops the run with the message
// above when the listing or the summary is one of them, so that a run that fails before the
// control file is read replaces no input with them either.
void refuse_listings_over_inputs();
// A log opened before the run (kv2k's third argument, a series' log) that the table marked
// over one of the run's inputs is never put in place: it is dropped, and what it held goes to
// the standard output, where the messages go from here on.
void keep_logs_over_inputs() noexcept;
// A run that stops before its control file has named its files does not know its inputs: a
// log opened before it (kv2k's third argument) is put in place only where no file stood or
// over a log of an earlier run (the file's first line is the log's own), and is otherwise
// kept as above, the file of its name left as it was. A series, whose log was set against its
// files as it was made, is left to its own rules.
void keep_logs_over_unknown_inputs() noexcept;
// When a run stops, at whichever step, and when its work is done: the files the control file
// has named so far are set against the outputs open (fio::UnitTable::add_run_input). Where
// one would replace an input, a log is kept as above, every unit of the run drops what it
// wrote, the refusal is said and the status is 1: true then.
bool settle_outputs_over_inputs() noexcept;
// While one stands, every write the run makes outside the unit table (fio::AtomicFile: the
// size-strain pictures, the current-phase files of a search, the debug and variance files)
// passes the runtime's write gate set against the files given to the run (typed, or named by
// the control file to be read; not the control file nor a background file, which the run's
// own rules rewrite): one that
// would replace such a file is refused, and the run ends with the refusal among its write
// failures, status 1.
struct Given_Inputs_Gate {
  Given_Inputs_Gate();
  ~Given_Inputs_Gate();
  Given_Inputs_Gate(const Given_Inputs_Gate&) = delete;
  Given_Inputs_Gate& operator=(const Given_Inputs_Gate&) = delete;
};
// The conditions of the end-of-run writers that the check above foresees, kept here so that the
// writer and the check read the same rule: the phase-contribution file (.sub) of phase k for
// pattern p, the bank of pattern p in the TOF resolution look-up file, and the CIF files of a
// run with Rpa -1 (the structure files and the powder-profile files, in the order written).
bool writes_phase_contributions(int32_t p, int32_t k);
bool writes_tof_irf_bank(int32_t p);
inline constexpr const char* Tof_Irf_File_Name = "TOF_irf_file.irf";
struct Cif_Output {
  std::string name;
  int32_t pattern = 0;
  bool powder = false;  // the powder-profile file, not the structure file
};
std::vector<Cif_Output> cif_outputs();

// ---- run of one job ----------------------------------------------------------------------------

// The later stages of a run, bound by the engine's build (tests bind stand-ins).
struct RunStages {
  std::function<void(std::optional<int32_t> windowed)> Read_Pcr_File;
  std::function<void()> Conditions_Of_Run;
  // (cycle-error flag, number of refined parameters)
  std::function<void(int32_t& cycle_error, int32_t refined)> Refinement_Cycles;
  std::function<void(int32_t pattern, int32_t nre)> Simulated_Annealing;
  std::function<void(int32_t pattern)> Montecarlo_Search;
  std::function<void(int32_t phases)> End_Of_Run_Output;
  std::function<void()> Sequential_Mode;
};
RunStages& stages();

// The job code with its run: banner, then Run_One_Job with the windowed flag, or the
// sequential mode when Sequential_Flag is 1.
void Write_Banner_And_Run();
void Run_One_Job(std::optional<int32_t> windowed = std::nullopt);
// Mode 1 starts the clock; mode 2 writes the elapsed time.
void Write_Cpu_Time(int32_t mode);
// The date (CCYYMMDD) and time (hhmmss.sss) of now; fills Date_Line.
void Date_Time_String(fio::FStr<10>& date, fio::FStr<10>& time);

// ---- run utilities -----------------------------------------------------------------------------

// seed(1) = 0 seeds the generator from the clock; otherwise from seed(1) and seed(2).
void Set_Random_Seed(std::span<const int32_t> seed);
// Blanks the whole text; the second argument changes nothing.
void Blank_String(fio::CharSpan text, std::optional<int32_t> unused = std::nullopt);

}  // namespace kv
