// Auto-execute: commands or keyboard macros run whenever a buffer gets a file
// name that matches a pattern.
#pragma once

namespace wenx {

// Runs the entries for a file-name change of the current buffer; either name
// may be null.
void run_auto_executes(const char* new_name, const char* old_name);

}  // namespace wenx
