// The control-file model of the refinement: run-wide controls, one record per pattern, phase,
// phase and pattern, and atom (all 1-based), the magnetic-domain sets, symmetry modes, the
// SASH and local-frame records and the species table. The reader fills it, the writer and the
// run read it; it holds no state of the reflection, structure-factor or search modules, so the
// control-file editor links it alone.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"            // Crystal_Cell
#include "murvlib/murv_crystallographic_symmetry.h"  // Space_Group
#include "refinement/state/kv_limits.h"
#include "runtime/array.h"
#include "runtime/fstr.h"

namespace kv {

// ---- run-wide controls -----------------------------------------------------------------------

struct Linear_Restraint {
  fio::FStr<8> Linear_Set_Name;  // LR_Ident
  int32_t LR_Nterm = 0;          // terms, at most 10
  float LR_Obs = 0, LR_Sig = 0;
  Vec<float, N_LR_TERMS> LR_Coef;
  Vec<int32_t, N_LR_TERMS> LR_ParNum;
  float LR_Calc = 0;
  friend bool operator==(const Linear_Restraint&, const Linear_Restraint&) = default;
};

// One entry of the CONTENT line (element symbol, count, atomic number).
struct Content_Entry {
  fio::FStr<2> Symbol;
  int32_t Count = 0;
  int32_t Z = 0;
  friend bool operator==(const Content_Entry&, const Content_Entry&) = default;
};

// The numerical profile of the .shp file ("GLOBAL.SHP"): points and shapes in use, the NT
// reals of its head, and per point the abscissa and the two values of each shape.
struct NumericalProfile {
  int32_t NP = 0;  // points, at most 150
  int32_t NT = 0;  // shapes, at most 25
  Vec<float, INPR> Shape_Head;
  Vec<float, NPR> X;
  Fixed<float, 1, 2, 1, INPR, 1, NPR> Values;  // (value, shape, point)
  friend bool operator==(const NumericalProfile&, const NumericalProfile&) = default;
};

struct Run_Controls {
  fio::FStr<150> Pcr_Title;         // first line (Job_Title)
  // "! Current global Chi2 (Bragg contrib.) = " (1.0e8 when absent) (Chi2_Initial).
  float Current_Global_Chi2 = 0;
  bool Old_Format_Flag = false;     // no NPATT line (Single_Layout, Single_Pattern_Layout)
  // "!Nph Dum Ias Nre Cry Opt Aut" (Aut in Code_State).
  int32_t Nph = 0, Dum = 0, Ias = 0, Nre = 0, Cry = 0;
  bool Opt = false;
  // "!Mat Pcr NLI Rpa Sym Sho".
  int32_t Mat = 0, Pcr = 0, NLI = 0, Rpa = 0, Sym = 0, Sho = 0;
  int32_t NCY = 0;                  // cycles (at least 1)
  float Eps = 0, R_at = 0, R_an = 0, R_pr = 0, R_gl = 0;  // convergence, relaxation
  int32_t Range_Pattern = 0;        // "Pattern #" of the range line (Plot_Pattern, Selected_Pattern)
  bool Restraints_Present = false;  // some phase has Dis, Ang or Mom
  bool Magnetic_Domains_Present = false;  // N_Domains (Domain_Fractions_Flag)
  bool Integrated_Data_Present = false;   // |Irf| = 4 or Cry = 4
  bool Has_Mode_Phase = false;
  NumericalProfile Shp_Profile;
  int32_t N_Content = 0;            // CONTENT entries; the last CONTENT line of any phase wins
  Vec<Content_Entry, N_CONTENT> Content;
  int32_t Total_Ireps = 0;          // sum of |Ireps|, at most 9
  int32_t max_sa_param = 0;         // largest parameter of the limits block
  // Search sizes (NCyclM is Nconfg) and "Var-Real/Imag".
  int32_t Nconfg = 0, Nsolu = 0, Num_Ref = 0, Nscalef = 0, NAlgor = 0, ISwap = 0, Var_Real_Imag = 0;
  Vec<int32_t, 12> Real_Imag_Switch;
  // Annealing controls (not reset by the defaults); the seed word repeated eight times.
  float T_ini = 0, Anneal = 0, Accept = 0;
  int32_t NumTemps = 0, NumThCyc = 0, InitConf = 0;
  Vec<int32_t, 8> Seed_Random;
  bool use_chi2 = false;            // Accept given negative
  // Single-crystal line (Cry = 4; not reset by the defaults except Lambda, ipow); UB by rows.
  float Lambda = 0;
  int32_t itypd = 0, ipow = 0;
  float Polarp = 0, Polarm = 0;
  kv::Mat<float, 3, 3> UB_mat;  // (the column Mat above hides the type's short name)
  bool UB_Given = false;        // the UB_mat column: the matrix lines follow
  int32_t N_Linear_Restraints = 0;
  Vec<Linear_Restraint, N_LINC> Linear_Restraints;
  friend bool operator==(const Run_Controls&, const Run_Controls&) = default;
};

// ---- per pattern ---------------------------------------------------------------------------------

struct CorrectionTable {  // the .cor file
  int32_t N = 0, Kind = 0, Model = 0;
  Vec<float, NPRC> A, S;
  friend bool operator==(const CorrectionTable&, const CorrectionTable&) = default;
};

struct Pattern_Controls {
  int32_t Pattern_Refine_Flag = 0;  // 1 refined, 0 excluded (Pattern_Refined); NPATT line
  float W_PAT = 0;                  // weight, normalised after reading
  // Job line (Nba holds |Nba|).
  int32_t Job = 0, Npr = 0, Nba = 0, Nex = 0, Nsc = 0, Nor = 0, Iwg = 0, Ilo = 0, Res = 0, Ste = 0, Uni = 0,
          Cor = 0, Anm = 0;
  bool Integrated_Flag = false;     // column Int
  int32_t Bkg_Sign = 0;             // -1 when Nba was negative (Nba_Sign)
  // Output line (INSTR for Ins).
  int32_t Ipr = 0, Ppl = 0, Ioc = 0, Ls1 = 0, Ls2 = 0, Ls3 = 0, Prf = 0, Ins = 0, Hkl = 0, Fou = 0, Ana = 0;
  bool Cos2T_Flag = false;          // SyCos goes as cos 2theta (Cos2Theta_Shift)
  float Excl_Edge_Factor = 0;       // 0, or 1.0 for all patterns when Dum = 3
  fio::FStr<512> Spr_File_Name;     // profile-intensity file (Ipr -1/-2)
  float Range_Low = 0, Range_High = 0;  // 2Th1/TOF1, 2Th2/TOF2 (Plot_X1, Plot_X2)
  fio::FStr<512> Vary_Line;         // VARY and FIX lines as read
  bool Vary_Flag = false;
  fio::FStr<512> Fix_Line;
  bool Fix_Flag = false;
  Vec<float, 2> Lambda_Pair;        // Lambda1, Lambda2
  Vec<float, 2> Lambda_Weight;      // 1.0 and Ratio
  int32_t Ratio_Negative_Flag = 0;  // Lambda2 has its own U, V, W (Ratio_Was_Negative, Lambda2_UVW)
  float Bkpos = 0, Wdt = 0, Cthm = 0, AsyLim = 0, Rpolarz = 0;  // instrument line
  Vec<float, 2> MuR_Pair;           // muR, 2nd-muR stored positive
  int32_t Iabscor = 0;              // 4 when muR was negative
  float Thmin = 0, Step = 0, Thmax = 0, PSD = 0, Sent0 = 0;  // range and detector
  Vec<float, IEXCL> Excl_Low, Excl_High;  // excluded regions (LowT, HighT)
  Fixed<float, 0, IBACP> Bkg_Position;    // background points; Laue histogram wavelengths
  bool Bkg_Refined_Flag = false;    // a background point or coefficient refined
  bool Bkg_File_Flag = false;       // Nba 1 positive or 2/3 negative
  int32_t MORE = 0;                 // 1 microabsorption, 2 extra background, 3 both
  float Two_Theta_Bank = 0;         // bank angle in degrees (TwoTheta_Bank)
  float Dtt1_Total = 0, Dtt2_Total = 0, Dtt1t_Total = 0, Dtt2t_Total = 0;  // refinable + resolution
  float Fourier_Window = 0;         // Nba -2 window (FWINDOW)
  int32_t Extra_Bkg_Count = 0;      // extra background profiles (N_Bkg_Profiles)
  Vec<fio::FStr<9>, N_BKG_PROFILES> Extra_Bkg_Code;
  CorrectionTable Corr_Table;
  // Laue and single-crystal set line (not reset by the defaults).
  int32_t Laue_Sets = 0, Inc_Spect = 0, Abs_Model = 0, Det_Eff = 0;
  float Delta_SinT_Lamb = 0, Lambda_min = 0, Lambda_max = 0, Lambda_norm = 0;
  fio::FStr<512> Histogram_File_Name;  // a control-file line holds 512 characters
  bool Multiphase_Flag = false;     // multiphase
  // Fixed histogram (W_HISTOGRAM): its points; wavelengths in Setup_State, fluxes in BK.
  int32_t HIST_NPTS = 0;
  // Second spectrum table of the integrated-intensity code (defaults 1.0 and 1).
  Vec<float, NPR> Intensity_Table1, Intensity_Table2;
  int32_t Intensity_Table_Mode1 = 0, Intensity_Table_Mode2 = 0;
  friend bool operator==(const Pattern_Controls&, const Pattern_Controls&) = default;
};

// A pattern computed on a grid (|Job| 2 or more, other than 4): it reads no data file.
inline bool computed_pattern(const Pattern_Controls& c) { return std::abs(c.Job) >= 2 && c.Job != 4; }

// ---- per phase -------------------------------------------------------------------------------------

// Soft restraints of a phase as read (labels of 4 characters), with the run-wide atom numbers
// of their ends (0 when no atom of the phase has the label).
struct DistanceRestraint {
  Vec<fio::FStr<4>, 2> Dist_Atoms;
  int32_t Dist_Int = 0;             // symmetry operator of the second atom
  Vec<float, 3> Dist_Trans;
  float Dist_Value = 0, Dist_Sigma = 0, Dist_Real_C = 0;
  Vec<int32_t, 2> Dist_Atom_Num;
};
struct AngleRestraint {
  Vec<fio::FStr<4>, 3> Angle_Atoms;
  Vec<int32_t, 2> Angle_Int;        // operators of atoms 2 and 3
  Mat<float, 3, 2> Angle_Trans;     // their translations
  float Angle_Value = 0, Angle_Sigma = 0, Angle_Real_C = 0;
  Vec<int32_t, 3> Angle_Atom_Num;
};
struct MomentRestraint {
  fio::FStr<2> Mom_Restr_Atom;      // the symbol of the line
  float Mom_Restr_Value = 0, Mom_Restr_Sigma = 0;
};

struct Phase_Controls {
  fio::FStr<164> Phase_Name;  // title line; display keywords
  // Header; the third column goes to Mom for |Jbt| 1/5, else to Ang.
  int32_t Nat = 0, Dis = 0, Ang = 0, Mom = 0, Jbt = 0, Isy = 0, Str = 0, Furth = 0;
  float ATZ = 0;
  int32_t Nvk = 0, More = 0;
  int32_t Jbt_Line = 0;  // line of the control file that holds Jbt (0: none read)
  // "!Jvi Jdi Hel Sol Mom Ter" (Mom2 is that line's Mom) and N_Domains.
  int32_t Jvi = 0, Jdi = 0, Hel = 0, Sol = 0, Mom2 = 0, Ter = 0, N_Domains = 0;
  fio::FStr<1> Minus_K_Added;  // "Y" when Nvk was negative (Minus_K, Phase_Letter)
  // Bond-valence line.
  float Max_dst_dist = 0, Max_dst_angles = 0;
  fio::FStr<3> Bvs_Flag;
  int32_t N_cations = 0, N_anions = 0;
  float Tolerance = 0;
  Vec<fio::FStr<4>, N_BV_IONS> Bvs_Names_A, Bvs_Names_B;
  int32_t N_Commands = 0;  // COMMANDS as typed (Phase_Commands)
  Vec<fio::FStr<132>, N_COMMAND_LINES> Commands_Text;
  int32_t Layer_Axis = 0, Layer_Order = 0;  // LAYER_A/B/C (1-3) and its order (Broad_Axis)
  // The set-up holds the layer-axis coordinate in fractions and the rigid-body angles in
  // radians; the control-file writer converts back only while it is set; reading clears it.
  bool Run_Units_Set = false;
  bool Eff_Moment = false, MAG_MERGE = false, SAVE_MAG_STRF = false, Content_Flag = false;
  int32_t Mag_Dom_Set = 0;  // domain set 1-3, 0 none (Magdom_Index, MAGDOM_SET)
  fio::FStr<20> Spg_Symbol;  // SpGr_Symbol
  fio::FStr<10> Spg_Tail;    // columns 21-30
  int32_t Spg_Symbol_Kind = 0;  // 0 HM, 1 Hall, 2 operators
  int32_t Spg_Line = 0;         // line of the control file that holds the symbol (0: none read)
  murv::Space_Group Phase_SpaceGroup;
  murv::Crystal_Cell Phase_Cell;  // fixed by the first cell constraint, rebuilt each cycle
  int32_t MAG_SYMMETRY_FLAG = 0;  // |Jbt| 10/15 and "Mag" in the tail (Mag_Symbol_Flag)
  int32_t Nsym = 0, Cen = 0, MagMat = 0, N_Bas = 0, DepMat = 0;
  float CenMult = 0;    // n Cen, or n when MagMat is not 0 (NlatCen, Mag_Amp_Mult)
  int32_t CenMult2 = 0; // its square (NlatCen2, Mag_Int_Mult)
  // Operator table of the symmetry block: rotation code and translation.
  Vec<int32_t, N_EQ> Msym_Int_A;
  Mat<float, 3, N_EQ> Msym_Trans;
  // Magnetic and displacement matrices: index into the reference rotations and phase.
  Mat<int32_t, NMAGM, N_EQ> Mag_Rot_Code, DepMat_Code;  // Mag_Matrix_Code; Msym_Rot
  Mat<float, NMAGM, N_EQ> Mag_Phase, DepMat_Phase;      // Ph; Msym_Int_B
  Vec<int32_t, N_EQ + 1> Time_Rev;  // +-1 per operator, Nsym+1 the centre (Msym_Time_Rev)
  Vec<int32_t, NBASIS> Ci_Indicator;  // 0 real, 1 imaginary coefficient (Bas_Icomp)
  int32_t N_Sym_Lines = 0;          // symmetry block as read
  Vec<fio::FStr<256>, N_SYM_LINES> Sym_Text;
  // The operators the block's count line listed (Isy not 0), centring copies included: Nsym
  // keeps only the distinct ones, while the stored lines and listed matrices hold them all, so
  // the writer's count line takes this number.
  int32_t Nsym_Listed = 0;
  // For listed operator P (Isy not 0): its slot in the operator table, or for a centring copy
  // the slot of the operator it repeats; 0 when the table was full. The writer pairs each
  // listed operator with that slot's magnetic and displacement matrices.
  Vec<int32_t, N_EQ> Listed_Slot;
  Vec<fio::FStr<80>, N_OP_TEXTS> Op_Text;  // texts for Set_SpaceGroup
  fio::FStr<80> Cell_Info;          // after "#" on pattern 1's cell line
  int32_t Strain_Model = 0, Size_Model = 0, Ext_Model = 0;  // last pattern wins
  int32_t ModS = 0;                 // shift model (Shift_Model)
  Vec<float, 4> Shift_Axis, Size_Axis, Strain_Axis;  // direction and squared reciprocal length
  Mat<int32_t, 5, N_SIZE_CONDITIONS> Shift_Cond, Size_Cond;  // conditions n1..n5
  Mat<int32_t, 3, N_SIZE_CONDITIONS> Cond_Par;  // three more integers of a selective size condition
  int32_t N_Shift_Free = 0, N_Size_Free = 0;    // conditions with n1 = n2 = n3 = 0
  Vec<fio::FStr<14>, N_MODE_AMPLITUDES> Furth_Name;  // names of slots 97 + i (Par_Name)
  bool CHIRAL_FLAG = false;         // chiral-fraction line present
  Fixed<int32_t, 0, N_EQ> Vek_Used, Dvek_Used;  // vectors used by magnetic atoms / waves
  Mat<float, 3, 3> Trans_Matrix;    // multiple cell (|Jdi| = 2), as read
  Vec<float, 3> Trans_Origin;
  // Soft restraints (Dis, Ang, Mom of them in use).
  Vec<DistanceRestraint, NCONST> Dist_Restraints;
  Vec<AngleRestraint, NCONST> Angle_Restraints;
  Vec<MomentRestraint, NCONST> Moment_Restraints;
  // Symmetry-mode amplitudes: a flag per amplitude, the limit and whether it was given.
  Vec<int32_t, NATS> Amplitude_Flags;
  float Max_Amplitude = 0;
  bool Max_Amplitude_Set = false;
};

// ---- per phase and pattern -------------------------------------------------------------------------

struct Phase_Pattern_Controls {
  int32_t Contrib = 0;  // the phase contributes (Phase_Contrib, Contr)
  // "!Irf Npr Jtyp Nsp_Ref Ph_Shift" (Npr_Phase).
  int32_t Irf = 0, Npr = 0, Jtyp = 0, Nsp_Ref = 0, Ph_Shift = 0;
  int32_t Irf_Line = 0;             // line of the control file that holds Irf (0: none read)
  Mat<float, 4, 5> Pref_Dir;        // 5 directions + squared norm (Pr1 ..., PO_Dir); 1 the header's
  Mat<float, 4, 5> PO_Axes;         // multi-axial directions (Nor 2, 3) + squared reciprocal length
  float Brind = 0, Rmua = 0, Rmub = 0, Rmuc = 0;
  int32_t naxes = 0, N_Int_steps = 0, Num_ScaleFact = 0;  // (N_PO_Dirs, N_Cone_Steps)
  Vec<float, 6> Cell_Patt;          // constrained a ... gamma (Cell_Par)
  Vec<float, 3> Cell_Volume;        // volume and two variances
  float R_BRAGG_PHASE = 0;          // Bragg R or RF2 (Phase_RBragg, RF2_Intens)
  float Dlim = 0;                   // smallest d generated
  fio::FStr<512> Hkl_File_Name;     // FILE_HKL
  // Header items of the .int file (UB by rows).
  float Lambda = 0;
  int32_t Itypdata = 0, iPow = 0;
  Mat<float, 3, 3> UB_Matrix;
  bool UB_Given = false;
};

// ---- atoms and per-phase records ---------------------------------------------------------------------

struct Atom_Record {
  fio::FStr<6> Atom_Label;  // ATLAB
  fio::FStr<4> Typ;         // scattering type or SASH, MULT, DIPO, QUAD, HXAP, DISP, MPOL (Atom_Type)
  int32_t In = 0, Fin = 0;  // operator range
  int32_t N_t = 0;          // N_type, Icod
  int32_t Spc = 0;          // species, or the SASH / local-frame record number
  int32_t Mag = 0, Vek = 0; // in rigid-body phases KIND and DEG
  int32_t Nki = 0;
  Vec<int32_t, N_DEP_WAVES> Dep, Dvek;  // job +-15
  fio::FStr<80> Atom_Info;  // cleared by the defaults
  int32_t Mult = 0;         // Site_Mult
};

struct Magnetic_Domain_Set {
  int32_t Num_Dom = 0;  // at most 24
  bool Chiral_Dom = false, Twin_Dom = false, Trans_Dom = false;  // Trans_Dom: MAGDOMT
  Fixed<int32_t, 1, 3, 1, 3, 1, N_DOMAINS> Dom_Matrix;
  Mat<float, 3, N_DOMAINS> Dom_Trans;
  // The domain family: populations, codes and numbers (pop, pop_codes, pop_numbers).
  Mat<float, 2, N_DOMAINS> Dom_Pop, Dom_Code;
  Mat<int32_t, 2, N_DOMAINS> Dom_Par;
};

struct Symmetry_Mode_Vector {  // V_MODES, Vector_Mode, Mode_Displacement
  int32_t Nm = 0;
  fio::FStr<6> Atm;
  fio::FStr<12> Irrep;
  float Coeff = 0, Vx = 0, Vy = 0, Vz = 0;
};

struct Harm_Set {  // SASH record (Sash_Block)
  fio::FStr<4> Kind;  // "ylmp" or "klj"
  int32_t N = 0;      // terms, at most 12
  Mat<int32_t, 3, 12> Terms;
  Mat<float, 3, 3> Matrix;  // by columns
};

struct Local_Frame_Record {  // multipolar local frame (Multipole_Site, Local_Frame)
  bool From_Atoms = false;
  fio::FStr<80> Frame_Text;  // atom numbers and names that build the frame
  Vec<int32_t, 6> Exponents;
  float Angle = 0;
  Vec<float, 3> Axis;
  Mat<float, 3, 3> Frame_Matrix;
};

// Species of each pattern, user species first (Scatt_Label, Scatt_Type, ...).
struct SpeciesTable {
  Mat<fio::FStr<4>, N_SPE, NPATT> Sp_Name;
  Mat<int32_t, N_SPE, NPATT> Sp_Kind;
  Mat<float, N_SPE, NPATT> Sp_Dfp, Sp_Dfpp;
  // X-ray A1 ... C in 1-9, f(0) 10, Z 11; magnetic <j0> 1-7, then <j2>, <j4>, <j6> by 7.
  fio::Array<float, 3> Sp_Coef;  // (60, 16, 50)
  fio::Array<float, 3> Sp_TabX;  // (60, 16, 50) (Scatt_Table_X)
  Mat<int32_t, N_SPE, NPATT> Sp_TabN;  // Scatt_Table_Count
  Vec<int32_t, NPATT> Sp_Count;
  fio::Array<float, 2> Scatt_Pair_S, Scatt_Pair_F;  // (60, 50), Nsc positive
  SpeciesTable();
  void reset();
};

// ---- the model ----------------------------------------------------------------------------------------

struct Model {
  Run_Controls Run;
  std::vector<Pattern_Controls> Patterns;        // 1..50
  // The line of the control file that holds each pattern's Job (0: none read), for the stops
  // of the set-up; kept apart from the patterns, which compare by their values alone.
  Vec<int32_t, NPATT> Job_Line;
  std::vector<Phase_Controls> Phases;            // 1..16
  std::vector<Phase_Pattern_Controls> Phase_Patterns;  // (16, 50)
  std::vector<Atom_Record> Atoms;                // 1..830, phase after phase
  Vec<Magnetic_Domain_Set, N_DOMAIN_SETS> Domain_Sets;  // Mag_Dom_Set of the phases
  Vec<int32_t, NPHT> N_vector_modes;
  std::vector<Symmetry_Mode_Vector> Mode_Vectors;  // sized by phase 1, per run
  int32_t FF_Object_Count = 0;                     // SASH records in use
  std::vector<Harm_Set> Harm_Sets;                 // 1..50
  int32_t Local_Frame_Count = 0;
  std::vector<Local_Frame_Record> Local_Frames;    // 1..50
  // Basis functions of all phases (3, 12, 9, 48), a phase's sets after the earlier phases'.
  fio::Array<float, 4> Basis_Real, Basis_Imag;     // BASR, BASI
  // Special reflections (4, R, 16, 50), R = max(80, first Nsp_Ref) per run.
  fio::Array<int32_t, 4> Spec_Ref_Hkl;
  SpeciesTable Species;

  Model();
  void reset();
};
// The single instance, made on first use; inline, so the hot loops of the cycle reach it
// without a call.
inline Model& model() {
  static Model m;
  return m;
}

inline Run_Controls& runc() { return model().Run; }
inline Pattern_Controls& pat(int32_t p) { return model().Patterns.at(std::size_t(p - 1)); }
inline Phase_Controls& ph(int32_t k) { return model().Phases.at(std::size_t(k - 1)); }
inline Phase_Pattern_Controls& php(int32_t k, int32_t p) {
  return model().Phase_Patterns.at(std::size_t((k - 1) + NPHT * (p - 1)));
}
inline Atom_Record& atom(int32_t i) { return model().Atoms.at(std::size_t(i - 1)); }
// Polarisation vector m of a phase: the table has a row per vector (as many as phase 1 had when
// it was read) and a column per phase.
inline Symmetry_Mode_Vector& mode_vector(int32_t m, int32_t phase) {
  const std::size_t rows = model().Mode_Vectors.size() / std::size_t(NPHT);
  return model().Mode_Vectors.at(std::size_t(m - 1) + rows * std::size_t(phase - 1));
}

}  // namespace kv
