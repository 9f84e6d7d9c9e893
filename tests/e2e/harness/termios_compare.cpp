// Comparing terminal settings, for the tests that prove a program gave the terminal back as it
// found it.  A difference is spelt out by flag name, because "c_lflag 0x8a3b != 0x8a31" tells a
// reader nothing.
#include <sstream>

#include "harness/harness.h"

namespace wenx::e2e {
namespace {

// One row of a table: a mask and the name printed for it. flag_names goes through a table from top
// to bottom, so the order of the rows is the order of the names in a message.
struct Flag {
    tcflag_t bit;
    const char* name;
};

// ICRNL has to stay ahead of IXON: ATerminalLeftRawIsCaught expects the text "c_iflag cleared:
// ICRNL IXON".
constexpr Flag iflags[] = {
    {IGNBRK, "IGNBRK"}, {BRKINT, "BRKINT"},   {IGNPAR, "IGNPAR"}, {PARMRK, "PARMRK"},
    {INPCK, "INPCK"},   {ISTRIP, "ISTRIP"},   {INLCR, "INLCR"},   {IGNCR, "IGNCR"},
    {ICRNL, "ICRNL"},   {IUCLC, "IUCLC"},     {IXON, "IXON"},     {IXANY, "IXANY"},
    {IXOFF, "IXOFF"},   {IMAXBEL, "IMAXBEL"}, {IUTF8, "IUTF8"},
};
constexpr Flag oflags[] = {
    {OPOST, "OPOST"}, {OLCUC, "OLCUC"},   {ONLCR, "ONLCR"}, {OCRNL, "OCRNL"},
    {ONOCR, "ONOCR"}, {ONLRET, "ONLRET"}, {OFILL, "OFILL"}, {OFDEL, "OFDEL"},
};
// CSIZE and the speed masks have no row here, because same_termios takes them out of both values
// before this table is used.
constexpr Flag cflags[] = {
    {CSTOPB, "CSTOPB"}, {CREAD, "CREAD"},   {PARENB, "PARENB"},   {PARODD, "PARODD"},
    {HUPCL, "HUPCL"},   {CLOCAL, "CLOCAL"}, {CRTSCTS, "CRTSCTS"},
};
constexpr Flag lflags[] = {
    {ISIG, "ISIG"},       {ICANON, "ICANON"},   {ECHO, "ECHO"},       {ECHOE, "ECHOE"},
    {ECHOK, "ECHOK"},     {ECHONL, "ECHONL"},   {NOFLSH, "NOFLSH"},   {TOSTOP, "TOSTOP"},
    {ECHOCTL, "ECHOCTL"}, {ECHOPRT, "ECHOPRT"}, {ECHOKE, "ECHOKE"},   {FLUSHO, "FLUSHO"},
    {PENDIN, "PENDIN"},   {IEXTEN, "IEXTEN"},   {EXTPROC, "EXTPROC"},
};

// Ties a slot of c_cc to its name. The table need not be complete: same_termios prints a slot
// without a name by its number.
struct ControlChar {
    int index;
    const char* name;
};
constexpr ControlChar control_chars[] = {
    {VINTR, "VINTR"},       {VQUIT, "VQUIT"},       {VERASE, "VERASE"},   {VKILL, "VKILL"},
    {VEOF, "VEOF"},         {VTIME, "VTIME"},       {VMIN, "VMIN"},       {VSWTC, "VSWTC"},
    {VSTART, "VSTART"},     {VSTOP, "VSTOP"},       {VSUSP, "VSUSP"},     {VEOL, "VEOL"},
    {VREPRINT, "VREPRINT"}, {VDISCARD, "VDISCARD"}, {VWERASE, "VWERASE"}, {VLNEXT, "VLNEXT"},
    {VEOL2, "VEOL2"},
};

// Names the bits of `bits`; bits without a name (delay masks and the like) as one hex number.
std::string flag_names(tcflag_t bits, const Flag* table, std::size_t n) {
    // A stream of its own, so that std::hex below does not carry over to the caller's stream,
    // which prints decimal numbers later.
    std::ostringstream os;
    for (std::size_t i = 0; i < n; ++i) {
        if (bits & table[i].bit) {
            os << " " << table[i].name;
            // `bits` is a copy and serves as the list of what is still unnamed; whatever survives
            // the loop is printed as hex, so no difference is dropped.
            bits &= ~table[i].bit;
        }
    }
    if (bits) os << " 0x" << std::hex << bits;
    return os.str();
}

// N comes from the array itself, so the length passed to flag_names cannot disagree with the
// table.
template <std::size_t N>
void compare_flags(const char* field, tcflag_t expected, tcflag_t actual, const Flag (&table)[N],
                   std::ostringstream& out) {
    // With expected 0110 and actual 0011, lost is 0100 and gained is 0001; the bit both share is
    // in neither.
    tcflag_t lost = expected & ~actual, gained = actual & ~expected;
    if (lost) out << "\n  " << field << " cleared:" << flag_names(lost, table, N);
    if (gained) out << "\n  " << field << " set:" << flag_names(gained, table, N);
}

}  // namespace

::testing::AssertionResult same_termios(const termios& expected, const termios& actual) {
    std::ostringstream out;
    compare_flags("c_iflag", expected.c_iflag, actual.c_iflag, iflags, out);
    compare_flags("c_oflag", expected.c_oflag, actual.c_oflag, oflags, out);
    // Character size and speed are fields, not flags: compared as values below.
    const tcflag_t fields = CSIZE | CBAUD | CBAUDEX | CIBAUD;
    // Both sides are masked alike; otherwise a changed speed would show up here as stray hex bits
    // as well as in the speed check below.
    compare_flags("c_cflag", expected.c_cflag & ~fields, actual.c_cflag & ~fields, cflags, out);
    if ((expected.c_cflag & CSIZE) != (actual.c_cflag & CSIZE))
        out << "\n  character size: CSIZE 0x" << std::hex << (expected.c_cflag & CSIZE) << " -> 0x"
            << (actual.c_cflag & CSIZE) << std::dec;
    if (cfgetispeed(&expected) != cfgetispeed(&actual) ||
        cfgetospeed(&expected) != cfgetospeed(&actual))
        out << "\n  speeds differ";
    compare_flags("c_lflag", expected.c_lflag, actual.c_lflag, lflags, out);
    if (expected.c_line != actual.c_line)
        out << "\n  line discipline " << int(expected.c_line) << " -> " << int(actual.c_line);
    // Goes over the whole array rather than the table, so slots without a name are compared too.
    for (int i = 0; i < NCCS; ++i) {
        if (expected.c_cc[i] == actual.c_cc[i]) continue;
        const char* name = nullptr;
        for (const auto& cc : control_chars)
            if (cc.index == i) name = cc.name;
        out << "\n  ";
        if (name)
            out << name;
        else
            out << "c_cc[" << i << "]";
        // cc_t is a character type: without int() a value such as 3 would be written as a raw
        // control byte.
        out << " " << int(expected.c_cc[i]) << " -> " << int(actual.c_cc[i]);
    }
    // Empty text is the sign of equality, so a comparison added above must write something
    // whenever it finds a difference.
    if (out.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "terminal settings differ (expected -> actual):" << out.str();
}

}  // namespace wenx::e2e
