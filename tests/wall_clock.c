/* A preload library that stops or shifts a program's calendar clock, for the tests:
 *   LD_PRELOAD=wall_clock.so TESSAVRO_CLOCK=SECONDS         stops it at that second
 *                            TESSAVRO_CLOCK_SHIFT=[-]SECONDS moves it by so many seconds
 * (whole seconds since 1970, UTC). Only the wall clock changes; monotonic and CPU clocks
 * run on, so timeouts still work. A browser is shifted, not stopped: it hangs on a wall
 * clock that stands still.
 * Built without the C library, for 32- and 64-bit x86 from the same source, because the
 * host has no 32-bit C library to link against. It answers the 64-bit time calls that
 * 32-bit glibc's callers use (__clock_gettime64, __gettimeofday64, __time64) as well as
 * the classic ones, which a general-purpose fake clock of this Debian does not; and it
 * calls neither the C library nor malloc, with which that one deadlocks Firefox as it
 * starts. */

typedef long long i64;
typedef unsigned long word;

extern char** environ;

#define CLOCK_REALTIME 0
#define CLOCK_REALTIME_COARSE 5
#define CLOCK_REALTIME_ALARM 8
#define CLOCK_TAI 11

struct timespec64 { i64 tv_sec; i64 tv_nsec; };   /* the kernel's and glibc's 64-bit form */
struct timespec_native { long tv_sec; long tv_nsec; };
struct timeval64 { i64 tv_sec; i64 tv_usec; };
struct timeval_native { long tv_sec; long tv_usec; };

#if defined(__x86_64__)
#define SYS_CLOCK_GETTIME64 228 /* clock_gettime: 64-bit time already */
static long raw_syscall2(long number, long a, long b)
{
    long result;
    __asm__ volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b) : "rcx", "r11", "memory");
    return result;
}
#elif defined(__i386__)
#define SYS_CLOCK_GETTIME64 403
static long raw_syscall2(long number, long a, long b)
{
    long result;
    /* ebx may be the PIC register, so it is swapped in and out by hand. */
    __asm__ volatile("xchg %%ebx, %%edi\n\tint $0x80\n\txchg %%ebx, %%edi"
                     : "=a"(result) : "a"(number), "D"(a), "c"(b) : "memory");
    return result;
}
#else
#error "x86 only"
#endif

/* The variable `name` (with its '=') as whole seconds, a minus sign allowed where
 * `signed_`: 1 if it is there and a number, else 0. */
static int seconds_in(const char* name, int signed_, i64* value)
{
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* text = *entry;
        int i = 0;
        while (name[i] && text[i] == name[i])
            ++i;
        if (name[i])
            continue;
        text += i;
        const int negative = signed_ && *text == '-';
        text += negative;
        if (!*text)
            return 0;
        i64 magnitude = 0;
        for (; *text; ++text) {
            if (*text < '0' || *text > '9' || magnitude > 922337203685477579LL)
                return 0;
            magnitude = magnitude * 10 + (*text - '0');
        }
        *value = negative ? -magnitude : magnitude;
        return 1;
    }
    return 0;
}

static int is_wall_clock(int clock)
{
    return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE || clock == CLOCK_REALTIME_ALARM ||
           clock == CLOCK_TAI;
}

int __clock_gettime64(int clock, struct timespec64* out)
{
    i64 seconds = 0;
    if (is_wall_clock(clock) && seconds_in("TESSAVRO_CLOCK=", 0, &seconds)) {
        out->tv_sec = seconds;
        out->tv_nsec = 0;
        return 0;
    }
    if (raw_syscall2(SYS_CLOCK_GETTIME64, clock, (long)out) < 0)
        return -1;
    if (is_wall_clock(clock) && seconds_in("TESSAVRO_CLOCK_SHIFT=", 1, &seconds))
        out->tv_sec += seconds;
    return 0;
}

int clock_gettime(int clock, struct timespec_native* out)
{
    struct timespec64 now;
    if (__clock_gettime64(clock, &now) != 0)
        return -1;
    out->tv_sec = (long)now.tv_sec;
    out->tv_nsec = (long)now.tv_nsec;
    return 0;
}

int __gettimeofday64(struct timeval64* out, void* zone)
{
    struct timespec64 now;
    (void)zone;
    if (out) {
        __clock_gettime64(CLOCK_REALTIME, &now);
        out->tv_sec = now.tv_sec;
        out->tv_usec = now.tv_nsec / 1000;
    }
    return 0;
}

int gettimeofday(struct timeval_native* out, void* zone)
{
    struct timeval64 now;
    __gettimeofday64(&now, zone);
    if (out) {
        out->tv_sec = (long)now.tv_sec;
        out->tv_usec = (long)now.tv_usec;
    }
    return 0;
}

i64 __time64(i64* out)
{
    struct timespec64 now;
    __clock_gettime64(CLOCK_REALTIME, &now);
    if (out)
        *out = now.tv_sec;
    return now.tv_sec;
}

long time(long* out)
{
    const long now = (long)__time64(0);
    if (out)
        *out = now;
    return now;
}
