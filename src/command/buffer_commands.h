// The buffer commands: choosing a buffer by name or number, visiting a file,
// renaming, emptying and killing buffers, and the buffer list.
#pragma once

namespace wenx {

struct Buffer;

// Asks for a buffer name with completion over the buffers' names; a name of
// no buffer may be typed.  An empty answer gives the default buffer's name;
// without a default (or once the default has been killed by a command run
// while the answer was typed), and at the end of input, the bell only.  The
// text stays valid until the next call.
const char* ask_buffer_name(Buffer* default_buffer);
// The buffer named (or numbered) by the answer, the current buffer as
// default; "[No such buffer]" for none; a modified buffer is confirmed.
Buffer* ask_existing_buffer();
// out receives the names of the named buffers in list order, then null; it
// needs room for every buffer and the null.
void collect_buffer_names(const char** out);
// The number of buffers on the list.
int buffer_count();
void select_buffer_number(int n);
// The buffer's line count as "%d" into out (at least 12 bytes).
char* buffer_line_count_text(const Buffer* buffer, char* out);

void cmd_select_buffer();
void cmd_select_buffer_1();
void cmd_select_buffer_2();
void cmd_select_buffer_3();
void cmd_select_buffer_4();
void cmd_select_buffer_5();
void cmd_select_buffer_6();
void cmd_select_buffer_7();
void cmd_select_buffer_8();
void cmd_select_buffer_9();
void cmd_select_buffer_10();
void cmd_find_file();
void cmd_rename_buffer();
void cmd_erase_buffer();
void cmd_delete_buffer();
void cmd_kill_some_buffers();
void cmd_list_buffers();

// n as "%d" in a static text that the next call overwrites: the buffer
// list's number column.
const char* number_text(int n);

}  // namespace wenx
