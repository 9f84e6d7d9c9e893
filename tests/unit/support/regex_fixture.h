// A buffer of given lines in a fresh line store, made current, for the
// matcher and search tests; and the groups of the last match as text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/message.h"
#include "search/regex_compile.h"
#include "search/regex_match.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_pool.h"
#include "store/point.h"

namespace wenx::test {

class RegexBuffer : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_buffer_ = current_buffer;
        saved_fold_ = case_ignore_search;
        init_block_cache();
        message_buffer[0] = '\0';
    }
    void TearDown() override {
        release();
        current_buffer = saved_buffer_;
        case_ignore_search = saved_fold_;
        search_direction = 1;
    }

    // The buffer holds the lines; the point is at (point_line, point_index).
    void make(const std::vector<std::string>& texts, int point_line = 0, int point_index = 0) {
        release();
        lines_.clear();
        Line* prev = nullptr;
        for (const std::string& text : texts) {
            Line* line = new_line_record();
            line->address = put_line(text.c_str());
            line->prev = prev;
            line->next = nullptr;
            if (prev) prev->next = line;
            prev = line;
            lines_.push_back(line);
        }
        buffer_.first_line = lines_.front();
        buffer_.last_line = lines_.back();
        buffer_.line = lines_[point_line];
        current_buffer = &buffer_;
        get_line(buffer_.line->address, line_buffer);
        line_buffer_changed = 0;
        buffer_.char_index = point_index;
    }

    Line* line(int n) { return lines_[n]; }
    int line_number(const Line* l) const {
        for (std::size_t n = 0; n < lines_.size(); ++n)
            if (lines_[n] == l) return static_cast<int>(n);
        return -1;
    }

    Buffer buffer_;

  private:
    void release() {
        if (!lines_.empty()) free_lines(lines_.front());
        lines_.clear();
    }

    std::vector<Line*> lines_;
    Buffer* saved_buffer_ = nullptr;
    int saved_fold_ = 0;
};

// "n:text" for every set group of the last match, in number order, read from
// the given text.
inline std::string groups_text(const char* text) {
    std::string out;
    for (int n = 0; n < max_groups; ++n) {
        if (!group_is_set(n)) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(n) + ":" + std::string(text + group_starts[n], text + group_ends[n]);
    }
    return out;
}

// The message of the complaint (or error) the call raises, "" when it returns.
template <class F>
std::string complaint_of(F&& f) {
    message_buffer[0] = '\0';
    try {
        f();
    } catch (const Unwind&) {
        return message_buffer;
    }
    return "";
}

}  // namespace wenx::test
