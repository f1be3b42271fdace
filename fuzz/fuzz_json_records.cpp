// Downloaded documents from a hostile host: JsonRecords must fill a record in full or leave
// it untouched, never half-filled, with a one-line reason for a refusal.
#include <sanitizer/common_interface_defs.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/JsonRecords.h"

namespace {

enum class Network : int { Admob, Unity };
// The parameter is unnamed because only its type matters, to pick the overload. The array is
// static, so the returned span stays valid after the call; its numbers must match the enumerators,
// Admob 0 and Unity 1.
std::span<const platform::EnumValue> EnumNames(Network) {
    static constexpr platform::EnumValue names[] = {{"Admob", 0}, {"Unity", 1}};
    return names;
}

struct Unit {
    TB_RECORD(Unit)
    std::string Name;
    bool Enabled = false;
    std::vector<std::string> Ids;
    // The defaulted comparison takes in a new member by itself, but Reflect lists its fields by
    // hand and must be extended too.
    bool operator==(const Unit&) const = default;
};
void Unit::Reflect(platform::RecordBuilder<Unit>& b) {
    b.Field<&Unit::Name>("Name").Field<&Unit::Enabled>("Enabled").Field<&Unit::Ids>("Ids");
}

struct Banner {
    TB_RECORD(Banner)
    bool Enabled = false;
    Unit Admob;
    std::vector<Network> Networks;
    int Position = 0;
    bool operator==(const Banner&) const = default;
};
void Banner::Reflect(platform::RecordBuilder<Banner>& b) {
    b.Field<&Banner::Enabled>("Enabled")
        .Field<&Banner::Admob>("Admob")
        .Field<&Banner::Networks>("Networks")
        .Field<&Banner::Position>("Position");
}

// Records nest here both directly and in lists: Banners holds a Banner, whose Admob holds Ids. A
// refusal can therefore come from deep inside, after other members have been read.
struct Document {
    TB_RECORD(Document)
    std::string AppId = "default";
    Banner Main;
    std::vector<Unit> Units;
    std::vector<Banner> Banners;
    std::vector<int> Codes;
    std::vector<float> Weights;
    Network Preferred = Network::Unity;
    float Interval = 30;
    bool operator==(const Document&) const = default;
};
void Document::Reflect(platform::RecordBuilder<Document>& b) {
    b.Field<&Document::AppId>("AppId")
        .Field<&Document::Main>("Main")
        .Field<&Document::Units>("Units")
        .Field<&Document::Banners>("Banners")
        .Field<&Document::Codes>("Codes")
        .Field<&Document::Weights>("Weights")
        .Field<&Document::Preferred>("Preferred")
        .Field<&Document::Interval>("Interval");
}

// A broken promise is a finding: say which, then crash so that libFuzzer keeps the input.
void Check(bool ok, const char* what) {
    if (ok) return;
    const std::string line = std::string("fuzz_json_records: invariant broken: ") + what;
    std::fprintf(stderr, "%s\n", line.c_str());
    __sanitizer_report_error_summary(line.c_str());
    // Ends the process without running destructors or exit handlers, so both reports have to come
    // first.
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Document before;
    // Both seeds differ from a new Document, "kept" against "default" and two units against none,
    // so a reader that resets the record before refusing is caught too.
    before.AppId = "kept";
    before.Units.resize(2);
    // A full copy, vectors included: before stays unchanged as the reference for a refusal and the
    // start of the second read.
    Document doc = before;
    std::string error;
    if (!platform::JsonRecords::FromJson(text, doc, &error)) {
        Check(doc == before, "a refused document leaves the record untouched");
        Check(!error.empty(), "a refusal gives a reason");
        Check(error.find('\n') == std::string::npos, "the reason is one line");
        return 0;
    }
    Check(error.empty(), "no error on success");
    // The same document read again gives the same record.
    Document again = before;
    Check(platform::JsonRecords::FromJson(text, again, &error), "a document reads twice");
    // Both records began as copies of before, so members the text leaves out cannot cause a
    // difference.
    Check(again == doc, "reading is deterministic");
    return 0;
}
