/*
 * The integer geometry of polygon bevels: a segment shifted sideways by a
 * bevel width, with a precomputed secant table in place of trigonometry at
 * drawing time, and the intersection of two lines rounded to the pixel
 * grid.  Products are 64 bits wide, so no 16-bit coordinates overflow them.
 */
#include <math.h>
#include "qvBorder.h"

/* 128 / cos(atan(i / 128)) rounded, for i = 0 .. 128: the length of a
 * perpendicular shift of 128 measured along an axis. */
static int shiftTable[129];

static void ShiftTableInit(void) {
    if (shiftTable[0] != 0) return;
    for (int i = 0; i <= 128; i++) shiftTable[i] = (int)(128.0 / cos(atan(i / 128.0)) + 0.5);
}

/* The start of the segment p1 -> p2 shifted by distance to its left (seen
 * along the direction of travel; a negative distance shifts right). */
void Shift3DLine(const XPoint *p1, const XPoint *p2, int distance, XPoint *out) {
    ShiftTableInit();
    int dx = p2->x - p1->x, dy = p2->y - p1->y;
    int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    *out = *p1;
    if (ady <= adx) {
        int dy2 = (distance * shiftTable[(ady << 7) / adx] + 64) >> 7;
        out->y = (short)(out->y + (dx < 0 ? dy2 : -dy2));
    } else {
        int dx2 = (distance * shiftTable[(adx << 7) / ady] + 64) >> 7;
        out->x = (short)(out->x + (dy < 0 ? -dx2 : dx2));
    }
}

/* num / den rounded to the nearest integer, halves away from zero. */
static long long RoundedQuotient(long long num, long long den) {
    int negative = (num < 0) != (den < 0);
    long long n = num < 0 ? -num : num, d = den < 0 ? -den : den;
    long long q = (2 * n + d) / (2 * d);
    return negative ? -q : q;
}

/* The intersection of the line through a1 and a2 with the line through b1
 * and b2 in *out: 0, or -1 for parallel lines.  Products are 64 bits. */
int Intersect3DLines(const XPoint *a1, const XPoint *a2, const XPoint *b1, const XPoint *b2, XPoint *out) {
    long long dxa = a2->x - a1->x, dya = a2->y - a1->y;
    long long dxb = b2->x - b1->x, dyb = b2->y - b1->y;
    long long p = dya * dxb, q = dyb * dxa;
    if (p == q) return -1;
    long long x = a1->x * p - b1->x * q + (b1->y - a1->y) * dxa * dxb;
    long long y = a1->y * q - b1->y * p + (b1->x - a1->x) * dya * dyb;
    out->x = (short)RoundedQuotient(x, p - q);
    out->y = (short)RoundedQuotient(y, q - p);
    return 0;
}
