// Typeout: listings shown over the screen page by page, or sent to a buffer.
#pragma once

namespace wenx {

// Set while a typeout is on the screen.
extern int in_typeout;

}  // namespace wenx
