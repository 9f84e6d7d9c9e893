// The screen descriptions and the character image, shared by all three
// programs; no terminal is reached from here.
//
// This file alone allocates the descriptions and the image and hands each row
// its storage.  It keeps two invariants for everyone: every row's storage is a
// distinct stretch of terminal_columns cells of the image (line insertion and
// deletion only exchange stretches between rows), and a row's end never lies
// before its start nor beyond its last column.
#include <cstring>

#include "command/startup.h"
#include "display/format.h"
#include "platform/memory.h"
#include "terminal/screen.h"

namespace wenx {

int terminal_columns = 0;
int terminal_lines = 0;
int standout_glitch = 0;
int can_scroll = 0;

ScreenLine* desired_screen = nullptr;
ScreenLine* physical_screen = nullptr;
ScreenText* screen_text = nullptr;
ScreenText* row_scratch = nullptr;
unsigned char* screen_image = nullptr;

unsigned char* image_cursor = nullptr;
int image_row = 0;
int image_column = 0;
unsigned char* image_limit = nullptr;
ScreenText* image_row_text = nullptr;

int physical_row = 0;
int physical_column = 0;
int output_countdown = 0;

int internal_tabstop = 8;
int visible_bell = 0;

namespace {

void free_screen() {
    platform::dos_free(desired_screen);
    platform::dos_free(physical_screen);
    platform::dos_free(screen_text);
    platform::dos_free(row_scratch);
    platform::dos_free(screen_image);
    desired_screen = physical_screen = nullptr;
    screen_text = row_scratch = nullptr;
    screen_image = nullptr;
    image_cursor = image_limit = nullptr;
    image_row_text = nullptr;
}

template <class T>
T* allocate(std::size_t count) {
    return static_cast<T*>(platform::dos_alloc(count * sizeof(T)));
}

}  // namespace

void make_screen() {
    free_screen();
    std::size_t rows = terminal_lines > 0 ? static_cast<std::size_t>(terminal_lines) : 1;
    std::size_t columns = terminal_columns > 0 ? static_cast<std::size_t>(terminal_columns) : 1;
    desired_screen = allocate<ScreenLine>(rows);
    physical_screen = allocate<ScreenLine>(rows);
    row_scratch = allocate<ScreenText>(rows);
    screen_text = allocate<ScreenText>(rows);
    screen_image = allocate<unsigned char>(rows * columns);
    if (!desired_screen || !physical_screen || !row_scratch || !screen_text || !screen_image) {
        free_screen();
        terminal_printf("\n\rCannot malloc screen!\n");
        finish(1);
    }
    for (std::size_t i = 0; i < rows; ++i) {
        desired_screen[i] = ScreenLine{};
        physical_screen[i] = ScreenLine{};
        row_scratch[i] = ScreenText{};
        screen_text[i].start = screen_image + i * columns;
        // For this first clearing only: the whole row counts as written, so
        // that clear_screen blanks every cell of the image.
        screen_text[i].end = screen_text[i].start + columns - 1;
    }
    image_cursor = screen_image;
    image_limit = screen_image + columns - 1;
    image_row_text = &screen_text[0];
    image_row = image_column = 0;
    blank_screen_image();
}

void blank_chars(unsigned char* from, unsigned char* to) {
    if (to < from) return;
    std::memset(from, ' ', static_cast<std::size_t>(to - from) + 1);
}

void screen_goto(int row, int column) {
    image_row_text = &screen_text[row];
    image_cursor = image_row_text->start + column;
    image_limit = image_row_text->start + terminal_columns - 1;
    image_row = row;
    image_column = column;
}

namespace {

void blank_row_storage(ScreenText& row) {
    blank_chars(row.start, row.end);
    row.end = row.start;
}

}  // namespace

void blank_screen_image() {
    for (int i = 0; i < terminal_lines; ++i) {
        blank_row_storage(screen_text[i]);
        physical_screen[i].identity = identity_empty;
    }
}

void image_insert_rows(int n, int top, int bottom) {
    for (int i = 0; i < n; ++i) row_scratch[i] = screen_text[bottom - n + 1 + i];
    for (int i = bottom; i >= top + n; --i) screen_text[i] = screen_text[i - n];
    for (int i = 0; i < n; ++i) {
        screen_text[top + i] = row_scratch[i];
        blank_row_storage(screen_text[top + i]);
    }
}

void image_delete_rows(int n, int top, int bottom) {
    for (int i = 0; i < n; ++i) row_scratch[i] = screen_text[top + i];
    for (int i = top; i <= bottom - n; ++i) screen_text[i] = screen_text[i + n];
    for (int i = 0; i < n; ++i) {
        screen_text[bottom - n + 1 + i] = row_scratch[i];
        blank_row_storage(screen_text[bottom - n + 1 + i]);
    }
}

}  // namespace wenx
