/*
 * What the notifier, the timer module and the file notifier tell each other
 * and nobody else: the signal check the wait runs after an interrupted
 * select, and the counter setting through which the unit tests reach the
 * wrap-around of timer tokens and idle generations.
 */
#ifndef ZEL_EVENT_INT_H
#define ZEL_EVENT_INT_H

#include "zelEvent.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Runs ZelSignalCheckHook (when set) with the service mode that the
 * innermost running Zel_DoOneEvent saved put back for the duration. */
void ZelNotifierSignalCheck(void);

/* Makes the next timer token lastToken + 1 (skipping 0) and the current idle
 * generation the given one. */
void ZelTimerSetCounters(uint32_t lastToken, uint32_t idleGeneration);

#ifdef __cplusplus
}
#endif

#endif
