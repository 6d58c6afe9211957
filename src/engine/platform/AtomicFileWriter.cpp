#include "engine/platform/AtomicFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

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
    if (target.filename().empty()) {
        report(target, EINVAL);
        return false;
    }
    const auto directory = directory_of(target);
    std::string temporary = (directory / (target.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        report(target, errno);
        return false;
    }
    errno = 0;
    bool ok = write_all(fd, contents) && sync(fd);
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
