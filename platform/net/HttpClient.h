#pragma once
// The HTTP client behind HttpRequest: one curl multi handle for the process, added to a
// world as a frame system and polled at the start of each frame. Transfers are
// non-blocking; a frame with nothing in flight costs one branch. With HttpDelivery::NextFrame
// a transfer that ends early is held until its frame, and its frame blocks (bounded) on one
// that has not.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/net/HttpRequest.h"

namespace platform {

class HttpClient final : public FrameSystem {
public:
    static HttpClient& Instance();
    ~HttpClient() override;

    // Joins the world's frame; transfers still running end as connection errors.
    void Install(World& world, HttpDelivery delivery = HttpDelivery::OnArrival,
                 double waitSeconds = kHttpNextFrameWaitSeconds,
                 double timeoutSeconds = kHttpTimeoutSeconds);
    // How and within what wait requests end, as installed; work that comes with a download
    // (decoding it elsewhere) keeps to the same frames.
    HttpDelivery Delivery() const;
    double WaitSeconds() const;
    // The time-out of a request that sets none.
    double DefaultTimeoutSeconds() const;
    // True when installed in the current world.
    bool Installed() const;
    // Begins a transfer (or ends the request at once when it cannot begin).
    void Start(const std::shared_ptr<HttpRequest>& request);
    // A request object for HttpRequest::Get: one kept from before that nobody holds any more,
    // set as new, or a new one. A check made every few seconds then costs no allocation.
    std::shared_ptr<HttpRequest> NewRequest(std::string_view url, HttpBodyKind kind);
    // Transfers in flight.
    size_t Running() const;

    // Recording a session: `ended` hears, for every transfer in start order (0, 1, ...),
    // the frame that saw it end. Null: none. Kept until changed.
    void RecordEnds(std::function<void(uint64_t transfer, uint64_t frame)> ended);
    // Replaying one: transfer k ends in frame frames[k] (0: it never ended), held until then
    // and waited for there as NextFrame waits; transfers past the list end the next frame.
    // Applies from the next Install; Delivery() reads NextFrame.
    void ReplayEnds(std::vector<uint64_t> frames);

    void BeginFrame(World& world) override { Poll(world.Clock().frameCount); }
    // Ends the requests whose answers `frame` may see.
    void Poll(uint64_t frame);

private:
    HttpClient();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
