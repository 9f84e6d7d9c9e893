// Reading and writing files: the edited text file with CR LF between lines,
// read into buffers and written from them.
#pragma once

namespace wenx {

// insert 0 fills the current buffer (which the caller has emptied) from the
// file and clears its not-yet-read flag; 1 inserts the file at point.
void read_file(const char* name, int insert);

}  // namespace wenx
