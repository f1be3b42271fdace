// The embedded file host: what it serves and refuses, the connectivity address, the base URL
// setting and its ${fileHost} placeholder in scene strings.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/device/FileHost.h"
#include "platform/net/HttpRequest.h"
#include "platform/scene/SceneLibrary.h"
#include "tests/platform/EngineTestKit.h"

namespace fs = std::filesystem;
using platform::FileHost;

namespace {

// Owns one directory tree from construction to destruction, so a test can write files without
// clearing up after itself.
class TempFolder {
public:
    TempFolder() {
        // The process id keeps test processes running at once apart, and the counter keeps apart
        // the folders made within one process.
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() / ("tillbrook_filehost_" + std::to_string(::getpid()) +
                                             "_" + std::to_string(counter++));
        // Process ids come round again, so a folder left by a run that died is emptied before use.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal without throwing, which in a destructor
        // would end the process. remove_all deletes symbolic links without following them, so a
        // link back up the tree does no harm.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }
    void Write(const std::string& relative, const std::string& text) const {
        const fs::path file = path_ / relative;
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the caller goes on. Binary mode keeps the bytes as given.
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    fs::path path_;
};

// Serves the filehost subfolder, not the temporary folder itself, which leaves outside.txt one
// level above the served root. Its text, "secret", shows up in an answer if a path gets out.
class FileHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("outside.txt", "secret");
        dir_.Write("filehost/Morvelkit/main/Advertisement/com.halvo.tillbrook.json", "{\"a\": 1}");
        dir_.Write("filehost/icons/one.png", "png bytes");
        // Two ways out of the root without any dots: a link straight to the outside file, and a
        // link to the folder above, through which /up/outside.txt names the same file.
        fs::create_symlink(dir_.Path() / "outside.txt", dir_.Path() / "filehost/escape.txt");
        fs::create_directory_symlink(dir_.Path(), dir_.Path() / "filehost/up");
        std::string error;
        ASSERT_TRUE(FileHost::Install(FileHost::kEmbedded, &error, dir_.Path() / "filehost"))
            << error;
    }
    void TearDown() override {
        // TearDown runs before dir_ is destroyed, so the host is stopped before its folder is
        // deleted.
        FileHost::Stop();  // the next user starts the packaged one afresh
    }

    TempFolder dir_;
};

TEST_F(FileHostTest, ServesRegularFilesUnderItsFolderOnly) {
    ASSERT_GT(FileHost::Port(), 0);
    EXPECT_EQ(FileHost::BaseUrl(), "http://127.0.0.1:" + std::to_string(FileHost::Port()) + "/");
    httplib::Client client("127.0.0.1", FileHost::Port());
    client.set_connection_timeout(5);
    client.set_read_timeout(5);

    auto ok = client.Get("/Morvelkit/main/Advertisement/com.halvo.tillbrook.json");
    // The result converts to false when no response came at all, so this has to hold before status
    // or body is read.
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "{\"a\": 1}");
    EXPECT_EQ(ok->get_header_value("Content-Type"), "application/json");
    auto icon = client.Get("/icons/one.png");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->status, 200);
    EXPECT_EQ(icon->get_header_value("Content-Type"), "image/png");

    auto connectivity = client.Get("/connectivity");
    ASSERT_TRUE(connectivity);
    // No file called connectivity was written to the folder, so the 204 is the server's own answer
    // and not a lookup.
    EXPECT_EQ(connectivity->status, 204);
    EXPECT_TRUE(connectivity->body.empty());

    // Dots plain and percent-encoded, an encoded slash, both links, folders, a missing file, a
    // doubled slash and an encoded NUL. In /icons/../../outside.txt the first ".." cancels icons
    // and the second leaves the root. Refused and missing paths get the same 404.
    for (const char* path :
         {"/../outside.txt", "/%2e%2e/outside.txt", "/icons/../../outside.txt",
          "/icons/..%2f..%2foutside.txt", "/escape.txt", "/up/outside.txt", "/", "/icons",
          "/icons/", "/Morvelkit", "/missing.json", "//etc/passwd", "/%00icons/one.png"}) {
        auto res = client.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
        EXPECT_EQ(res->body.find("secret"), std::string::npos) << path;
    }
}

// As a headless run reaches it: both answers in the frame after the requests.
TEST_F(FileHostTest, ReachedThroughTheHttpClient) {
    platform::World world;
    // The client has to be installed before the first Get: in a world without one a request ends
    // at once as a connection error.
    platform::InstallHttp(world, platform::HttpDelivery::NextFrame);
    auto document = platform::HttpRequest::Get(
        FileHost::BaseUrl() + "Morvelkit/main/Advertisement/com.halvo.tillbrook.json");
    auto connectivity = platform::HttpRequest::Get(FileHost::BaseUrl() + "connectivity");
    // A single step must finish both requests, since NextFrame delivery ends them in the frame
    // after they were started.
    world.Step(1.0 / 60.0);
    ASSERT_TRUE(document->IsDone() && connectivity->IsDone());
    EXPECT_EQ(document->Result(), platform::HttpResult::Success) << document->Error();
    EXPECT_EQ(document->Text(), "{\"a\": 1}");
    EXPECT_EQ(connectivity->Result(), platform::HttpResult::Success) << connectivity->Error();
    EXPECT_EQ(connectivity->ResponseCode(), 204);
}

// Connections that send nothing, or half a request, and stay open: a real fetch made after
// them is still answered well within its bounds, and so is the document after it.
TEST_F(FileHostTest, ManyIdleConnectionsDoNotStarveARealFetch) {
    constexpr int kIdle = 300;
    // The second opening stops inside the Host header, before the blank line that ends a request
    // head, so the server is left waiting for the rest.
    for (const char* opening : {"", "GET /connectivity HTTP/1.1\r\nHost: 127"}) {
        SCOPED_TRACE(*opening ? "half a request" : "nothing sent");
        std::vector<int> idle;
        for (int i = 0; i < kIdle; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            idle.push_back(fd);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(static_cast<uint16_t>(FileHost::Port()));
            ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            // MSG_NOSIGNAL turns a send to a connection the server has already closed into an
            // error return; otherwise SIGPIPE would kill the test process.
            if (*opening) (void)!send(fd, opening, std::strlen(opening), MSG_NOSIGNAL);
        }
        httplib::Client client("127.0.0.1", FileHost::Port());
        client.set_connection_timeout(3);
        client.set_read_timeout(3);
        auto connectivity = client.Get("/connectivity");
        auto document = client.Get("/Morvelkit/main/Advertisement/com.halvo.tillbrook.json");
        // Closed before the assertions, because a failed ASSERT returns from the test and would
        // leave the sockets open.
        for (const int fd : idle) close(fd);
        ASSERT_TRUE(connectivity);
        EXPECT_EQ(connectivity->status, 204);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->body, "{\"a\": 1}");
    }
}

// What the server answers to requests as a client's bytes arrive, however they are split,
// read to the close: the status line, and whether the body came with it.
TEST_F(FileHostTest, AnswersRawRequestsOneAConnection) {
    // Sends the pieces one after another, then collects the answer until recv returns 0 or an
    // error. It therefore depends on the server closing the connection after its answer. A failed
    // connect gives an empty string, which matches no expected status.
    auto exchange = [](const std::vector<std::string>& pieces) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(FileHost::Port()));
        std::string answer;
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            for (const std::string& piece : pieces)
                (void)!send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
            char buffer[4096];
            for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
                answer.append(buffer, static_cast<size_t>(n));
        }
        close(fd);
        return answer;
    };
    const std::string icon = "/icons/one.png";
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        const char* status;
        bool body;  // "png bytes" follows the head
    };
    // %6F is the letter o, so the escaped case names one.png too. The endless head passes 9000
    // bytes with no blank line, so the server has to give up on it and answer 400 while the client
    // still holds the connection open.
    const Case cases[] = {
        {"get", {"GET " + icon + " HTTP/1.1\r\nHost: x\r\n\r\n"}, "HTTP/1.1 200 OK", true},
        {"in pieces", {"GET /ic", "ons/one.png HTT", "P/1.0\r\n", "\r\n"}, "HTTP/1.1 200 OK", true},
        {"query dropped", {"GET " + icon + "?v=2 HTTP/1.1\r\n\r\n"}, "HTTP/1.1 200 OK", true},
        {"escaped", {"GET /icons/%6Fne.png HTTP/1.1\r\n\r\n"}, "HTTP/1.1 200 OK", true},
        {"head", {"HEAD " + icon + " HTTP/1.1\r\n\r\n"}, "HTTP/1.1 200 OK", false},
        {"post",
         {"POST " + icon + " HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"},
         "HTTP/1.1 404 Not Found",
         false},
        {"connectivity", {"GET /connectivity HTTP/1.1\r\n\r\n"}, "HTTP/1.1 204 No Content", false},
        {"no version", {"GET " + icon + "\r\n\r\n"}, "HTTP/1.1 400 Bad Request", false},
        {"not http", {"hello\r\n\r\n"}, "HTTP/1.1 400 Bad Request", false},
        {"endless head",
         {"GET " + icon + " HTTP/1.1\r\nX: " + std::string(9000, 'a')},
         "HTTP/1.1 400 Bad Request",
         false},
    };
    for (const Case& c : cases) {
        const std::string answer = exchange(c.pieces);
        EXPECT_EQ(answer.substr(0, answer.find("\r\n")), c.status) << c.what;
        const size_t end = answer.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos) << c.what;
        // Adding 4 skips the "\r\n\r\n" that ends the head. Where body is false, the rest merely
        // has to differ from the icon's bytes, so an error answer may carry text of its own.
        EXPECT_EQ(answer.substr(end + 4) == "png bytes", c.body) << c.what;
        if (std::string(c.what) == "head") {
            // "png bytes" is 9 bytes long: HEAD announces the length that GET would send, but
            // leaves the body out.
            EXPECT_NE(answer.find("Content-Length: 9\r\n"), std::string::npos) << answer;
        }
    }
}

TEST(FileHost, SettingIsEmbeddedOrABaseUrl) {
    // Beyond the scheme and the closing slash, a URL needs a host and may hold no space, and the
    // word embedded is matched by case.
    const std::pair<const char*, bool> cases[] = {
        {"embedded", true},
        {"https://files.example.org/account/", true},
        {"http://127.0.0.1:8080/", true},
        {"https://files.example.org/account", false},  // no trailing "/"
        {"ftp://files.example.org/", false},
        {"https:///", false},
        {"https://a b/", false},
        {"Embedded", false},
        {"", false},
    };
    for (const auto& [setting, valid] : cases)
        EXPECT_EQ(FileHost::IsValidSetting(setting), valid) << setting;

    std::string error;
    EXPECT_FALSE(FileHost::Install("ftp://x/", &error));
    EXPECT_EQ(error, "fileHostBase: expected \"embedded\" or an http(s) URL ending in /");
    ASSERT_TRUE(FileHost::Install("https://files.example.org/account/", &error));
    EXPECT_EQ(FileHost::BaseUrl(), "https://files.example.org/account/");
    EXPECT_EQ(FileHost::Port(), 0);  // nothing of ours is serving
    EXPECT_EQ(FileHost::Substitute("${fileHost}connectivity"),
              "https://files.example.org/account/connectivity");
    EXPECT_EQ(FileHost::Substitute("a ${fileHost} b ${fileHost}"),
              "a https://files.example.org/account/ b https://files.example.org/account/");
    // Without its final t the token is not the placeholder, so the text comes back unchanged.
    EXPECT_EQ(FileHost::Substitute("no placeholder ${fileHos}"), "no placeholder ${fileHos}");
    // FileHost is used through static calls, so its setting is shared by the tests of a process.
    // Embedded is put back so that a later test does not inherit the example URL.
    ASSERT_TRUE(FileHost::Install(FileHost::kEmbedded, &error)) << error;
    FileHost::Stop();
}

TEST(FileHost, PlaceholderIsSubstitutedInLoadedSceneStrings) {
    TempFolder package;
    package.Write("scenes/build_order.json", R"({"scenes": ["Host"]})");
    package.Write("scenes/Host.json", R"({"scene": "Host", "objects": [
        {"id": "bar", "name": "Bar", "components": [
            {"type": "Probe", "Label": "${fileHost}connectivity"}]},
        {"id": "plain", "name": "Plain", "components": [
            {"type": "Probe", "Label": "fileHost"}]}]})");
    // Declared after the package folder and before the world, so the library outlives the world
    // that holds a pointer to it, and the folder outlives both.
    platform::SceneLibrary scenes(package.Path());
    platform::World world;
    world.SetSceneSource(&scenes);
    ASSERT_TRUE(world.LoadSceneNow("Host"));
    // The host's port is not known beforehand, so the label is compared with whatever base the
    // host reports.
    const std::string base = FileHost::BaseUrl();
    // With an empty base, a placeholder replaced by nothing would pass the label check below.
    ASSERT_FALSE(base.empty());
    auto* bar = world.Find("Bar")->GetComponent<enginetest::Probe>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Label, base + "connectivity");
    // The bare word without ${ } is ordinary text and must survive loading.
    EXPECT_EQ(world.Find("Plain")->GetComponent<enginetest::Probe>()->Label, "fileHost");
    FileHost::Stop();
}

}  // namespace
