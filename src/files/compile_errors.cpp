// The compile-error list.  Entries are allocated one at a time and freed
// together; nothing but this file links or frees them.
#include "files/compile_errors.h"

#include "store/util.h"

namespace wenx {

ErrorEntry* error_list_head = nullptr;
ErrorEntry* current_error = nullptr;
Buffer* error_buffer = nullptr;
char error_format_string[error_format_string_size] =
    "^\\{\",\\}\\([^:\"( \t]*\\)\\{\"\\, line ,:,(\\} *\\([0-9][0-9]*\\)[:)]\\|::  "
    "*\\([^(]*\\)(\\([0-9]*\\))$\\|( \\([^(]*\\)(\\([0-9]*\\)) ),";
int error_window_size = 20;

void free_error_list() {
    for (ErrorEntry* e = error_list_head; e;) {
        ErrorEntry* next = e->next;
        e->~ErrorEntry();
        checked_free(e);
        e = next;
    }
    error_list_head = nullptr;
    current_error = nullptr;
}

}  // namespace wenx
