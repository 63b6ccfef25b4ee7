/*
** qvpmdos.h: the few kernel services of qvpm: beeps (recorded, never
** sounded or slept), fixed system information and in-process "shared"
** memory.
*/
#ifndef QVPM_DOS_H
#define QVPM_DOS_H

#include "qvpmdef.h"

#define NO_ERROR 0
#define ERROR_INVALID_PARAMETER 87
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_BUFFER_OVERFLOW 111

#define QSV_MAX_PATH_LENGTH 1
#define QSV_VERSION_MAJOR 11
#define QSV_VERSION_MINOR 12
#define QSV_VERSION_REVISION 13
#define QSV_MS_COUNT 14
#define QSV_MAX 26

#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_COMMIT 0x0010
#define OBJ_GIVEABLE 0x0200
#define OBJ_GETTABLE 0x0100

QVPM_EXTERN_C_BEGIN

QVPM_API APIRET DosBeep(ULONG frequency, ULONG duration);
QVPM_API APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);
QVPM_API APIRET DosAllocSharedMem(PVOID *ppb, PCSZ pszName, ULONG cb, ULONG flag);
QVPM_API APIRET DosFreeMem(PVOID pb);

QVPM_EXTERN_C_END

#endif
