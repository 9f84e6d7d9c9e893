// The private directory of one test and the fixture built on it.  Each test gets a fresh
// directory of its own, so tests run in parallel never see each other's files, HOME or TMP.
#include <stdlib.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "harness/harness.h"

namespace wenx::e2e {
namespace {

// The running test's name, made safe for a file name, so a kept directory can be recognised.
std::string test_name_part() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return "";
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') c = '_';
    if (name.size() > 60) name.resize(60);
    return name + "-";
}

}  // namespace

TestDir::TestDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("wenx-e2e-" + test_name_part() + "XXXXXX"))
            .string();
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    // Canonical, so that it compares equal to what the program's getcwd() reports.
    path_ = std::filesystem::canonical(pattern);
    std::filesystem::create_directory(home());
    std::filesystem::create_directory(tmp());
}

TestDir::~TestDir() {
    std::error_code ignored;
    // A test may leave read-only directories behind; give write permission back first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

void TestDir::write_file(const std::filesystem::path& name, std::string_view contents) const {
    auto full = path_ / name;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + full.string());
}

std::string dos_path(const std::filesystem::path& p) {
    std::string s = "c:" + p.string();
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string TestDir::read_file(const std::filesystem::path& name) const {
    auto full = path_ / name;
    std::ifstream in(full, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + full.string());
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool TestDir::exists(const std::filesystem::path& name) const {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, ignored));
}

Options TestDir::options(std::vector<std::string> argv) const {
    Options o;
    o.argv = std::move(argv);
    o.cwd = path_;
    o.home = home();
    o.tmp = tmp();
    return o;
}

Session& E2eTest::start(std::vector<std::string> argv, int rows, int cols) {
    Options o = dir.options(std::move(argv));
    o.rows = rows;
    o.cols = cols;
    return start(std::move(o));
}

Session& E2eTest::start(Options options) {
    sessions_.push_back(std::make_unique<Session>(std::move(options)));
    return *sessions_.back();
}

}  // namespace wenx::e2e
