// Windows and the window ring: creation, splitting, deletion, resizing,
// selection and positioning of windows.  See window.h for the invariants this
// file keeps.
#include "display/window.h"

namespace wenx {

Window* first_window = nullptr;
Window* current_window = nullptr;
int window_rows = 0;

}  // namespace wenx
