// The message formatter and the printed key notation.
//
// The formatting state belongs to one call (a FormatState on the stack), so a
// formatting call made from inside a directive, or a complaint raised while an
// outer call is active, never disturbs the outer call.  A text formatted into
// a caller's buffer is built aside and copied in only when the whole
// expansion succeeded: the target may also be an argument, and a complaint in
// mid-format must not leave it half written or unterminated.
#include "display/format.h"

#include <cstring>
#include <string>

#include "command/record.h"
#include "edit/char_class.h"
#include "store/buffer.h"
#include "store/build.h"
#include "store/errors.h"
#include "store/stream.h"
#include "terminal/console.h"

namespace wenx {

namespace {

const char digit_table[] = "0123456789abcdef";

// Everything but out describes the directive being expanded; out stays fixed for the whole call.
struct FormatState {
    Stream* out;
    int precision = 0;
    bool precision_given = false;
    int width = 0;
    bool left_adjust = false;
    char pad = ' ';

    void reset() {
        precision = 0;
        precision_given = false;
        width = 0;
        left_adjust = false;
        pad = ' ';
    }

    // The cast keeps bytes from 0x80 up from reaching the stream as negative values where char is
    // signed.
    void put(char c) { stream_putc(static_cast<unsigned char>(c), out); }

    // A count of zero or less writes nothing, so callers pass width minus length without checking
    // which is larger.
    void pad_field(char c, int n) {
        for (; n > 0; --n) put(c);
    }

    // Digits of a non-negative magnitude, most significant first.
    void put_digits(long long value, int base) {
        // Recursion emits the higher digits first, with no digit buffer: 255 in base 16 recurses
        // with 15, which puts "f", then puts its own "f".
        long long quotient = value / base;
        if (quotient != 0) put_digits(quotient, base);
        put(digit_table[value % base]);
    }

    void format_number(std::int32_t value, int base) {
        // A precision without a width acts as a zero-padded width: "%.3d" of 7 gives "007".
        if (width == 0 && precision_given) {
            width = precision;
            pad = '0';
        }
        int count = 0;
        std::int32_t v = value;
        // The body runs at least once, so 0 counts as one digit. Division truncates toward zero,
        // so negative values end the loop too: -120 takes three passes, and the sign makes the
        // count 4.
        do {
            v /= base;
            ++count;
        } while (v != 0);
        if (value < 0) ++count;
        if (!left_adjust) pad_field(pad, width - count);
        // Widened before negation, because the lowest 32-bit value has no positive counterpart in
        // 32 bits.
        long long magnitude = value;
        if (magnitude < 0) {
            put('-');
            magnitude = -magnitude;
        }
        put_digits(magnitude, base);
        if (left_adjust) pad_field(pad, width - count);
    }

    // Precision clips the text and width pads it, with blanks even when the directive has the '0'
    // flag: "%5.3s" of "hello" gives two blanks and "hel". The text must end in a NUL even when a
    // precision is given, since its full length is measured first.
    void put_string_field(const char* text) {
        if (!text) text = "(null)";
        int n = static_cast<int>(std::strlen(text));
        if (precision_given && n >= precision) n = precision;
        if (!left_adjust) pad_field(' ', width - n);
        for (int i = 0; i < n; ++i) put(text[i]);
        if (left_adjust) pad_field(' ', width - n);
    }
};

// Hands out the arguments strictly in order, one per request, checking the kind each time.
// Arguments left over at the end of the format are ignored.
class ArgumentReader {
public:
    explicit ArgumentReader(FormatArgs args) : args_(args) {}

    // The conversion character is used only to word the complaint.
    const FormatArg& next(char conversion) {
        if (index_ >= args_.size())
            complain("Missing argument for format directive: \"%%%c\"", conversion);
        return args_[index_++];
    }

    long long integer(char conversion) {
        const FormatArg& a = next(conversion);
        if (a.kind() != FormatArg::Kind::integer) wrong_kind(conversion);
        return a.integer();
    }

    const char* text(char conversion) {
        const FormatArg& a = next(conversion);
        if (a.kind() != FormatArg::Kind::text) wrong_kind(conversion);
        return a.text();
    }

    const Buffer* buffer(char conversion) {
        const FormatArg& a = next(conversion);
        if (a.kind() != FormatArg::Kind::buffer) wrong_kind(conversion);
        return a.buffer();
    }

private:
    [[noreturn]] static void wrong_kind(char conversion) {
        complain("Wrong argument for format directive: \"%%%c\"", conversion);
    }

    FormatArgs args_;
    std::size_t index_ = 0;
};

// Keeps the low 16 bits as a signed value: 40000 becomes -25536 and 70000 becomes 4464.
inline std::int16_t low16(long long v) { return static_cast<std::int16_t>(v); }
inline std::int32_t low32(long long v) { return static_cast<std::int32_t>(v); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void format_to_stream(Stream* stream, const char* fmt, FormatArgs args) {
    FormatState st{stream};
    ArgumentReader arg(args);
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') {
            st.put(*p);
            continue;
        }
        // Needed for each directive, since format_number also changes width and pad; otherwise one
        // field's layout would carry over into the next.
        st.reset();
        ++p;
        if (*p == '-') {
            st.left_adjust = true;
            ++p;
        }
        if (*p == '0') {
            st.pad = '0';
            ++p;
        }
        while (is_digit(*p)) st.width = st.width * 10 + (*p++ - '0');
        if (*p == '*') {
            // '*' takes its argument before the conversion does: "%*d" with 5 and 42 prints 42 in
            // a field of 5. A negative width does not turn on left adjustment; it just pads
            // nothing.
            st.width = low16(arg.integer('*'));
            ++p;
        }
        if (*p == '.') {
            ++p;
            st.precision_given = true;
            while (is_digit(*p)) st.precision = st.precision * 10 + (*p++ - '0');
            if (*p == '*') {
                st.precision = low16(arg.integer('*'));
                ++p;
            }
            // A zero, negative or missing precision counts as none, so "%.0s" prints the whole
            // text.
            if (st.precision <= 0) st.precision_given = false;
        }
        char conversion = *p;
        if (conversion == 'l') {
            ++p;
            // p now stands on the letter after 'l', so the loop's own step moves past both.
            conversion = static_cast<char>(fold_upper(static_cast<unsigned char>(*p)));
        }
        switch (conversion) {
            case '%': st.put('%'); break;
            case 'c': st.put(static_cast<char>(arg.integer('c') & 0xFF)); break;
            case 'd': st.format_number(low16(arg.integer('d')), 10); break;
            case 'o': st.format_number(low16(arg.integer('o')), 8); break;
            case 'x': st.format_number(low16(arg.integer('x')), 16); break;
            case 'D': st.format_number(low32(arg.integer('D')), 10); break;
            case 'O': st.format_number(low32(arg.integer('O')), 8); break;
            case 'X': st.format_number(low32(arg.integer('X')), 16); break;
            case 's': st.put_string_field(arg.text('s')); break;
            case 'b': {
                const Buffer* b = arg.buffer('b');
                st.put_string_field(b ? b->name : nullptr);
                break;
            }
            // Takes no argument; with no command running it prints "(null)".
            case 'f': st.put_string_field(current_command ? current_command->name : nullptr); break;
            case 'n':
                // Consumes an argument of its own, so "%d line%n" needs the count passed twice.
                // Any count but 1, including 0, gives the "s".
                if (low16(arg.integer('n')) != 1) st.put_string_field("s");
                break;
            case 'p': {
                char name[key_name_size];
                key_name(low16(arg.integer('p')), name);
                st.put_string_field(name);
                break;
            }
            default:
                complain("Unknown format directive: \"%%%c\"", conversion);
        }
        if (*p == '\0') break;  // a '%l' at the very end of the format
    }
}

void format_to_buffer(char* buf, int size, const char* fmt, FormatArgs args) {
    // With no room even for the NUL, buf is not touched.
    if (size <= 0) return;
    // Built aside: the target may be one of the arguments, and a complaint in
    // mid-format leaves the target as it was.
    char small[512];
    std::string large;
    char* work = small;
    if (size > static_cast<int>(sizeof small)) {
        // The heap is used only for targets above 512 bytes.
        large.resize(static_cast<std::size_t>(size));
        work = large.data();
    }
    Stream s;
    s.handle = -1;
    s.flags = stream_flag_write | stream_flag_string;
    // One byte is held back for the NUL, which is added after the copy.
    s.size = size - 1;
    s.count = size - 1;
    s.base = s.ptr = reinterpret_cast<unsigned char*>(work);
    format_to_stream(&s, fmt, args);
    // The length comes from the stream's pointer, not strlen, because "%c" of 0 can put a NUL
    // inside the text.
    std::size_t n = static_cast<std::size_t>(s.ptr - s.base);
    std::memcpy(buf, work, n);
    buf[n] = '\0';
}

const char* format_static_v(const char* fmt, FormatArgs args) {
    // Shared by all callers, so a result must be used or copied before the next call. An earlier
    // result may still be passed as an argument, as format_to_buffer works aside.
    static char static_buffer[format_static_size];
    format_to_buffer(static_buffer, format_static_size, fmt, args);
    return static_buffer;
}

void terminal_printf_v(const char* fmt, FormatArgs args) {
    // The wenx-pc path is cut at 99 characters and overwrites the last format_static result; the
    // other path does neither.
    if constexpr (pc_build)
        console_put_text(format_static_v(fmt, args));
    else
        format_to_stream(terminal_stream, fmt, args);
}

// out must hold key_name_size bytes; nothing here checks its length.
void key_name(int key, char* out) {
    if constexpr (pc_build) {
        // Looked up before the code is cut to 8 bits, so the console sees the whole key code.
        if (const char* name = console_key_name(key)) {
            std::strcpy(out, name);
            return;
        }
        if ((key & 0xFF) == 0xFF) {
            out[0] = '\0';
            return;
        }
    }
    key &= 0xFF;
    // Tested ahead of the control range, where 27 would come out as "C-[".
    if (key == 27) {
        std::strcpy(out, "ESC");
    } else if (key < 32) {
        out[0] = 'C';
        out[1] = '-';
        // Adding 64 gives the letter typed with Control: 1 becomes 'A', 0 becomes '@' and 31
        // becomes '_'.
        out[2] = static_cast<char>(key + 64);
        out[3] = '\0';
    } else if (key == 127) {
        std::strcpy(out, "^?");
    } else {
        // Codes from 128 to 255 also land here and are stored as a single raw byte.
        out[0] = static_cast<char>(key);
        out[1] = '\0';
    }
}

}  // namespace wenx
