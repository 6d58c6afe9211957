#pragma once

#include <optional>
#include <string>
#include <string_view>

class Control;

// A UI layout: a JSON tree of controls in an asset file (scenes/ui/*.json). Each entry
// names its "type" and "name" and may set the common properties of a control, the
// properties of its type and its "children"; docs/ui.md lists them. The file's root
// entry describes the control it is loaded into, which must be of its type.
class LayoutFile {
public:
    // Builds the file's controls under `root` and sets `root`'s own properties. The
    // error, on failure, is one line naming the file and the entry; `root` may then
    // hold part of the layout.
    static std::optional<std::string> load(std::string_view asset_path, Control& root);
    // The same from a text, with `file_name` for the messages.
    static std::optional<std::string> load_text(std::string_view text, std::string_view file_name,
                                                Control& root);
};
