#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Resource.h"

class TextShaper;
struct ShapedText;
struct FT_FaceRec_;
struct FT_LibraryRec_;
struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

// One font face. HarfBuzz shapes with it in font units, so shaping does not depend on
// the size it is drawn at; FreeType rasterises its glyphs at any pixel size. A font
// without a face (the system has no font at all) measures and draws nothing.
class Font : public Resource {
public:
    // Null when the file is missing or does not load as a font.
    static std::shared_ptr<Font> load_file(const std::filesystem::path& path);
    // Null when the bytes are no font.
    static std::shared_ptr<Font> from_data(std::vector<std::uint8_t> data, std::string name);
    // The first of `families` that the system has (asked through fontconfig), in their
    // order; the toolkit's own font when it has none of them.
    static std::shared_ptr<Font> system(const std::vector<std::string>& families);
    // The toolkit's own font: the system's default sans-serif face, loaded once and
    // shared. Never null; faceless when the system has no font.
    static std::shared_ptr<Font> toolkit_default();

    Font();  // faceless
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Where it came from: a file path, or a family name for a system font.
    const std::string& name() const { return _name; }
    bool has_face() const { return _face != nullptr; }

    // Metrics in font units; ascent above and descent below the baseline, both positive.
    float units_per_em() const { return _units_per_em; }
    float ascent() const { return _ascent; }
    float descent() const { return _descent; }
    float line_height() const { return _ascent + _descent; }

    // Lays `text` out (see TextShaper); a faceless font gives one empty line per line.
    void shape(std::string_view text, std::string_view language, ShapedText& out) const;

    // 0 (the missing glyph) where the face has none.
    std::uint32_t glyph_index(char32_t code_point) const;

    hb_font_t* shaping_font() const { return _hb_font; }
    FT_FaceRec_* raster_face() const { return _face; }

private:
    bool _open(std::vector<std::uint8_t> data, std::string name);

    std::string _name;
    std::vector<std::uint8_t> _data;  // the file; both libraries read it in place
    FT_LibraryRec_* _library = nullptr;
    FT_FaceRec_* _face = nullptr;
    hb_blob_t* _hb_blob = nullptr;
    hb_face_t* _hb_face = nullptr;
    hb_font_t* _hb_font = nullptr;
    float _units_per_em = 1000.0f;
    float _ascent = 0.0f;
    float _descent = 0.0f;
    std::unique_ptr<TextShaper> _shaper;  // its buffers serve every text of this font

    static inline std::shared_ptr<Font> _toolkit_default;
};
