// The run of one job: listings opened, the control file read and treated, the work chosen by
// the run mode, the end-of-run output, framed by the start and end dates and the elapsed time.
// The later stages are reached through the stage table, which the engine's build binds.
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "murvlib/murv_string_utilities.h"  // findfmt_error_code, findfmt_messages
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/registered_record.h"

namespace kv {

namespace {

constexpr int32_t Phase_Dimension = 16;
constexpr int32_t Mode_Annealing = 3, Mode_Montecarlo = 2;

const char* const Listing_Banner[] = {
    "        **********************************************************",
    "        ** PROGRAM Korvalin.2k (Version 5.30 - Mar2012-KVR MKT) **",
    "        **********************************************************",
    "                       M U L T I -- P A T T E R N                 ",
    "            Rietveld, Profile Matching & Integrated Intensity     ",
    "                 Refinement of X-ray and/or Neutron Data",
};

const char* const Message_Banner[] = {
    " ",
    "  **********************************************************",
    "  ** PROGRAM Korvalin.2k (Version 5.30 - Mar2012-KVR MKT) **",
    "  **********************************************************",
    "                  M U L T I -- P A T T E R N",
    "       Rietveld, Profile Matching & Integrated Intensity",
    "           Refinement of X-ray and/or Neutron Data",
};

// A stage of the table; one that this build has not bound stops the run with its name.
template <class Fn>
const Fn& stage(const Fn& fn, std::string_view name) {
  if (!fn) Stop_Warning_Box(" => This build of the program has no stage " + std::string(name), 1);
  return fn;
}

// One record to the listing and to the summary (each only when open).
void write_listings(std::string_view line) {
  for (int32_t u : {Unit_Listing, Unit_Summary})
    if (fio::Unit* unit = run_unit(u)) unit->out() << line << '\n';
}

void stop_if_run_failed() {
  if (Run_Failed()) Stop_Warning_Box(Run_Message(), 1);
}

// The reader's or the set-up's error: the heading, the error lines, the stopping box.
void stop_with_error_lines(std::string_view heading) {
  Write_Message_Line(" => Control file: " + std::string(front().Job_Code()) + ".pcr");
  Write_Message_Line(heading);
  const murv::Format_Error_Text& t = murv::findfmt_messages;
  for (int32_t i = 0; i < t.nlines && i < 5; ++i) Write_Message_Line(t.txt[i].view());
  Stop_Interrupted();
}

// dd/mm/yyyy and hh:mm:ss.sss of the last Date_Time_String.
std::string day_text() {
  const fio::FStr<10>& d = run().Start_Date;
  return std::string(d.sub_view(7, 8)) + "/" + std::string(d.sub_view(5, 6)) + "/" + std::string(d.sub_view(1, 4));
}
std::string clock_text() {
  const fio::FStr<10>& t = run().Start_Time;
  return std::string(t.sub_view(1, 2)) + ":" + std::string(t.sub_view(3, 4)) + ":" + std::string(t.sub_view(5, 10));
}

// The start or end line of the messages: " => START Date:dd/mm/yyyy  Time => hh:mm:ss.sss".
void write_frame_line(std::string_view label) {
  const fio::FStr<80> line(std::string(label) + day_text() + "  Time => " + clock_text());
  Write_Message_Line(" ");
  Write_Message_Line(line.view());
}

void open_listings_and_banner() {
  Open_Run_File(1, 1, 1);
  stop_if_run_failed();
  note_control_file(std::string(front().Job_Code()) + ".pcr");
  refuse_listings_over_inputs();
  Open_Run_File(2, 1, 1);
  stop_if_run_failed();
  write_listings("");
  write_listings("");
  for (const char* line : Listing_Banner) write_listings(line);
  write_listings("");
  write_listings("");
  Run_State& r = run();
  Date_Time_String(r.Start_Date, r.Start_Time);
  write_listings(r.Date_Line.view());
  write_listings("");
  write_frame_line(" => START Date:");
  write_listings(" => PCR file code: " + std::string(front().Job_Code()));
}

void read_and_treat(std::optional<int32_t> windowed) {
  Write_Message_Line(" => Reading control file *.PCR ...");
  murv::findfmt_error_code = 0;
  murv::findfmt_messages.clear();
  stage(stages().Read_Pcr_File, "Read_Pcr_File")(windowed);
  stop_if_run_failed();
  if (murv::findfmt_error_code != 0) stop_with_error_lines(" Error reading the PCR file:");
  if (dims().npatt > 1) Open_Run_File(1000, 1, 1);
  // An output over an input is refused here, before the data are read and the cycles run.
  refuse_outputs_over_inputs();
  try {
    stage(stages().Conditions_Of_Run, "Conditions_Of_Run")();
  } catch (const fio::ProgramStop&) {
    // A refusal of the set-up names what it refuses; this line names the job it belongs to.
    Write_Message_Line(" => The run stopped while treating the content of the control file " +
                       std::string(front().Job_Code()) + ".pcr");
    throw;
  }
  stop_if_run_failed();
  if (murv::findfmt_error_code > 0) stop_with_error_lines(" Error during treating the content of the PCR file:");
}

// The work by the run mode, then the end-of-run output unless the cycles ended in error.
void run_the_work() {
  const int32_t mode = std::abs(runc().Cry);
  int32_t cycle_error = 0;
  if (mode == Mode_Annealing) stage(stages().Simulated_Annealing, "Simulated_Annealing")(1, runc().Nre);
  else if (mode == Mode_Montecarlo) stage(stages().Montecarlo_Search, "Montecarlo_Search")(1);
  else stage(stages().Refinement_Cycles, "Refinement_Cycles")(cycle_error, codes().Refined_Count);
  if (cycle_error == 0) {
    stage(stages().End_Of_Run_Output, "End_Of_Run_Output")(Phase_Dimension);
    return;
  }
  // The cycles ended in error: no end-of-run output, and the program's status says so.
  Write_Message_Line(" => The refinement ended in error: no end-of-run output was written, "
                     "the control file is left as it was");
  run().Exit_Status = 1;
}

void finish_run() {
  Run_State& r = run();
  if (r.Extinction_Warning_Set) Write_Message_Line(r.Extinction_Warning.view());
  Write_Cpu_Time(2);
  Date_Time_String(r.Start_Date, r.Start_Time);
  write_listings("");
  write_listings(" => Run finished at: " + std::string(r.Date_Line.view()));
  write_frame_line(" => END   Date:");
  front().Units.close(Unit_Listing);
  front().Units.close(Unit_Summary);
}

// The end of a run's writes: each write that failed is an error naming its file and the
// system's reason (the older file of that name, when there is one, is left as it was; the
// status is 1), and a run that did not end well (a stop, cycles ended in error, a model or a
// file not written) puts back the older outputs of the same names that it replaced, so that
// partial outputs never take their place. A model saved before the failure stays, and the
// messages say which file holds it.
void end_run_outputs(bool finished) noexcept {
  try {
    for (const fio::WriteFailure& f : fio::take_write_failures()) {
      Write_Message_Line(" => ERROR: " + f.message +
                         (f.older_file_kept ? " (the older file of that name is left as it was)"
                                            : " (no file of that name was written)"));
      run().Exit_Status = 1;
    }
    const bool good = finished && run().Exit_Status == 0;
    const std::vector<std::string> saved = fio::run_guard::written_outside();
    const std::vector<std::string> restored = fio::run_guard::finish(good);
    if (good) return;
    const auto joined = [](const std::vector<std::string>& names) {
      std::string text;
      for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
      return text;
    };
    if (!restored.empty())
      Write_Message_Line(" => The run did not end well: the outputs of the earlier run are left as they were: " +
                         joined(restored));
    if (!saved.empty())
      Write_Message_Line(" => " + joined(saved) + (saved.size() == 1 ? " holds" : " hold") +
                         " the model refined by this run, saved before the failure" +
                         (restored.empty() ? std::string() : ": the outputs named above are those of the earlier run"));
  } catch (...) {
    (void)fio::run_guard::finish(false);
  }
}

// One run of a job at a time in its folder: the lock on the job code, held until the run's
// outputs are settled. A second run stops at its start naming the first and touches nothing;
// so does a run that finds a file of the lock's name that is not a lock (a user's file, a
// data file of that name), which is left as it is. A lock that cannot be made (a folder that
// cannot be written) lets the run go on: its writes then report what fails. The messages name
// the lock where it stands, as the job was typed (sub/.pbso4.lock for the job sub/pbso4), and
// its folder: this one only when the job is in it.
void take_job_lock(fio::NameLock& lock) {
  const std::string code(front().Job_Code());
  const std::filesystem::path p(code);
  const std::string folder = p.parent_path().string();
  const std::string file = fio::hidden_name(folder, p.filename().string(), "lock");
  const fio::Status s = lock.acquire(file);
  if (s.ok() || (s.code != EWOULDBLOCK && s.code != EEXIST)) return;
  if (s.code == EEXIST) {
    Stop_Warning_Box(" => The job " + code + " keeps its lock in the file " + file +
                         ", and a file of that name stands that is not the lock of a run: it is left as it is, and "
                         "this run stops at its start (rename or remove " + file + " to run the job)",
                     1);
    return;
  }
  const std::string by = lock.holder() > 0 ? "process " + std::to_string(lock.holder()) : "another process";
  const std::string where = folder.empty() ? "this folder" : "the folder " + folder;
  Stop_Warning_Box(" => The job " + code + " is being run in " + where + " by " + by + " (lock file " + file +
                       "): this run stops at its start and leaves every file to that run",
                   1);
}

}  // namespace

const fio::Registered_Record<RunStages> stages_record{"kv::stages", fio::State_Scope::Program};

RunStages& stages() { return stages_record(); }

void Date_Time_String(fio::FStr<10>& date, fio::FStr<10>& time) {
  const fio::DateTime now = fio::local_date_time();
  date = fio::date_ccyymmdd(now);
  time = fio::time_hhmmss_sss(now);
  const std::string d = fio::date_ccyymmdd(now), t = fio::time_hhmmss_sss(now);
  run().Date_Line = "    Date: " + d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4) + "  Time: " +
                    t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 6);
}

void Write_Cpu_Time(int32_t mode) {
  Run_State& r = run();
  if (mode == 1) {
    r.Clock_Start = fio::monotonic_nanoseconds();
    return;
  }
  if (mode != 2) return;
  // Elapsed time on the monotonic clock: right across midnight and month ends alike.
  float t = float(fio::elapsed_seconds(r.Clock_Start));
  const std::string seconds = fio::line("(a,f10.3,a)", "              CPU Time:", t, " seconds");
  Write_Message_Line(" ");
  Write_Message_Line(" ");
  Write_Message_Line(seconds);
  for (int32_t u : {Unit_Listing, Unit_Summary})
    if (fio::Unit* unit = run_unit(u)) unit->out() << "\n \n" << seconds << '\n';
  t = t / 60.0f;
  const std::string minutes = fio::line("(a,f10.3,a)", "                       ", t, " minutes");
  Write_Message_Line(minutes);
  write_listings(minutes);
}

void Run_One_Job(std::optional<int32_t> windowed) {
  reset_run_state();
  (void)fio::take_write_failures();  // failures of earlier work are not this run's
  fio::run_guard::begin();
  // No output of the run may replace one of the files it reads (a data file named pbso4.prf).
  front().Units.keep_run_files();
  fio::NameLock lock;  // released after the outputs are settled, on every way out
  const Given_Inputs_Gate gate;
  try {
    take_job_lock(lock);
    Write_Cpu_Time(1);
    open_listings_and_banner();
    read_and_treat(windowed);
    run_the_work();
    // A file the work read that an output open since the start would replace (the opener
    // refused it and went on) stops the run here, before the listings are put in place.
    if (settle_outputs_over_inputs()) throw fio::ProgramStop("", 1);
    finish_run();
    // Every file of the run is settled here, in the folder its relative name points from,
    // before its older outputs are kept or put back: one the work left open (the .rpa of
    // cycles that ended in error) is no longer written later, when wkv2k may have gone on to
    // the folder of another job.
    close_run_units();
  } catch (...) {
    // A stop closes what the listings hold so far; the control file is left as it was, and
    // the older outputs come back in place of the partial ones. A run with an output over one
    // of the files the control file named before the stop puts none of its listings in place.
    (void)settle_outputs_over_inputs();
    keep_logs_over_unknown_inputs();
    close_run_units();
    end_run_outputs(false);
    throw;
  }
  end_run_outputs(true);
}

void Write_Banner_And_Run() {
  Front_State& f = front();
  sink().clear_live_plot();
  if (f.Sequential_Flag == 0) {
    for (const char* line : Message_Banner) Write_Message_Line(line);
    if (f.OS_Code == "WIND") Write_Message_Line("              (Multi_Pattern: Windows-version)");
    else if (f.OS_Code == "UNIX" && f.OS_Short == "LIN") Write_Message_Line("              (Multi_Pattern:  Linux-version)");
    else if (f.OS_Code == "UNIX" && f.OS_Short == "MAC") Write_Message_Line("              (Multi_Pattern:  MAC OS-version)");
    Write_Message_Line(" ");
    f.Numfile = 0;
    Run_One_Job(1);
  } else if (f.Sequential_Flag == 1) {
    stage(stages().Sequential_Mode, "Sequential_Mode")();
  }
  sink().reset_live_plot();
}

}  // namespace kv
