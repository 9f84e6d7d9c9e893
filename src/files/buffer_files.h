// Buffers as the user reaches them: by the name or number typed, by the file
// they visit, made when missing, and switched to.  Here the buffer list of the
// store meets what lies above it: naming a buffer's file runs the
// auto-execute entries, a file name is expanded as the user's directory
// stack has it, a buffer is shown in a window, and switching to a buffer
// whose file has not been read reads it.
//
// Every routine here may run commands (the entries, a read), and any of them
// may kill the buffer at hand; each says what becomes of it then.
#pragma once

namespace wenx {

struct Buffer;
struct Window;
class HeldBuffer;

// Lower-cases the name in place and expands it; null for no file.  Runs the
// auto-execute entries with the buffer current and zeroes the file stamp,
// then makes the buffer that was current current again (the current window's
// buffer when the entries killed it).  The entries run commands, which may
// kill the buffer named: that is "[No such buffer]", so that no caller goes
// on with it.
void set_buffer_file_name(Buffer* buffer, char* name);
// Names the buffer after its file's base name, then "name.1", "name.2", ...
// until no buffer has the name; "[No file name]" when it has no file.
void set_buffer_name_from_file(Buffer* buffer);

// The first buffer with exactly that name; else, for a whole decimal number
// n, the n-th buffer (1 or less: the first); else null.  The number is read
// as the variables read numbers, digits by the class table.
Buffer* find_buffer_by_name(const char* name);

// Lower-cases the name in place (the caller sees it) and looks for a buffer
// visiting its expansion.
Buffer* find_buffer_by_file(char* name);
// The buffer visiting the file, made (not read yet) when missing; read now 1
// reads it at once.  Shown in the window when one is given and the naming of
// a new buffer has not deleted it.  A made buffer reads its file when it
// first becomes current, however its making ends; one that the naming's
// entries kill is "[No such buffer]".
Buffer* find_file_buffer(Window* window, char* file_name, int read_now);
// The buffer of that name (or number), made when missing as
// create_named_buffer makes it; the window as for find_file_buffer.
Buffer* find_or_create_buffer(Window* window, const char* name);
// A new buffer of that name, without a file (the auto-execute entries run as
// for a file name that goes), whatever buffers exist; "[No such buffer]" when
// the entries kill it.
Buffer* create_named_buffer(const char* name);
// Makes the buffer current: stores the working line, loads the buffer's point
// line, and reads its file when it has not been read.  A buffer not on the
// list is the complaint "Internal error: (0x%x) is not a valid buffer pointer!".
void switch_to_buffer(Buffer* buffer);

// The file name as shown to the user, or "[No file]".
const char* buffer_file_display_name(const Buffer* buffer);

// The buffer to come back to: the held one, or once it has been killed the
// current window's buffer, as a prompt does when its asking buffer goes.
Buffer* buffer_to_come_back_to(const HeldBuffer& held);
// Makes buffer_to_come_back_to current.
void switch_back(const HeldBuffer& held);

}  // namespace wenx
