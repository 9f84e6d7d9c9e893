// The key notation: key sequences read at the keyboard as the keys themselves,
// and from init files in a text notation.
#pragma once

namespace wenx {

// The next key of a key sequence (0 to 255), or -1 at the end of an init-file
// line.  At the keyboard the cursor waits after the message line's text, and
// the key's name and a blank are appended to it.
int read_key_spec();

}  // namespace wenx
