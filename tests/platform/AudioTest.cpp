// Audio clips (WAV parsing), the playback model, the headless backend, and the game's clips.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioPlayback.h"
#include "platform/audio/HeadlessAudioBackend.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// --- WAV fixtures, built byte by byte so each case says exactly what is in the file.

void PutU16(Bytes& b, uint32_t v) {
    // Low byte first, as RIFF stores its numbers: 0x1234 becomes 34 12. Bits above the sixteenth
    // fall away in the casts.
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// The low half goes first, so 44100 (0xAC44) becomes 44 AC 00 00.
void PutU32(Bytes& b, uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

// Copies exactly four characters of `id`, which is why "fmt " carries its trailing space. The size
// field counts the body alone. The pad byte that brings the next chunk to an even offset is never
// part of it, and `pad` = false leaves that byte out.
void PutChunk(Bytes& b, const char* id, const Bytes& body, bool pad = true) {
    b.insert(b.end(), id, id + 4);
    PutU32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (pad && body.size() % 2) b.push_back(0);
}

// The 16-byte body of a plain fmt chunk: tag at 0, channels at 2, rate at 4, byte rate at 8, block
// align at 12, bits at 14. Tests that bend a single field index into this layout.
Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    Bytes f;
    PutU16(f, tag);
    PutU16(f, channels);
    PutU32(f, rate);
    // Bytes per second, then bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
    PutU32(f, rate * channels * (bits / 8));
    PutU16(f, uint16_t(channels * (bits / 8)));
    PutU16(f, bits);
    return f;
}

// WAVE_FORMAT_EXTENSIBLE wrapping `tag`.
Bytes FmtExtensible(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    // The outer tag 0xFFFE says that the real one stands in the sub-format. The body grows from 16
    // to 40 bytes: the cbSize field itself, then the 22 bytes it announces (2 + 4 + 16).
    Bytes f = Fmt(0xFFFE, channels, rate, bits);
    PutU16(f, 22);    // cbSize
    PutU16(f, bits);  // valid bits
    // Speaker mask: 3 is front left plus front right, 4 is front center.
    PutU32(f, channels == 2 ? 3 : 4);
    PutU16(f, tag);  // sub-format GUID: tag, then the fixed tail
    const uint8_t tail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    f.insert(f.end(), std::begin(tail), std::end(tail));
    return f;
}

// The RIFF size leaves out its own eight-byte header, so it is the chunks plus the four bytes of
// "WAVE".
Bytes Riff(const Bytes& chunks) {
    Bytes b = {'R', 'I', 'F', 'F'};
    PutU32(b, uint32_t(4 + chunks.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

// Each byte depends on its index alone, so a shorter run is a prefix of a longer one and a test
// can rebuild what a clip should hold from the byte count. The values 3, 10, 17... repeat only
// after 256 bytes, so samples read from a slightly wrong offset do not match.
Bytes Samples(size_t bytes) {
    Bytes d(bytes);
    for (size_t i = 0; i < bytes; ++i) d[i] = uint8_t(i * 7 + 3);
    return d;
}

// With a 16-byte fmt body the data chunk's header starts at 36 (12 + 8 + 16) and the samples at
// 44. Several tests below cut or patch files at these offsets.
Bytes Wav(const Bytes& fmt, const Bytes& data) {
    Bytes chunks;
    PutChunk(chunks, "fmt ", fmt);
    PutChunk(chunks, "data", data);
    return Riff(chunks);
}

// A directory of its own for each test, removed with its contents when the object goes out of
// scope. Clips read their samples late, so it has to outlive the first Pcm() call of a clip loaded
// from it.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable string, and
        // `pattern` holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "tillbrook-audio-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        // The overload with an error code reports failure through `ec` instead of throwing, as an
        // exception leaving a destructor would end the test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path Write(const std::string& name, const Bytes& bytes) const {
        fs::path p = path_ / name;
        // The stream is a temporary, flushed and closed at the end of this statement, so the file
        // is complete when the path is returned. Writing a name again replaces the old content,
        // which the truncation test does for each cut.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// --- Parsing

struct GoodWav {
    // Serves as the file's stem too, and so as the Name() the clip must report.
    const char* name;
    Bytes bytes;
    // Seconds, which is pcmBytes / (bytes per frame * rate): 16000 bytes of 16-bit stereo at 16000
    // Hz are 4000 frames, or 0.25 s.
    double length;
    int rate;
    int channels;
    SampleFormat format;
    // Whole frames only, so it can be less than the data chunk's size.
    size_t pcmBytes;
};

TEST(AudioClipTest, LoadsSupportedWavs) {
    // Both extra chunks have odd sizes. A walk that forgot their pad bytes would look for the next
    // id one byte too early and miss fmt or data.
    Bytes oddChunkFirst;
    PutChunk(oddChunkFirst, "LIST", Bytes{'I', 'N', 'F', 'O', 'x'});  // 5 bytes + pad
    PutChunk(oddChunkFirst, "fmt ", Fmt(1, 1, 22050, 16));
    PutChunk(oddChunkFirst, "junk", Bytes{1, 2, 3});  // odd, between fmt and data
    PutChunk(oddChunkFirst, "data", Samples(22050));

    // Here the samples' place is known before their format, so the length can be worked out only
    // once both chunks have been met.
    Bytes dataBeforeFmt;
    PutChunk(dataBeforeFmt, "data", Samples(8000));
    PutChunk(dataBeforeFmt, "fmt ", Fmt(1, 1, 8000, 8));

    // The tail is a second data header that claims 0xFFFFFFFF bytes. Were it looked at, the file
    // would fail as one whose data runs past its end.
    Bytes trailingGarbage = Wav(Fmt(1, 1, 1000, 16), Samples(500));
    trailingGarbage.insert(trailingGarbage.end(), {'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF});

    // Metadata larger than the start the loader reads at once: fmt and data lie beyond it.
    Bytes bigChunkFirst;
    // 9001 bytes, a pad byte and the eight-byte header put the fmt chunk at offset 9022.
    PutChunk(bigChunkFirst, "LIST", Bytes(9001, 'x'));
    PutChunk(bigChunkFirst, "fmt ", Fmt(1, 2, 16000, 16));
    PutChunk(bigChunkFirst, "data", Samples(16000));

    Bytes oddDataUnpadded;  // odd data as the file's last chunk, pad byte missing
    PutChunk(oddDataUnpadded, "fmt ", Fmt(1, 1, 11025, 8));
    PutChunk(oddDataUnpadded, "data", Samples(11025), /*pad=*/false);

    const GoodWav cases[] = {
        {"pcm8_mono", Wav(Fmt(1, 1, 8000, 8), Samples(4000)), 0.5, 8000, 1, SampleFormat::PcmU8,
         4000},
        {"pcm16_stereo", Wav(Fmt(1, 2, 44100, 16), Samples(44100 * 4)), 1.0, 44100, 2,
         SampleFormat::PcmS16, 44100 * 4},
        {"float32_mono", Wav(Fmt(3, 1, 48000, 32), Samples(12000 * 4)), 0.25, 48000, 1,
         SampleFormat::Float32, 48000},
        {"float32_extensible_stereo", Wav(FmtExtensible(3, 2, 32000, 32), Samples(8000 * 8)), 0.25,
         32000, 2, SampleFormat::Float32, 64000},
        {"odd_chunks_before_data", Riff(oddChunkFirst), 0.5, 22050, 1, SampleFormat::PcmS16, 22050},
        {"big_chunk_before_fmt", Riff(bigChunkFirst), 0.25, 16000, 2, SampleFormat::PcmS16, 16000},
        {"data_before_fmt", Riff(dataBeforeFmt), 1.0, 8000, 1, SampleFormat::PcmU8, 8000},
        {"odd_data_last_unpadded", Riff(oddDataUnpadded), 1.0, 11025, 1, SampleFormat::PcmU8,
         11025},
        // 100 whole stereo frames and 3 bytes of a cut-off one, which are dropped.
        {"partial_frame_dropped", Wav(Fmt(1, 2, 100, 16), Samples(403)), 1.0, 100, 2,
         SampleFormat::PcmS16, 400},
        // Once fmt and data are found, what follows is not read, not even a broken chunk.
        {"trailing_garbage", trailingGarbage, 0.25, 1000, 1, SampleFormat::PcmS16, 500},
    };

    TempDir dir;
    for (const GoodWav& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.Write(std::string(c.name) + ".wav", c.bytes);
        std::string error = "untouched";
        auto clip = AudioClip::LoadWav(path, &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->Name(), c.name);
        EXPECT_EQ(clip->Path(), path);
        EXPECT_DOUBLE_EQ(clip->Length(), c.length);
        EXPECT_EQ(clip->SampleRate(), c.rate);
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->Format(), c.format);
        EXPECT_EQ(clip->Pcm().size(), c.pcmBytes);
        // Ties the frame count to the bytes kept: the clip with 403 bytes of data has 100 frames
        // of 4 bytes, hence 400.
        EXPECT_EQ(clip->FrameCount() * size_t(c.channels * clip->BytesPerSample()), c.pcmBytes);
        const Bytes expected = Samples(c.pcmBytes);  // every fixture's data starts the same
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), clip->Pcm().begin()));
    }
}

// A clip from a file reads its samples on first use; if the file changed underneath by then,
// the clip keeps its header's length and plays as silence, with one line on stderr.
TEST(AudioClipTest, SamplesReadOnFirstUseAndSilenceWhenTheFileIsGone) {
    // One thing that happens to the file between loading the clip and first asking for its
    // samples. The lambdas capture nothing, so they convert to a plain function pointer.
    struct Change {
        const char* name;
        void (*apply)(const fs::path&);
        bool samples;  // still read
    };
    // The samples start at offset 44, so one cut leaves 100 of the 2000 bytes and the other none.
    // A partial read counts as a failure too: the clip then gives no samples at all, not the 100
    // that remain.
    const Change changes[] = {
        {"unchanged", [](const fs::path&) {}, true},
        {"removed", [](const fs::path& p) { fs::remove(p); }, false},
        {"cut_inside_data", [](const fs::path& p) { fs::resize_file(p, 44 + 100); }, false},
        {"cut_to_header", [](const fs::path& p) { fs::resize_file(p, 44); }, false},
    };
    TempDir dir;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const fs::path path =
            dir.Write(std::string(c.name) + ".wav", Wav(Fmt(1, 1, 22050, 16), Samples(2000)));
        std::string error;
        auto clip = AudioClip::LoadWav(path, &error);
        ASSERT_TRUE(clip) << error;
        // Has to come after LoadWav and before the first Pcm(). Earlier the load itself would
        // fail, later the samples would already be in memory.
        c.apply(path);
        testing::internal::CaptureStderr();
        const auto pcm = clip->Pcm();
        const std::string log = testing::internal::GetCapturedStderr();
        // 2000 bytes at 2 per frame, known from the header, so the count holds whether or not the
        // samples could be read.
        EXPECT_EQ(clip->FrameCount(), 1000u);
        EXPECT_DOUBLE_EQ(clip->Length(), 1000.0 / 22050.0);
        if (c.samples) {
            const Bytes expected = Samples(2000);
            ASSERT_EQ(pcm.size(), 2000u);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pcm.begin()));
            EXPECT_EQ(log, "");
        } else {
            EXPECT_TRUE(pcm.empty());
            EXPECT_TRUE(log.starts_with(path.string() + ": cannot read samples (")) << log;
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        }
        // Asked again, the answer stands and nothing more is logged.
        testing::internal::CaptureStderr();
        EXPECT_EQ(clip->Pcm().size(), pcm.size());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

struct BadWav {
    const char* name;
    Bytes bytes;
    const char* reason;  // the error is "<path>: " followed by this
};

// A refused file gives no clip and an error that opens with its path. Only the start of the
// message is compared, so a case may leave out the end, as "alaw" does with the tag and bit count.
TEST(AudioClipTest, RejectsBadWavsWithOneLineError) {
    const Bytes good = Wav(Fmt(1, 1, 22050, 16), Samples(2000));
    // The walk has to pass over the LIST chunk and reach the end of the file before it can say
    // that data is absent.
    Bytes noData;
    PutChunk(noData, "fmt ", Fmt(1, 1, 22050, 16));
    PutChunk(noData, "LIST", Bytes(10));
    Bytes hugeData = good;  // the data chunk claims 1 MB; the file holds 2000 bytes
    // Bytes 40 to 43 are the data chunk's size, low byte first: 0x00100000 is 1048576, the number
    // the error must quote.
    hugeData[40] = 0x00, hugeData[41] = 0x00, hugeData[42] = 0x10, hugeData[43] = 0x00;
    // A header with the largest possible size and no body. Added to an offset in 32 bits this size
    // would wrap and send the walk backwards. The file must simply end there, with no fmt found.
    Bytes hugeUnknownBeforeData;
    hugeUnknownBeforeData.insert(hugeUnknownBeforeData.end(), {'b', 'e', 'x', 't'});
    PutU32(hugeUnknownBeforeData, 0xFFFFFFFF);
    // Byte 12 is the low byte of the block align, which is 4 for 16-bit stereo.
    Bytes badAlign = Fmt(1, 2, 22050, 16);
    badAlign[12] = 3;
    // 24 bytes is longer than a plain fmt body but stops just where the sub-format begins, so the
    // real tag cannot be read.
    Bytes shortExtensible = Fmt(0xFFFE, 1, 22050, 16);
    shortExtensible.resize(24);
    // Bytes 8 to 11 hold the form type. Everything else in the file stays valid, so only the form
    // type can cause the refusal.
    Bytes riffAvi = Wav(Fmt(1, 1, 22050, 16), Samples(100));
    riffAvi[8] = 'A', riffAvi[9] = 'V', riffAvi[10] = 'I', riffAvi[11] = ' ';
    Bytes noFmt;
    PutChunk(noFmt, "data", Samples(100));

    // The truncations of `good` follow its layout: 10 bytes end inside the form type, 30 leave 10
    // of the 16 fmt bytes, and 36 end right after fmt, where the data header would start. The last
    // case has 3 bytes of data where one stereo frame takes 4.
    const BadWav cases[] = {
        {"empty", Bytes{}, "not a RIFF/WAVE file"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n'},
         "not a RIFF/WAVE file"},
        {"riff_not_wave", riffAvi, "not a RIFF/WAVE file"},
        {"truncated_riff_header", Bytes(good.begin(), good.begin() + 10), "not a RIFF/WAVE file"},
        {"truncated_fmt", Bytes(good.begin(), good.begin() + 30),
         "fmt chunk runs past the end of the file"},
        {"truncated_after_fmt", Bytes(good.begin(), good.begin() + 36), "no data chunk"},
        {"no_data", Riff(noData), "no data chunk"},
        {"no_fmt", Riff(noFmt), "no fmt chunk"},
        {"data_larger_than_file", hugeData,
         "data chunk runs past the end of the file (1048576 bytes declared, 2000 present)"},
        {"huge_unknown_chunk", Riff(hugeUnknownBeforeData), "no fmt chunk"},
        {"short_fmt", Wav(Bytes(14), Samples(100)), "fmt chunk is too short"},
        {"short_extensible", Wav(shortExtensible, Samples(100)),
         "extensible fmt chunk is too short"},
        {"pcm24", Wav(Fmt(1, 1, 22050, 24), Samples(300)),
         "unsupported sample format (format tag 1, 24 bits): PCM 8/16-bit or float 32-bit only"},
        {"float64", Wav(Fmt(3, 1, 22050, 64), Samples(800)),
         "unsupported sample format (format tag 3, 64 bits)"},
        {"alaw", Wav(Fmt(6, 1, 8000, 8), Samples(100)), "unsupported sample format"},
        {"six_channels", Wav(Fmt(1, 6, 22050, 16), Samples(1200)),
         "unsupported channel count 6: mono or stereo only"},
        {"zero_channels", Wav(Fmt(1, 0, 22050, 16), Samples(100)), "unsupported channel count 0"},
        {"zero_rate", Wav(Fmt(1, 1, 0, 16), Samples(100)), "unsupported sample rate 0"},
        {"bad_block_align", Wav(badAlign, Samples(400)),
         "block align 3 does not match 2 channel(s) of 16 bits"},
        {"empty_data", Wav(Fmt(1, 1, 22050, 16), Bytes{}), "data chunk holds no samples"},
        {"less_than_a_frame", Wav(Fmt(1, 2, 22050, 16), Bytes{1, 2, 3}),
         "data chunk holds no samples"},
    };

    TempDir dir;
    for (const BadWav& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.Write(std::string(c.name) + ".wav", c.bytes);
        std::string error;
        EXPECT_FALSE(AudioClip::LoadWav(path, &error));
        EXPECT_TRUE(error.starts_with(path.string() + ": " + c.reason)) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Both files are turned down before their content matters: one cannot be opened, the other is
// refused for its size.
TEST(AudioClipTest, RejectsMissingAndOversizedFilesWithoutReadingThem) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(AudioClip::LoadWav(dir.Path() / "absent.wav", &error));
    EXPECT_TRUE(error.starts_with((dir.Path() / "absent.wav").string() + ": cannot read file"))
        << error;

    // Sparse: costs no disk, and would cost 64 MiB of memory if it were read.
    const fs::path big = dir.Write("big.wav", Wav(Fmt(1, 1, 22050, 16), Samples(100)));
    // One byte over the limit. The WAV at the front is still valid and what follows its data would
    // be ignored, so size is the only ground for refusal.
    fs::resize_file(big, AudioClip::kMaxFileBytes + 1);
    EXPECT_FALSE(AudioClip::LoadWav(big, &error));
    // The whole string is compared and `error` still held the previous message, so this also shows
    // that the text is replaced, not appended to.
    EXPECT_EQ(error, big.string() + ": file is larger than 64 MiB");

    EXPECT_FALSE(AudioClip::LoadWav(dir.Path() / "absent.wav", nullptr));  // error optional
}

// Every cut of a file with odd and unknown chunks, and random corruptions of it, fail or load
// without reading past the buffer (each parse gets a heap copy of exactly that size, so the
// sanitizer build sees any overread).
TEST(AudioClipTest, TruncatedOrCorruptedBytesNeverReadOutOfBounds) {
    // The file comes to 158 bytes: 12 of RIFF header, 14 for LIST with its pad, 48 for fmt, 12 for
    // "cue " with its pad and 72 for data, whose samples start at 94.
    Bytes chunks;
    PutChunk(chunks, "LIST", Bytes{'I', 'N', 'F', 'O', 'x'});
    PutChunk(chunks, "fmt ", FmtExtensible(1, 2, 22050, 16));
    PutChunk(chunks, "cue ", Bytes(3));
    PutChunk(chunks, "data", Samples(64));
    const Bytes file = Riff(chunks);

    // The file loader walks the same header from disk: same verdict, same reason.
    TempDir dir;
    // Runs from the empty file up to and including the whole one.
    for (size_t n = 0; n <= file.size(); ++n) {
        const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(n));
        const fs::path path = dir.Write("cut.wav", cut);
        std::string error, fileError;
        // Gets the same path as the file loader, since the path opens every error message and the
        // two texts are compared whole.
        auto clip = AudioClip::ParseWav(cut, path, &error);
        EXPECT_EQ(bool(clip), error.empty()) << n;
        auto fromFile = AudioClip::LoadWav(path, &fileError);
        EXPECT_EQ(fileError, error) << n;
        if (clip && fromFile) {
            EXPECT_TRUE(std::ranges::equal(clip->Pcm(), fromFile->Pcm())) << n;
        }
    }
    // A fixed seed, and the standard fixes this generator's sequence, so a failing round comes
    // back on every run.
    std::mt19937 rng(1234);
    for (int i = 0; i < 5000; ++i) {
        // Starts again from the intact file, so damage does not pile up over the rounds.
        Bytes bent = file;
        // Up to four bytes change, fewer when a position is drawn twice or the new value equals
        // the old.
        for (int k = 0; k < 4; ++k) bent[rng() % bent.size()] = uint8_t(rng());
        // Any length from 0 to the full 158, hence the + 1.
        bent.resize(rng() % (bent.size() + 1));
        std::string error;
        auto clip = AudioClip::ParseWav(bent, "bent.wav", &error);
        EXPECT_EQ(bool(clip), error.empty());
        if (clip) {
            // Whatever is accepted must hold at least one frame and a usable rate, however bent
            // its header was.
            EXPECT_GT(clip->Length(), 0.0);
        }
    }
}

// --- Playback

// A 1 s clip: 22050 frames of 16-bit mono.
std::shared_ptr<const AudioClip> OneSecondClip(const TempDir& dir, const char* name = "tone") {
    // 44100 bytes at 2 per frame are 22050 frames, exactly one second at this rate. `name` becomes
    // the clip's Name(), which the headless log repeats.
    std::string error;
    auto clip = AudioClip::LoadWav(
        dir.Write(std::string(name) + ".wav", Wav(Fmt(1, 1, 22050, 16), Samples(44100))), &error);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one. After a failure the caller gets a null clip.
    EXPECT_TRUE(clip) << error;
    return clip;
}

// Each value stands for one call on the source, made by the switch in the test below.
enum class Op { Play, Pause, UnPause, Stop, Advance, LoopOn, LoopOff };

// One call and the state the source must show right after it. Playing and paused are never both
// true, and a stopped source has both false and its time at 0.
struct Step {
    Op op;
    double seconds;  // for Advance
    bool playing;
    bool paused;
    double time;
};

struct Script {
    const char* name;
    std::vector<Step> steps;
};

TEST(AudioPlaybackTest, StateOverSteps) {
    using enum Op;
    // The steps are multiples of a quarter second, which binary floating point holds exactly, so
    // "exactly at its length" means just that. In the looping script 0.75 + 0.5 wraps to 0.25,
    // adding 3.5 gives 3.75 and wraps to 0.75, and another 0.25 lands on the end, which reads as
    // 0.
    const Script scripts[] = {
        {"stopped source ignores everything but Play",
         {{Advance, 0.5, false, false, 0.0},
          {Pause, 0, false, false, 0.0},
          {UnPause, 0, false, false, 0.0},
          {Stop, 0, false, false, 0.0},
          {Play, 0, true, false, 0.0}}},
        {"non-looping clip ends exactly at its length",
         {{Play, 0, true, false, 0.0},
          {Advance, 0.5, true, false, 0.5},
          {Advance, 0.25, true, false, 0.75},
          {Advance, 0.25, false, false, 0.0},
          {Advance, 0.25, false, false, 0.0}}},
        {"non-looping clip ends when a step goes past its length",
         {{Play, 0, true, false, 0.0},
          {Advance, 0.75, true, false, 0.75},
          {Advance, 5.0, false, false, 0.0}}},
        {"looping clip wraps, several times in one step too",
         {{LoopOn, 0, false, false, 0.0},
          {Play, 0, true, false, 0.0},
          {Advance, 0.75, true, false, 0.75},
          {Advance, 0.5, true, false, 0.25},
          {Advance, 3.5, true, false, 0.75},
          {Advance, 0.25, true, false, 0.0},
          {Advance, 1000.5, true, false, 0.5}}},
        {"loop turned off mid-play ends at the next end",
         {{LoopOn, 0, false, false, 0.0},
          {Play, 0, true, false, 0.0},
          {Advance, 1.5, true, false, 0.5},
          {LoopOff, 0, true, false, 0.5},
          {Advance, 0.5, false, false, 0.0}}},
        {"pause holds the time, unpause continues",
         {{Play, 0, true, false, 0.0},
          {Advance, 0.25, true, false, 0.25},
          {Pause, 0, false, true, 0.25},
          {Advance, 0.5, false, true, 0.25},
          {Pause, 0, false, true, 0.25},
          {UnPause, 0, true, false, 0.25},
          {UnPause, 0, true, false, 0.25},
          {Advance, 0.5, true, false, 0.75},
          {Advance, 0.25, false, false, 0.0}}},
        {"stop rewinds, playing or paused",
         {{Play, 0, true, false, 0.0},
          {Advance, 0.5, true, false, 0.5},
          {Stop, 0, false, false, 0.0},
          {Advance, 0.5, false, false, 0.0},
          {Play, 0, true, false, 0.0},
          {Advance, 0.5, true, false, 0.5},
          {Pause, 0, false, true, 0.5},
          {Stop, 0, false, false, 0.0},
          {UnPause, 0, false, false, 0.0}}},
        {"play restarts from 0, playing or paused",
         {{Play, 0, true, false, 0.0},
          {Advance, 0.5, true, false, 0.5},
          {Play, 0, true, false, 0.0},
          {Advance, 0.75, true, false, 0.75},
          {Pause, 0, false, true, 0.75},
          {Play, 0, true, false, 0.0},
          {Advance, 0.5, true, false, 0.5}}},
        {"steps that are not positive and finite do nothing",
         {{Play, 0, true, false, 0.0},
          {Advance, 0.5, true, false, 0.5},
          {Advance, -0.25, true, false, 0.5},
          {Advance, 0.0, true, false, 0.5},
          {Advance, NAN, true, false, 0.5},
          {Advance, INFINITY, true, false, 0.5}}},
    };

    TempDir dir;
    const auto clip = OneSecondClip(dir);
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        // A new source for each script, so no loop flag or position carries over from the one
        // before.
        AudioPlayback source;
        source.Clip(clip);
        for (size_t i = 0; i < script.steps.size(); ++i) {
            const Step& s = script.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            switch (s.op) {
                case Op::Play:
                    source.Play();
                    break;
                case Op::Pause:
                    source.Pause();
                    break;
                case Op::UnPause:
                    source.UnPause();
                    break;
                case Op::Stop:
                    source.Stop();
                    break;
                case Op::Advance:
                    source.Advance(s.seconds);
                    break;
                case Op::LoopOn:
                    source.Loop(true);
                    break;
                case Op::LoopOff:
                    source.Loop(false);
                    break;
            }
            // Checked after every step and not just at the end, so a wrong transition is reported
            // where it happens, by step index.
            EXPECT_EQ(source.IsPlaying(), s.playing);
            EXPECT_EQ(source.IsPaused(), s.paused);
            EXPECT_DOUBLE_EQ(source.Time(), s.time);
        }
    }
}

// 1/fps is not exact in binary: 30 or 144 steps of it sum to a hair under 1, 60 to a hair
// over. Each rate still ends a 1 s clip on the frame that reaches 1 s, not one later.
TEST(AudioPlaybackTest, FrameStepsEndClipOnTheFrameThatReachesItsLength) {
    TempDir dir;
    AudioPlayback source;
    source.Clip(OneSecondClip(dir));
    // One source serves all three rates: the clip has ended by the last frame, and Play starts it
    // from 0 again.
    for (int fps : {30, 60, 144}) {
        source.Play();
        for (int frame = 1; frame < fps; ++frame) {
            source.Advance(1.0 / fps);
            ASSERT_TRUE(source.IsPlaying()) << fps << " fps, frame " << frame;
        }
        // The sum may stand a hair under 1 here, so the model has to take a time that close to the
        // end as the end. A plain comparison with the length would play one frame more at 30 and
        // 144 fps.
        source.Advance(1.0 / fps);
        EXPECT_FALSE(source.IsPlaying()) << fps << " fps";
    }

    // Looping, 600 frames are ten whole loops and land back on 0.
    source.Loop(true);
    source.Play();
    for (int frame = 0; frame < 600; ++frame) source.Advance(1.0 / 60.0);
    EXPECT_TRUE(source.IsPlaying());
    // A position just short of the end would be off by almost 1 and fail, so the wrap too has to
    // forgive the rounding.
    EXPECT_NEAR(source.Time(), 0.0, 1e-9);
}

TEST(AudioPlaybackTest, ClipChangesStopAndPlayNeedsAClip) {
    TempDir dir;
    // Both hold the same samples and differ in name and object, so what counts as a change is the
    // clip itself, not its sound.
    const auto a = OneSecondClip(dir, "a");
    const auto b = OneSecondClip(dir, "b");
    AudioPlayback source;
    source.Play();  // no clip: nothing happens
    EXPECT_FALSE(source.IsPlaying());

    source.Clip(a);
    source.Play();
    source.Advance(0.5);
    source.Clip(a);  // the same clip is no change
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_DOUBLE_EQ(source.Time(), 0.5);

    // Another clip while playing stops the source and rewinds it. The new clip is set but does not
    // start by itself.
    source.Clip(b);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_DOUBLE_EQ(source.Time(), 0.0);
    EXPECT_EQ(source.Clip(), b);

    source.Play();
    source.Pause();
    // Taking the clip away ends a pause as well, and Play then has nothing to start.
    source.Clip(nullptr);
    EXPECT_FALSE(source.IsPaused());
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioPlaybackTest, VolumeIsClampedAndZeroStillPlays) {
    // The value set and the value read back. NaN fails every ordered comparison, so a plain clamp
    // could let it through. Here it must read as 0.
    const struct {
        float set, read;
    } cases[] = {{0.3f, 0.3f}, {-1.0f, 0.0f}, {2.5f, 1.0f}, {NAN, 0.0f}, {1.0f, 1.0f}};
    AudioPlayback source;
    EXPECT_EQ(source.Volume(), 1.0f);
    for (const auto& c : cases) {
        source.Volume(c.set);
        EXPECT_EQ(source.Volume(), c.read) << c.set;
    }

    TempDir dir;
    source.Clip(OneSecondClip(dir));
    // Silence does not halt the clock: at volume 0 the clip still advances and still ends at 1 s.
    source.Volume(0.0f);
    source.Play();
    source.Advance(0.5);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_DOUBLE_EQ(source.Time(), 0.5);
    source.Advance(0.5);
    EXPECT_FALSE(source.IsPlaying());
}

// --- The headless backend: what game tests read.

using Kind = HeadlessAudioEvent::Kind;

TEST(HeadlessAudioTest, VoiceLogsWhatTheModelDid) {
    TempDir dir;
    const auto clip = OneSecondClip(dir, "coin");
    // Declared before the source, so it is destroyed after the source that holds its voice.
    HeadlessAudioBackend backend;
    AudioPlayback source(backend.CreateVoice());
    // The source knows its voice only by the general type. The unchecked cast holds because this
    // backend made the voice.
    auto& voice = static_cast<HeadlessAudioVoice&>(*source.Voice());

    source.Volume(0.5f);
    source.Clip(clip);
    source.Play();
    source.Pause();
    source.Pause();  // already paused: not repeated to the device
    source.UnPause();
    source.Loop(true);
    source.Loop(true);
    source.Volume(0.5f);  // unchanged: not sent
    // 2.5 s into a one-second loop leaves the time at 0.5, so with looping off the next half
    // second reaches the end exactly.
    source.Advance(2.5);  // wraps on the model's clock only
    source.Loop(false);
    source.Advance(0.5);  // natural end
    source.Stop();        // already stopped: not sent
    source.Play();
    source.Clip(nullptr);  // a change while playing stops

    // The first entry names no clip because the volume was set before there was one, and setting a
    // clip leaves no entry of its own. The first Stop comes from the natural end, the second from
    // Clip(nullptr), and that one still names the clip that was playing.
    const std::deque<HeadlessAudioEvent> expected = {
        {Kind::Volume, "", 0.5f, false},    {Kind::Play, "coin", 0.5f, false},
        {Kind::Pause, "coin", 0.5f, false}, {Kind::UnPause, "coin", 0.5f, false},
        {Kind::Loop, "coin", 0.5f, true},   {Kind::Loop, "coin", 0.5f, false},
        {Kind::Stop, "coin", 0.5f, false},  {Kind::Play, "coin", 0.5f, false},
        {Kind::Stop, "coin", 0.5f, false},
    };
    EXPECT_EQ(voice.Log(), expected);
}

TEST(HeadlessAudioTest, DeviceThatFinishesEarlyStopsTheModel) {
    TempDir dir;
    HeadlessAudioBackend backend;
    AudioPlayback source(backend.CreateVoice());
    auto& voice = static_cast<HeadlessAudioVoice&>(*source.Voice());
    source.Clip(OneSecondClip(dir));
    source.Play();
    source.Advance(0.25);
    // From here the device says it is done while the model's clock stands at 0.25 of 1 s. The
    // model finds out only when it advances while playing.
    voice.SimulateFinished();
    source.Pause();
    source.Advance(0.25);  // paused: the device is not asked
    EXPECT_TRUE(source.IsPaused());
    source.UnPause();
    // The clock alone would go on to 0.5, but the finished device ends the play: the source stops,
    // rewinds and sends the voice a Stop.
    source.Advance(0.25);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_DOUBLE_EQ(source.Time(), 0.0);
    EXPECT_EQ(voice.Log().back().kind, Kind::Stop);

    source.Play();  // a new play clears the device's finished state
    source.Advance(0.25);
    EXPECT_TRUE(source.IsPlaying());
}

TEST(HeadlessAudioTest, LogKeepsOnlyTheLastEvents) {
    HeadlessAudioBackend backend;
    AudioPlayback source(backend.CreateVoice());
    auto& voice = static_cast<HeadlessAudioVoice&>(*source.Voice());
    // Each volume differs from the one before, since an unchanged one would not be sent, so this
    // makes 100 events.
    for (int i = 1; i <= 100; ++i) source.Volume(float(i) / 100.0f);
    ASSERT_EQ(voice.Log().size(), HeadlessAudioVoice::kMaxLog);
    // Event i carries i / 100, so the oldest one left is number 100 - kMaxLog + 1. Both sides do
    // the same float division, which makes exact equality fair.
    EXPECT_EQ(voice.Log().front().volume, float(100 - HeadlessAudioVoice::kMaxLog + 1) / 100.0f);
    EXPECT_EQ(voice.Log().back().volume, 1.0f);
    voice.ClearLog();
    EXPECT_TRUE(voice.Log().empty());
}

// --- The game's clips, made by scripts/make-clips.

TEST(AudioAssetsTest, GeneratedClipsLoadWithTheirLengths) {
    // Lengths in seconds. Each is a whole number of frames at 22050 Hz, 0.12 s being 2646, which
    // is why the length check below can be so tight.
    const struct {
        const char* name;
        double length;
    } clips[] = {
        {"main_music", 4.0}, {"gameplay_music", 4.0}, {"button_click", 0.12},  {"coin", 0.4},
        {"batch", 0.3},      {"milk", 0.5},           {"axe", 0.36},           {"skin_change", 0.3},
        {"checkpoint", 0.5}, {"reach_point", 0.8},    {"level_complete", 1.5}, {"level_fail", 1.4},
    };
    // The build supplies the source directory, so the test does not depend on where it is started.
    const fs::path folder = fs::path(TILLBROOK_SOURCE_DIR) / "assets" / "audio";
    std::uintmax_t total = 0;
    for (const auto& c : clips) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto clip = AudioClip::LoadWav(folder / (std::string(c.name) + ".wav"), &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->Name(), c.name);
        // Rounds, because the product can come out a hair under the whole number and a plain cast
        // would then lose a frame.
        EXPECT_EQ(clip->FrameCount(), size_t(std::lround(c.length * 22050)));
        EXPECT_NEAR(clip->Length(), c.length, 1e-12);
        EXPECT_EQ(clip->SampleRate(), 22050);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->Format(), SampleFormat::PcmS16);
        total += fs::file_size(clip->Path());
    }
    // A budget for all the clips together. The lengths above add up to 14.18 s, about 625 kB at 2
    // bytes a frame.
    EXPECT_LT(total, 2u * 1024 * 1024);
}

}  // namespace
}  // namespace platform
