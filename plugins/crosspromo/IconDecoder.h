#pragma once
// Downloaded icons are decoded on one worker thread, never in a frame: a list of large icons
// would otherwise stall the game for seconds. The main thread starts a decode, awaits it in a
// routine and takes the finished texture (its upload happens when it is drawn).
//
// Bounds: an icon over kMaxIconPixels is refused from its header, before any pixel is
// decoded; the pixels of every decoded icon still alive, with the one being decoded, stay
// within kMaxDecodedBytes, past which a decode fails. A failed decode is treated like a failed
// download.
//
// With HttpDelivery::NextFrame (headless) a decode ends in the frame after the one that
// started it, as a download does: that frame waits for it, within the HTTP wait bound.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/core/Routine.h"
#include "platform/render/Texture.h"

namespace Halvo::CrossPromoPlugin {

class IconDecode;

class IconDecoder {
public:
    // 1024 x 1024, 4 MiB of pixels: the shown icon, the next one and one being decoded fit
    // well inside the cap.
    static constexpr int64_t kMaxIconPixels = int64_t{1024} * 1024;
    static constexpr size_t kMaxDecodedBytes = size_t{32} << 20;

    // True when `bytes` start as an image of at most kMaxIconPixels (read from the header).
    static bool FitsBound(std::span<const uint8_t> bytes);
    // Queues a decode of `bytes`. With `keep` false the pixels are only checked and dropped
    // (an icon that decodes, but is not shown yet).
    static std::shared_ptr<IconDecode> Start(std::shared_ptr<const std::string> bytes, bool keep);
    // Decoded icon pixels alive (textures handed out and not yet released, and the decode
    // under way), and the most there ever were.
    static size_t BytesHeld();
    static size_t PeakBytesHeld();
    static void ResetPeak();
};

// One decode, awaited from a routine:
//
//     auto decode = IconDecoder::Start(bytes, true);
//     co_await platform::NextFrame{};
//     decode->Settle();
//     co_await *decode;
//     if (decode->Ok()) Use(decode->Texture());
//
// Dropping it abandons the decode. Main thread only, but for the worker's side.
class IconDecode final : public platform::AsyncOperation {
public:
    bool IsDone() const override;
    // With HttpDelivery::NextFrame: waits for the worker, within the HTTP wait bound, so the
    // decode ends in this frame whatever the machine's speed; one still unfinished fails.
    // Otherwise nothing: the routine resumes in the first frame after it finished.
    void Settle();
    bool Ok();
    // The decoded texture (with `keep`), null otherwise.
    std::shared_ptr<platform::Texture> Texture();

private:
    friend class IconDecoder;
    friend struct IconWorker;
    void Take();

    std::shared_ptr<const std::string> bytes_;
    bool keep_ = false;
    // Written by the worker under its lock.
    bool finished_ = false;
    bool workerOk_ = false;
    std::shared_ptr<platform::Texture> workerTexture_;
    // Main thread only.
    bool taken_ = false;
    bool ok_ = false;
    std::shared_ptr<platform::Texture> texture_;
};

}  // namespace Halvo::CrossPromoPlugin
