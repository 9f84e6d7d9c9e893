// The key notation: key sequences read at the keyboard as the keys
// themselves, and from init files in a text notation of one key per item:
// '^' and a letter (either case) or one of @ [ \ ] ^ _ is that code & 0x1F,
// '^?' is DEL, '\' and any character is that character, every other
// character is itself, and the line's end ends the sequence.  There are no
// key names and no separators: every character counts, blanks included.
#pragma once

namespace wenx {

// The key that '^' followed by c stands for (127 for '?', c & 0x1F for a
// letter or one of @ [ \ ] ^ _), or -1 when c has no control form.  Letters
// are those of the character classes; in wenx-fw and wenx-dos a code of 128
// or above is not a letter.
int control_key_for(int c);

// The next key of a key sequence (0 to 255), or -1 at the end of an init-file
// line.  At the keyboard the key is taken as typed (the abort key too), the
// cursor waits after the message line's text, and the key's name and a blank
// are appended to it.  From an init file the notation above is read; a '\'
// at the line's end is the complaint "[Premature end of line]", a '^' before
// anything without a control form "[Unknown control character]".
int read_key_spec();

}  // namespace wenx
