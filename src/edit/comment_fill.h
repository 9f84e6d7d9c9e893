// Comment filling: the block comment around the point taken out of its
// decoration, filled to a margin narrowed by it, and decorated again, in the
// shape the variable `comment-format` gives.
//
// The format is four parts separated by "%!" or "%c": the opening, the line
// header, the line trailer and the closing; "%n" is a line break (opening and
// closing only), "%t" a TAB, "%%" a "%".  This concern keeps these promises:
// a format is parsed whole before anything changes, and a format that cannot
// be parsed (a bad escape, a line break in the header or trailer, other than
// four parts, a part longer than comment_part_size - 1, an opening or closing
// with nothing to search for) changes nothing and leaves the parts of the
// last good format in place; the text searched for is matched as it stands,
// whatever characters it holds; the marks of one fill-comment are given back
// on every way out.
#pragma once

namespace wenx {

inline constexpr int comment_part_size = 20;
// The parsed parts, a line break held as a carriage return.
extern char comment_opening[comment_part_size];
extern char comment_header[comment_part_size];
extern char comment_trailer[comment_part_size];
extern char comment_closing[comment_part_size];
// The opening and the closing as they are searched for (trim_comment_part).
extern char comment_opening_text[comment_part_size];
extern char comment_closing_text[comment_part_size];
// 1 when the closing holds a line break.
extern int comment_newlines;

// Fills the parts and the derived texts from a format, or complains with
// nothing changed.
// The variable `comment-format`: the template of fill-comment.
extern char comment_format[80];

void parse_comment_format(const char* format);
// The part without its leading blanks, TABs and line breaks, without line
// breaks inside and without trailing blanks and TABs.  destination holds
// comment_part_size bytes.
void trim_comment_part(const char* source, char* destination);
// The whole of fill-comment with a format.
void fill_comment_with_format(const char* format);

}  // namespace wenx
