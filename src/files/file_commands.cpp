// The file commands: save-file, write-file, write-region, append-region,
// visit-file and insert-file.  They ask for names and answers and leave the
// reading and writing to file_io.h.
//
// A question may run commands, which may kill the buffer being worked on:
// the commands hold their buffer over their questions and, once it has gone,
// refuse to go on rather than write, empty or fill another buffer in its
// place.
#include <cstring>

#include "command/command_procs.h"
#include "command/file_prompt.h"
#include "command/init_file.h"
#include "command/prompt.h"
#include "display/message.h"
#include "edit/char_class.h"
#include "files/buffer_files.h"
#include "files/file_io.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/point.h"
#include "store/text.h"

namespace wenx {

void cmd_save_file() {
    Buffer* b = current_buffer;
    if (!b->modified) {
        set_message("No changes need to be written.");
        return;
    }
    if (!b->file_name) {
        cmd_write_file();
        return;
    }
    char name[path_storage_size];
    copy_file_name(name, b->file_name);
    confirm_file_overwrite(name);
    write_buffer_file(name, 0);
    mark_unmodified();
}

void cmd_write_file() {
    // The questions run commands, which may kill the buffer: it is held, and
    // refused once it has gone rather than another buffer written or named.
    HeldBuffer written(current_buffer);
    char name[path_storage_size];
    ask_file_name(nullptr, current_buffer->file_name, name);
    Buffer* b = written.live();
    bool renamed = !same_file_name(name, b->file_name);
    if (!allow_bad_filenames && renamed) {
        // Only the name being made: the directories above it exist already,
        // and their names may hold blanks.
        for (const char* p = base_name(name); *p; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c < 32 || c == 127 || std::strchr(bad_filename_chars, c))
                complain("'%p': bad character in filename.", static_cast<int>(c));
        }
    }
    confirm_file_overwrite(name);
    b = written.live();
    // The buffer was read from another file: what it lacks of that one is not
    // lost by writing this one.
    if (renamed) b->not_read_whole = 0;
    b->type = buffer_file;
    set_buffer_file_name(b, name);
    write_buffer_file(b->file_name, 0);
    mark_unmodified();
}

void cmd_write_region() {
    write_region_to_file(0);
}

void cmd_append_region() {
    write_region_to_file(1);
}

void cmd_visit_file() {
    // The questions and the save run commands, which may kill the buffer: it
    // is held, and refused once it has gone rather than another buffer
    // emptied and marked unmodified in its place.
    HeldBuffer visiting(current_buffer);
    char name[path_storage_size];
    ask_file_name(nullptr, current_buffer->file_name, name);
    Buffer* b = visiting.live();
    if (b->modified) {
        request_bell();
        for (;;) {
            const char* answer =
                ask("", "Shall I make your changes to \"%s\" permanent? ", b->name);
            b = visiting.live();
            int c = fold_upper(static_cast<unsigned char>(answer[0]));
            if (c == 'Y') {
                cmd_save_file();
                b = visiting.live();
                break;
            }
            if (c == 'N') break;
            // An init-file line gives no further answer.
            if (init_file_depth && !answer[0]) complain();
        }
    }
    int keep_line = find_buffer_by_file(name) == b ? current_line_number() - 1 : 0;
    mark_unmodified();
    clear_buffer_text(b);
    set_buffer_file_name(b, name);
    read_file(b->file_name, 0);
    set_point(next_line(b->first_line, keep_line), 0);
}

void cmd_insert_file() {
    // The question runs commands, which may kill the buffer: the file never
    // goes into the buffer shown in its place.
    HeldBuffer inserting(current_buffer);
    char name[path_storage_size];
    ask_file_name(nullptr, current_buffer->file_name, name);
    inserting.live();
    read_file(name, 1);
}

}  // namespace wenx
