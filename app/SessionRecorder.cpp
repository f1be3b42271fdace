/*
 * Captures what a run depends on, writes it out as JSON, and later holds a second run to it by
 * comparing digests of the world's state. While recording, input actions, frame times, HTTP ends
 * and periodic checks gather in vectors that Write turns into one document. On replay, Parse
 * rebuilds those vectors, Restore sets the process-wide seed, clock and HTTP ends, and EndFrame
 * takes the same checks again at the recorded frame numbers. Both sides take their checks through
 * StateDigester, so a change to what it digests makes existing recordings mismatch. The first
 * mismatch is final and ends the replay with exit code 4.
 */
#include "app/SessionRecorder.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Printable.h"
#include "platform/core/SeededRandom.h"
#include "platform/core/WallClock.h"
#include "platform/core/WorldDigest.h"
#include "platform/input/InputCodes.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/StoredRows.h"

namespace app {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kAnalyticsFile = "analytics.jsonl";

// The entry's action part, as the timeline reads it.
void WriteAction(const platform::InputAction& a, json& entry) {
    using Kind = platform::InputAction::Kind;
    // Points are written as a two-element array, so a drag by (3, -2) becomes "delta": [3, -2].
    auto point = [](platform::Vector2 p) { return json::array({p.x, p.y}); };
    switch (a.kind) {
        case Kind::Click:
            entry["click"] = a.path;
            break;
        case Kind::Hold:
            entry["hold"] = a.path;
            break;
        case Kind::Release:
            entry["release"] = a.path;
            break;
        case Kind::Drag:
            entry["drag"] = a.path;
            entry["delta"] = point(a.point);
            break;
        case Kind::Axis:
            entry["axis"] = std::string(platform::NameOf(a.axis));
            entry["value"] = a.value;
            break;
        case Kind::Key:
        case Kind::Back:
            entry["key"] = std::string(platform::NameOf(a.key));
            // The sign of the value carries the key's state: 1 gives "down", -1 gives "up" and 0
            // gives "tap", a press and release in one entry.
            entry["state"] = a.value > 0 ? "down" : a.value < 0 ? "up" : "tap";
            break;
        case Kind::PointerDown:
            entry["pointerDown"] = point(a.point);
            break;
        case Kind::PointerMove:
            entry["pointerMove"] = point(a.point);
            break;
        case Kind::PointerUp:
            entry["pointerUp"] = point(a.point);
            break;
        case Kind::PointerDelta:
            entry["pointerDelta"] = point(a.point);
            break;
    }
    // The pointer number goes only with the three kinds that name a pointer's position; a
    // PointerDelta entry is written without one.
    if (a.kind == Kind::PointerDown || a.kind == Kind::PointerMove || a.kind == Kind::PointerUp)
        entry["pointer"] = a.pointer;
    if (a.direct) entry["direct"] = true;
}

json CheckJson(const StateCheck& c) {
    return {{"t", c.time},
            {"frame", c.frame},
            {"objects", c.objects},
            {"prefs", c.prefs},
            {"analytics", c.analytics}};
}

// A missing field or a wrong type throws here. Parse catches it and turns it into its one-line
// error.
StateCheck ReadCheck(const json& j) {
    StateCheck c;
    c.time = j.at("t").get<double>();
    c.frame = j.at("frame").get<uint64_t>();
    c.objects = j.at("objects").get<std::string>();
    c.prefs = j.at("prefs").get<std::string>();
    c.analytics = j.at("analytics").get<std::string>();
    return c;
}

// The calendar as the recording saw it: the start date plus the run's real time.
void SetCalendar(const platform::World& world, int64_t date) {
    // Whole seconds only: with 59.9 s of real time the calendar still reads the start date plus
    // 59.
    platform::WallClock::Set(date + static_cast<int64_t>(std::floor(world.Clock().realTime)));
}

}  // namespace

// Key and type are digested ahead of the value, so renaming a key or changing its type changes the
// result even when the value stays the same. The row order matters too, as each row is added in
// turn to one running digest.
std::string StoreDigest(const fs::path& dataDir) {
    platform::Digest digest;
    std::vector<platform::StoredRow> rows;
    const bool read = platform::ReadStoredRows(dataDir, rows);
    for (const platform::StoredRow& row : rows) {
        digest.Add(row.key);
        digest.Add(row.type);
        switch (row.kind) {
            case platform::StoredRow::Kind::Integer:
                digest.Add(static_cast<uint64_t>(row.integer));
                break;
            case platform::StoredRow::Kind::Float:
                // The bytes of the number are digested rather than a printed form, so two values
                // that would print alike still differ.
                digest.Add(&row.real, sizeof row.real);
                break;
            case platform::StoredRow::Kind::Null:
                digest.Add(std::string_view("null"));
                break;
            case platform::StoredRow::Kind::Text:
                digest.Add(row.text);
                break;
        }
    }
    // No store yet is a state of its own, not the empty store.
    if (!read) digest.Add(std::string_view("no store"));
    // The prefix is part of the string that CheckStore compares. Changing it would make the stores
    // of existing recordings fail to match.
    return "digest64:" + digest.Hex();
}

// The log's present size becomes the starting mark, so events logged before this point never enter
// a check. A log that does not exist yet starts at 0. The reader is built from the member
// dataDir_, which is declared first and so already holds the path moved out of the parameter.
StateDigester::StateDigester(fs::path dataDir)
    : dataDir_(std::move(dataDir)),
      storedRows_(std::make_unique<platform::StoredRowsReader>(dataDir_)) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(dataDir_ / kAnalyticsFile, ec);
    analyticsStart_ = ec ? 0 : size;
    analyticsRead_ = analyticsStart_;
}

// Not const, because it carries the cached preferences digest and the log position from one call
// to the next.
StateCheck StateDigester::Take(const platform::World& world) {
    StateCheck check;
    check.time = world.Clock().time;
    check.frame = world.Clock().frameCount;

    platform::Digest objects;
    platform::AddWorldObjects(world, objects);
    check.objects = objects.Hex();

    // The keys from the file, the values through the store: a slider's value may still wait
    // in memory for its write. With nothing waiting and the file as it was, the answer is
    // the last one.
    platform::PreferenceStore& store = platform::Preferences();
    const std::vector<platform::StoredRow>& rows = storedRows_->Rows();
    // The last condition looks back at the previous digest. If that one was taken while a value
    // was still waiting in memory, it may not describe the file, so it is not reused even when
    // nothing waits now. The digest taken then clears the flag, and the call after that can use
    // the cache.
    const bool same = prefsValid_ && &store == prefsStore_ &&
                      storedRows_->Version() == prefsRowsVersion_ && !store.MayDifferFromFile() &&
                      !prefsStoreDiffered_;
    if (!same) {
        platform::Digest prefs;
        for (const platform::StoredRow& row : rows) {
            const std::string& key = row.key;
            // A key can still have a row in the file after the store has dropped it; such a key
            // counts as gone.
            if (!store.HasKey(key)) continue;
            prefs.Add(key);
            prefs.Add(row.type);
            if (row.type == "int") {
                prefs.Add(static_cast<uint64_t>(store.GetInt(key, 0)));
            } else if (row.type == "float") {
                prefs.Add(store.GetFloat(key, 0));
            } else {
                prefs.Add(store.GetString(key, ""));
            }
        }
        prefs_ = prefs.Hex();
        prefsValid_ = true;
        prefsStore_ = &store;
        prefsRowsVersion_ = storedRows_->Version();
        prefsStoreDiffered_ = store.MayDifferFromFile();
    }
    check.prefs = prefs_;

    // The log only grows: what was digested before is carried on, and only what was
    // appended since is read. A shorter log (cleared) is read again from the start.
    std::error_code ec;
    const uintmax_t size = fs::file_size(dataDir_ / kAnalyticsFile, ec);
    // A failed size lookup, such as for a missing log, also goes back to the digest of no events.
    if (ec || size < analyticsRead_) {
        analyticsDigest_ = {};
        analyticsRead_ = analyticsStart_;
    }
    // On failure file_size returns the largest uintmax_t, so without the test of ec a missing log
    // would look like one that had grown.
    if (!ec && size > analyticsRead_) {
        std::ifstream log(dataDir_ / kAnalyticsFile, std::ios::binary);
        if (log && log.seekg(static_cast<std::streamoff>(analyticsRead_))) {
            char buffer[4096];
            // The last, short read sets the stream's fail state but still delivers bytes, which is
            // why gcount is tested as well. For 10000 new bytes the loop adds 4096, 4096 and 1808,
            // then stops on a read of 0.
            while (log.read(buffer, sizeof buffer) || log.gcount() > 0) {
                analyticsDigest_.Add(buffer, static_cast<size_t>(log.gcount()));
                analyticsRead_ += static_cast<uintmax_t>(log.gcount());
            }
        }
    }
    check.analytics = analyticsDigest_.Hex();
    return check;
}

// --- Recording -------------------------------------------------------------------------

SessionRecorder::SessionRecorder(fs::path file, SessionHeader header, fs::path dataDir)
    : file_(std::move(file)), header_(std::move(header)), digester_(std::move(dataDir)) {
    // Reads the member, as the parameter has been moved from. The calendar is fixed from
    // construction on, before the first frame begins.
    platform::WallClock::Set(header_.date);
}

SessionRecorder::~SessionRecorder() {
    // Another recorder may have been installed since, and that one is left in place.
    if (platform::InputRecorder::Installed() == this) platform::InputRecorder::Install(nullptr);
    // The callback set in Attach holds this pointer, so it must be gone before the object is.
    platform::HttpClient::Instance().RecordEnds(nullptr);
    platform::WallClock::UseSystemClock();
}

void SessionRecorder::Attach(platform::World& world) {
    world_ = &world;
    // Removing first keeps a repeated Attach from registering twice, and adding again puts this
    // system after those already there. Call it once the others are installed, so that EndFrame
    // digests a world they have finished with.
    world.RemoveSystem(this);
    world.AddSystem(this);
    platform::InputRecorder::Install(this);
    platform::HttpClient::Instance().RecordEnds([this](uint64_t transfer, uint64_t frame) {
        // Indexed by transfer number, and transfers may end in any order. If transfer 3 ends
        // first, in frame 40, the list becomes 0, 0, 0, 40, and the zeros stay until those
        // transfers end.
        if (httpEnds_.size() <= transfer) httpEnds_.resize(transfer + 1, 0);
        httpEnds_[transfer] = frame;
    });
}

void SessionRecorder::Record(const platform::InputAction& action) {
    // Input that arrives before Attach is dropped, as there is no clock to place it on.
    if (!world_) return;
    platform::InputAction a = action;
    const platform::FrameClock& clock = world_->Clock();
    // Input between two frames is taken at the start of the next one.
    a.atFrame = true;
    // While frame 10 runs, lastEndedFrame_ is 9 and input belongs to frame 10. Once EndFrame has
    // set it to 10, further input belongs to frame 11. Before the first frame both are 0, which
    // gives frame 1.
    a.frame = clock.frameCount > lastEndedFrame_ ? clock.frameCount : clock.frameCount + 1;
    a.time = clock.time;
    actions_.push_back(std::move(a));
}

void SessionRecorder::BeginFrame(platform::World& world) {
    // One entry is added per frame, so frame n sits at index n - 1, which is how FrameTime looks
    // it up. The unscaled time is kept, before any slowing or pausing of game time.
    frameTimes_.push_back(world.Clock().unscaledDeltaTime);
    SetCalendar(world, header_.date);
}

void SessionRecorder::EndFrame(platform::World& world) {
    lastEndedFrame_ = world.Clock().frameCount;
    // The small margin lets a sum of frame times such as 0.9999999999 count as the full second.
    if (world.Clock().time + 1e-9 < nextCheck_) return;
    checks_.push_back(digester_.Take(world));
    // The next check falls on the next whole second after the present time, not one second after
    // the last. A frame that jumps from 1.9 to 4.3 s gives one check, and the next is due at 5.
    nextCheck_ = std::floor(world.Clock().time + 1e-9) + 1;
}

bool SessionRecorder::Write(const platform::World& world, int exitCode, std::string& error) {
    json actions = json::array();
    for (const platform::InputAction& a : actions_) {
        json entry = {{"frame", a.frame}, {"t", a.time}};
        WriteAction(a, entry);
        actions.push_back(std::move(entry));
    }
    // Runs of equal frame times as [seconds, frames]: a headless run is one pair.
    json times = json::array();
    // Frame times are compared exactly, so no time is rounded into its neighbour's run: 0.02,
    // 0.02, 0.05 becomes [0.02, 2], [0.05, 1].
    for (size_t i = 0; i < frameTimes_.size();) {
        size_t j = i;
        while (j < frameTimes_.size() && frameTimes_[j] == frameTimes_[i]) ++j;
        times.push_back(json::array({frameTimes_[i], j - i}));
        i = j;
    }
    json checks = json::array();
    for (const StateCheck& c : checks_) checks.push_back(CheckJson(c));
    // The end is digested at the moment of this call, so call Write before anything tears down the
    // world or changes the store.
    json end = CheckJson(digester_.Take(world));
    end["exitCode"] = exitCode;
    // Missing settings are stored as null, which Parse reads back as an empty text. Parse refuses
    // any version but the one written here, so a change to the layout needs a new number in both
    // places.
    json session = {
        {"version", 1},
        {"settings", header_.settingsText.empty() ? json() : json(header_.settingsText)},
        {"seeds", {{"random", header_.randomSeed}, {"ads", header_.adsSeed}}},
        {"date", header_.date},
        {"store", header_.storeDigest},
        {"window", header_.window},
        {"scene", header_.scene},
        {"frameTimes", std::move(times)},
        {"httpEnds", httpEnds_},
        {"checks", std::move(checks)},
        {"end", std::move(end)},
    };
    // The screen size lies outside the session object. Parse sees only the session's text, so the
    // header it fills keeps a screen size of 0 by 0.
    json doc = {{"screen", {header_.screenWidth, header_.screenHeight}},
                {"session", std::move(session)},
                {"actions", std::move(actions)}};

    // The document goes to a neighbouring file first and is renamed when complete, so a failed
    // write leaves an earlier recording under the real name untouched. The inner block closes the
    // stream before the rename.
    const fs::path part = file_.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        // With the replace handler, text that is not valid UTF-8 gets replacement characters; the
        // default handler would throw and lose the whole recording.
        out << doc.dump(1, ' ', false, json::error_handler_t::replace) << '\n';
        // Flushing here brings out errors that buffered output would otherwise show only on
        // closing, after the rename decision.
        if (!out.flush()) {
            error = fmt::format("{}: cannot write the recording", file_.string());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(part, file_, ec);
    if (ec) {
        error = fmt::format("{}: cannot write the recording: {}", file_.string(), ec.message());
        // This call overwrites ec, so the message has to be built before it.
        fs::remove(part, ec);
        return false;
    }
    return true;
}

// --- Replaying -------------------------------------------------------------------------

std::optional<SessionReplay> SessionReplay::Parse(const std::string& sessionText,
                                                  const std::string& source, std::string& error) {
    SessionReplay replay;
    replay.source_ = source;
    // Anything thrown while reading, by the JSON library or by the checks below, ends in the one
    // catch, and the partly filled replay is discarded.
    try {
        const json s = json::parse(sessionText);
        if (s.at("version").get<int>() != 1) throw std::runtime_error("unknown version");
        SessionHeader& h = replay.header_;
        if (!s.at("settings").is_null()) h.settingsText = s.at("settings").get<std::string>();
        h.randomSeed = s.at("seeds").at("random").get<uint64_t>();
        h.adsSeed = s.at("seeds").at("ads").get<uint64_t>();
        h.date = s.at("date").get<int64_t>();
        h.storeDigest = s.at("store").get<std::string>();
        h.window = s.at("window").get<bool>();
        h.scene = s.at("scene").get<std::string>();
        for (const json& run : s.at("frameTimes")) {
            const float seconds = run.at(0).get<float>();
            const uint64_t count = run.at(1).get<uint64_t>();
            // Written as a negation so that a NaN is refused too. The limit on the count holds for
            // a single run, not for the sum of them.
            if (!(seconds >= 0 && seconds <= 1) || count > (uint64_t{1} << 32))
                throw std::runtime_error("a frame time out of range");
            replay.frameTimes_.insert(replay.frameTimes_.end(), count, seconds);
        }
        replay.httpEnds_ = s.at("httpEnds").get<std::vector<uint64_t>>();
        for (const json& c : s.at("checks")) replay.checks_.push_back(ReadCheck(c));
        replay.last_ = ReadCheck(s.at("end"));
        replay.exitCode_ = s.at("end").at("exitCode").get<int>();
    } catch (const std::exception& e) {
        error = fmt::format("{}: session: {}", source, platform::Printable(e.what()));
        return std::nullopt;
    }
    return replay;
}

double SessionReplay::FrameTime(uint64_t frame) const {
    // Frames are counted from 1. With 300 recorded frames, 1 to 300 return recorded times, while 0
    // and 301 fall back to a sixtieth of a second.
    if (frame == 0 || frame > frameTimes_.size()) return 1.0 / 60.0;
    return frameTimes_[frame - 1];
}

// Only process-wide state is set here. The ads seed, settings text and starting scene are not
// applied; they can be read through Header.
void SessionReplay::Restore() const {
    platform::SeededRandom::SetRunSeed(header_.randomSeed);
    platform::WallClock::Set(header_.date);
    platform::HttpClient::Instance().ReplayEnds(httpEnds_);
}

bool SessionReplay::CheckStore(const fs::path& dataDir) const {
    // The recorded digest is of the store at the start, so this has to run before the game writes
    // any preference.
    const std::string now = StoreDigest(dataDir);
    if (now == header_.storeDigest) return true;
    std::fprintf(stderr,
                 "tillbrook: replay %s: the store in %s is not the one the recording started "
                 "from (%s, recorded %s)\n",
                 source_.c_str(), dataDir.c_str(), now.c_str(), header_.storeDigest.c_str());
    return false;
}

void SessionReplay::Attach(platform::World& world, fs::path dataDir) {
    // A new digester takes the log's size now as its mark, so analytics events are counted from
    // this call on.
    digester_.emplace(std::move(dataDir));
    world.RemoveSystem(this);
    world.AddSystem(this);
}

void SessionReplay::BeginFrame(platform::World& world) {
    SetCalendar(world, header_.date);
}

bool SessionReplay::Compare(const StateCheck& recorded, const StateCheck& now) {
    // Once a mismatch is found, each later call returns false without printing, so only the first
    // difference is reported. Equality covers the three digests but not time or frame, so callers
    // must match the frames themselves.
    if (mismatched_ || recorded == now) return !mismatched_;
    mismatched_ = true;
    // The first differing part is named, objects before preferences: if both differ, the message
    // says "objects". Analytics needs no test, being the only part left.
    const char* part = recorded.objects != now.objects ? "objects"
                       : recorded.prefs != now.prefs   ? "stored preferences"
                                                       : "analytics events";
    std::fprintf(stderr,
                 "tillbrook: replay %s: mismatch at game time %.3f s (frame %llu): the %s "
                 "differ from the recording\n",
                 source_.c_str(), now.time, static_cast<unsigned long long>(now.frame), part);
    return false;
}

void SessionReplay::EndFrame(platform::World& world) {
    if (mismatched_ || !digester_) return;
    const uint64_t frame = world.Clock().frameCount;
    // Checks were recorded in frame order, so one whose frame has already passed can no longer be
    // met and the run is stopped.
    while (nextCheck_ < checks_.size() && checks_[nextCheck_].frame < frame) {
        // The recording checked a frame this run never had at that count.
        Compare(checks_[nextCheck_], {});
        world.Quit(4);
        return;
    }
    // The recorded frame number decides when to check, not game time, so both runs are digested at
    // the same frame even if their clocks have drifted apart.
    if (nextCheck_ < checks_.size() && checks_[nextCheck_].frame == frame) {
        if (onCheck_) onCheck_(true);
        StateCheck now = digester_->Take(world);
        const bool same = Compare(checks_[nextCheck_++], now);
        // Called before the result is acted on, so the hook gets its closing call on a mismatch
        // too.
        if (onCheck_) onCheck_(false);
        if (!same) {
            world.Quit(4);
            return;
        }
    }
    // The recording's run ended here.
    if (frame >= frameTimes_.size() && !world.QuitRequested()) world.Quit(exitCode_);
}

int SessionReplay::Finish(const platform::World& world, int exitCode) {
    // The mismatch was already reported when it was found, so only the exit code is left to give.
    if (mismatched_) return 4;
    // Without Attach there is nothing to compare with, and the caller's exit code passes through.
    if (!digester_ || !last_) return exitCode;
    StateCheck now = digester_->Take(world);
    // Needs its own test, because Compare would accept equal digests taken at different frames.
    if (world.Clock().frameCount != last_->frame) {
        mismatched_ = true;
        std::fprintf(stderr,
                     "tillbrook: replay %s: mismatch at game time %.3f s (frame %llu): the run "
                     "ended there, the recording at frame %llu\n",
                     source_.c_str(), now.time, static_cast<unsigned long long>(now.frame),
                     static_cast<unsigned long long>(last_->frame));
        return 4;
    }
    if (!Compare(*last_, now)) return 4;
    // A recorded check that was never reached fails the replay even though the end state matched.
    if (nextCheck_ < checks_.size()) {
        Compare(checks_[nextCheck_], {});
        return 4;
    }
    return exitCode;
}

}  // namespace app
