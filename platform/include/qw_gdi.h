// gdi32 subset: device contexts, bitmaps, fonts, text, regions. Also the few user32 calls
// that are pure drawing (GetDC, ReleaseDC, FillRect, FrameRect, DrawTextA), which live
// with the GDI implementation.
#pragma once

#include "qw_types.h"

// ---- Bitmaps and device-independent bitmaps ----

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER, *PBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO, *PBITMAPINFO;

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER, *PBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION, *PDIBSECTION;

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3

#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04

// ---- Raster operations ----

#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// ---- Device contexts ----

#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define COLORRES 108
#define VERTREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118

#define TRANSPARENT 1
#define OPAQUE 2

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu
#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)

// ---- Objects ----

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

#define PS_SOLID 0
#define PS_NULL 5

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

// ---- Fonts and text ----

#define LF_FACESIZE 32

typedef struct tagLOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;
typedef LOGFONTA LOGFONT;
typedef LPLOGFONTA LPLOGFONT;

typedef struct tagTEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;
typedef TEXTMETRICA TEXTMETRIC;
typedef LPTEXTMETRICA LPTEXTMETRIC;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define GB2312_CHARSET 134
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_HIDEPREFIX 0x00100000

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// ---- Regions ----

#define ALTERNATE 1
#define WINDING 2

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

// ---- Device contexts ----
QW_EXTERN_C HDC WINAPI GetDC(HWND hWnd);
QW_EXTERN_C int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
QW_EXTERN_C HDC WINAPI CreateCompatibleDC(HDC hdc);
QW_EXTERN_C BOOL WINAPI DeleteDC(HDC hdc);
QW_EXTERN_C int WINAPI GetDeviceCaps(HDC hdc, int index);
QW_EXTERN_C int WINAPI SaveDC(HDC hdc);
QW_EXTERN_C BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);
QW_EXTERN_C BOOL WINAPI GdiFlush(void);

QW_EXTERN_C int WINAPI SetBkMode(HDC hdc, int mode);
QW_EXTERN_C int WINAPI GetBkMode(HDC hdc);
QW_EXTERN_C COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
QW_EXTERN_C COLORREF WINAPI GetBkColor(HDC hdc);
QW_EXTERN_C COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
QW_EXTERN_C COLORREF WINAPI GetTextColor(HDC hdc);
QW_EXTERN_C UINT WINAPI SetTextAlign(HDC hdc, UINT align);
QW_EXTERN_C UINT WINAPI GetTextAlign(HDC hdc);
QW_EXTERN_C int WINAPI SetStretchBltMode(HDC hdc, int mode);
QW_EXTERN_C int WINAPI GetStretchBltMode(HDC hdc);

// ---- Objects ----
QW_EXTERN_C HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
QW_EXTERN_C BOOL WINAPI DeleteObject(HGDIOBJ ho);
QW_EXTERN_C int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv);
#define GetObject GetObjectA
QW_EXTERN_C DWORD WINAPI GetObjectType(HGDIOBJ h);
QW_EXTERN_C HGDIOBJ WINAPI GetStockObject(int i);
QW_EXTERN_C HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
QW_EXTERN_C HBRUSH WINAPI CreateSolidBrush(COLORREF color);
QW_EXTERN_C HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush);
QW_EXTERN_C HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);

// ---- Bitmaps ----
QW_EXTERN_C HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
QW_EXTERN_C HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                                        const void* lpBits);
QW_EXTERN_C HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                                          const BITMAPINFO* pbmi, UINT iUsage);
QW_EXTERN_C HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                                            HANDLE hSection, DWORD offset);
QW_EXTERN_C int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi,
                                 UINT usage);
QW_EXTERN_C int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits,
                                 const BITMAPINFO* lpbmi, UINT ColorUse);
QW_EXTERN_C int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                                         UINT StartScan, UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi,
                                         UINT ColorUse);
QW_EXTERN_C int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                                     int ySrc, int SrcWidth, int SrcHeight, const void* lpBits,
                                     const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop);

// ---- Drawing ----
QW_EXTERN_C BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
QW_EXTERN_C BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                                   int ySrc, int wSrc, int hSrc, DWORD rop);
QW_EXTERN_C BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
QW_EXTERN_C int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
QW_EXTERN_C int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
QW_EXTERN_C BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
QW_EXTERN_C BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
QW_EXTERN_C BOOL WINAPI LineTo(HDC hdc, int x, int y);
QW_EXTERN_C BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt);
QW_EXTERN_C COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
QW_EXTERN_C COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
QW_EXTERN_C BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF color);

// ---- Fonts and text ----
QW_EXTERN_C HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                                     DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                                     DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                                     DWORD iPitchAndFamily, LPCSTR pszFaceName);
#define CreateFont CreateFontA
QW_EXTERN_C HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf);
#define CreateFontIndirect CreateFontIndirectA
QW_EXTERN_C BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
#define GetTextExtentPoint32 GetTextExtentPoint32A
QW_EXTERN_C BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);
#define GetTextMetrics GetTextMetricsA
QW_EXTERN_C BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
#define TextOut TextOutA
QW_EXTERN_C BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString,
                                    UINT c, const INT* lpDx);
#define ExtTextOut ExtTextOutA
QW_EXTERN_C int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
#define DrawText DrawTextA

// ---- Regions ----
QW_EXTERN_C HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2);
QW_EXTERN_C HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect);
QW_EXTERN_C HRGN WINAPI CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode);
QW_EXTERN_C BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
QW_EXTERN_C int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
QW_EXTERN_C int WINAPI OffsetRgn(HRGN hrgn, int x, int y);
QW_EXTERN_C BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y);
QW_EXTERN_C BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect);
QW_EXTERN_C int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc);
QW_EXTERN_C BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2);
QW_EXTERN_C BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
QW_EXTERN_C int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);
QW_EXTERN_C int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
QW_EXTERN_C int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
QW_EXTERN_C int WINAPI GetClipBox(HDC hdc, LPRECT lprect);
QW_EXTERN_C int WINAPI GetClipRgn(HDC hdc, HRGN hrgn);
