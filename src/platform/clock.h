// Time of day, calendar and PC timer ticks, all read from one clock.
//
// The clock is the system's (clock_gettime, localtime_r) unless a test has set
// it.  A test may set it in two ways:
//   - in-process (unit tests): set_virtual_clock() freezes it at an instant;
//     advance_virtual_clock() moves it; a wait with a timeout on a virtual clock
//     returns at once with the clock moved to the end of the wait (see
//     terminal.h);
//   - from outside (end-to-end tests): the environment variable
//     WENX_TEST_CLOCK="YYYY-MM-DD hh:mm:ss" makes the clock start at that
//     local time when the program starts and run at the real rate from there,
//     so a test that starts at a whole minute sees no minute change for sixty
//     seconds.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

struct TimeOfDay {
    int hour = 0;        // 0..23
    int minute = 0;      // 0..59
    int second = 0;      // 0..59
    int hundredths = 0;  // 0..99
};

// DOS get-time (interrupt 21h, function 2Ch).
TimeOfDay dos_get_time();
// Calendar time, seconds since the epoch, as time() gives it.
std::time_t calendar_now();
// The local broken-down time of a calendar time.
std::tm local_time(std::time_t t);
// Milliseconds on a monotonic scale of the same clock (for timeouts).
std::int64_t clock_ms();

// BIOS timer ticks since midnight (interrupt 1Ah, function 00h): about 18.2 a
// second, 1573040 in a day.  midnight_passed is set when midnight has passed
// since the previous call (the BIOS's day-rollover flag, cleared by reading).
std::uint32_t bios_ticks(bool* midnight_passed);
// Milliseconds from now until the given tick count is reached (0 when it has
// been reached already).
std::int64_t ms_until_ticks(std::uint32_t ticks);
// How long a wait for the tick count should sleep: until it is reached, or
// until midnight when that comes first (the count starts again then), and
// never 0 (the day's last tick is reached a little before midnight), so that
// a waiting loop cannot spin.
std::int64_t ms_to_wait_for_ticks(std::uint32_t ticks);

// Test control of the clock.  Setting or leaving a virtual clock forgets the
// previous tick reading, so the first bios_ticks after it reports no midnight.
void set_virtual_clock(std::time_t seconds, int milliseconds = 0);
void advance_virtual_clock(std::int64_t milliseconds);
bool clock_is_virtual();
void use_real_clock();

// Starts the clock as WENX_TEST_CLOCK says (a clock running at the real rate
// from that instant), or as the system's clock when it is unset or not a valid
// "YYYY-MM-DD hh:mm:ss" local time.  platform_init calls it.
void clock_start();
// Reads a "YYYY-MM-DD hh:mm:ss" local time.  False for anything else (wrong
// shape, a field out of range, a date that does not exist).
bool parse_clock_setting(const char* text, std::time_t* out);

}  // namespace platform
