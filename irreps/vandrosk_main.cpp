// The run of vandrosk: banner, job code and input file, the listing (.bsr) and the paste
// file (.kv), the steps in order, the general-information block of each site and the end.
// Both output files are written whole through atomic files: a stop still commits what was
// written, with the error lines, and the program then exits with status 1.
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>

#include "irreps/vandrosk.h"
#include "murvlib/murv_math_general.h"
#include "runtime/files.h"
#include "runtime/line_reader.h"
#include "runtime/os.h"
#include "runtime/text.h"

namespace vdk {

namespace {

void console_banner(std::ostream& con) {
  const std::string version = "   +++ PROGRAM:Vandrosk (Version 4.00, August 2007)+++";
  const std::string plus = "   " + std::string(version.size() - 3, '+');
  con << "\n\n";
  fio::write(con, "(/,a)", plus);
  fio::write(con, "(a)", version);
  fio::write(con, "(a,/)", plus);
  con << '\n';
}

std::string read_code(const std::vector<std::string>& args, std::ostream& con, std::istream& keyboard) {
  std::string code;
  // The code, a folder's included, is taken whole.
  if (!args.empty()) code = fio::trim(fio::adjustl(args[0]));
  if (code.empty()) {
    fio::write(con, "(a)", " => Code of the Input file (XX for XX.opr or XX.smb): ");
    con.flush();
    std::string answer;
    if (std::getline(keyboard, answer)) code = answer;
  }
  const std::size_t bang = code.find('!');
  if (bang != std::string::npos) code.erase(bang);
  if (!code.empty() && code.back() == '\r') code.pop_back();
  return fio::trim(fio::adjustl(code));
}

// The input file of the code: the name given with its extension, or code.cfl before code.smb.
// Only the file's own name carries the extension: a folder of the path may hold a dot.
bool choose_input(std::string& code, std::string& input, std::vector<std::string>& tried) {
  const std::size_t base = code.size() - fio::os::split_start_name(code).second.size();
  const std::size_t dot = code.find('.', base);
  if (dot != std::string::npos) {
    input = code;
    code = code.substr(0, dot);
    tried = {input};
  } else {
    tried = {code + ".cfl", code + ".smb"};
    input = fio::is_text_source(tried[0]) ? tried[0] : tried[1];
  }
  return fio::is_text_source(input);
}

// The input file's lines, read in one pass (a FIFO gives its lines once); false with errno
// set when it cannot be opened, and cause what that open found (empty for no file at all).
bool read_lines(const std::string& input, std::vector<std::string>& lines, std::string& cause) {
  fio::LineReader in;
  if (!in.open(input)) {
    cause = in.failure_cause();
    return false;
  }
  for (std::string rec; in.next(rec);) lines.push_back(std::move(rec));
  return true;
}

// After the refusal of the input file: each name tried that stands but cannot be read, with
// what it is or the system's reason.
void say_unreadable(const std::vector<std::string>& names, std::ostream& con) {
  for (const std::string& t : names)
    if (const std::string cause = fio::unreadable_cause(t); !cause.empty()) con << "  => " << fio::visible_name(cause) << '\n';
}

void write_kv_header(std::ostream& kv) {
  for (std::string_view s : {"   -------------------------------", "   Output of Vandrosk for Korvalin",
                             "   -------------------------------",
                             "   The group of lines starting with the symbol of space groups and ",
                             "   finishing with the last keyword BASI, may be pasted into the PCR file", "  "})
    kv << s << '\n';
}

int commit(fio::AtomicFile& bsr, fio::AtomicFile& kv, std::ostream& con, int status) {
  for (fio::AtomicFile* f : {&bsr, &kv}) {
    const fio::Status st = f->commit();
    if (!st.ok()) {
      con << " => " << st.message << '\n';
      status = 1;
    }
  }
  return status;
}

void message_both(Vandrosk_State& vs, std::string_view m) {
  *vs.con << m << '\n';
  *vs.bsr << m << '\n';
}

// The four steps of every site; a site whose atoms are not closed under G_k gets its table
// only, and the next site follows. False when a site was left out.
bool analyse_sites(Vandrosk_State& vs) {
  bool all = true;
  for (int32_t s = 1; s <= vs.job.n_sites; ++s) {
    Site_Representation(vs, s);
    if (!vs.site.closed) {
      const std::string m = fio::line("(a,i0,a)", " => Site ", s, " not analysed: its atoms are not closed under G_k");
      message_both(vs, m);
      all = false;
      continue;
    }
    Decompose_Representation(vs);
    General_Information_Block(vs, s);
    Projection_Basis_Functions(vs, s);
  }
  return all;
}

}  // namespace

void General_Information_Block(Vandrosk_State& vs, int32_t site) {
  std::ostream& o = *vs.bsr;
  const Repr_Analysis_Job& j = vs.job;
  const bool axial = j.polar == 0;
  const std::string rule = " " + std::string(124, '-');
  const std::string v = axial ? "m(L,j)" : "d(L,j)";
  fio::write(o, "(/,a)", rule);
  o << (axial ? "                     General information relating the calculated basis functions with the magnetic structure"
              : "                     General information relating the calculated basis functions with the displacement vectors")
    << '\n';
  fio::write(o, "(a,/)", rule);
  o << "       The fundamental hypothesis of the representational analysis is that the vectorial Fourier coefficients are \n"
    << "       LINEAR COMBINATIONS of Basis Functions, in a simplified form: Sk(j) = Sum{n}{C(n).BsV(n,j)}\n";
  const Site& s = j.sites[std::size_t(site - 1)];
  std::string names;
  for (int32_t a = 0; a < s.atom_count; ++a) names += s.name[std::size_t(a)].trim() + " ";
  o << "       The index 'j' labels the sublatices (j=1,2,...na) of the current site: " << names << '\n';
  o << "       The simplified notation for C(n) used below, is given by the symbols: u,v,w,p,q ....(may be complex!)\n"
    << "       The Fourier coefficients are written as: Sk(j) = u BsV(1,j)+ v BsV(2,j)+ w BsV(3,j)+ p BsV(4,j)+ q BsV(5,j)+ ...\n"
    << "       The atomic components of the basis functions BsV(n,j) are 3D constant vectors (may be complex) written as row matrices\n"
    << "       BsV(n,j) represents the basis vector 'n' attached to the atom 'j' \n"
    << "       BsV(n,1:na) represents the basis vectors 'n' of the atoms 1 up to na (row of na 3D-vectors) \n";
  o << (axial ? "       The magnetic moments should be calculated from the Fourier coefficients using the general formula: \n"
              : "       The displacement vectors should be calculated from the Fourier coefficients using the general formula: \n");
  o << "       \n";
  o << "                                 " << v << " = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }\n";
  o << "       \n       or for a single pair (k,-k)\n       \n";
  o << "                                 " << v << " = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}\n";
  o << "       \n"
    << "       Where R(L) is the LATTICE translation giving the vector position of the cell labelled 'L':  R(L) = L1 a + L2 b + L3 c \n"
    << "            \n"
    << "       If the lattice is CENTRED the expression of R(L) contains also fractional indices (L1,L2,L3) \n";
  o << "       The components of " << v << ", Sk(j) and BsV(n,j) are given with respect to a frame with unit vectors along a,b,c\n";
  o << "       \n";
  const murv::Vec3f& k = j.k;
  if (j.kgroup.minus_k_equivalent) {
    fio::write(o, "(a,3(f8.5,a))", "       In the present case k = (", k[0], ",", k[1], ",", k[2],
               ") is equivalent to -k and all Sk(j) should be real");
    if (k[0] * k[0] + k[1] * k[1] + k[2] * k[2] < 0.001f) {
      o << "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  \n";
    } else {
      fio::write(o, "(a,3(i1,a))", "       Up to a sign, the magnetic moments are identified to the Fourier coefficients Sk(j):  m(L,j) = Sk(j)(-1)^{",
                 int32_t(std::lround(2.0 * double(k[0]))), " L1 + ", int32_t(std::lround(2.0 * double(k[1]))), " L2 + ",
                 int32_t(std::lround(2.0 * double(k[2]))), " L3 }");
    }
  } else {
    fio::write(o, "(a,3(f8.5,a))", "       We consider only the propagation vector pair (k,-k) with k = (", k[0], ",", k[1], ",", k[2], ")");
  }
}

int Repr_Analysis_Main(const std::vector<std::string>& args, std::ostream& con, std::istream& keyboard) {
  // The run's record is large (the job's sites, the little group and its irreps): on the heap.
  const auto record = std::make_unique<Vandrosk_State>();
  return Repr_Analysis_Main(args, con, keyboard, *record);
}

namespace {

int analysis_run(const std::vector<std::string>& args, std::ostream& con, std::istream& keyboard, Vandrosk_State& vs);

}  // namespace

// A run that fails leaves the outputs of an earlier run of the job (.bsr, .kv) as they were:
// its own partial ones give way to them, and the console says so.
int Repr_Analysis_Main(const std::vector<std::string>& args, std::ostream& con, std::istream& keyboard, Vandrosk_State& vs) {
  fio::run_guard::begin();
  int status = 1;
  try {
    status = analysis_run(args, con, keyboard, vs);
  } catch (...) {
    (void)fio::run_guard::finish(false);
    throw;
  }
  const std::vector<std::string> restored = fio::run_guard::finish(status == 0);
  if (!restored.empty()) {
    std::string names;
    for (const std::string& n : restored) names += (names.empty() ? "" : ", ") + n;
    con << " => The run did not end well: the outputs of the earlier run are left as they were: " << names << '\n';
  } else if (status != 0 && vs.sites_left_out) {
    fio::write(con, "(a,a)", " => End with sites not analysed ... Results in file: ", vs.listing_name);
  }
  return status;
}

namespace {

int analysis_run(const std::vector<std::string>& args, std::ostream& con, std::istream& keyboard, Vandrosk_State& vs) {
  vs.reset();
  vs.con = &con;
  murv::set_epsg_default();
  console_banner(con);
  std::string code = read_code(args, con, keyboard), input;
  std::vector<std::string> tried;
  if (!choose_input(code, input, tried)) {
    // The code's control bytes are shown visibly: a terminal would act on them.
    fio::write(con, "(a,a)", "  => Error opening the input file of code: ", fio::visible_name(code));
    say_unreadable(tried, con);
    return 1;
  }
  std::vector<std::string> lines;
  if (std::string cause; !read_lines(input, lines, cause)) {
    con << "  IER: " << (errno != 0 ? errno : EIO) << '\n';
    fio::write(con, "(a,a)", " => Error opening the input file of code: ", fio::visible_name(code));
    if (!cause.empty()) con << "  => " << fio::visible_name(cause) << '\n';
    return 1;
  }
  vs.code = code;
  vs.input_name = input;
  vs.listing_name = code + ".bsr";
  // An output that is the job file itself (mnf2.kv named as the job) would replace it.
  if (const fio::Status st = fio::check_run_files({input}, {code + ".bsr", code + ".kv"}); !st.ok()) {
    con << " => " << st.message << '\n';
    return 1;
  }
  fio::AtomicFile bsr(code + ".bsr"), kv(code + ".kv");
  for (fio::AtomicFile* f : {&bsr, &kv})
    if (!f->is_open()) {
      con << " => " << f->status().message << '\n';
      return 1;
    }
  vs.bsr = &bsr.stream();
  vs.kv = &kv.stream();
  write_kv_header(kv.stream());
  try {
    Irreps_Driver(vs, std::move(lines));
    const Repr_Analysis_Job& j = vs.job;
    if (!j.kvec_given) {
      message_both(vs, " => Calculation of IRreps omitted ... no KVEC keyword given! (" + vs.input_name + ")");
      return commit(bsr, kv, con, 1);
    }
    if (j.atoms_given) {
      if (!analyse_sites(vs)) {
        vs.sites_left_out = commit(bsr, kv, con, 0) == 0;  // said once the older outputs are seen to
        return 1;
      }
    } else if (j.too_many_sites) {
      message_both(vs, " => Calculation of basis functions omitted ... too many atoms given! (" + vs.input_name + ")");
      return commit(bsr, kv, con, 1);
    } else {
      message_both(vs, " => Calculation of basis functions omitted ... no ATOM keywords given! ");
    }
  } catch (const fio::ProgramStop& stop) {
    if (*stop.what()) message_both(vs, stop.what());
    // Every refusal names the job file; the line, where the reader knew it, was named above.
    if (!vs.file_named) message_both(vs, " => Input file: " + vs.input_name);
    return commit(bsr, kv, con, 1);
  }
  const int status = commit(bsr, kv, con, 0);
  if (status == 0) fio::write(con, "(a,a)", " => Normal End ... Results in file: ", vs.listing_name);
  return status;
}

}  // namespace

}  // namespace vdk
