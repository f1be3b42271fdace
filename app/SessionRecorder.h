#pragma once
// Recording a play session and replaying it exactly (`run --record FILE`, `run --replay FILE`,
// `run --input FILE` with a recording). A recording is an input timeline (see
// docs/input-timeline.md) whose entries are due at frame numbers, plus a "session" object:
// what else the run depends on (the settings file's text, the run's random seed, the
// calendar date, the screen, a digest of the starting store), every frame's time, the frame
// each HTTP request ended in and a checksum of the world every second of game time.
//
// Both sides keep the calendar clock at the recorded date plus the run's real time, so
// the daily reward reads the same days in the recording and in the replay.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/core/WorldDigest.h"
#include "platform/input/InputRecorder.h"
#include "platform/prefs/StoredRows.h"

namespace platform {
class PreferenceStore;
}

namespace app {

// What a recorded run depends on besides its input.
struct SessionHeader {
    std::string settingsText;  // empty: the run had no settings file
    uint64_t randomSeed = 0;   // SeededRandom's run seed
    uint64_t adsSeed = 0;      // the ad simulators' seed (from the settings)
    int64_t date = 0;          // calendar seconds (UTC) at the start
    int screenWidth = 0, screenHeight = 0;
    std::string storeDigest;  // StoreDigest of the data folder at the start
    bool window = false;      // recorded in a window
    std::string scene;        // the scene it started in (empty: build index 0)
};

// A checksum of the world at a moment, in three parts so a mismatch can say which.
struct StateCheck {
    double time = 0;  // game seconds
    uint64_t frame = 0;
    std::string objects, prefs, analytics;
    bool operator==(const StateCheck& o) const {
        return objects == o.objects && prefs == o.prefs && analytics == o.analytics;
    }
};

// The stored preferences of a data folder, as rows (key, type, value) in key order: the
// same rows give the same digest however SQLite laid out its pages.
std::string StoreDigest(const std::filesystem::path& dataDir);

// Digests the world, the store's preferences (as read through the store now) and the
// analytics events logged since this was made.
class StateDigester {
public:
    explicit StateDigester(std::filesystem::path dataDir);
    StateCheck Take(const platform::World& world);

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<platform::StoredRowsReader> storedRows_;
    // The last preferences digest and what it was taken from.
    std::string prefs_;
    bool prefsValid_ = false;
    const platform::PreferenceStore* prefsStore_ = nullptr;
    uint64_t prefsRowsVersion_ = 0;
    bool prefsStoreDiffered_ = false;
    uintmax_t analyticsStart_ = 0;
    // The log digested so far: it only grows, so each check reads what was appended.
    platform::Digest analyticsDigest_;
    uintmax_t analyticsRead_ = 0;
};

class SessionRecorder final : public platform::InputRecorder, public platform::FrameSystem {
public:
    SessionRecorder(std::filesystem::path file, SessionHeader header,
                    std::filesystem::path dataDir);
    ~SessionRecorder() override;

    // Joins the world's frame (after its other systems) and starts hearing input and the
    // HTTP requests' ends.
    void Attach(platform::World& world);
    // Writes the file: the header, the input, the frame times, the checks and a last check
    // of the world as it is now. False with a one-line error when it cannot be written.
    bool Write(const platform::World& world, int exitCode, std::string& error);

    void Record(const platform::InputAction& action) override;
    void BeginFrame(platform::World& world) override;
    void EndFrame(platform::World& world) override;

private:
    std::filesystem::path file_;
    SessionHeader header_;
    StateDigester digester_;
    const platform::World* world_ = nullptr;
    std::vector<platform::InputAction> actions_;
    std::vector<float> frameTimes_;
    std::vector<uint64_t> httpEnds_;
    std::vector<StateCheck> checks_;
    uint64_t lastEndedFrame_ = 0;
    double nextCheck_ = 1;
};

// A recording being replayed.
class SessionReplay final : public platform::FrameSystem {
public:
    // From a loaded timeline's session text; nullopt with a one-line error when malformed.
    static std::optional<SessionReplay> Parse(const std::string& sessionText,
                                              const std::string& source, std::string& error);

    const SessionHeader& Header() const { return header_; }
    uint64_t Frames() const { return frameTimes_.size(); }
    // The recorded time of frame `frame` (1 = the first).
    double FrameTime(uint64_t frame) const;

    // Sets the seeds, the calendar clock and the HTTP ends the recording saw; call before
    // the world's systems are installed.
    void Restore() const;
    // Checks the data folder's store against the header: false with the mismatch on
    // standard error (the caller exits 4).
    bool CheckStore(const std::filesystem::path& dataDir) const;
    // Joins the world's frame (after its other systems).
    void Attach(platform::World& world, std::filesystem::path dataDir);
    // After the last frame: the last check and the end. Returns the exit code to use.
    int Finish(const platform::World& world, int exitCode);
    // Called with true before and false after each check of the world during the frames,
    // so a benchmark can leave the replay's own work out of the game's figures.
    void OnCheck(std::function<void(bool starting)> hook) { onCheck_ = std::move(hook); }

    void BeginFrame(platform::World& world) override;
    void EndFrame(platform::World& world) override;

private:
    bool Compare(const StateCheck& recorded, const StateCheck& now);

    std::string source_;
    SessionHeader header_;
    std::vector<float> frameTimes_;
    std::vector<uint64_t> httpEnds_;
    std::vector<StateCheck> checks_;
    std::optional<StateCheck> last_;
    int exitCode_ = 0;
    std::optional<StateDigester> digester_;
    size_t nextCheck_ = 0;
    bool mismatched_ = false;
    std::function<void(bool)> onCheck_;
};

}  // namespace app
