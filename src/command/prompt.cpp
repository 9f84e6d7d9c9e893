// Questions on the message line.
#include "command/prompt.h"

#include "store/errors.h"

namespace wenx {

int abort_char = 7;
int prompt_column = 0;

void add_minibuf_history(const char*, int) {
    // The history lives in the prompt buffer, which comes with the prompt
    // reader.
}

const char* ask_v(const char* default_answer, const char*, FormatArgs) {
    // Until questions can be answered on the message line every question is
    // answered with its default.
    if (!default_answer) complain("[No default]");
    return default_answer;
}

}  // namespace wenx
