/*
 * Turns strings into GL textures and keeps them in a bounded pool, so a label drawn again costs a
 * lookup instead of a render. On a miss the text is rasterised to a surface, a slot is picked by
 * size and age, and the pixels go into that slot's texture. The frame counter, shared by the
 * lookup and the end of a frame, decides which slots may be reused. Init has to succeed before
 * labels are requested.
 */
#include "platform/gfx/TextCache.h"

#include "platform/system/LazyLibraries.h"

#include <algorithm>
#include <functional>

#include "platform/gfx/GlRenderer.h"

namespace platform::gfx {

namespace {
constexpr int kRoom = 32;  // textures are made in steps of this many pixels each way

int RoundUp(int pixels) {
    return (pixels + kRoom - 1) / kRoom * kRoom;
}

// The hash only speeds up the search: Get still compares the text and the other fields, so
// requests with colliding keys cannot get each other's label.
uint64_t KeyOf(std::string_view text, int pixelSize, int wrapWidth, TextAlign align) {
    uint64_t h = std::hash<std::string_view>{}(text);
    for (uint64_t v : {uint64_t(pixelSize), uint64_t(uint32_t(wrapWidth)), uint64_t(align)})
        h = (h ^ v) * 0x100000001B3ull;
    return h;
}
}  // namespace

TextCache::~TextCache() {
    for (Entry& entry : labels_)
        if (entry.label.texture) device_.Gl().DeleteTextures(1, &entry.label.texture);
    // Fonts are closed before TTF_Quit, while the library still runs; sizes that failed to open
    // are stored as null and skipped.
    for (auto& [size, font] : fonts_)
        if (font) TTF_CloseFont(font);
    if (started_) TTF_Quit();
}

bool TextCache::Init(std::string* error) {
    if (TTF_Init() != 0) {
        if (error) *error = std::string("the font library does not start: ") + TTF_GetError();
        return false;
    }
    // Set as soon as the library runs, so the destructor shuts it down even when the font check
    // below fails.
    started_ = true;
    fonts_.reserve(32);
    // Room for the whole pool up front, so emplace_back in SlotFor never reallocates and
    // references to entries stay valid.
    labels_.reserve(kMaxLabels);
    scratch_.reserve(256);
    if (!Font(16)) {
        if (error)
            *error = std::string("the font ") + kFontFile + " does not open: " + TTF_GetError();
        return false;
    }
    return true;
}

TTF_Font* TextCache::Font(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(kFontFile, pixelSize);
    fonts_.emplace(pixelSize, font);  // a failure is kept too, so it is not retried each frame
    return font;
}

SDL_Surface* TextCache::Render(std::string_view utf8, int pixelSize, int wrapWidth,
                               TextAlign align) {
    TTF_Font* font = Font(pixelSize);
    if (!font) return nullptr;
    static constexpr int kWrapAlign[3] = {TTF_WRAPPED_ALIGN_LEFT, TTF_WRAPPED_ALIGN_CENTER,
                                          TTF_WRAPPED_ALIGN_RIGHT};
    TTF_SetFontWrappedAlign(font, kWrapAlign[std::clamp(int(align), 0, 2)]);
    scratch_.assign(utf8);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(font, scratch_.c_str(), white,
                                                           Uint32(std::max(0, wrapWidth)));
    if (!rendered) return nullptr;
    // RGBA32 means the byte order R, G, B, A on any endianness, which is how Upload passes the
    // pixels to GL. The caller frees the converted surface.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    return rgba;
}

TextCache::Entry& TextCache::SlotFor(int width, int height) {
    // A free slot whose texture holds the label, the longest unused first; else any free
    // slot, else a new one, else the longest unused of all.
    Entry* fitting = nullptr;
    Entry* free = nullptr;
    Entry* oldest = nullptr;
    for (Entry& e : labels_) {
        if (!oldest || e.lastUsed < oldest->lastUsed) oldest = &e;
        if (e.inUse) continue;
        if (!free || e.lastUsed < free->lastUsed) free = &e;
        if (e.textureWidth >= width && e.textureHeight >= height &&
            (!fitting || e.lastUsed < fitting->lastUsed))
            fitting = &e;
    }
    if (fitting) return *fitting;
    if (free) return *free;  // its texture grows: the pool stays as large as a frame needs
    if (labels_.size() < kMaxLabels) {
        Entry& made = labels_.emplace_back();
        made.text.reserve(64);
        return made;
    }
    return *oldest;
}

void TextCache::Upload(Entry& slot, SDL_Surface* rgba) {
    const GlApi& gl = device_.Gl();
    // Quads already queued may sample this texture, so they are drawn before its pixels change.
    device_.Flush();
    const bool fits =
        slot.label.texture && slot.textureWidth >= rgba->w && slot.textureHeight >= rgba->h;
    if (!slot.label.texture) gl.GenTextures(1, &slot.label.texture);
    gl.BindTexture(GL_TEXTURE_2D, slot.label.texture);
    if (!fits) {
        // Both sides follow the new label: 100 x 20 gets 128 x 32, and a wide texture taken over
        // by a narrow, tall text becomes narrower.
        slot.textureWidth = RoundUp(rgba->w);
        slot.textureHeight = RoundUp(rgba->h);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, slot.textureWidth, slot.textureHeight, 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Surface rows may be padded, and GL counts the row length in pixels, hence the pitch over
    // four bytes. It is reset to 0 below, or later uploads would step through their rows with this
    // stride.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    SDL_LockSurface(rgba);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rgba->w, rgba->h, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba->pixels);
    SDL_UnlockSurface(rgba);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    slot.label.width = rgba->w;
    slot.label.height = rgba->h;
    // Labels are drawn at whole pixels, one texel a pixel, so the room beyond the label (old
    // pixels of a longer text) is never sampled.
    slot.label.uShare = float(rgba->w) / float(slot.textureWidth);
    slot.label.vShare = float(rgba->h) / float(slot.textureHeight);
}

TextCache::Label TextCache::Get(std::string_view utf8, int pixelSize, int wrapWidth,
                                TextAlign align) {
    if (utf8.empty()) return {};
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    const uint64_t key = KeyOf(utf8, pixelSize, wrapWidth, align);
    for (Entry& e : labels_) {
        if (e.key != key || e.text != utf8 || e.pixelSize != pixelSize ||
            e.wrapWidth != wrapWidth || e.align != int(align))
            continue;
        e.lastUsed = frame_;
        e.inUse = true;
        return e.label;
    }
    SDL_Surface* rgba = Render(utf8, pixelSize, wrapWidth, align);
    if (!rgba) return {};
    Entry& slot = SlotFor(rgba->w, rgba->h);
    Upload(slot, rgba);
    SDL_FreeSurface(rgba);
    slot.key = key;
    slot.text.assign(utf8);
    slot.pixelSize = pixelSize;
    slot.wrapWidth = wrapWidth;
    slot.align = int(align);
    slot.lastUsed = frame_;
    slot.inUse = true;
    return slot.label;
}

void TextCache::EndFrame() {
    // A label last drawn in frame 7 stays in use at the end of frame 7 and is released at the end
    // of frame 8 if that frame did not draw it. Its key and pixels remain, so Get can still revive
    // it until the slot is overwritten.
    for (Entry& e : labels_)
        if (e.lastUsed < frame_) e.inUse = false;
    ++frame_;
}

}  // namespace platform::gfx
