/*
** pmPointer.h: mouse pointers: the system pointers and the pointer
** resources compiled into the library.
*/
#ifndef QVPM_POINTER_H
#define QVPM_POINTER_H

#include "pmCore.h"

namespace qvpm {

struct PointerResource {
    ULONG id;
    const char *name;
    LONG xHot, yHot;
};

const PointerResource *pointerResource(ULONG id);
size_t pointerResourceCount();

struct PointerObj : Object {
    static constexpr Kind kKind = Kind::Pointer;
    PointerObj() : Object(Kind::Pointer) {}
    ULONG id = 0;        /* SPTR_ id or resource id */
    bool system = false; /* system pointers are shared, never destroyed */
};

} // namespace qvpm

#endif
