// A fixture for the search, replace, tag and incremental-search commands: the
// editing fixture with the search variables and the remembered strings put
// back to their defaults around each test, commands run by name (so that
// their prompts show their names) on keys typed first, and the mark ring of
// the current buffer read back as positions.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "command/command_table.h"
#include "command/prompt.h"
#include "command/record.h"
#include "search/isearch.h"
#include "search/replace.h"
#include "search/search.h"
#include "store/marks.h"
#include "support/edit_fixture.h"

namespace wenx::test {

class SearchTest : public EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        reset_search_state();
    }
    void TearDown() override {
        EXPECT_EQ(console().reads_without_keys(), 0) << "a key was read that was never typed";
        reset_search_state();
        EditTest::TearDown();
    }
    static void reset_search_state() {
        last_search_string[0] = '\0';
        last_replace_search[0] = '\0';
        replacement_string[0] = '\0';
        isearch_string[0] = '\0';
        isearch_end = isearch_string;
        wrap_search = 0;
        match_regular_expressions = 0;
        case_ignore_search = 0;
        search_interactive = 0;
        mark_threshold = 22;
        while (pop_back_key() >= 0) {
        }
    }

    // Types the keys, then runs the command by name as its key would (its
    // prompts show its name).  Returns the unwind code, 0 when it returned.
    static int command(const char* name, const std::string& typed = "",
                       std::optional<int> arg = std::nullopt) {
        const CommandEntry* entry = find_command_by_name(name);
        EXPECT_NE(entry, nullptr) << name;
        if (!entry) return -1;
        console().type(typed);
        current_command = entry;
        bell_pending = 0;
        return run(entry->procedure, arg);
    }

    // The positions of the current buffer's mark ring, newest first, as
    // "line:index".
    static std::vector<std::string> ring() {
        std::vector<std::string> out;
        const Buffer* b = current_buffer;
        for (int k = 0; k < mark_ring_size; ++k) {
            const Mark* m = b->mark_ring[(b->ring_index - k) & 7];
            if (!m) continue;
            int n = 0;
            for (const Line* l = b->first_line; l && l != m->line; l = l->next) ++n;
            out.push_back(std::to_string(n) + ":" + std::to_string(m->char_index));
        }
        return out;
    }

    // Empties the current buffer's mark ring.
    static void clear_ring() {
        Buffer* b = current_buffer;
        for (Mark*& slot : b->mark_ring) {
            if (slot) delete_mark(slot);
            slot = nullptr;
        }
    }

    // n lines of the text, joined, for buffers that need distance.
    static std::string lines(int n, const std::string& text) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            if (i) out += '\n';
            out += text;
        }
        return out;
    }
};

}  // namespace wenx::test
