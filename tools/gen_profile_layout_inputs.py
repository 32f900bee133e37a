#!/usr/bin/python3
"""Writes tools/data/format_profile_inputs.tsv: the run-time layouts of the profile listing
(joined texts of the main, summary and refined-parameters blocks) and its multi-record
layouts, each with the number of items the listing passes (including the records that stop
where the items run out, such as the bare "STRA " line). tools/gen_format_cases.py then
measures what gfortran's run time writes for each row into
runtime/tests/data/format-profile.tsv, which the runtime's layout-case test checks.

Run: /usr/bin/python3 tools/gen_profile_layout_inputs.py && /usr/bin/python3 tools/gen_format_cases.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "data", "format_profile_inputs.tsv")

CW_MAIN = ["(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/",
           "' => Overall tem. factor: ',3f10.6/",
           "' => Halfwidth parameters: ',/,3(5X,3F10.6,/),",
           "' => Cell parameters: ',/,6(4x,3F11.6,/),",
           "' => Preferred orientation: ',/,2(5X,3F10.6,/),",
           "' => Asymmetry parameters: ',/,4(5X,3F10.6,/),",
           "' => X and Y parameters: ',/,2(5X,3F10.6,/),"]
CW_MAIN_STRAIN = "' => Strain parameters: ',/,3(5x,3F10.6,/),"
CW_MAIN_SIZE = "' => Size   parameters (G,L): ',2(/5x,3F10.6) )"
TOF_MAIN = ["(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F10.6/",
            "' => Overall tem. factor: ',3f10.6/",
            "' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F10.6,/),",
            "' => Cell parameters: ',/,6(4x,3F11.6,/),",
            "' => Preferred orientation: ',/,2(5X,3F10.6,/),",
            "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F10.6,/),",
            "' => Xtof and Ytof parameters: ',/,2(5X,3F10.6,/),"]
TOF_MAIN_STRAIN = "' => Strain parameters s2,s1,s0: ',/,3(5X,3F10.6,/),"
TOF_MAIN_SIZE = "' => Size   parameters z1,z0: ',2(/5X,3F10.6) )"
CW_SUM = ["(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,",
          "' => Overall tem. factor  : ',2F10.5/,",
          "' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/),",
          "' => Preferred orientation: ',2F10.5/27X,2F10.5/,",
          "' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),",
          "' => X and y parameters   : ',2F10.5/27X,2F10.5/,"]
CW_SUM_STRAIN = "' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),"
CW_SUM_SIZE = "' => Size parameters (G,L): ',2F10.5/27X,2F10.5)"
TOF_SUM = ["(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/,",
           "' => Overall tem. factor  : ',2F10.5/,",
           "' => T.O.F. FWHM sig-2,1,0: ',2F10.5/2(27X,2F10.5,/),",
           "' => Preferred orientation: ',2F10.5/27X,2F10.5/,",
           "' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/),",
           "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/,"]
TOF_SUM_STRAIN = "' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/),"
TOF_SUM_SIZE = "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)"
RPA = ("('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, 'ASYM ',8F9.4/,"
       "'XYPA ',4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)")


def reals(n, start=0.5, step=0.25):
    # Values with exact binary fractions, some negative, one too wide for F9.4.
    out = []
    for i in range(n):
        v = start + step * i
        if i % 4 == 3:
            v = -v
        out.append(v)
    if n > 5:
        out[5] = 123456.5
    return " | ".join("r4:%r" % v for v in out)


def row(fmt, inputs):
    return "write\t%s\t%s" % (fmt, inputs)


def main():
    rows = ["kind\tformat\tinputs"]
    rows.append(row("".join(CW_MAIN) + CW_MAIN_SIZE, reals(66)))
    rows.append(row("".join(CW_MAIN) + CW_MAIN_STRAIN + CW_MAIN_SIZE, reals(75)))
    rows.append(row("".join(TOF_MAIN) + TOF_MAIN_SIZE, reals(66)))
    rows.append(row("".join(TOF_MAIN) + TOF_MAIN_STRAIN + TOF_MAIN_SIZE, reals(75)))
    rows.append(row("".join(CW_SUM) + CW_SUM_SIZE, reals(32)))
    rows.append(row("".join(CW_SUM) + CW_SUM_STRAIN + CW_SUM_SIZE, reals(38)))
    rows.append(row("".join(TOF_SUM) + TOF_SUM_SIZE, reals(32)))
    rows.append(row("".join(TOF_SUM) + TOF_SUM_STRAIN + TOF_SUM_SIZE, reals(38)))
    rows.append(row(RPA, reals(28)))  # no strain pairs: the record ends at "STRA "
    rows.append(row(RPA, reals(38)))
    rows.append(row("(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F10.6))", reals(15)))
    rows.append(row("(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F10.6,/),' => STRAIN PARAMETER  LSTR : ',"
                    "/,(5X,3F10.6,/) )", reals(12)))
    rows.append(row("(' => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ',5(/27X,2F10.5) )", reals(10)))
    rows.append(row("(/' => T.O.F. FWHM gam-2,1,0: ',2F10.5/2(27X,2F10.5/),' => Strain parameter LSTR: ',2F10.5 )",
                    reals(8)))
    rows.append(row("(/,/)", ""))
    rows.append(row("(/,/,a,/,/)", 'a:" => Additional strain parameters:"'))
    rows.append(row("((1x,5(3f8.2,1x)))", reals(15)))
    rows.append(row("((1x,(3f8.4,1x)))", reals(3)))
    rows.append(row("((1x,6(3f7.3,1x)))", reals(18)))
    rows.append(row("(a,i3,a,3(3f8.4,1x),a)", 'a:" => Propagation Vector" | i4:1 | a:" [K]=" | ' + reals(9) +
                    ' | a:" -> K equivalent to -K                           "'))
    rows.append(row("(i5,3f10.5,' ->',a,/,5x,3f10.5)", "i4:2 | " + reals(3) + ' | a:" K equivalent to -K " | ' +
                    reals(3)))
    rows.append(row("(a,i2,3f10.5,/,a,3f10.5)", 'a:"VECK" | i4:3 | ' + reals(3) + ' | a:"SIGM " | ' + reals(3)))
    rows.append(row("((3x,5(i3,a),3f12.5))", 'i4:1 | a:"H + " | i4:0 | a:"K + " | i4:-1 | a:"L = " | i4:2 | '
                    'a:"n +/- " | i4:1 | a:"   Shift-param:" | ' + reals(3)))
    rows.append(row("(3i4,i5,2f12.3,4f12.5)", "i4:1 | i4:-1 | i4:2 | i4:0 | " + reals(6)))
    rows.append(row("(3f6.2,2(f12.4,f9.4))", reals(7)))
    rows.append(row("(/,a,/,6(a,3f16.6,/))", 'a:" => Scale factors ( 1: 6): " | a:"     " | ' + reals(3) +
                    ' | a:"     " | ' + reals(3)))
    rows.append(row("(a,i2,a,2f16.6,/)", 'a:" => Domain Fraction  ( " | i4:2 | a:"): " | ' + reals(2)))
    rows.append(row("(5x,a,2f14.6,a)", 'a:"A1            " | r4:0.05 | r4:0.03 | a:""'))
    rows.append(row("(2x,9f12.4,/,2x,9f12.4)", reals(18)))
    rows.append(row("(3(/,3(1x,2f11.5)))", reals(18)))
    with open(OUT, "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
