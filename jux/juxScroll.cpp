/*
 * Scroll state of the Jux widgets, one record per direction, in whole units
 * (rows, pixels) or in reals: the fractions a scrollbar shows, the view
 * subcommands (xview/yview with moveto and scroll requests) and the report
 * to the widget's scroll command.  Setting the view never clamps; the
 * report does, so a widget may move the view freely and settle it once.
 */
#include "juxInt.h"
#include "qvCallback.h"
#include "qvResource.h"

/* Empties the state: no command, the whole of a one-unit total in view. */
void Jux_ScrollInfoInit(Jux_ScrollInfo *si, int type) {
    if (type == JUX_SCROLL_INT) {
        Jux_IntScrollInfo *s = &si->i;
        s->type = type;
        s->command = NULL;
        s->total = s->window = s->unit = 1;
        s->offset = 0;
    } else {
        Jux_RealScrollInfo *s = &si->r;
        s->type = type;
        s->command = NULL;
        s->total = s->window = s->unit = 1.0;
        s->offset = 0.0;
    }
}

/* The fractions of the total at the first and just past the last visible
 * position, unclamped; 0 and 1 when everything fits (or there is nothing). */
void Jux_ScrollInfoFractions(Jux_ScrollInfo *si, double *first, double *last) {
    double total, window, offset;
    if (si->head.type == JUX_SCROLL_INT) {
        total = si->i.total, window = si->i.window, offset = si->i.offset;
    } else {
        total = si->r.total, window = si->r.window, offset = si->r.offset;
    }
    if (total == 0 || window > total) {
        *first = 0.0;
        *last = 1.0;
    } else {
        *first = offset / total;
        *last = (offset + window) / total;
    }
}

/* An offset clamped to an int; a NaN one is 0. */
static int IntOffset(double offset) {
    return offset >= 2147483647.0 ? 2147483647 : offset <= -2147483648.0 ? -2147483647 - 1 : offset == offset ? (int)offset : 0;
}

/* Applies a parsed request to the offset.  A fraction or count far out of
 * range moves the view as far as it goes (the notify clamps it), never
 * wrapping it to the other side. */
static void MoveView(Jux_ScrollInfo *si, int request, double fraction, int count) {
    if (fraction != fraction) fraction = 0.0;
    if (si->head.type == JUX_SCROLL_INT) {
        Jux_IntScrollInfo *s = &si->i;
        if (request == QV_SCROLL_MOVETO) s->offset = IntOffset(fraction * s->total);
        if (request == QV_SCROLL_PAGES) s->offset = IntOffset(s->offset + (double)count * s->window);
        if (request == QV_SCROLL_UNITS) s->offset = IntOffset(s->offset + (double)count * s->unit);
    } else {
        Jux_RealScrollInfo *s = &si->r;
        if (request == QV_SCROLL_MOVETO) s->offset = fraction * s->total;
        if (request == QV_SCROLL_PAGES) s->offset += count * s->window;
        if (request == QV_SCROLL_UNITS) s->offset += count * s->unit;
    }
}

/*
 * The arguments of a view subcommand after the view word; the two words in
 * front of argv (the command and view words) must be readable, as the
 * dispatcher leaves them.  With compat set a lone leading integer is taken
 * as the new offset.  Otherwise the words are a moveto or scroll request.
 * Returns 0, or 1 with the message in the result and the offset unchanged.
 * The offset is not clamped here; Jux_ScrollInfoNotify does that.
 */
int Jux_ScrollInfoSetView(LangInterp *interp, Jux_ScrollInfo *si, int argc, Arg *argv, int compat) {
    int offset;
    if (compat && argc > 0 && Zel_ValueGetInt(interp, argv[0], &offset) == ZEL_OK) {
        if (si->head.type == JUX_SCROLL_INT)
            si->i.offset = offset;
        else
            si->r.offset = offset;
        return ZEL_OK;
    }
    Zel_ResetResult(interp);
    double fraction = 0.0;
    int count = 0;
    int request = Qv_GetScrollInfo(interp, argc + 2, argv - 2, &fraction, &count);
    if (request == QV_SCROLL_ERROR) return ZEL_ERROR;
    MoveView(si, request, fraction, count);
    return ZEL_OK;
}

/* Brings the offset back into [0, total - window] (0 when the window is
 * larger than the total). */
static void ClampOffset(Jux_ScrollInfo *si) {
    if (si->head.type == JUX_SCROLL_INT) {
        Jux_IntScrollInfo *s = &si->i;
        if (s->offset < 0 || s->window > s->total)
            s->offset = 0;
        else if ((long long)s->offset + s->window > s->total)
            s->offset = s->total - s->window;
    } else {
        Jux_RealScrollInfo *s = &si->r;
        if (s->offset < 0 || s->window > s->total)
            s->offset = 0;
        else if (s->offset + s->window > s->total)
            s->offset = s->total - s->window;
    }
}

/*
 * Settles the offset into range, then tells the scroll command, when there
 * is one, the two fractions of the view.  A failing command becomes a
 * background error of interp (its result is then reset); a break from it
 * is not a failure.
 */
void Jux_ScrollInfoNotify(LangInterp *interp, Jux_ScrollInfo *si) {
    ClampOffset(si);
    if (si->head.command == NULL) return;
    double first, last;
    Jux_ScrollInfoFractions(si, &first, &last);
    if (LangInvokeCallback(interp, si->head.command, LANG_DISCARD, 2, "%g %g", first, last) == ZEL_ERROR) {
        Zel_AddErrorInfo(interp, "\n    (scrolling command executed by juxTList)");
        Zel_BackgroundError(interp);
    }
}
