// Insertion: lines, line breaks and characters put into the current buffer.
#pragma once

namespace wenx {

struct Buffer;
struct Line;

// Takes a new line from the pool and links it after `after`, or as the
// buffer's first line when after is null.  With no successor it becomes the
// buffer's last line; when the buffer has no point line yet it becomes the
// point line.  Its text address is left 0 for the caller to set.  A null
// buffer is allowed only with a non-null after: the record is then only
// linked (detached line lists).  "[Out of lines] " when no record can be had.
Line* insert_line_after(Buffer* buffer, Line* after);

}  // namespace wenx
