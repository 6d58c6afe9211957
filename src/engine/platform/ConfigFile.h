#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/platform/AtomicFileWriter.h"

// One typed value of the store: integer, real, boolean, text, or list of texts.
using ConfigValue = std::variant<std::int64_t, double, bool, std::string, std::vector<std::string>>;

// A sectioned, typed key-value file:
//
//   [progress]
//   coins=12
//   drag_sensitivity=1.0
//   player_username="u4220260707153012"
//   owned_skins=["ruby","sky"]
//
// Sections and keys stay in the order they were read or first set, including those
// the program does not know, so a writer that changes a few keys leaves the rest as
// it found them. Names are letters, digits, '_', '-' and '.'.
class ConfigFile {
public:
    struct Entry {
        std::string key;
        ConfigValue value;
        bool operator==(const Entry&) const = default;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        bool operator==(const Section&) const = default;
    };

    enum class LoadResult {
        LOADED,
        MISSING,     // no file: not an error
        INVALID,     // not a regular file, too large, or not in this format
        UNREADABLE,  // there, but reading it failed (an I/O error, no descriptors,
                     // memory or permission): it may be fine the next time
    };

    // Files beyond this size are not read; a real one is a few hundred bytes.
    static constexpr std::size_t MAX_FILE_SIZE = 64u << 20;

    // The text form. parse gives nothing when any line is malformed.
    static std::optional<ConfigFile> parse(std::string_view text);
    std::string to_text() const;

    // Replaces the contents with the file's; on anything but LOADED the store is empty.
    // Only regular files are opened, so a FIFO or a device never blocks or is read.
    // `error`, when given, receives errno of an UNREADABLE read.
    LoadResult load(const std::filesystem::path& path, int* error = nullptr);
    // Atomic; false when the file could not be written, which then is unchanged.
    bool save(const std::filesystem::path& path,
              const AtomicFileWriter& writer = AtomicFileWriter::system()) const;

    // The rule for every writer of a shared file: read the whole current file (empty
    // when missing or invalid), let `change` edit only its own keys, write it all
    // back. An invalid file is first kept beside it as "<name>.bad"; a file that could
    // not be read is left as it is, nothing is written, and one line says so.
    static bool update(const std::filesystem::path& path,
                       const std::function<void(ConfigFile&)>& change,
                       const AtomicFileWriter& writer = AtomicFileWriter::system());
    // Renames the file to "<name>.bad", replacing an older one, and says so on stdout.
    static bool keep_as_bad(const std::filesystem::path& path);

    static bool is_valid_name(std::string_view name);

    bool has_section(std::string_view section) const;
    bool has_key(std::string_view section, std::string_view key) const;
    const ConfigValue* find(std::string_view section, std::string_view key) const;
    const std::vector<Section>& sections() const { return _sections; }

    // Each getter gives `fallback` when the key is absent or holds another type; a real
    // also accepts an integer.
    std::int64_t get_int(std::string_view section, std::string_view key,
                         std::int64_t fallback = 0) const;
    double get_real(std::string_view section, std::string_view key, double fallback = 0.0) const;
    bool get_bool(std::string_view section, std::string_view key, bool fallback = false) const;
    std::string get_text(std::string_view section, std::string_view key,
                         std::string_view fallback = {}) const;
    std::vector<std::string> get_text_list(std::string_view section, std::string_view key,
                                           std::vector<std::string> fallback = {}) const;

    // Setters add the section and key at the end when new, and keep their place when
    // not. False for an invalid name or a real that is not finite; nothing changes then.
    bool set(std::string_view section, std::string_view key, ConfigValue value);
    bool set_int(std::string_view section, std::string_view key, std::int64_t value) {
        return set(section, key, ConfigValue(std::in_place_type<std::int64_t>, value));
    }
    bool set_real(std::string_view section, std::string_view key, double value) {
        return set(section, key, ConfigValue(std::in_place_type<double>, value));
    }
    bool set_bool(std::string_view section, std::string_view key, bool value) {
        return set(section, key, ConfigValue(std::in_place_type<bool>, value));
    }
    bool set_text(std::string_view section, std::string_view key, std::string_view value) {
        return set(section, key, ConfigValue(std::in_place_type<std::string>, value));
    }
    bool set_text_list(std::string_view section, std::string_view key,
                       std::vector<std::string> value) {
        return set(section, key,
                   ConfigValue(std::in_place_type<std::vector<std::string>>, std::move(value)));
    }

    void erase_key(std::string_view section, std::string_view key);
    void erase_section(std::string_view section);
    void clear() { _sections.clear(); }

    bool operator==(const ConfigFile&) const = default;

private:
    Section* find_section(std::string_view name);
    const Section* find_section(std::string_view name) const;
    Section& section_for_write(std::string_view name);

    std::vector<Section> _sections;
};
