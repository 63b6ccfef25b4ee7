/*
 * Taken first by the core's X bitmap text reader (core/qvBitmapFile.cpp)
 * where Qv::Bitmap compiles it as a unit of its own (see CMakeLists.txt):
 * after the call-through macros every call it makes reaches the core
 * through the tables.  Its XReadBitmapFile is the table's name; the
 * module's copy gets a name of its own and stays unused.
 */
#ifndef BITMAP_TABLES_H
#define BITMAP_TABLES_H

#include "qvBorder.h"
#include "qvVtabCalls.h"
#undef XReadBitmapFile
#define XReadBitmapFile BitmapModuleReadBitmapFile

#endif
