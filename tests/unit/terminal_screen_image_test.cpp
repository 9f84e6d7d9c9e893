// The screen descriptions and the character image shared by all three
// programs: allocation and layout, the image cursor, the row exchange of line
// insertion and deletion, and the row identities.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "store/buffer.h"
#include "store/line.h"
#include "terminal/screen.h"

namespace wenx {
namespace {

// Checks the character image and the row identities against a small screen of 4 rows by 10
// columns, which the fixture builds anew before each of its tests. The size globals are set first
// because make_screen lays the image out from them. Tests then fill rows through write, call the
// image operations and read the result back through row or by comparing the start pointers. The
// identity test needs no screen and stands outside the fixture.
class ScreenImage : public testing::Test {
  protected:
    void SetUp() override {
        terminal_columns = 10;
        terminal_lines = 4;
        make_screen();
    }

    // Reads a fixed 10 characters, the fixture's width, whatever end says, so trailing blanks are
    // part of the result.
    std::string row(int r) {
        return std::string(reinterpret_cast<const char*>(screen_text[r].start), 10);
    }
    // Copies no terminator and leaves the rest of the row as it was. The text must fit in 10
    // characters, because the next row's stretch follows directly in the image.
    void write(int r, const char* text) {
        std::string t = text;
        t.copy(reinterpret_cast<char*>(screen_text[r].start), t.size());
        screen_text[r].end = screen_text[r].start + t.size();
    }
};

TEST_F(ScreenImage, EveryRowHasItsOwnBlankStretch) {
    std::set<unsigned char*> starts;
    for (int r = 0; r < terminal_lines; ++r) {
        EXPECT_EQ(screen_text[r].start, screen_image + r * terminal_columns);
        EXPECT_EQ(screen_text[r].end, screen_text[r].start);
        EXPECT_EQ(row(r), std::string(10, ' '));
        EXPECT_EQ(physical_screen[r].identity, identity_empty);
        EXPECT_EQ(desired_screen[r].identity, identity_empty);
        starts.insert(screen_text[r].start);
    }
    EXPECT_EQ(starts.size(), 4u);
    // A second screen replaces the first.
    terminal_columns = 20;
    terminal_lines = 6;
    make_screen();
    // Row 5 of a 20-column screen starts at 5 * 20 = 100, and the whole image is 6 * 20 = 120
    // characters.
    EXPECT_EQ(screen_text[5].start, screen_image + 100);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(screen_image), 120), std::string(120, ' '));
}

TEST_F(ScreenImage, GotoSetsTheImageCursorOnly) {
    screen_goto(2, 3);
    EXPECT_EQ(image_row, 2);
    EXPECT_EQ(image_column, 3);
    EXPECT_EQ(image_cursor, screen_text[2].start + 3);
    // The limit is the row's last cell, column 9 of 10, not one past it.
    EXPECT_EQ(image_limit, screen_text[2].start + 9);
    EXPECT_EQ(image_row_text, &screen_text[2]);
}

TEST_F(ScreenImage, BlankCharsIncludesBothEnds) {
    write(1, "abcdefghij");
    blank_chars(screen_text[1].start + 2, screen_text[1].start + 4);
    EXPECT_EQ(row(1), "ab   fghij");
    // A last position before the first blanks nothing.
    blank_chars(screen_text[1].start + 6, screen_text[1].start + 5);
    EXPECT_EQ(row(1), "ab   fghij");
}

TEST_F(ScreenImage, RowsAreExchangedNotCopied) {
    for (int r = 0; r < 4; ++r) write(r, ("row" + std::to_string(r)).c_str());
    unsigned char* storage[4];
    for (int r = 0; r < 4; ++r) storage[r] = screen_text[r].start;

    // Inserting 2 rows in 0..3 pushes rows 2 and 3 out at the bottom; their storage is blanked and
    // reused as rows 0 and 1.
    image_insert_rows(2, 0, 3);
    EXPECT_EQ(screen_text[0].start, storage[2]);
    EXPECT_EQ(screen_text[1].start, storage[3]);
    EXPECT_EQ(screen_text[2].start, storage[0]);
    EXPECT_EQ(screen_text[3].start, storage[1]);
    EXPECT_EQ(row(0), std::string(10, ' '));
    EXPECT_EQ(screen_text[1].end, screen_text[1].start);
    EXPECT_EQ(row(2), "row0      ");
    EXPECT_EQ(row(3), "row1      ");

    // Row 1 holds storage[3] by now. Deleting it moves rows 2 and 3 up and puts that stretch,
    // blanked, at row 3.
    image_delete_rows(1, 1, 3);
    EXPECT_EQ(row(1), "row0      ");
    EXPECT_EQ(row(2), "row1      ");
    EXPECT_EQ(row(3), std::string(10, ' '));
    EXPECT_EQ(screen_text[3].start, storage[3]);
    // Four distinct starts show that the exchanges neither lost a stretch nor gave one to two
    // rows.
    std::set<unsigned char*> starts;
    for (int r = 0; r < 4; ++r) starts.insert(screen_text[r].start);
    EXPECT_EQ(starts.size(), 4u);
}

TEST_F(ScreenImage, BlankScreenImageEmptiesEveryRow) {
    write(0, "text");
    physical_screen[0].identity = 42;
    physical_screen[3].identity = identity_unknown;
    blank_screen_image();
    EXPECT_EQ(row(0), std::string(10, ' '));
    EXPECT_EQ(screen_text[0].end, screen_text[0].start);
    EXPECT_EQ(physical_screen[0].identity, identity_empty);
    EXPECT_EQ(physical_screen[3].identity, identity_empty);
}

TEST(ScreenIdentity, NamesEveryLineWithoutCollision) {
    Line at_32k_boundary;
    // 0x8000 << 1 is 0x10000, which 16 bits would cut to 0. The changed bit is set as well to show
    // that it is left out of the identity.
    at_32k_boundary.address = (0x8000u << 1) | line_changed_bit;
    Line high;
    high.address = 0xFFFFFFFEu;
    Line first;
    first.address = 2;
    for (const Line* line : {&at_32k_boundary, &high, &first}) {
        ScreenIdentity id = line_identity(line);
        EXPECT_EQ(id, line->address & ~line_changed_bit);
        EXPECT_NE(id, identity_empty);
        EXPECT_NE(id, identity_unknown);
        EXPECT_FALSE(is_mode_line_identity(id));
    }
    EXPECT_EQ(line_identity(&at_32k_boundary), 0x10000u);

    Buffer a;
    Buffer b;
    EXPECT_NE(mode_line_identity(&a), mode_line_identity(&b));
    for (const Buffer* buffer : {&a, &b}) {
        ScreenIdentity id = mode_line_identity(buffer);
        EXPECT_TRUE(is_mode_line_identity(id));
        EXPECT_NE(id, identity_unknown);
        EXPECT_NE(id, identity_empty);
        EXPECT_NE(id, line_identity(&high));
    }
    EXPECT_FALSE(is_mode_line_identity(identity_unknown));
    EXPECT_FALSE(is_mode_line_identity(identity_empty));
}

}  // namespace
}  // namespace wenx
