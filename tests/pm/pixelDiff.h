/*
** pixelDiff.h: how the fast-path tests name a difference between the
** pixels a fast path and the general path left.
*/
#ifndef QVPM_PIXEL_DIFF_H
#define QVPM_PIXEL_DIFF_H

#include <cstdio>
#include <string>
#include <vector>

#include "qvpmdef.h"

/* The first pixel where two read-backs of rows `width` wide differ, as
** "(x,y): fast v general v", or "" when they agree. */
inline std::string firstDifference(const std::vector<ULONG> &fast, const std::vector<ULONG> &general, long width) {
    for (size_t i = 0; i < fast.size() && i < general.size(); i++)
        if (fast[i] != general[i]) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "(%ld,%ld): fast %06lx general %06lx", long(i) % width, long(i) / width,
                          (unsigned long)fast[i], (unsigned long)general[i]);
            return buf;
        }
    return fast.size() == general.size() ? "" : "read-backs of different sizes";
}

#endif
