// The lines of a buffer: the one place that links lines into a buffer's list
// and takes them out of it, and the protocol through which every holder of a
// line hears of it before the line goes.
//
// A buffer's lines form one doubly linked list from first_line to last_line;
// a detached list (a kill-ring slot) has the same links and belongs to no
// buffer.  These routines alone change those links, and they keep the
// buffer's first, last and point lines right as they do.  Nothing that holds
// a Line* checks at use whether the line still exists: a freed record is soon
// handed out again as another line, so such a check could accept it.  Instead,
// before any line leaves a buffer, every holder is told through its
// LineHolder and moves off the leaving lines at once: windows, marks, the
// point, prompt history, the error list, the screen image, the matcher and
// whatever routine holds a line across a call that may run commands (a
// HeldPosition).
#pragma once

#include "store/line.h"
#include "store/point.h"

namespace wenx {

struct Buffer;

// One holder of lines.  Each holder's concern defines one at namespace scope;
// it registers itself when it is constructed.
struct LineHolder {
    // Before lines leave buffer's list.  Every leaving record answers
    // line_is_leaving() during the call, and they are all still linked; the
    // text that went began at `survivor`, the line kept in front of them and
    // the index in it where the deletion began.  A holder on a leaving line
    // moves to the survivor or lets go of it; it must not change the lists,
    // read a leaving line's text or fail.
    void (*lines_leaving)(Buffer* buffer, Position survivor);  // may be null
    // The buffer is being killed: its windows already show other buffers, and
    // nothing of it has been freed yet; every line of it answers
    // line_is_leaving() during the call.  Holders of the buffer or of its
    // lines let go of them.  May be null.
    void (*buffer_leaving)(Buffer* buffer);
    // For a holder that only lets go of the lines that leave, whichever way
    // they go: called on both occasions.  May be null.
    void (*lets_go)();
    // Before buffer_leaving, while the buffer to be killed is still whole
    // (unseen by the lookups, and maybe current): a holder that shows the
    // buffer to the user puts another in its place, and makes another current
    // when it was (the windows do this, with successor, the buffer after it
    // in the list, as a candidate).  Unlike the others it may run commands
    // and fail: the kill is then abandoned and the buffer stays.  May be null.
    void (*buffer_going)(Buffer* buffer, Buffer* successor) = nullptr;
    LineHolder* next = nullptr;

    LineHolder(void (*lines)(Buffer*, Position), void (*buffer)(Buffer*),
               void (*going)(Buffer*, Buffer*) = nullptr);
    explicit LineHolder(void (*lets_go)());
    LineHolder(const LineHolder&) = delete;
    LineHolder& operator=(const LineHolder&) = delete;
};

// True only while the holders are told that the line leaves.
inline bool line_is_leaving(const Line* line) { return line && line->leaving; }

// Takes a new line from the pool and links it after `after`, or as the
// buffer's first line when after is null.  With no successor it becomes the
// buffer's last line; when the buffer has no point line yet it becomes the
// point line.  Its text address is left 0 for the caller to set.  A null
// buffer is allowed only with a non-null after: the record is then only
// linked (detached line lists).  "[Out of lines] " when no record can be had.
Line* insert_line_after(Buffer* buffer, Line* after);
// The linking of insert_line_after for a record the caller already holds.
void link_line_after(Buffer* buffer, Line* after, Line* line);

// Takes the lines after line1 up to and including line2 out of the buffer and
// returns them as a detached list, its first line first, line2 its last.  The
// holders are told first, with (line1, char1) as the survivor.  line1 == line2
// takes nothing and returns null.
Line* cut_lines_after(Buffer* buffer, Line* line1, int char1, Line* line2);
// cut_lines_after, and the lines go back to the pool.
void unlink_lines_after(Buffer* buffer, Line* line1, int char1, Line* line2);
// Empties the buffer to one new line that has no text yet (address 0, for
// the caller to store): every holder of its old lines moves to the new line at
// index 0, and the old lines go back to the pool.  For the current buffer the
// working line's edits go with its line.
Line* replace_buffer_lines(Buffer* buffer);
// Tells the holders that the buffer is to be killed; may fail (see
// LineHolder::buffer_going).
void buffer_going(Buffer* buffer, Buffer* successor);
// Tells the holders that the buffer is being killed (see LineHolder).
void buffer_leaving(Buffer* buffer);

// A position that a routine holds across a call that may run commands (a
// prompt, a recursive edit, a hook): while it lives, a deletion of its line
// moves it to the survivor, or, when made to drop, empties it (line null).
// Killing its buffer empties it too.
class HeldPosition {
  public:
    enum class OnLeave { follow, drop };
    HeldPosition(Buffer* buffer, Position position, OnLeave on_leave = OnLeave::follow);
    HeldPosition(Buffer* buffer, Line* line, OnLeave on_leave = OnLeave::follow)
        : HeldPosition(buffer, Position{line, 0}, on_leave) {}
    ~HeldPosition();
    HeldPosition(const HeldPosition&) = delete;
    HeldPosition& operator=(const HeldPosition&) = delete;

    const Position& position() const { return position_; }
    Line* line() const { return position_.line; }
    int char_index() const { return position_.char_index; }
    Buffer* buffer() const { return buffer_; }
    void set(Buffer* buffer, Position position) {
        buffer_ = buffer;
        position_ = position;
    }

    // The holds alive now, newest first; for invariant checks.
    static const HeldPosition* newest();
    const HeldPosition* older() const { return older_; }

  private:
    friend struct HeldPositions;
    Buffer* buffer_;
    Position position_;
    OnLeave on_leave_;
    HeldPosition* older_ = nullptr;
    HeldPosition* newer_ = nullptr;
};

}  // namespace wenx
