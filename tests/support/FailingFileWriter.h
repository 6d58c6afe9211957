#pragma once

#include <cerrno>
#include <string_view>

#include "engine/platform/AtomicFileWriter.h"

// A real atomic writer that can be told to fail one of its steps, the way a full disk,
// an I/O error or a crash before the rename would.
class FailingFileWriter : public AtomicFileWriter {
public:
    enum class Step { NONE, WRITE, SYNC, REPLACE };

    Step fail_at = Step::NONE;

protected:
    bool write_all(int fd, std::string_view contents) const override {
        if (fail_at != Step::WRITE) return AtomicFileWriter::write_all(fd, contents);
        // Half the bytes reach the temporary file, then the disk is full.
        AtomicFileWriter::write_all(fd, contents.substr(0, contents.size() / 2));
        errno = ENOSPC;
        return false;
    }
    bool sync(int fd) const override {
        if (fail_at != Step::SYNC) return AtomicFileWriter::sync(fd);
        errno = EIO;
        return false;
    }
    bool replace(const std::filesystem::path& from,
                 const std::filesystem::path& to) const override {
        if (fail_at != Step::REPLACE) return AtomicFileWriter::replace(from, to);
        errno = EIO;
        return false;
    }
};
