// The one clock behind time of day, calendar time and PC timer ticks.
//
// Three sources, one at a time: the system's clock; the system's clock shifted
// to the instant WENX_TEST_CLOCK names (the monotonic clock plus a shift fixed
// when the clock starts, so it runs at the real rate and ignores changes of
// the system's time); a virtual clock that moves only when a
// test moves it.  Every reading derives from `now_ms`, so the calendar, the
// time of day and the ticks can never disagree with one another.
#include "platform/clock.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

enum class Source { system, shifted, virtual_clock };

Source g_source = Source::system;
std::int64_t g_virtual_ms = 0;  // virtual: milliseconds since the epoch
std::int64_t g_shift_ms = 0;    // shifted: added to the monotonic clock

// The day (year and day of the year) of the previous tick reading.
bool g_have_tick_day = false;
int g_tick_day = 0;

constexpr std::int64_t ticks_per_day = 0x1800B0;  // 1573040
// The PC timer: 1193180 Hz divided by 65536.
constexpr std::int64_t tick_numerator = 1193180;
constexpr std::int64_t tick_denominator_ms = 65536000;

std::int64_t system_ms(clockid_t id) {
    timespec ts;
    clock_gettime(id, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::int64_t now_ms() {
    switch (g_source) {
        case Source::virtual_clock:
            return g_virtual_ms;
        case Source::shifted:
            return system_ms(CLOCK_MONOTONIC) + g_shift_ms;
        case Source::system:
            break;
    }
    return system_ms(CLOCK_REALTIME);
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Milliseconds since local midnight, and the day it belongs to.
std::int64_t ms_since_midnight(int* day) {
    std::int64_t ms = now_ms();
    std::time_t seconds = std::time_t(floor_div(ms, 1000));
    std::tm tm = local_time(seconds);
    if (day) *day = tm.tm_year * 400 + tm.tm_yday;
    return (std::int64_t(tm.tm_hour) * 3600 + tm.tm_min * 60 + tm.tm_sec) * 1000 +
           (ms - std::int64_t(seconds) * 1000);
}

bool two_digits(const char* p, int* out) {
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return false;
    *out = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
}

}  // namespace

TimeOfDay dos_get_time() {
    std::int64_t ms = now_ms();
    std::time_t seconds = std::time_t(floor_div(ms, 1000));
    std::tm tm = local_time(seconds);
    TimeOfDay t;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    t.hundredths = int((ms - std::int64_t(seconds) * 1000) / 10);
    return t;
}

std::time_t calendar_now() {
    return std::time_t(floor_div(now_ms(), 1000));
}

std::tm local_time(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::int64_t clock_ms() {
    if (g_source == Source::virtual_clock) return g_virtual_ms;
    return system_ms(CLOCK_MONOTONIC);
}

std::uint32_t bios_ticks(bool* midnight_passed) {
    int day = 0;
    std::int64_t ticks = ms_since_midnight(&day) * tick_numerator / tick_denominator_ms;
    // The formula runs a little past the day's count in the last fraction of
    // a second; the BIOS's counter wraps at ticks_per_day.
    if (ticks >= ticks_per_day) ticks = ticks_per_day - 1;
    bool passed = g_have_tick_day && day != g_tick_day;
    g_have_tick_day = true;
    g_tick_day = day;
    if (midnight_passed) *midnight_passed = passed;
    return std::uint32_t(ticks);
}

std::int64_t ms_until_ticks(std::uint32_t ticks) {
    // The first millisecond at which the count reaches `ticks`.
    std::int64_t target =
        (std::int64_t(ticks) * tick_denominator_ms + tick_numerator - 1) / tick_numerator;
    std::int64_t left = target - ms_since_midnight(nullptr);
    return left > 0 ? left : 0;
}

std::int64_t ms_to_wait_for_ticks(std::uint32_t ticks) {
    std::int64_t ms = ms_until_ticks(ticks < ticks_per_day ? ticks : std::uint32_t(ticks_per_day));
    return ms > 0 ? ms : 1;
}

void set_virtual_clock(std::time_t seconds, int milliseconds) {
    g_source = Source::virtual_clock;
    g_virtual_ms = std::int64_t(seconds) * 1000 + milliseconds;
    g_have_tick_day = false;
}

void advance_virtual_clock(std::int64_t milliseconds) {
    if (g_source == Source::virtual_clock) g_virtual_ms += milliseconds;
}

bool clock_is_virtual() {
    return g_source == Source::virtual_clock;
}

void use_real_clock() {
    g_source = Source::system;
    g_have_tick_day = false;
}

bool parse_clock_setting(const char* text, std::time_t* out) {
    // "YYYY-MM-DD hh:mm:ss", exactly.
    if (std::strlen(text) != 19) return false;
    int year = 0;
    for (int i = 0; i < 4; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        year = year * 10 + (text[i] - '0');
    }
    int month, day, hour, minute, second;
    if (text[4] != '-' || !two_digits(text + 5, &month) || text[7] != '-' ||
        !two_digits(text + 8, &day) || text[10] != ' ' || !two_digits(text + 11, &hour) ||
        text[13] != ':' || !two_digits(text + 14, &minute) || text[16] != ':' ||
        !two_digits(text + 17, &second))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return false;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    std::time_t t = mktime(&tm);
    if (t == std::time_t(-1) && !(year == 1969 && month == 12 && day == 31)) return false;
    // mktime moves a day that does not exist (31 April) or a time in a
    // daylight-saving gap; neither names an instant.
    if (tm.tm_year != year - 1900 || tm.tm_mon != month - 1 || tm.tm_mday != day ||
        tm.tm_hour != hour || tm.tm_min != minute || tm.tm_sec != second)
        return false;
    *out = t;
    return true;
}

void clock_start() {
    g_source = Source::system;
    g_have_tick_day = false;
    const char* setting = std::getenv("WENX_TEST_CLOCK");
    std::time_t start;
    if (!setting || !parse_clock_setting(setting, &start)) return;
    g_source = Source::shifted;
    g_shift_ms = std::int64_t(start) * 1000 - system_ms(CLOCK_MONOTONIC);
}

}  // namespace platform
