#pragma once
// The UI part of a frame, over the 3D view: every root canvas that is active and enabled,
// lower sortingOrder first and between equal orders in hierarchy order, each drawn down its
// tree in hierarchy order (a parent under its children). Images show their sprite (or plain
// colour) tinted by their colour, cut to their fill, sliced ones as nine quads; raw images
// their texture; text labels their string at the font size times the canvas scale, aligned in
// their rect, wrapped to its width and cut at its edges, over their shadow and outline. A
// button darkens everything below it while it is held and turns it grey while it is not
// interactable, as does a slider that is not interactable, and its own image shows its
// pressed or disabled sprite then; a press-and-hold button darkens while held. Graphics on
// an object without a UIRect are not drawn (there is no place for them), except on a canvas
// itself, which covers the screen.
//
// Also the overlay drawing of GlRenderer (FillRect, DrawText) in screen pixels, y up.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/GlRenderer.h"
#include "platform/gfx/TextCache.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace platform::gfx {

class UiDrawer {
public:
    explicit UiDrawer(GlDevice& device) : device_(device), text_(device) {}

    bool Init(std::string* error) { return text_.Init(error); }
    void Draw(World& world, int width, int height);

    // Sets up 2D drawing in screen pixels for a width x height framebuffer.
    void Begin(int width, int height);
    void FillRect(const UIArea& area, Color color);
    void DrawText(const UIArea& area, std::string_view utf8, float pixelSize, Color color,
                  TextAlign align);

private:
    // How a button or slider above changes the look of what is below it.
    struct Tint {
        float shade = 1;    // multiplies red, green and blue
        bool grey = false;  // not interactable
    };

    void DrawTree(const SceneObject& object, Tint tint, float scale);
    // `look` replaces the image's sprite when not null (a button's pressed or disabled look).
    void DrawImage(const Image& image, const Sprite* look, const UIArea& area, Color color,
                   float scale);
    void DrawSliced(const Image& image, const Sprite& sprite, const UIArea& area, Color color,
                    float scale);
    void DrawRawImage(const RawImage& image, const UIArea& area, Color color);
    void DrawLabel(const Text& text, const UIArea& area, Color color, Tint tint, float scale);
    // The label placed in the area as aligned, moved by (dx, dy) pixels, cut to the area.
    void DrawLabelTexture(const TextCache::Label& label, const UIArea& area, int horizontal,
                          int vertical, Color color, float dx = 0, float dy = 0);
    static Color Apply(Color color, Tint tint);

    GlDevice& device_;
    TextCache text_;
    std::vector<Canvas*> canvases_;
    Vector2 screen_;
};

}  // namespace platform::gfx
