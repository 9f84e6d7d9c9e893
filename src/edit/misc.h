// Small commands that share no data.
#pragma once

namespace wenx {

// The index of the first character of a text that is neither a blank nor a
// TAB (the text's length when there is none).
int first_non_blank_index(const char* text);

// first-non-blank: point goes to that character of the point line.
void cmd_first_non_blank();

}  // namespace wenx
