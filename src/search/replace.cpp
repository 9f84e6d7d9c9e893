// Replace and query replace.
#include "search/replace.h"

namespace wenx {

char replacement_string[replacement_string_size] = {};

}  // namespace wenx
