/*
 * What every module's boot does first: check that the Perl-level library and
 * the compiled module belong to the same release, and (extensions) read the
 * core's function tables back from their Perl variables.  Each deliverable
 * compiles its own copy of qvModuleBoot.cpp; nothing is linked across
 * modules.  Needs Perl's headers included before it.
 */
#ifndef QV_MODULE_BOOT_H
#define QV_MODULE_BOOT_H

/* Croaks unless the module's declared version equals the compiled one.
 * ax and items are the boot XSUB's; module is the boot's first argument. */
void QvCheckModuleVersion(pTHX_ I32 ax, I32 items);

/* The address held by $Qv::<name>, created empty when missing; croaks
 * "<name> is missing: load Qv first" when it holds none, so an extension
 * never calls through an empty table. */
const void *QvImportTable(pTHX_ const char *name);

#endif
