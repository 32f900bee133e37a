Reduction of a SHELX file
INPFIL p21c.hkl
OUTFIL p21c
CELL   7.3 9.1 10.4 90 104.5 90
WAVE   0.71
SPGR   P 21/c
HKL_T  0
