// Terminal set-up of the termcap programs: which terminal is attached, and
// the facts every screen routine works from, read from its description
// through the termcap library.
//
// This file alone sets the screen facts of a termcap program and the
// capability strings, and it does so once, before the terminal is switched to
// raw mode or anything is drawn.  A terminal that cannot be used ends the
// process here with exit status 1 and the terminal's settings untouched.
// Each capability string is copied into storage of its own, so no description
// can overflow a shared area, and the termcap library's UP and BC point to the
// editor's copies of up and bc.
#include <termcap.h>

#include <string>

#include "display/format.h"
#include "edit/char_class.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "store/memory.h"
#include "store/stream.h"
#include "store/text.h"
#include "terminal/char_insert_delete.h"
#include "terminal/console.h"
#include "terminal/screen.h"
#include "terminal/terminal_caps.h"
#include "terminal/terminal_types.h"

namespace wenx {

namespace cap {

const char* vs = nullptr;
const char* ve = nullptr;
const char* al = nullptr;
const char* dl = nullptr;
const char* sp = nullptr;
const char* cs = nullptr;
const char* so = nullptr;
const char* se = nullptr;
const char* cm = nullptr;
const char* cl = nullptr;
const char* ce = nullptr;
const char* ho = nullptr;
const char* up = nullptr;
const char* bc = nullptr;
const char* ic = nullptr;
const char* im = nullptr;
const char* dc = nullptr;
const char* ei = nullptr;
const char* ll = nullptr;
const char* sf = nullptr;
const char* sr = nullptr;
const char* vb = nullptr;
const char* ks = nullptr;
const char* ke = nullptr;
const char* ti = nullptr;
const char* te = nullptr;
const char* AL = nullptr;
const char* DL = nullptr;
const char* IC = nullptr;
const char* DC = nullptr;
const char* ip = nullptr;
const char* bl = nullptr;
const char* nl = nullptr;

}  // namespace cap

int mi_flag = 0;
int ul_flag = 0;

namespace {

struct CapabilityEntry {
    char name[3];
    const char** string;
};

// The strings in the order they are read.
const CapabilityEntry capability_table[] = {
    {"vs", &cap::vs}, {"ve", &cap::ve}, {"al", &cap::al}, {"dl", &cap::dl}, {"sp", &cap::sp},
    {"cs", &cap::cs}, {"so", &cap::so}, {"se", &cap::se}, {"cm", &cap::cm}, {"cl", &cap::cl},
    {"ce", &cap::ce}, {"ho", &cap::ho}, {"up", &cap::up}, {"bc", &cap::bc}, {"ic", &cap::ic},
    {"im", &cap::im}, {"dc", &cap::dc}, {"ei", &cap::ei}, {"ll", &cap::ll}, {"sf", &cap::sf},
    {"sr", &cap::sr}, {"vb", &cap::vb}, {"ks", &cap::ks}, {"ke", &cap::ke}, {"ti", &cap::ti},
    {"te", &cap::te}, {"AL", &cap::AL}, {"DL", &cap::DL}, {"IC", &cap::IC}, {"DC", &cap::DC},
    {"ip", &cap::ip}, {"bl", &cap::bl}, {"nl", &cap::nl},
};

// The copies made by the last set-up, given back when set-up runs again.
char* owned_strings[std::size(capability_table)];

// The string's own copy, or null when the terminal lacks it.  The library's
// pointer is good only while its entry is current; the copy is good for ever.
const char* read_capability(const char* name) {
    char* found = tgetstr(name, nullptr);
    return found ? copy_string(found) : nullptr;
}

void read_capabilities() {
    for (char*& owned : owned_strings) {
        checked_free(owned);
        owned = nullptr;
    }
    std::size_t i = 0;
    for (const CapabilityEntry& entry : capability_table) {
        *entry.string = read_capability(entry.name);
        owned_strings[i++] = const_cast<char*>(*entry.string);
    }
    UP = const_cast<char*>(cap::up);
    BC = const_cast<char*>(cap::bc);
}

// Outside text made safe to write to the terminal: control characters (by
// their low seven bits) become a caret and a letter.
std::string visible_text(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (screen_class(*p) & class_control) {
            out.push_back('^');
            out.push_back(static_cast<char>((*p & 0x7F) ^ 0x40));
        } else {
            out.push_back(static_cast<char>(*p));
        }
    }
    return out;
}

int flag(const char* name) {
    return tgetflag(name) > 0 ? 1 : 0;
}

}  // namespace

void read_terminal_name(char (&name)[terminal_name_size]) {
    // The terminal is still in its normal line mode: the line arrives whole
    // and is read whole, whatever its length.
    if (platform::terminal_read_line(name, sizeof name) < 0) name[0] = '\0';
}

void fatal_exit(const char* format, const char* argument) {
    if (argument)
        terminal_printf(format, visible_text(argument));
    else
        terminal_printf(format);
    flush_terminal();
    platform::platform_exit(1);
}

void terminal_setup() {
    char typed_name[terminal_name_size] = "";
    const char* name = platform::dos_getenv("TERM");
    if (!name || !*name) {
        terminal_put_string("Enter terminal name: ");
        flush_terminal();
        read_terminal_name(typed_name);
        if (!typed_name[0]) {
            flush_terminal();
            platform::platform_exit(1);
        }
        name = typed_name;
    }

    char entry[2048];
    if (tgetent(entry, name) < 1) fatal_exit("[\"%s\" unknown terminal type?]", name);

    // The library gives the real window's size where the terminal has one.
    terminal_columns = tgetnum("co");
    if (terminal_columns < 1) fatal_exit("columns?", nullptr);
    if (terminal_columns > 256) terminal_columns = 256;
    terminal_lines = tgetnum("li");
    // The message line and at least one window of two rows.
    if (terminal_lines < 3) fatal_exit("lines?", nullptr);

    standout_glitch = tgetnum("sg");
    if (standout_glitch < 0) standout_glitch = 0;
    int xs_flag = flag("xs");

    read_capabilities();

    if (xs_flag) cap::so = cap::se = nullptr;
    if (cap::cs && !cap::sr) cap::cs = cap::sr = cap::sf = nullptr;
    if (cap::cs && !cap::sf) cap::sf = "\n";
    if (cap::im && !*cap::im) {
        cap::im = nullptr;
        mi_flag = 0;
    } else {
        mi_flag = flag("mi");
    }
    ul_flag = flag("ul");
    if (!cap::nl) {
        cap::nl = "\n";
    } else {
        while (*cap::nl >= '0' && *cap::nl <= '9') ++cap::nl;
        if (*cap::nl == '*') ++cap::nl;
    }
    if (!cap::bl) cap::bl = "\a";

    compute_char_costs();

    can_scroll = (cap::al && cap::dl) || cap::cs ? 1 : 0;
    if (can_scroll)
        select_terminal_type(name);
    else
        clear_terminal_type();
}

const char* expand_count(const char* capability, int n) {
    // tgoto's row is the string's first parameter.
    return tgoto(capability, 0, n);
}

}  // namespace wenx
