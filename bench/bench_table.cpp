// Reading the fairness table and evaluating its expressions and key notations.
#include "bench_table.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace wenx::bench {
namespace {

// Recursive descent over one expression; `at` is the next unread character.
class Parser {
  public:
    Parser(const std::string& text, const Variables& vars) : text_(text), vars_(vars) {}

    // Parses a sum and then insists that only blanks are left. "2 3" reads 2, finds "3" unread and
    // throws, so a typing slip cannot pass as a shorter expression.
    long whole() {
        long v = sum();
        skip_blanks();
        if (at_ != text_.size()) fail("unexpected '" + text_.substr(at_) + "'");
        return v;
    }

  private:
    // Skips blanks only; a tab inside an expression is an unexpected character.
    void skip_blanks() {
        while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    }
    // Consumes `c` only when it is the next character after blanks. On a mismatch that character
    // stays unread, so callers can try one operator after another.
    bool take(char c) {
        skip_blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    [[noreturn]] void fail(const std::string& why) const {
        throw std::runtime_error("expression \"" + text_ + "\": " + why);
    }
    // Lowest precedence, grouped from the left: "10-3-2" is (10-3)-2 = 5. The products are read by
    // product(), so "2+3*4" is 14.
    long sum() {
        long v = product();
        for (;;) {
            if (take('+'))
                v += product();
            else if (take('-'))
                v -= product();
            else
                return v;
        }
    }
    // Works from the left in integers, and division drops the remainder toward zero: "7/2*2" is
    // 3*2 = 6, not 7.
    long product() {
        long v = factor();
        for (;;) {
            if (take('*')) {
                v *= factor();
            } else if (take('/')) {
                long d = factor();
                if (d == 0) fail("division by zero");
                v /= d;
            } else {
                return v;
            }
        }
    }
    long factor() {
        // The minus applies to the factor alone and may repeat: "-2*3" is (-2)*3, and "--3" is 3.
        if (take('-')) return -factor();
        if (take('(')) {
            long v = sum();
            if (!take(')')) fail("missing ')'");
            return v;
        }
        skip_blanks();
        std::size_t start = at_;
        // Digits are tried before names, so a name cannot begin with a digit: "2rows" reads 2 and
        // leaves "rows" for whole() to refuse.
        if (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])))
                ++at_;
            return std::stol(text_.substr(start, at_ - start));
        }
        while (at_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
            ++at_;
        if (at_ == start) fail("a number or a name expected");
        std::string name = text_.substr(start, at_ - start);
        auto it = vars_.find(name);
        if (it == vars_.end()) fail("no variable " + name);
        return it->second;
    }

    // Both are references: the text and the variables must outlive the parser. evaluate() keeps to
    // this by using a temporary parser within one statement.
    const std::string& text_;
    const Variables& vars_;
    std::size_t at_ = 0;
};

// Keeps empty parts, so "a", two tabs, "b" gives three fields, and text without the separator
// gives one. load() depends on this to count the fields. The separator must not be empty, or the
// search would never advance.
std::vector<std::string> split(const std::string& s, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = s.find(separator, from);
        parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + separator.size();
    }
}

std::string trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Splits at any run of white space and so never returns an empty word; expand_keys relies on that
// when it looks at token[0].
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Values stay as unevaluated text because the variables depend on the terminal size of a run. When
// a name is repeated the last value wins, and "-" alone gives an expectation with nothing set.
Expect parse_expect(const std::string& text) {
    Expect e;
    if (text == "-") return e;
    for (const std::string& w : words(text)) {
        if (w == "exit") {
            e.exit = true;
            continue;
        }
        if (w == "follow") {
            e.follow = true;
            continue;
        }
        std::size_t eq = w.find('=');
        if (eq == std::string::npos) throw std::runtime_error("expectation without '=': " + w);
        std::string name = w.substr(0, eq), value = w.substr(eq + 1);
        if (name == "top")
            e.top = value;
        else if (name == "bottom")
            e.bottom = value;
        else if (name == "line")
            e.line = value;
        else if (name == "col")
            e.col = value;
        else if (name == "pages")
            e.pages = value;
        else
            throw std::runtime_error("unknown expectation " + name);
    }
    return e;
}

Layout parse_layout(const std::string& text) {
    Layout l;
    for (const std::string& w : words(text)) {
        std::size_t eq = w.find('=');
        // A word without '=' is all name with an empty value, which the checks for long, margin,
        // overlap and display all refuse.
        std::string name = w.substr(0, eq), value = eq == std::string::npos ? "" : w.substr(eq + 1);
        if (name == "first")
            l.first = value;
        else if (name == "last")
            l.last = value;
        else if (name == "long" && (value == "wrap" || value == "cut"))
            l.wrap = value == "wrap";
        else if (name == "margin" && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos)
            l.margin = std::stoi(value);
        else if (name == "overlap" && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos)
            l.overlap = std::stoi(value);
        else if (name == "display" &&
                 std::sscanf(value.c_str(), "%dx%d", &l.display_cols, &l.display_rows) == 2 &&
                 l.display_cols > 0 && l.display_rows > 0)
            ;
        else
            throw std::runtime_error("unknown layout setting " + w);
    }
    // `first` defaults to row 0, but there is no default for `last`, since it depends on how many
    // rows the editor keeps for itself below the text.
    if (l.last.empty()) throw std::runtime_error("layout without last=");
    return l;
}

// A name without '-' is its own family: find returns npos and substr then takes the whole name.
std::string family(const std::string& editor) {
    return editor.substr(0, editor.find('-'));
}

}  // namespace

long evaluate(const std::string& expression, const Variables& vars) {
    return Parser(expression, vars).whole();
}

KeyTable KeyTable::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    KeyTable table;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before blank and '#' lines are skipped, so the number in an error is the line's
        // real place in the file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        try {
            // The fields in order are editor, operation, setup keys, keys of the steps and
            // expectations. A "layout" row uses only the first two and the last.
            std::vector<std::string> f = split(line, "\t");
            if (f.size() != 5) throw std::runtime_error("5 tab-separated fields expected");
            for (auto& field : f) field = trimmed(field);
            const std::string &editor = f[0], &op = f[1];
            if (op == "layout") {
                table.layouts_[editor] = parse_layout(f[4]);
                continue;
            }
            Entry e;
            // An "n/a" row is stored, not dropped. entry() therefore finds it under the editor's
            // own name and does not go on to a row of the family that does have keys.
            e.available = f[3] != "n/a";
            if (e.available) {
                e.setup = f[2] == "-" ? "" : f[2];
                // Steps are separated by a bar with a blank on each side, so a '|' without both
                // blanks stays part of the keys.
                std::vector<std::string> keys = split(f[3], " | ");
                std::vector<std::string> expects = split(f[4], " | ");
                // Fewer expectations than steps are allowed: the steps without one keep an empty
                // Expect. A surplus expectation would belong to no step, so it is an error.
                if (expects.size() > keys.size())
                    throw std::runtime_error("more expectations than steps");
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    Step s;
                    s.keys = keys[i] == "-" ? "" : trimmed(keys[i]);
                    if (i < expects.size()) s.expect = parse_expect(expects[i]);
                    e.steps.push_back(std::move(s));
                }
            }
            // emplace leaves an existing row alone and reports false, which turns a duplicate of
            // editor and operation into an error instead of a silent choice between the two.
            if (!table.entries_.emplace(std::make_pair(editor, op), std::move(e)).second)
                throw std::runtime_error("a second row for " + editor + " " + op);
        } catch (const std::exception& x) {
            // Each fault in a row, from the field count to a bad expectation, passes through here
            // to gain the file and line. Expressions are not evaluated at this point, so their
            // errors come later, without the line.
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + x.what());
        }
    }
    return table;
}

std::optional<Entry> KeyTable::entry(const std::string& editor, const std::string& op) const {
    // The own name comes first, so a row for one variant overrides the family's row. For a name
    // without '-' both lookups are the same.
    for (const std::string& name : {editor, family(editor)}) {
        auto it = entries_.find({name, op});
        if (it != entries_.end()) return it->second;
    }
    return std::nullopt;
}

std::optional<Layout> KeyTable::layout(const std::string& editor) const {
    for (const std::string& name : {editor, family(editor)}) {
        auto it = layouts_.find(name);
        if (it != layouts_.end()) return it->second;
    }
    return std::nullopt;
}

std::string expand_keys(const std::string& keys, const Variables& vars,
                        const std::map<std::string, std::string>& texts) {
    std::string out;
    auto add = [&out](const std::string& token) {
        if (!out.empty()) out += ' ';
        out += token;
    };
    for (const std::string& token : words(keys)) {
        // The whole rest of the token is the name; no repetition is looked for in it. A text "a b"
        // becomes the three keys "a SPC b", because a plain blank would only separate tokens.
        if (token[0] == '$') {
            auto it = texts.find(token.substr(1));
            if (it == texts.end()) throw std::runtime_error("no text " + token);
            for (char c : it->second) add(c == ' ' ? "SPC" : std::string(1, c));
            continue;
        }
        std::size_t star = token.find('*');
        // A star in first position is a key itself, not a repetition.
        if (star == std::string::npos || star == 0) {
            add(token);
            continue;
        }
        // The first star divides key from count, so "X*2*3" is X six times. The token was cut at
        // white space, so the count can hold no blanks. A count of 0 adds no key at all.
        long n = evaluate(token.substr(star + 1), vars);
        if (n < 0) throw std::runtime_error("negative repetition in " + token);
        for (long i = 0; i < n; ++i) add(token.substr(0, star));
    }
    return out;
}

}  // namespace wenx::bench
