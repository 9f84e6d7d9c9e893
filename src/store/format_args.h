// The typed arguments of a format: what error, complain and every other
// formatting routine take.  A leaf: it needs nothing of the editor, so that
// the error entry points can be declared by the store without the formatter
// (display/format.h says which directive takes which kind).
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <span>
#include <string>

namespace wenx {

struct Buffer;

class FormatArg {
public:
    enum class Kind : unsigned char { integer, text, buffer };

    template <std::integral T>
    constexpr FormatArg(T v) : kind_(Kind::integer), integer_(static_cast<long long>(v)) {}
    constexpr FormatArg(const char* s) : kind_(Kind::text), text_(s) {}
    FormatArg(const unsigned char* s)
        : kind_(Kind::text), text_(reinterpret_cast<const char*>(s)) {}
    FormatArg(const std::string& s) : kind_(Kind::text), text_(s.c_str()) {}
    constexpr FormatArg(std::nullptr_t) : kind_(Kind::text), text_(nullptr) {}
    constexpr FormatArg(const Buffer* b) : kind_(Kind::buffer), buffer_(b) {}

    Kind kind() const { return kind_; }
    long long integer() const { return integer_; }
    const char* text() const { return text_; }
    const Buffer* buffer() const { return buffer_; }

private:
    Kind kind_;
    union {
        long long integer_;
        const char* text_;
        const Buffer* buffer_;
    };
};

using FormatArgs = std::span<const FormatArg>;

template <class... A>
std::array<FormatArg, sizeof...(A)> format_args(const A&... a) {
    return {FormatArg(a)...};
}

}  // namespace wenx
