/*
** qvpmgpi.h: device contexts, presentation spaces and GPI drawing of qvpm:
** attribute bundles, bitmaps and bit-block transfers with ternary raster
** operations, lines, paths, areas, arcs, text and fonts, colour tables and
** palettes, regions.
**
** Presentation spaces keep PM's separate bundles.  GpiSetColor, GpiSetBackColor,
** GpiSetMix and GpiSetBackMix set the line, char, area and image bundles at
** once; GpiSetAttrs sets one.  A new PS (and every WinGetPS) starts with:
** colour black, back colour white, FM_OVERPAINT, BM_LEAVEALONE, PATSYM_SOLID,
** cosmetic line width 1 (geometric width 0), solid lines, LCID_DEFAULT,
** TA_NORMAL, char box of the default font, shear {0,1}, arc params {1,1,0,0},
** index colour mode with the 16 standard colours.
**
** Colour conversion rules when depths differ:
**  1. Mono source into a colour target: a 1 bit becomes the image back colour,
**     a 0 bit the image colour.
**  2. Mono pattern into a colour target: a 1 bit is the area colour under the
**     mix, a 0 bit the area back colour under the back mix; as the P operand
**     of a raster operation the pattern is area colour / area back colour.
**  3. Colour into a 1-bpp target: any non-zero colour is 1.
** Raster operations evaluate bitwise on the converted pixel values with
** P = 0xF0, S = 0xCC, D = 0xAA.  Source pixels outside the source are 0.
*/
#ifndef QVPM_GPI_H
#define QVPM_GPI_H

#include "qvpmdef.h"

/* ---- results ---- */
#define GPI_ERROR 0
#define GPI_OK 1
#define GPI_ALTERROR (-1)
#define DEV_ERROR 0
#define DEV_OK 1

/* ---- device contexts ---- */
#define OD_QUEUED 2
#define OD_DIRECT 5
#define OD_INFO 6
#define OD_METAFILE 7
#define OD_MEMORY 8

typedef struct _DEVOPENSTRUC {
    PSZ pszLogAddress;
    PSZ pszDriverName;
    PVOID pdriv;
    PSZ pszDataType;
    PSZ pszComment;
    PSZ pszQueueProcName;
    PSZ pszQueueProcParams;
    PSZ pszSpoolerParams;
    PSZ pszNetworkParams;
} DEVOPENSTRUC, *PDEVOPENSTRUC;
typedef PSZ *PDEVOPENDATA;

#define CAPS_FAMILY 0
#define CAPS_IO_CAPS 1
#define CAPS_TECHNOLOGY 2
#define CAPS_DRIVER_VERSION 3
#define CAPS_HEIGHT 4
#define CAPS_WIDTH 5
#define CAPS_HEIGHT_IN_CHARS 6
#define CAPS_WIDTH_IN_CHARS 7
#define CAPS_VERTICAL_RESOLUTION 8
#define CAPS_HORIZONTAL_RESOLUTION 9
#define CAPS_CHAR_HEIGHT 10
#define CAPS_CHAR_WIDTH 11
#define CAPS_SMALL_CHAR_HEIGHT 12
#define CAPS_SMALL_CHAR_WIDTH 13
#define CAPS_COLORS 14
#define CAPS_COLOR_PLANES 15
#define CAPS_COLOR_BITCOUNT 16
#define CAPS_COLOR_TABLE_SUPPORT 17
#define CAPS_MOUSE_BUTTONS 18
#define CAPS_FOREGROUND_MIX_SUPPORT 19
#define CAPS_BACKGROUND_MIX_SUPPORT 20
#define CAPS_VIO_LOADABLE_FONTS 21
#define CAPS_WINDOW_BYTE_ALIGNMENT 22
#define CAPS_BITMAP_FORMATS 23
#define CAPS_RASTER_CAPS 24
#define CAPS_MARKER_HEIGHT 25
#define CAPS_MARKER_WIDTH 26
#define CAPS_DEVICE_FONTS 27
#define CAPS_GRAPHICS_SUBSET 28
#define CAPS_GRAPHICS_VERSION 29
#define CAPS_GRAPHICS_VECTOR_SUBSET 30
#define CAPS_DEVICE_WINDOWING 31
#define CAPS_ADDITIONAL_GRAPHICS 32
#define CAPS_PHYS_COLORS 33
#define CAPS_COLOR_INDEX 34
#define CAPS_GRAPHICS_CHAR_WIDTH 35
#define CAPS_GRAPHICS_CHAR_HEIGHT 36
#define CAPS_HORIZONTAL_FONT_RES 37
#define CAPS_VERTICAL_FONT_RES 38
#define CAPS_DEVICE_FONT_SIM 39
#define CAPS_LINEWIDTH_THICK 40
#define CAPS_COUNT 41
#define CAPS_PALETTE_MANAGER 0x0100
#define CAPS_COLTABL_RGB_8 0x0001

/* ---- presentation spaces ---- */
#define PU_ARBITRARY 0x0004
#define PU_PELS 0x0008
#define GPIT_NORMAL 0x0000
#define GPIT_MICRO 0x1000
#define GPIA_NOASSOC 0x0000
#define GPIA_ASSOC 0x4000
#define CM_DEFAULT 0
#define CM_MODE1 1
#define CM_MODE2 2
#define CM_MODE3 3

/* ---- colours and mixes ---- */
#define CLR_ERROR (-255)
#define CLR_FALSE (-5)
#define CLR_TRUE (-4)
#define CLR_DEFAULT (-3)
#define CLR_WHITE (-2)
#define CLR_BLACK (-1)
#define CLR_BACKGROUND 0
#define CLR_BLUE 1
#define CLR_RED 2
#define CLR_PINK 3
#define CLR_GREEN 4
#define CLR_CYAN 5
#define CLR_YELLOW 6
#define CLR_NEUTRAL 7
#define CLR_DARKGRAY 8
#define CLR_DARKBLUE 9
#define CLR_DARKRED 10
#define CLR_DARKPINK 11
#define CLR_DARKGREEN 12
#define CLR_DARKCYAN 13
#define CLR_BROWN 14
#define CLR_PALEGRAY 15

#define FM_ERROR (-1)
#define FM_DEFAULT 0
#define FM_OR 1
#define FM_OVERPAINT 2
#define FM_XOR 4
#define FM_LEAVEALONE 5
#define FM_AND 6
#define FM_SUBTRACT 7
#define FM_MASKSRCNOT 8
#define FM_ZERO 9
#define FM_NOTMERGESRC 10
#define FM_NOTXORSRC 11
#define FM_INVERT 12
#define FM_MERGESRCNOT 13
#define FM_NOTCOPYSRC 14
#define FM_MERGENOTSRC 15
#define FM_NOTMASKSRC 16
#define FM_ONE 17

#define BM_ERROR (-1)
#define BM_DEFAULT 0
#define BM_OR 1
#define BM_OVERPAINT 2
#define BM_XOR 4
#define BM_LEAVEALONE 5

/* ---- patterns ---- */
#define PATSYM_ERROR (-1)
#define PATSYM_DEFAULT 0
#define PATSYM_DENSE1 1
#define PATSYM_DENSE2 2
#define PATSYM_DENSE3 3
#define PATSYM_DENSE4 4
#define PATSYM_DENSE5 5
#define PATSYM_DENSE6 6
#define PATSYM_DENSE7 7
#define PATSYM_DENSE8 8
#define PATSYM_VERT 9
#define PATSYM_HORIZ 10
#define PATSYM_DIAG1 11
#define PATSYM_DIAG2 12
#define PATSYM_DIAG3 13
#define PATSYM_DIAG4 14
#define PATSYM_NOSHADE 15
#define PATSYM_SOLID 16
#define PATSYM_HALFTONE 17
#define PATSYM_HATCH 18
#define PATSYM_DIAGHATCH 19
#define PATSYM_BLANK 64

/* ---- lines ---- */
#define LINETYPE_DEFAULT 0
#define LINETYPE_DOT 1
#define LINETYPE_SHORTDASH 2
#define LINETYPE_DASHDOT 3
#define LINETYPE_DOUBLEDOT 4
#define LINETYPE_LONGDASH 5
#define LINETYPE_DASHDOUBLEDOT 6
#define LINETYPE_SOLID 7
#define LINETYPE_INVISIBLE 8
#define LINETYPE_ALTERNATE 9

#define LINEWIDTH_NORMAL 0x00010000
#define LINEEND_DEFAULT 0
#define LINEEND_FLAT 1
#define LINEEND_SQUARE 2
#define LINEEND_ROUND 3
#define LINEJOIN_DEFAULT 0
#define LINEJOIN_BEVEL 1
#define LINEJOIN_ROUND 2
#define LINEJOIN_MITRE 3

/* ---- attribute bundles ---- */
#define PRIM_LINE 1
#define PRIM_CHAR 2
#define PRIM_MARKER 3
#define PRIM_AREA 4
#define PRIM_IMAGE 5

#define LBB_COLOR 0x0001
#define LBB_BACK_COLOR 0x0002
#define LBB_MIX_MODE 0x0004
#define LBB_BACK_MIX_MODE 0x0008
#define LBB_WIDTH 0x0010
#define LBB_GEOM_WIDTH 0x0020
#define LBB_TYPE 0x0040
#define LBB_END 0x0080
#define LBB_JOIN 0x0100

#define CBB_COLOR 0x0001
#define CBB_BACK_COLOR 0x0002
#define CBB_MIX_MODE 0x0004
#define CBB_BACK_MIX_MODE 0x0008
#define CBB_SET 0x0010
#define CBB_MODE 0x0020
#define CBB_BOX 0x0040
#define CBB_ANGLE 0x0080
#define CBB_SHEAR 0x0100
#define CBB_DIRECTION 0x0200
#define CBB_TEXT_ALIGN 0x0400

#define ABB_COLOR 0x0001
#define ABB_BACK_COLOR 0x0002
#define ABB_MIX_MODE 0x0004
#define ABB_BACK_MIX_MODE 0x0008
#define ABB_SET 0x0010
#define ABB_SYMBOL 0x0020
#define ABB_REF_POINT 0x0040

#define IBB_COLOR 0x0001
#define IBB_BACK_COLOR 0x0002
#define IBB_MIX_MODE 0x0004
#define IBB_BACK_MIX_MODE 0x0008

typedef struct _LINEBUNDLE {
    LONG lColor;
    LONG lBackColor;
    USHORT usMixMode;
    USHORT usBackMixMode;
    FIXED fxWidth;
    LONG lGeomWidth;
    USHORT usType;
    USHORT usEnd;
    USHORT usJoin;
    USHORT usReserved;
} LINEBUNDLE, *PLINEBUNDLE;

typedef struct _GRADIENTL {
    LONG x;
    LONG y;
} GRADIENTL;

typedef struct _CHARBUNDLE {
    LONG lColor;
    LONG lBackColor;
    USHORT usMixMode;
    USHORT usBackMixMode;
    USHORT usSet;
    USHORT usPrecision;
    SIZEF sizfxCell;
    POINTL ptlAngle;
    POINTL ptlShear;
    USHORT usDirection;
    USHORT usTextAlign;
    FIXED fxExtra;
    FIXED fxBreakExtra;
} CHARBUNDLE, *PCHARBUNDLE;

typedef struct _AREABUNDLE {
    LONG lColor;
    LONG lBackColor;
    USHORT usMixMode;
    USHORT usBackMixMode;
    USHORT usSet;
    USHORT usSymbol;
    POINTL ptlRefPoint;
} AREABUNDLE, *PAREABUNDLE;

typedef struct _IMAGEBUNDLE {
    LONG lColor;
    LONG lBackColor;
    USHORT usMixMode;
    USHORT usBackMixMode;
} IMAGEBUNDLE, *PIMAGEBUNDLE;

/* ---- text alignment ---- */
#define TA_NORMAL_HORIZ 0x0001
#define TA_LEFT 0x0002
#define TA_CENTER 0x0003
#define TA_RIGHT 0x0004
#define TA_NORMAL_VERT 0x0100
#define TA_TOP 0x0200
#define TA_HALF 0x0300
#define TA_BASE 0x0400
#define TA_BOTTOM 0x0500
#define TA_NORMAL (TA_NORMAL_HORIZ | TA_NORMAL_VERT)

#define TXTBOX_TOPLEFT 0
#define TXTBOX_BOTTOMLEFT 1
#define TXTBOX_TOPRIGHT 2
#define TXTBOX_BOTTOMRIGHT 3
#define TXTBOX_CONCAT 4
#define TXTBOX_COUNT 5

/* GpiCharStringPos options */
#define CHS_OPAQUE 0x0001
#define CHS_VECTOR 0x0002
#define CHS_LEAVEPOS 0x0008
#define CHS_CLIP 0x0010
#define CHS_UNDERSCORE 0x0200
#define CHS_STRIKEOUT 0x0400

/* Most characters one GpiCharString* call draws; longer strings fail. */
#define QVPM_MAX_CHARSTRING 512

/* ---- figures ---- */
#define DRO_FILL 1
#define DRO_OUTLINE 2
#define DRO_OUTLINEFILL 3

#define POLYGON_ALTERNATE 0
#define POLYGON_WINDING 2
#define POLYGON_BOUNDARY 0
#define POLYGON_NOBOUNDARY 4
#define BA_NOBOUNDARY 0
#define BA_BOUNDARY 1
#define BA_ALTERNATE 0
#define BA_WINDING 2
#define FPATH_ALTERNATE 0
#define FPATH_WINDING 2

typedef struct _POLYGON {
    ULONG ulPoints;
    PPOINTL aPointl;
} POLYGON, *PPOLYGON;

typedef struct _ARCPARAMS {
    LONG lP;
    LONG lQ;
    LONG lR;
    LONG lS;
} ARCPARAMS, *PARCPARAMS;

/* ---- bitmaps and blits ---- */
#define ROP_SRCCOPY 0x00CC
#define ROP_SRCPAINT 0x00EE
#define ROP_SRCAND 0x0088
#define ROP_SRCINVERT 0x0066
#define ROP_SRCERASE 0x0044
#define ROP_NOTSRCCOPY 0x0033
#define ROP_NOTSRCERASE 0x0011
#define ROP_MERGECOPY 0x00C0
#define ROP_MERGEPAINT 0x00BB
#define ROP_PATCOPY 0x00F0
#define ROP_PATPAINT 0x00FB
#define ROP_PATINVERT 0x005A
#define ROP_DSTINVERT 0x0055
#define ROP_ZERO 0x0000
#define ROP_ONE 0x00FF

#define BBO_OR 0
#define BBO_AND 1
#define BBO_IGNORE 2

#define CBM_INIT 0x0004
#define HBM_ERROR ((HBITMAP)-1)

typedef struct _RGB2 {
    BYTE bBlue;
    BYTE bGreen;
    BYTE bRed;
    BYTE fcOptions;
} RGB2, *PRGB2;

typedef struct _BITMAPINFOHEADER2 {
    ULONG cbFix; /* 16 for the short form, 64 for the full one */
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount;
    ULONG ulCompression;
    ULONG cbImage;
    ULONG cxResolution;
    ULONG cyResolution;
    ULONG cclrUsed;
    ULONG cclrImportant;
    USHORT usUnits;
    USHORT usReserved;
    USHORT usRecording;
    USHORT usRendering;
    ULONG cSize1;
    ULONG cSize2;
    ULONG ulColorEncoding;
    ULONG ulIdentifier;
} BITMAPINFOHEADER2, *PBITMAPINFOHEADER2;

typedef struct _BITMAPINFO2 {
    ULONG cbFix;
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount;
    ULONG ulCompression;
    ULONG cbImage;
    ULONG cxResolution;
    ULONG cyResolution;
    ULONG cclrUsed;
    ULONG cclrImportant;
    USHORT usUnits;
    USHORT usReserved;
    USHORT usRecording;
    USHORT usRendering;
    ULONG cSize1;
    ULONG cSize2;
    ULONG ulColorEncoding;
    ULONG ulIdentifier;
    RGB2 argbColor[1];
} BITMAPINFO2, *PBITMAPINFO2;

/* ---- logical colour tables and palettes ---- */
#define LCOL_RESET 0x0001
#define LCOL_PURECOLOR 0x0004
#define LCOLF_DEFAULT 0
#define LCOLF_INDRGB 1
#define LCOLF_CONSECRGB 2
#define LCOLF_RGB 3
#define LCOLF_PALETTE 4
#define QLCT_ERROR (-1)
#define QLCT_RGB (-2)
#define QCD_LCT_FORMAT 0
#define QCD_LCT_LOINDEX 1
#define QCD_LCT_HIINDEX 2
#define QCD_LCT_OPTIONS 3
#define PAL_ERROR ((HPAL)-1)

/* ---- regions ---- */
#define RGN_ERROR 0
#define RGN_NULL 1
#define RGN_RECT 2
#define RGN_COMPLEX 3
#define CRGN_OR 1
#define CRGN_COPY 2
#define CRGN_XOR 4
#define CRGN_AND 6
#define CRGN_DIFF 7
#define RRGN_ERROR 0
#define RRGN_OUTSIDE 1
#define RRGN_PARTIAL 2
#define RRGN_INSIDE 3
#define PRGN_ERROR 0
#define PRGN_OUTSIDE 1
#define PRGN_INSIDE 2
#define HRGN_ERROR ((HRGN)-1)

/* ---- coordinate conversion ---- */
#define CVTC_WORLD 1
#define CVTC_MODEL 2
#define CVTC_DEFAULTPAGE 3
#define CVTC_PAGE 4
#define CVTC_DEVICE 5

/* ---- fonts ---- */
#define FACESIZE 32
#define LCID_DEFAULT 0
#define LCID_ERROR (-1)
#define LCID_ALL (-1)
#define FONT_DEFAULT 1
#define FONT_MATCH 2
#define QF_PUBLIC 0x0001
#define QF_PRIVATE 0x0002
#define FATTR_SEL_ITALIC 0x0001
#define FATTR_SEL_UNDERSCORE 0x0002
#define FATTR_SEL_OUTLINE 0x0008
#define FATTR_SEL_STRIKEOUT 0x0010
#define FATTR_SEL_BOLD 0x0020
#define FATTR_TYPE_FIXED 0x0001
#define FATTR_FONTUSE_NOMIX 0x0002
#define FATTR_FONTUSE_OUTLINE 0x0004
#define FATTR_FONTUSE_TRANSFORMABLE 0x0008
#define FM_TYPE_FIXED 0x0001
#define FM_DEFN_OUTLINE 0x0001
#define FM_DEFN_GENERIC 0x0002
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_OUTLINE 0x0008
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020
#define FWEIGHT_NORMAL 5
#define FWEIGHT_BOLD 7
#define FWIDTH_NORMAL 5

typedef char STR8[8];
typedef STR8 *PSTR8;
typedef const CHAR *PCCH;

typedef struct _FATTRS { /* 56 bytes */
    USHORT usRecordLength;
    USHORT fsSelection;
    LONG lMatch;
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lMaxBaselineExt;
    LONG lAveCharWidth;
    USHORT fsType;
    USHORT fsFontUse;
} FATTRS, *PFATTRS;

typedef struct _PANOSE {
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
    BYTE fbPassedISO;
    BYTE fbFailedISO;
} PANOSE;

typedef struct _FONTMETRICS { /* 228 bytes */
    CHAR szFamilyname[FACESIZE];
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    LONG lMaxBaselineExt;
    SHORT sCharSlope;
    SHORT sInlineDir;
    SHORT sCharRot;
    USHORT usWeightClass;
    USHORT usWidthClass;
    SHORT sXDeviceRes;
    SHORT sYDeviceRes;
    SHORT sFirstChar;
    SHORT sLastChar;
    SHORT sDefaultChar;
    SHORT sBreakChar;
    SHORT sNominalPointSize;
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT fsType;
    USHORT fsDefn;
    USHORT fsSelection;
    USHORT fsCapabilities;
    LONG lSubscriptXSize;
    LONG lSubscriptYSize;
    LONG lSubscriptXOffset;
    LONG lSubscriptYOffset;
    LONG lSuperscriptXSize;
    LONG lSuperscriptYSize;
    LONG lSuperscriptXOffset;
    LONG lSuperscriptYOffset;
    LONG lUnderscoreSize;
    LONG lUnderscorePosition;
    LONG lStrikeoutSize;
    LONG lStrikeoutPosition;
    SHORT sKerningPairs;
    SHORT sFamilyClass;
    LONG lMatch;
    LONG FamilyNameAtom;
    LONG FaceNameAtom;
    PANOSE panose;
} FONTMETRICS, *PFONTMETRICS;

QVPM_EXTERN_C_BEGIN

/* ---- device contexts and presentation spaces ---- */
QVPM_API HDC DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount,
                       PDEVOPENDATA pdopData, HDC hdcComp);
QVPM_API HMODULE DevCloseDC(HDC hdc);
QVPM_API BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray);
QVPM_API HPS GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlSize, ULONG flOptions);
QVPM_API BOOL GpiDestroyPS(HPS hps);
QVPM_API HDC GpiQueryDevice(HPS hps);
QVPM_API BOOL GpiSetCharMode(HPS hps, LONG lMode);
QVPM_API LONG GpiQueryCharMode(HPS hps);

/* ---- attributes ---- */
QVPM_API BOOL GpiSetColor(HPS hps, LONG lColor);
QVPM_API LONG GpiQueryColor(HPS hps);
QVPM_API BOOL GpiSetBackColor(HPS hps, LONG lColor);
QVPM_API LONG GpiQueryBackColor(HPS hps);
QVPM_API BOOL GpiSetMix(HPS hps, LONG lMixMode);
QVPM_API LONG GpiQueryMix(HPS hps);
QVPM_API BOOL GpiSetBackMix(HPS hps, LONG lMixMode);
QVPM_API LONG GpiQueryBackMix(HPS hps);
QVPM_API BOOL GpiSetPattern(HPS hps, LONG lPatternSymbol);
QVPM_API LONG GpiQueryPattern(HPS hps);
QVPM_API BOOL GpiSetPatternSet(HPS hps, LONG lSet);
QVPM_API LONG GpiQueryPatternSet(HPS hps);
QVPM_API BOOL GpiSetPatternRefPoint(HPS hps, PPOINTL pptlRefPoint);
QVPM_API BOOL GpiQueryPatternRefPoint(HPS hps, PPOINTL pptlRefPoint);
QVPM_API BOOL GpiSetAttrs(HPS hps, LONG lPrimType, ULONG flAttrMask,
                          ULONG flDefMask, PVOID ppbunAttrs);
QVPM_API LONG GpiQueryAttrs(HPS hps, LONG lPrimType, ULONG flAttrMask,
                            PVOID ppbunAttrs);
QVPM_API BOOL GpiSetLineType(HPS hps, LONG lLineType);
QVPM_API LONG GpiQueryLineType(HPS hps);
QVPM_API BOOL GpiSetLineWidthGeom(HPS hps, LONG lWidth);
QVPM_API LONG GpiQueryLineWidthGeom(HPS hps);
QVPM_API BOOL GpiSetLineEnd(HPS hps, LONG lLineEnd);
QVPM_API LONG GpiQueryLineEnd(HPS hps);
QVPM_API BOOL GpiSetLineJoin(HPS hps, LONG lLineJoin);
QVPM_API LONG GpiQueryLineJoin(HPS hps);
QVPM_API BOOL GpiSetCurrentPosition(HPS hps, PPOINTL pptlPoint);
QVPM_API BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
QVPM_API BOOL GpiMove(HPS hps, PPOINTL pptlPoint);
QVPM_API BOOL GpiSetArcParams(HPS hps, const ARCPARAMS *parcpArcParams);
QVPM_API BOOL GpiQueryArcParams(HPS hps, PARCPARAMS parcpArcParams);

/* ---- primitives ---- */
QVPM_API LONG GpiSetPel(HPS hps, PPOINTL pptlPoint);
QVPM_API LONG GpiQueryPel(HPS hps, PPOINTL pptlPoint);
QVPM_API LONG GpiLine(HPS hps, PPOINTL pptlEndPoint);
QVPM_API LONG GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints);
QVPM_API LONG GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint,
                     LONG lHRound, LONG lVRound);
QVPM_API LONG GpiPolygons(HPS hps, ULONG ulCount, PPOLYGON paplgn,
                          ULONG flOptions, ULONG flModel);
QVPM_API LONG GpiPartialArc(HPS hps, PPOINTL pptlCenter, FIXED fxMultiplier,
                            FIXED fxStartAngle, FIXED fxSweepAngle);
QVPM_API LONG GpiFullArc(HPS hps, LONG lControl, FIXED fxMultiplier);
QVPM_API BOOL GpiBeginPath(HPS hps, LONG idPath);
QVPM_API BOOL GpiEndPath(HPS hps);
QVPM_API LONG GpiStrokePath(HPS hps, LONG idPath, ULONG flOptions);
QVPM_API LONG GpiFillPath(HPS hps, LONG idPath, LONG lOptions);
QVPM_API LONG GpiOutlinePath(HPS hps, LONG idPath, LONG lOptions);
QVPM_API BOOL GpiBeginArea(HPS hps, ULONG flOptions);
QVPM_API LONG GpiEndArea(HPS hps);

/* ---- bitmaps ---- */
QVPM_API HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2 *pbmpNew,
                                 ULONG flOptions, const BYTE *pbInitData,
                                 const BITMAPINFO2 *pbmiInfoTable);
QVPM_API BOOL GpiDeleteBitmap(HBITMAP hbm);
QVPM_API HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm);
QVPM_API LONG GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans,
                               const BYTE *pbBuffer, const BITMAPINFO2 *pbmiInfo);
QVPM_API LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans,
                                 PBYTE pbBuffer, PBITMAPINFO2 pbmiInfo);
QVPM_API BOOL GpiSetBitmapDimension(HBITMAP hbm, const SIZEL *psizlBitmapDimension);
QVPM_API BOOL GpiQueryBitmapDimension(HBITMAP hbm, PSIZEL psizlBitmapDimension);
QVPM_API BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData);
QVPM_API BOOL GpiSetBitmapId(HPS hps, HBITMAP hbm, LONG lLcid);
QVPM_API BOOL GpiDeleteSetId(HPS hps, LONG lLcid);
QVPM_API LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount,
                        PPOINTL aptlPoints, LONG lRop, ULONG flOptions);

/* ---- colour tables and palettes ---- */
QVPM_API BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat,
                                     LONG lStart, LONG lCount, const LONG *alTable);
QVPM_API LONG GpiQueryLogColorTable(HPS hps, ULONG flOptions, LONG lStart,
                                    LONG lCount, PLONG alArray);
QVPM_API BOOL GpiQueryColorData(HPS hps, LONG lCount, PLONG alArray);
QVPM_API LONG GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor);
QVPM_API LONG GpiQueryNearestColor(HPS hps, ULONG flOptions, LONG lRgbIn);
QVPM_API LONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);
QVPM_API HPAL GpiCreatePalette(HAB hab, ULONG flOptions, ULONG ulFormat,
                               ULONG ulCount, const ULONG *aulTable);
QVPM_API BOOL GpiDeletePalette(HPAL hpal);
QVPM_API HPAL GpiSelectPalette(HPS hps, HPAL hpal);
QVPM_API HPAL GpiQueryPalette(HPS hps);
QVPM_API LONG GpiQueryPaletteInfo(HPAL hpal, HPS hps, ULONG flOptions,
                                  ULONG ulStart, ULONG ulCount, PULONG aulArray);
QVPM_API BOOL GpiSetPaletteEntries(HPAL hpal, ULONG ulFormat, ULONG ulStart,
                                   ULONG ulCount, const ULONG *aulTable);

/* ---- regions ---- */
QVPM_API HRGN GpiCreateRegion(HPS hps, LONG lCount, const RECTL *arclRectangles);
QVPM_API BOOL GpiDestroyRegion(HPS hps, HRGN hrgn);
QVPM_API BOOL GpiSetRegion(HPS hps, HRGN hrgn, LONG lcount, const RECTL *arclRectangles);
QVPM_API LONG GpiCombineRegion(HPS hps, HRGN hrgnDest, HRGN hrgnSrc1,
                               HRGN hrgnSrc2, LONG lMode);
QVPM_API LONG GpiQueryRegionBox(HPS hps, HRGN hrgn, PRECTL prclBound);
QVPM_API LONG GpiRectInRegion(HPS hps, HRGN hrgn, const RECTL *prclRect);
QVPM_API LONG GpiPtInRegion(HPS hps, HRGN hrgn, const POINTL *pptlPoint);
QVPM_API BOOL GpiOffsetRegion(HPS hps, HRGN hrgn, const POINTL *pptlOffset);
QVPM_API LONG GpiQueryRegionRects(HPS hps, HRGN hrgn, const RECTL *prclBound,
                                  PLONG pcRects, LONG cMax, PRECTL arclRect);

/* ---- fonts and text ----
** The catalogue is fixed per process and device font resolution (see
** QvpmDrvFontSource for where its files came from).  It holds:
**  - image faces (fsDefn 0) at 8, 10, 12, 14, 18 and 24 points at the
**    device font resolution: System Proportional, System Monospaced,
**    System VIO, Helv, Tms Rmn and Courier;
**  - outline faces (FM_DEFN_OUTLINE), scaled by the char box: Helvetica,
**    Times New Roman and Courier, each also as "<face> Bold", "<face>
**    Italic" and "<face> Bold Italic", and every DejaVu face fontconfig
**    lists, under its own full name (family name = its primary family).
** The default font (LCID_DEFAULT, and what unknown or empty face names get
** with FONT_DEFAULT) is 10-point System Proportional.
** Characters are bytes in code page 1004 (Latin-1 with the Windows
** punctuation in 0x80..0x9f); fonts cover sFirstChar 32 to 255, codes below
** 32 draw and measure as the default character.  Advances are whole pixels
** and never kerned: a text box is the sum of the widths in the width table.
** With TA_BASE at y the ascent rows are y .. y+lMaxAscender-1 and the
** lMaxDescender descent rows lie below; no ink leaves those rows.  Text is
** monochrome: each pixel is ink (char colour under the char mix) or not
** (back colour under the back mix inside the character cell), exactly once
** per call.  The char box (height = em, width = em width, in pels) scales
** outline faces only; the shear applies to every face. */
QVPM_API LONG GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts,
                            LONG lMetricsLength, PFONTMETRICS afmMetrics);
QVPM_API LONG GpiCreateLogFont(HPS hps, PSTR8 pName, LONG lLcid, const FATTRS *pfatAttrs);
QVPM_API BOOL GpiSetCharSet(HPS hps, LONG llcid);
QVPM_API LONG GpiQueryCharSet(HPS hps);
QVPM_API BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
QVPM_API BOOL GpiQueryWidthTable(HPS hps, LONG lFirstChar, LONG lCount, PLONG alData);
QVPM_API BOOL GpiSetCharBox(HPS hps, const SIZEF *psizfxBox);
QVPM_API BOOL GpiQueryCharBox(HPS hps, PSIZEF psizfxSize);
QVPM_API BOOL GpiSetCharShear(HPS hps, const POINTL *pptlShear);
QVPM_API BOOL GpiQueryCharShear(HPS hps, PPOINTL pptlShear);
/* lVert takes TA_TOP .. TA_BOTTOM or their plain values 1 .. 5. */
QVPM_API BOOL GpiSetTextAlignment(HPS hps, LONG lHoriz, LONG lVert);
QVPM_API BOOL GpiQueryTextAlignment(HPS hps, PLONG plHoriz, PLONG plVert);
/* Drawing: at most QVPM_MAX_CHARSTRING characters per call.  The current
** position ends at the concatenation point, just after the last character
** (the pen start plus the width), on the reference point's y. */
QVPM_API LONG GpiCharString(HPS hps, LONG lCount, PCCH pchString);
QVPM_API LONG GpiCharStringAt(HPS hps, PPOINTL pptlStart, LONG lCount, PCCH pchString);
QVPM_API LONG GpiCharStringPos(HPS hps, PRECTL prclRect, ULONG flOptions, LONG lCount,
                               PCCH pchString, PLONG alAdx);
QVPM_API LONG GpiCharStringPosAt(HPS hps, PPOINTL pptlStart, PRECTL prclRect, ULONG flOptions,
                                 LONG lCount, PCCH pchString, PLONG alAdx);
/* Measuring has no length limit.  Text box points are relative to the
** current position with the alignment applied. */
QVPM_API BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pchString, LONG lCount2,
                              PPOINTL aptlPoints);
/* lCount+1 positions: where each character starts, from the current position. */
QVPM_API BOOL GpiQueryCharStringPos(HPS hps, ULONG flOptions, LONG lCount, PCCH pchString,
                                    PLONG alXincrements, PPOINTL aptlPositions);

/* ---- coordinate conversion (pel units: page equals device) ---- */
QVPM_API BOOL GpiConvert(HPS hps, LONG lSrc, LONG lTarg, LONG lCount,
                         PPOINTL aptlPoints);

QVPM_EXTERN_C_END

#endif
