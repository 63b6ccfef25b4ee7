/*
 * The X bitmap text reader of the core (core/qvBitmapFile.cpp), built into
 * Qv::Bitmap for the bitmap image type.  The same source is compiled here
 * as an extension unit: after the call-through macros every call it makes
 * reaches the core through the tables.  Its XReadBitmapFile is the table's
 * name; the module's copy gets a name of its own and stays unused.
 */
#include "qvBorder.h"
#include "qvVtabCalls.h"
#undef XReadBitmapFile
#define XReadBitmapFile BitmapModuleReadBitmapFile
#include "../../core/qvBitmapFile.cpp"
