// The web build's HttpClient (cmake/Web.cmake builds this instead of HttpClient.cpp): each
// transfer is the browser's fetch, run by web/library.js, which keeps to the request's body
// bound and time-out and is polled here at the start of each frame, as curl's transfers are
// on the desktop. The result classes are the same; what the browser decides for itself
// (redirects, up to its own limit, and certificates) it reports as an answer or as a failure
// to connect.
#ifdef __EMSCRIPTEN__

#include <fmt/format.h>
#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/render/Texture.h"

extern "C" {
// web/library.js. A transfer is a positive id; its state: 0 running, 1 ended.
int tillbrook_fetch_start(const char* url, double maxBytes, double timeoutMs);
int tillbrook_fetch_state(int id);
// Outcome of an ended transfer: 0 an answer (status and body), 1 no answer (error),
// 2 the body went past its bound, 3 the time-out ran out.
int tillbrook_fetch_outcome(int id, int* status, double* bodyBytes);
void tillbrook_fetch_body(int id, char* out);
void tillbrook_fetch_error(int id, char* out, int capacity);
void tillbrook_fetch_drop(int id);
}

namespace platform {

namespace {
constexpr size_t kErrorCapacity = 256;

bool WithinPixelBound(std::span<const uint8_t> bytes) {
    int w = 0, h = 0, channels = 0;
    if (bytes.size() > static_cast<size_t>(INT_MAX) ||
        !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
        return true;  // not an image: Decode says why
    return static_cast<int64_t>(w) * h <= HttpRequest::kMaxImagePixels;
}

bool IsHttpUrl(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}
}  // namespace

struct HttpClient::Impl {
    struct Transfer {
        int id = 0;  // 0: dropped
        std::shared_ptr<HttpRequest> request;
        uint64_t dueFrame = 0;
    };

    std::vector<Transfer> transfers;  // in start order
    const World* world = nullptr;
    HttpDelivery delivery = HttpDelivery::OnArrival;
    double waitSeconds = kHttpNextFrameWaitSeconds;
    double timeoutSeconds = kHttpTimeoutSeconds;
    std::string error;

    void Drop(Transfer& t) {
        tillbrook_fetch_drop(t.id);
        t.id = 0;
    }

    void Complete(Transfer& t) {
        HttpRequest& r = *t.request;
        int status = 0;
        double bodyBytes = 0;
        const int outcome = tillbrook_fetch_outcome(t.id, &status, &bodyBytes);
        const std::string cap = std::to_string(r.MaxBodyBytes()) + " bytes";
        if (outcome == 2) {
            r.Finish(HttpResult::DataProcessingError, status, "body larger than " + cap);
            return;
        }
        if (outcome == 3) {
            r.Finish(HttpResult::ConnectionError, 0,
                     fmt::format("not complete within {:g} s", r.TimeoutSeconds()));
            return;
        }
        if (outcome != 0) {
            error.assign(kErrorCapacity, '\0');
            tillbrook_fetch_error(t.id, error.data(), static_cast<int>(kErrorCapacity));
            error.resize(error.find('\0'));
            r.Finish(HttpResult::ConnectionError, 0, error.empty() ? "no answer" : error);
            return;
        }
        r.text_.resize(static_cast<size_t>(bodyBytes));
        if (!r.text_.empty()) tillbrook_fetch_body(t.id, r.text_.data());
        if (status < 200 || status > 299) {
            if (r.Kind() != HttpBodyKind::Text) r.text_.clear();
            r.Finish(HttpResult::ProtocolError, status, "HTTP status " + std::to_string(status));
        } else if (r.Kind() == HttpBodyKind::Image) {
            std::string why;
            const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(r.text_.data()),
                                                 r.text_.size());
            std::shared_ptr<Texture> texture;
            if (WithinPixelBound(bytes)) {
                texture = Texture::Decode(bytes, &why);
                if (!texture) why = "not an image: " + why;
            } else {
                why = "image of more than 4096 x 4096 pixels";
            }
            r.text_.clear();
            r.text_.shrink_to_fit();
            if (!texture) {
                r.Finish(HttpResult::DataProcessingError, status, why);
            } else {
                r.texture_ = std::move(texture);
                r.Finish(HttpResult::Success, status, {});
            }
        } else {
            r.Finish(HttpResult::Success, status, {});
        }
    }

    bool Due(const Transfer& t, uint64_t frame) const {
        return delivery == HttpDelivery::OnArrival || t.dueFrame <= frame;
    }

    void Poll(uint64_t frame) {
        for (auto& t : transfers) {
            if (!t.id) continue;
            // A request nobody holds any more is not worth finishing.
            if (t.request.use_count() == 1) {
                Drop(t);
                continue;
            }
            // The page cannot block a frame on an answer: a NextFrame request (headless runs
            // only, never the page's) ends when due or as soon after as it arrives.
            if (!Due(t, frame) || tillbrook_fetch_state(t.id) == 0) continue;
            Complete(t);
            Drop(t);
        }
        std::erase_if(transfers, [](const Transfer& t) { return t.id == 0; });
    }
};

void HttpRequest::Finish(HttpResult result, long responseCode, std::string error) {
    responseCode_ = responseCode;
    error_ = std::move(error);
    result_ = result;
}

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string_view url, HttpBodyKind kind,
                                              std::optional<double> timeoutSeconds) {
    auto request = std::make_shared<HttpRequest>(std::string(url), kind);
    request->timeoutSeconds_ =
        timeoutSeconds.value_or(HttpClient::Instance().DefaultTimeoutSeconds());
    HttpClient::Instance().Start(request);
    return request;
}

HttpClient& HttpClient::Instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}
HttpClient::~HttpClient() = default;

void HttpClient::Install(World& world, HttpDelivery delivery, double waitSeconds,
                         double timeoutSeconds) {
    for (auto& t : impl_->transfers) {
        t.request->text_.clear();
        t.request->Finish(HttpResult::ConnectionError, 0, "the HTTP client was reinstalled");
        impl_->Drop(t);
    }
    impl_->transfers.clear();
    world.RemoveSystem(this);
    world.AddSystem(this);
    impl_->world = &world;
    impl_->delivery = delivery;
    impl_->waitSeconds = waitSeconds;
    impl_->timeoutSeconds = timeoutSeconds;
}

HttpDelivery HttpClient::Delivery() const {
    return impl_->delivery;
}

double HttpClient::WaitSeconds() const {
    return impl_->waitSeconds;
}

double HttpClient::DefaultTimeoutSeconds() const {
    return impl_->timeoutSeconds;
}

bool HttpClient::Installed() const {
    return impl_->world && impl_->world == World::Current();
}

void HttpClient::Start(const std::shared_ptr<HttpRequest>& request) {
    if (!Installed()) {
        request->Finish(HttpResult::ConnectionError, 0, "no HTTP client is installed");
        return;
    }
    if (!IsHttpUrl(request->Url())) {
        request->Finish(HttpResult::ConnectionError, 0, "not an http(s) URL");
        return;
    }
    // At least 1 ms, as on the desktop.
    const double seconds = request->TimeoutSeconds();
    const double timeoutMs = std::isnan(seconds) ? 1.0 : std::clamp(seconds * 1000.0, 1.0, 1e9);
    const int id = tillbrook_fetch_start(request->Url().c_str(),
                                         static_cast<double>(request->MaxBodyBytes()), timeoutMs);
    if (id <= 0) {
        request->Finish(HttpResult::ConnectionError, 0, "the transfer could not be set up");
        return;
    }
    impl_->transfers.push_back({id, request, impl_->world->Clock().frameCount + 1});
}

size_t HttpClient::Running() const {
    return impl_->transfers.size();
}

void HttpClient::Poll(uint64_t frame) {
    if (impl_->transfers.empty()) return;
    try {
        impl_->Poll(frame);
    } catch (const std::exception& e) {  // out of memory while reading a body
        std::fprintf(stderr, "http: %s\n", e.what());
    }
}

void InstallHttp(World& world, HttpDelivery delivery, double waitSeconds, double timeoutSeconds) {
    HttpClient::Instance().Install(world, delivery, waitSeconds, timeoutSeconds);
}

}  // namespace platform

#endif  // __EMSCRIPTEN__
