#pragma once

#include <filesystem>
#include <string_view>

// Replaces a whole file so that a crash, a full disk or a failed step leaves either the
// old file or the new one, never a mix: the bytes go to a temporary file in the same
// directory, are flushed to disk, and the temporary is renamed over the target.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    virtual ~AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // The writer that goes straight to the operating system.
    static const AtomicFileWriter& system();

    // False when any step failed; the target is then exactly as it was, and one line on
    // stdout says why.
    bool write(const std::filesystem::path& target, std::string_view contents) const;

    // Removes the temporary files that a crash between a write and its rename left
    // beside the target; the target itself is never touched.
    static void remove_leftovers(const std::filesystem::path& target);

protected:
    // The steps, one by one, so that a test can make one of them fail (set errno too).
    virtual bool write_all(int fd, std::string_view contents) const;
    virtual bool sync(int fd) const;
    virtual bool replace(const std::filesystem::path& from, const std::filesystem::path& to) const;
};
