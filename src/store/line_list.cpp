// The lines of a buffer: the only routines that link lines into a list and
// take them out.  See line_list.h for the invariants kept here.
#include "store/line_list.h"

#include <cstring>

#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/errors.h"
#include "store/line_pool.h"

namespace wenx {

namespace {

// Every registered holder, newest first.  Constant-initialised, so holders
// defined at namespace scope in any file may register in any order.
constinit LineHolder* holders = nullptr;

// The leaving bits of line1->next .. line2, set for the time the holders are
// told and cleared however that ends.
class LeavingRange {
  public:
    enum Whole { whole };
    LeavingRange(Line* line1, Line* line2) : first_(line1->next), last_(line2) { mark(true); }
    // first .. last, both included; none when first is null.
    LeavingRange(Line* first, Line* last, Whole) : first_(first), last_(last) { mark(true); }
    ~LeavingRange() { mark(false); }
    LeavingRange(const LeavingRange&) = delete;
    LeavingRange& operator=(const LeavingRange&) = delete;

  private:
    void mark(bool leaving) {
        for (Line* l = first_; l; l = l->next) {
            l->leaving = leaving;
            if (l == last_) break;
        }
    }
    Line* first_;
    Line* last_;
};

// The buffer's own point leaves with its line: it goes where the deleted text
// began.  For the current buffer the working line held that line's text and
// now holds the survivor's stored text; it is read before anything changes,
// so a failing read leaves the point where it was.
void move_point_off_leaving(Buffer* buffer, Position survivor) {
    if (!buffer || !line_is_leaving(buffer->line)) return;
    if (buffer == current_buffer) {
        char text[line_buffer_size];
        int length = get_line(survivor.line->address, text);
        std::memcpy(line_buffer, text, static_cast<std::size_t>(length) + 1);
        line_buffer_changed = 0;
        if (survivor.char_index > length) survivor.char_index = length;
    }
    buffer->line = survivor.line;
    buffer->char_index = survivor.char_index < 0 ? 0 : survivor.char_index;
}

}  // namespace

LineHolder::LineHolder(void (*lines)(Buffer*, Position), void (*buffer)(Buffer*),
                       void (*going)(Buffer*, Buffer*))
    : lines_leaving(lines),
      buffer_leaving(buffer),
      lets_go(nullptr),
      buffer_going(going),
      next(holders) {
    holders = this;
}

LineHolder::LineHolder(void (*drop)())
    : lines_leaving(nullptr), buffer_leaving(nullptr), lets_go(drop), next(holders) {
    holders = this;
}

// The holds of routines that run commands while they hold a position.
struct HeldPositions {
    static HeldPosition* newest;

    static void lines_leaving(Buffer*, Position survivor) {
        for (HeldPosition* h = newest; h; h = h->older_) {
            if (!line_is_leaving(h->position_.line)) continue;
            if (h->on_leave_ == HeldPosition::OnLeave::follow)
                h->position_ = survivor;
            else
                h->position_ = Position{};
        }
    }
    static void buffer_leaving(Buffer* buffer) {
        for (HeldPosition* h = newest; h; h = h->older_)
            if (h->buffer_ == buffer || line_is_leaving(h->position_.line)) {
                h->buffer_ = nullptr;
                h->position_ = Position{};
            }
    }
};

HeldPosition* HeldPositions::newest = nullptr;

namespace {
LineHolder held_positions_holder(HeldPositions::lines_leaving, HeldPositions::buffer_leaving);
}  // namespace

HeldPosition::HeldPosition(Buffer* buffer, Position position, OnLeave on_leave)
    : buffer_(buffer), position_(position), on_leave_(on_leave), older_(HeldPositions::newest) {
    if (older_) older_->newer_ = this;
    HeldPositions::newest = this;
}

HeldPosition::~HeldPosition() {
    if (newer_)
        newer_->older_ = older_;
    else
        HeldPositions::newest = older_;
    if (older_) older_->newer_ = newer_;
}

const HeldPosition* HeldPosition::newest() { return HeldPositions::newest; }

Line* insert_line_after(Buffer* buffer, Line* after) {
    Line* line = new_line_record();
    link_line_after(buffer, after, line);
    return line;
}

void link_line_after(Buffer* buffer, Line* after, Line* line) {
    if (after) {
        line->prev = after;
        line->next = after->next;
        if (after->next) after->next->prev = line;
        after->next = line;
    } else {
        line->prev = nullptr;
        line->next = buffer->first_line;
        if (buffer->first_line) buffer->first_line->prev = line;
        buffer->first_line = line;
    }
    if (buffer) {
        if (!line->next) buffer->last_line = line;
        if (!buffer->line) buffer->line = line;
    }
}

Line* cut_lines_after(Buffer* buffer, Line* line1, int char1, Line* line2) {
    if (line1 == line2) return nullptr;
    Position survivor{line1, char1};
    {
        LeavingRange leaving(line1, line2);
        move_point_off_leaving(buffer, survivor);
        for (LineHolder* h = holders; h; h = h->next) {
            if (h->lines_leaving) h->lines_leaving(buffer, survivor);
            if (h->lets_go) h->lets_go();
        }
    }
    Line* first = line1->next;
    Line* after = line2->next;
    line1->next = after;
    if (after)
        after->prev = line1;
    else if (buffer)
        buffer->last_line = line1;
    line2->next = nullptr;
    first->prev = nullptr;
    return first;
}

void unlink_lines_after(Buffer* buffer, Line* line1, int char1, Line* line2) {
    if (line1 == line2) return;
    free_line_range(cut_lines_after(buffer, line1, char1, line2), line2);
}

Line* replace_buffer_lines(Buffer* buffer) {
    Line* fresh = insert_line_after(buffer, nullptr);
    if (fresh->next) unlink_lines_after(buffer, fresh, 0, buffer->last_line);
    return fresh;
}

void buffer_going(Buffer* buffer, Buffer* successor) {
    for (LineHolder* h = holders; h; h = h->next)
        if (h->buffer_going) h->buffer_going(buffer, successor);
}

void buffer_leaving(Buffer* buffer) {
    LeavingRange leaving(buffer->first_line, buffer->last_line, LeavingRange::whole);
    for (LineHolder* h = holders; h; h = h->next) {
        if (h->buffer_leaving) h->buffer_leaving(buffer);
        if (h->lets_go) h->lets_go();
    }
}

}  // namespace wenx
