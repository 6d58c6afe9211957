/*
 * Stores typed settings as named sections of key=value lines and moves them between memory and
 * disk. Loading reads the whole file under a size limit, then parses it line by line, and a single
 * bad line rejects everything. Saving formats every value so that parsing gives back the same
 * type, then hands the text to an AtomicFileWriter. The update function joins both into a read,
 * change and write cycle, and uses the load result to decide whether writing is allowed. Getters
 * never fail: a missing key or a wrong type yields the caller's fallback.
 */
#include "engine/platform/ConfigFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Dropping '\r' lets files with Windows line endings parse. Newlines need no handling, as parse
// splits on them first.
std::string_view trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Accepts exactly one JSON string, or exactly one flat array of strings, and stops at
// the first thing else, so deep or huge garbage costs one pass and no tree.
class TextSax final : public nlohmann::json_sax<Json> {
public:
    explicit TextSax(bool list) : _list(list) {}

    std::string text;
    std::vector<std::string> items;

    // Returning false from a handler makes sax_parse stop and report failure. In list mode a
    // string counts only between the brackets, so a bare string is refused there.
    bool string(string_t& value) override {
        if (!_list && !_done) {
            text = std::move(value);
            _done = true;
            return true;
        }
        if (_list && _open) {
            items.push_back(std::move(value));
            return true;
        }
        return false;
    }
    bool start_array(std::size_t) override {
        // An open array refuses a nested one, which keeps the list flat.
        if (!_list || _open || _done) return false;
        _open = true;
        return true;
    }
    bool end_array() override {
        if (!_open) return false;
        _open = false;
        _done = true;
        return true;
    }
    bool null() override { return false; }
    bool boolean(bool) override { return false; }
    bool number_integer(number_integer_t) override { return false; }
    bool number_unsigned(number_unsigned_t) override { return false; }
    bool number_float(number_float_t, const string_t&) override { return false; }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return false; }
    bool key(string_t&) override { return false; }
    bool end_object() override { return false; }
    // Returning false turns malformed JSON into a plain failed parse rather than an exception.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool _list;
    bool _open = false;
    bool _done = false;
};

// The parser also insists on reaching the end of the text, so ["a"] followed by anything but white
// space is refused.
std::optional<ConfigValue> parse_json_value(std::string_view text, bool list) {
    TextSax sax(list);
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &sax)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (list) return ConfigValue(std::move(sax.items));
    return ConfigValue(std::move(sax.text));
}

// Needs non-empty text, because it looks at the first character; parse_value sees to that. Digits
// with an optional minus make an integer, anything else is tried as a real.
std::optional<ConfigValue> parse_number(std::string_view text) {
    const bool integral = std::all_of(text.begin() + (text.front() == '-' ? 1 : 0), text.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (integral) {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        // A lone "-" passes the digit test but fails here. So does 9223372036854775808, one past
        // the largest value: it is refused, not turned into a real.
        if (error != std::errc() || end != last) return std::nullopt;
        return ConfigValue(value);
    }
    // from_chars also reads "inf" and "nan"; the store holds finite reals only.
    const bool real_chars = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    });
    if (!real_chars) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Comparing the end refuses "1.2.3", where reading stops after 1.2. A leading plus is refused
    // too, since from_chars does not take one, and 1e999 is out of range.
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return ConfigValue(value);
}

// The first character picks the type, and the words true and false must be lower case. An unquoted
// word falls through to parse_number and fails, so text has to be in quotes.
std::optional<ConfigValue> parse_value(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text == "true") return ConfigValue(true);
    if (text == "false") return ConfigValue(false);
    if (text.front() == '"') return parse_json_value(text, false);
    if (text.front() == '[') return parse_json_value(text, true);
    return parse_number(text);
}

std::string format_real(double value) {
    char buffer[64];
    // With no precision given, to_chars writes the shortest text that reads back as the same
    // double.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc() ? end : buffer);
    // Always a point, so the value reads back as a real and not an integer.
    if (text.find('.') != std::string::npos) return text;
    const auto exponent = text.find_first_of("eE");
    if (exponent == std::string::npos) return text + ".0";
    // The point goes before the exponent: "1e+30" becomes "1.0e+30", whereas a plain "3" became
    // "3.0" above.
    return text.insert(exponent, ".0");
}

// The JSON dump also escapes line breaks inside the text. A raw one would split the entry, as
// parse takes one line at a time.
std::string format_text(const std::string& text) {
    // Invalid UTF-8 becomes U+FFFD rather than an unreadable file.
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string format_value(const ConfigValue& value) {
    struct Formatter {
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const { return format_real(v); }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(const std::string& v) const { return format_text(v); }
        std::string operator()(const std::vector<std::string>& v) const {
            std::string out = "[";
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (i > 0) out += ',';
                out += format_text(v[i]);
            }
            return out + "]";
        }
    };
    return std::visit(Formatter{}, value);
}

using LoadResult = ConfigFile::LoadResult;

// Call this straight after the failing call, before anything else can change errno. The error
// pointer may be null.
LoadResult failed_read(int* error) {
    if (error) *error = errno;
    return LoadResult::UNREADABLE;
}

int open_for_reading(const std::filesystem::path& path) {
    int fd;
    do {
        // If a FIFO has taken the path since it was checked, O_NONBLOCK keeps the open from
        // waiting for a writer. O_NOCTTY keeps a terminal from becoming the controlling one.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A transient failure (EIO, EMFILE, ENOMEM, ...) must not pass for a missing file:
// the caller would write defaults over the player's data.
LoadResult read_file(const std::filesystem::path& path, std::string& out, int* error) {
    // Looked at before it is opened, so that a FIFO, socket or device is never opened.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Only ENOENT means missing. Any other error, such as denied access to a directory on the
        // path, counts as unreadable, and update then refuses to write.
        return errno == ENOENT ? LoadResult::MISSING : failed_read(error);
    }
    if (!S_ISREG(info.st_mode)) return LoadResult::INVALID;
    const int fd = open_for_reading(path);
    if (fd < 0) return errno == ENOENT ? LoadResult::MISSING : failed_read(error);
    // It may have been replaced in between.
    if (::fstat(fd, &info) != 0) {
        // The result is taken before close, which could overwrite errno.
        const LoadResult result = failed_read(error);
        ::close(fd);
        return result;
    }
    // These checks concern the opened file itself, which a rename at the path can no longer swap.
    if (!S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) > ConfigFile::MAX_FILE_SIZE) {
        ::close(fd);
        return LoadResult::INVALID;
    }
    out.clear();
    char buffer[1 << 16];
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            const LoadResult result = failed_read(error);
            ::close(fd);
            return result;
        }
        out.append(buffer, static_cast<std::size_t>(count));
        // Checked again while reading, because the file may grow after its size was taken. The
        // text thus exceeds the limit by at most one buffer before reading stops.
        if (out.size() > ConfigFile::MAX_FILE_SIZE) {
            ::close(fd);
            return LoadResult::INVALID;
        }
    }
    ::close(fd);
    return LoadResult::LOADED;
}

}  // namespace

// Names cannot contain '=', brackets, blanks or line breaks, so to_text can write them unescaped
// and parse can split lines without ambiguity. Non-ASCII letters are refused as well.
bool ConfigFile::is_valid_name(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

// Gives a complete file or nothing. Empty text is a valid file without sections. There is no
// comment syntax: a line starting with '#' or ';' fails, either for lack of '=' or because its key
// is not a valid name.
std::optional<ConfigFile> ConfigFile::parse(std::string_view text) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    // The mark would otherwise become part of the first line and make it fail.
    if (text.substr(0, byte_order_mark.size()) == byte_order_mark) {
        text.remove_prefix(byte_order_mark.size());
    }
    ConfigFile file;
    // Lookups by name, so that a file of many sections or keys still parses in one pass
    // rather than in time growing with the square of its length.
    std::map<std::string_view, std::size_t> section_at;
    // The section index is part of the key, so the same name in two sections stays apart. Both
    // maps hold views into the input text and indices into the vectors; pointers to entries would
    // dangle once a vector grows.
    std::map<std::pair<std::size_t, std::string_view>, std::size_t> entry_at;
    std::optional<std::size_t> current;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        // On a last line without a newline, find gives npos and substr takes all that is left.
        const auto line = trim(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.empty()) continue;

        if (line.front() == '[') {
            // This also refuses a lone "[", so at least two characters remain and the subtraction
            // below cannot wrap around.
            if (line.back() != ']') return std::nullopt;
            const auto name = trim(line.substr(1, line.size() - 2));
            if (!is_valid_name(name)) return std::nullopt;
            // A repeated section merges into the first.
            const auto [at, added] = section_at.try_emplace(name, file._sections.size());
            if (added) file._sections.push_back({std::string(name), {}});
            current = at->second;
            continue;
        }
        const auto equals = line.find('=');
        // A key ahead of the first section header is refused. The line splits at its first '=', so
        // a quoted value may contain more of them.
        if (!current || equals == std::string_view::npos) return std::nullopt;
        const auto key = trim(line.substr(0, equals));
        auto value = parse_value(trim(line.substr(equals + 1)));
        if (!is_valid_name(key) || !value) return std::nullopt;
        // A repeated key: the later value wins, in the first one's place.
        std::vector<Entry>& entries = file._sections[*current].entries;
        // The stored position is the one a new entry will get. If the first key is at 0 and is
        // repeated, try_emplace adds nothing and returns that 0.
        const auto [at, added] = entry_at.try_emplace({*current, key}, entries.size());
        if (added) {
            entries.push_back({std::string(key), std::move(*value)});
        } else {
            entries[at->second].value = std::move(*value);
        }
    }
    return file;
}

// Sections and keys come out in stored order, with a blank line between sections. A section
// without keys still gets its header, so it survives a save and a load.
std::string ConfigFile::to_text() const {
    std::string out;
    for (const Section& section : _sections) {
        if (!out.empty()) out += '\n';
        out += '[' + section.name + "]\n";
        for (const Entry& entry : section.entries) {
            out += entry.key + '=' + format_value(entry.value) + '\n';
        }
    }
    return out;
}

// Clears first, so a failed load does not leave the previous file's values looking current. The
// error is set only for UNREADABLE.
ConfigFile::LoadResult ConfigFile::load(const std::filesystem::path& path, int* error) {
    clear();
    std::string text;
    const LoadResult result = read_file(path, text, error);
    if (result != LoadResult::LOADED) return result;
    // Parsed into a separate object, so a file that breaks off halfway contributes nothing.
    auto parsed = parse(text);
    if (!parsed) return LoadResult::INVALID;
    *this = std::move(*parsed);
    return LoadResult::LOADED;
}

bool ConfigFile::save(const std::filesystem::path& path, const AtomicFileWriter& writer) const {
    return writer.write(path, to_text());
}

// Rereads the file just before changing it, so keys that the callback leaves alone are kept as
// they are on disk. The callback does not run if the file is unreadable or a bad one cannot be set
// aside.
bool ConfigFile::update(const std::filesystem::path& path,
                        const std::function<void(ConfigFile&)>& change,
                        const AtomicFileWriter& writer) {
    ConfigFile file;
    int error = 0;
    switch (file.load(path, &error)) {
        case LoadResult::UNREADABLE:
            // Writing now would replace what is in it with only this writer's keys.
            std::printf("%s could not be read (%s); not written\n", path.c_str(),
                        std::strerror(error));
            std::fflush(stdout);
            return false;
        case LoadResult::INVALID:
            // Never write over a file that could not be parsed: the player's data may
            // still be recovered from it by hand.
            if (!keep_as_bad(path)) return false;
            break;
        // A missing file is no obstacle: the change starts from an empty store and the save
        // creates the file.
        case LoadResult::MISSING:
        case LoadResult::LOADED:
            break;
    }
    change(file);
    return file.save(path, writer);
}

// Moves the file instead of copying it, replacing an earlier ".bad" file of that name. Afterwards
// nothing exists at the path until the save succeeds.
bool ConfigFile::keep_as_bad(const std::filesystem::path& path) {
    const std::filesystem::path bad = path.string() + ".bad";
    if (::rename(path.c_str(), bad.c_str()) != 0) {
        std::printf("%s could not be read, nor kept as %s: %s\n", path.c_str(), bad.c_str(),
                    std::strerror(errno));
        std::fflush(stdout);
        return false;
    }
    std::printf("%s could not be read; kept it as %s\n", path.c_str(), bad.c_str());
    std::fflush(stdout);
    return true;
}

bool ConfigFile::has_section(std::string_view section) const {
    return find_section(section) != nullptr;
}

bool ConfigFile::has_key(std::string_view section, std::string_view key) const {
    return find(section, key) != nullptr;
}

// The pointer leads into the stored entry, so use it before the next change: adding or erasing
// entries can move or destroy it.
const ConfigValue* ConfigFile::find(std::string_view section, std::string_view key) const {
    const Section* found = find_section(section);
    if (found == nullptr) return nullptr;
    for (const Entry& entry : found->entries) {
        if (entry.key == key) return &entry.value;
    }
    return nullptr;
}

std::int64_t ConfigFile::get_int(std::string_view section, std::string_view key,
                                 std::int64_t fallback) const {
    const ConfigValue* value = find(section, key);
    // The type must match exactly: a stored 2.0 is a real and gives the fallback, not 2.
    if (value == nullptr || !std::holds_alternative<std::int64_t>(*value)) return fallback;
    return std::get<std::int64_t>(*value);
}

double ConfigFile::get_real(std::string_view section, std::string_view key, double fallback) const {
    const ConfigValue* value = find(section, key);
    if (value == nullptr) return fallback;
    if (const auto* real = std::get_if<double>(value)) return *real;
    // Integers are accepted too, so a hand-written volume=1 works where a real is expected.
    if (const auto* integer = std::get_if<std::int64_t>(value)) {
        return static_cast<double>(*integer);
    }
    return fallback;
}

bool ConfigFile::get_bool(std::string_view section, std::string_view key, bool fallback) const {
    const ConfigValue* value = find(section, key);
    if (value == nullptr || !std::holds_alternative<bool>(*value)) return fallback;
    return std::get<bool>(*value);
}

std::string ConfigFile::get_text(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
    const ConfigValue* value = find(section, key);
    if (value == nullptr || !std::holds_alternative<std::string>(*value)) {
        return std::string(fallback);
    }
    return std::get<std::string>(*value);
}

std::vector<std::string> ConfigFile::get_text_list(std::string_view section, std::string_view key,
                                                   std::vector<std::string> fallback) const {
    const ConfigValue* value = find(section, key);
    if (value == nullptr || !std::holds_alternative<std::vector<std::string>>(*value)) {
        return fallback;
    }
    return std::get<std::vector<std::string>>(*value);
}

// Both names and the value are checked before section_for_write runs, so a refused call does not
// leave a new empty section behind. An existing key keeps its place and may change type.
bool ConfigFile::set(std::string_view section, std::string_view key, ConfigValue value) {
    if (!is_valid_name(section) || !is_valid_name(key)) return false;
    // Infinity or NaN would be written as text that parse_number refuses, and that one line would
    // make the whole file invalid on the next load.
    if (const auto* real = std::get_if<double>(&value); real && !std::isfinite(*real)) {
        return false;
    }
    Section& target = section_for_write(section);
    for (Entry& entry : target.entries) {
        if (entry.key == key) {
            entry.value = std::move(value);
            return true;
        }
    }
    target.entries.push_back({std::string(key), std::move(value)});
    return true;
}

// The section stays even when its last key goes, and to_text still writes its header.
void ConfigFile::erase_key(std::string_view section, std::string_view key) {
    Section* found = find_section(section);
    if (found == nullptr) return;
    std::erase_if(found->entries, [&](const Entry& entry) { return entry.key == key; });
}

void ConfigFile::erase_section(std::string_view section) {
    std::erase_if(_sections, [&](const Section& s) { return s.name == section; });
}

ConfigFile::Section* ConfigFile::find_section(std::string_view name) {
    for (Section& section : _sections) {
        if (section.name == name) return &section;
    }
    return nullptr;
}

const ConfigFile::Section* ConfigFile::find_section(std::string_view name) const {
    for (const Section& section : _sections) {
        if (section.name == name) return &section;
    }
    return nullptr;
}

// The reference holds only until sections are next added or erased, since the vector may move its
// elements.
ConfigFile::Section& ConfigFile::section_for_write(std::string_view name) {
    if (Section* found = find_section(name)) return *found;
    _sections.push_back({std::string(name), {}});
    return _sections.back();
}
