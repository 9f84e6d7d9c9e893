// Buffers and the buffer list.
#include "store/buffer.h"

namespace wenx {

Buffer* buffer_list = nullptr;
Buffer* current_buffer = nullptr;
Buffer* previous_buffer = nullptr;
char default_buffer_name[] = "Sans un nom!";

}  // namespace wenx
