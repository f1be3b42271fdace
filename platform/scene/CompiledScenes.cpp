/*
 * Compiles a package's scenes into one file and loads single scenes back from it. Write validates
 * and encodes each scene while TemplateTable gathers the templates they use, then lays out the
 * header, index and payload that Scene takes apart. Scene tests from the outside in: magic,
 * schema, index hash, source digest and then the hash of each blueprint it decodes. Its outcome
 * tells a damaged file from an outdated one. Both directions share one table of file stamps for
 * the process, guarded by a mutex, so unchanged sources need not be hashed again.
 */
#include "platform/scene/CompiledScenes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "platform/assets/AssetDatabase.h"
#include "platform/scene/BlueprintCodec.h"
#include "platform/scene/SceneBytes.h"
#include "platform/scene/SceneValidator.h"
#include "platform/scene/TemplateAsset.h"

namespace platform {

namespace {

using scene_bytes::ByteReader;
using scene_bytes::ByteWriter;
using scene_bytes::Hasher;

// The file: the header, the index (templates, then scenes: name, offset into the payload,
// size and hash of each blueprint), then the payload.
constexpr char kMagic[8] = {'T', 'B', 'S', 'C', 'E', 'N', '1', '\n'};
// Written and read as raw memory: 8 + 4 * 8 = 40 bytes without padding, in the machine's byte
// order. The order of the members is therefore part of the format.
struct Header {
    char magic[8];
    uint64_t schema;
    uint64_t sources;
    uint64_t indexHash;
    uint64_t indexSize;
};

// One row of the index as read back. offset counts from the start of the payload, and hash covers
// this blueprint's bytes alone, so a load tests only those it decodes.
struct Entry {
    std::string name;
    uint64_t offset = 0, size = 0, hash = 0;
    std::vector<AssetDatabase::Request> assets;  // a scene's, its templates' included
};

// The assets other than templates a blueprint names, its templates' included.
class AssetCollector {
public:
    void Blueprint(const SceneBlueprint& bp) {
        for (const BlueprintNode& n : bp.nodes) {
            if (n.copyOf) Template(*n.copyOf);
            for (const BlueprintComponent& c : n.components)
                for (const BlueprintField& f : c.fields) Value(f.value);
        }
    }
    // Comes out of a set, so it is sorted by kind and then name and holds no duplicates.
    std::vector<AssetDatabase::Request> Take() {
        std::vector<AssetDatabase::Request> out;
        for (auto& [kind, name] : assets_) out.push_back({kind, name});
        return out;
    }

private:
    // A template is walked once however many nodes use it. The insert comes before the walk, so it
    // would also end if templates led back to each other.
    void Template(const TemplateAsset& t) {
        if (templates_.insert(&t).second) Blueprint(t.Blueprint());
    }
    // An asset can sit at any depth, in a list item, a record's field or a callback's argument, so
    // all three are followed.
    void Value(const BlueprintValue& v) {
        if (v.asset) {
            if (auto* t = dynamic_cast<const TemplateAsset*>(v.asset.get()))
                Template(*t);
            else
                assets_.emplace(v.asset->Kind(), v.asset->AssetName());
        }
        for (const BlueprintValue& item : v.items) Value(item);
        for (const BlueprintField& f : v.fields) Value(f.value);
        for (const BlueprintCall& call : v.calls)
            if (call.arg) Value(*call.arg);
    }
    std::set<const TemplateAsset*> templates_;
    std::set<std::pair<std::string, std::string>> assets_;
};

// Serves both writing and checking; a file is accepted only while both sides hash alike.
uint64_t HashOf(std::span<const unsigned char> bytes) {
    Hasher h;
    h.Add(bytes);
    return h.Value();
}

// Looks only at files directly in scenes/, not in its subfolders. A missing folder gives an empty
// list, and an error while stepping ends the listing with the names found so far.
std::vector<std::string> SceneFiles(const std::filesystem::path& root) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(root / "scenes", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json" &&
            it->path().stem() != "build_order")
            names.push_back(it->path().stem().string());
    // The system gives directory entries in no fixed order; sorting keeps the order of scenes and
    // templates in the file the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// False when the file cannot be opened or a read fails; in the second case out may hold the part
// read before.
bool ReadWhole(const std::filesystem::path& file, std::vector<unsigned char>& out) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    out.clear();
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // Only a hint that saves regrowing: the loop below reads to the end whatever size was
    // reported.
    if (!ec) out.reserve(static_cast<size_t>(size));
    unsigned char chunk[1 << 16];
    // fread gives 0 both at the end and on an error, and ferror then tells them apart. A file of
    // 150000 bytes arrives as 65536, 65536 and 18928.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        out.insert(out.end(), chunk, chunk + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// What is known of a scene file's contents: its hash while its size and modification time
// stay. Filled as files are read, and from the compiled file's record of those it was
// written from, so a first load in a process reads no unchanged file.
struct Stamp {
    uint64_t size = 0;
    int64_t time = 0;
    uint64_t hash = 0;
};
// Guards the map that Stamps() returns; hold it for every lookup and store.
std::mutex gStampsMutex;
std::map<std::string, Stamp>& Stamps() {
    static std::map<std::string, Stamp> stamps;
    return stamps;
}

// Sets size and time and leaves hash alone. On failure out is unchanged.
bool StatOf(const std::filesystem::path& path, Stamp& out) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return false;
    out.size = size;
    out.time = static_cast<int64_t>(time.time_since_epoch().count());
    return true;
}

uint64_t FileHash(const std::filesystem::path& path) {
    Stamp now;
    // Taken before the file is read. If the file changes in between, the new hash is stored under
    // the old size and time, and the next call sees the difference and reads again.
    const bool stat = StatOf(path, now);
    if (stat) {
        std::lock_guard lock(gStampsMutex);
        auto it = Stamps().find(path.string());
        if (it != Stamps().end() && it->second.size == now.size && it->second.time == now.time)
            return it->second.hash;
    }
    // The lock is not held while reading. Two threads may hash the same file at once, and each
    // then stores its result.
    std::vector<unsigned char> bytes;
    // An unreadable file digests as none: the JSON path reports it.
    if (!ReadWhole(path, bytes)) bytes.clear();
    Hasher h;
    h.Add(bytes);
    now.hash = h.Value();
    // Without a size and time there is nothing to recognise the file by later, so its hash is not
    // kept.
    if (stat) {
        std::lock_guard lock(gStampsMutex);
        Stamps()[path.string()] = now;
    }
    return now.hash;
}

// The .json files below scenes/: path relative to it, and the file.
std::vector<std::pair<std::string, std::filesystem::path>> SourceFiles(
    const std::filesystem::path& packageRoot) {
    // Unlike SceneFiles this goes into subfolders and keeps build_order.json, so a change to any
    // of these files makes the compiled file stale.
    const std::filesystem::path folder = packageRoot / "scenes";
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            files.emplace_back(it->path().lexically_relative(folder).generic_string(), it->path());
    std::sort(files.begin(), files.end());
    return files;
}

// StatOf touches only size and time, so the hash set before it stays. Names are relative to
// scenes/ and GetStamps joins them to the folder again, so the package may lie elsewhere when it
// is read.
void PutStamps(ByteWriter& out, const std::filesystem::path& packageRoot) {
    const auto files = SourceFiles(packageRoot);
    out.Put<uint32_t>(static_cast<uint32_t>(files.size()));
    for (const auto& [name, path] : files) {
        Stamp st;
        st.hash = FileHash(path);
        StatOf(path, st);
        out.PutString(name);
        out.Put(st.size);
        out.Put(st.time);
        out.Put(st.hash);
    }
}

// Takes the record of the files the compiled file was written from as known, for files not
// read in this process yet.
bool GetStamps(ByteReader& in, const std::filesystem::path& packageRoot) {
    uint32_t n = 0;
    if (!in.GetCount(n, 28)) return false;
    const std::filesystem::path folder = packageRoot / "scenes";
    // Filled completely before the shared table is touched, so a record that breaks off half way
    // adds nothing to it.
    std::vector<std::pair<std::string, Stamp>> read(n);
    for (auto& [name, st] : read)
        if (!in.GetString(name) || !in.Get(st.size) || !in.Get(st.time) || !in.Get(st.hash))
            return false;
    std::lock_guard lock(gStampsMutex);
    // try_emplace keeps what this process has found out itself. A stamp taken from the file counts
    // only while it fits: FileHash compares size and time with the file on disk and reads it when
    // either differs.
    for (auto& [name, st] : read) Stamps().try_emplace((folder / name).string(), st);
    return true;
}

// The templates a set of scenes uses, each written once, in the order first met.
class TemplateTable {
public:
    // The number is given out before the template is encoded, because encoding comes back here for
    // nested templates. If A holds B, A gets 0 and B gets 1, though B's bytes are finished first.
    // A template that led back to itself would find its number and not recurse for ever.
    int Index(const TemplateAsset& t) {
        if (auto it = index_.find(&t); it != index_.end()) return it->second;
        const int at = static_cast<int>(entries_.size());
        index_[&t] = at;
        entries_.push_back({t.AssetName(), {}, {}});
        ByteWriter w;
        std::string why;
        if (!blueprint_codec::Write(w, t.Blueprint(), Indexer(), why) && error_.empty())
            error_ = "template " + t.AssetName() + ": " + why;
        // Looked up again by number: nested templates may have been appended meanwhile, and a
        // reference taken before the write could dangle.
        entries_[static_cast<size_t>(at)].bytes = std::move(w.Bytes());
        return at;
    }
    // The function holds this, so the table must outlive it and stay in place.
    blueprint_codec::TemplateIndex Indexer() {
        return [this](const TemplateAsset& t) { return Index(t); };
    }
    struct Written {
        std::string name;
        std::vector<unsigned char> bytes;
        // Stays empty for templates, as each scene's list already includes the assets of its
        // templates.
        std::vector<AssetDatabase::Request> assets;
    };
    std::vector<Written>& Entries() { return entries_; }
    const std::string& Error() const { return error_; }

private:
    std::map<const TemplateAsset*, int> index_;
    std::vector<Written> entries_;
    std::string error_;
};

// The offset is the payload's size before the bytes are appended. Templates of 100 and 40 bytes
// get offsets 0 and 100, and the scenes, put by a second call on the same payload, start at 140.
void PutEntries(ByteWriter& index, std::vector<unsigned char>& payload,
                const std::vector<TemplateTable::Written>& entries) {
    index.Put<uint32_t>(static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries) {
        index.PutString(e.name);
        index.Put<uint64_t>(payload.size());
        index.Put<uint64_t>(e.bytes.size());
        index.Put<uint64_t>(HashOf(e.bytes));
        index.Put<uint32_t>(static_cast<uint32_t>(e.assets.size()));
        for (const auto& a : e.assets) {
            index.PutString(a.kind);
            index.PutString(a.path);
        }
        payload.insert(payload.end(), e.bytes.begin(), e.bytes.end());
    }
}

bool GetEntries(ByteReader& in, uint64_t payloadSize, std::vector<Entry>& out) {
    uint32_t n = 0;
    if (!in.GetCount(n, 28)) return false;
    out.resize(n);
    for (Entry& e : out) {
        uint32_t assets = 0;
        // The offset is tested first so that the subtraction cannot go below zero, and subtracting
        // avoids a sum that could wrap. With a payload of 100 and an offset of 90, a size of 10
        // passes and 20 is refused.
        if (!in.GetString(e.name) || !in.Get(e.offset) || !in.Get(e.size) || !in.Get(e.hash) ||
            e.offset > payloadSize || e.size > payloadSize - e.offset || !in.GetCount(assets, 8))
            return false;
        e.assets.resize(assets);
        for (auto& a : e.assets)
            if (!in.GetString(a.kind) || !in.GetString(a.path)) return false;
    }
    return true;
}

}  // namespace

// Places the file beside the running program, found through the /proc link. When the link cannot
// be read, the name is relative to the working directory.
std::filesystem::path CompiledScenes::DefaultFile() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("scenes.compiled") : exe.parent_path() / "scenes.compiled";
}

// Covers names and contents, so adding, removing or renaming a scene file changes it as an edit
// does. The files come sorted, so directory order has no effect.
uint64_t SceneSourcesDigest(const std::filesystem::path& packageRoot) {
    Hasher h;
    for (const auto& [name, path] : SourceFiles(packageRoot)) {
        h.Add(name);
        h.AddNumber(FileHash(path));
    }
    return h.Value();
}

// A scene that does not validate or encode is noted in skipped and the others still compile. A
// template that cannot be encoded, or a failure to write the file, makes the whole call fail.
bool CompiledScenes::Write(const std::filesystem::path& packageRoot,
                           const std::filesystem::path& file, std::vector<std::string>& skipped,
                           std::string& error) {
    SceneValidator validator(packageRoot);
    TemplateTable templates;
    std::vector<TemplateTable::Written> scenes;
    for (const std::string& name : SceneFiles(packageRoot)) {
        std::vector<std::string> errors;
        auto bp = validator.Scene(name, errors);
        if (!bp) {
            skipped.insert(skipped.end(), errors.begin(), errors.end());
            continue;
        }
        ByteWriter w;
        std::string why;
        if (!blueprint_codec::Write(w, *bp, templates.Indexer(), why)) {
            skipped.push_back("scenes/" + name + ".json: cannot be compiled: " + why);
            continue;
        }
        AssetCollector assets;
        assets.Blueprint(*bp);
        scenes.push_back({name, std::move(w.Bytes()), assets.Take()});
    }
    // Tested after all scenes, because Index only notes a template's failure and still returns a
    // number. Scenes may already refer to that number, so the file is given up.
    if (!templates.Error().empty()) {
        error = templates.Error();
        return false;
    }
    ByteWriter index;
    // Scene reads the index in this order: stamps, templates, scenes. The templates can be put
    // only now, when each scene has added its own to the table.
    PutStamps(index, packageRoot);
    std::vector<unsigned char> payload;
    PutEntries(index, payload, templates.Entries());
    PutEntries(index, payload, scenes);
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.schema = blueprint_codec::SchemaDigest();
    h.sources = SceneSourcesDigest(packageRoot);
    // The hash and size belong to the finished index, so nothing may be put into it after this.
    h.indexHash = HashOf(index.Bytes());
    h.indexSize = index.Bytes().size();
    // Written aside and renamed, so a reader never sees half a file.
    const std::filesystem::path partial = file.string() + ".partial";
    {
        // The braces close the stream before the rename, so the file is complete when it gets its
        // real name. It lies in the same folder as its target because a rename works within one
        // file system.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(index.Bytes().data()),
                  static_cast<std::streamsize>(index.Bytes().size()));
        out.write(reinterpret_cast<const char*>(payload.data()),
                  static_cast<std::streamsize>(payload.size()));
        // One test is enough: a failed open or write leaves the stream in its error state, and it
        // still shows here.
        if (!out.flush()) {
            error = "cannot write " + partial.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

std::shared_ptr<const SceneBlueprint> CompiledScenes::Scene(
    const std::filesystem::path& packageRoot, std::string_view name, Outcome& outcome) const {
    outcome = {};
    auto corrupt = [&](std::string why) {
        outcome = {Result::kCorrupt, std::move(why)};
        return nullptr;
    };
    std::vector<unsigned char> bytes;
    if (!ReadWhole(file_, bytes)) return nullptr;  // kMissing
    Header h{};
    if (bytes.size() < sizeof h) return corrupt("shorter than its header");
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0)
        return corrupt("not a compiled scenes file");
    // Tested before the index is read, since places and names in the file mean something only with
    // the same reflection. The result is stale and not corrupt, as the file itself may be whole.
    if (h.schema != blueprint_codec::SchemaDigest()) {
        outcome = {Result::kStale, "written by another build"};
        return nullptr;
    }
    // The header's size was tested above, so the subtraction cannot wrap; adding to indexSize
    // instead could.
    if (h.indexSize > bytes.size() - sizeof h) return corrupt("index cut short");
    const std::span<const unsigned char> index(bytes.data() + sizeof h, h.indexSize);
    const std::span<const unsigned char> payload = std::span(bytes).subspan(sizeof h + h.indexSize);
    if (HashOf(index) != h.indexHash) return corrupt("index checksum mismatch");
    ByteReader in(index);
    std::vector<Entry> templates, scenes;
    // The stamps come first in the index and have to be taken over before the digest below, which
    // can then use their hashes for unchanged files. Bytes left after the scenes count as
    // malformed.
    if (!GetStamps(in, packageRoot) || !GetEntries(in, payload.size(), templates) ||
        !GetEntries(in, payload.size(), scenes) || !in.AtEnd())
        return corrupt("index malformed");
    if (h.sources != SceneSourcesDigest(packageRoot)) {
        outcome = {Result::kStale, "the scene files changed since it was written"};
        return nullptr;
    }
    auto scene =
        std::find_if(scenes.begin(), scenes.end(), [&](const Entry& e) { return e.name == name; });
    if (scene == scenes.end()) {
        outcome = {Result::kAbsent, "no scene " + std::string(name)};
        return nullptr;
    }

    // GetEntries has tested offset and size against the payload, so the subspan is in range. out
    // is set even when the hash differs.
    auto blob = [&](const Entry& e, std::span<const unsigned char>& out) {
        out = payload.subspan(e.offset, e.size);
        return HashOf(out) == e.hash;
    };
    // The scene's assets first, side by side: loading them is most of a first load's time.
    const unsigned threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    // The list covers the assets of the scene's templates as well. threads lies between 1 and 8,
    // also when the system reports 0 cores. Nothing is returned here: the reader still asks the
    // database for each asset.
    AssetDatabase::Instance().Preload(packageRoot, scene->assets, threads);

    blueprint_codec::LoadedAssets loaded;
    std::vector<std::shared_ptr<const TemplateAsset>> made(templates.size());
    // Marks the templates being decoded right now, which is how one that contains itself is
    // noticed.
    std::vector<bool> making(templates.size());
    AssetDatabase& db = AssetDatabase::Instance();
    // Declared before it is assigned, so the lambda can capture it by reference and hand itself to
    // Read for nested templates.
    blueprint_codec::TemplateLookup lookup;
    lookup = [&](int i, std::string& error) -> std::shared_ptr<const TemplateAsset> {
        if (i < 0 || static_cast<size_t>(i) >= templates.size()) {
            error = "template index out of range";
            return nullptr;
        }
        const size_t at = static_cast<size_t>(i);
        if (made[at]) return made[at];
        const Entry& e = templates[at];
        // One loaded already (from its file or an earlier load) is the one everyone shares.
        if (auto cached = std::dynamic_pointer_cast<const TemplateAsset>(
                db.Find(packageRoot, TemplateAsset::StaticKind, e.name)))
            return made[at] = cached;
        // If 3 holds 5 and 5 holds 3, the second request for 3 comes while its first is still
        // running: made is null and making is set. Without this test the recursion would not end.
        if (making[at]) {
            error = "template " + e.name + " contains itself";
            return nullptr;
        }
        std::span<const unsigned char> data;
        if (!blob(e, data)) {
            error = "template " + e.name + ": checksum mismatch";
            return nullptr;
        }
        making[at] = true;
        ByteReader r(data);
        SceneBlueprint bp;
        std::string why;
        const bool ok = blueprint_codec::Read(r, packageRoot, bp, lookup, loaded, why) && r.AtEnd();
        // Cleared on failure as well, so a later request is not mistaken for a cycle.
        making[at] = false;
        // A template needs a root, since copies take their components from it. When no reason was
        // given, as with no roots or bytes left over, the message says "malformed".
        if (!ok || bp.roots.empty()) {
            error = "template " + e.name + ": " + (why.empty() ? "malformed" : why);
            return nullptr;
        }
        // What Adopt returns is kept, not the object made here. A null stays null in made, so a
        // later request tries again.
        auto adopted = std::dynamic_pointer_cast<const TemplateAsset>(
            db.Adopt(packageRoot, TemplateAsset::StaticKind, e.name,
                     std::make_shared<TemplateAsset>(std::move(bp))));
        if (!adopted) error = "template " + e.name + ": bad name";
        return made[at] = adopted;
    };

    std::span<const unsigned char> data;
    if (!blob(*scene, data)) return corrupt("scene " + scene->name + ": checksum mismatch");
    ByteReader r(data);
    auto bp = std::make_shared<SceneBlueprint>();
    std::string why;
    if (!blueprint_codec::Read(r, packageRoot, *bp, lookup, loaded, why) || !r.AtEnd()) {
        // An asset file gone or broken since is the package's problem, not the file's: the
        // JSON path reports it where the scene names it.
        for (const auto& [name, asset] : loaded)
            if (!asset) {
                // A null in loaded is an asset whose load failed; the bytes that name it passed
                // their hash.
                outcome = {Result::kStale, why};
                return nullptr;
            }
        return corrupt("scene " + scene->name + ": " + (why.empty() ? "malformed" : why));
    }
    outcome.result = Result::kLoaded;
    return bp;
}

}  // namespace platform
