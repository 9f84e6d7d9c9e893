// Line update by character insertion and deletion (termcap programs only):
// a row of the character image is brought to the text redisplay wants by
// opening and closing gaps on the terminal, where that sends fewer
// characters than rewriting the row from its first difference.
//
// This file alone keeps insert_mode_on true to the terminal: im and ei are
// sent only by set_insert_mode.  The gaps it opens and closes change the
// terminal and the image alike, cell for cell, so the image stays what the
// terminal shows: the text is compared with the image's cells as they are
// (a cell sent in standout never equals a plain character), the inserted
// characters are sent outside standout, and nothing is ever pushed into a
// row's last column.
#include "terminal/char_insert_delete.h"

#include <algorithm>
#include <cstring>

#include "store/stream.h"
#include "terminal/screen.h"
#include "terminal/terminal_caps.h"

namespace wenx {

int insert_mode_on = 0;
int cost_dc = 0;
int cost_DC = 9999;
int cost_ic = 0;
int cost_IC = 9999;
int cost_im = 0;
int cost_ce = 0;
int use_id_char = 0;

namespace {

// The cost of a parameterised string the terminal lacks.
constexpr int cost_absent = 9999;
// A screen row's text: terminal_columns is at most 256.
constexpr int max_row_text = 256;

int length_or(const char* capability, int absent) {
    return capability ? static_cast<int>(std::strlen(capability)) : absent;
}

int written_length(int row) {
    return static_cast<int>(screen_text[row].end - screen_text[row].start);
}

// The row the plain row writer makes of a text written from column 0: the
// last column is never written, so a text that would reach it is cut with
// "!" in the column before.  Returns the length of the shown text, which is
// NUL-terminated in shown.
int shown_row(const char* text, unsigned char (&shown)[max_row_text + 1]) {
    int room = std::clamp(terminal_columns - 1, 0, max_row_text);
    int length = 0;
    while (length <= room && text[length]) {
        shown[length] = static_cast<unsigned char>(text[length] & 0x7F);
        ++length;
    }
    if (length > room) {
        length = room;
        if (length > 0) shown[length - 1] = '!';
    }
    shown[length] = '\0';
    return length;
}

bool can_insert(int n) {
    return n >= 1 && (cap::im || cap::ic || (cap::IC && n > 1));
}

bool can_delete(int n) {
    return n >= 1 && (cap::dc || (cap::DC && n > 1));
}

}  // namespace

void set_insert_mode(int on) {
    if (on && !insert_mode_on) {
        if (!cap::im) return;
        put_pad(cap::im, 1);
        insert_mode_on = 1;
    } else if (!on && insert_mode_on) {
        put_pad(cap::ei, 1);
        insert_mode_on = 0;
    }
}

void compute_char_costs() {
    cost_dc = length_or(cap::dc, 0);
    cost_DC = length_or(cap::DC, cost_absent);
    cost_ic = length_or(cap::ic, 0);
    cost_IC = length_or(cap::IC, cost_absent);
    cost_im = length_or(cap::im, 0);
    cost_ce = length_or(cap::ce, 0);
    use_id_char = cap::ic || cap::im || cap::IC ? 1 : 0;
}

int count_equal_chars(const unsigned char* a, const unsigned char* b, int n) {
    int equal = 0;
    for (int k = 0; k < n; ++k)
        if (a[k] == b[k]) ++equal;
    return equal;
}

int count_matching_run(const unsigned char* a, const unsigned char* b, int n) {
    int k = 0;
    while (k < n && a[k] && a[k] == b[k] && a[k] == ' ') ++k;
    int matched = 0;
    for (; k < n && a[k] && a[k] == b[k]; ++k) ++matched;
    return matched;
}

int insert_chars_worth(int saved, int n) {
    if (!can_insert(n)) return 0;
    int cost = n;
    if (cap::ic)
        cost += std::min(n * cost_ic, cost_IC);
    else if (!cap::im)
        cost += cost_IC;  // IC is what will be sent
    if (cap::im && !insert_mode_on) cost += cost_im;
    return saved > cost ? 1 : 0;
}

int delete_chars_worth(int saved, int n, int same_length) {
    if (!can_delete(n)) return 0;
    // Without dc only DC can be sent: dc's absence is no free way.
    int cost = std::min(cap::dc ? n * cost_dc : cost_absent, cost_DC);
    return saved + (same_length ? 0 : cost_ce) > cost ? 1 : 0;
}

void screen_insert_chars(int row, int column, int n, const char* text) {
    int last = terminal_columns - 1;  // never written
    if (!can_insert(n) || column < 0 || column + n >= last) return;
    ScreenText& r = screen_text[row];
    int written = written_length(row);
    if (written + n > last) {
        // The characters the terminal would push into the last column, or
        // past it, are cleared first.
        screen_goto(row, last - n);
        clear_to_eol();
        written = written_length(row);
    }
    // The gap and the characters in it are plain, like the text around them.
    set_standout_mode(0);
    move_cursor(row, column);

    unsigned char* cells = r.start;
    if (written > column)
        std::memmove(cells + column + n, cells + column,
                     static_cast<std::size_t>(written - column));
    for (int k = 0; k < n; ++k)
        cells[column + k] = static_cast<unsigned char>(text[column + k] & 0x7F);
    r.end = r.start + std::min(std::max(written, column) + n, last);

    if (cap::im) {
        set_insert_mode(1);
    } else if (cap::IC && n > 1) {
        put_pad(expand_count(cap::IC, n), n);
    } else {
        for (int k = 0; k < n; ++k) put_pad(cap::ic, 1);
    }
    for (int k = 0; k < n; ++k) {
        terminal_put_char(cells[column + k]);
        if (insert_mode_on) put_pad(cap::ip, 1);
    }
    output_countdown -= n;
    physical_column += n;
}

void screen_delete_chars(int row, int column, int n) {
    int written = written_length(row);
    if (!can_delete(n) || column < 0 || column + n > written) return;
    // Blanks coming in at the right end are plain ones.
    set_standout_mode(0);
    move_cursor(row, column);
    if (cap::DC && n > 1) {
        put_pad(expand_count(cap::DC, n), n);
    } else {
        for (int k = 0; k < n; ++k) put_pad(cap::dc, 1);
    }
    ScreenText& r = screen_text[row];
    unsigned char* cells = r.start;
    std::memmove(cells + column, cells + column + n,
                 static_cast<std::size_t>(written - column - n));
    std::memset(cells + written - n, ' ', static_cast<std::size_t>(n));
    r.end -= n;
}

int update_row_by_char_ops(const char* text, int row, int column) {
    // A terminal that cannot leave standout would show every character sent
    // here in standout; the row writer copes with that, the gaps do not.
    if (standout_mode_on && !cap::se) return 0;
    unsigned char shown[max_row_text + 1];
    int length = shown_row(text, shown);
    int i = std::max(column, 0);
    for (;;) {
        // Each turn settles at least the column i: an insertion resumes
        // after its gap, a deletion at its own column, which then matches.
        const unsigned char* cells = screen_text[row].start;
        int written = written_length(row);
        while (i < written && i < length && shown[i] == cells[i]) ++i;
        if (i >= length || i >= written) return i == length && i == written ? 1 : 0;

        bool changed = false;
        // The old text from i would fit at j: open j - i positions.
        for (int j = i + 1; j < written && j < length; ++j) {
            if (cells[i] != shown[j]) continue;
            int saved = count_equal_chars(shown + i, cells + i, j - i) +
                        count_matching_run(shown + j, cells + i, length);
            if (insert_chars_worth(saved, j - i)) {
                screen_insert_chars(row, i, j - i, reinterpret_cast<const char*>(shown));
                i = j;
                changed = true;
                break;
            }
        }
        if (changed) continue;
        // The old text from j belongs at i: close j - i positions.
        for (int j = i + 1; j < written; ++j) {
            if (cells[j] != shown[i]) continue;
            int matched = count_matching_run(shown + i, cells + j, written - j);
            if (delete_chars_worth(matched, j - i, length == written)) {
                screen_delete_chars(row, i, j - i);
                changed = true;
                break;
            }
        }
        if (!changed) return 0;
    }
}

}  // namespace wenx
