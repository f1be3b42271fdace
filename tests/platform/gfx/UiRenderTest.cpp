// The UI over the 3D view: labels, fills, image sources, buttons, sliders, the canvas
// scaler and the canvases' order.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "platform/kits/HoldButton.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"
#include "tests/platform/Presses.h"
#include "tests/platform/gfx/GfxTestKit.h"

using namespace platform;
using gfxtest::GfxFixture;
using gfxtest::Near;

namespace {

// Draws UI elements on a 320 x 180 screen and checks them by sampling pixels, counting pixels of a
// colour inside and outside an area, or finding the box around a colour. A test makes a canvas,
// hangs elements on it by their lower left corner, renders, then changes a component and renders
// again to see the difference. Without a scaler one canvas unit is one pixel, so places double as
// screen areas, with y running up. There is no camera, so whatever the UI leaves uncovered is
// black.
const Color kBlack = Color::Black();
const Color kRed{0.9f, 0.1f, 0.1f, 1};
const Color kYellow{1, 0.9f, 0.1f, 1};
const Color kGreen{0.2f, 0.7f, 0.3f, 1};

// Pixel bounds with both ends included, so a width is maxX - minX + 1. The starting values are
// inverted: the first pixel found replaces all four, and a box that found none stays Empty.
struct Box {
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    bool Empty() const { return minX > maxX; }
};

}  // namespace

class UiRender : public GfxFixture {
protected:
    void TearDown() override {
        // The event state is reached through static calls rather than through the fixture, so it
        // has to be reset for the next test, and this is done while the base fixture is still up.
        UIEvents::Reset();
        GfxFixture::TearDown();
    }
    SceneObject* AddCanvas(int sortingOrder = 0) {
        SceneObject* o = world.CreateObject("Canvas");
        o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return o;
    }
    // An element at `pos` (lower-left corner, canvas units) of `size`, anchored at the
    // parent's lower-left corner.
    template <class C>
    C* AddElement(SceneObject* parent, UIArea place) {
        SceneObject* o = world.CreateObject("Element", parent);
        auto* rect = o->AddComponent<UIRect>();
        // With both anchors at one point, sizeDelta is the size itself, and with the pivot at zero
        // anchoredPosition is the lower left corner. Under another element the place counts from
        // that element: {80, 50} in a parent at {100, 50} lands at (180, 100).
        rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
        rect->sizeDelta = {place.width, place.height};
        rect->anchoredPosition = {place.x, place.y};
        return o->AddComponent<C>();
    }
    // The box around every pixel of `color`.
    Box Around(Color color, int tolerance = 8) const {
        // Scans the whole frame, so any other element of a similar colour would widen the box.
        // Text needs a larger tolerance than a plain fill, because its smoothed edges blend with
        // the background.
        Box box;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Near(At(x, y), color, tolerance)) {
                    box.minX = std::min(box.minX, x);
                    box.maxX = std::max(box.maxX, x);
                    box.minY = std::min(box.minY, y);
                    box.maxY = std::max(box.maxY, y);
                }
        return box;
    }
};

TEST_F(UiRender, LabelIsDrawnInsideItsRectOnly) {
    const UIArea place{40, 60, 200, 60};
    Text* label = AddElement<Text>(AddCanvas(), place);
    label->text = "HARVEST 42";
    label->fontSize = 40;  // taller than the rect: cut at its edges
    label->color = kYellow;
    Render();
    // Inside, the normal tolerance must find plenty of glyph pixels; outside, the wide tolerance
    // of 60 also catches faint yellow, so even a smoothed edge spilling over fails.
    EXPECT_GT(CountInside(place, kYellow), 300);
    EXPECT_EQ(CountOutside(place, kYellow, 60), 0);

    label->text = "";
    Render();
    EXPECT_EQ(CountInside(place, kYellow), 0) << "an empty label draws nothing";
}

TEST_F(UiRender, AChangedLabelShowsNoneOfAnOlderLongerText) {
    // The changed label takes the texture the long text left when it went out of view; it
    // must look like the same text drawn from a texture of its own (the reference, kept in
    // view throughout, in a rect of another width so it is a label of its own).
    SceneObject* canvas = AddCanvas();
    const UIArea referencePlace{10, 100, 140, 60}, changedPlace{160, 100, 150, 60};
    Text* reference = AddElement<Text>(canvas, referencePlace);
    Text* changed = AddElement<Text>(canvas, changedPlace);
    for (Text* t : {reference, changed}) {
        t->fontSize = 40;
        t->color = kYellow;
    }
    reference->text = "8";
    changed->text = "HARVEST 4242";
    Render();
    // Twelve characters against one: at least half as many pixels again proves that the long text
    // really was drawn before it is replaced.
    EXPECT_GT(CountInside(changedPlace, kYellow), 3 * CountInside(referencePlace, kYellow) / 2);
    changed->text = "OK";
    // Two frames with the short text, so the long one has been out of view for a full frame before
    // the label changes again.
    Render();
    Render();
    changed->text = "8";
    Render();
    const int want = CountInside(referencePlace, kYellow);
    // Guards the comparison below: two blank labels would otherwise agree, and the allowance want
    // / 10 is a whole-number division that would shrink to nothing for small counts.
    ASSERT_GT(want, 30);
    EXPECT_NEAR(CountInside(changedPlace, kYellow), want, want / 10);
}

TEST_F(UiRender, LabelAlignsInItsRect) {
    const UIArea place{20, 20, 280, 140};
    struct Case {
        TextAnchor anchor;
        int column, row;  // 0 left / top, 1 centre, 2 right / bottom
    };
    // The cases mix the columns and rows, so a swap of horizontal and vertical alignment shows up
    // in UpperRight.
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},
                          {TextAnchor::MiddleCenter, 1, 1},
                          {TextAnchor::LowerRight, 2, 2},
                          {TextAnchor::UpperRight, 2, 0}};
    Text* label = AddElement<Text>(AddCanvas(), place);
    label->text = "OK";
    label->fontSize = 24;
    label->color = kYellow;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        label->alignment = c.anchor;
        Render();
        const Box box = Around(kYellow, 60);
        ASSERT_FALSE(box.Empty());
        const float midX = (box.minX + box.maxX) * 0.5f, midY = (box.minY + box.maxY) * 0.5f;
        // The text's middle sits in the matching third of the rect.
        EXPECT_GE(midX, place.x + place.width * c.column / 3);
        EXPECT_LE(midX, place.x + place.width * (c.column + 1) / 3);
        // Rows count from the top while pixels count from the bottom, hence 3 - row. For row 0 the
        // middle must lie between 20 + 140 * 2/3 = 113.3 and 160; for row 2, between 20 and 66.7.
        EXPECT_LE(midY, place.y + place.height * (3 - c.row) / 3);
        EXPECT_GE(midY, place.y + place.height * (2 - c.row) / 3);
    }
}

TEST_F(UiRender, FontSizeScalesWithTheCanvas) {
    // Drawn at 48 units; a canvas made for twice the screen draws it half as tall.
    SceneObject* canvas = AddCanvas();
    Text* label = AddElement<Text>(canvas, {0, 0, 320, 180});
    label->text = "HHH";
    label->fontSize = 48;
    label->color = kYellow;
    Render();
    const Box full = Around(kYellow, 60);
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    // Twice the screen in both directions, so the scale is 1/2 whether width or height decides.
    scaler->referenceResolution = {640, 360};
    Render();
    const Box half = Around(kYellow, 60);
    // Both boxes must hold pixels before their heights are taken: on an empty one, maxY - minY
    // would overflow int.
    ASSERT_FALSE(full.Empty());
    ASSERT_FALSE(half.Empty());
    const int fullHeight = full.maxY - full.minY + 1, halfHeight = half.maxY - half.minY + 1;
    EXPECT_NEAR(halfHeight, fullHeight / 2.0, 3);
}

TEST_F(UiRender, ImageFillsShowTheirShare) {
    const UIArea place{60, 40, 200, 100};  // screen pixels: the canvas has no scaler
    struct Case {
        const char* name;
        ImageFillMethod method;
        int origin;
        float amount;
        UIArea shown;
    };
    // The place spans x 60 to 260 and y 40 to 140. A quarter from the right is 200 * 0.25 = 50
    // wide and starts at 210; 0.3 from the top is 30 high and starts at 110. Radial origins here
    // are 0 bottom, 2 top and 3 left, always turning clockwise, so a quarter from the left sweeps
    // up to the top and shows the upper left quarter. Without a fill method the amount is ignored.
    const Case cases[] = {
        {"whole", ImageFillMethod::None, 0, 0.3f, place},
        {"horizontal from the left", ImageFillMethod::Horizontal, 0, 0.5f, {60, 40, 100, 100}},
        {"horizontal from the right", ImageFillMethod::Horizontal, 1, 0.25f, {210, 40, 50, 100}},
        {"vertical from the bottom", ImageFillMethod::Vertical, 0, 0.5f, {60, 40, 200, 50}},
        {"vertical from the top", ImageFillMethod::Vertical, 1, 0.3f, {60, 110, 200, 30}},
        // Clockwise from the bottom: past the left edge to the top, the left half.
        {"radial half from the bottom", ImageFillMethod::Radial360, 0, 0.5f, {60, 40, 100, 100}},
        {"radial half from the top", ImageFillMethod::Radial360, 2, 0.5f, {160, 40, 100, 100}},
        {"radial quarter from the left", ImageFillMethod::Radial360, 3, 0.25f, {60, 90, 100, 50}},
        {"empty", ImageFillMethod::Horizontal, 0, 0, {0, 0, 0, 0}},
    };
    Image* image = AddElement<Image>(AddCanvas(), place);
    image->color = kRed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->FillAmount(c.amount);
        Render();
        // For a half of 100 x 100 the area is 10000 and the allowance 202 pixels. The empty case
        // has area 0 and tolerates just 2 stray pixels.
        const int area = int(c.shown.width * c.shown.height);
        // Edge pixels may go either way; a line along the seam is the most that can.
        const int edge = int(c.shown.width + c.shown.height) + 2;
        EXPECT_GE(CountInside(c.shown, kRed), area - edge);
        EXPECT_LE(CountOutside(c.shown, kRed), edge);
    }
}

TEST_F(UiRender, ImagesShowTheirSpriteOrTexture) {
    // Four pixels: top row red | green, bottom row blue | white.
    const std::vector<uint8_t> rgba = {255, 0, 0,   255, 0,   255, 0,   255,
                                       0,   0, 255, 255, 255, 255, 255, 255};
    // Rows are given top first, while the screen counts from the bottom, so the first row must
    // appear at the higher y.
    auto texture = Texture::FromRgba(2, 2, rgba);
    SceneObject* canvas = AddCanvas();
    RawImage* raw = AddElement<RawImage>(canvas, {0, 0, 100, 100});
    raw->texture = texture;
    // The sprite is the upper right pixel (the rectangle counts from the bottom), tinted.
    Image* image = AddElement<Image>(canvas, {200, 0, 100, 100});
    image->sprite = Sprite::Create(texture, {1, 1, 1, 1});
    // White leaves the sprite's hue alone, and the alpha of 0.5 mixes its green half and half with
    // the black behind it.
    image->color = {1, 1, 1, 0.5f};
    Image* plain = AddElement<Image>(canvas, {200, 120, 100, 50});
    plain->color = kYellow;
    Render();
    // Scaled up with smoothing: a texel's middle is its colour within a few steps.
    EXPECT_TRUE(Near(At(25, 75), {1, 0, 0, 1}, 8)) << "raw image top left";
    EXPECT_TRUE(Near(At(75, 75), {0, 1, 0, 1}, 8)) << "raw image top right";
    EXPECT_TRUE(Near(At(25, 25), {0, 0, 1, 1}, 8)) << "raw image bottom left";
    EXPECT_TRUE(Near(At(250, 50), {0, 0.5f, 0, 1}, 3)) << "half-transparent green over black";
    EXPECT_TRUE(Near(At(250, 145), kYellow, 3)) << "an image without a sprite is its colour";
}

// The pressed and greyed looks belong to the button, not to one image: they reach the graphics
// below it in the hierarchy, here the label, and stop at a nested button, which has a state of its
// own.
TEST_F(UiRender, ButtonsLookPressedWhileHeldAndGreyWhenNotInteractable) {
    SceneObject* canvas = AddCanvas();
    Image* face = AddElement<Image>(canvas, {100, 50, 120, 80});
    face->color = kRed;
    Button* button = face->GameObject().AddComponent<Button>();
    Text* label = AddElement<Text>(&face->GameObject(), {0, 0, 120, 80});
    label->text = "GO";
    label->color = kYellow;

    Render();
    // Ten pixels in from the face's lower left corner, clear of the label's letters, so the sample
    // is the face alone.
    const gfxtest::Rgba normal = At(110, 60);
    EXPECT_TRUE(Near(normal, kRed, 3));
    EXPECT_GT(CountInside({100, 50, 120, 80}, kYellow, 30), 20) << "the label";

    presses::Press(button->GameObject());
    Render();
    const gfxtest::Rgba held = At(110, 60);
    // The exact shade is left open: it must be clearly darker than before, while red must still
    // lead green by more than 100.
    EXPECT_LT(held.r, normal.r - 20) << "darker while held";
    EXPECT_GT(held.r, held.g + 100) << "still red";
    // Let go before the button is disabled, so that the next frame shows the greyed look and not
    // the held one.
    presses::Release(button->GameObject());

    button->Interactable(false);
    Render();
    const gfxtest::Rgba greyed = At(110, 60);
    // Grey means equal channels; the limit of 2 leaves room for rounding.
    EXPECT_LE(std::abs(greyed.r - greyed.g), 2);
    EXPECT_LE(std::abs(greyed.g - greyed.b), 2);
    EXPECT_EQ(CountInside({100, 50, 120, 80}, kYellow, 30), 0) << "its label is grey too";

    // A pressable button inside the greyed one keeps its own colour.
    Image* inner = AddElement<Image>(&face->GameObject(), {80, 50, 30, 20});
    inner->color = kRed;
    inner->GameObject().AddComponent<Button>();
    Render();
    // The inner face starts at (100 + 80, 50 + 50) and is 30 x 20, so this is its centre.
    EXPECT_TRUE(Near(At(195, 110), kRed, 3)) << "the inner button";
    EXPECT_LE(std::abs(At(110, 60).r - At(110, 60).g), 2) << "the outer face still grey";
}

TEST_F(UiRender, HoldButtonsLookPressedWhileHeld) {
    // The on-screen pedals and arrows are press-and-hold buttons, not clickable ones.
    SceneObject* canvas = AddCanvas();
    Image* pedal = AddElement<Image>(canvas, {100, 50, 120, 80});
    pedal->color = kRed;
    pedal->GameObject().AddComponent<kits::HoldButton>();
    Render();
    const gfxtest::Rgba normal = At(110, 60);
    EXPECT_TRUE(Near(normal, kRed, 3));

    presses::Press(pedal->GameObject());
    Render();
    const gfxtest::Rgba held = At(110, 60);
    EXPECT_LT(held.r, normal.r - 20) << "darker while held";
    EXPECT_GT(held.r, held.g + 100) << "still red";

    presses::Release(pedal->GameObject());
    Render();
    // The held look must leave no trace in the image's own colour.
    EXPECT_TRUE(Near(At(110, 60), kRed, 3)) << "itself again once let go";
}

TEST_F(UiRender, SliderShowsItsPartsAtTheValue) {
    SceneObject* canvas = AddCanvas();
    Image* background = AddElement<Image>(canvas, {40, 80, 240, 20});
    background->color = {0.3f, 0.3f, 0.3f, 1};
    SceneObject* bar = &background->GameObject();
    // The fill has no size of its own: its anchors span the bar's full height and zero width, so
    // its width on screen comes only from where the slider moves them.
    Image* fill = AddElement<Image>(bar, {0, 0, 0, 0});
    fill->color = kRed;
    auto* fillRect = fill->GameObject().GetComponent<UIRect>();
    fillRect->anchorMin = {0, 0};
    fillRect->anchorMax = {0, 1};
    Image* handle = AddElement<Image>(bar, {0, 0, 10, 30});
    handle->color = kYellow;
    auto* handleRect = handle->GameObject().GetComponent<UIRect>();
    // A centred pivot puts the handle's middle, not its left edge, on the value: at 0.25 that is x
    // = 40 + 240 / 4 = 100, and the handle covers 95 to 105.
    handleRect->pivot = {0.5f, 0.5f};
    handleRect->anchorMin = handleRect->anchorMax = {0, 0.5f};
    auto* slider = bar->AddComponent<Slider>();
    slider->fillRect = fillRect;
    slider->handleRect = handleRect;
    slider->Value(0.25f);
    Render();
    // The fill is 60 x 20 = 1200 pixels. The handle hides 5 columns of it, 100 pixels, and 80 more
    // are allowed for the edges, leaving at least 1020.
    EXPECT_GE(CountInside({40, 80, 60, 20}, kRed), 60 * 20 - 10 * 20 / 2 - 80)
        << "the fill covers the first quarter, under the handle's half";
    // Starts at 110 to stay clear of the handle, which ends at 105.
    EXPECT_EQ(CountInside({110, 80, 170, 20}, kRed), 0);
    EXPECT_TRUE(Near(At(100, 90), kYellow, 3)) << "the handle at a quarter";
    EXPECT_TRUE(Near(At(200, 90), {0.3f, 0.3f, 0.3f, 1}, 3)) << "the background beyond";
}

TEST_F(UiRender, CanvasScalerMatchPlacesElements) {
    // A canvas made for 640 x 180 on a 320 x 180 screen: width ratio 1/2, height ratio 1.
    struct Case {
        float match;
        UIArea expected;  // screen pixels of the element at (100, 40) sized 100 x 50 units
    };
    // Match 0 follows the width ratio, 1 the height ratio. In between, the ratios are blended as
    // powers, not averaged: at 0.5 the scale is sqrt(1/2 * 1) = 0.7071, so x = 100 becomes 70.71,
    // where a plain average would give 75.
    const Case cases[] = {
        {0, {50, 20, 50, 25}},
        {1, {100, 40, 100, 50}},
        {0.5f, {70.71f, 28.28f, 70.71f, 35.36f}},
    };
    SceneObject* canvas = AddCanvas();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {640, 180};
    Image* image = AddElement<Image>(canvas, {100, 40, 100, 50});
    image->color = kRed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.match);
        scaler->MatchWidthOrHeight(c.match);
        Render();
        const Box box = Around(kRed);
        EXPECT_NEAR(box.minX, c.expected.x, 1);
        EXPECT_NEAR(box.minY, c.expected.y, 1);
        // The box includes its last pixel, so one is added to compare it with the far edge of the
        // area.
        EXPECT_NEAR(box.maxX + 1, c.expected.x + c.expected.width, 1);
        EXPECT_NEAR(box.maxY + 1, c.expected.y + c.expected.height, 1);
    }
}

TEST_F(UiRender, HigherSortingOrderIsOnTopWhateverTheHierarchy) {
    // The front canvas is made first, so if creation order decided, the later red one would cover
    // it. The two images overlap from 50 to 100 on both axes, and (75, 75) lies in that overlap.
    Image* front = AddElement<Image>(AddCanvas(5), {0, 0, 100, 100});
    front->color = kYellow;
    Image* back = AddElement<Image>(AddCanvas(0), {50, 50, 100, 100});
    back->color = kRed;
    Render();
    EXPECT_TRUE(Near(At(75, 75), kYellow, 3));
    EXPECT_TRUE(Near(At(125, 125), kRed, 3));
    EXPECT_TRUE(Near(At(200, 150), kBlack, 3)) << "no camera: black behind the UI";

    // A canvas's own image covers the screen; a graphic without a rect has no place.
    SceneObject* backdrop = AddCanvas(-1);
    backdrop->AddComponent<Image>()->color = kGreen;
    // Red under a green parent: were this graphic drawn, it would show over the backdrop at (200,
    // 150).
    world.CreateObject("NoRect", backdrop)->AddComponent<Image>()->color = kRed;
    Render();
    EXPECT_TRUE(Near(At(200, 150), kGreen, 3));
    EXPECT_TRUE(Near(At(75, 75), kYellow, 3));
}

// A 16 x 16 sprite: a 4-pixel red frame round a green middle, its border the frame.
static std::shared_ptr<Sprite> FramedSprite() {
    // The colours come to about {0.9, 0.1, 0.3} for the frame and {0.2, 0.7, 0.3} for the middle.
    // The picture is symmetric, so the order of its rows does not matter.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool edge = x < 4 || y < 4 || x >= 12 || y >= 12;
            rgba.insert(rgba.end(), {uint8_t(edge ? 230 : 50), uint8_t(edge ? 25 : 180), 75, 255});
        }
    auto sprite = Sprite::FromTexture(Texture::FromRgba(16, 16, rgba));
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(sprite->SetBorder({4, 4, 4, 4}));
    return sprite;
}

TEST_F(UiRender, SlicedImagesKeepTheirBorderWhateverTheirSize) {
    SceneObject* canvas = AddCanvas();
    Image* sliced = AddElement<Image>(canvas, {20, 20, 300, 80});
    sliced->sprite = FramedSprite();
    sliced->drawMode = ImageDrawMode::Sliced;
    // The border is 4 pixels of the sprite, and 4 * 2.5 = 10 on screen.
    sliced->borderScale = 2.5f;  // a 10-pixel frame
    Image* simple = AddElement<Image>(canvas, {20, 120, 300, 80});
    simple->sprite = FramedSprite();
    Render();
    // The sliced image spans x 20 to 320, so its frame covers 20 to 30 and 310 to 320. The simple
    // one stretches each sprite pixel to 300 / 16 = 18.75, which makes its frame 75 wide and puts
    // x = 60 inside it, where the sliced image already shows its middle.
    const Color frame{0.9f, 0.1f, 0.3f, 1}, middle{0.2f, 0.7f, 0.3f, 1};
    // Sliced: the frame stays 10 pixels on every side, the middle fills the rest.
    EXPECT_TRUE(Near(At(24, 60), frame, 12)) << "left border";
    EXPECT_TRUE(Near(At(316, 60), frame, 12)) << "right border";
    EXPECT_TRUE(Near(At(170, 24), frame, 12)) << "bottom border";
    EXPECT_TRUE(Near(At(60, 60), middle, 12)) << "the middle starts past the border";
    EXPECT_TRUE(Near(At(280, 70), middle, 12));
    // Simple: the whole picture stretched, so its frame is a quarter of the width.
    EXPECT_TRUE(Near(At(60, 160), frame, 12)) << "a stretched frame";
    // A horizontal fill cuts the sliced picture: the right border goes with the rest.
    sliced->fillMethod = ImageFillMethod::Horizontal;
    // Half of 300 ends the picture at x = 170. Had the grid been squeezed into that width instead
    // of cut, its right border would begin at 160, where the middle is expected.
    sliced->FillAmount(0.5f);
    Render();
    EXPECT_TRUE(Near(At(24, 60), frame, 12));
    EXPECT_TRUE(Near(At(160, 60), middle, 12));
    EXPECT_TRUE(Near(At(316, 60), kBlack, 3)) << "past the fill";
}

TEST_F(UiRender, LabelsDrawTheirOutlineAndShadowBehindThem) {
    SceneObject* canvas = AddCanvas();
    Text* label = AddElement<Text>(canvas, {20, 20, 300, 100});
    label->text = "MMM";
    label->fontSize = 60;
    label->color = kYellow;
    Render();
    // No red before the outline is set, so any red counted later comes from the outline.
    const int plainRed = CountInside({20, 20, 300, 100}, kRed, 30);
    EXPECT_EQ(plainRed, 0);
    const int glyphs = CountInside({20, 20, 300, 100}, kYellow, 30);
    label->outlineColor = kRed;
    label->outlineWidth = 3;
    Render();
    const int outline = CountInside({20, 20, 300, 100}, kRed, 30);
    EXPECT_GT(outline, glyphs / 4) << "a red rim round the glyphs";
    // A few yellow pixels may change where glyph edges now blend with red instead of black, hence
    // 80 percent and not all of them.
    EXPECT_GT(CountInside({20, 20, 300, 100}, kYellow, 30), glyphs * 8 / 10)
        << "the glyphs stay on top";
    // The width stays at 3, so the clear colour alone has to switch the outline off.
    label->outlineColor = Color::Clear();
    label->shadowColor = kGreen;
    // y runs up, so a negative y drops the shadow below the text, to its right.
    label->shadowOffset = {6, -6};
    Render();
    EXPECT_GT(CountInside({20, 20, 300, 100}, kGreen, 30), glyphs / 4) << "the shadow";
    EXPECT_EQ(CountInside({20, 20, 300, 100}, kRed, 30), 0) << "no outline once it is clear";
}

TEST_F(UiRender, ButtonsShowTheirPressedAndDisabledSprites) {
    // One-pixel sprites fill the face with a flat colour, so the centre pixel at (160, 90) tells
    // which sprite is drawn.
    auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        return Sprite::FromTexture(Texture::FromRgba(1, 1, {r, g, b, 255}));
    };
    SceneObject* canvas = AddCanvas();
    Image* face = AddElement<Image>(canvas, {100, 50, 120, 80});
    face->sprite = solid(230, 230, 230);
    Button* button = face->GameObject().AddComponent<Button>();
    button->pressedSprite = solid(0, 0, 230);
    button->disabledSprite = solid(0, 230, 0);
    Render();
    EXPECT_TRUE(Near(At(160, 90), {0.9f, 0.9f, 0.9f, 1}, 3)) << "its own sprite";
    presses::Press(button->GameObject());
    Render();
    const gfxtest::Rgba held = At(160, 90);
    // Both bounds are needed: the own sprite has as much red as blue, so little red proves the
    // swap, while blue may fall below 230 through the shading.
    EXPECT_GT(held.b, 100);
    EXPECT_LT(held.r, 10) << "the pressed sprite, shaded";
    presses::Release(button->GameObject());
    button->Interactable(false);
    Render();
    const gfxtest::Rgba off = At(160, 90);
    // A disabled sprite keeps its hue and only gets darker, unlike a face without one, which turns
    // grey.
    EXPECT_GT(off.g, off.r + 100) << "the disabled sprite";
    EXPECT_LT(off.g, 230) << "dimmed as a greyed button is";
    // Clearing the sprite while the button is still disabled must bring back the face's own sprite
    // at the next frame; leftover green would make the channels differ.
    button->disabledSprite = nullptr;
    Render();
    const gfxtest::Rgba plain = At(160, 90);
    EXPECT_EQ(plain.r, plain.g) << "without one: its own sprite, greyed";
    EXPECT_EQ(plain.g, plain.b);
}
