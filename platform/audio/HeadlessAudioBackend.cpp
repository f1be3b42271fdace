/*
 * Models a device as a log: a voice call first stores the clip, volume or loop flag it carries,
 * then Record snapshots all three. Storing first is what makes an event show the state after the
 * call.
 */
#include "platform/audio/HeadlessAudioBackend.h"

#include <ostream>

#include "platform/audio/AudioClip.h"

namespace platform {

const char* ToString(HeadlessAudioEvent::Kind kind) {
    // Indexed by the enum's value, so the order must match HeadlessAudioEvent::Kind.
    static constexpr const char* kNames[] = {"Play", "Pause", "UnPause", "Stop", "Volume", "Loop"};
    return kNames[size_t(kind)];
}

std::ostream& operator<<(std::ostream& out, const HeadlessAudioEvent& event) {
    return out << ToString(event.kind) << ' ' << (event.clip.empty() ? "-" : event.clip)
               << " volume " << event.volume << " loop " << event.loop;
}

void HeadlessAudioVoice::OnPlay(const std::shared_ptr<const AudioClip>& clip, bool loop,
                                float volume) {
    clip_ = clip ? clip->Name() : std::string();
    loop_ = loop;
    volume_ = volume;
    finished_ = false;
    Record(HeadlessAudioEvent::Kind::Play);
}

void HeadlessAudioVoice::OnPause() {
    Record(HeadlessAudioEvent::Kind::Pause);
}

void HeadlessAudioVoice::OnUnPause() {
    Record(HeadlessAudioEvent::Kind::UnPause);
}

void HeadlessAudioVoice::OnStop() {
    // clip_ is kept, so a Stop event still names the clip that was playing.
    Record(HeadlessAudioEvent::Kind::Stop);
}

void HeadlessAudioVoice::OnVolume(float volume) {
    volume_ = volume;
    Record(HeadlessAudioEvent::Kind::Volume);
}

void HeadlessAudioVoice::OnLoop(bool loop) {
    loop_ = loop;
    Record(HeadlessAudioEvent::Kind::Loop);
}

void HeadlessAudioVoice::Record(HeadlessAudioEvent::Kind kind) {
    // Dropping the oldest before the push keeps the size at kMaxLog or below.
    if (log_.size() == kMaxLog) log_.pop_front();
    log_.push_back({kind, clip_, volume_, loop_});
}

std::unique_ptr<AudioVoice> HeadlessAudioBackend::CreateVoice() {
    return std::make_unique<HeadlessAudioVoice>();
}

}  // namespace platform
