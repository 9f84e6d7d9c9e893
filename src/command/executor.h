// The record executor and the key echo.
//
// execute_command is the one place where a record that a key, an
// auto-execute entry or an abbreviation hook refers to is acted upon.  The key
// echo shows the keys of an unfinished key sequence on the message line when
// the user pauses in the middle of it.
#pragma once

#include "command/record.h"

namespace wenx {

inline constexpr int key_echo_size = 100;
// The names of the keys typed so far in the current key sequence, each
// followed by one blank.
extern char key_echo_buffer[key_echo_size];

void execute_command(const Record* record);
void reset_key_echo();
void echo_key(int key);
void show_key_echo();
// The next key; when none comes within one to two seconds, the key echo is
// shown first (and *shown set, when given).
int wait_key_with_echo(int* shown);

// The body of every minor-mode command.
void toggle_minor_mode(int bit);

}  // namespace wenx
