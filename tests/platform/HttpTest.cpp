// The HTTP client against a loopback server: result classes, bounds, redirects, images, and a
// request awaited from a timed routine.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stb/stb_image_write.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/World.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/Texture.h"
#include "tests/platform/ClosedPort.h"
#include "tests/platform/EngineTestKit.h"

using platform::HttpBodyKind;
using platform::HttpRequest;
using platform::HttpResult;

namespace {

// A 2 x 1 PNG: red, then blue.
std::string TinyPng() {
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 255};
    std::string png;
    stbi_write_png_to_func(
        [](void* out, void* data, int size) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
        },
        &png, 2, 1, 4, pixels, 8);
    return png;
}

// A PNG whose header claims 5000 x 5000 pixels, with no pixel data behind it.
std::string HugePngHeader() {
    const unsigned char bytes[] = {0x89, 'P', 'N',  'G',  '\r', '\n', 0x1a, '\n',  // signature
                                   0,    0,   0,    13,   'I',  'H',  'D',  'R',   // IHDR
                                   0,    0,   0x13, 0x88, 0,    0,    0x13, 0x88,  // 5000 x 5000
                                   8,    6,   0,    0,    0,    0,    0,    0,    0};  // RGBA8, CRC
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

using nettest::ClosedPort;

// A loopback listener on raw sockets. Silent: connections complete in the kernel's backlog
// and are never read or answered. Dripping: one connection is answered with headers that
// promise 100000 bytes, then one byte per `pace`, until the test ends.
class HostileServer {
public:
    enum class Kind { Silent, Dripping };
    explicit HostileServer(Kind kind) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd_, 16);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        if (kind == Kind::Dripping) thread_ = std::thread([this] { Drip(); });
    }
    ~HostileServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        close(fd_);
    }
    int Port() const { return port_; }

private:
    void Drip() {
        pollfd listening{fd_, POLLIN, 0};
        if (poll(&listening, 1, 5000) != 1) return;
        const int client = accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        char request[4096];
        (void)!recv(client, request, sizeof request, 0);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
        (void)!send(client, head.data(), head.size(), MSG_NOSIGNAL);
        std::unique_lock<std::mutex> lock(mutex_);
        for (int byte = 0; byte < 500 && !stop_; ++byte) {
            (void)!send(client, "x", 1, MSG_NOSIGNAL);
            wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; });
        }
        close(client);
    }

    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello, farm", "text/plain");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(HttpRequest::kMaxTextBytes + 1, 'x'), "text/plain");
        });
        server_.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(HttpRequest::kMaxTextBytes, 'x'), "text/plain");
        });
        // No length announced: the bound holds while the body streams in.
        server_.Get("/bigchunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                const std::string chunk(64 * 1024, 'y');
                for (size_t sent = 0; sent <= HttpRequest::kMaxTextBytes; sent += chunk.size())
                    if (!sink.write(chunk.data(), chunk.size())) return false;
                sink.done();
                return true;
            });
        });
        server_.Get("/icon.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(TinyPng(), "image/png");
        });
        server_.Get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(HugePngHeader(), "image/png");
        });
        server_.Get("/garbage.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("this is not a picture", "image/png");
        });
        server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hop/1");
        });
        server_.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int n = std::stoi(req.matches[1]);
            if (n < 5)
                res.set_redirect("/hop/" + std::to_string(n + 1));
            else
                res.set_content("after five hops", "text/plain");
        });
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop");
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server trouble", "text/plain");
        });
        // Answers only once the test is over.
        server_.Get("/stalled", [this](const httplib::Request&, httplib::Response& res) {
            answerStalled_.wait();
            res.set_content("too late", "text/plain");
        });
        server_.set_keep_alive_max_count(1);  // so that stopping never waits on an idle client
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the accept loop runs would be lost, and TearDown would wait for ever.
        while (!server_.is_running()) std::this_thread::yield();
        platform::InstallHttp(world_);
    }
    void TearDown() override {
        // Whatever a failed check left in flight is ended, so no server thread waits on it.
        platform::InstallHttp(world_);
        release_.set_value();
        server_.stop();
        thread_.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Steps frames until the request is done: a generous frame cap and a few seconds of
    // real time, never a sleep.
    void StepUntilDone(const HttpRequest& request) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int frame = 0; frame < 2'000'000 && !request.IsDone(); ++frame) {
            world_.Step(1.0 / 60.0);
            if (std::chrono::steady_clock::now() > deadline) break;
        }
    }

    std::promise<void> release_;  // lets /stalled answer, at the end of the test
    std::shared_future<void> answerStalled_ = release_.get_future().share();
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    platform::World world_;
};

TEST_F(HttpTest, ResultClasses) {
    struct Case {
        std::string url;
        HttpBodyKind kind;
        HttpResult result;
        long code;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Url("/text"), HttpBodyKind::Text, HttpResult::Success, 200, "hello, farm"},
        {Url("/nowhere"), HttpBodyKind::Text, HttpResult::ProtocolError, 404, ""},
        {Url("/broken"), HttpBodyKind::Text, HttpResult::ProtocolError, 500, "server trouble"},
        {Url("/big"), HttpBodyKind::Text, HttpResult::DataProcessingError, 200, ""},
        {Url("/bigchunked"), HttpBodyKind::Text, HttpResult::DataProcessingError, 200, ""},
        {Url("/exact"), HttpBodyKind::Text, HttpResult::Success, 200,
         std::string(HttpRequest::kMaxTextBytes, 'x')},
        {Url("/garbage.png"), HttpBodyKind::Image, HttpResult::DataProcessingError, 200, ""},
        {Url("/moved"), HttpBodyKind::Text, HttpResult::Success, 200, "after five hops"},
        {Url("/loop"), HttpBodyKind::Text, HttpResult::ProtocolError, 302, ""},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/text", HttpBodyKind::Text,
         HttpResult::ConnectionError, 0, ""},
        {"file:///etc/hostname", HttpBodyKind::Text, HttpResult::ConnectionError, 0, ""},
    };
    for (const Case& c : cases) {
        auto request = HttpRequest::Get(c.url, c.kind);
        EXPECT_FALSE(request->IsDone()) << c.url;
        StepUntilDone(*request);
        ASSERT_TRUE(request->IsDone()) << c.url;
        EXPECT_EQ(request->Result(), c.result) << c.url << ": " << request->Error();
        EXPECT_EQ(request->ResponseCode(), c.code) << c.url;
        EXPECT_EQ(request->Text(), c.text) << c.url;
        EXPECT_EQ(request->Error().empty(), c.result == HttpResult::Success) << c.url;
        EXPECT_EQ(request->Error().find('\n'), std::string::npos) << c.url;
    }
}

// Request objects come back for later requests once nobody holds them: one still held is
// never handed out again, and one dropped while in flight is abandoned, not finished.
TEST_F(HttpTest, RequestsNobodyHoldsAreReusedAndDroppedOnesAbandoned) {
    auto held = HttpRequest::Get(Url("/text"));
    StepUntilDone(*held);
    const HttpRequest* first = held.get();
    auto second = HttpRequest::Get(Url("/broken"));
    EXPECT_NE(second.get(), first) << "a held request is not handed out again";
    StepUntilDone(*second);
    EXPECT_EQ(held->Text(), "hello, farm");
    held.reset();
    auto third = HttpRequest::Get(Url("/moved"));
    EXPECT_EQ(third.get(), first) << "the request nobody holds comes back";
    EXPECT_FALSE(third->IsDone());
    StepUntilDone(*third);
    EXPECT_EQ(third->Result(), HttpResult::Success);
    EXPECT_EQ(third->Text(), "after five hops");

    HttpRequest::Get(Url("/stalled"));  // dropped at once
    ASSERT_EQ(platform::HttpClient::Instance().Running(), 1u);
    for (int i = 0; i < 3; ++i) world_.Step(1.0 / 60.0);
    EXPECT_EQ(platform::HttpClient::Instance().Running(), 0u);
}

TEST_F(HttpTest, ImageDecodesIntoATexture) {
    auto request = HttpRequest::Get(Url("/icon.png"), HttpBodyKind::Image);
    StepUntilDone(*request);
    ASSERT_EQ(request->Result(), HttpResult::Success) << request->Error();
    auto texture = request->GetTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_EQ(texture->Height(), 1);
    const std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 0, 255, 255};
    EXPECT_EQ(texture->Pixels(), expected);
    EXPECT_TRUE(request->Text().empty());

    auto text = HttpRequest::Get(Url("/text"));
    StepUntilDone(*text);
    EXPECT_FALSE(text->GetTexture());

    auto huge = HttpRequest::Get(Url("/huge.png"), HttpBodyKind::Image);
    StepUntilDone(*huge);
    EXPECT_EQ(huge->Result(), HttpResult::DataProcessingError);
    EXPECT_EQ(huge->Error(), "image of more than 4096 x 4096 pixels");
    EXPECT_FALSE(huge->GetTexture());
}

// Awaited from a routine: the routine resumes in the frame the request finished, later
// than the one that started it.
class Fetcher : public platform::Component {
    TB_CLASS(Fetcher, platform::Component)
public:
    std::string url;
    std::vector<std::string> seen;
    uint64_t startFrame = 0, doneFrame = 0;
    void Start() override { StartRoutine(Fetch()); }

private:
    platform::Routine Fetch() {
        startFrame = platform::Time::FrameCount();
        auto request = HttpRequest::Get(url);
        co_await *request;
        doneFrame = platform::Time::FrameCount();
        seen.push_back(request->Result() == HttpResult::Success ? request->Text() : "failed");
    }
};
void Fetcher::Reflect(platform::ClassBuilder<Fetcher>&) {}

TEST_F(HttpTest, AwaitedFromARoutine) {
    auto* fetcher = world_.CreateObject("Fetcher")->AddComponent<Fetcher>();
    fetcher->url = Url("/text");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int frame = 0; frame < 2'000'000 && fetcher->seen.empty(); ++frame) {
        world_.Step(1.0 / 60.0);
        if (std::chrono::steady_clock::now() > deadline) break;
    }
    ASSERT_EQ(fetcher->seen, std::vector<std::string>{"hello, farm"});
    EXPECT_GT(fetcher->doneFrame, fetcher->startFrame);
}

// Headless delivery: each request ends in the frame after the one that started it, whatever
// its answer; one whose answer is not in within the bound ends there as a connection error.
TEST_F(HttpTest, NextFrameDeliveryEndsEveryRequestOneFrameLater) {
    platform::InstallHttp(world_, platform::HttpDelivery::NextFrame);
    const std::vector<std::pair<std::string, HttpResult>> cases = {
        {Url("/text"), HttpResult::Success},
        {Url("/moved"), HttpResult::Success},
        {Url("/nowhere"), HttpResult::ProtocolError},
        {Url("/big"), HttpResult::DataProcessingError},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/text", HttpResult::ConnectionError},
    };
    for (int round = 0; round < 2; ++round) {  // and again from a later frame
        std::vector<std::shared_ptr<HttpRequest>> requests;
        for (const auto& [url, result] : cases) requests.push_back(HttpRequest::Get(url));
        for (const auto& request : requests) EXPECT_FALSE(request->IsDone()) << request->Url();
        world_.Step(1.0 / 60.0);
        for (size_t i = 0; i < cases.size(); ++i) {
            ASSERT_TRUE(requests[i]->IsDone()) << cases[i].first;
            EXPECT_EQ(requests[i]->Result(), cases[i].second)
                << cases[i].first << ": " << requests[i]->Error();
        }
        EXPECT_EQ(requests[0]->Text(), "hello, farm");
        EXPECT_EQ(requests[1]->Text(), "after five hops");
    }

    platform::InstallHttp(world_, platform::HttpDelivery::NextFrame, 0);
    auto stalled = HttpRequest::Get(Url("/stalled"));
    world_.Step(1.0 / 60.0);
    ASSERT_TRUE(stalled->IsDone());
    EXPECT_EQ(stalled->Result(), HttpResult::ConnectionError);
    EXPECT_EQ(stalled->Error(), "no answer within 0 s");
    EXPECT_TRUE(stalled->Text().empty());
}

// A host that never answers, or drips, ends as a connection error at the time-out, whichever
// delivery, so the caller can fall back to its packaged copy.
TEST_F(HttpTest, AnAnswerNotCompleteWithinTheTimeOutIsAConnectionError) {
    using Kind = HostileServer::Kind;
    struct Case {
        Kind kind;
        platform::HttpDelivery delivery;
        std::optional<double> requestTimeout;  // else the client's 0.3 s
    };
    const Case cases[] = {
        {Kind::Silent, platform::HttpDelivery::OnArrival, {}},
        {Kind::Dripping, platform::HttpDelivery::OnArrival, {}},
        {Kind::Silent, platform::HttpDelivery::NextFrame, {}},
        {Kind::Dripping, platform::HttpDelivery::NextFrame, {}},
        {Kind::Silent, platform::HttpDelivery::OnArrival, 0.2},
    };
    for (const Case& c : cases) {
        HostileServer host(c.kind);
        // The client's own default is shortened here; a request may also set its own.
        platform::InstallHttp(world_, c.delivery, platform::kHttpNextFrameWaitSeconds,
                              c.requestTimeout ? 30.0 : 0.3);
        const std::string url = "http://127.0.0.1:" + std::to_string(host.Port()) + "/doc.json";
        SCOPED_TRACE(url + (c.kind == Kind::Silent ? " silent" : " dripping"));
        auto request = HttpRequest::Get(url, HttpBodyKind::Text, c.requestTimeout);
        const uint64_t started = world_.Clock().frameCount;
        StepUntilDone(*request);
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
        EXPECT_EQ(request->Error(),
                  c.requestTimeout ? "not complete within 0.2 s" : "not complete within 0.3 s");
        EXPECT_TRUE(request->Text().empty());
        if (c.delivery == platform::HttpDelivery::NextFrame) {
            EXPECT_EQ(world_.Clock().frameCount, started + 1);
        }
    }
}

TEST(HttpWithoutClient, EndsAtOnceAsConnectionError) {
    platform::World world;  // no InstallHttp in this world
    auto request = HttpRequest::Get("http://127.0.0.1:1/text");
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    EXPECT_FALSE(request->Error().empty());
}

}  // namespace
