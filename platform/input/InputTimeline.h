#pragma once
// A scripted run of input: actions at game times, applied once per frame by the input
// system through the same interfaces as the window and the bot (InputSource for axes and
// keys, UIEvents for the UI). The format is documented in docs/input-timeline.md.
//
// An action is due in the first frame whose game time has reached its time (or real time,
// for entries given with "realTime"); due actions run in file order, each once. A press on
// an object path lands at the centre of the object's on-screen rectangle, through the same
// hit test as a finger; when something else is on top there (an ad, a banner, a panel),
// or the object is missing or not shown, the entry is reported on standard error and
// skipped; the timeline goes on.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputCodes.h"
#include "platform/math/Vector2.h"

namespace platform {

class World;
class InputSource;
class SceneObject;

struct InputAction {
    enum class Kind {
        Click,
        Hold,
        Release,
        Drag,
        Axis,
        Key,
        Back,
        PointerDown,
        PointerMove,
        PointerUp,
        PointerDelta
    };
    Kind kind = Kind::Click;
    double time = 0;
    bool realTime = false;  // time counts real seconds instead of game seconds
    bool atFrame = false;   // due at frame `frame` (a recording); time is only a note
    uint64_t frame = 0;
    std::string path;  // Click, Hold, Release, Drag: the object path
    InputAxis axis = InputAxis::Throttle;
    KeyCode key = KeyCode::Escape;
    float value = 0;  // Axis: the value; Key: 0 tap, 1 down (held), -1 up
    Vector2 point;    // Pointer*: screen pixels, lower-left origin; Drag, PointerDelta: the delta
    int pointer = 0;  // Pointer*: pointer id
    bool direct = false;  // Click, Hold, Release, Drag: on the object, whatever covers it
};

class InputTimeline {
public:
    // Parses a timeline document. On failure returns nullopt and sets *error to one line:
    // "<source>: entry N: <what>" (N counts from 0), or "<source>: <what>" for the document.
    static std::optional<InputTimeline> Parse(std::string_view text, std::string_view source,
                                              std::string* error);
    static std::optional<InputTimeline> LoadFile(const std::filesystem::path& file,
                                                 std::string* error);

    const std::vector<InputAction>& Actions() const { return actions_; }
    // The screen the points were taken on ("screen": [w, h]); {0, 0} when not given. Points
    // are scaled by the current screen over this one on each axis.
    Vector2 RecordedScreen() const { return screen_; }
    // A recording's "session" object as JSON text (empty when there is none).
    const std::string& SessionText() const { return session_; }
    // Runs the actions now due, each once.
    void Apply(World& world, InputSource& input);
    // Every action has run.
    bool Finished() const { return applied_ == actions_.size(); }
    // Starts over (every action pending again).
    void Rewind();

private:
    void Run(const InputAction& action, size_t index, World& world, InputSource& input) const;
    void RunThroughScreen(const InputAction& action, size_t index, World& world) const;
    void RunDirect(const InputAction& action, size_t index, World& world) const;
    void RunOnOverlay(const InputAction& action, size_t index) const;
    SceneObject* Resolve(const InputAction& action, size_t index, World& world) const;
    void Report(size_t index, std::string_view what) const;

    // Sorts the entries of each clock by time.
    void Index();

    Vector2 Scaled(Vector2 point) const;

    // The entries of one clock (game, real, frame) by time, and the first not yet run.
    struct Queue {
        std::vector<size_t> order;
        size_t next = 0;
    };
    std::vector<InputAction> actions_;
    Queue queues_[3];
    std::vector<size_t> due_;  // this frame's due entries; reserved, so a frame allocates nothing
    size_t applied_ = 0;
    std::string source_;
    Vector2 screen_;
    std::string session_;
};

}  // namespace platform
