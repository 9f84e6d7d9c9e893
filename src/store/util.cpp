// Core utilities.  checked_alloc is the one road from the editor to the
// system's memory: when the system refuses, the line pool gives back its wholly
// free chunks and the request is made once more.
#include "store/util.h"

#include <cstring>

#include "command/key_reader.h"
#include "display/format.h"
#include "display/redisplay.h"
#include "edit/char_class.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "store/build.h"
#include "store/errors.h"
#include "store/line_pool.h"
#include "store/memory.h"
#include "store/text.h"
#include "terminal/console.h"

namespace wenx {

const char* couldnt_message(const char* verb, const char* name) {
    return format_static("Couldn't %s \"%s\".", verb, name);
}

const char* time_string(const std::time_t* t, char* out, int from, int to) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static char calendar[32];
    std::time_t when = t ? *t : platform::calendar_now();
    std::tm tm = platform::local_time(when);
    // The run-time library's fixed layout: "Sun Dec 27 09:05:30 2026\n", the
    // day of the month padded with a blank.
    format_into(calendar, "%s %s%3d %02d:%02d:%02d %D\n", days[tm.tm_wday % 7],
                months[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<long>(tm.tm_year) + 1900);
    int length = static_cast<int>(std::strlen(calendar));
    // The full text is 25 characters, so to = -1 becomes 24 and drops the newline, while to = 25
    // keeps it. From 11 to 16 gives "09:05".
    if (to < 0 || to > length) {
        to = length;
        if (to > 0 && calendar[to - 1] == '\n') --to;
    }
    if (from < 0) from = 0;
    // Clamped after to is settled, so a start beyond the end yields an empty text and the copy
    // length below never falls under 1.
    if (from > to) from = to;
    calendar[to] = '\0';
    if (!out) return calendar + from;
    // The count includes the NUL just stored, so out needs to - from + 1 bytes after clamping.
    std::memcpy(out, calendar + from, static_cast<std::size_t>(to - from + 1));
    return out;
}

namespace {

// The DOS time of day in tenths of a second since midnight.
[[maybe_unused]] int tenths_now() {
    platform::TimeOfDay now = platform::dos_get_time();
    // Hundredths are truncated, so 23:59:59.99 gives 863999, one below tenths_per_day.
    return now.hour * 36000 + now.minute * 600 + now.second * 10 + now.hundredths / 10;
}

constexpr int tenths_per_day = 24 * 36000;

}  // namespace

void sit_for(int count) {
    redisplay();
    if constexpr (pc_build) {
        bool midnight = false;
        std::uint32_t deadline = platform::bios_ticks(&midnight) + static_cast<std::uint32_t>(count);
        for (;;) {
            // Keys are tested before the time, so even a count of 0 polls once and leaves
            // typeahead_seen current.
            typeahead_seen = input_pending();
            if (typeahead_seen) return;
            std::uint32_t now = platform::bios_ticks(&midnight);
            // The BIOS tick count restarts at midnight, so the wait ends there; a deadline from
            // the old day would otherwise stay far ahead of the new count.
            if (midnight || now >= deadline) return;
            console_wait_key(platform::ms_to_wait_for_ticks(deadline));
        }
    } else {
        int start = tenths_now();
        int deadline = start + count;
        for (;;) {
            typeahead_seen = input_pending();
            if (typeahead_seen) return;
            int now = tenths_now();
            // A reading below start means midnight has passed, and the wait ends early. With start
            // 863990 and count 20, the deadline 864010 can never be read, so the wait lasts 10
            // tenths.
            if (now >= deadline || now < start) return;
            // Sleep until the deadline, or until midnight when the deadline
            // lies beyond it; a key ends the sleep early.
            int end = deadline < tenths_per_day ? deadline : tenths_per_day;
            console_wait_key(static_cast<std::int64_t>(end - now) * 100);
        }
    }
}

const char* number_text(int n) {
    static char text[16];
    return format_into(text, "%d", n);
}

void build_argv(const char** out, const char* const* list) {
    out[0] = list[0];
    out[1] = base_name(list[0]);
    int i = 1;
    for (; list[i]; ++i) out[i + 1] = list[i];
    // For "/bin/sh", "-c", "x" the loop ends with i = 3, and out holds "/bin/sh", "sh", "-c", "x",
    // null. The entries point into the list's own strings, which must outlive out.
    out[i + 1] = nullptr;
}

}  // namespace wenx
