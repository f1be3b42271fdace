#pragma once
// A read-only picture of what a player sees this frame, for the campaign bot and layout
// checks: the UI elements drawn (screen rectangles, texts, fills, slider values, whether
// they take presses, draw order), the ad overlay's parts, and the world as the active
// camera shows it (tagged things, navigation targets, drawn lines, projected onto the
// screen). It knows nothing of the game: things are named by their object paths, tags and
// labels, as a person reads them off the screen.
//
// Capture rebuilds the picture in place, reusing its storage, so a steady frame allocates
// nothing once the lists have grown. Nothing in it points into the scene past Capture but
// the weak handles the hit test needs.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/ui/UIRect.h"

namespace platform {

class World;

// One UI element drawn this frame.
struct ScreenElement {
    std::string path;            // "Canvas/LevelsPanel/Level3"
    std::string text;            // a label's text; empty when it has none
    UIArea area;                 // screen pixels, origin lower-left
    float fill = -1;             // a partly shown image's fill amount 0..1, else -1
    float slider = -1;           // a slider's normalised value 0..1, else -1
    bool pressable = false;      // something on it takes pointer presses
    bool interactable = true;    // not greyed out (a button or slider that is switched off)
    int order = 0;               // draw order: higher is drawn later, over lower ones
    Handle<SceneObject> object;  // for the hit test only

    std::string_view Name() const;  // the last part of the path
};

// Something in the world as the camera shows it.
struct WorldThing {
    std::string name;              // object name
    std::string label;             // a navigation target's label; the tag otherwise
    Vector3 position;              // where it stands on the ground (world space)
    float heading = 0;             // degrees: 0 facing +z, 90 facing +x
    Vector3 extentMin, extentMax;  // the drawn mesh's box in world space (its position when none)
    Color color;                   // its material's colour
    Vector2 screen;                // projected position, pixels
    bool inView = false;           // in front of the camera and inside the screen
};

struct AdOverlayView {
    bool fullScreenAd = false;  // a full-screen ad covers everything
    bool closeButton = false;
    UIArea closeArea;
    int secondsLeft = 0;  // the ad's countdown
    bool banner = false;
    UIArea bannerArea;
};

class ScreenView {
public:
    // Tags of the world things to report (the bot names what it looks for).
    void WatchTags(std::span<const std::string_view> tags);
    // Names (prefixes of object names, "Soil") of untagged things to report the same way,
    // for what is drawn without a tag (the furrowed soil of a field not yet sown).
    void WatchNames(std::span<const std::string_view> prefixes);

    // Rebuilds the picture from the world's current frame.
    void Capture(World& world);

    std::string_view SceneName() const { return scene_; }
    Vector2 ScreenSize() const { return screen_; }
    double GameTime() const { return gameTime_; }
    double RealTime() const { return realTime_; }

    // --- UI ------------------------------------------------------------------------------
    std::span<const ScreenElement> Elements() const { return {elements_.data(), elementCount_}; }
    // The element whose path is `path` or ends in "/" + `path`; the topmost when several.
    const ScreenElement* Find(std::string_view path) const;
    // The first text of the element or of one of its children shown, or empty.
    std::string_view TextIn(const ScreenElement& element) const;
    // What a press at the element's centre reaches instead of it ("\"AdOverlay/Banner\"",
    // "a full-screen ad"), or empty when it reaches the element.
    std::string CoveredBy(const ScreenElement& element) const;
    // What is on top at a screen point: an overlay part's path, a UI element's path, or empty.
    std::string TopAt(Vector2 point) const;
    const AdOverlayView& Ads() const { return ads_; }

    // --- World ---------------------------------------------------------------------------
    bool HasCamera() const { return hasCamera_; }
    // The ground heading the camera looks along (degrees, as WorldThing::heading).
    float CameraHeading() const { return cameraHeading_; }
    // Things with a watched tag drawn this frame, and the navigation targets shown.
    std::span<const WorldThing> Tagged(std::string_view tag) const;
    // Things drawn whose name starts with a watched prefix.
    std::span<const WorldThing> Named(std::string_view prefix) const;
    std::span<const WorldThing> NavigationTargets() const {
        return {targets_.data(), targetCount_};
    }
    // The corners of the named line drawn this frame (world space); empty when not drawn.
    std::span<const Vector3> LineCorners(std::string_view objectName) const;
    // The world point's place on the screen; false when it is behind the camera.
    bool Project(Vector3 world, Vector2& screen) const;

private:
    struct TagList {
        std::string tag;  // or the name prefix
        bool byName = false;
        std::vector<WorldThing> things;
        size_t count = 0;
    };
    struct Line {
        std::string name;
        std::vector<Vector3> corners;
    };

    void CaptureUi(World& world);
    void CaptureTree(SceneObject& object, const UIArea& parentArea, bool canvasRoot);
    void CaptureWorld(World& world);
    void CaptureObject(SceneObject& object);
    void Fill(WorldThing& thing, SceneObject& object) const;

    std::string scene_;
    Vector2 screen_;
    double gameTime_ = 0, realTime_ = 0;

    std::vector<ScreenElement> elements_;
    size_t elementCount_ = 0;
    std::string pathBuffer_;
    AdOverlayView ads_;

    bool hasCamera_ = false;
    float cameraHeading_ = 0;
    float viewProjection_[16] = {};
    std::vector<TagList> tags_;
    std::vector<WorldThing> targets_;
    size_t targetCount_ = 0;
    std::vector<Line> lines_;
    size_t lineCount_ = 0;
};

}  // namespace platform
