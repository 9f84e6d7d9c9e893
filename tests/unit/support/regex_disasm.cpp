// The disassembler of compiled pattern code for the tests.
#include "support/regex_disasm.h"

#include <cstdio>

#include "display/message.h"
#include "search/regex_compile.h"
#include "store/errors.h"

namespace wenx::test {

namespace {

// A quote or backslash is escaped everywhere because strings are shown in quotes; ] and - are
// escaped only in a class, where they would read as its end or as a range.
std::string shown_char(int c, bool in_class) {
    if (c == '"' || c == '\\') return std::string("\\") + static_cast<char>(c);
    if (in_class && (c == ']' || c == '-')) return std::string("\\") + static_cast<char>(c);
    if (c == '\t') return "\\t";
    if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    return hex;
}

std::string shown_class(const unsigned char* bitmap) {
    // One bit per character, lowest bit first: 'a' is 97, so it is bit 1 of byte 12.
    auto member = [&](int c) { return (bitmap[c >> 3] >> (c & 7)) & 1; };
    std::string out = "[";
    for (int c = 0; c < 128;) {
        if (!member(c)) {
            ++c;
            continue;
        }
        int last = c;
        while (last + 1 < 128 && member(last + 1)) ++last;
        // A difference of 2 is a run of three: a to c prints as a-c, while a and b alone print as
        // ab.
        if (last - c >= 2) {
            out += shown_char(c, true) + "-" + shown_char(last, true);
        } else {
            for (int x = c; x <= last; ++x) out += shown_char(x, true);
        }
        c = last + 1;
    }
    return out + "]";
}

// Disassembles one sequence up to its END; returns the byte after the END,
// or null when the code is not well formed.
const unsigned char* sequence(const unsigned char* p, std::string& out) {
    bool first = true;
    // The bound counts items at this nesting level, so bytes that keep decoding without an END
    // stop after 256 items and give null.
    for (int guard = 0; guard < 256; ++guard) {
        if (!first) out += ' ';
        first = false;
        int op = *p;
        switch (op) {
            case re::BEGIN_LINE:
            case re::END_LINE:
            case re::BEGIN_WORD:
            case re::END_WORD:
            case re::ANY:
            case re::ANY + 1: {
                static const char* const names[] = {"BEGIN_LINE", "END_LINE", "BEGIN_WORD",
                                                    "END_WORD"};
                // The index op / 2 - 1 maps 2, 4, 6 and 8 to 0 through 3, so the table's order
                // must follow the values of these four opcodes.
                out += op == re::ANY ? "ANY" : op == re::ANY + 1 ? "ANY*" : names[op / 2 - 1];
                ++p;
                break;
            }
            case re::OPEN:
            case re::CLOSE:
            case re::BACKREF:
            case re::BACKREF + 1: {
                out += op == re::OPEN      ? "OPEN "
                       : op == re::CLOSE   ? "CLOSE "
                       : op == re::BACKREF ? "BACKREF "
                                           : "BACKREF* ";
                out += std::to_string(p[1]);
                p += 2;
                break;
            }
            case re::STRING:
            case re::STRING_FOLD: {
                out += op == re::STRING ? "STRING " : "STRING_FOLD ";
                out += std::to_string(p[1]) + " \"";
                for (int k = 0; k < p[1]; ++k) out += shown_char(p[2 + k], false);
                out += '"';
                p += 2 + p[1];
                break;
            }
            case re::STRING + 1:
            case re::STRING_FOLD + 1:
                out += op == re::STRING + 1 ? "STRING* \"" : "STRING_FOLD* \"";
                out += shown_char(p[1], false) + "\"";
                p += 2;
                break;
            case re::CLASS:
            case re::CLASS + 1:
            case re::NOT_CLASS:
            case re::NOT_CLASS + 1: {
                static const char* const names[] = {"CLASS ", "CLASS* ", "NOT_CLASS ",
                                                    "NOT_CLASS* "};
                // Needs the four class opcodes to be consecutive, in the order of these names.
                out += names[op - re::CLASS];
                out += shown_class(p + 1);
                p += 1 + class_bitmap_size;
                break;
            }
            case re::SET: {
                int count = p[1];
                out += "SET " + std::to_string(count);
                const unsigned char* member = p + 2;
                for (int k = 0; k < count; ++k) {
                    int length = *member;
                    out += " {" + std::to_string(length) + ": ";
                    // The member's code starts after its length byte. The recursive call appends
                    // its text straight to out, and a null from it gives up the whole set.
                    const unsigned char* after = sequence(member + 1, out);
                    if (!after) return nullptr;
                    out += '}';
                    // The length counts its own byte: 5 covers itself and four bytes of code. The
                    // next member is found by the stated length, even when the END was elsewhere.
                    if (after != member + length) out += " <bad length>";
                    member += length;
                }
                p = member;
                break;
            }
            case re::END:
                out += "END";
                return p + 1;
            default:
                out += "?" + std::to_string(op);
                return nullptr;
        }
    }
    return nullptr;
}

}  // namespace

std::string disassemble(const unsigned char* const* alternatives) {
    std::string out;
    if (!alternatives[0]) return "<no code>";
    const unsigned char* expected = alternatives[0];
    for (const unsigned char* const* alt = alternatives; *alt; ++alt) {
        if (alt != alternatives) out += " | ";
        // expected is the byte after the previous END; for the first alternative it is that
        // alternative's own start, so no gap can show there.
        if (*alt != expected) out += "<gap> ";
        expected = sequence(*alt, out);
        // With no known end there is nothing to compare the next alternative with, so the listing
        // stops and keeps the text made so far.
        if (!expected) break;
    }
    return out;
}

std::vector<int> code_bytes(const unsigned char* const* alternatives) {
    std::vector<int> bytes;
    if (!alternatives[0]) return bytes;
    const unsigned char* end = alternatives[0];
    for (const unsigned char* const* alt = alternatives; *alt; ++alt) {
        std::string ignored;
        const unsigned char* after = sequence(*alt, ignored);
        if (!after) break;
        end = after;
    }
    // Copies everything up to the last END that was reached, gaps between alternatives included.
    // If the first alternative is malformed, end still equals the start and the result is empty.
    for (const unsigned char* p = alternatives[0]; p < end; ++p) bytes.push_back(*p);
    return bytes;
}

std::string compile_text(const char* pattern, int regexp, int fold) {
    int saved = case_ignore_search;
    // The fold setting reaches the compiler through this global, not as an argument, so the old
    // value is put back both after a normal return and after an Unwind.
    case_ignore_search = fold;
    std::string out;
    try {
        compile_pattern(pattern, regexp, compiled_pattern, alternatives_table);
        out = disassemble(alternatives_table);
    } catch (const Unwind&) {
        out = std::string("complaint: ") + message_buffer;
    }
    case_ignore_search = saved;
    return out;
}

std::string compile_complaint(const char* pattern, int regexp, int fold) {
    std::string out = compile_text(pattern, regexp, fold);
    const std::string prefix = "complaint: ";
    // No disassembly begins with this prefix, so it alone tells a complaint from compiled code.
    return out.compare(0, prefix.size(), prefix) == 0 ? out.substr(prefix.size()) : "";
}

}  // namespace wenx::test
