// Windows and the window ring: creation, splitting, deletion, resizing,
// selection and positioning of windows.
//
// These are the only routines that link, unlink, allocate or free window
// records, and the only ones that change a window's height, so they alone keep
// the ring's geometry: the heights add up to window_rows, none is below 2, and
// ring order is screen order.  Every change of a window's top line goes
// through set_window_top, so a numbered window's top_line_number always names
// its top line.
#include "display/window.h"

#include <new>

#include "command/prompt.h"
#include "display/redisplay.h"
#include "files/buffer_files.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_list.h"
#include "store/memory.h"
#include "store/point.h"

namespace wenx {

Window* first_window = nullptr;
Window* current_window = nullptr;
int window_rows = 0;
int scroll_step = 0;

namespace {

Window* allocate_window() {
    void* block = checked_alloc(sizeof(Window));
    return new (block) Window{};
}

// A mode line that moves to a row where another window's mode line of the
// same buffer stood looks drawn already; but what it shows depends on its
// window (the horizontal offset, the bottom window's clock).
void mark_mode_lines_moved() {
    mode_line_dirty = 1;
}

// Saves the current buffer's point and the current buffer into the current
// window, so that selecting the window again returns there.
void save_current_window_point() {
    if (!current_window || !current_buffer || prompt_column != 0) return;
    window_shows_current_buffer(current_window);
}

}  // namespace

void window_shows_current_buffer(Window* window) {
    Buffer* b = current_buffer;
    bool changed = window->buffer != b;
    window->buffer = b;
    window->point_line = b->line;
    window->point_char = b->char_index;
    if (changed) reposition_window(window);
}

void set_window_buffer(Window* window, Buffer* buffer) {
    mode_line_dirty = 1;
    window->point_line = buffer->line;
    window->point_char = buffer->char_index;
    bool changed = window->buffer != buffer;
    window->buffer = buffer;
    if (changed) reposition_window(window);
}

bool only_one_window() {
    return first_window->next == first_window;
}

bool window_in_ring(const Window* window) {
    if (!first_window || !window) return false;
    const Window* w = first_window;
    do {
        if (w == window) return true;
        w = w->next;
    } while (w && w != first_window);
    return false;
}

Window* make_first_window() {
    Window* window = allocate_window();
    window->height = window_rows;
    window->prev = window;
    window->next = window;
    first_window = window;
    current_window = window;
    return window;
}

int window_top_row(const Window* window) {
    int row = 0;
    const Window* w = first_window;
    do {
        if (w == window) return row;
        row += w->height;
        w = w->next;
    } while (w != first_window);
    complain("window?");
}

int window_row_of_line(const Window* window, const Line* line) {
    int row = window_top_row(window);
    const Line* shown = window->top_line;
    for (int i = 0; shown && i < window->height - 1; ++i, shown = shown->next) {
        if (shown == line) return row + i;
    }
    return -1;
}

Window* window_of_buffer(const Buffer* buffer) {
    if (!buffer || !first_window) return nullptr;
    Window* w = first_window;
    do {
        if (w->buffer == buffer) return w;
        w = w->next;
    } while (w != first_window);
    return nullptr;
}

namespace {

// find_window_for with the buffer, when there is one, already found.
Window* window_for(const Buffer* buffer, int type) {
    if (Window* shown = window_of_buffer(buffer)) return shown;
    Window* w = first_window;
    do {
        if (w->buffer && w->buffer->type == type) return w;
        w = w->next;
    } while (w != first_window);
    return nullptr;
}

// The body of pop_to_buffer with the lookup that finds the buffer by its
// name.  The buffer is looked up again once the window is selected:
// selecting it may have read a file, and with it run commands.
void pop_to(const char* name, int clear, int type, Buffer* (*lookup)(const char*)) {
    Buffer* existing = lookup(name);
    if (existing) type = -1;
    Window* w = window_for(existing, type);
    if (w) {
        set_current_window(w);
    } else if (only_one_window()) {
        set_current_window(split_window(current_window, 1));
    } else {
        if (prompt_column != 0) complain();
        set_current_window(current_window->prev);
    }
    Buffer* buffer = lookup(name);
    if (!buffer) buffer = create_named_buffer(name);
    if (clear) {
        clear_buffer_text(buffer);
        buffer->modified = 0;
    }
    set_window_buffer(current_window, buffer);
    if (type != -1) buffer->type = static_cast<unsigned char>(type);
    switch_to_buffer(buffer);
}

}  // namespace

Window* find_window_for(const char* name, int type) {
    return window_for(find_buffer_by_name(name), type);
}

Window* split_window(Window* window, int n) {
    if (n < 1) n = 1;
    int h = window->height / (n + 1);
    if (h < 2) complain("Resulting window would be too small.");
    // The new windows start from the split window's point; for the current
    // window that is the buffer's own point, not the copy of the last redisplay.
    if (window == current_window && window->buffer && window->buffer == current_buffer) {
        window->point_line = current_buffer->line;
        window->point_char = current_buffer->char_index;
    }
    Window* created = nullptr;
    for (int i = 0; i < n; ++i) {
        created = allocate_window();
        created->height = h;
        created->buffer = window->buffer;
        created->point_line = window->point_line;
        created->point_char = window->point_char;
        set_window_top(created, prev_line(window->point_line, (h - 1) / 2));
        window->height -= h;
        created->prev = window;
        created->next = window->next;
        window->next->prev = created;
        window->next = created;
    }
    mark_mode_lines_moved();
    return created;
}

void delete_window(Window* window) {
    if (only_one_window()) complain("You only have one window!");
    int height = window->height;
    bool was_current = window == current_window;
    window->prev->next = window->next;
    window->next->prev = window->prev;
    Window* heir;
    if (window == first_window) {
        heir = window->next;
        first_window = heir;
        heir->height += height;
        // The text it showed stays on the same screen rows.
        set_window_top(heir, prev_line(heir->top_line, height));
    } else {
        heir = window->prev;
        heir->height += height;
    }
    mark_mode_lines_moved();
    // The record goes even when selecting the heir fails (its buffer's file
    // unreadable); the current window is then the heir all the same.
    ScopeExit release([window, heir] {
        if (current_window == window) current_window = heir;
        checked_free(window);
    });
    if (was_current) set_current_window(heir);
}

void resize_window(Window* window, int n) {
    if (only_one_window()) complain("You only have one window!");
    if (n == 0) return;
    if (n < 0) {
        if (window->height + n < 2) complain("Resulting window would be too small.");
        window->height += n;
        window->prev->height -= n;
        mark_mode_lines_moved();
    } else {
        resize_window(window->next, -n);
    }
}

Window* set_current_window_and_buffer(Window* window) {
    set_current_window(window);
    if (current_buffer != window->buffer) switch_to_buffer(window->buffer);
    return window;
}

Window* set_current_window(Window* window) {
    save_current_window_point();
    if (window == current_window) return window;
    switch_to_buffer(window->buffer);
    Buffer* buffer = current_buffer;
    // A saved point is a line of the window's buffer or, after that buffer was
    // killed, none.
    if (!window->point_line) {
        window->point_line = buffer->line;
        window->point_char = buffer->char_index;
    }
    set_point(window->point_line, window->point_char);
    if (buffer->char_index > line_length(buffer->line))
        buffer->char_index = line_length(buffer->line);
    window->point_char = buffer->char_index;
    current_window = window;
    return window;
}

void set_window_top(Window* window, Line* line) {
    window->top_line = line;
    if (!(window->flags & window_number_lines)) return;
    int count = 1;
    const Line* walk = window->buffer ? window->buffer->first_line : nullptr;
    while (walk && walk != line) {
        walk = walk->next;
        ++count;
    }
    window->top_line_number = count;
}

void recentre_window(Window* window) {
    set_window_top(window, prev_line(window->point_line, (window->height - 1) / 2));
}

void reposition_window(Window* window) {
    int s = scroll_step;
    if (s == 0 || !window->top_line || !window->point_line) {
        recentre_window(window);
        return;
    }
    int order = line_order(window->point_line, 0, window->top_line, 0);
    if (order < 0) {
        recentre_window(window);
        return;
    }
    // Point's row counted from the top (s > 0) or from the bottom (s < 0),
    // kept among the text rows 0 .. height - 2 whatever the variable says.
    int last_row = window->height - 2;
    int k = s > 0 ? s - 1 : window->height + s - 1;
    if (k < 0) k = 0;
    if (k > last_row) k = last_row;
    Line* candidate =
        order == 1 ? prev_line(window->point_line, k) : prev_line(window->point_line, last_row - k);
    if (lines_between(candidate, window->top_line) >= window->height - 2) {
        recentre_window(window);
    } else {
        set_window_top(window, candidate);
    }
}

void pop_to_buffer(const char* name, int clear, int type) {
    pop_to(name, clear, type, find_buffer_by_name);
}

void pop_to_exact_buffer(const char* name, int clear, int type) {
    pop_to(name, clear, type, find_buffer_by_exact_name);
}

namespace {

// A window whose top line leaves is recentred at the next redisplay, and one
// whose saved point leaves takes the buffer's point then; both are moved to
// where the deleted text began at once, which is what those flags yield, so
// that no command run before that redisplay (typeahead, a macro) walks a
// freed line.  The leaving lines are known by their bit, so a window whose
// saved lines belong to a buffer it no longer shows is repaired as well.
void windows_lose_lines(Buffer*, Position survivor) {
    if (!first_window) return;
    Window* w = first_window;
    do {
        if (line_is_leaving(w->top_line)) {
            set_window_top(w, survivor.line);
            w->flags |= window_recentre;
        }
        if (line_is_leaving(w->point_line)) {
            w->point_line = survivor.line;
            w->point_char = survivor.char_index;
            w->flags |= window_take_point;
        }
        w = w->next;
    } while (w != first_window);
}

// A killed buffer's windows show other buffers by now; a window still holding
// one of its lines (its saved lines outlived a change of buffer) takes its
// own buffer's point instead.
void windows_lose_buffer(Buffer*) {
    if (!first_window) return;
    Window* w = first_window;
    do {
        const Buffer* shown = w->buffer;
        Line* line = shown && !line_is_leaving(shown->line) ? shown->line : nullptr;
        if (line_is_leaving(w->top_line)) {
            set_window_top(w, line);
            w->flags |= window_recentre;
        }
        if (line_is_leaving(w->point_line)) {
            w->point_line = line;
            w->point_char = line ? shown->char_index : 0;
            w->flags |= window_take_point;
        }
        w = w->next;
    } while (w != first_window);
}

// A buffer to be killed: its windows show another buffer, and another is
// current when it was (the current window's, or the replacement's).
void windows_leave_buffer(Buffer* killed, Buffer* successor) {
    const char* replacement = replace_buffer_in_windows(killed, successor);
    if (current_buffer == killed) {
        Buffer* next = current_window ? current_window->buffer : nullptr;
        if (!next || next == killed) next = find_or_create_buffer(nullptr, replacement);
        switch_to_buffer(next);
    }
}

LineHolder window_lines_holder(windows_lose_lines, windows_lose_buffer, windows_leave_buffer);

}  // namespace

namespace {

// The name shown in the windows of a killed buffer when there is nothing
// better.  The fallback is recognised by this pointer, not by its text: a
// buffer that happens to be called "Main" is shown like any other.
const char fallback_buffer_name[] = "Main";

}  // namespace

const char* replace_buffer_in_windows(Buffer* killed, Buffer* successor) {
    const char* name;
    if (previous_buffer == killed || !previous_buffer) {
        previous_buffer = nullptr;
        name = successor ? successor->name : fallback_buffer_name;
    } else {
        name = previous_buffer->name;
    }
    bool fallback = name == fallback_buffer_name;
    // Each window of the killed buffer is found afresh from the first window:
    // making the fallback runs its auto-execute entries, which may split,
    // delete or select windows.  The windows dealt with show another buffer
    // by then, so the windows are still taken in screen order, and a deleted
    // window's successor is the next one taken.
    while (Window* w = window_of_buffer(killed)) {
        if (w->next == w || !fallback)
            find_or_create_buffer(w, name);
        else
            delete_window(w);
    }
    return name;
}

}  // namespace wenx
