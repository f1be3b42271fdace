#pragma once
// Text as textures: each distinct (text, pixel size, wrap width, alignment) is rendered once
// with SDL2_ttf in the DejaVu font, white with its coverage in alpha (the colour is applied
// when drawn), and kept while it is drawn; a label unseen for a few seconds of frames is
// dropped. So a steady frame of unchanged labels renders and allocates nothing.
//
// Fonts are opened once per pixel size (1..kMaxPixelSize).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gfx/GlDevice.h"

typedef struct _TTF_Font TTF_Font;

namespace platform::gfx {

enum class TextAlign : int;

class TextCache {
public:
    static constexpr int kMaxPixelSize = 512;
    static constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    explicit TextCache(GlDevice& device) : device_(device) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Starts the font library and checks the font opens. False with a reason on failure.
    bool Init(std::string* error);

    struct Label {
        GLuint texture = 0;
        int width = 0, height = 0;  // pixels
    };
    // The rendered text, lines broken at '\n' and wherever a line passes wrapWidth pixels
    // (0: only at '\n'). An empty label (texture 0) for empty text or a font failure.
    Label Get(std::string_view utf8, int pixelSize, int wrapWidth, TextAlign align);
    // Drops labels unused for a while; call once a frame.
    void EndFrame();

private:
    struct Entry {
        std::string text;
        int pixelSize = 0, wrapWidth = 0, align = 0;
        Label label;
        uint64_t lastUsed = 0;
    };
    TTF_Font* Font(int pixelSize);
    Label Render(std::string_view utf8, int pixelSize, int wrapWidth, TextAlign align);

    GlDevice& device_;
    bool started_ = false;
    std::unordered_map<int, TTF_Font*> fonts_;
    std::unordered_map<uint64_t, Entry> labels_;
    uint64_t frame_ = 0;
    std::string scratch_;  // the text with a terminating zero for the font library
};

}  // namespace platform::gfx
