// The command table in its fixed order, the four keymaps and prefix dispatch.
#include "command/command_table.h"

#include <cstring>

#include "command/buffer_commands.h"
#include "command/command_name.h"
#include "command/command_procs.h"
#include "command/executor.h"
#include "command/init_file.h"
#include "command/prompt.h"
#include "command/variables.h"
#include "display/message.h"
#include "display/paging.h"
#include "display/window_commands.h"
#include "edit/mark_commands.h"
#include "edit/misc.h"

namespace wenx {

// Ties command names to the procedures that run them and carries a key sequence from one keymap to
// the next. Lookups by name or by procedure scan the table from the top until a null name, so the
// closing row must stay last. A keymap slot points to a record, null meaning unbound. When the
// record run is one of the prefix commands, its procedure reads another key and looks it up in its
// own keymap, so a longer sequence is a chain of nested calls. The same procedures serve as
// identities: comparing a record's procedure with them tells which keymap lies behind a key.
const CommandEntry command_table[command_count + 1] = {
    {{0x0001, "add-lisp-special"}, cmd_add_lisp_special},
#if !WENX_PC
    {{0x0001, "ansi-codes"}, cmd_ansi_codes},
#endif
    {{0x0001, "append-region"}, cmd_append_region},
    {{0x0001, "apropos"}, cmd_apropos},
    {{0x0001, "auto-execute-command"}, cmd_auto_execute_command},
    {{0x0001, "auto-execute-macro"}, cmd_auto_execute_macro},
    {{0x0411, "auto-fill-mode"}, nullptr},
    {{0x0111, "auto-indent-mode"}, nullptr},
    {{0x0001, "backward-character"}, cmd_backward_character},
    {{0x0001, "backward-list"}, cmd_backward_list},
    {{0x0001, "backward-paragraph"}, cmd_backward_paragraph},
    {{0x0001, "backward-s-expression"}, cmd_backward_s_expression},
    {{0x0001, "backward-sentence"}, cmd_backward_sentence},
    {{0x0001, "backward-up-list"}, cmd_backward_up_list},
    {{0x0001, "backward-word"}, cmd_backward_word},
    {{0x0001, "begin-kbd-macro"}, cmd_begin_kbd_macro},
    {{0x0001, "beginning-of-file"}, cmd_beginning_of_file},
    {{0x0001, "beginning-of-line"}, cmd_beginning_of_line},
    {{0x0001, "beginning-of-window"}, cmd_beginning_of_window},
    {{0x0001, "bind-to-key"}, cmd_bind_to_key},
    {{0x0001, "bind-macro-to-key"}, cmd_bind_macro_to_key},
    {{0x0001, "bind-macro-to-word-abbrev"}, cmd_bind_macro_to_word_abbrev},
    {{0x0001, "buffer-position"}, cmd_buffer_position},
    {{0x0209, "c-mode"}, nullptr},
    {{0x0001, "case-character-capitalize"}, cmd_case_character_capitalize},
    {{0x0001, "case-region-lower"}, cmd_case_region_lower},
    {{0x0001, "case-region-upper"}, cmd_case_region_upper},
    {{0x0001, "case-word-capitalize"}, cmd_case_word_capitalize},
    {{0x0001, "case-word-lower"}, cmd_case_word_lower},
    {{0x0001, "case-word-upper"}, cmd_case_word_upper},
    {{0x0001, "character-to-octal-insert"}, cmd_character_to_octal_insert},
    {{0x0001, "cd"}, cmd_cd},
    {{0x0001, "clear-and-redraw"}, cmd_clear_and_redraw},
    {{0x0001, "compile-it"}, cmd_compile_it},
    {{0x0001, "copy-region"}, cmd_copy_region},
    {{0x0001, "current-error"}, cmd_current_error},
    {{0x0001, "date"}, cmd_date},
    {{0x0001, "define-global-word-abbrev"}, cmd_define_global_word_abbrev},
    {{0x0001, "define-mode-word-abbrev"}, cmd_define_mode_word_abbrev},
    {{0x0001, "define-macro"}, cmd_define_macro},
    {{0x0001, "delete-blank-lines"}, cmd_delete_blank_lines},
    {{0x0001, "delete-buffer"}, cmd_delete_buffer},
    {{0x0001, "delete-macro"}, cmd_delete_macro},
    {{0x0001, "delete-next-character"}, cmd_delete_next_character},
    {{0x0001, "delete-other-windows"}, cmd_delete_other_windows},
    {{0x0001, "delete-previous-character"}, cmd_delete_previous_character},
    {{0x0001, "delete-white-space"}, cmd_delete_white_space},
    {{0x0001, "delete-current-window"}, cmd_delete_current_window},
    {{0x0001, "describe-bindings"}, cmd_describe_bindings},
    {{0x0001, "describe-command"}, cmd_describe_command},
    {{0x0001, "describe-key"}, cmd_describe_key},
    {{0x0001, "describe-variable"}, cmd_describe_command},
    {{0x0001, "digit"}, cmd_digit},
    {{0x0001, "digit-1"}, cmd_digit_1},
    {{0x0001, "digit-2"}, cmd_digit_2},
    {{0x0001, "digit-3"}, cmd_digit_3},
    {{0x0001, "digit-4"}, cmd_digit_4},
    {{0x0001, "digit-5"}, cmd_digit_5},
    {{0x0001, "digit-6"}, cmd_digit_6},
    {{0x0001, "digit-7"}, cmd_digit_7},
    {{0x0001, "digit-8"}, cmd_digit_8},
    {{0x0001, "digit-9"}, cmd_digit_9},
    {{0x0001, "digit-0"}, cmd_digit_0},
    {{0x0001, "dirs"}, cmd_dirs},
    {{0x0001, "down-list"}, cmd_down_list},
    {{0x0001, "edit-word-abbrevs"}, cmd_edit_word_abbrevs},
    {{0x0001, "end-kbd-macro"}, cmd_end_kbd_macro},
    {{0x0001, "end-of-file"}, cmd_end_of_file},
    {{0x0001, "end-of-line"}, cmd_end_of_line},
    {{0x0001, "end-of-window"}, cmd_end_of_window},
    {{0x0001, "erase-buffer"}, cmd_erase_buffer},
    {{0x0001, "exchange-point-and-mark"}, cmd_exchange_point_and_mark},
    {{0x0001, "execute-named-command"}, cmd_execute_named_command},
    {{0x0001, "execute-kbd-macro"}, cmd_execute_kbd_macro},
    {{0x0001, "execute-macro"}, cmd_execute_macro},
    {{0x0001, "exit-wenx"}, cmd_exit_wenx},
    {{0x0001, "fill-comment"}, cmd_fill_comment},
    {{0x0001, "fill-paragraph"}, cmd_fill_paragraph},
    {{0x0001, "fill-region"}, cmd_fill_region},
    {{0x0001, "filter-region"}, cmd_filter_region},
    {{0x0001, "find-file"}, cmd_find_file},
    {{0x0001, "find-tag"}, cmd_find_tag},
    {{0x0001, "find-tag-at-point"}, cmd_find_tag_at_point},
    {{0x0001, "first-non-blank"}, cmd_first_non_blank},
    {{0x0001, "forward-character"}, cmd_forward_character},
    {{0x0001, "forward-list"}, cmd_forward_list},
    {{0x0001, "forward-paragraph"}, cmd_forward_paragraph},
    {{0x0001, "forward-s-expression"}, cmd_forward_s_expression},
    {{0x0001, "forward-sentence"}, cmd_forward_sentence},
    {{0x0001, "forward-word"}, cmd_forward_word},
    {{0x0009, "fundamental-mode"}, nullptr},
    {{0x0001, "gather-numeric-argument"}, cmd_gather_numeric_argument},
    {{0x0001, "grind-s-expr"}, cmd_grind_s_expr},
    {{0x0001, "goto-line"}, cmd_goto_line},
    {{0x0001, "goto-window-with-buffer"}, cmd_goto_window_with_buffer},
    {{0x0001, "grow-window"}, cmd_grow_window},
    {{0x0001, "handle-tab"}, cmd_handle_tab},
    {{0x0001, "i-search-forward"}, cmd_i_search_forward},
    {{0x0001, "i-search-reverse"}, cmd_i_search_reverse},
    {{0x0001, "insert-file"}, cmd_insert_file},
    {{0x0001, "kill-next-word"}, cmd_kill_next_word},
    {{0x0001, "kill-previous-word"}, cmd_kill_previous_word},
    {{0x0001, "kill-region"}, cmd_kill_region},
    {{0x0001, "kill-s-expression"}, cmd_kill_s_expression},
    {{0x0001, "kill-some-buffers"}, cmd_kill_some_buffers},
    {{0x0001, "kill-to-beginning-of-sentence"}, cmd_kill_to_beginning_of_sentence},
    {{0x0001, "kill-to-end-of-line"}, cmd_kill_to_end_of_line},
    {{0x0001, "kill-to-end-of-sentence"}, cmd_kill_to_end_of_sentence},
    {{0x0001, "left-margin-here"}, cmd_left_margin_here},
    {{0x0309, "lisp-mode"}, nullptr},
    {{0x0001, "list-buffers"}, cmd_list_buffers},
    {{0x0001, "make-buffer-unmodified"}, cmd_make_buffer_unmodified},
    {{0x0001, "make-macro-interactive"}, cmd_make_macro_interactive},
    {{0x0001, "name-kbd-macro"}, cmd_name_kbd_macro},
    {{0x0001, "newline"}, cmd_newline},
    {{0x0001, "newline-and-backup"}, cmd_newline_and_backup},
    {{0x0001, "newline-and-indent"}, cmd_newline_and_indent},
    {{0x0001, "next-error"}, cmd_next_error},
    {{0x0001, "next-line"}, cmd_next_line},
    {{0x0001, "next-page"}, cmd_next_page},
    {{0x0001, "next-window"}, cmd_next_window},
    {{0x0001, "number-lines-in-window"}, cmd_number_lines_in_window},
    {{0x0811, "over-write-mode"}, nullptr},
    {{0x0001, "page-next-window"}, cmd_page_next_window},
    {{0x0001, "paren-flash"}, cmd_paren_flash},
    {{0x0001, "parse-errors"}, cmd_parse_errors},
    {{0x0001, "pause-wenx"}, cmd_pause_wenx},
    {{0x0001, "pop-mark"}, cmd_pop_mark},
    {{0x0001, "popd"}, cmd_popd},
    {{0x0001, "prefix-1"}, cmd_prefix_1},
    {{0x0001, "prefix-2"}, cmd_prefix_2},
    {{0x0001, "prefix-3"}, cmd_prefix_3},
    {{0x0001, "previous-error"}, cmd_previous_error},
    {{0x0001, "previous-line"}, cmd_previous_line},
    {{0x0001, "previous-page"}, cmd_previous_page},
    {{0x0001, "previous-window"}, cmd_previous_window},
    {{0x0001, "print"}, cmd_print},
    {{0x0001, "push-shell"}, cmd_pause_wenx},
    {{0x0001, "pushd"}, cmd_pushd},
    {{0x0001, "pwd"}, cmd_pwd},
    {{0x0001, "query-replace-string"}, cmd_query_replace_string},
    {{0x0001, "quoted-insert"}, cmd_quoted_insert},
    {{0x0001, "read-word-abbrev-file"}, cmd_read_word_abbrev_file},
    {{0x0001, "redraw-display"}, cmd_redraw_display},
    {{0x0001, "recursive-edit"}, cmd_recursive_edit},
    {{0x0001, "rename-buffer"}, cmd_rename_buffer},
    {{0x0001, "replace-in-region"}, cmd_replace_in_region},
    {{0x0001, "replace-string"}, cmd_replace_string},
    {{0x0001, "right-margin-here"}, cmd_right_margin_here},
    {{0x0001, "save-file"}, cmd_save_file},
    {{0x0001, "scroll-down"}, cmd_scroll_down},
    {{0x0001, "scroll-left"}, cmd_scroll_left},
    {{0x0001, "scroll-next-page"}, cmd_scroll_next_page},
    {{0x0001, "scroll-previous-page"}, cmd_scroll_previous_page},
    {{0x0001, "scroll-right"}, cmd_scroll_right},
    {{0x0001, "scroll-up"}, cmd_scroll_up},
    {{0x0001, "search-forward"}, cmd_search_forward},
    {{0x0001, "search-forward-nd"}, cmd_search_forward_nd},
    {{0x0001, "search-reverse"}, cmd_search_reverse},
    {{0x0001, "search-reverse-nd"}, cmd_search_reverse_nd},
    {{0x0001, "select-buffer"}, cmd_select_buffer},
    {{0x0001, "select-buffer-1"}, cmd_select_buffer_1},
    {{0x0001, "select-buffer-2"}, cmd_select_buffer_2},
    {{0x0001, "select-buffer-3"}, cmd_select_buffer_3},
    {{0x0001, "select-buffer-4"}, cmd_select_buffer_4},
    {{0x0001, "select-buffer-5"}, cmd_select_buffer_5},
    {{0x0001, "select-buffer-6"}, cmd_select_buffer_6},
    {{0x0001, "select-buffer-7"}, cmd_select_buffer_7},
    {{0x0001, "select-buffer-8"}, cmd_select_buffer_8},
    {{0x0001, "select-buffer-9"}, cmd_select_buffer_9},
    {{0x0001, "select-buffer-10"}, cmd_select_buffer_10},
    {{0x0001, "self-insert"}, cmd_self_insert},
    {{0x0001, "set"}, cmd_set},
    {{0x0001, "set-mark"}, cmd_set_mark},
    {{0x0001, "shell-command"}, cmd_shell_command},
    {{0x0001, "shell-command-no-buffer"}, cmd_shell_command_no_buffer},
    {{0x0001, "shell-command-to-buffer"}, cmd_shell_command_to_buffer},
    {{0x0001, "shell-command-with-typeout"}, cmd_shell_command_with_typeout},
    {{0x0211, "show-match-mode"}, nullptr},
    {{0x0001, "shrink-window"}, cmd_shrink_window},
    {{0x0001, "source"}, cmd_source},
    {{0x0001, "split-current-window"}, cmd_split_current_window},
    {{0x0001, "start-remembering"}, cmd_begin_kbd_macro},
    {{0x0001, "stop-remembering"}, cmd_end_kbd_macro},
    {{0x0001, "string-length"}, cmd_string_length},
    {{0x0109, "text-mode"}, nullptr},
    {{0x0001, "transpose-characters"}, cmd_transpose_characters},
    {{0x0001, "transpose-lines"}, cmd_transpose_lines},
    {{0x0001, "unbind-key"}, cmd_unbind_key},
    {{0x0001, "version"}, cmd_version},
    {{0x0001, "visible-spaces-in-window"}, cmd_visible_spaces_in_window},
    {{0x0001, "visit-file"}, cmd_visit_file},
    {{0x0001, "window-find"}, cmd_window_find},
    {{0x1011, "word-abbrev-mode"}, nullptr},
    {{0x0001, "write-word-abbrev-file"}, cmd_write_word_abbrev_file},
    {{0x0001, "write-file"}, cmd_write_file},
    {{0x0001, "write-macros-to-file"}, cmd_write_macros_to_file},
    {{0x0001, "write-modified-files"}, cmd_write_modified_files},
    {{0x0001, "write-region"}, cmd_write_region},
    {{0x0001, "yank"}, cmd_yank},
    {{0x0001, "yank-pop"}, cmd_yank_pop},
    {{0, nullptr}, nullptr},
};

// The braces leave every slot null, so a key runs nothing until something is bound to it. This is
// the only one of the four maps that no prefix command leads to.
Keymap main_keymap{};
// Reached through cmd_prefix_1, both when a key is dispatched and when prefix_keymap_of follows a
// binding; the two must name the same map, or a key would be bound in one and looked up in
// another. The same holds for the next two maps and their commands.
Keymap prefix1_keymap{};
Keymap prefix2_keymap{};
Keymap prefix3_keymap{};

// Matches the whole name with case counting, so neither a prefix nor "Yank" finds "yank". The name
// must not be null, as its first character is read at once; an empty one matches no row, because
// every name in the table has at least one character.
const CommandEntry* find_command_by_name(const char* name) {
    // The start-up bindings look up some 250 names: the first letter spares
    // most of the comparisons.
    for (const CommandEntry* c = command_table; c->name; ++c)
        if (c->name[0] == name[0] && std::strcmp(c->name, name) == 0) return c;
    // An unknown name is reported only by the null result, with no message or unwinding, so the
    // caller decides whether it is an error.
    return nullptr;
}

// Gives the first row that has the procedure, which matters where two names share one:
// cmd_pause_wenx yields "pause-wenx" and never "push-shell", and cmd_begin_kbd_macro yields
// "begin-kbd-macro" and not "start-remembering". Moving such rows changes the name that is found.
const CommandEntry* find_command_by_proc(CommandProc procedure) {
    // The loop ends on the null name and not on a null procedure, since the mode rows have no
    // procedure and stand in the middle of the table. For the same reason a null argument does not
    // fail: it finds the first mode row, "auto-fill-mode".
    for (const CommandEntry* c = command_table; c->name; ++c)
        if (c->procedure == procedure) return c;
    return nullptr;
}

// Tells whether a binding continues a key sequence: the result is the keymap in which the next key
// is to be looked up, or null when the sequence ends at this record. It only compares and runs
// nothing, so it suits code that walks bindings without executing them.
Keymap* prefix_keymap_of(const Record* record) {
    // Null is accepted so that the content of an unbound slot can be passed as it is. The kind has
    // to be tested before the cast below: a slot may also hold a macro, which is a Record but not
    // a CommandEntry, and reading a procedure from it would be undefined.
    if (!record || (record->type & record_kind_mask) != record_command) return nullptr;
    CommandProc p = static_cast<const CommandEntry*>(record)->procedure;
    // A further prefix command needs its own comparison here besides its table row, keymap and
    // procedure. Without it the command would still dispatch keys, but this function would take it
    // for an ordinary command that ends the sequence.
    if (p == cmd_prefix_1) return &prefix1_keymap;
    if (p == cmd_prefix_2) return &prefix2_keymap;
    if (p == cmd_prefix_3) return &prefix3_keymap;
    return nullptr;
}

// Reads the key after a prefix key and runs what the given map holds for it. An aborted or unbound
// key rings the bell and returns normally instead of unwinding with complain, so the command loop
// carries on without its recovery, which would also cancel macros.
void dispatch_prefix_key(Keymap& keymap) {
    int shown = 0;
    int key = wait_key_with_echo(&shown);
    // This test must come before the lookup, because a negative value is no key and must not be
    // turned into a slot index.
    if (key < 0) return;  // the end of an init-file line: nothing to run
    // The abort character is checked ahead of the keymap, so a record stored under it in a prefix
    // map is never run from here.
    if (key == abort_char) {
        set_message("[Aborted]");
        request_bell();
        return;
    }
    // The message line is touched only if the wait reported through shown that the echo had
    // appeared; a sequence typed without that leaves the line to the command.
    if (shown) set_message(key_echo_buffer);
    const Record* binding = keymap[char_table_index(key)];
    if (!binding) {
        // The format puts nothing between the echoed keys and the word, so any space between them
        // has to come from key_echo_buffer itself.
        message("[%sunbound]", key_echo_buffer);
        request_bell();
        return;
    }
    // The record may be another prefix command. If the slot in prefix1_keymap holds "prefix-2",
    // its procedure calls dispatch_prefix_key again with prefix2_keymap, one call deeper for each
    // prefix key.
    execute_command(binding);
}

// The wrappers exist because a table row holds a procedure without arguments: each one fixes the
// map to search. Their addresses must stay distinct, as prefix_keymap_of recognises the prefix
// commands by them.
void cmd_prefix_1() { dispatch_prefix_key(prefix1_keymap); }
void cmd_prefix_2() { dispatch_prefix_key(prefix2_keymap); }
void cmd_prefix_3() { dispatch_prefix_key(prefix3_keymap); }

}  // namespace wenx
