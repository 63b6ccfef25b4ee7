/*
 * Numbers from scripts as the classic widgets keep them (see
 * classicWidget.h): doubles and wide intermediates clamped to an int, and
 * pixel fields clamped to the coordinate range.  Pure arithmetic, apart
 * from the skeleton so that units without Perl (the canvas's geometry
 * tests) can use it; compiled into each classic widget module with it.
 */
#include <limits.h>
#include <math.h>
#include "classicWidget.h"

/* A double as an int, clamped to int's range; NaN is 0. */
int QvClassicToInt(double value) {
    if (isnan(value)) return 0;
    if (value >= (double)INT_MAX) return INT_MAX;
    if (value <= (double)INT_MIN) return INT_MIN;
    return (int)value;
}

/* A 64-bit intermediate clamped to int's range. */
int QvClassicClampInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return (int)value;
}

/* Clamps each of count pixel fields of a record to minimum .. the
 * coordinate range's top, where a configure reads them: the sums and
 * products of a few of them that layouts and drawing make then stay
 * within int. */
void QvClassicClampPixels(int minimum, int *const fields[], int count) {
    for (int i = 0; i < count; i++) {
        int value = Qv_ClampCoord(*fields[i]);
        *fields[i] = value < minimum ? minimum : value;
    }
}
