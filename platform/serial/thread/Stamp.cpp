/*
 * Reads the wall clock and the monotonic clock one after the other and scales them to microseconds
 * and nanoseconds.
 */
#include "platform/serial/thread/Stamp.h"

#include <ctime>

TStamp StampNow()
{
    struct timespec real {};
    struct timespec mono {};
    ::clock_gettime(CLOCK_REALTIME, &real);
    ::clock_gettime(CLOCK_MONOTONIC, &mono);
    return {std::int64_t{real.tv_sec} * 1000000 + real.tv_nsec / 1000,
            std::int64_t{mono.tv_sec} * 1000000000 + mono.tv_nsec};
}
