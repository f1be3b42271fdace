#include "platform/net/HttpClient.h"

#include <fmt/format.h>
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "platform/net/CurlLibrary.h"
#include "platform/render/Texture.h"
#include "platform/system/BlockPool.h"

namespace platform {

namespace {
constexpr long kMaxRedirects = 5;
constexpr long kConnectTimeoutSeconds = 30;

// A few kilobytes of PNG can claim a huge picture: downloaded images are checked before
// their pixels are decoded.
bool WithinPixelBound(std::span<const uint8_t> bytes) {
    int w = 0, h = 0, channels = 0;
    if (bytes.size() > static_cast<size_t>(INT_MAX) ||
        !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
        return true;  // not an image: Decode says why
    return static_cast<int64_t>(w) * h <= HttpRequest::kMaxImagePixels;
}
}  // namespace

struct HttpClient::Impl {
    struct Transfer {
        CURL* easy = nullptr;
        std::shared_ptr<HttpRequest> request;
        bool overflow = false;  // the body went past its bound
        bool ended = false;     // curl is done with it; `code` says how
        CURLcode code = CURLE_OK;
        uint64_t dueFrame = 0;  // HttpDelivery::NextFrame: the frame that sees its end
        uint64_t sequence = 0;  // start order since the install
        char error[CURL_ERROR_SIZE] = {};
    };

    const curl::Functions* api = nullptr;  // null until the first transfer
    bool loadFailed = false;
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;  // in start order
    // Ended transfers and requests kept for the next ones, so that steady traffic (the
    // internet check every few seconds) stops reaching malloc.
    std::vector<std::unique_ptr<Transfer>> spareTransfers;
    std::vector<std::shared_ptr<HttpRequest>> keptRequests;
    static constexpr size_t kKeptRequests = 8;
    const World* world = nullptr;
    HttpDelivery delivery = HttpDelivery::OnArrival;
    double waitSeconds = kHttpNextFrameWaitSeconds;
    double timeoutSeconds = kHttpTimeoutSeconds;
    uint64_t started = 0;
    std::function<void(uint64_t, uint64_t)> recordEnds;
    std::vector<uint64_t> replayEnds;
    bool replaying = false;

    ~Impl() {
        for (auto& t : transfers) Release(*t);
        if (multi) api->curl_multi_cleanup(multi);
    }

    // Opens libcurl at the first transfer; false when it cannot be opened (said once).
    bool Ready() {
        if (multi || loadFailed) return multi != nullptr;
        std::string why;
        api = curl::Load(&why);
        if (api) {
            // curl's own memory (handles, URLs, headers: a few dozen blocks a request) comes
            // from the engine's block pool, so requests in play reuse what earlier ones
            // freed. A curl already started elsewhere in the process keeps its malloc.
            api->curl_global_init_mem(
                CURL_GLOBAL_DEFAULT, blockpool::Allocate, blockpool::Free, blockpool::Reallocate,
                [](const char* text) -> char* {
                    const size_t n = std::strlen(text) + 1;
                    auto* copy = static_cast<char*>(blockpool::Allocate(n));
                    if (copy) std::memcpy(copy, text, n);
                    return copy;
                },
                blockpool::AllocateZeroed);
            multi = api->curl_multi_init();
            if (!multi) why = "curl_multi_init failed";
        }
        if (!multi) {
            loadFailed = true;
            std::fprintf(stderr, "http: %s\n", why.c_str());
        }
        return multi != nullptr;
    }

    void Release(Transfer& t) {
        api->curl_multi_remove_handle(multi, t.easy);
        api->curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        std::string& body = t.request->text_;
        if (body.size() + bytes > t.request->MaxBodyBytes()) {
            t.overflow = true;
            return 0;  // curl ends the transfer with a write error
        }
        try {
            body.append(data, bytes);
        } catch (const std::bad_alloc&) {  // never let it unwind through curl
            t.overflow = true;
            return 0;
        }
        return bytes;
    }

    bool Configure(Transfer& t) {
        CURL* e = t.easy;
        const auto cap = static_cast<curl_off_t>(t.request->MaxBodyBytes());
        // At least 1 ms: curl reads 0 as no time-out at all.
        const double seconds = t.request->TimeoutSeconds();
        const long timeoutMs =
            std::isnan(seconds) ? 1L : static_cast<long>(std::clamp(seconds * 1000.0, 1.0, 1e9));
        return api->curl_easy_setopt(e, CURLOPT_URL, t.request->Url().c_str()) == CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_PRIVATE, &t) == CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error) == CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::Write) == CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_WRITEDATA, &t) == CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds) ==
                   CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs) == CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, cap) == CURLE_OK &&
               api->curl_easy_setopt(e, CURLOPT_USERAGENT, "Tillbrook/1.0") == CURLE_OK &&
               // A proxy from the environment still never sees loopback traffic.
               api->curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1") == CURLE_OK;
    }

    // Sorts a finished transfer into its result class.
    void Complete(Transfer& t, CURLcode code) {
        HttpRequest& r = *t.request;
        long status = 0;
        api->curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        const std::string cap = std::to_string(r.MaxBodyBytes()) + " bytes";
        if (t.overflow || code == CURLE_FILESIZE_EXCEEDED) {
            r.text_.clear();
            r.Finish(HttpResult::DataProcessingError, status, "body larger than " + cap);
        } else if (code == CURLE_TOO_MANY_REDIRECTS) {
            r.Finish(HttpResult::ProtocolError, status, "more than 5 redirects");
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            r.text_.clear();
            r.Finish(HttpResult::ConnectionError, 0,
                     fmt::format("not complete within {:g} s", r.TimeoutSeconds()));
        } else if (code != CURLE_OK) {
            r.text_.clear();
            r.Finish(HttpResult::ConnectionError, 0,
                     t.error[0] ? std::string(t.error) : api->curl_easy_strerror(code));
        } else if (status < 200 || status > 299) {
            if (r.Kind() != HttpBodyKind::Text) r.text_.clear();
            r.Finish(HttpResult::ProtocolError, status, "HTTP status " + std::to_string(status));
        } else if (r.Kind() == HttpBodyKind::Image) {
            std::string error;
            const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(r.text_.data()),
                                                 r.text_.size());
            std::shared_ptr<Texture> texture;
            if (WithinPixelBound(bytes)) {
                texture = Texture::Decode(bytes, &error);
                if (!texture) error = "not an image: " + error;
            } else {
                error = "image of more than 4096 x 4096 pixels";
            }
            r.text_.clear();
            r.text_.shrink_to_fit();
            if (!texture) {
                r.Finish(HttpResult::DataProcessingError, status, error);
            } else {
                r.texture_ = std::move(texture);
                r.Finish(HttpResult::Success, status, {});
            }
        } else {
            r.Finish(HttpResult::Success, status, {});
        }
    }

    // Advances every transfer and marks those curl has finished.
    void Perform() {
        int running = 0;
        api->curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = api->curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            api->curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            if (t && t->easy) {
                t->ended = true;
                t->code = msg->data.result;
            }
        }
    }

    bool Due(const Transfer& t, uint64_t frame) const {
        return delivery == HttpDelivery::OnArrival || t.dueFrame <= frame;
    }

    bool AwaitingDue(uint64_t frame) const {
        return std::any_of(transfers.begin(), transfers.end(),
                           [&](const auto& t) { return t->easy && !t->ended && Due(*t, frame); });
    }

    // NextFrame: the frame waits for the answers due in it, up to the bound; an answer
    // still missing then ends its request as a connection error.
    void AwaitDue(uint64_t frame) {
        using Clock = std::chrono::steady_clock;
        const auto deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(std::max(waitSeconds, 0.0)));
        while (AwaitingDue(frame)) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            api->curl_multi_poll(multi, nullptr, 0,
                                 static_cast<int>(std::min<int64_t>(left.count(), INT_MAX)),
                                 nullptr);
            Perform();
        }
        for (auto& t : transfers) {
            if (!t->easy || t->ended || !Due(*t, frame)) continue;
            t->request->text_.clear();
            t->request->Finish(HttpResult::ConnectionError, 0,
                               fmt::format("no answer within {:g} s", waitSeconds));
            Release(*t);
        }
    }

    void Poll(uint64_t frame) {
        if (transfers.empty()) return;  // most frames: nothing in flight to drive
        // Transfers that ended and only wait for the frame that may see them need no driving.
        if (std::any_of(transfers.begin(), transfers.end(),
                        [](const auto& t) { return t->easy && !t->ended; }))
            Perform();
        // A request nobody holds any more is not worth finishing.
        for (auto& t : transfers)
            if (t->easy && Abandoned(*t)) Release(*t);
        if (delivery == HttpDelivery::NextFrame) AwaitDue(frame);
        for (auto& t : transfers) {
            if (!t->easy || !t->ended || !Due(*t, frame)) continue;
            Complete(*t, t->code);
            if (recordEnds) recordEnds(t->sequence, frame);
            Release(*t);
        }
        // Ended ones go to the spares, the rest keep their start order.
        size_t kept = 0;
        for (size_t i = 0; i < transfers.size(); ++i) {
            if (transfers[i]->easy) {
                transfers[kept++] = std::move(transfers[i]);
                continue;
            }
            transfers[i]->request.reset();
            spareTransfers.push_back(std::move(transfers[i]));
        }
        transfers.resize(kept);
    }

    // Nobody but this client holds the request: the transfer and, maybe, the kept list.
    bool Abandoned(const Transfer& t) const {
        const bool inList =
            std::find(keptRequests.begin(), keptRequests.end(), t.request) != keptRequests.end();
        return t.request.use_count() == (inList ? 2 : 1);
    }

    std::unique_ptr<Transfer> NewTransfer() {
        if (spareTransfers.empty()) return std::make_unique<Transfer>();
        std::unique_ptr<Transfer> t = std::move(spareTransfers.back());
        spareTransfers.pop_back();
        *t = Transfer{};
        return t;
    }
};

void HttpRequest::Finish(HttpResult result, long responseCode, std::string error) {
    responseCode_ = responseCode;
    error_ = std::move(error);
    result_ = result;
}

void HttpRequest::Reset(std::string_view url, HttpBodyKind kind) {
    url_.assign(url);
    kind_ = kind;
    timeoutSeconds_ = 0;
    result_ = HttpResult::InProgress;
    responseCode_ = 0;
    text_.clear();
    texture_.reset();
    error_.clear();
}

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string_view url, HttpBodyKind kind,
                                              std::optional<double> timeoutSeconds) {
    std::shared_ptr<HttpRequest> request = HttpClient::Instance().NewRequest(url, kind);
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
        t->request->text_.clear();
        t->request->Finish(HttpResult::ConnectionError, 0, "the HTTP client was reinstalled");
        impl_->Release(*t);
    }
    impl_->transfers.clear();
    world.RemoveSystem(this);
    world.AddSystem(this);
    impl_->world = &world;
    impl_->started = 0;
    // A replay sees every end at the frame the recording saw it.
    if (impl_->replaying) delivery = HttpDelivery::NextFrame;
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
    if (!Installed() || !impl_->Ready()) {
        request->Finish(HttpResult::ConnectionError, 0, "no HTTP client is installed");
        return;
    }
    std::unique_ptr<Impl::Transfer> t = impl_->NewTransfer();
    t->request = request;
    t->dueFrame = impl_->world->Clock().frameCount + 1;
    t->sequence = impl_->started;
    if (t->sequence < impl_->replayEnds.size()) {
        const uint64_t recorded = impl_->replayEnds[t->sequence];
        t->dueFrame = recorded == 0 ? UINT64_MAX : std::max(recorded, t->dueFrame);
    }
    t->easy = impl_->api->curl_easy_init();
    if (!t->easy || !impl_->Configure(*t) ||
        impl_->api->curl_multi_add_handle(impl_->multi, t->easy) != CURLM_OK) {
        if (t->easy) impl_->api->curl_easy_cleanup(t->easy);
        request->Finish(HttpResult::ConnectionError, 0, "the transfer could not be set up");
        return;
    }
    impl_->transfers.push_back(std::move(t));
    ++impl_->started;
}

std::shared_ptr<HttpRequest> HttpClient::NewRequest(std::string_view url, HttpBodyKind kind) {
    auto& kept = impl_->keptRequests;
    for (const std::shared_ptr<HttpRequest>& r : kept)
        if (r.use_count() == 1) {  // only this list holds it: no one can see it change
            r->Reset(url, kind);
            return r;
        }
    auto request = std::make_shared<HttpRequest>(std::string(url), kind);
    if (kept.size() < Impl::kKeptRequests) kept.push_back(request);
    return request;
}

void HttpClient::RecordEnds(std::function<void(uint64_t transfer, uint64_t frame)> ended) {
    impl_->recordEnds = std::move(ended);
}

void HttpClient::ReplayEnds(std::vector<uint64_t> frames) {
    impl_->replayEnds = std::move(frames);
    impl_->replaying = true;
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
