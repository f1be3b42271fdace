#pragma once
// The device the game runs on: its package identifier, the screen, sleep and cursor
// settings, and opening addresses in the system's browser or store.
//
// Headless (the default, and what tests get) records every opened address instead of
// handing it to the system; the window front end turns headless off, and then OpenURL runs
// `xdg-open <url>` as a child process with an argument vector, never through a shell.
// Main thread only.

#include <span>
#include <string>
#include <string_view>

namespace platform {

class Device {
public:
    static constexpr std::string_view kDefaultPackageIdentifier = "com.halvo.tillbrook";

    // The app's package identifier (it goes into download URLs).
    static std::string_view PackageIdentifier();
    // Sets it when it matches ^[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z][A-Za-z0-9_]*)+$ (at most
    // 255 characters); otherwise keeps the old one and returns false.
    static bool PackageIdentifier(std::string_view id);
    static bool IsValidPackageIdentifier(std::string_view id);

    // Opens an http, https or market address with the system (headless: records it). Any
    // other address, or one holding spaces or control characters, is refused with a line on
    // standard error.
    static void OpenURL(std::string_view url);
    // What OpenURL recorded in headless mode, oldest first.
    static std::span<const std::string> OpenedUrls();
    static void ClearOpenedUrls();

    static bool Headless();
    static void Headless(bool headless);

    // The screen (the window's client area; headless: the configured size).
    static int ScreenWidth();
    static int ScreenHeight();
    static void ScreenSize(int width, int height);

    // Keep the screen awake while the game runs.
    static void NeverSleep(bool neverSleep);
    static bool NeverSleep();
    // Lock the pointer to the window (first-person looking).
    static void CursorLocked(bool locked);
    static bool CursorLocked();
};

}  // namespace platform
