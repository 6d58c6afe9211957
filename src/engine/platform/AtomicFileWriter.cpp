/*
 * Writes a file through a uniquely named sibling and a rename, and sweeps away siblings that were
 * left behind. A write runs write_all, sync, close and replace in that order; the first failure
 * decides the reported error and leads to removal of the temporary. The sweep recognises
 * temporaries by name alone plus a file type check, so its pattern must stay in step with the
 * suffix used for writing.
 */
#include "engine/platform/AtomicFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// mkostemp replaces the six X with letters and digits.
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp-XXXXXX";
// Must equal the number of X in the suffix, or remove_leftovers matches no temporary.
constexpr std::size_t RANDOM_PART = 6;

// A bare "a.cfg" has no parent, so "." stands in. The temporary has to share the target's
// directory because a rename cannot cross file systems.
std::filesystem::path directory_of(const std::filesystem::path& target) {
    const auto parent = target.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

// Makes the rename itself durable. Some file systems cannot sync a directory; that
// costs durability on a power cut, not correctness, so it is not a failure.
void sync_directory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void report(const std::filesystem::path& target, int error) {
    std::printf("Could not write %s: %s\n", target.c_str(), std::strerror(error));
    std::fflush(stdout);
}

}  // namespace

const AtomicFileWriter& AtomicFileWriter::system() {
    static const AtomicFileWriter writer;
    return writer;
}

bool AtomicFileWriter::write(const std::filesystem::path& target, std::string_view contents) const {
    // A path such as "saves/" names no file. No system call has failed yet, so the error code is
    // supplied by hand.
    if (target.filename().empty()) {
        report(target, EINVAL);
        return false;
    }
    const auto directory = directory_of(target);
    std::string temporary =
        (directory / (target.filename().string() + std::string(TEMPORARY_SUFFIX))).string();
    // mkostemp writes the chosen name into the string, which from here on names the real file.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        report(target, errno);
        return false;
    }
    // Cleared so that a step that fails without setting errno shows up as 0 and is reported as
    // EIO.
    errno = 0;
    bool ok = write_all(fd, contents) && sync(fd);
    // Saved before close, which may overwrite errno. A close error counts only if the earlier
    // steps succeeded.
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) {
        ok = replace(temporary, target);
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        report(target, error != 0 ? error : EIO);
        return false;
    }
    sync_directory(directory);
    return true;
}

bool AtomicFileWriter::write_all(int fd, std::string_view contents) const {
    while (!contents.empty()) {
        // A write may take only part: if 4 of 10 bytes go out, the loop retries with the other 6.
        // An interrupted call is repeated.
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool AtomicFileWriter::sync(int fd) const {
    return ::fsync(fd) == 0;
}

bool AtomicFileWriter::replace(const std::filesystem::path& from,
                               const std::filesystem::path& to) const {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// For "a.cfg" it matches "a.cfg.tmp-" plus six characters, 16 in all. Do not call it during a
// write to the same target, whose temporary matches too.
void AtomicFileWriter::remove_leftovers(const std::filesystem::path& target) {
    if (target.filename().empty()) return;
    const std::string prefix = target.filename().string() + ".tmp-";
    const auto directory = directory_of(target);
    DIR* listing = ::opendir(directory.c_str());
    if (!listing) return;
    // Checks and removals go through the opened directory, so they stay in it even if its path is
    // renamed meanwhile.
    const int directory_fd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + RANDOM_PART || !name.starts_with(prefix)) continue;
        // Only files this writer could have made: never a directory or a link's target.
        struct stat info {};
        if (::fstatat(directory_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        ::unlinkat(directory_fd, entry->d_name, 0);
    }
    ::closedir(listing);
}
