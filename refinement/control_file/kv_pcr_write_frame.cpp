// The frame of the control-file writer: the destination and its failure, the layout choice,
// the Aut rule, the header lines, the walk over the blocks and phases, the job lines, the
// file names and the output flags.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "murvlib/murv_string_utilities.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/control_file/kv_phase_writer.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_write_detail.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/run/kv_run.h"
#include "runtime/files.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

// Composes the whole control file as text in a PcrOutput and then puts it on disk under the job's
// name. write_pcr_text() calls the block writers in the order of the file's lines, and
// Write_New_Pcr() opens the destination only if no block was refused. pcr_single_layout() picks
// between the one-pattern and the multi-pattern form, and the block writers ask it again each
// time, so its inputs must not change during a write. The values come from the shared run, pattern
// and phase records.
constexpr int32_t Weighting_Lines = 3;
constexpr int32_t Jbt_Profile_Matching = 2;
constexpr int32_t Spr_Named = -2;

// The writer's own failure: code 100 and one line.
void writer_error(const std::string& message) {
  murv::findfmt_error_code = 100;
  murv::findfmt_messages.clear();
  murv::findfmt_messages.nlines = 1;
  murv::findfmt_messages.txt[0] = message;
}

// Irf of phase k in pattern p as the file will hold it: in the multi layout the phase block
// writes (and stores) 2 for a |Jbt| 2 phase in every pattern it contributes to.
int32_t written_irf(int32_t k, int32_t p) {
  // For example, a contributing phase with Jbt -2 and stored Irf 0 counts as 2 in the multi layout
  // but stays 0 in the single layout.
  const Phase_Pattern_Controls& c = php(k, p);
  if (!pcr_single_layout() && std::abs(ph(k).Jbt) == Jbt_Profile_Matching && c.Contrib != 0) return 2;
  return c.Irf;
}

// Some phase with Jbt 2 has Irf 0 for some pattern, as written: judged on the stored Irf, the
// rule would give Aut 0 on the first write and 1 on the next.
bool profile_matching_without_irf() {
  // The job lines ask this before write_phases() has refused an excessive phase count, so the loop
  // is held to NPHT here.
  for (int32_t k = 1; k <= std::min(runc().Nph, NPHT); ++k) {
    // Only Jbt equal to +2 takes part in the rule, although written_irf() treats +2 and -2 alike.
    if (ph(k).Jbt != Jbt_Profile_Matching) continue;
    for (int32_t p = 1; p <= dims().npatt; ++p)
      if (written_irf(k, p) == 0) return true;
  }
  return false;
}

// Both refusals come before the first phase is written, and a missing writer matters only when
// there are phases. The loop stops at the first phase block that fails.
void write_phases(PcrOutput& out) {
  const int32_t nph = runc().Nph;
  if (nph > NPHT) return out.refuse(" => Too many phases to write: " + pcr_write::count_text(nph, NPHT));
  auto& writer = pcr_phase_block_writer();
  if (nph > 0 && !writer) return out.refuse(" => This build of the program has no writer of phase blocks");
  for (int32_t k = 1; k <= nph && !out.failed(); ++k) writer(out, k);
}

}  // namespace

// ---- layout, Aut, destination ------------------------------------------------------------------

bool pcr_single_layout() {
  // All three conditions are needed: the old-format flag, exactly one pattern and a title that
  // begins with COMM. Changing the title alone can therefore switch the layout of the whole file.
  return runc().Old_Format_Flag && dims().npatt == 1 && runc().Pcr_Title.view().substr(0, 4) == "COMM";
}

// The conditional takes in the whole conjunction: 1 needs Aut set and no Jbt 2 phase whose written
// Irf is 0.
int32_t pcr_written_aut() { return codes().Aut && !profile_matching_without_irf() ? 1 : 0; }

// The count goes to 0 in just the case where a set Aut is written as 0. With Aut unset, the stored
// count is written unchanged.
int32_t pcr_written_refined_count() {
  return codes().Aut && profile_matching_without_irf() ? 0 : codes().Refined_Count;
}

// A job code of abc gives abc.pcr when Pcr is 1 and Pcr_To_New is off, otherwise abc.new.
std::string pcr_destination_name() {
  return std::string(front().Job_Code()) + (runc().Pcr == 1 && !run().Pcr_To_New ? ".pcr" : ".new");
}

// Returns a reference, so a caller can bind another writer by assignment. The local static starts
// with write_phase_block the first time it is asked for.
std::function<void(PcrOutput& out, int32_t phase)>& pcr_phase_block_writer() {
  static std::function<void(PcrOutput&, int32_t)> w = write_phase_block;
  return w;
}

namespace {
// The registered function binds write_phase_block again, undoing any replacement made through the
// reference.
const fio::Registered_State block_writer_registration{"kv::pcr_phase_block_writer", fio::State_Scope::Program,
                                                      [] { pcr_phase_block_writer() = write_phase_block; }};
}  // namespace

// The error record and the output are cleared first, so what they hold afterwards belongs to this
// call. The sequence of blocks is the file format itself: limits, search settings and restraints
// follow the phases in the order read_trailing_blocks() takes them. Nothing is returned; the
// caller learns of a refusal from out.failed().
void write_pcr_text(PcrOutput& out, int32_t Iscale, int32_t Idif) {
  murv::findfmt_error_code = 0;
  murv::findfmt_messages.clear();
  out.clear();
  write_pcr_header_lines(out);
  write_pcr_job_lines(out);
  write_file_names(out);
  write_output_lines(out);
  write_instrument_lines(out);
  write_cycle_lines(out);
  write_points_and_regions(out);
  write_scattering_factors(out);
  write_refined_count_line(out);
  write_zero_shift_lines(out);
  write_phases(out);
  write_limit_lines(out);
  write_search_lines(out);
  write_linear_restraints(out);
  write_range_and_scale_lines(out, Iscale, Idif);
}

// The text is complete before any file is opened, so a refused block leaves the destination
// untouched. Failures to open or commit go through writer_error() with the system's reason, while
// a refusal returns false without a further message from here.
bool Write_New_Pcr(int32_t Iscale, int32_t Idif) {
  PcrOutput out;
  write_pcr_text(out, Iscale, Idif);
  if (out.failed()) return false;
  const std::string name = pcr_destination_name();
  fio::AtomicFile file;
  file.outside_run_guard();  // the model is kept whenever it was written, whatever the run's end
  if (const fio::Status st = file.open(name); !st.ok()) {
    writer_error("Error opening file: " + name + " (" + fio::failure_reason(st) + ")");
    return false;
  }
  file.stream() << out.text();
  // The write counts as done only after the commit succeeds; success of the open alone says
  // nothing about the contents.
  if (const fio::Status st = file.commit(); !st.ok()) {
    writer_error("Error writing file: " + name + " (" + fio::failure_reason(st) + ")");
    return false;
  }
  return true;
}

// ---- header and job lines ----------------------------------------------------------------------

void write_pcr_header_lines(PcrOutput& out) {
  const Run_Controls& r = runc();
  out.put("(a)", r.Pcr_Title.trimmed());
  // A chi2 of zero or below is left out.
  if (r.Current_Global_Chi2 > 0) out.put("(a,g14.4)", "! Current global Chi2 (Bragg contrib.) = ", r.Current_Global_Chi2);
  // The single layout names its data file in this comment line, because write_file_names() lists
  // names only in the multi layout.
  if (!pcr_single_layout()) return;
  const Front_State& f = front();
  out.put("(4a)", "! Files => DAT-file: ", f.File_Code(1).trimmed(), f.Data_File_Ext(1).trimmed(),
          ",  PCR-file: " + std::string(f.Job_Code()));
}

namespace {

// The closing word carries the Refine flag, so it is data and not decoration.
void write_wght_line(PcrOutput& out, int32_t p) {
  const WeightingRecord& w = arrays().WGHT(p);
  out.put("(a,6f9.4,a)", "WGHT ", w.a, w.b, w.c, w.d, w.e, w.f, w.Refine ? "  refine" : "  fixed");
}

// The heading and the value list must keep the same order: 19 columns for 19 integers. Nba goes
// out with the sign it was read with, and Opt as 0 or 1.
void write_single_job_line(PcrOutput& out) {
  const Run_Controls& r = runc();
  const Pattern_Controls& c = pat(1);
  out.put("(a,a)", "!Job Npr Nph Nba Nex Nsc Nor Dum", " Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
  out.put("(19i4)", c.Job, c.Npr, r.Nph, pcr_write::signed_nba(1), c.Nex, c.Nsc, c.Nor, r.Dum, c.Iwg, c.Ilo, r.Ias,
          c.Res, c.Ste, r.Nre, r.Cry, c.Uni, c.Cor, r.Opt ? 1 : 0, pcr_written_aut());
  if (c.Iwg == Weighting_Lines) write_wght_line(out, 1);
}

void write_multi_job_lines(PcrOutput& out) {
  const Run_Controls& r = runc();
  const int32_t n = dims().npatt;
  std::vector<int32_t> flags;
  std::vector<float> weights;
  for (int32_t p = 1; p <= n; ++p) {
    flags.push_back(pat(p).Pattern_Refine_Flag);
    weights.push_back(pat(p).W_PAT);
  }
  // The repeat count is built from the number of patterns: three patterns give the format
  // (a,i5,6x,3i2), followed by their three flags.
  const std::string npatt = fio::line("(a,i5,6x," + std::to_string(n) + "i2)", "NPATT  ", n, flags);
  out.put("(a,a)", fio::trim_view(npatt), " <- Flags for patterns (1:refined, 0: excluded)");
  out.put("(a," + std::to_string(n) + "f6.3)", "W_PAT  ", weights);
  out.put("(a)", "!Nph Dum Ias Nre Cry Opt Aut");
  // Seven values are given to a format with room for 17; the output ends with the list.
  out.put("(17i4)", r.Nph, r.Dum, r.Ias, r.Nre, r.Cry, r.Opt ? 1 : 0, pcr_written_aut());
  out.put("(a,a)", "!Job Npr Nba Nex Nsc Nor", " Iwg Ilo Res Ste Uni Cor Anm Int");
  for (int32_t p = 1; p <= n; ++p) {
    const Pattern_Controls& c = pat(p);
    out.put("(14i4,a,i2)", c.Job, c.Npr, pcr_write::signed_nba(p), c.Nex, c.Nsc, c.Nor, c.Iwg, c.Ilo, c.Res, c.Ste,
            c.Uni, c.Cor, c.Anm, c.Integrated_Flag ? 1 : 0, "  !-> Patt#:", p);
  }
  out.put("(a)", "!");
  // These lines carry no pattern number, so their ascending order is all that ties them to the
  // patterns whose Iwg is 3.
  for (int32_t p = 1; p <= n; ++p)
    if (pat(p).Iwg == Weighting_Lines) write_wght_line(out, p);
}

}  // namespace

void write_pcr_job_lines(PcrOutput& out) {
  const int32_t n = dims().npatt;
  // Checked before either layout runs, since the count goes into formats as a repeat count and
  // bounds the loops over patterns.
  if (n < 1 || n > NPATT) return out.refuse(" => Number of patterns out of range: " + pcr_write::count_text(n, NPATT));
  if (pcr_single_layout()) write_single_job_line(out);
  else write_multi_job_lines(out);
}

// ---- file names and output flags ---------------------------------------------------------------

void write_file_names(PcrOutput& out) {
  const Front_State& f = front();
  if (!pcr_single_layout()) {
    out.put("(a)", "!File names of data(patterns) files");
    for (int32_t p = 1; p <= dims().npatt; ++p)
      out.put("(a)", std::string(f.File_Code(p).trimmed()) + std::string(f.Data_File_Ext(p).trimmed()));
  }
  out.put("(a)", "!");
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    // A pattern with Res 0 gets no line at all; the number in the comment above a name tells whose
    // file it is.
    if (pat(p).Res == 0) continue;
    out.put("(a,i3)", "!  Resolution file for Pattern# ", p);
    out.put("(a)", run().Irf_File_Name(p).trimmed());
  }
}

void write_output_lines(PcrOutput& out) {
  const Run_Controls& r = runc();
  // An Rpa of -3 is written as -2 and other values as they are; the stored value is not changed.
  const int32_t rpa = r.Rpa == -3 ? -2 : r.Rpa;
  if (pcr_single_layout()) {
    const Pattern_Controls& c = pat(1);
    out.put("(a,a)", "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3", " NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
    out.put("(17i4)", c.Ipr, c.Ppl, c.Ioc, r.Mat, r.Pcr, c.Ls1, c.Ls2, c.Ls3, r.NLI, c.Prf, c.Ins, rpa, r.Sym, c.Hkl,
            c.Fou, r.Sho, c.Ana);
    // The file name line exists only for Ipr -2.
    if (c.Ipr == Spr_Named) {
      out.put("(a)", "!  File name (or filecode) of the *.spr file containing profile points information");
      out.put("(a)", c.Spr_File_Name.view());
    }
  } else {
    out.put("(a)", "!Mat Pcr NLI Rpa Sym Sho");
    out.put("(6i4)", r.Mat, r.Pcr, r.NLI, rpa, r.Sym, r.Sho);
    out.put("(a)", "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana");
    for (int32_t p = 1; p <= dims().npatt; ++p) {
      const Pattern_Controls& c = pat(p);
      out.put("(11i4,a,i2)", c.Ipr, c.Ppl, c.Ioc, c.Ls1, c.Ls2, c.Ls3, c.Prf, c.Ins, c.Hkl, c.Fou, c.Ana,
              "  !-> Patt#:", p);
      // The name directly follows the flag line of its own pattern, so with several patterns the
      // names stand between the flag lines.
      if (c.Ipr != Spr_Named) continue;
      out.put("(a)", "!  File name of the *.spr file containing profile points information");
      out.put("(a)", c.Spr_File_Name.view());
    }
  }
  out.put("(a)", "!");
}

}  // namespace kv
