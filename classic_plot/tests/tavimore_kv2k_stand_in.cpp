// A stand-in of the console refinement program's sequential mode for the plot program's tests:
// started as "kv2k cyc job code.ext first last prf hkl mic dis" in the data folder, it records
// its arguments (kv2k_argv.txt), reads its standard input to the end, marks the control file
// as refined, and for each data file of the range that exists writes the parameter file's
// block and, per phase, the kept reflection, distance and microstructure files in the layouts
// of the refinement program's writers (the distance lines through the geometry library's own
// listing routines). kv2k_stand_in.txt may give the phase count and 1 for one temperature for
// every data file (default: 1 phase, 10 K per numor).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "murvlib/geometry/murv_geometry_detail.h"
#include "runtime/format.h"

namespace {

bool exists(const std::string& f) { return std::filesystem::is_regular_file(f); }

// The data file of a numor: plain, or with leading zeros to the first width that exists.
std::string data_file(const std::string& code, const std::string& ext, int n) {
  std::string plain = code + std::to_string(n) + ext;
  if (exists(plain)) return plain;
  for (int w = 8; w >= 1; --w) {
    std::string d = std::to_string(n);
    if (static_cast<int>(d.size()) < w) d.insert(0, std::size_t(w) - d.size(), '0');
    if (exists(code + d + ext)) return code + d + ext;
  }
  return "";
}

void write_seq_block(std::ostream& out, const std::string& data, int counter, float t, int nph) {
  fio::write(out, "(a)", "NEW_REFINEMENT       " + data);
  fio::write(out, "(a,i5)", "NUMPAR ", 10);
  fio::write(out, "(a,i5)", "N_PATT ", 1);
  fio::write(out, "(a,i5)", "NPHASE ", nph);
  fio::write(out, "(a,i5,2x,25(f10.4,i9))", "PARVAL ", counter, t, 1000 + counter);
  fio::write(out, "(a,g17.6)", "GLOBAL_CHI_2 ", 2.0f + 0.5f * float(counter));
  for (int j = 1; j <= nph; ++j) {
    fio::write(out, "(i6,a,2g18.8)", j, "         R_Bragg(%):", 5.0f + float(j), 4.0f + float(j));
    fio::write(out, "(i6,a,2g18.8)", j, "   Unit_Cell_Volume:", 64.0f + float(counter), 0.01f);
    fio::write(out, "(i6,a,2g18.8)", j, "    Weight_Fraction:", 100.0f / float(nph), 0.5f);
  }
  const char* names[] = {"Scale_ph1_pat1      ", "Bck_0               ", "Bck_1               ",
                         "Cell_A_ph1_pat1     ", "Zero_pat1           ", "U-Cagl_ph1_pat1     ",
                         "V-Cagl_ph1_pat1     ", "W-Cagl_ph1_pat1     ", "Biso_Fe1_ph1        ",
                         "X_O2_ph1            "};
  for (int i = 1; i <= 10; ++i)
    fio::write(out, "(i6,a,2g18.8)", i, names[i - 1], float(i) + 0.1f * float(counter), 0.001f * float(i));
}

void write_hkl(const std::string& name, int phase, int numor, float t) {
  std::ofstream out(name);
  fio::write(out, "(2(a,i3),1x,a20,a,f9.6,a,6f10.4)", " Pattern#", 1, " Phase No: ", phase, "phase one",
             " Lambda: ", 1.5406f, " CELL: ", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  fio::write(out, "(2i8,f8.2,3a)", 3, numor, t, "  SPGr: ", "P m -3 m",
             "  <-- The number of effective reflections may be lower");
  const int hkl[3][3] = {{1, 0, 0}, {1, 1, 0}, {-12, 1, 100}};
  for (int r = 0; r < 3; ++r)
    fio::write(out, "(3i4,i5,2f15.3,2(1x,f12.4))", hkl[r][0], hkl[r][1], hkl[r][2], 6,
               100.0f * float(r + 1) + float(numor) + float(phase), 2.0f + float(r), 20.0f + float(r) + 0.01f * float(numor),
               0.1f + 0.001f * float(numor));
}

void write_dis(const std::string& name, int numor) {
  std::ofstream out(name);
  fio::write(out, "(/,/,6(a,/))", "                      ==============================",
             "                      ====== PROGRAM QUENDALE ======",
             "                      ==============================",
             "    ***********************************************************************",
             "    * Distances, angles and Bond-Valence Sums from  *.cfl or *.cif files  *",
             "    ***********************************************************************",
             "            (MKT - KVR, version: February 2010, bound to Korvalin )");
  const murv::Vec3f x{0.0f, 0.0f, 0.0f};
  const float d = 2.0f + 0.01f * float(numor);
  // The names as the listing shows them (five characters, short ones centred).
  const std::string fe = murv::geo::display_name("Fe1").str(), o2 = murv::geo::display_name("O2").str(),
                    ox = murv::geo::display_name("Oxygen3").str();
  murv::geo::write_distance_header(out, 3.0f, fe, x, murv::geo::heading_with_operators);
  murv::geo::write_distance_line(out, 1, 2, 1, fe, o2, d, {0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, "x,y,z");
  murv::geo::write_distance_line(out, 1, 3, 1, fe, ox, d + 0.5f, {-0.5f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, "x,y,z");
  murv::geo::write_distance_header(out, 3.0f, o2, x, murv::geo::heading_with_operators);
  murv::geo::write_distance_line(out, 2, 1, 1, o2, fe, d, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, "x,y,z");
  fio::write(out, "(a)", " => Normal End of: PROGRAM QUENDALE ");
}

void write_mic(const std::string& name, int numor) {
  std::ofstream out(name);
  fio::write(out, "(a)", "!  Pattern No:  1 Phase No:   1");
  fio::write(out, "(a,a)",
             "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo",
             "  App-size Max-strain    h     k     l     twtet    HpVo     eta     Icalc     Iobs   Beta_TCH");
  const int hkl[3][3] = {{1, 0, 0}, {-12, 1, 100}, {2, 2, 0}};
  for (int r = 0; r < 3; ++r) {
    if (r == 2) {
      fio::write(out, "(7f8.4,3i6,i6,a)", 0.5f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, hkl[r][0], hkl[r][1], hkl[r][2], 0,
                 " <- Resolution limited");
      continue;
    }
    fio::write(out, "(9f10.4,f10.2,f10.4,3i6,2x,3f8.4,2f10.2,f10.4)", 0.25f, 0.1f, 0.05f, 0.1f, 0.05f, 1.0f, 1.0f,
               1.0f, 1.0f, 500.0f + 10.0f * float(numor) + float(r), 12.0f + float(numor) + float(r), hkl[r][0],
               hkl[r][1], hkl[r][2], 20.0f, 0.1f, 0.5f, 100.0f, 101.0f, 1.0f);
  }
  fio::write(out, "(a)", "");
  fio::write(out, "(a)", "  Average apparent size   and standard deviation (anisotropy):    500.00 (  1.00)");
}

}  // namespace

int main(int argc, char** argv) {
  {
    std::ofstream rec("kv2k_argv.txt");
    for (int i = 0; i < argc; ++i) rec << argv[i] << '\n';
  }
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  if (argc < 10) return 1;
  const std::string job = argv[2], data = argv[3];
  const std::size_t dot = data.find('.');
  const std::string code = data.substr(0, dot), ext = dot == std::string::npos ? ".dat" : data.substr(dot);
  const int first = std::atoi(argv[4]), last = std::atoi(argv[5]);
  const bool hkl = argv[7][0] == 'y', mic = argv[8][0] == 'y', dis = argv[9][0] == 'y';
  int nph = 1, one_temperature = 0;
  if (std::ifstream cfg("kv2k_stand_in.txt"); cfg) cfg >> nph >> one_temperature;
  std::ofstream(job + ".pcr", std::ios::app) << "! refined by the sequential run\n";
  std::ofstream seq(job + ".seq");
  int counter = 1;
  for (int n = first;; n += first > last ? -1 : 1) {
    const std::string f = data_file(code, ext, n);
    if (!f.empty()) {
      const std::string base = f.substr(0, f.size() - ext.size());
      const float t = one_temperature ? 300.0f : 10.0f * float(n);
      write_seq_block(seq, f, counter++, t, nph);
      for (int p = 1; p <= nph; ++p) {
        const std::string tail = "_" + std::to_string(p);
        if (hkl) write_hkl(base + tail + ".hkl", p, n, t);
        if (dis) write_dis(base + tail + ".dis", n);
        if (mic) write_mic(base + tail + ".mic", n);
      }
    }
    if (n == last) break;
  }
  return 0;
}
