/*
 * Turns one text source into an asset-bundle archive. The bundle statements are first taken out
 * into a plain description; the remaining text goes to the serialized-file parser, once for the
 * writer's options and once for its objects. The AssetBundle object is then filled from the
 * description, its references being instance ids mapped in that same writer, so the writer has to
 * exist before the object can be filled. The serialized file is built in memory and stored as a
 * single archive node.
 */
#include "Tools/SerializedFileTool/AssetBundleSource.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/SerializedFileWriter/SerializedFileSource.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Stand-in instance ids of the file's objects, which the writer maps back to their path ids.
constexpr int32_t kFirstStandInID = 0x40000000;

// The initial values are what a source gets when it leaves a statement out. A repeated
// single-valued statement replaces the earlier value, while dependencies, preload ids and entries
// accumulate in source order.
struct BundleSource
{
    std::string name = "bundle";
    std::string node;
    std::vector<std::string> dependencies;
    bool scenes = false;
    uint32_t compatibility = 1;
    int64_t objectPathID = 1;
    int compression = kCompressionLz4;
    std::vector<int64_t> preload;
    struct Entry
    {
        std::string key;
        int64_t asset = 0;
        // The run is a start and a length in the preload table: after "preload 2 3 4", index 0 and
        // size 3 cover all three ids.
        int32_t preloadIndex = 0;
        int32_t preloadSize = 0;
    };
    std::vector<Entry> entries;
    Entry main;
};

// Accepts a word only when the whole of it is a decimal number within low and high, both included;
// "12x" fails because parsing stops at the x. The output is left untouched on failure.
bool ParseInteger(const std::string& word, int64_t low, int64_t high, int64_t& out)
{
    // An empty word would otherwise pass as 0, since strtoll then stops at the terminator without
    // an error.
    if (word.empty())
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would
    // reject good numbers.
    errno = 0;
    const long long value = std::strtoll(word.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || value < low || value > high)
        return false;
    out = value;
    return true;
}

bool ParseRun(std::istringstream& words, BundleSource::Entry& entry)
{
    std::string asset, index, size, rest;
    int64_t a = 0, i = 0, s = 0;
    words >> asset >> index >> size;
    // A missing word stays empty and is refused by ParseInteger, and a fourth word is refused too.
    // The 32-bit limits make the casts below lossless, and the entry is assigned after every check
    // has passed.
    if (!ParseInteger(asset, 0, INT64_MAX, a) || !ParseInteger(index, INT32_MIN, INT32_MAX, i) ||
        !ParseInteger(size, INT32_MIN, INT32_MAX, s) || (words >> rest))
        return false;
    entry.asset = a;
    entry.preloadIndex = static_cast<int32_t>(i);
    entry.preloadSize = static_cast<int32_t>(s);
    return true;
}

// One "bundle" statement (the words after "bundle"); false for a malformed one.
bool ParseStatement(std::istringstream& words, BundleSource& bundle)
{
    std::string keyword, word, rest;
    words >> keyword;
    if (keyword == "name" || keyword == "dependency" || keyword == "node")
    {
        // Exactly one word is taken, so a name containing a blank is refused.
        if (!(words >> word) || (words >> rest))
            return false;
        if (keyword == "name")
            bundle.name = word;
        else if (keyword == "node")
            bundle.node = word;
        else
            bundle.dependencies.push_back(word);
        return true;
    }
    if (keyword == "scenes" || keyword == "compression")
    {
        if (!(words >> word) || (words >> rest))
            return false;
        if (keyword == "scenes" && (word == "yes" || word == "no"))
            bundle.scenes = word == "yes";
        else if (keyword == "compression" && (word == "lz4" || word == "none"))
            bundle.compression = word == "lz4" ? kCompressionLz4 : kCompressionNone;
        else
            return false;
        return true;
    }
    if (keyword == "compatibility" || keyword == "object")
    {
        int64_t value = 0;
        // An object id starts at 1 because 0 stands for a null reference here. The compatibility
        // limit makes its cast lossless: 4294967296 is refused.
        if (!(words >> word) || (words >> rest) ||
            !ParseInteger(word, keyword == "object" ? 1 : 0, keyword == "object" ? INT64_MAX : UINT32_MAX, value))
            return false;
        if (keyword == "object")
            bundle.objectPathID = value;
        else
            bundle.compatibility = static_cast<uint32_t>(value);
        return true;
    }
    if (keyword == "preload")
    {
        // Several preload statements append to one table, so their order in the source sets the
        // indices that asset and main runs use. A statement without ids is accepted and adds
        // nothing.
        while (words >> word)
        {
            int64_t pathID = 0;
            if (!ParseInteger(word, 0, INT64_MAX, pathID))
                return false;
            bundle.preload.push_back(pathID);
        }
        return true;
    }
    if (keyword == "asset")
    {
        BundleSource::Entry entry;
        // The key ends at the first blank: "my crate.prefab 2 0 3" fails because "crate.prefab" is
        // then read as the asset id.
        if (!(words >> entry.key) || !ParseRun(words, entry))
            return false;
        bundle.entries.push_back(entry);
        return true;
    }
    if (keyword == "main")
        return ParseRun(words, bundle.main);
    return false;
}

// Splits the source: the "bundle" statements are read here and blanked (as comments, so the
// serialized-file parser's line numbers stay right); the rest is the serialized-file source.
bool SplitSource(const core::string& text, core::string& rest, BundleSource& bundle, core::string& error)
{
    std::istringstream lines(std::string(text.c_str(), text.size()));
    std::string line, out;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        // The comment is cut off just for recognising and parsing a bundle statement; other lines
        // are passed on whole, with their comments.
        const std::string code = line.substr(0, line.find('#'));
        std::istringstream words(code);
        std::string first;
        words >> first;
        if (first != "bundle")
        {
            out += line + "\n";
            continue;
        }
        if (!ParseStatement(words, bundle))
        {
            error = core::string(("line " + std::to_string(number) + ": malformed bundle statement").c_str());
            return false;
        }
        out += "#\n";
    }
    rest = core::string(out.c_str());
    return true;
}

// Gives a path id an instance id the writer can map back: path id 3 becomes 0x40000006. The modulo
// keeps the result at or below 0x5FFFFFFE, within a positive int32_t. Path id 0 gives a null
// reference and maps nothing.
PPtr<Object> StandIn(SerializedFileWriter& writer, int64_t pathID)
{
    if (pathID == 0)
        return PPtr<Object>();
    const int32_t id = kFirstStandInID + static_cast<int32_t>(pathID % 0x10000000) * 2;
    writer.MapInstanceID(id, 0, pathID);
    return PPtr<Object>::FromInstanceID(id);
}
}  // namespace

bool WriteAssetBundleFromSource(const core::string& sourcePath, const core::string& archivePath, core::string& error)
{
    core::string text;
    if (!ReadStringFromFile(&text, sourcePath))
    {
        error = core::string("cannot read ") + sourcePath;
        return false;
    }
    core::string rest;
    BundleSource source;
    SerializedFileWriterOptions options;
    // The options are parsed on their own first because the writer is constructed from them.
    if (!SplitSource(text, rest, source, error) || !ParseSerializedFileSourceOptions(rest, options, error))
        return false;
    SerializedFileWriter writer(options);
    if (!ParseSerializedFileSourceObjects(rest, writer, error))
        return false;

    AssetBundle* bundle = Object::Produce<AssetBundle>();
    bundle->SetName(source.name.c_str());
    bundle->SetAssetBundleName(source.name.c_str());
    bundle->SetIsStreamedSceneAssetBundle(source.scenes);
    bundle->SetRuntimeCompatibility(source.compatibility);
    for (const std::string& dependency : source.dependencies)
        bundle->EditDependencies().emplace_back(dependency.c_str());
    for (int64_t pathID : source.preload)
        bundle->EditPreloadTable().push_back(StandIn(writer, pathID));
    for (const BundleSource::Entry& entry : source.entries)
        bundle->AddAsset(core::string(entry.key.c_str()), StandIn(writer, entry.asset).GetInstanceID(), entry.preloadIndex,
                         entry.preloadSize);
    // Without a main statement the path id is 0, so the main asset is a null reference with an
    // empty run.
    AssetInfo main;
    main.asset = StandIn(writer, source.main.asset);
    main.preloadIndex = source.main.preloadIndex;
    main.preloadSize = source.main.preloadSize;
    bundle->SetMainAsset(main);
    writer.AddObject(source.objectPathID, *bundle);
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    const bool written = writer.WriteToMemory(bytes);
    // The object lives until the bytes are written and is destroyed before the result is checked,
    // so a failed write releases it as well.
    Object::DestroySingleObject(bundle->GetInstanceID());
    if (!written)
    {
        error = core::string("cannot write the bundle's serialized file");
        return false;
    }

    const std::string node = source.node.empty() ? "CAB-" + source.name : source.node;
    ArchiveStorageWriter archive;
    uint32_t crc = 0;
    // The calls depend on this order, and the first failure skips the rest. The node spans the
    // whole block data, from offset 0 to the size of the serialized file.
    if (!archive.Open(archivePath, 0) || !archive.BeginBlock(false, source.compression, 5, 131072) ||
        !archive.AddData(bytes.data(), bytes.size()) || !archive.AddNode(core::string(node.c_str()), 4, 0, bytes.size()) ||
        !archive.Finish(&crc))
    {
        error = core::string("cannot write ") + archivePath;
        return false;
    }
    return true;
}
