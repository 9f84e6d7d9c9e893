// The command loop and error recovery.
//
// The loop reads one key at a time and dispatches it until the user leaves
// the level; it is also the catcher to which failed commands unwind.  Its
// recovery repairs what a failed command left half done: streams closed,
// macros stopped, prompt and typeout abandoned, and after an error (code 1)
// the point line's unstored edits thrown away.
#pragma once

namespace wenx {

struct Buffer;
struct Line;

// The kinds of commands, through which consecutive commands cooperate.
enum CommandKind : int {
    command_plain = 0,
    command_argument = 1,  // the numeric argument survives to the next command
    command_line_move = 2, // the next line move keeps the goal column
    command_kill = 3,      // the next kill appends to the same kill-ring entry
    command_yank = 4,      // yank-pop may follow
};

extern int this_command;
extern int last_command;
// Active recursive-edit levels; 0 at the top level.
extern int recursion_depth;

void command_loop(int nested);
// What comes between two commands, in the loop, in a prompt and between the
// lines of an init file: unless the last command was an argument command,
// the numeric argument is cleared, last_command takes this_command and the
// key echo starts afresh.
void begin_next_command();
// Gives the working line back its stored text, throwing away unstored edits,
// with the point clamped to it; when the store cannot give the line back the
// working line is kept.
void reload_point_line();

// recursive-edit with its return place at (line, char_index) of the current
// buffer instead of the point: the point stays where it is for the edit, and
// goes to that place (moved by the edits around it, a floating mark) when the
// level ends, unless a numeric argument is in force then.
void recursive_edit_returning_to(Line* line, int char_index);

}  // namespace wenx
