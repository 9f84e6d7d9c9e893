// Paragraphs: where one begins and ends, and motion over them.
//
// A paragraph is recognised from the indentation of its lines alone: blank
// lines and formatter lines (a "." first, or two "\" lines in a row)
// separate paragraphs; a first line (the head) may be indented differently
// from the lines that follow it (the body), which share one indentation.
// Finding a paragraph never changes text and leaves the point where it was.
#pragma once

namespace wenx {

struct Line;

// The kinds of line_indent_kind below 0: separators.
inline constexpr int kind_no_line = -3;
inline constexpr int kind_formatter = -2;
inline constexpr int kind_blank = -1;

// 1 when the line line_indent_kind classified last begins with "\", else 0.
extern int backslash_line;
// The first and last line of the paragraph find_paragraph found last, and
// the kinds of its head and of its body's first line.
extern Line* para_head;
extern Line* para_tail;
extern int para_head_indent;
extern int para_body_indent;

// kind_no_line for null; kind_blank for a line of nothing but blanks and
// TABs; kind_formatter for a line beginning with "." or with "\" when the
// next line (or, on the buffer's last line, the line itself) begins with "\"
// too; 0 for another line beginning with "\"; otherwise the display column of
// the first character that is neither a blank nor a TAB.
int line_indent_kind(const Line* line);
// 1 when the line's kind is below 0 (a missing line is a separator).
int is_paragraph_separator(const Line* line);
// 1 for a separator or a line beginning with "\".
int breaks_paragraph(const Line* line);
// The last line of the run of lines after line of its kind that do not
// begin with "\"; a separator is returned as it is.
Line* last_line_of_same_indent(Line* line);
// Sets para_head, para_tail, para_head_indent and para_body_indent for the
// paragraph at point.  On a separator line dir -1 looks upward, any other
// dir downward; only separators that way is the complaint with the bell
// alone, nothing set.
void find_paragraph(int dir);

}  // namespace wenx
