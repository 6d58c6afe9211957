/*
 * Finds font files through fontconfig, reads them into memory and opens the same bytes with both
 * FreeType and HarfBuzz. Loading by path or by family ends in from_data, which hands out a font
 * only if _open succeeds. toolkit_default is the last resort and keeps its result for later calls,
 * while shaping is passed on to the font's own TextShaper.
 */
#include "engine/ui/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>
#include <strings.h>

#include <fstream>
#include <iterator>

#include "engine/ui/TextShaper.h"

namespace {

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives the same empty result as an empty one, and load_file
    // turns both into null.
    if (!file) return {};
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool has_family(FcPattern* font, const std::string& family) {
    FcChar8* name = nullptr;
    // A face can carry several family names, so all are compared, ignoring case.
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) return true;
    }
    return false;
}

// The file of the face fontconfig matches for `pattern_text`; with `family`, only a
// face of that very family (fontconfig always matches something, often a stand-in).
std::string match_file(const char* pattern_text, const std::string* family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text));
    if (!pattern) return {};
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!font) return {};
    std::string path;
    FcChar8* file = nullptr;
    const bool wanted = !family || has_family(font, *family);
    if (wanted && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
        // The string belongs to the matched pattern, so it is copied before that pattern is
        // destroyed.
        path = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(font);
    return path;
}

// A family name as a fontconfig pattern: the characters that patterns treat as
// syntax are escaped.
std::string family_pattern(const std::string& family) {
    std::string pattern;
    for (const char c : family) {
        // For example, Foo-Bar becomes Foo\-Bar; unescaped, the part after the hyphen would be
        // read as a point size.
        if (c == '-' || c == ':' || c == ',' || c == '\\' || c == '=') pattern.push_back('\\');
        pattern.push_back(c);
    }
    return pattern;
}

}  // namespace

std::shared_ptr<Font> Font::load_file(const std::filesystem::path& path) {
    std::vector<std::uint8_t> data = read_file(path);
    if (data.empty()) return nullptr;
    return from_data(std::move(data), path.string());
}

std::shared_ptr<Font> Font::from_data(std::vector<std::uint8_t> data, std::string name) {
    auto font = std::make_shared<Font>();
    if (!font->_open(std::move(data), std::move(name))) return nullptr;
    return font;
}

std::shared_ptr<Font> Font::system(const std::vector<std::string>& families) {
    for (const std::string& family : families) {
        const std::string file = match_file(family_pattern(family).c_str(), &family);
        // A family that is not installed, or whose file does not load below, just passes the turn
        // to the next one.
        if (file.empty()) continue;
        if (auto font = load_file(file)) {
            font->_name = family;
            return font;
        }
    }
    return toolkit_default();
}

std::shared_ptr<Font> Font::toolkit_default() {
    if (_toolkit_default) return _toolkit_default;
    const std::string file = match_file("sans-serif", nullptr);
    _toolkit_default = file.empty() ? nullptr : load_file(file);
    // The faceless font is cached too, so a system without fonts is not searched again on each
    // call.
    if (!_toolkit_default) _toolkit_default = std::make_shared<Font>();
    return _toolkit_default;
}

Font::Font() : _shaper(std::make_unique<TextShaper>()) {}

Font::~Font() {
    // Users go before what they use: font, face, blob, then the FreeType face before its library.
    // The bytes in _data outlive them all, as members are destroyed after this body.
    if (_hb_font) hb_font_destroy(_hb_font);
    if (_hb_face) hb_face_destroy(_hb_face);
    if (_hb_blob) hb_blob_destroy(_hb_blob);
    if (_face) FT_Done_Face(_face);
    if (_library) FT_Done_FreeType(_library);
}

bool Font::_open(std::vector<std::uint8_t> data, std::string name) {
    // The bytes must reach their final place first, since both libraries keep pointers into them.
    // Nothing may resize _data afterwards.
    _data = std::move(data);
    _name = std::move(name);
    if (FT_Init_FreeType(&_library) != 0) return false;
    if (FT_New_Memory_Face(_library, _data.data(), static_cast<FT_Long>(_data.size()), 0, &_face) !=
        0) {
        // On failure the destructor releases whatever was opened, so _face must be null unless it
        // holds a live face.
        _face = nullptr;
        return false;
    }
    // Faces with only fixed-size bitmaps are refused, since glyphs are wanted at any pixel size.
    if (_face->num_glyphs <= 0 || !FT_IS_SCALABLE(_face)) {
        FT_Done_Face(_face);
        _face = nullptr;
        return false;
    }
    _hb_blob = hb_blob_create(reinterpret_cast<const char*>(_data.data()),
                              static_cast<unsigned>(_data.size()), HB_MEMORY_MODE_READONLY, nullptr,
                              nullptr);
    _hb_face = hb_face_create(_hb_blob, 0);
    _hb_font = hb_font_create(_hb_face);
    const int upem = static_cast<int>(hb_face_get_upem(_hb_face));
    // A scale equal to the units per em makes HarfBuzz answer in font units: at 2048 units, half
    // an em measures 1024.
    hb_font_set_scale(_hb_font, upem, upem);
    _units_per_em = static_cast<float>(upem);
    hb_font_extents_t extents{};
    hb_font_get_h_extents(_hb_font, &extents);
    _ascent = static_cast<float>(extents.ascender);
    // HarfBuzz gives the descender as negative below the baseline, so -400 is stored as 400.
    _descent = static_cast<float>(-extents.descender);
    return true;
}

void Font::shape(std::string_view text, std::string_view language, ShapedText& out) const {
    _shaper->shape(*this, text, language, out);
}

std::uint32_t Font::glyph_index(char32_t code_point) const {
    if (!_hb_font) return 0;
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(_hb_font, code_point, &glyph) ? glyph : 0;
}
