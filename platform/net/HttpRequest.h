#pragma once
// HTTP GET of a text document or an image, awaited from a timed routine:
//
//     auto request = platform::HttpRequest::Get(url);
//     co_await *request;
//     if (request->Result() == platform::HttpResult::Success) Use(request->Text());
//
// Requests run on the HTTP client installed in the world (InstallHttp), which polls every
// transfer once per frame, at the start of the frame: no thread of ours. A request is done in
// a later frame than the one that started it; only without an installed client does Get hand
// back a request already ended (connection error). Which later frame depends on the
// delivery the client was installed with (HttpDelivery, below): as the answer arrives, or
// always the next frame.
//
// Result classes:
//   Success              a 2xx answer whose body was read in full (and, for an image, decoded)
//   ConnectionError      no answer: refused, unresolved, TLS not verified, not complete
//                        within its time-out (30 s unless set), a URL that is not http(s),
//                        no HTTP client installed
//   ProtocolError        an answer whose final status is not 2xx (ResponseCode() says which),
//                        or more than 5 redirects
//   DataProcessingError  a body over its bound (text 1 MiB, image 4 MiB), an image body
//                        that does not decode or that holds more than 4096 x 4096 pixels
// Redirects are followed up to 5 times; TLS certificates and host names are verified. A
// request has a total time-out, connect to last byte: a host that accepts and never answers,
// or drips its answer, must not hold a caller off its fallback for the run. Error() is a
// one-line reason for anything but Success. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Routine.h"

namespace platform {

class Texture;
class World;

// Text: a document (1 MiB). Image: decoded here into a texture (4 MiB of body). Bytes: an
// image's body as it came (4 MiB), for a caller that decodes it elsewhere.
enum class HttpBodyKind { Text, Image, Bytes };

enum class HttpResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

class HttpRequest : public AsyncOperation {
public:
    static constexpr size_t kMaxTextBytes = size_t{1} << 20;
    static constexpr size_t kMaxImageBytes = size_t{4} << 20;
    static constexpr int64_t kMaxImagePixels = int64_t{4096} * 4096;

    // Starts a GET that fails as a connection error when not complete within `timeoutSeconds`
    // (default: the client's, see InstallHttp). Keep the returned pointer while awaiting it;
    // a request nobody holds any more is abandoned.
    static std::shared_ptr<HttpRequest> Get(std::string_view url,
                                            HttpBodyKind kind = HttpBodyKind::Text,
                                            std::optional<double> timeoutSeconds = {});

    bool IsDone() const override { return result_ != HttpResult::InProgress; }
    HttpResult Result() const { return result_; }
    // The final HTTP status, 0 when no answer came.
    long ResponseCode() const { return responseCode_; }
    // The body of a text or bytes request (a text one's also on a protocol error, when the
    // server sent one); empty for an image request.
    const std::string& Text() const { return text_; }
    // The decoded image of a successful image request, else null.
    std::shared_ptr<Texture> GetTexture() const { return texture_; }
    const std::string& Error() const { return error_; }
    const std::string& Url() const { return url_; }
    HttpBodyKind Kind() const { return kind_; }
    size_t MaxBodyBytes() const {
        return kind_ == HttpBodyKind::Text ? kMaxTextBytes : kMaxImageBytes;
    }

    // The time-out it was started with, seconds.
    double TimeoutSeconds() const { return timeoutSeconds_; }

    HttpRequest(std::string url, HttpBodyKind kind) : url_(std::move(url)), kind_(kind) {}

private:
    friend class HttpClient;
    void Finish(HttpResult result, long responseCode, std::string error);
    // As new, for a request object that nobody holds any more: its strings keep their room.
    void Reset(std::string_view url, HttpBodyKind kind);

    std::string url_;
    HttpBodyKind kind_;
    double timeoutSeconds_ = 0;
    HttpResult result_ = HttpResult::InProgress;
    long responseCode_ = 0;
    std::string text_;
    std::shared_ptr<Texture> texture_;
    std::string error_;
};

// When a request's end reaches the game.
enum class HttpDelivery {
    // In the first frame that polls after the answer came, without ever waiting for it: for
    // frames that keep to the wall clock, as a window run's do.
    OnArrival,
    // Always in the frame after the one that started the request; that frame waits for the
    // answer (at most `waitSeconds` of wall clock, then the request ends as a connection
    // error, "no answer within ..."). Headless frames outrun the wall clock, so this is how a
    // run sees every answer at a frame its inputs alone decide. Requests due in one frame
    // end in the order they were started.
    NextFrame,
};

// Installs the HTTP client into the world's frame (polled at the start of each frame); every
// world that makes requests needs it, tests' worlds included. Transfers still running from an
// earlier install end as connection errors. `timeoutSeconds` is the total time-out of a
// request that sets none.
inline constexpr double kHttpNextFrameWaitSeconds = 5;
inline constexpr double kHttpTimeoutSeconds = 30;
void InstallHttp(World& world, HttpDelivery delivery = HttpDelivery::OnArrival,
                 double waitSeconds = kHttpNextFrameWaitSeconds,
                 double timeoutSeconds = kHttpTimeoutSeconds);

}  // namespace platform
