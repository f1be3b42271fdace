#pragma once
// Text as textures: each distinct (text, pixel size, wrap width, alignment) is rendered once
// with SDL2_ttf in the DejaVu font, white with its coverage in alpha (the colour is applied
// when drawn), and kept while it is drawn. The labels live in a pool of slots made at first
// use: a label not drawn in a frame stays cached but its slot may be taken by a new text,
// whose pixels go into that slot's texture when they fit (textures are made with room to
// spare). So a steady frame of unchanged labels renders and allocates nothing, and a text
// that changes (a clock) reuses the texture and string of one that went out of use.
//
// Fonts are opened once per pixel size (1..kMaxPixelSize).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/GlDevice.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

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
        int width = 0, height = 0;     // pixels
        float uShare = 1, vShare = 1;  // the part of the texture the label fills
    };
    // The rendered text, lines broken at '\n' and wherever a line passes wrapWidth pixels
    // (0: only at '\n'). An empty label (texture 0) for empty text or a font failure.
    Label Get(std::string_view utf8, int pixelSize, int wrapWidth, TextAlign align);
    // Frees the slots of labels not drawn this frame for new texts; call once a frame.
    void EndFrame();

    static constexpr size_t kMaxLabels = 512;

private:
    struct Entry {
        uint64_t key = 0;
        std::string text;
        int pixelSize = 0, wrapWidth = 0, align = 0;
        Label label;
        int textureWidth = 0, textureHeight = 0;  // the texture's room, at least the label's
        uint64_t lastUsed = 0;
        bool inUse = false;  // drawn this frame or the last
    };
    TTF_Font* Font(int pixelSize);
    SDL_Surface* Render(std::string_view utf8, int pixelSize, int wrapWidth, TextAlign align);
    Entry& SlotFor(int width, int height);
    void Upload(Entry& slot, SDL_Surface* rgba);

    GlDevice& device_;
    bool started_ = false;
    std::unordered_map<int, TTF_Font*> fonts_;
    std::vector<Entry> labels_;  // reserved at kMaxLabels: never moves
    uint64_t frame_ = 0;
    std::string scratch_;  // the text with a terminating zero for the font library
};

}  // namespace platform::gfx
