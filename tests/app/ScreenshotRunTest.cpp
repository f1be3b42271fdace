// The app's picture and window options as a user runs them: a headless --screenshot of a
// fixture scene, the command line of the new options, and a window run with no display.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "tests/app/AppRunner.h"

namespace {

namespace fs = std::filesystem;
using apptest::FreshFolder;
using apptest::Result;

// An installed layout around the fixture package: <root>/bin/tillbrook beside
// <root>/share/tillbrook, which the app takes for its packaged data.
fs::path InstallFixture(const fs::path& root) {
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share");
    // The package is linked, not copied, so the app reads the fixture files in the test data
    // folder themselves.
    fs::create_directory_symlink(fs::path(TILLBROOK_TEST_DATA) / "window" / "package",
                                 root / "share" / "tillbrook");
    const fs::path binary = root / "bin" / "tillbrook";
    std::error_code ec;
    // A hard link avoids copying the program but cannot cross file systems. The error code form
    // reports that without throwing, and the copy takes over.
    fs::create_hard_link(apptest::AppBinary(), binary, ec);
    if (ec) fs::copy_file(apptest::AppBinary(), binary);
    return binary;
}

// Runs `binary` with an argument vector and the given environment.
Result RunBinary(const fs::path& binary, const std::vector<std::string>& args,
                 const std::vector<std::string>& env) {
    // These strings own the characters that argv points into, so the vector must be complete
    // before the pointers are taken and must not change until the spawn. The program's own path
    // goes first, as argv[0].
    std::vector<std::string> all{binary.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn finds the end of both arrays by a null pointer, as it is given no counts.
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error share one pipe, so the result holds both in the order
    // they were written. The child also drops its copy of the reading end.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    Result r;
    // The path is used as given, with no search through PATH. A failure comes back as the return
    // value, not through errno.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its writing end before it reads: while any writer is open, the
    // read below would wait for more and never see the end.
    close(fds[1]);
    EXPECT_EQ(spawned, 0) << argv[0];
    char buffer[4096];
    // The pipe is emptied before the child is waited for. The other way round, a child with more
    // output than the pipe holds would block on its write while this process blocked on its exit.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) r.output.append(buffer, n);
    close(fds[0]);
    int status = 0;
    // The exit code is filled in only for a child that ended by itself. After a failed spawn or a
    // death by signal it keeps the value Result starts with.
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    return r;
}

// This process's environment without the display variables.
std::vector<std::string> EnvironmentWithoutDisplay() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The equals sign is part of the prefix, so only these two exact names are dropped and a
        // longer name that merely begins the same way stays.
        if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY="))
            env.push_back(entry);
    }
    return env;
}

// Four bytes a pixel, rows stored from the top down as the PNG decoder delivers them.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // x from the left, y from the bottom.
    std::array<int, 3> At(int x, int y) const {
        // The row is turned over because y counts from the bottom. With a height of 360, y 65 is
        // stored row 294. The position is not checked, so callers confirm the picture's size
        // first.
        const size_t i = (size_t(height - 1 - y) * width + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

Image Decode(const fs::path& file) {
    Image image;
    int channels = 0;
    // The last argument asks for four channels whatever the file has, which is what the index in
    // At relies on; the file's own count lands in channels and is not used. A file that cannot be
    // decoded leaves rgba empty.
    unsigned char* data = stbi_load(file.c_str(), &image.width, &image.height, &channels, 4);
    if (data) {
        image.rgba.assign(data, data + size_t(image.width) * image.height * 4);
        stbi_image_free(data);
    }
    return image;
}

// Each channel may differ by up to 8 steps, so a wanted 0xE0, which is 224, accepts 216 to 232.
bool Near(std::array<int, 3> pixel, std::array<int, 3> wanted) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - wanted[c]) > 8) return false;
    return true;
}

}  // namespace

TEST(ScreenshotRun, HeadlessScreenshotShowsTheScene) {
    const fs::path root = FreshFolder("tillbrook-screenshot");
    const fs::path binary = InstallFixture(root);
    const fs::path settings = root / "settings.json";
    std::ofstream(settings) << R"({"window": {"width": 640, "height": 360}})";
    const fs::path shot = root / "shot.png";
    Result r = RunBinary(
        binary,
        {"run", "--headless", "--scene", "Shot", "--data-dir", (root / "data").string(),
         "--settings", settings.string(), "--screenshot", shot.string(), "--screenshot-at", "0.5"},
        EnvironmentWithoutDisplay());
    // A failed run stops the test here and shows the app's own output, before a missing picture
    // could confuse the matter.
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const Image image = Decode(shot);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 360);
    struct Probe {
        int x, y;
        std::array<int, 3> colour;
    };
    // Pairs of points stand on either side of an edge: x 95 and 105 enclose the left one, y 155
    // and 165 the upper one, so a panel shifted by more than a few pixels is noticed. A picture
    // upside down fails too, as y 65 would then read the row of y 294.
    const Probe probes[] = {
        {105, 65, {0xE0, 0x20, 0x20}},   // the panel's lower-left corner
        {295, 155, {0xE0, 0x20, 0x20}},  // its upper-right corner
        {95, 65, {0x20, 0x30, 0x40}},    // left of it: the camera background
        {200, 165, {0x20, 0x30, 0x40}},  // above it
        {600, 300, {0x20, 0x30, 0x40}},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(image.At(p.x, p.y), p.colour))
            << p.x << "," << p.y << ": " << image.At(p.x, p.y)[0] << " " << image.At(p.x, p.y)[1]
            << " " << image.At(p.x, p.y)[2];
}

TEST(ScreenshotRun, AWindowRunWithoutADisplaySaysSoAndExitsTwo) {
    const fs::path data = FreshFolder("tillbrook-no-display");
    // The build's own binary is used without an installed layout. The limit of one frame keeps the
    // run short should a window open after all.
    Result r =
        RunBinary(apptest::AppBinary(), {"run", "--frames", "1", "--data-dir", data.string()},
                  EnvironmentWithoutDisplay());
    EXPECT_EQ(r.exitCode, 2);
    // The whole output is compared, so a further line on either stream fails the test.
    EXPECT_EQ(r.output, "tillbrook: no display (DISPLAY and WAYLAND_DISPLAY are unset)\n");
}

TEST(ScreenshotCommandLine, OptionsAndTheirErrors) {
    std::string error;
    auto line = app::ParseCommandLine(
        {"run", "--headless", "--screenshot", "a.png", "--screenshot-at", "2.5"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->run.screenshotFile, "a.png");
    EXPECT_DOUBLE_EQ(line->run.screenshotAt, 2.5);
    // No --screenshot-at is given, so the time must read 0. The --seconds option is accepted here
    // because this is a window run; the last error case shows it refused for a headless one.
    line = app::ParseCommandLine({"run", "--screenshot", "w.png", "--seconds", "3"}, error);
    ASSERT_TRUE(line) << "a window run goes on after its screenshot: " << error;
    EXPECT_DOUBLE_EQ(line->run.screenshotAt, 0);

    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // The cases cover a missing value, an empty one, one out of range, an option without the one
    // it depends on, and two that exclude each other. The message must match in full, including
    // the quoted value.
    const Case cases[] = {
        {{"run", "--screenshot"}, "--screenshot needs a PNG file"},
        {{"run", "--screenshot", ""}, "--screenshot needs a non-empty file name"},
        {{"run", "--screenshot", "a.png", "--screenshot-at", "-1"},
         "--screenshot-at needs seconds >= 0, got \"-1\""},
        {{"run", "--screenshot-at", "1"}, "--screenshot-at needs --screenshot FILE"},
        {{"run", "--headless", "--screenshot", "a.png", "--frames", "9"},
         "a headless --screenshot run ends at --screenshot-at; leave out --frames and "
         "--seconds"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(app::ParseCommandLine(c.args, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}
