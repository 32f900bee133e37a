// Bond-valence sums and the polyhedra-distortion report: bonds are the neighbours of
// opposite charge within the sum of the two radii enlarged by the tolerance; per atom the
// bond valences, coordination, mean distance, distortion and deviations from the valence-sum
// and equal-valence rules; four global instability indices; a one-line summary per atom in
// the summary file. A pair without a parameter (d0 0) is reported and its bonds left out.
#include <cmath>
#include <string>

#include "murvlib/murv_bond_valence.h"
#include "murvlib/murv_geometry.h"  // coord_info

namespace murv {

namespace {

constexpr std::string_view rule_line = "  ------------------------------------------------";
constexpr std::string_view atom_rule =
    "    -------------------------------------------------------------------";

constexpr std::string_view notes_n1[] = {
    " => Lines concerning predicted average distances and single",
    "    bond-valence values, as well as the deviations from the",
    "    Equal Valence Rule,  apply only to those central atoms",
    "    having N coordination-atoms of the same chemical species. ",
    "    (The term 'single bond-valence' refers to the valence value",
    "    of a single bond for a regular polyhedron, so S=Valence/N)",
};
constexpr std::string_view notes_n2[] = {
    " => The Old Global Instability Index (GII) is calculated with the atoms of the asymetric unit (Num_Atoms).",
    "    The normalized GII(a,b,c) below are calculated using the sum over asymmetric unit but multiplying ",
    "    differences by the multiplicity of the site. N_Atoms_UCell is the total number of atoms in the ",
    "    conventional unit cell. In all cases the result of the different expressions is multiplied by 100.0",
};
constexpr std::string_view gii_texts[] = {
    " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =",
    " =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =",
    " =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =",
    " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=",
};

// Running sums over the accepted bonds of one atom: n counts bonded sites, ne adds their
// occupancies, the others add distances, valences, their squares and squared deviations.
// report_atom turns them into means and spreads without going over the bonds again.
struct Bond_Sums {
  int32_t n = 0;
  float ne = 0, sd = 0, sd2 = 0, ssd2 = 0, bvs = 0, sv2 = 0, ssv2 = 0;
  // Species index of the last bond taken; 0 means no bond yet. The predicted distance uses it for
  // the whole shell, which has meaning when the neighbours are of one species.
  int32_t last_species = 0;
};

struct Gii_Sums {
  float old_sum = 0, a = 0, b = 0, c = 0;
};

float bvs_table_d0(int32_t p, int32_t r) { return bond_valence_state.Table_d0(p, r); }
float bvs_table_b0(int32_t p, int32_t r) { return bond_valence_state.Table_B0(p, r); }

void write_heading(std::ostream& lun, bool external) {
  fio::write(lun, "(/,a)", rule_line);
  fio::write(lun, "(a)", "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}");
  fio::write(lun, "(a,/)", rule_line);
  fio::write(lun, "(a,/,a,/)", " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}",
             external ? "   (read from external conditions)" : "   (data read from internal table)");
}

void write_pair_parameters(const Bvs_Atom_List& list, std::ostream& lun) {
  const auto& s = bond_valence_state;
  for (int32_t i = 1; i <= list.Num_Cations; ++i)
    for (int32_t j = list.Num_Cations + 1; j <= list.Num_Cations + list.Num_Anions; ++j) {
      fio::write(lun, "(2(a,i3,a,a4),2(a,f6.3),a)", "   Type", i, ": ", list.Species(i).view(), " with type", j,
                 ": ", list.Species(j).view(), " d0=", s.Table_d0(i, j), "    B0=", s.Table_B0(i, j),
                 "   => Reference: " + Bvs_Reference(s.Table_Ref(i, j)).trim());
      fio::write(lun, "(2(a,a,a,f6.3,a),/)", "   Cation (Eff. radius): ", list.Species(i).view(), "(",
                 list.Radius(i), ")   ", "   Anion  (Eff. radius): ", list.Species(j).view(), "(", list.Radius(j),
                 ")");
      if (s.Table_d0(i, j) <= 0.0f)
        fio::write(lun, "(a,/)",
                   "   => Warning!! no bond-valence parameter for " + list.Species(i).trim() + "-" +
                       list.Species(j).trim() + ": its bonds are left out of the sums");
    }
}

void write_atom_heading(const Atom_Site& a, std::ostream& lun) {
  fio::write(lun, "(/,/,a,/,a,a4,a,f6.3,a,i3,a,/,a,/)", atom_rule, " => Bond-valence and coordination of atom: ",
             a.label.view(), " occupancy: ", a.free_values[0], "(", int32_t(a.free_values[1] * 1000.0f + 0.5f), ")",
             atom_rule);
}

// Collects the bonds of atom i, writing a line for each.
Bond_Sums collect_bonds(const Bvs_Atom_List& list, int32_t i, float factor, std::ostream& lun) {
  Bond_Sums b;
  const Atom_Site& ai = list.Atoms(i);
  const int32_t p = ai.ind[0];
  // A charge of exactly zero counts as positive, so such an atom bonds only to atoms of negative
  // charge.
  const bool positive_i = ai.charge >= 0.0f;
  for (int32_t j = 1; j <= coord_info.Neigh_Count(i); ++j) {
    const int32_t k = coord_info.Neigh_Index(i, j);
    const Atom_Site& ak = list.Atoms(k);
    if ((ak.charge >= 0.0f) == positive_i) continue;
    const int32_t r = ak.ind[0];
    const float d = coord_info.Neigh_Dist(i, j);
    // Radii of 0.70 and 1.40 with a factor of 1.2 give a limit of 2.52; longer contacts are
    // dropped without a line in the report.
    if (d > (list.Radius(p) + list.Radius(r)) * factor) continue;
    // For a central anion this reads the (anion, cation) entry, while the printed parameter list
    // shows (cation, anion), so the lookup has to work in both orders.
    if (bvs_table_d0(p, r) <= 0.0f) {
      fio::write(lun, "(a,a4,a,a4,a,f8.4,a)", " (", ai.label.view(), ")-(", ak.label.view(), ") :", d,
                 "  no bond-valence parameter: left out");
      continue;
    }
    const float sd = coord_info.Neigh_Sigma(i, j);
    const float b0 = bvs_table_b0(p, r);
    const float occ = ak.free_values[0];
    // The valence is scaled by the neighbour's occupancy. With d0 1.90, B0 0.37, d 2.27 and full
    // occupancy it is exp(-1) = 0.368; at half occupancy it is 0.184.
    const float v = occ * std::exp((bvs_table_d0(p, r) - d) / b0);
    // Since dv/dd = -v/B0, the deviation of the distance carries over in proportion: 0.368 with sd
    // 0.002 and B0 0.37 gives 0.002. d0, B0 and the occupancy are taken as exact.
    const float sv = v * sd / b0;
    // A half-occupied neighbour adds 1 to the coordination number but 0.5 to the effective one.
    ++b.n;
    b.ne += occ;
    b.sd += d;
    b.sd2 += d * d;
    b.ssd2 += sd * sd;
    b.bvs += v;
    b.sv2 += v * v;
    b.ssv2 += sv * sv;
    b.last_species = r;
    fio::write(lun, "(a,a4,a,a4,a,f8.4,a,i4,a,f6.3,a,i3,a)", " (", ai.label.view(), ")-(", ak.label.view(), ") :", d,
               "(", fio::nint(sd * 10000.0f), ")  ", v, "(", fio::nint(sv * 1000.0f), ")");
  }
  return b;
}

// Quantities of one bonded atom: its report lines, its summary line, its share of the indices.
void report_atom(const Bvs_Atom_List& list, int32_t i, const Bond_Sums& b, std::ostream& lun, std::ostream& sum,
                 Gii_Sums& g) {
  const Atom_Site& a = list.Atoms(i);
  const int32_t p = a.ind[0];
  const float q = a.charge;
  // The caller must have found at least one bond, since n and ne are divisors below.
  const float n = float(b.n);
  const float dav = b.sd / n;
  // Standard deviation of an unweighted mean: two bonds with 0.003 and 0.004 give 0.005/2 =
  // 0.0025, printed as 25.
  const int32_t sdav = int32_t(std::sqrt(b.ssd2) / n * 10000.0f + 0.5f);
  // Mean square over squared mean, less one: distances 2.0 and 2.2 give 4.42/4.41 - 1, about 22.7
  // in units of 1e-4; equal distances give zero up to rounding.
  const float distortion = ((b.sd2 / n) / (dav * dav) - 1.0f) * 10000.0f;
  // Shared over the effective coordination, not the bond count: a charge of 4 over ne = 6 gives
  // 0.667.
  const float single = std::fabs(q) / b.ne;
  const float dp = bvs_table_d0(p, b.last_species) - bvs_table_b0(p, b.last_species) * std::log(single);
  const int32_t sbvs = int32_t(std::sqrt(b.ssv2) * 1000.0f + 0.5f);
  const float r1 = b.bvs - std::fabs(q);
  const float dev = std::fabs(r1 / q) * 100.0f;
  // Root of mean square less squared mean: valences 0.4 and 0.6 give sqrt(0.26 - 0.25) = 0.1. For
  // nearly equal valences rounding can make the difference slightly negative, and fabs keeps the
  // root a number.
  const float r2 = std::sqrt(std::fabs(b.sv2 / n - (b.bvs / n) * (b.bvs / n)));
  const float w = float(a.mult) * a.free_values[0];
  // The old index takes each bonded atom once; the other three weight it by site multiplicity
  // times occupancy.
  g.old_sum += r1 * r1;
  g.a += std::fabs(r1) * w;
  g.b += dev * w;
  g.c += r1 * r1 * w;
  fio::write(lun, "(/,a,i5,a,f5.2,a,a4)", " Coordination number: ", b.n, "      Eff.Coor. number: ", b.ne,
             "  for atom: ", a.label.view());
  fio::write(lun, "(a,f8.4,a,i4,a,f8.3,a)", " Average distance  :", dav, "(", sdav, ")  Distortion:  ", distortion,
             " xE-04");
  fio::write(lun, "(a,f8.4,a,f6.3)", " Predicted distance:", dp, "        Single bond-valence S=", single);
  fio::write(lun, "(a,f8.3,/,a,f8.3,a,i3,a)", "                                      Valence: ", q,
             "                                         Sums: ", b.bvs, "(", sbvs, ")");
  fio::write(lun, "(a,2f8.3,/,a)", " Deviation from the Valence Sum Rule (r1,%dev):", r1, dev,
             " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ");
  fio::write(lun, "(a,f8.3,/,a)", " Deviation from the Equal Valence Rule    (r2):", r2, " {r2=<sij-<sij>>rms}");
  fio::write(sum, "(4x,a4,4x,f6.2,f8.4,a,i4,a,f14.3,2f12.3,a,i3,a)", a.label.view(), b.ne, dav, "(", sdav, ")",
             distortion, q, b.bvs, "(", sbvs, ")");
}

void write_notes(std::ostream& lun) {
  // The counts 6 and 4 in the formats must agree with the lengths of the two note arrays.
  fio::write(lun, "(/,6(a,/))", notes_n1[0], notes_n1[1], notes_n1[2], notes_n1[3], notes_n1[4], notes_n1[5]);
  fio::write(lun, "(/,4(a,/))", notes_n2[0], notes_n2[1], notes_n2[2], notes_n2[3]);
}

void write_indices(const Bvs_Atom_List& list, const Gii_Sums& g, std::ostream& out) {
  const float old_gii = std::sqrt(g.old_sum / float(list.Num_Atoms)) * 100.0f;
  const float gii_a = g.a * 100.0f / list.N_Atoms_UCell;
  // No factor 100 here, because report_atom summed percentages.
  const float gii_b = g.b / list.N_Atoms_UCell;
  const float gii_c = std::sqrt(g.c / list.N_Atoms_UCell) * 100.0f;
  fio::write(out, "(a,f7.2,a)", gii_texts[0], old_gii, " /100");
  fio::write(out, "(a,f7.2,a)", gii_texts[1], gii_a, " /100");
  fio::write(out, "(a,f7.2,a)", gii_texts[2], gii_b, " %");
  fio::write(out, "(a,f7.2,a)", gii_texts[3], gii_c, " /100");
}

std::string summary_file_name(std::string_view job_code) {
  const std::string code = fio::trim(job_code);
  return code.empty() ? std::string("summary.bvs") : code + "_sum.bvs";
}

}  // namespace

void Bond_Valence(float d0, float B0, float d, float sd, float& s, float& ss) {
  s = std::exp((d0 - d) / B0);
  ss = s * sd / B0;
}

// Reads the neighbour lists in coord_info without building them, so they must be filled for the
// same atom list beforehand and reach as far as the largest radius sum times the factor. Failures
// are left in err_bvs.
void Calc_BVS(const Bvs_Atom_List& list, std::ostream& lun, std::span<const std::string> user_lines,
              bool with_user_lines, std::string_view job_code) {
  Init_Err_Bvs();
  // Tolerance is a percentage: 15 gives a factor of 1.15. Values up to about 0.1, zero and
  // negatives included, are replaced by 20 percent.
  float t = list.Tolerance * 0.01f;
  if (t <= 0.001f) t = 0.2f;
  const float factor = 1.0f + t;
  write_heading(lun, with_user_lines);
  // Must come before the parameter list is written, so that the printed values are the ones used
  // in the sums; without user lines the table is used as it stands.
  if (with_user_lines) Fill_Table_d0_User(list, user_lines);
  write_pair_parameters(list, lun);

  fio::AtomicFile summary(summary_file_name(job_code));
  std::ostream& sum = summary.stream();
  const std::string code = fio::trim(job_code);
  fio::write(sum, "(a)", "  Subroutine Calc_BVS (MKT-DMK, version: March-2005)");
  fio::write(sum, "(a)", code.empty() ? std::string("  Title: Summary of Bond-Valence calculations ")
                                      : "  Title: Summary of Bond-Valence calculations for file: " + code + ".cfl");
  fio::write(sum, "(a)", "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");

  Gii_Sums g;
  for (int32_t i = 1; i <= list.Num_Atoms; ++i) {
    write_atom_heading(list.Atoms(i), lun);
    const Bond_Sums b = collect_bonds(list, i, factor, lun);
    // Leaving here keeps a zero count out of the divisions in report_atom; the atom gets a warning
    // in the report and no line in the summary.
    if (b.n == 0) {
      fio::write_list(lun, " => Warning!! atom: ", list.Atoms(i).label.view(), " is non-coordinated");
      fio::write_list(lun, "    Increase the tolerance factor for ionic radii");
      continue;
    }
    report_atom(list, i, b, lun, sum, g);
  }
  write_notes(lun);
  write_indices(list, g, lun);
  write_indices(list, g, sum);
  // The summary is committed after its last line is written; if the file did not open, its status
  // is taken instead. An error already held in err_bvs is kept in preference to this one.
  const fio::Status st = summary.is_open() ? summary.commit() : summary.status();
  if (!st.ok() && !err_bvs.failed) err_bvs.set("The summary file could not be written: " + st.message);
}

}  // namespace murv
