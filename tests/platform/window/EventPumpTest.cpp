// The window's event pump on SDL's event queue alone (no video): a close, the screenshot key
// and resizes come back to the run, in order with the events the window input maps.

#include "platform/window/EventPump.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSource.h"
#include "platform/input/InputSystem.h"

using platform::Input;
using platform::KeyCode;
using platform::window::EventPump;

namespace {

// Brings up only SDL's event subsystem, so tests can push made-up events and let the pump drain
// them without opening a window. SDL's queue and the Input state outlive a single test, so both
// are cleaned up around each one.
class WindowEventPump : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Anything already waiting in the queue would be counted by the test's first Drain.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        Input::Reset();
    }

    // SDL_PushEvent gives 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error, so comparing with 1 catches both failures. SDL copies the event, so passing
    // a local is fine.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static SDL_Event Key(SDL_Keycode key, bool down, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = key;
        return event;
    }
    static SDL_Event Window(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        return event;
    }
};

TEST_F(WindowEventPump, ReportsWhatTheRunActsOn) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        bool quit, screenshot;
        int resizes;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const Case cases[] = {
        {"nothing queued", {}, false, false, 0},
        {"window closed", {quit}, true, false, 0},
        {"F12", {Key(SDLK_F12, true), Key(SDLK_F12, false)}, false, true, 0},
        {"F12 repeating only", {Key(SDLK_F12, true, true)}, false, false, 0},
        {"another key", {Key(SDLK_a, true), Key(SDLK_a, false)}, false, false, 0},
        {"resized twice",
         {Window(SDL_WINDOWEVENT_RESIZED), Window(SDL_WINDOWEVENT_SIZE_CHANGED)},
         false,
         false,
         2},
        {"moved", {Window(SDL_WINDOWEVENT_MOVED)}, false, false, 0},
    };
    // A new pump for each case, so key events one case leaves unpolled do not reach the next.
    for (const Case& c : cases) {
        EventPump pump;
        for (const SDL_Event& event : c.events) Push(event);
        int resizes = 0;
        // Resizes come through the callback, once for each event, while the close and the
        // screenshot key come back as flags. Two size events therefore count 2.
        const EventPump::Frame frame = pump.Drain([&] { ++resizes; });
        EXPECT_EQ(frame.quit, c.quit) << c.name;
        EXPECT_EQ(frame.screenshotKey, c.screenshot) << c.name;
        EXPECT_EQ(resizes, c.resizes) << c.name;
        // If the first Drain had left the SDL_QUIT in the queue, this one would report it again.
        EXPECT_EQ(pump.Drain({}).quit, false) << c.name << ": the queue is drained";
    }
}

TEST_F(WindowEventPump, HandsEveryEventToTheWindowInputInOrderAtTheFramesPoll) {
    EventPump pump;
    platform::World world;
    platform::InstallInput(world, pump.Input());
    Push(Key(SDLK_SPACE, true));
    Push(Window(SDL_WINDOWEVENT_RESIZED));
    Push(Key(SDLK_SPACE, false));
    Push(Key(SDLK_RETURN, true));
    int resizes = 0;
    // The resize callback runs during the drain, but the key events are only held for Poll.
    pump.Drain([&] { ++resizes; });
    EXPECT_EQ(resizes, 1);
    EXPECT_FALSE(Input::GetKey(KeyCode::Return)) << "events wait for the frame's poll";
    // Poll replays the keys in the order they were pushed. Space goes down and up, so it counts as
    // pressed this frame but not as held; the other way round it would stay held.
    pump.Input()->Poll(world);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space)) << "pressed and let go in one frame";
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Return));
}

TEST_F(WindowEventPump, IgnoringInputDropsThePlayersEventsButStillReportsTheWindows) {
    EventPump pump;
    platform::World world;
    platform::InstallInput(world, pump.Input());
    // Return is queued ahead of the close, so Drain has to drop it and still go on to report the
    // quit.
    pump.IgnoreInput(true);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(Key(SDLK_RETURN, true));
    Push(quit);
    EXPECT_TRUE(pump.Drain({}).quit);
    pump.Input()->Poll(world);
    EXPECT_FALSE(Input::GetKey(KeyCode::Return));
}

}  // namespace
