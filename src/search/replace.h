// Replace and query replace.
#pragma once

namespace wenx {

inline constexpr int replacement_string_size = 128;

// The current replacement text, at most 127 characters.
extern char replacement_string[replacement_string_size];

}  // namespace wenx
