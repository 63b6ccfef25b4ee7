/*
 * The core module's XSUBs that other binding units define and the boot
 * registers, and the glue's start-up entry.
 */
#ifndef QV_GLUE_H
#define QV_GLUE_H
#include "langInt.h"

XS(XS_Qv__Interp_DESTROY);
XS(XS_Qv__Callback_Call);
XS(XS_Qv_DoWhenIdle);
XS(XS_Qv_CreateGenericHandler);
XS(XS_Qv__Widget_BindClientMessage);
XS(XS_Qv__Widget_ManageGeometry);
XS(XS_Qv__Widget_PassEvent);
XS(XS_Qv__Widget_SelectionGet);
XS(XS_XEvent_Info);
XS(XS_XEvent_DESTROY);

void LangInstallGlue(pTHX);

XS(XS_Qv__MainWindow_Count);
XS(XS_Qv__MainWindow_Synchronize);
XS(XS_Qv__MainWindow_Create);

XS(XS_Qv__Font_DESTROY);
XS(XS_Qv__Font_PostscriptFontName);
void LangFreeFontObjects(LangInterp *interp);

/* Registers the window methods of package Qv::Widget. */
void QvRegisterWindowMethods(pTHX);

XS(XS_Qv_GetFocusWin);
XS(XS_Qv_GetPointerCoords);

#endif
