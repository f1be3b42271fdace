#include "platform/gfx/TextCache.h"

#include "platform/system/LazyLibraries.h"

#include <algorithm>
#include <functional>

#include "platform/gfx/GlRenderer.h"

namespace platform::gfx {

namespace {
constexpr uint64_t kKeepFrames = 300;  // a label unseen this long is dropped

uint64_t KeyOf(std::string_view text, int pixelSize, int wrapWidth, TextAlign align) {
    uint64_t h = std::hash<std::string_view>{}(text);
    for (uint64_t v : {uint64_t(pixelSize), uint64_t(uint32_t(wrapWidth)), uint64_t(align)})
        h = (h ^ v) * 0x100000001B3ull;
    return h;
}
}  // namespace

TextCache::~TextCache() {
    for (auto& [key, entry] : labels_)
        if (entry.label.texture) device_.Gl().DeleteTextures(1, &entry.label.texture);
    for (auto& [size, font] : fonts_)
        if (font) TTF_CloseFont(font);
    if (started_) TTF_Quit();
}

bool TextCache::Init(std::string* error) {
    if (TTF_Init() != 0) {
        if (error) *error = std::string("the font library does not start: ") + TTF_GetError();
        return false;
    }
    started_ = true;
    fonts_.reserve(32);
    labels_.reserve(512);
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

TextCache::Label TextCache::Render(std::string_view utf8, int pixelSize, int wrapWidth,
                                   TextAlign align) {
    TTF_Font* font = Font(pixelSize);
    if (!font) return {};
    static constexpr int kWrapAlign[3] = {TTF_WRAPPED_ALIGN_LEFT, TTF_WRAPPED_ALIGN_CENTER,
                                          TTF_WRAPPED_ALIGN_RIGHT};
    TTF_SetFontWrappedAlign(font, kWrapAlign[std::clamp(int(align), 0, 2)]);
    scratch_.assign(utf8);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(font, scratch_.c_str(), white,
                                                           Uint32(std::max(0, wrapWidth)));
    if (!rendered) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return {};
    Label label;
    label.width = rgba->w;
    label.height = rgba->h;
    const GlApi& gl = device_.Gl();
    device_.Flush();
    gl.GenTextures(1, &label.texture);
    gl.BindTexture(GL_TEXTURE_2D, label.texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    SDL_LockSurface(rgba);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  rgba->pixels);
    SDL_UnlockSurface(rgba);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    SDL_FreeSurface(rgba);
    return label;
}

TextCache::Label TextCache::Get(std::string_view utf8, int pixelSize, int wrapWidth,
                                TextAlign align) {
    if (utf8.empty()) return {};
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    const uint64_t key = KeyOf(utf8, pixelSize, wrapWidth, align);
    auto it = labels_.find(key);
    if (it != labels_.end()) {
        Entry& e = it->second;
        if (e.text == utf8 && e.pixelSize == pixelSize && e.wrapWidth == wrapWidth &&
            e.align == int(align)) {
            e.lastUsed = frame_;
            return e.label;
        }
        // Another text with the same key: this one takes the place.
        if (e.label.texture) device_.Gl().DeleteTextures(1, &e.label.texture);
        labels_.erase(it);
    }
    Entry entry;
    entry.text.assign(utf8);
    entry.pixelSize = pixelSize;
    entry.wrapWidth = wrapWidth;
    entry.align = int(align);
    entry.label = Render(utf8, pixelSize, wrapWidth, align);
    entry.lastUsed = frame_;
    const Label label = entry.label;
    labels_.emplace(key, std::move(entry));
    return label;
}

void TextCache::EndFrame() {
    ++frame_;
    if (frame_ % kKeepFrames != 0) return;
    for (auto it = labels_.begin(); it != labels_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.label.texture) device_.Gl().DeleteTextures(1, &it->second.label.texture);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform::gfx
