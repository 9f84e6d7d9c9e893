// The command record executor.
#include "command/record.h"

namespace wenx {

const Record* current_command = nullptr;

}  // namespace wenx
