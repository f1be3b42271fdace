/*
 * Draws the UI by walking each root canvas's object tree and queueing textured quads and triangles
 * on the device in painter's order. Begin sets the blend and depth state and the pixel projection
 * that the queued geometry relies on, so it comes before any drawing. On the way down, the tree
 * walk passes a tint and a scale by value, so a control affects its own subtree but not its
 * siblings. Images go through the fill and slice shapes, text through the label cache, and Draw
 * ends by flushing the queue and ageing that cache.
 */
#include "platform/gfx/UiDrawer.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/SpriteCoordinates.h"
#include "platform/gfx/UiFill.h"
#include "platform/ui/Button.h"
#include "platform/ui/HeldLook.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIEvents.h"

namespace platform::gfx {

namespace {

constexpr float kPressedShade = 0.75f;

StreamVertex At(float x, float y, float u, float v, Color c) {
    return {x, y, 0, u, v, c.r, c.g, c.b, c.a};
}

// Collects only the outermost enabled canvas of each branch. A canvas nested in it is drawn as
// part of that tree, with the outer canvas's scale and place in the order, so its own sortingOrder
// has no effect. A disabled canvas is passed through, and enabled ones below it become roots; an
// inactive object ends its whole branch.
void CollectCanvases(const SceneObject& object, std::vector<Canvas*>& out) {
    if (!object.ActiveInHierarchy()) return;
    if (Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsEnabled()) {
        out.push_back(canvas);
        return;  // canvases below belong to this one's tree
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) CollectCanvases(*object.Child(i), out);
}

}  // namespace

// Grey squeezes brightness into 0.35 to 0.75 for colours within 0 to 1: black becomes 0.35, white
// 0.75 and pure red about 0.47. Shade is applied after that, so both can act together, and alpha
// is left alone so fades still work.
Color UiDrawer::Apply(Color color, Tint tint) {
    if (tint.grey) {
        const float luma = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b;
        const float grey = 0.35f + 0.4f * luma;
        color.r = color.g = color.b = grey;
    }
    color.r *= tint.shade;
    color.g *= tint.shade;
    color.b *= tint.shade;
    return color;
}

void UiDrawer::Begin(int width, int height) {
    const GlApi& gl = device_.Gl();
    screen_ = {float(width), float(height)};
    gl.Viewport(0, 0, width, height);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    gl.Enable(GL_BLEND);
    // Alpha has its own source factor of one, so the framebuffer's alpha builds up as coverage: a
    // half-transparent quad over an empty pixel leaves 0.5, where GL_SRC_ALPHA would leave 0.25.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The floor of one pixel keeps the projection from dividing by a zero extent when the
    // framebuffer is empty, as a minimised window's can be.
    device_.BeginStream(
        Matrix4::Orthographic(0, float(std::max(width, 1)), 0, float(std::max(height, 1)), -1, 1));
}

void UiDrawer::Draw(World& world, int width, int height) {
    canvases_.clear();
    for (const auto& root : world.Roots()) CollectCanvases(*root, canvases_);
    // Sorting order first, hierarchy order between equals (an insertion sort keeps ties).
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && canvases_[j - 1]->sortingOrder > canvases_[j]->sortingOrder;
             --j)
            std::swap(canvases_[j - 1], canvases_[j]);
    Begin(width, height);
    for (const Canvas* canvas : canvases_)
        DrawTree(canvas->GameObject(), Tint{}, canvas->ScaleFactor(screen_));
    // The queue is drawn while Begin's state still holds, and only then is the depth mask put
    // back: glClear obeys that mask, so a later depth clear would do nothing with it off. The
    // depth test stays off and blending stays on.
    device_.Flush();
    device_.Gl().DepthMask(GL_TRUE);
    text_.EndFrame();
}

void UiDrawer::DrawTree(const SceneObject& object, Tint tint, float scale) {
    if (!object.ActiveInHierarchy()) return;
    // A button's look covers its own subtree; a button inside it shows its own state (a
    // watch-ad button on a locked card still looks pressable).
    const Button* button = object.GetComponent<Button>();
    if (button && button->IsEnabled()) {
        // Starts afresh rather than adding to the tint from above, so an interactable button
        // inside a greyed one keeps its normal colours. Not being interactable wins over being
        // pressed.
        tint = Tint{};
        if (!button->Interactable())
            tint.grey = true;
        else if (button->IsPressed() || UIEvents::IsHeld(object))
            tint.shade = kPressedShade;
    }
    // The on-screen pedals and arrows are press-and-hold buttons: they look pressed too.
    const auto* hold = object.GetComponent<HeldLook>();
    // HeldLook does not itself give the enabled state used here, so the object is cross-cast to
    // Component; a null hold simply casts to null.
    if (const auto* holdComponent = dynamic_cast<const Component*>(hold);
        holdComponent && holdComponent->IsEnabled()) {
        // With an enabled button on the same object its tint has just been set and is kept, so a
        // greyed button that looks held is both grey and darkened. Without one, the tint from
        // above is dropped.
        if (!button || !button->IsEnabled()) tint = Tint{};
        if (hold->LooksHeld()) tint.shade = kPressedShade;
    }
    // The button's own image shows the look of its state, when it has one.
    const Sprite* look = nullptr;
    // Applies to the images on this object only and is not handed to the children. When the button
    // has no sprite for the state, look stays null and DrawImage falls back to the image's own
    // sprite.
    if (button && button->IsEnabled()) {
        if (!button->Interactable())
            look = button->disabledSprite.get();
        else if (button->IsPressed() || UIEvents::IsHeld(object))
            look = button->pressedSprite.get();
    }
    // A slider only adds grey and never clears it, so an interactable slider below a disabled
    // button stays grey.
    if (const Slider* slider = object.GetComponent<Slider>();
        slider && slider->IsEnabled() && !slider->Interactable())
        tint.grey = true;
    // An element is laid out by its rect; a canvas without one covers the screen.
    const UIRect* rect = object.GetComponent<UIRect>();
    // Without a rect or a canvas only this object's graphics are skipped; its children are still
    // visited below.
    if (rect || object.GetComponent<Canvas>()) {
        const UIArea area = rect ? rect->ScreenArea(screen_) : UIArea{0, 0, screen_.x, screen_.y};
        for (const auto& component : object.Components()) {
            const auto* graphic = dynamic_cast<const Graphic*>(component.get());
            if (!graphic || !graphic->IsEnabled()) continue;
            const Color color = Apply(graphic->color, tint);
            if (auto* image = dynamic_cast<const Image*>(graphic))
                DrawImage(*image, look, area, color, scale);
            else if (auto* raw = dynamic_cast<const RawImage*>(graphic))
                DrawRawImage(*raw, area, color);
            else if (auto* text = dynamic_cast<const Text*>(graphic))
                DrawLabel(*text, area, color, tint, scale);
        }
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) DrawTree(*object.Child(i), tint, scale);
}

void UiDrawer::DrawImage(const Image& image, const Sprite* look, const UIArea& area, Color color,
                         float scale) {
    if (area.width <= 0 || area.height <= 0 || color.a <= 0) return;
    const Sprite* sprite = look ? look : image.sprite.get();
    // A radial fill takes the plain path even for a sliced image, because DrawSliced can cut only
    // to an upright rectangle.
    if (image.drawMode == ImageDrawMode::Sliced && sprite && sprite->Texture() &&
        !sprite->Border().IsZero() && image.fillMethod != ImageFillMethod::Radial360) {
        DrawSliced(image, *sprite, area, color, scale);
        return;
    }
    // The sprite's rectangle in texture coordinates (v = 0 is the texture's top row).
    float u0 = 0, u1 = 1, vBottom = 1, vTop = 0;
    GLuint texture = device_.WhiteTexture();
    if (sprite && sprite->Texture()) {
        SpriteCoordinates(*sprite, u0, u1, vBottom, vTop);
        texture = device_.TextureOf(sprite->Texture());
    }
    const FillFan fan = FillShape(image.fillMethod, image.fillOrigin, image.FillAmount());
    if (fan.count < 3) return;
    // A radial fan has at most seven points: the centre, the start, four corners and the end.
    // Eight points would need six triangles, which is the 18 vertices reserved below.
    StreamVertex points[8];
    for (int i = 0; i < fan.count; ++i) {
        const Vector2 p = fan.points[i];
        // Position and texture coordinate use the same fraction, so a partial fill reveals part of
        // the picture instead of squeezing it. At a horizontal fill of 0.25, an area 200 wide
        // starting at x = 100 ends at 150 and shows the left quarter.
        points[i] = At(area.x + p.x * area.width, area.y + p.y * area.height, u0 + (u1 - u0) * p.x,
                       vBottom + (vTop - vBottom) * p.y, color);
    }
    StreamVertex triangles[18];
    int n = 0;
    // Every triangle shares the first point, which works because the shapes are convex or, for
    // radial fills, seen whole from the centre. A rectangle gives 0-1-2 and 0-2-3.
    for (int i = 1; i + 1 < fan.count; ++i) {
        triangles[n++] = points[0];
        triangles[n++] = points[i];
        triangles[n++] = points[i + 1];
    }
    device_.Triangles(texture, std::span<const StreamVertex>(triangles, size_t(n)));
}

void UiDrawer::DrawSliced(const Image& image, const Sprite& sprite, const UIArea& area, Color color,
                          float scale) {
    const FillFan fan = FillShape(image.fillMethod, image.fillOrigin, image.FillAmount());
    if (fan.count < 3) return;
    // Horizontal and vertical fills are rectangles: their corners bound the cut.
    float clipX0 = 1, clipY0 = 1, clipX1 = 0, clipY1 = 0;
    for (int i = 0; i < fan.count; ++i) {
        clipX0 = std::min(clipX0, fan.points[i].x);
        clipX1 = std::max(clipX1, fan.points[i].x);
        clipY0 = std::min(clipY0, fan.points[i].y);
        clipY1 = std::max(clipY1, fan.points[i].y);
    }
    float u0, u1, vBottom, vTop;
    SpriteCoordinates(sprite, u0, u1, vBottom, vTop);
    const float tw = float(sprite.Texture()->Width()), th = float(sprite.Texture()->Height());
    const SpriteRect r = sprite.Rect();
    const SpriteBorder b = sprite.Border();
    const float k = image.borderScale * scale;  // screen pixels per border pixel
    // The outer lines take the inset coordinates, while the border lines lie inside the sprite and
    // are exact: a sprite at x = 64 with a left border of 8 in a 256-wide texture has its line at
    // 72 / 256. Vertical lines are subtracted from one because sprite rectangles count from the
    // bottom.
    const SliceAxis x = SliceLines(area.x, area.width, b.left * k, b.right * k, u0, u1,
                                   (r.x + b.left) / tw, (r.x + r.width - b.right) / tw);
    const SliceAxis y = SliceLines(area.y, area.height, b.bottom * k, b.top * k, vBottom, vTop,
                                   1 - (r.y + b.bottom) / th, 1 - (r.y + r.height - b.top) / th);
    const SliceGrid grid =
        SliceShape(x, y, area.x + clipX0 * area.width, area.y + clipY0 * area.height,
                   area.x + clipX1 * area.width, area.y + clipY1 * area.height);
    const GLuint texture = device_.TextureOf(sprite.Texture());
    for (int i = 0; i < grid.count; ++i) {
        const SliceQuad& q = grid.quads[i];
        device_.Quad(texture, At(q.x0, q.y0, q.u0, q.v0, color), At(q.x1, q.y0, q.u1, q.v0, color),
                     At(q.x1, q.y1, q.u1, q.v1, color), At(q.x0, q.y1, q.u0, q.v1, color));
    }
}

void UiDrawer::DrawRawImage(const RawImage& image, const UIArea& area, Color color) {
    if (area.width <= 0 || area.height <= 0 || color.a <= 0) return;
    const GLuint texture = device_.TextureOf(image.texture);
    const float x0 = area.x, y0 = area.y, x1 = area.x + area.width, y1 = area.y + area.height;
    device_.Quad(texture, At(x0, y0, 0, 1, color), At(x1, y0, 1, 1, color), At(x1, y1, 1, 0, color),
                 At(x0, y1, 0, 0, color));
}

void UiDrawer::DrawLabel(const Text& text, const UIArea& area, Color color, Tint tint,
                         float scale) {
    if (text.text.empty() || color.a <= 0 || area.width <= 0 || area.height <= 0) return;
    // TextAnchor runs upper-left to lower-right: column = horizontal, row = vertical.
    const int anchor = std::clamp(static_cast<int>(text.alignment), 0, 8);
    const int horizontal = anchor % 3, vertical = anchor / 3;
    const int pixelSize = std::max(1, int(std::lround(float(text.fontSize) * scale)));
    // The wrap width is rounded down so lines do not pass the area's edge. An area narrower than
    // one pixel gives 0, which the cache takes as no wrapping.
    const auto label = text_.Get(text.text, pixelSize, int(std::floor(area.width)),
                                 static_cast<TextAlign>(horizontal));
    // The shadow and outline are the same glyphs drawn behind, in their colours, fading with
    // the label.
    if (text.shadowColor.a > 0) {
        Color shadow = Apply(text.shadowColor, tint);
        shadow.a *= color.a;
        DrawLabelTexture(label, area, horizontal, vertical, shadow,
                         std::round(text.shadowOffset.x * scale),
                         std::round(text.shadowOffset.y * scale));
    }
    if (text.outlineColor.a > 0 && text.outlineWidth > 0) {
        Color outline = Apply(text.outlineColor, tint);
        outline.a *= color.a;
        const float w = std::max(1.0f, std::round(text.outlineWidth * scale));
        // Diagonal copies move by about 0.7 of the width on each axis, so they lie nearly as far
        // out as the straight ones: a width of 10 gives 7 and 7, a distance of 9.9.
        const float d = std::max(1.0f, std::round(w * 0.7f));
        static constexpr float kAround[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                                {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        for (int i = 0; i < 8; ++i) {
            const float step = i < 4 ? w : d;
            DrawLabelTexture(label, area, horizontal, vertical, outline, kAround[i][0] * step,
                             kAround[i][1] * step);
        }
    }
    DrawLabelTexture(label, area, horizontal, vertical, color);
}

void UiDrawer::DrawLabelTexture(const TextCache::Label& label, const UIArea& area, int horizontal,
                                int vertical, Color color, float dx, float dy) {
    if (!label.texture || label.width <= 0 || label.height <= 0) return;
    const float w = float(label.width), h = float(label.height);
    // Whole pixels, so each texel lands on one pixel and the glyphs stay sharp.
    float x = area.x + (area.width - w) * 0.5f * float(horizontal);
    float top = area.y + area.height - (area.height - h) * 0.5f * float(vertical);
    x = std::round(x) + dx;
    top = std::round(top) + dy;
    // Cut to the rectangle: nothing of the label shows outside it.
    const float left = std::max(x, area.x), right = std::min(x + w, area.x + area.width);
    const float upper = std::min(top, area.y + area.height), lower = std::max(top - h, area.y);
    if (right <= left || upper <= lower) return;
    // Texture coordinates shrink with the cut, so glyphs are trimmed and not squeezed. Ten pixels
    // cut from the left of a 100-pixel label in a 128-pixel texture give u0 = 10 / 128. v grows
    // downwards from the label's top.
    const float u0 = (left - x) / w * label.uShare, u1 = (right - x) / w * label.uShare;
    const float v0 = (top - upper) / h * label.vShare, v1 = (top - lower) / h * label.vShare;
    device_.Quad(label.texture, At(left, lower, u0, v1, color), At(right, lower, u1, v1, color),
                 At(right, upper, u1, v0, color), At(left, upper, u0, v0, color));
}

void UiDrawer::FillRect(const UIArea& area, Color color) {
    if (area.width <= 0 || area.height <= 0) return;
    const float x0 = area.x, y0 = area.y, x1 = area.x + area.width, y1 = area.y + area.height;
    const GLuint white = device_.WhiteTexture();
    device_.Quad(white, At(x0, y0, 0, 1, color), At(x1, y0, 1, 1, color), At(x1, y1, 1, 0, color),
                 At(x0, y1, 0, 0, color));
}

// The size is in screen pixels with no canvas scale applied. Text wraps to the area's width and is
// centred vertically by the fixed row 1.
void UiDrawer::DrawText(const UIArea& area, std::string_view utf8, float pixelSize, Color color,
                        TextAlign align) {
    if (utf8.empty() || area.width <= 0 || area.height <= 0) return;
    const int horizontal = std::clamp(static_cast<int>(align), 0, 2);
    const int size = std::max(1, int(std::lround(pixelSize)));
    const auto label = text_.Get(utf8, size, int(std::floor(area.width)), align);
    DrawLabelTexture(label, area, horizontal, 1, color);
}

}  // namespace platform::gfx
