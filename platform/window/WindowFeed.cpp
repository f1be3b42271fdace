/*
 * Turns a JSON list of frames into SDL events and hands them to an event pump, so a test can play
 * input with no display. Load reads and checks the whole file up front, building each event
 * through ReadEvent and turning its exceptions into the error text. After that the frames do not
 * change, and copies of a feed share them. The caller then takes a frame's time and feeds its
 * events by the same index.
 */
#include "platform/window/WindowFeed.h"

#include <SDL2/SDL_events.h>

#include <fmt/format.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/json/BoundedJson.h"
#include "platform/window/EventPump.h"

namespace platform::window {

struct WindowFeed::Frames {
    struct Frame {
        // Load replaces this with the frame's "dt", which the file must give.
        double frameTime = 1.0 / 60.0;
        std::vector<SDL_Event> events;
    };
    std::vector<Frame> list;
};

namespace {

using nlohmann::json;

struct KeyName {
    const char* name;
    SDL_Keycode sym;
};
// Names are compared exactly, case included, so "w" or "Enter" is an unknown key.
constexpr KeyName kKeys[] = {
    {"W", SDLK_w},           {"A", SDLK_a},           {"S", SDLK_s},
    {"D", SDLK_d},           {"E", SDLK_e},           {"Space", SDLK_SPACE},
    {"Return", SDLK_RETURN}, {"Escape", SDLK_ESCAPE}, {"LeftShift", SDLK_LSHIFT},
    {"Up", SDLK_UP},         {"Down", SDLK_DOWN},     {"Left", SDLK_LEFT},
    {"Right", SDLK_RIGHT},
};

SDL_Event ReadEvent(const json& e) {
    SDL_Event event;
    // SDL_Event is a union: clearing all of it leaves zero in the fields not set below, and the
    // key search relies on that.
    std::memset(&event, 0, sizeof event);
    if (e.contains("key")) {
        const std::string name = e.at("key").get<std::string>();
        const bool down = e.at("down").get<bool>();
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        for (const KeyName& k : kKeys)
            if (name == k.name) event.key.keysym.sym = k.sym;
        // A sym still 0 after the search means that no name matched, since no key in the table has
        // the code 0.
        if (!event.key.keysym.sym) throw std::runtime_error("unknown key " + name);
    } else if (e.contains("button")) {
        const bool down = e.at("down").get<bool>();
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        // Any string other than "right" gives the left button.
        event.button.button =
            e.at("button").get<std::string>() == "right" ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
        event.button.x = e.at("at").at(0).get<int>();
        event.button.y = e.at("at").at(1).get<int>();
    } else if (e.contains("motion")) {
        event.type = SDL_MOUSEMOTION;
        event.motion.x = e.at("motion").at(0).get<int>();
        event.motion.y = e.at("motion").at(1).get<int>();
        // "rel" is optional; without it the relative motion stays 0.
        if (e.contains("rel")) {
            event.motion.xrel = e.at("rel").at(0).get<int>();
            event.motion.yrel = e.at("rel").at(1).get<int>();
        }
    } else {
        throw std::runtime_error("an event is a key, a button or a motion");
    }
    return event;
}

}  // namespace

std::optional<WindowFeed> WindowFeed::Load(const std::filesystem::path& file, std::string& error) {
    std::string text;
    // The size limit passed here is 16 MiB (16,777,216 bytes).
    if (platform::ReadRegularFile(file, 16u << 20, text) != platform::FileRead::kRead) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    json doc;
    if (platform::JsonError parse; !platform::ParseBounded(text, doc, parse)) {
        error = file.string() + ": " + parse.Message();
        return std::nullopt;
    }
    auto loaded = std::make_shared<Frames>();
    std::vector<Frames::Frame>& frames = loaded->list;
    try {
        for (const json& f : doc.at("frames")) {
            Frames::Frame frame;
            frame.frameTime = f.at("dt").get<double>();
            // The negated range also refuses NaN. A "dt" of 0 fails and 1 passes.
            if (!(frame.frameTime > 0 && frame.frameTime <= 1))
                throw std::runtime_error("\"dt\" must be seconds in (0, 1]");
            if (f.contains("events"))
                for (const json& e : f.at("events")) frame.events.push_back(ReadEvent(e));
            frames.push_back(std::move(frame));
        }
    } catch (const std::exception& e) {
        // A frame joins the list only once it is fully read, so the list's size is the index of
        // the failing one, counted from 0: a bad third frame reports 2. A missing "frames" reports
        // frame 0.
        error = fmt::format("{}: frame {}: {}", file.string(), frames.size(), e.what());
        return std::nullopt;
    }
    return WindowFeed(std::move(loaded));
}

size_t WindowFeed::FrameCount() const {
    return frames_->list.size();
}

double WindowFeed::FrameTime(size_t frame) const {
    return frames_->list.at(frame).frameTime;
}

// Events are queued in file order. An index at or past FrameCount makes at() throw, here and in
// FrameTime.
void WindowFeed::Feed(size_t frame, EventPump& pump) const {
    for (const SDL_Event& event : frames_->list.at(frame).events) pump.Queue(event);
}

}  // namespace platform::window
