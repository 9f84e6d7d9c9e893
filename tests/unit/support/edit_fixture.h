// A fixture for the editing commands: the whole editor on the scripted
// console (as start-up sets it up), the current buffer's text given and read
// back in a notation that shows the point, commands run with the command
// loop's bookkeeping of command kinds and arguments, and the store checked
// after every test with the kill ring's lists counted as held.
//
// Text notation: the lines joined by '\n', the point shown by '|'.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "command/command_loop.h"
#include "command/key_reader.h"
#include "command/numeric_arg.h"
#include "display/message.h"
#include "edit/insert.h"
#include "edit/kill_ring.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/line_pool.h"
#include "store/marks.h"
#include "store/point.h"
#include "support/editor_session.h"
#include "support/scripted_console.h"
#include "support/store_check.h"

namespace wenx::test {

class EditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clear_kill_ring();
        start_editor();
        // A Scratch buffer: leaving the editor asks nothing about it.
        current_buffer->type = buffer_scratch;
    }
    void TearDown() override {
        EXPECT_STORE_SOUND();
        clear_kill_ring();
        console().reset();
        reset_store();
    }

    static void clear_kill_ring() {
        for (Line*& slot : kill_ring) {
            free_lines(slot);
            slot = nullptr;
        }
        kill_ring_index = 0;
    }

    // Makes the current buffer hold the text, the point where '|' stands (at
    // the start when there is none).
    static void set_text(const std::string& text) {
        Buffer* b = current_buffer;
        clear_buffer_text(b);
        std::vector<std::string> lines(1);
        int point_line = 0;
        int point_index = 0;
        for (char c : text) {
            if (c == '\n') {
                lines.emplace_back();
            } else if (c == '|') {
                point_line = static_cast<int>(lines.size()) - 1;
                point_index = static_cast<int>(lines.back().size());
            } else {
                lines.back() += c;
            }
        }
        Line* line = b->first_line;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) line = insert_line_after(b, line);
            line->address = put_line(lines[i].c_str());
        }
        get_line(b->line->address, line_buffer);
        line_buffer_changed = 0;
        set_point(nth_line(b, point_line), point_index);
        b->modified = 0;
    }

    // The current buffer's text with the point shown.
    static std::string text() {
        std::string out;
        const Buffer* b = current_buffer;
        std::vector<std::string> lines = buffer_texts(b);
        int n = 0;
        for (const Line* l = b->first_line; l; l = l->next, ++n) {
            if (n > 0) out += '\n';
            std::string s = lines[static_cast<std::size_t>(n)];
            if (l == b->line) s.insert(static_cast<std::size_t>(b->char_index), "|");
            out += s;
        }
        return out;
    }

    static Line* line(int n) { return nth_line(current_buffer, n); }

    // Runs a command as the command loop does: the kinds move on unless an
    // argument command ran before, the argument is the one given (none when
    // not given); an unwind ends the command as the loop's catcher does.
    // Returns the unwind code, 0 when the command returned.
    static int run(void (*command)(), std::optional<int> arg = std::nullopt, int key = -1) {
        if (this_command != command_argument) {
            clear_arg();
            last_command = this_command;
        }
        if (arg) set_arg_value(*arg);
        if (key >= 0) last_key = key;
        this_command = command_plain;
        try {
            command();
        } catch (const Unwind& u) {
            this_command = last_command = command_plain;
            clear_arg();
            return u.code;
        }
        return 0;
    }

    // Types the keys into the real command loop, then leaves it.
    static void keys(const std::string& typed) { run_editor(typed + "\x18\x03"); }
};

}  // namespace wenx::test
