TITLE Deep job
INPFIL reflections_of_a_job_with_a_long_name_rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.hkl
OUTFIL abc
CELL     5.431200    7.100000   12.250000     90.0000    104.3300    120.5000
SPGR P 21/c
WAVE      0.84000
HKL_T    4
