/*
 * The button family: label, button, checkbutton and radiobutton share one
 * record and one option table.  The portable half (widgets/qvButton.cpp)
 * holds the options, the widget command, the variable traces and the
 * skeleton every classic widget follows; it reaches the core through the
 * function tables.  The platform half (os2/os2Button.cpp) allocates the
 * record, computes the size the widget asks for and draws it.
 */
#ifndef QV_BUTTON_H
#define QV_BUTTON_H

#include "qvWidget.h"
#include "qvBorder.h"
#include "qvFont.h"
#include "qvImage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The four kinds, in the order of their option mask bits (0x100 << type). */
enum { QV_TYPE_LABEL, QV_TYPE_BUTTON, QV_TYPE_CHECK_BUTTON, QV_TYPE_RADIO_BUTTON };

/* Record flags. */
#define QV_BUTTON_REDRAW_PENDING 1
#define QV_BUTTON_SELECTED 2
#define QV_BUTTON_GOT_FOCUS 4

typedef struct ButtonWidget {
    QvWidgetHead head;
    int type;                  /* QV_TYPE_LABEL ... QV_TYPE_RADIO_BUTTON */
    char *text;                /* -text; heap */
    int underline;             /* -underline: character index, -1 none */
    Arg textVariable;          /* -textvariable, or NULL */
    Pixmap bitmap;             /* -bitmap, or None */
    char *imageName;           /* -image, or NULL */
    Qv_Image image;            /* its instance */
    char *selectImageName;     /* -selectimage (check, radio) and -activeimage (button) */
    Qv_Image selectImage;      /* its instance */
    Qv_Uid state;              /* -state: "normal", "active" or "disabled" */
    Qv_3DBorder normalBorder;  /* -background */
    Qv_3DBorder activeBorder;  /* -activebackground */
    int borderWidth;           /* -borderwidth */
    int relief;                /* -relief */
    int highlightWidth;        /* -highlightthickness, kept at 0 or more */
    Qv_3DBorder highlightBorder; /* -highlightbackground */
    XColor *highlightColor;    /* -highlightcolor */
    int inset;                 /* highlight + border, plus 5 for a default ring */
    Qv_Font font;              /* -font */
    XColor *normalFg;          /* -foreground */
    XColor *activeFg;          /* -activeforeground, or NULL */
    XColor *disabledFg;        /* -disabledforeground, or NULL */
    GC normalTextGC;           /* text in the normal state */
    GC activeTextGC;           /* text in the active state, or NULL */
    Pixmap grayStipple;        /* "gray50", fetched on first need */
    GC disabledGC;             /* text or stipple in the disabled state */
    GC copyGC;                 /* copies the off-screen pixmap to the window */
    Arg widthValue;            /* -width as given */
    Arg heightValue;           /* -height as given */
    int width;                 /* characters for text, pixels for a bitmap or image; <= 0 natural */
    int height;                /* lines for text, pixels for a bitmap or image */
    int wrapLength;            /* -wraplength */
    int padX, padY;            /* -padx, -pady, kept at 0 or more */
    int anchor;                /* -anchor */
    int justify;               /* -justify */
    int indicatorOn;           /* -indicatoron */
    Qv_3DBorder selectBorder;  /* -selectcolor, or NULL */
    int textWidth, textHeight; /* size of the text layout */
    Qv_TextLayout textLayout;  /* layout of text, or NULL */
    int indicatorSpace;        /* room left of the label for the indicator */
    int indicatorDiameter;     /* size of the indicator */
    Qv_Uid defaultState;       /* -default */
    Arg variable;              /* -variable (check, radio) */
    Arg onValue;               /* -onvalue (check) and -value (radio) */
    Arg offValue;              /* -offvalue */
    Cursor cursor;             /* -cursor */
    char *takeFocus;           /* -takefocus, for the Perl-level traversal */
    LangCallback command;      /* -command */
    int flags;                 /* QV_BUTTON_REDRAW_PENDING, _SELECTED, _GOT_FOCUS */
} ButtonWidget;

/* ---- creation commands (widgets/qvButton.cpp): [command, pathName, options...] ---- */
int Qv_LabelCmd(void *mainWindow, LangInterp *interp, int argc, Arg *argv);
int Qv_ButtonCmd(void *mainWindow, LangInterp *interp, int argc, Arg *argv);
int Qv_CheckbuttonCmd(void *mainWindow, LangInterp *interp, int argc, Arg *argv);
int Qv_RadiobuttonCmd(void *mainWindow, LangInterp *interp, int argc, Arg *argv);

/* ---- the platform half (os2/os2Button.cpp) ---- */

/* A new zero-filled record (the window is not used). */
ButtonWidget *QvpCreateButton(QvWindow *win);

/* Sets inset, indicator space and diameter and the text layout, requests
 * the window's size and sets its internal border. */
void QvpComputeButtonGeometry(ButtonWidget *butPtr);

/* Idle callback: clears the redraw-pending flag and, when the window exists
 * and is mapped, draws the widget through an off-screen pixmap. */
void QvpDisplayButton(void *clientData);

#ifdef __cplusplus
}
#endif

#endif
