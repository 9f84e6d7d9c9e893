// Reading and writing files.
//
// A stand-in body until reading files is built: nothing is read, and a
// buffer whose file was to be read counts as read (empty).
#include "files/file_io.h"

#include "store/buffer.h"

namespace wenx {

void read_file(const char*, int insert) {
    if (!insert && current_buffer) current_buffer->not_read = 0;
}

}  // namespace wenx
