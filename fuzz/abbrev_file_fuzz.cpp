// Abbreviation files under random input, and their round trip.  The input is
// an abbreviation file, read by read-word-abbrev-file into empty tables.
// Whatever the input, nothing may crash or read the keyboard and the store
// stays sound.
//
// Then the tables are written with write-word-abbrev-file, emptied and read
// back from the file written.  The tables must come back the same, compared
// as sets of (table, name, phrase): the order within a bucket comes back
// reversed by design, and hooks are never written.  The round trip covers
// every table a file can give except one with a phrase that ends in a
// carriage return: the file's lines end in LF, and a CR before it reads as
// part of a CR LF line end.  (Such a phrase comes from a line that ends in
// CR CR LF.)
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>

#include "edit/abbrev.h"
#include "fuzz/support/fuzz_session.h"
#include "support/editor_session.h"

using namespace wenx;

namespace {

using Tables = std::set<std::tuple<int, std::string, std::string>>;

Tables all_abbrevs(bool* phrase_ends_in_cr) {
    Tables tables;
    for (int t = 0; t < abbrev_table_count; ++t)
        for (const AbbrevEntry* head : abbrev_tables[t])
            for (const AbbrevEntry* e = head; e; e = e->next) {
                std::string phrase = e->phrase;
                if (!phrase.empty() && phrase.back() == '\r') *phrase_ends_in_cr = true;
                fuzz::check(tables.emplace(t, e->name, phrase).second, "a name is twice in a table");
                fuzz::check(lookup_abbrev(t, e->name) == e, "an entry is not found by its name");
            }
    return tables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::reset_editor();
    fuzz::write_work_file("wenx.abb", std::string(reinterpret_cast<const char*>(data), size));
    fuzz::run_guarded(fuzz::Keyboard::forbidden,
                      [] { test::run_init_line("read-word-abbrev-file wenx.abb"); });
    fuzz::check_store_sound();
    bool cr = false;
    Tables read = all_abbrevs(&cr);
    int code = 0;
    fuzz::run_guarded(fuzz::Keyboard::forbidden,
                      [&] { code = test::run_init_line("write-word-abbrev-file written.abb"); });
    fuzz::check(code == 0, "the tables cannot be written");
    test::clear_abbrev_tables();
    fuzz::run_guarded(fuzz::Keyboard::forbidden,
                      [] { test::run_init_line("read-word-abbrev-file written.abb"); });
    bool ignored = false;
    Tables back = all_abbrevs(&ignored);
    if (!cr) fuzz::check(back == read, "the tables read back differ from those written");
    fuzz::check_store_sound();
    return 0;
}
