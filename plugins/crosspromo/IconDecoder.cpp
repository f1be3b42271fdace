/*
 * Decodes icons on a single worker thread and hands the results to the main thread. Start queues a
 * weak reference, the worker writes its outcome into the job under the worker's mutex, and Take
 * moves that outcome once into fields that only the main thread uses. Settle can close a job early
 * as failed. Two atomic counters track the pixel bytes alive and their peak, and the worker checks
 * the first against the cap before each decode.
 */
#include "plugins/crosspromo/IconDecoder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "platform/net/HttpClient.h"

namespace Halvo::CrossPromoPlugin {

namespace {

std::atomic<size_t> held{0};
std::atomic<size_t> peak{0};

// Raises the peak without a lock: a failed exchange reloads seen, and the loop ends once the
// stored peak is at least this total.
void Hold(size_t bytes) {
    const size_t now = held.fetch_add(bytes) + bytes;
    size_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

// Owns a decoded texture for the ledger: its pixels count as held until the last user
// lets go of it.
struct Ledgered {
    std::shared_ptr<platform::Texture> texture;
    size_t bytes = 0;
    ~Ledgered() { held.fetch_sub(bytes); }
};

// The product is taken in 64 bits, since two large int sides from a header could overflow before
// the comparison. Zero or negative sides are refused too.
bool Header(std::span<const uint8_t> bytes, int& w, int& h) {
    return platform::Texture::ReadSize(bytes, w, h) && w > 0 && h > 0 &&
           int64_t{w} * h <= IconDecoder::kMaxIconPixels;
}

}  // namespace

// The one decode thread, started on first use and joined at exit.
struct IconWorker {
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable finished;
    std::deque<std::weak_ptr<IconDecode>> queue;
    bool stopping = false;
    // Declared last because members are initialized in order: the thread enters Run at once and
    // needs the mutex, conditions, queue and flag to exist already.
    std::thread thread{[this] { Run(); }};

    ~IconWorker() {
        {
            // The flag is set under the mutex so the worker cannot miss it between testing its
            // wait condition and going to sleep. A decode under way is finished before the join
            // returns; jobs still queued are dropped.
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        work.notify_all();
        thread.join();
    }

    static IconWorker& Instance() {
        static IconWorker worker;
        return worker;
    }

    void Run() {
        for (;;) {
            std::shared_ptr<IconDecode> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                work.wait(lock, [this] { return stopping || !queue.empty(); });
                if (stopping) return;
                // The shared pointer taken here keeps the job alive through the decode, even if
                // its owner drops it meanwhile.
                job = queue.front().lock();  // null when nobody waits for it any more
                queue.pop_front();
            }
            if (!job) continue;
            std::shared_ptr<platform::Texture> texture;
            // Runs without the mutex, so the main thread can queue or query other jobs during a
            // long decode.
            const bool ok = Decode(*job, texture);
            {
                std::lock_guard<std::mutex> lock(mutex);
                job->finished_ = true;
                job->workerOk_ = ok;
                job->workerTexture_ = std::move(texture);
            }
            // All waiters share this condition, so each is woken and tests its own job's flag.
            finished.notify_all();
        }
    }

    static bool Decode(const IconDecode& job, std::shared_ptr<platform::Texture>& out) {
        const std::string& text = *job.bytes_;
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                             text.size());
        int w = 0, h = 0;
        if (!Header(bytes, w, h)) return false;
        // Four bytes per pixel: a 1024 x 1024 icon needs 4 MiB, so eight of them fill the 32 MiB
        // cap and a ninth is refused. Only this thread adds to held, so no other decode can slip
        // in between the check and Hold.
        const size_t need = size_t(w) * size_t(h) * 4u;
        // The pixels count from before they are decoded; over the cap, the icon is refused.
        if (held.load() + need > IconDecoder::kMaxDecodedBytes) return false;
        auto ledger = std::make_shared<Ledgered>();
        ledger->bytes = need;
        Hold(need);
        try {
            ledger->texture = platform::Texture::Decode(bytes, nullptr);
        } catch (const std::bad_alloc&) {
            // Every early return from here on destroys the ledger, which gives the reserved bytes
            // back.
            return false;
        }
        if (!ledger->texture) return false;
        // The returned pointer addresses the texture but shares ownership of the ledger, so the
        // bytes are subtracted only when its last copy goes.
        if (job.keep_) out = std::shared_ptr<platform::Texture>(ledger, ledger->texture.get());
        return true;  // without `keep` the ledger lets the pixels go here
    }
};

bool IconDecoder::FitsBound(std::span<const uint8_t> bytes) {
    int w = 0, h = 0;
    return Header(bytes, w, h);
}

std::shared_ptr<IconDecode> IconDecoder::Start(std::shared_ptr<const std::string> bytes,
                                               bool keep) {
    auto decode = std::make_shared<IconDecode>();
    decode->bytes_ = std::move(bytes);
    decode->keep_ = keep;
    if (!decode->bytes_) {
        // Null input never reaches the worker: the job counts as done at once, with ok_ still
        // false.
        decode->taken_ = true;
        return decode;
    }
    IconWorker& worker = IconWorker::Instance();
    {
        std::lock_guard<std::mutex> lock(worker.mutex);
        worker.queue.push_back(decode);
    }
    worker.work.notify_one();
    return decode;
}

size_t IconDecoder::BytesHeld() {
    return held.load();
}

size_t IconDecoder::PeakBytesHeld() {
    return peak.load();
}

void IconDecoder::ResetPeak() {
    // Restarts from the bytes still alive, not from zero, as those textures continue to count.
    peak.store(held.load());
}

bool IconDecode::IsDone() const {
    // Covers jobs closed without the worker, by null input or a timeout in Settle, and spares the
    // lock once a result was taken.
    if (taken_) return true;
    IconWorker& worker = IconWorker::Instance();
    std::lock_guard<std::mutex> lock(worker.mutex);
    return finished_;
}

void IconDecode::Settle() {
    platform::HttpClient& http = platform::HttpClient::Instance();
    if (taken_ || http.Delivery() != platform::HttpDelivery::NextFrame) return;
    IconWorker& worker = IconWorker::Instance();
    std::unique_lock<std::mutex> lock(worker.mutex);
    const auto bound = std::chrono::duration<double>(std::max(http.WaitSeconds(), 0.0));
    // The predicate is tested before sleeping, so a decode that finished earlier returns at once.
    // After a timeout taken_ makes Take ignore a late result, so the failure stands.
    if (!worker.finished.wait_for(lock, bound, [this] { return finished_; })) {
        taken_ = true;  // fails now, in the frame a faster machine would have seen it end
        ok_ = false;
    }
}

// Called before the worker has finished, this changes nothing and can be repeated; Ok then reports
// false and Texture null.
void IconDecode::Take() {
    if (taken_) return;
    IconWorker& worker = IconWorker::Instance();
    std::lock_guard<std::mutex> lock(worker.mutex);
    if (!finished_) return;
    taken_ = true;
    ok_ = workerOk_;
    texture_ = std::move(workerTexture_);
}

bool IconDecode::Ok() {
    Take();
    return ok_;
}

std::shared_ptr<platform::Texture> IconDecode::Texture() {
    Take();
    return texture_;
}

}  // namespace Halvo::CrossPromoPlugin
