/*
 * Time and sleep: the wall-clock source of the timers and of Qv::timeofday,
 * and the millisecond sleep behind "after ms", button flashing and grab
 * retries.  Times are {seconds, microseconds} in signed 32-bit fields.
 */
#include <stdint.h>
#include <sys/select.h>
#include <sys/time.h>
#include <time.h>
#include "qvLang.h"

#define ZEL_USEC_PER_SEC 1000000

/* Fills *time with the current wall-clock time from gettimeofday. */
void Zel_GetTime(Zel_Time *time) {
    struct timeval now;
    gettimeofday(&now, NULL);
    time->sec = (int)now.tv_sec;
    time->usec = (int)now.tv_usec;
}

/* How far the coarse wall clock may lag the one above, in microseconds:
 * twice its resolution and a millisecond more; -1 until asked, 0 when the
 * system has no coarse clock. */
static long coarseSlack = -1;

int ZelpTimeSurelyBefore(const Zel_Time *time) {
    if (coarseSlack < 0) {
        struct timespec res;
        coarseSlack = clock_getres(CLOCK_REALTIME_COARSE, &res) == 0 && res.tv_sec == 0
                          ? 2 * (res.tv_nsec / 1000 + 1) + 1000
                          : 0;
    }
    struct timespec now;
    if (coarseSlack == 0 || clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return 0;
    long long nowUsec = (long long)now.tv_sec * ZEL_USEC_PER_SEC + now.tv_nsec / 1000 + coarseSlack;
    return nowUsec < (long long)time->sec * ZEL_USEC_PER_SEC + time->usec;
}

/* The wall-clock seconds of the C library's time(). */
long ZelpGetSeconds(void) { return (long)time(NULL); }

/* A click count: seconds * 1,000,000 + microseconds, wrapping in 32 bits. */
unsigned long ZelpGetClicks(void) {
    Zel_Time now;
    Zel_GetTime(&now);
    return (unsigned long)((uint32_t)now.sec * (uint32_t)ZEL_USEC_PER_SEC + (uint32_t)now.usec);
}

/* Returns after at least ms milliseconds (at once for 0 or less).  Errors and
 * early returns of select are ignored: only the clock ends the wait. */
void Zel_Sleep(int ms) {
    Zel_Time now, target;
    Zel_GetTime(&now);
    target.sec = now.sec + ms / 1000;
    target.usec = now.usec + (ms % 1000) * 1000;
    if (target.usec >= ZEL_USEC_PER_SEC) { /* carry: usec stays below a second */
        target.usec -= ZEL_USEC_PER_SEC;
        target.sec++;
    }
    for (;;) {
        Zel_Time remaining = {target.sec - now.sec, target.usec - now.usec};
        if (remaining.usec < 0) {
            remaining.usec += ZEL_USEC_PER_SEC;
            remaining.sec--;
        }
        if (remaining.sec < 0 || (remaining.sec == 0 && remaining.usec == 0)) return;
        struct timeval timeout;
        timeout.tv_sec = remaining.sec;
        timeout.tv_usec = remaining.usec;
        (void)select(0, NULL, NULL, NULL, &timeout);
        Zel_GetTime(&now);
    }
}
