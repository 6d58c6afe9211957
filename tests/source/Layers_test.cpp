// The layers point one way: the engine knows nothing of the services or the game, the
// services nothing of the game, and the engine's core nothing else of the engine. A
// wrong-way include anywhere under src/ fails here, with the file and the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/CaseName.h"

namespace {

namespace fs = std::filesystem;

struct Layer : NamedCase<Layer> {
    const char* folder;                // below src/
    std::vector<std::string> allowed;  // folders below src/ that it may include from
};

// The folders that the rules speak of; includes of anything else (the same folder,
// third-party headers) are not theirs to judge.
const std::vector<std::string> LAYER_FOLDERS = {"engine/", "services/", "game/", "app/"};

bool starts_with_any(const std::string& path, const std::vector<std::string>& prefixes) {
    for (const std::string& prefix : prefixes) {
        if (path.starts_with(prefix)) return true;
    }
    return false;
}

// "file:line includes path" for every quoted include of a layer folder outside
// `allowed`, and for every include that climbs out with "..".
std::vector<std::string> wrong_way_includes(const Layer& layer) {
    static const std::regex INCLUDE(R"re(^\s*#\s*include\s*"([^"]+)")re");
    const fs::path src = fs::path(ZARVEL_SOURCE_ROOT) / "src";
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(src / layer.folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, INCLUDE)) continue;
            const std::string included = match[1];
            const bool climbs = included.find("..") != std::string::npos;
            const bool layered = starts_with_any(included, LAYER_FOLDERS);
            if (!climbs && (!layered || starts_with_any(included, layer.allowed))) continue;
            found.push_back(fs::relative(entry.path(), src).string() + ":" +
                            std::to_string(number) + " includes " + included);
        }
    }
    return found;
}

class LayerIncludes : public ::testing::TestWithParam<Layer> {};

TEST_P(LayerIncludes, PointOnlyDownward) {
    const Layer& layer = GetParam();
    ASSERT_TRUE(fs::is_directory(fs::path(ZARVEL_SOURCE_ROOT) / "src" / layer.folder));
    const std::vector<std::string> found = wrong_way_includes(layer);
    std::string listing;
    for (const std::string& line : found)
        listing += "\n  " + line;
    EXPECT_TRUE(found.empty()) << "src/" << layer.folder << " may include only from "
                               << ::testing::PrintToString(layer.allowed) << ":" << listing;
}

INSTANTIATE_TEST_SUITE_P(
    Source, LayerIncludes,
    ::testing::Values(Layer{"EngineCore", "engine/core", {"engine/core/"}},
                      Layer{"Engine", "engine", {"engine/"}},
                      Layer{"Services", "services", {"engine/", "services/"}},
                      Layer{"Game", "game", {"engine/", "services/", "game/"}},
                      Layer{"App", "app", {"engine/", "services/", "game/", "app/"}}),
    CaseName());

}  // namespace
