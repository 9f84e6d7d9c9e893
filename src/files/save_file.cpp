// Writing over a file without losing it: the text goes to a new file that
// replaces the old one whole, or, where the name must keep referring to the
// same file, into the file itself with its old bytes kept until the write has
// succeeded; and the ".bak" backups.
//
// Invariants kept here alone:
// - a save never loses the file: where the file can be replaced as a whole
//   (a regular file with one link, not reached through a symbolic link,
//   owned by the user, in a directory the user can write) the text goes to a
//   new file in the same directory, which is flushed to the disk, closed, and
//   only then renamed over the name; on any failure the new file is removed,
//   no backup is made and the old file stays exactly as it was.  Everywhere
//   else (links, devices, another owner, a new file) the file is written in
//   place, and the backup of a file with links is a copy, so its links stay;
//   the old bytes of a file written in place are kept (in the backup, else
//   in a private copy) until the write has succeeded, and put back when it
//   fails;
// - every file written is committed to the disk and closed with each result
//   seen, so that a write the system reports late is no success;
// - a save file in progress is registered with the platform, so it is
//   removed at exit and on the ending signals.
#include "files/save_file.h"

#include <cerrno>
#include <string>

#include "edit/char_class.h"
#include "files/file_io.h"
#include "files/paths.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "store/block_cache.h"
#include "store/errors.h"
#include "store/stream.h"

namespace wenx {

namespace {

// Closes a stream on a way out that is already failing: nothing it does may
// raise a second error.
void close_quietly(Stream* stream) {
    try {
        stream_close(stream);
    } catch (...) {
    }
}

// The backup name of a file: ".bak" in place of the extension of its base
// name; empty when the extension is ".bak" already.  A dot that begins the
// base name starts no extension (".profile" backs up as ".profile.bak",
// not as a ".bak" that every such file would share).
std::string backup_name(const char* name) {
    std::string bak = name;
    std::size_t base = static_cast<std::size_t>(base_name(name) - name);
    std::size_t dot = bak.rfind('.');
    if (dot != std::string::npos && dot > base) {
        if (casefold_compare(bak.c_str() + dot, ".bak") == 0) return std::string();
        bak.resize(dot);
    }
    bak += ".bak";
    return bak;
}

// The directory a name lies in: the part before its last separator, the
// root for a name in the root, "." for a name without one.
std::string directory_of(const char* name) {
    std::size_t base = static_cast<std::size_t>(base_name(name) - name);
    if (base == 0) return ".";
    if (name[base - 1] == ':') return std::string(name, base) + ".";
    std::string directory(name, base - 1);
    if (directory.empty() || directory.back() == ':') directory += name[base - 1];
    return directory;
}

// Copies the bytes of the file name to the open handle, which stays open;
// false when the file cannot be opened or a read or a write failed.
bool copy_bytes(const char* from_name, int to) {
    int from = platform::dos_open(from_name, platform::open_read);
    if (from < 0) return false;
    bool ok = true;
    char block[4096];
    for (;;) {
        int n = platform::dos_read(from, block, sizeof block);
        if (n == 0) break;
        if (n < 0 || platform::dos_write(to, block, static_cast<std::size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    platform::dos_close(from);
    return ok;
}

// The backup of a file whose name must keep referring to the same file
// (several links, a symbolic link): a copy with the file's permission bits.
// Failures are ignored, as for any backup; a copy cut short is removed.
// True when the backup was made.
bool copy_backup(const char* name, unsigned mode) {
    std::string bak = backup_name(name);
    if (bak.empty()) return false;
    platform::dos_remove(bak.c_str());
    int to = platform::dos_create_new(bak.c_str(), mode & 0777);
    if (to < 0) return false;
    bool ok = copy_bytes(name, to);
    if (platform::dos_close(to) != 0) ok = false;
    if (!ok) platform::dos_remove(bak.c_str());
    return ok;
}

[[noreturn]] void io_error(const char* name, int handle) {
    error("[I/O error(%d); file = %s, fd = %d]", platform::last_error(), display_file_name(name, 0),
          handle);
}

// Ends a stream a writer has filled: flushed, committed to the disk and
// closed, each result seen, for a full disk, a quota or a network file system
// may report a write only at the commit or the close, and a file whose close
// failed may not hold what was written.  Every failure is the I/O error; the
// stream's slot is given back all the same (a caller's clean-up may still
// close it: a free slot is left alone).
void finish_write(Stream* stream, const char* name) {
    int handle = stream->handle;
    stream_flush(stream);
    if (platform::dos_commit(handle) != 0) io_error(name, handle);
    stream->handle = -1;
    stream_close(stream);
    if (platform::dos_close(handle) != 0) io_error(name, handle);
}

// Made before a file is opened for writing.  When nothing is at the name yet
// and the scope is left before kept() (an unwind: a full device, a file-size
// limit), the file the write has created is removed again, so no file cut
// short is left where there was none.  A file that existed is never removed.
// The name must outlive the guard.
class NewFileGuard {
  public:
    explicit NewFileGuard(const char* name) : name_(name) {
        platform::FileStatus status;
        armed_ = platform::dos_lstat(name, &status) != 0;
    }
    ~NewFileGuard() {
        if (armed_) platform::dos_remove(name_);
    }
    NewFileGuard(const NewFileGuard&) = delete;
    NewFileGuard& operator=(const NewFileGuard&) = delete;
    // The file is written whole: it stays.
    void kept() { armed_ = false; }

  private:
    const char* name_;
    bool armed_;
};

// A save file in progress: removed, and forgotten by the platform's clean-up,
// unless it has been renamed over the user's file.
class SaveFile {
  public:
    SaveFile() = default;
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;
    ~SaveFile() {
        if (name_.empty()) return;
        platform::dos_remove(name_.c_str());
        platform::unregister_cleanup_file(slot_);
    }

    // Creates a new file in the directory, exclusively; the handle or -1.
    int create(const std::string& directory, unsigned mode) {
        std::string prefix = directory;
        if (prefix.back() != '/' && prefix.back() != '\\' && prefix.back() != ':') prefix += '/';
        for (int attempt = 0; attempt < 1000; ++attempt) {
            std::string candidate = prefix + ".wenx-save-" + std::to_string(serial++ % 100000);
            if (candidate.size() >= path_storage_size) {
                platform::set_last_error(ENAMETOOLONG);
                return -1;
            }
            int handle = platform::dos_create_new(candidate.c_str(), mode);
            if (handle < 0) {
                if (platform::last_error() == EEXIST) continue;
                return -1;
            }
            name_ = candidate;
            std::string native;
            if (platform::resolve_path(name_.c_str(), native) && !native.empty() &&
                native[0] == '/')
                slot_ = platform::register_cleanup_file(native.c_str());
            return handle;
        }
        platform::set_last_error(EEXIST);
        return -1;
    }
    const char* name() const { return name_.c_str(); }
    // The file now has the user's name: nothing to remove.
    void renamed() {
        platform::unregister_cleanup_file(slot_);
        name_.clear();
    }

  private:
    // Names already tried by this run are not tried again.
    static unsigned serial;
    std::string name_;
    int slot_ = -1;
};

unsigned SaveFile::serial = 0;

// The whole-file replacement described at the top of this file.  The file
// exists, is writable and may be replaced; status is what it is now.  False,
// with nothing changed, when the new file cannot be given the old file's
// group (the user is not in it): the file is then written in place.
bool replace_file(const char* name, const platform::FileStatus& status, const FileWrite& how) {
    bool backup = how.backups && make_backup_files != 0;
    SaveFile save;
    // The written file has the old file's permission bits, with a backup or
    // without (a script stays executable); it stays private until its group
    // is the old file's.
    int handle = save.create(directory_of(name), 0600);
    if (handle < 0) complain("Couldn't %s \"%s\".", "create", name);
    if (platform::dos_fchown_group(handle, status.gid) != 0) {
        platform::dos_close(handle);
        return false;
    }
    if (platform::dos_chmod(save.name(), status.mode & 0777) != 0) {
        platform::dos_close(handle);
        complain("Couldn't %s \"%s\".", "create", name);
    }

    file_line_count = 0;
    file_char_count = 0;
    Stream* stream = attach_file_stream(name, handle, file_mode_write, how.buffer, how.quiet);
    try {
        how.put(stream);
        finish_write(stream, name);
    } catch (...) {
        close_quietly(stream);
        throw;
    }

    std::string bak = backup ? backup_name(name) : std::string();
    bool backed_up = false;
    if (!bak.empty()) {
        platform::dos_remove(bak.c_str());
        backed_up = platform::dos_link(name, bak.c_str()) == 0;
    }
    if (platform::dos_rename(save.name(), name) != 0) {
        int e = platform::last_error();
        if (backed_up) platform::dos_remove(bak.c_str());
        platform::set_last_error(e);
        error("Couldn't %s \"%s\".", "write", name);
    }
    save.renamed();
    if (how.quiet != 1) report_file_counts();
    return true;
}

// Keeps the bytes of a file about to be written in place in a private copy
// beside it, or in the temporary directory when its own cannot be written.
// A copy that cannot be made refuses the write, before anything changes.
void keep_old_bytes(SaveFile& copy, const char* name) {
    int handle = copy.create(directory_of(name), 0600);
    if (handle < 0) handle = copy.create(tmp_file_pathname, 0600);
    bool ok = handle >= 0 && copy_bytes(name, handle);
    if (handle >= 0 && platform::dos_close(handle) != 0) ok = false;
    if (!ok) complain("Couldn't %s \"%s\".", "create", name);
}

// Puts the kept bytes back into a file whose write in place failed; the
// failure's own error is what is reported, so nothing here raises another.
void put_back_old_bytes(const char* name, const char* kept) {
    int handle = platform::dos_open(name, platform::open_write);
    if (handle < 0) return;
    if (platform::dos_truncate(handle, 0) == 0) copy_bytes(kept, handle);
    platform::dos_close(handle);
}

// Whether the file at name may be replaced as a whole: link_status is what
// the name itself is.
bool replaceable(const char* name, const platform::FileStatus& link_status) {
    if (!link_status.is_regular || link_status.is_symlink || link_status.links != 1) return false;
    if (!platform::dos_is_owner(link_status)) return false;
    return platform::dos_access(directory_of(name).c_str(), platform::access_write) == 0;
}

}  // namespace

void write_over(const char* name, const FileWrite& how) {
    // Made before any backup: a file renamed away is not one this write
    // creates.
    NewFileGuard created(name);
    platform::FileStatus link_status;
    platform::FileStatus status;
    bool exists = platform::dos_lstat(name, &link_status) == 0;
    bool reached = exists && platform::dos_stat(name, &status) == 0;
    // A file that may not be written fails at the open, before anything
    // changes (no backup either).
    if (reached && platform::dos_access(name, platform::access_write) != 0)
        complain("Couldn't %s \"%s\".", "create", name);
    if (reached && replaceable(name, link_status) && replace_file(name, status, how)) return;
    // A file written in place is cut at the open: until the write has
    // succeeded its old bytes are kept, by the backup when one is made, else
    // in a copy of their own, so that a failed write puts them back.
    const bool old_bytes = reached && status.is_regular;
    std::string bak;  // the backup that holds them
    bool renamed_away = false;
    if (how.backups && make_backup_files && old_bytes) {
        if (link_status.is_symlink || status.links > 1) {
            if (copy_backup(name, status.mode)) bak = backup_name(name);
        } else {
            make_backup_file(name);
            platform::FileStatus left;
            renamed_away = platform::dos_lstat(name, &left) != 0;
            if (renamed_away) bak = backup_name(name);
        }
    }
    SaveFile copy;
    if (old_bytes && bak.empty()) keep_old_bytes(copy, name);
    long old_length;
    Stream* stream;
    try {
        stream = open_file(name, how.buffer, file_mode_write, 2, how.quiet, &old_length);
    } catch (...) {
        if (renamed_away) platform::dos_rename(bak.c_str(), name);
        throw;
    }
    // The file made in place of the one renamed to the backup takes its
    // permission bits, not file-creation-mode's.
    if (renamed_away) platform::dos_chmod(name, status.mode & 0777);
    try {
        how.put(stream);
        finish_write(stream, name);
    } catch (...) {
        close_quietly(stream);
        if (renamed_away)
            platform::dos_rename(bak.c_str(), name);
        else if (old_bytes)
            put_back_old_bytes(name, bak.empty() ? copy.name() : bak.c_str());
        throw;
    }
    created.kept();
    if (how.quiet != 1) report_file_counts();
}

void append_to(const char* name, const FileWrite& how) {
    long old_length;
    Stream* stream = open_file(name, how.buffer, file_mode_append, 2, how.quiet, &old_length);
    try {
        how.put(stream);
        finish_write(stream, name);
    } catch (...) {
        if (old_length >= 0) {
            if (stream->flags != 0) {
                platform::dos_truncate(stream->handle, old_length);
            } else {
                // The handle is closed already (its close failed): the file
                // is opened again to be cut.
                int cut = platform::dos_open(name, platform::open_write);
                if (cut >= 0) {
                    platform::dos_truncate(cut, old_length);
                    platform::dos_close(cut);
                }
            }
        }
        close_quietly(stream);
        if (old_length < 0) platform::dos_remove(name);
        throw;
    }
    if (how.quiet != 1) report_file_counts();
}

void write_file_whole(const char* name, unsigned char* buffer,
                      const std::function<void(Stream*)>& put) {
    FileWrite how;
    how.put = put;
    how.buffer = buffer;
    how.backups = false;
    how.quiet = 1;
    write_over(name, how);
}

void make_backup_file(const char* name) {
    std::string bak = backup_name(name);
    if (bak.empty()) return;
    platform::dos_remove(bak.c_str());
    platform::dos_rename(name, bak.c_str());
}

}  // namespace wenx
