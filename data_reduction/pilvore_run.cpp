// The run of the data-reduction program from its command line to its closing lines: the job,
// the tolerance, the three outputs (written whole: a stop keeps the listing with its message
// and leaves earlier intensity and rejection files as they were), and the steps in order.
#include <string>
#include <vector>

#include "data_reduction/pilvore.h"
#include "murvlib/murv_library.h"
#include "murvlib/murv_string_utilities_checks.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace pilvore {

const std::array<std::string_view, 5> banner_lines{
    "       ===============================", "       DATA REDUCTION PROGRAM: Pilvore",
    "       ===============================", "          Korvalin Suite, version 0.1 (December 2026)", "       "};

void stop_run(Run& run, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) fio::write(run.con, "(a)", l);
  if (run.out)
    for (const std::string& l : lines) fio::write(*run.out, "(a)", l);
  throw fio::ProgramStop("", 1);
}

void stop_unless_sane(Run& run, std::string_view file, int32_t line, std::span<const float> values,
                      std::string_view what, float bound) {
  for (const float x : values)
    if (const std::string why = murv::number_fault(what, x, bound); !why.empty())
      stop_run(run, {murv::file_line_refusal(file, line, why)});
}

namespace {

struct Outputs {
  fio::AtomicFile out, intf, rej;
};

// The job code of the command line: the argument up to its first blank.
std::string job_code(std::string_view arg) {
  const std::string a = fio::adjustl(arg);
  return a.substr(0, a.find(' '));
}

// A file that did not open: not found, or standing but unreadable, which the line says
// instead (a folder, a device, the system's reason of that failed open).
[[noreturn]] void stop_not_opened(Run& run, const fio::LineReader& file) {
  const std::string cause = file.failure_cause();
  // The name's control bytes are shown visibly: a terminal would act on them.
  stop_run(run, {fio::visible_name(cause.empty() ? " => File: " + file.name() + " not found!" : " => " + cause)});
}

// The job file, named as typed: the run stays in the folder it was started in, where the
// reflection file of line 2 is read and the outputs of line 3 are written (`pilvore sub/p21c`
// with INPFIL p21c.hkl reads p21c.hkl beside the command, not sub/p21c.hkl).
void open_job(Run& run, std::string_view arg, fio::LineReader& file) {
  run.job_file = job_code(arg) + ".red";
  if (!file.open(run.job_file)) stop_not_opened(run, file);
  std::string title;
  if (!file.next(title))
    stop_run(run, {" => The job file " + run.job_file + " is empty: line 1 holds the title, line 2 the reflection "
                   "file and line 3 the output code (both from column 7), then the keyword lines"});
  run.job.title = title;
}

void set_tolerance(Run& run) {
  const Data_Reduction_Job& job = run.job;
  if (job.epsilon_given) {
    murv::set_epsg(job.epsilon);
    fio::write(run.con, "(a,f8.4)", " => Epsilon for integer/real comparisons set to: ", job.epsilon);
  } else {
    murv::set_epsg(default_epsilon);
    fio::write(run.con, "(a,f8.4)", " => Default value of Epsilon for integer/real comparisons : ", default_epsilon);
  }
}

// The three outputs are made together: when one cannot be created, those made before it are
// dropped, so that the earlier files of the job (its listing too) stay as they were.
void create_outputs(Run& run, Outputs& o) {
  const std::string& code = run.job.output_code;
  for (auto [file, ext] : {std::pair{&o.out, ".out"}, std::pair{&o.intf, ".int"}, std::pair{&o.rej, ".rej"}}) {
    const fio::Status st = file->open(code + ext);
    if (st.ok()) continue;
    for (fio::AtomicFile* f : {&o.out, &o.intf, &o.rej}) f->discard();
    stop_run(run, {" => The output file " + code + ext + " cannot be created: " + st.message});
  }
  run.out = &o.out.stream();
  run.intf = &o.intf.stream();
  run.rej = &o.rej.stream();
}

// An output that is the job file or the reflection file (OUTFIL p21c beside INPFIL p21c.int)
// would replace it: the run stops before any output is made.
void refuse_replaced_inputs(Run& run) {
  std::vector<std::string> inputs{run.job.input_file};
  if (!run.interactive) inputs.push_back(run.job_file);
  const std::string& code = run.job.output_code;
  if (const fio::Status st = fio::check_run_files(inputs, {code + ".out", code + ".int", code + ".rej"}); !st.ok())
    stop_run(run, {" => " + st.message});
}

void commit_outputs(Run& run, Outputs& o) {
  for (fio::AtomicFile* f : {&o.intf, &o.rej, &o.out}) {
    const fio::Status st = f->commit();
    if (!st.ok()) {
      run.out = nullptr;
      stop_run(run, {" => The output file " + f->path() + " cannot be written: " + st.message});
    }
  }
}

void end_of_run(Run& run) {
  const std::string& code = run.job.output_code;
  std::ostream& con = run.con;
  fio::write(con, "(a)", " => Program finished O.K.!, look in output files!");
  fio::write(con, "(a,a)", "           Output  file: ", code + ".out");
  fio::write(con, "(a,a)", "           Reflex  file: ", code + ".int");
  fio::write(con, "(a,a)", "           Reject  file: ", code + ".rej");
  fio::write(con, "(a)", " ");
  fio::write(con, "(a)", "  => Press <cr> to finish ....");
  con.flush();
  std::string discard;
  run.in.next(discard);
}

void reduce(Run& run, std::span<const std::string> args, Outputs& outputs) {
  run.interactive = args.empty() || fio::len_trim(args[0]) == 0;
  fio::LineReader job_file;
  if (run.interactive) run.job.title = " Data reduction on the file: ";
  else open_job(run, args[0], job_file);
  for (std::string_view l : banner_lines) fio::write(run.con, "(a)", l);
  if (run.interactive) read_job_dialogue(run);
  else read_job_file(run, job_file);
  set_tolerance(run);
  fio::LineReader reflections;
  if (!reflections.open(run.job.input_file)) stop_not_opened(run, reflections);
  refuse_replaced_inputs(run);
  create_outputs(run, outputs);
  read_reflections(run, reflections);
  order_reflections(run);
  write_listing_header(run);
  set_up_symmetry(run);
  merge_equivalents(run);
  agreement_statistics(run);
  write_intensity_file(run);
  write_summary(run);
  commit_outputs(run, outputs);
  end_of_run(run);
}

}  // namespace

int32_t Data_Reduction_Main(std::span<const std::string> args, std::ostream& con, std::istream& in) {
  murv::reset_all();
  fio::LineReader input = fio::LineReader::streaming(in);
  Run run(con, input);
  Outputs outputs;
  try {
    reduce(run, args, outputs);
  } catch (const fio::ProgramStop& stop) {
    // The listing keeps what was written, the stop's message at its end; the intensity and
    // rejection files are dropped, so earlier ones stay as they were.
    if (outputs.out.is_open()) outputs.out.commit();
    con.flush();
    return stop.status();
  }
  con.flush();
  return 0;
}

}  // namespace pilvore
