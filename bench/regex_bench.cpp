// The pattern engine's speed: search_from_point over a buffer of 1.5 MB for
// patterns that occur nowhere in it (literals plain and folded, classes, a
// leading '.*', word bounds, alternatives, stars and a back-reference), so
// that every line is searched.  The buffer lives in the line
// store like any other, most of it in the temporary file behind the 64-block
// cache.  "--write-text=FILE" writes the same text as a file (lines joined by
// newlines) for comparisons with other programs, and exits.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "search/regex_compile.h"
#include "search/search.h"
#include "store/block_cache.h"
#include "store/buffer.h"
#include "store/line_pool.h"
#include "store/point.h"
#include "store/text.h"

namespace {

using namespace wenx;

constexpr std::size_t text_bytes = 1536 * 1024;

// Words of letters, digits and punctuation, never an underscore, so that
// every pattern below is absent.
std::vector<std::string> make_lines() {
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    static const char letters[] = "etaoinshrdlucmfwypvbgkqjxz";
    std::vector<std::string> lines;
    std::size_t total = 0;
    while (total < text_bytes) {
        std::string line;
        int width = 20 + static_cast<int>(next() % 60);
        while (static_cast<int>(line.size()) < width) {
            if (!line.empty()) line += ' ';
            int kind = static_cast<int>(next() % 16);
            int length = 1 + static_cast<int>(next() % 9);
            for (int i = 0; i < length; ++i) {
                if (kind == 0)
                    line += static_cast<char>('0' + next() % 10);
                else
                    line += letters[(next() % 26 + next() % 26) / 2];  // common letters first
            }
            if (kind == 1) line += ',';
            if (kind == 2) line += '.';
            if (kind == 3)
                line[line.size() - length] = static_cast<char>(line[line.size() - length] - 32);
        }
        total += line.size() + 1;
        lines.push_back(line);
    }
    return lines;
}

const std::vector<std::string>& text_lines() {
    static const std::vector<std::string> lines = make_lines();
    return lines;
}

Buffer bench_buffer;

void load_buffer() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    const char* tmp = std::getenv("TMPDIR");
    copy_string_n(tmp_file_pathname, tmp && *tmp ? tmp : "/tmp", path_storage_size - 1);
    init_block_cache();
    Line* prev = nullptr;
    for (const std::string& text : text_lines()) {
        Line* line = new_line_record();
        line->address = put_line(text.c_str());
        line->prev = prev;
        if (prev)
            prev->next = line;
        else
            bench_buffer.first_line = line;
        prev = line;
    }
    bench_buffer.last_line = prev;
    bench_buffer.line = bench_buffer.first_line;
    bench_buffer.char_index = 0;
    current_buffer = &bench_buffer;
    get_line(bench_buffer.line->address, line_buffer);
}

void search_absent(benchmark::State& state, const char* pattern, int regexp, int fold) {
    load_buffer();
    case_ignore_search = fold;
    compile_pattern(pattern, regexp, compiled_pattern, alternatives_table);
    std::uint64_t bytes = 0;
    for (const std::string& line : text_lines()) bytes += line.size() + 1;
    for (auto _ : state) {
        Position* found = search_from_point(1, compiled_pattern, alternatives_table);
        if (found) state.SkipWithError("the absent pattern was found");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    case_ignore_search = 0;
}

// The same patterns as bench/regex_vs_grep gives grep.
BENCHMARK_CAPTURE(search_absent, literal, "state_machine", 0, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search_absent, class, "[0-9][0-9]*_[a-z]", 1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search_absent, folded_literal, "State_Machine", 0, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search_absent, leading_any, ".*needle42", 1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search_absent, word, "\\<needle42\\>", 1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search_absent, alternatives,
                  "alpha1\\|beta2\\|gamma3\\|delta4\\|eps5\\|zeta6\\|eta7\\|theta8", 1, 0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search_absent, stars, "[a-z]*qqq[a-z]*zzz", 1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search_absent, backref, "\\(ab\\)c\\1x", 1, 0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--write-text=", 13) != 0) continue;
        std::FILE* f = std::fopen(argv[i] + 13, "wb");
        if (!f) {
            std::perror(argv[i] + 13);
            return 1;
        }
        for (const std::string& line : text_lines()) {
            std::fputs(line.c_str(), f);
            std::fputc('\n', f);
        }
        return std::fclose(f) == 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
