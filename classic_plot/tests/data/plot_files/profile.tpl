# PRF template file created by Tavimore:
# 05-03-2026  at 09:04:07
#
# X SPACE:           1  0
# Y SCALE:         LINEAR
# MAIN LEGEND TEXT: Fixture plot
# X LEGEND TEXT   : 2q (°)
# Y LEGEND TEXT   : Intensity (arb. units)
#      X LEGEND POSITION AND ROTATION:       0.600  0.920   0.0
#      Y LEGEND POSITION AND ROTATION:       0.050  0.500  90.0
#   MAIN LEGEND POSITION AND ROTATION:      -1.000  0.050   0.0
#      FILENAME POSITION AND ROTATION:       0.700  0.250   0.0
# XMIN XMAX:                    10.00000         20.00000         10.50000         19.50000   1   0
# YMIN YMAX:                    -5.00000        125.25000          0.00000        120.00000   0   1
# NUMBER OF EXCLUDED REGIONS:   2
#        EXCLUDED REGION  1:         5.00000       10.00000
#        EXCLUDED REGION  2:       150.50000      160.00000
# X AND Y GRADUATIONS:   5  0  4  2
# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name):   1  1  0  1
# GRID (X and Y):            0  1
# FRAME FEATURES:           0.70    3    3    2    1    1    4    5    3    2
# DRAW ERROR BARRS       :  N
# MAIN TITLE COLOR       :  RGB(255,  0,  0)
# X LEGEND COLOR         :  RGB(  0,  0,  0)
# Y LEGEND COLOR         :  RGB(  0,255,  0)
# X GRADUATIONS COLOR    :  RGB(  0,  0,255)
# Y GRADUATIONS COLOR    :  RGB( 86, 52, 18)
# BACKGROUND SCREEN COLOR:  RGB(255,255,255)
# BACKGROUND TEXT COLOR  :  RGB(255,  0,  0)
# BACKGROUND PLOT COLOR  :  RGB(230,230,230)
# PLOT FRAME COLOR       :  RGB(  0,  0,  0)
# TEXT FONTS:     Typeface               point     italic  underline  strikeout       bold
#    MAIN TITLE:  Times New Roman           16          F          F          F          T
#      X LEGEND:  Symbol                    14          T          F          F          T
#      Y LEGEND:  Arial                     14          T          F          F          F
# X GRADUATIONS:  Courier New               12          F          F          F          F
# Y GRADUATIONS:  Courier New               12          F          T          F          F
#     FILE NAME:  Courier                   10          F          F          T          F
# (hkl) INDICES:  Times New Roman           10          F          F          F          F
#  DIALOG BOXES:  Times New Roman           12          F          F          F          F
# NUMBER OF PATTERNS:            5
#--------------------------------------------------------------------------------------------------------------------------------
# >>>>>>>> PATTERN #:      1
#            TITLE  : Yobs
#            MARKER :      1
#              SIZE :    1.0
#          RGBCOLOR : RGB(255,  0,  0)
#             STYLE :      0
#         PEN WIDTH :      1
#--------------------------------------------------------------------------------------------------------------------------------
# >>>>>>>> PATTERN #:      2
#            TITLE  : Ycalc
#            MARKER :      0
#              SIZE :    0.0
#          RGBCOLOR : RGB(  0,  0,  0)
#             STYLE :      1
#         PEN WIDTH :      2
#--------------------------------------------------------------------------------------------------------------------------------
# >>>>>>>> PATTERN #:      3
#            TITLE  : Yobs-Ycalc
#            MARKER :      0
#              SIZE :    0.0
#          RGBCOLOR : RGB(  0,  0,255)
#             STYLE :      1
#         PEN WIDTH :      1
#--------------------------------------------------------------------------------------------------------------------------------
# >>>>>>>> PATTERN #:      4
#            TITLE  : Bragg_position
#            MARKER :      5
#              SIZE :    3.0
#          RGBCOLOR : RGB(  0,255,  0)
#             STYLE :      0
#         PEN WIDTH :      1
#--------------------------------------------------------------------------------------------------------------------------------
# >>>>>>>> PATTERN #:      5
#            MARKER :      0
#              SIZE :    0.0
#          RGBCOLOR : RGB(  0,  0,  0)
#             STYLE :      0
#         PEN WIDTH :      0
# END OF FILE
