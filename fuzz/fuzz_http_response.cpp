// A hostile answer to the HTTP client: a loopback server on 127.0.0.1 sends the input's bytes
// as its whole response (status line, headers, body) and closes. The request must end in its
// frame with a result class that fits what came, a one-line reason for anything but success,
// a body within its bound, an image within its pixel bound; a text body is then read as the
// plugins read it.
//
// The first byte picks a text or an image request; the rest is the response. Every
// Location line is pointed back at this server, so a redirect never leaves the machine.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "fuzz/RemoteDocuments.h"
#include "platform/core/World.h"
#include "platform/net/HttpRequest.h"
#include "platform/render/Texture.h"

namespace {

constexpr const char* kTarget = "fuzz_http_response";

void Check(bool ok, const char* what) {
    fuzzcheck::Check(kTarget, ok, what);
}

std::mutex gMutex;
std::string gResponse;
int gPort = 0;
// Never destroyed: the engine's own statics go first at exit.
platform::World* gWorld = nullptr;

// Reads the request head (or what of it comes), answers with the current response, closes.
void Serve(int listener) {
    for (;;) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, size_t(n));
        }
        std::string response;
        {
            std::lock_guard lock(gMutex);
            response = gResponse;
        }
        for (size_t at = 0; at < response.size();) {
            const ssize_t n = send(fd, response.data() + at, response.size() - at, MSG_NOSIGNAL);
            if (n <= 0) break;
            at += size_t(n);
        }
        shutdown(fd, SHUT_WR);
        close(fd);
    }
}

// Each line naming Location (any case, any leading space) becomes a redirect to this
// server; a folded continuation can only add to that relative path.
std::string KeepOnLoopback(std::string_view raw) {
    std::string out;
    for (size_t at = 0; at <= raw.size();) {
        size_t end = raw.find('\n', at);
        const bool last = end == std::string_view::npos;
        if (last) end = raw.size();
        const std::string_view line = raw.substr(at, end - at);
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::string name(line.substr(i, 8));
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name == "location")
            out += "Location: /again\r";
        else
            out += line;
        if (!last) out += '\n';
        at = end + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    Check(listener >= 0, "a socket can be made");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Check(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0,
          "the server binds on 127.0.0.1");
    Check(listen(listener, 16) == 0, "the server listens");
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    gPort = ntohs(address.sin_port);
    std::thread(Serve, listener).detach();
    gWorld = new platform::World();
    // Each answer in the next frame, as a headless run sees it; the server always closes,
    // so the wait ends long before its bound.
    platform::InstallHttp(*gWorld, platform::HttpDelivery::NextFrame, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool image = data[0] & 1;
    {
        std::lock_guard lock(gMutex);
        gResponse = KeepOnLoopback(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    }
    using platform::HttpResult;
    const auto request = platform::HttpRequest::Get(
        "http://127.0.0.1:" + std::to_string(gPort) + "/doc",
        image ? platform::HttpBodyKind::Image : platform::HttpBodyKind::Text);
    for (int frame = 0; frame < 2 && !request->IsDone(); ++frame) gWorld->Step(1.0 / 60.0);
    Check(request->IsDone(), "the request ends in the frame after its start");
    const long status = request->ResponseCode();
    switch (request->Result()) {
        case HttpResult::Success:
            Check(status >= 200 && status <= 299, "success is a 2xx answer");
            Check(request->Error().empty(), "no reason on success");
            break;
        case HttpResult::ConnectionError:
            Check(status == 0, "a connection error has no status");
            Check(request->Text().empty(), "a connection error has no body");
            break;
        case HttpResult::ProtocolError:
            Check(status < 200 || status > 299 || request->Error() == "more than 5 redirects",
                  "a protocol error is not a 2xx answer, or too many redirects");
            break;
        case HttpResult::DataProcessingError:
            Check(request->Text().empty(), "a body that cannot be used is dropped");
            break;
        case HttpResult::InProgress:
            break;
    }
    if (request->Result() != HttpResult::Success) {
        Check(!request->Error().empty(), "a failure gives a reason");
        Check(fuzzcheck::OneLine(request->Error()), "the reason is one line");
    }
    Check(request->Text().size() <= request->MaxBodyBytes(), "the body is within its bound");
    if (image) {
        Check(request->Text().empty(), "an image request keeps no text");
        const auto texture = request->GetTexture();
        Check((texture != nullptr) == (request->Result() == HttpResult::Success),
              "an image request has a picture exactly when it succeeds");
        if (texture)
            Check(texture->Width() > 0 && texture->Height() > 0 &&
                      int64_t(texture->Width()) * texture->Height() <=
                          platform::HttpRequest::kMaxImagePixels,
                  "a downloaded picture is within its pixel bound");
    } else if (request->Result() == HttpResult::Success) {
        fuzzcheck::ReadRemoteDocuments(kTarget, request->Text());
    }
    return 0;
}
