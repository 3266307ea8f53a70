/*
 * Tests the path from graph text to package bytes, linked block and computed textures, and checks
 * the block encoders on their own. BrickPackage makes the bytes most tests start from, Link joins
 * packages into one block, and Engine runs that block with a Recorder behind its callbacks, so
 * tests compare the recorded bytes by output uid. Each test declares its Linked block before the
 * Engine that uses it, so the block outlives the handle. The linker's renumberings go to one
 * static list shared by the whole program, which a test has to clear before it reads them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "Kits/Substance/Substance.h"
#include "Kits/Substance/Tests/BrickGraph.h"
#include "Kits/Substance/SubstanceBlockEncoder.h"
#include "Kits/Substance/SubstancePackage.h"
#include "Kits/Substance/SubstanceText.h"

using namespace substance;

namespace
{
// Size 4 means 2^4 = 16 texels a side, so an RGBA8 output of this graph is 16 * 16 * 4 = 1024
// bytes.
const std::string kBrickText = BrickGraphText(4);

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns one. Link follows the same rule.
std::vector<uint8_t> BrickPackage()
{
    Package package;
    std::string error;
    EXPECT_TRUE(ParseGraphText(kBrickText, package, error)) << error;
    return WritePackage(package);
}

// Records the linker's renumbering and the engine's deliveries.
struct Recorder
{
    // Static because the collision callback gets no user pointer and so cannot reach an instance.
    // Entries pile up across Link calls until a test clears them.
    static inline std::vector<std::array<uint32_t, 3>> collisions;
    // Copies of the delivered bytes by output uid. A later computation of the same uid replaces
    // its entry, so a test that wants to compare two runs has to copy the first.
    std::map<uint32_t, std::vector<uint8_t>> outputs;
    // The descriptions as delivered. Their buffer pointers are already released when a test looks,
    // so only fields such as width and mipmapCount may be read.
    std::map<uint32_t, SubstanceTexture> textures;
    // Blocks handed out and not yet released. Zero after a computation shows that the engine gave
    // back its working memory and that each delivered buffer was released too.
    size_t live = 0;
    // While set, Allocate returns null, which lets a test play an exhausted allocator and then
    // recover on the same handle.
    bool refuse = false;

    static void Collision(uint32_t kind, uint32_t oldUid, uint32_t newUid) { collisions.push_back({kind, oldUid, newUid}); }
    static void* Allocate(size_t bytes, size_t, void* user)
    {
        auto* self = static_cast<Recorder*>(user);
        if (self->refuse)
            return nullptr;
        ++self->live;
        return std::malloc(bytes);
    }
    // Lowers the count for any pointer it gets, so it must be called once for each block that came
    // from Allocate.
    static void Release(void* block, void* user)
    {
        --static_cast<Recorder*>(user)->live;
        std::free(block);
    }
    static void Completed(SubstanceHandle*, uint32_t uid, const SubstanceTexture& texture, void* user)
    {
        auto* self = static_cast<Recorder*>(user);
        const auto* bytes = static_cast<const uint8_t*>(texture.buffer);
        // The bytes are copied before the Release below. The callback owns the delivered buffer,
        // and releasing it here is what lets live return to zero.
        self->outputs[uid].assign(bytes, bytes + texture.size);
        self->textures[uid] = texture;
        Release(texture.buffer, user);
    }
};

// A linker over the packages, every output selected, linked into an 8-byte aligned copy.
struct Linked
{
    // Words of 64 bits give the storage its 8-byte alignment. Rounding up can leave padding at the
    // end, so size keeps the true byte count.
    std::vector<uint64_t> block;
    size_t size = 0;
};

// Returns a block holding the outputs listed in select. The uids are those after renumbering: with
// two brick packages, 12 and 13 name the outputs of the second copy. A failed step is reported but
// does not stop the function.
Linked Link(const std::vector<std::vector<uint8_t>>& packages, const std::vector<uint32_t>& select)
{
    SubstanceLinkerContext* context = nullptr;
    EXPECT_EQ(substanceLinkerContextInit(&context, kSubstanceLinkerVersion, 27), 0u);
    // Set before any package is pushed, so that the renumbering caused by a push is reported. The
    // setter takes a void pointer, hence the cast of the function.
    EXPECT_EQ(substanceLinkerContextSetCallback(context, kSubstanceLinkerCallbackUIDCollision,
                                                reinterpret_cast<void*>(&Recorder::Collision)), 0u);
    SubstanceLinkerHandle* linker = nullptr;
    EXPECT_EQ(substanceLinkerHandleInit(&linker, context), 0u);
    for (const auto& package : packages)
        EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), 0u);
    // The selection is emptied first and then filled uid by uid. This has to follow the pushes,
    // because a uid that no pushed package has is refused.
    EXPECT_EQ(substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectUnselectAll, 0), 0u);
    for (uint32_t uid : select)
        EXPECT_EQ(substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectSelect, uid), 0u);
    const void* data = nullptr;
    Linked linked;
    EXPECT_EQ(substanceLinkerHandleLink(linker, &data, &linked.size), 0u);
    // Rounds up to whole words: 20 bytes need (20 + 7) / 8 = 3 words.
    linked.block.resize((linked.size + 7) / 8);
    // Copied while the linker still exists, since the data belongs to it. The handle then goes
    // before the context it was made from.
    std::memcpy(linked.block.data(), data, linked.size);
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);
    return linked;
}

// Owns a context and one handle, released in reverse order by the destructor while the recorder is
// still alive. The callbacks hold the recorder's address, so an Engine must stay where it was
// built: pass it by reference, as a copy would also release the same handle twice.
struct Engine
{
    Recorder recorder;
    SubstanceContext* context = nullptr;
    SubstanceHandle* handle = nullptr;
    explicit Engine(const Linked& linked)
    {
        EXPECT_EQ(substanceContextInit(&context, {&Recorder::Allocate, &Recorder::Release, &Recorder::Completed, &recorder}), 0u);
        EXPECT_EQ(substanceHandleInit(&handle, context, linked.block.data(), linked.size, nullptr), 0u);
    }
    ~Engine()
    {
        substanceHandleRelease(handle);
        substanceContextRelease(context);
    }
    // Pushes the outputs and starts only if the push succeeded, so the result is the first error
    // of the two steps, or 0. The results are in the recorder when it returns.
    uint32_t Compute(std::vector<uint32_t> uids)
    {
        const uint32_t pushed = substanceHandlePushOutputs(handle, kSubstanceOutputsByUid, uids.data(),
                                                           static_cast<uint32_t>(uids.size()), nullptr);
        return pushed != 0 ? pushed : substanceHandleStart(handle, 0);
    }
    // Asks for descriptors until the engine reports an index past the end. The first match wins,
    // so with two copies of a package this finds the input of the first copy; kNone means no input
    // has that name.
    uint32_t IndexOf(const char* identifier)
    {
        SubstanceInputDesc desc{};
        for (uint32_t i = 0; substanceHandleGetInputDesc(handle, i, &desc) == 0; ++i)
            if (std::strcmp(desc.identifier, identifier) == 0)
                return i;
        return kNone;
    }
};

TEST(SubstancePackage, TextBuildsAPackageThatReadsBackByteForByte)
{
    const std::vector<uint8_t> bytes = BrickPackage();
    Package package;
    std::string error;
    ASSERT_TRUE(ParsePackage(bytes.data(), bytes.size(), package, error)) << error;
    ASSERT_EQ(package.graphs.size(), 1u);
    // The brick text names eight nodes: noise, running, stack, wall, tint, dirt, albedo and
    // normal. Input 1 by position is the pattern, whose second item is the stack.
    EXPECT_EQ(package.graphs[0].nodes.size(), 8u);
    ASSERT_EQ(package.graphs[0].inputs[1].items.size(), 2u);
    EXPECT_EQ(package.graphs[0].inputs[1].items[1].label, "stack");
    EXPECT_EQ(WritePackage(package), bytes);
}

TEST(SubstancePackage, EveryShortenedPackageIsRefused)
{
    const std::vector<uint8_t> bytes = BrickPackage();
    // Tries each proper prefix, from no bytes to all but the last one. Wherever the cut falls, the
    // reader must give a reason and leave no half-read graph behind.
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        Package package;
        std::string error;
        EXPECT_FALSE(ParsePackage(bytes.data(), size, package, error)) << size;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(package.graphs.empty());
    }
}

// Byte offsets in a one-graph package: the header, the graph name "g", then its counts.
TEST(SubstancePackage, HostileRecordsAreRefusedBeforeUse)
{
    // Builds a valid package from text. The damage is done afterwards in memory, because
    // ParseGraphText runs the package checks itself and would refuse it.
    auto make = [](const char* text) {
        Package package;
        std::string error;
        EXPECT_TRUE(ParseGraphText(text, package, error)) << error;
        return package;
    };
    // Writes the damaged package as it stands, expects the reader to refuse it and hands back the
    // reason for comparison.
    auto refused = [](const Package& package) {
        const std::vector<uint8_t> bytes = WritePackage(package);
        Package read;
        std::string error;
        EXPECT_FALSE(ParsePackage(bytes.data(), bytes.size(), read, error));
        return error;
    };
    // Node a is position 0 and node b position 1, with one input and one output, so the smallest
    // index out of range is easy to name in the cases below.
    const Package base = make("graph g\ninput 1 c float4\nnode a uniform bind=c\nnode b levels in=a\noutput 5 o b\n");
    // The damage is a plain function pointer, so these lambdas cannot capture anything.
    struct Case
    {
        const char* expected;
        void (*damage)(Package&);
    };
    // Each case breaks one rule. A source of 1 is a later node for node 0 and the node itself for
    // node 1. A float4 bound at parameter 6 would need 6 to 9, past the eight there are.
    // 0x7F800000 is the bit pattern of infinity. The copied graph gets output uid 6, since
    // otherwise its output uid would clash as well as its input uid.
    const Case cases[] = {
        {"which is not an earlier node", [](Package& p) { p.graphs[0].nodes[0].sources[0] = 1; }},
        {"which is not an earlier node", [](Package& p) { p.graphs[0].nodes[1].sources[1] = 1; }},
        {"node kind 99 is unknown", [](Package& p) { p.graphs[0].nodes[1].kind = 99; }},
        {"binds input 3 out of range", [](Package& p) { p.graphs[0].nodes[0].boundInput = 3; }},
        {"does not fit its parameters", [](Package& p) { p.graphs[0].nodes[0].boundParameter = 6; }},
        {"reads a node out of range", [](Package& p) { p.graphs[0].outputs[0].node = 2; }},
        {"output format 3 is unknown", [](Package& p) { p.graphs[0].outputs[0].format = 3; }},
        {"input type 6 is unknown", [](Package& p) { p.graphs[0].inputs[0].type = 6; }},
        {"not finite", [](Package& p) { p.graphs[0].nodes[1].parameters[2] = __builtin_nanf(""); }},
        {"not finite", [](Package& p) { p.graphs[0].inputs[0].defaults[0] = 0x7F800000u; }},
        {"output uid 5 is used twice", [](Package& p) { p.graphs[0].outputs.push_back(p.graphs[0].outputs[0]); }},
        {"input uid 1 is used twice", [](Package& p) { p.graphs.push_back(p.graphs[0]); p.graphs[1].outputs[0].uid = 6; }},
        {"not of its graph", [](Package& p) { p.graphs[0].outputs[0].shuffleFlags = 1; p.graphs[0].outputs[0].shuffle[0].sourceUid = 9; }},
        {"a shuffle channel is above 3", [](Package& p) { p.graphs[0].outputs[0].shuffle[2].channel = 4; }},
        {"more than 16 mipmap levels", [](Package& p) { p.graphs[0].outputs[0].mipmaps = 17; }},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case keeps one damage from hiding the next.
        Package damaged = base;
        c.damage(damaged);
        EXPECT_NE(refused(damaged).find(c.expected), std::string::npos) << c.expected << " / " << refused(damaged);
    }
    // Counts and lengths far past what the bytes hold, and damaged headers.
    std::vector<uint8_t> bytes = WritePackage(base);
    struct Patch
    {
        size_t offset;
        uint32_t value;
        const char* expected;
    };
    // The header takes 12 bytes, the name's length sits at 12 and its one letter at 16, which puts
    // the input count at 17. Some values pass a fixed limit, such as 65 graphs or 257 inputs.
    // Others keep within it but ask for more than the bytes hold: 2 graphs, or 200 inputs.
    const Patch patches[] = {
        {0, 0x42535859u, "magic"},          {4, 2, "version 2 is unknown"},
        {8, 65, "graph count 65 is above 64"}, {8, 2, "cut short"},
        {12, 0xFFFFFFF0u, "text byte count"}, {17, 257, "input count 257 is above 256"},
        {17, 200, "the inputs run past the end"}, {25, 300, "input type 300 is unknown"},
        {29, 300, "text byte count 300 is above 256"},
    };
    for (const Patch& patch : patches)
    {
        std::vector<uint8_t> copy = bytes;
        // Writes the value lowest byte first, as the format stores it: 257 becomes 1, 1, 0, 0.
        for (int i = 0; i < 4; ++i)
            copy[patch.offset + i] = static_cast<uint8_t>(patch.value >> (8 * i));
        Package read;
        std::string error;
        EXPECT_FALSE(ParsePackage(copy.data(), copy.size(), read, error));
        EXPECT_NE(error.find(patch.expected), std::string::npos) << patch.expected << " / " << error;
    }
    // The patches went into copies, so these bytes are still valid and the added one is the only
    // thing wrong.
    bytes.push_back(0);
    Package read;
    std::string error;
    EXPECT_FALSE(ParsePackage(bytes.data(), bytes.size(), read, error));
    EXPECT_EQ(error, "bytes follow the last graph");
}

TEST(SubstanceText, ErrorsNameTheLine)
{
    // The last text has no bad line: a float4 bound at parameter 5 needs 5 to 8, which only the
    // check of the finished package notices, so its message has no line number.
    const std::pair<const char*, const char*> cases[] = {
        {"input 1 c float", "line 1: a statement comes before the first graph"},
        {"graph g\ninput x c float", "line 2: an input takes a uid, an identifier and a known type"},
        {"graph g\ninput 1 c colour", "line 2: an input takes a uid, an identifier and a known type"},
        {"graph g\nnode a uniform\nnode a uniform", "line 3: a node takes a new name and a known kind"},
        {"graph g\nnode a blend in=b", "line 2: the node setting \"in=b\" is not understood"},
        {"graph g\nnode a uniform bind=none", "line 2: the node setting \"bind=none\" is not understood"},
        {"graph g\noutput 1 o a", "line 2: an output takes a uid, an identifier and a node above it"},
        {"graph g\nwire a b", "line 2: \"wire\" is not a statement"},
        {"graph g\ninput 1 c float4\nnode a uniform bind=c:5", "does not fit its parameters"},
    };
    for (const auto& [text, expected] : cases)
    {
        Package package;
        std::string error;
        EXPECT_FALSE(ParseGraphText(text, package, error)) << text;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

TEST(SubstanceEngine, ComputesTheSelectedOutputsAndCountsThem)
{
    const Linked linked = Link({BrickPackage()}, {10, 11});
    Engine engine(linked);
    // The counter takes no handle and other tests move it too, so only the difference is compared.
    const uint64_t before = substanceComputeCount();
    ASSERT_EQ(engine.Compute({10, 11}), 0u);
    EXPECT_EQ(substanceComputeCount() - before, 2u);
    ASSERT_EQ(engine.recorder.outputs[10].size(), 16u * 16u * 4u);
    EXPECT_EQ(engine.recorder.live, 0u);
    const std::vector<uint8_t> albedo = engine.recorder.outputs[10];
    // Mortar (texel 0, 0 lies in the mortar line) is black, a brick carries the tint and noise.
    EXPECT_EQ(albedo[0], 0);
    // Byte offset of texel (6, 6): (6 * 16 + 6) * 4 = 408. The tint there has red 0.7 and blue
    // 0.2, so byte 0 must exceed byte 2. The blue tint set below turns that order round.
    const size_t brick = (6 * 16 + 6) * 4;
    EXPECT_GT(albedo[brick], albedo[brick + 2]);
    // The normal of the flat brick face points up (0.5, 0.5, 1 packed).
    const std::vector<uint8_t>& normal = engine.recorder.outputs[11];
    EXPECT_EQ(normal[brick + 0], 128);
    EXPECT_EQ(normal[brick + 1], 128);
    EXPECT_EQ(normal[brick + 2], 255);

    // A new colour and the other pattern change the pixels; the same inputs give the same pixels.
    const float blue[4] = {0.1f, 0.2f, 0.9f, 1.0f};
    const int32_t stack = 1;
    ASSERT_EQ(substanceHandleSetInput(engine.handle, 0, engine.IndexOf("color"), kInputFloat4, blue), 0u);
    ASSERT_EQ(engine.Compute({10}), 0u);
    EXPECT_LT(engine.recorder.outputs[10][brick], engine.recorder.outputs[10][brick + 2]);
    // A copy and not a reference, because the next computation overwrites the recorder's entry.
    const std::vector<uint8_t> running = engine.recorder.outputs[10];
    ASSERT_EQ(substanceHandleSetInput(engine.handle, 0, engine.IndexOf("pattern"), kInputInteger, &stack), 0u);
    ASSERT_EQ(engine.Compute({10}), 0u);
    EXPECT_NE(engine.recorder.outputs[10], running);
    // Going back to pattern 0 must restore the pixels exactly, which shows that the stack run left
    // nothing behind.
    const int32_t zero = 0;
    ASSERT_EQ(substanceHandleSetInput(engine.handle, 0, engine.IndexOf("pattern"), kInputInteger, &zero), 0u);
    ASSERT_EQ(engine.Compute({10}), 0u);
    EXPECT_EQ(engine.recorder.outputs[10], running);
}

TEST(SubstanceEngine, AHandleKeepsNoStateOfOneComputationInTheNext)
{
    // The handle reuses its node images: sizes going down and up again, under a budget that lets
    // them go and without one, give what a fresh handle gives.
    const Linked linked = Link({BrickPackage()}, {10, 11});
    // Sets both sides to 2^sizeLog2 and returns copies of the albedo and the normal, so a later
    // run on the same engine cannot change them.
    auto computeAt = [](Engine& engine, int32_t sizeLog2) {
        const int32_t size[2] = {sizeLog2, sizeLog2};
        EXPECT_EQ(substanceHandleSetInput(engine.handle, 0, engine.IndexOf("$outputsize"), kInputInteger2, size), 0u);
        EXPECT_EQ(engine.Compute({10, 11}), 0u);
        return std::make_pair(engine.recorder.outputs[10], engine.recorder.outputs[11]);
    };
    // The references come from two handles that each compute once: 32 texels a side for 5, and 8
    // for 3.
    Engine fresh5(linked), fresh3(linked);
    const auto at5 = computeAt(fresh5, 5), at3 = computeAt(fresh3, 3);
    // Here 0 means that no budget is set at all, as the switch below is skipped. The other round
    // sets a budget of one byte.
    for (const uint64_t budget : {uint64_t(0), uint64_t(1)})
    {
        Engine engine(linked);
        uint8_t record[kSubstanceHardwareRecordSize] = {};
        std::memcpy(record + kSubstanceHardwareBudgetOffset, &budget, 8);
        if (budget != 0)
        {
            ASSERT_EQ(substanceHandleSwitchHard(engine.handle, 0, record, nullptr, 0), 0u);
        }
        EXPECT_EQ(computeAt(engine, 5), at5) << budget;
        EXPECT_EQ(computeAt(engine, 3), at3) << budget;
        // The second run at 5 follows a smaller one, so an image left at the size for 3, or stale
        // texels in it, would show up here.
        EXPECT_EQ(computeAt(engine, 5), at5) << budget;
        EXPECT_EQ(engine.recorder.live, 0u);
    }
}

TEST(SubstanceEngine, AnImageInputFeedsItsImageNode)
{
    Package package;
    std::string error;
    // The input and the node may both be called picture, because bind= looks among the inputs and
    // in= among the nodes. The size 2,2 gives 4 x 4 texels.
    ASSERT_TRUE(ParseGraphText("graph decal\ninput 1 picture image\ninput 3 $outputsize int2 default=2,2\n"
                               "node picture image bind=picture\nnode dark levels in=picture p=0,1,0,0.5\n"
                               "output 10 decal picture\noutput 11 dark dark\n",
                               package, error))
        << error;
    const Linked linked = Link({WritePackage(package)}, {10, 11});
    Engine engine(linked);
    ASSERT_EQ(engine.Compute({10}), 0u);
    EXPECT_EQ(engine.recorder.outputs[10], std::vector<uint8_t>(4 * 4 * 4, 0)) << "no image: transparent black";

    // A 2 x 2 image scaled to 4 x 4 by the nearest texel; the engine keeps its own copy.
    std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    const SubstanceImageInput image{2, 2, pixels.data()};
    const uint32_t index = engine.IndexOf("picture");
    ASSERT_EQ(substanceHandleSetInput(engine.handle, 0, index, kInputImage, &image), 0u);
    // Overwrites the caller's pixels before the computation; had the engine kept only the pointer,
    // the texels below would read 7.
    pixels.assign(pixels.size(), 7);
    ASSERT_EQ(engine.Compute({10, 11}), 0u);
    const std::vector<uint8_t>& decal = engine.recorder.outputs[10];
    ASSERT_EQ(decal.size(), 64u);
    // Four bytes at (y * 4 + x) * 4; the 4 in the row step is the output's width, so this fits
    // only the 4 x 4 results here.
    auto texel = [&](const std::vector<uint8_t>& rgba, int x, int y) {
        return std::vector<uint8_t>(rgba.begin() + (y * 4 + x) * 4, rgba.begin() + (y * 4 + x) * 4 + 4);
    };
    EXPECT_EQ(texel(decal, 1, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(texel(decal, 2, 0), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(texel(decal, 0, 3), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(texel(decal, 3, 2), (std::vector<uint8_t>{255, 255, 255, 128}));
    EXPECT_EQ(texel(engine.recorder.outputs[11], 3, 3)[0], 128) << "other nodes read the image node";

    // The first is one texel too wide and claims far more than the 16 bytes behind it, so it must
    // be refused before any pixel is read. The second has a size but no pixels.
    const SubstanceImageInput huge{kSubstanceMaxImageSide + 1, 1, pixels.data()}, none{2, 2, nullptr};
    EXPECT_EQ(substanceHandleSetInput(engine.handle, 0, index, kInputImage, &huge), kSubstanceInvalidArgument);
    EXPECT_EQ(substanceHandleSetInput(engine.handle, 0, index, kInputImage, &none), kSubstanceInvalidArgument);
    EXPECT_EQ(substanceHandleSetInput(engine.handle, 0, index, kInputFloat, &image), kSubstanceTypeMismatch);
    // Zero by zero with no pixels is the accepted way to remove an image, unlike the 2 x 2 one
    // without pixels above. The output then returns to transparent black.
    const SubstanceImageInput cleared{0, 0, nullptr};
    ASSERT_EQ(substanceHandleSetInput(engine.handle, 0, index, kInputImage, &cleared), 0u);
    ASSERT_EQ(engine.Compute({10}), 0u);
    EXPECT_EQ(engine.recorder.outputs[10], std::vector<uint8_t>(64, 0));

    // An image node must bind an image input, and only an image node binds one.
    for (const char* text : {"graph g\ninput 1 c float4\nnode a image bind=c\noutput 10 o a\n",
                             "graph g\nnode a image\noutput 10 o a\n",
                             "graph g\ninput 1 p image\nnode a uniform bind=p\noutput 10 o a\n"})
    {
        Package bad;
        std::string reason;
        const bool parsed = ParseGraphText(text, bad, reason);
        Package reread;
        // Passes if either step refuses the text. WritePackage is called twice, once for the
        // pointer and once for the size, which agree because the package is the same; both
        // temporaries last until the call ends.
        EXPECT_FALSE(parsed && ParsePackage(WritePackage(bad).data(), WritePackage(bad).size(), reread, reason)) << text;
    }
}

TEST(SubstanceEngine, RefusesMismatchesSizesBudgetsAndUnknownUids)
{
    const Linked linked = Link({BrickPackage()}, {10, 11});
    Engine engine(linked);
    const float value[4] = {};
    EXPECT_EQ(substanceHandleSetInput(engine.handle, 0, engine.IndexOf("color"), kInputFloat3, value), kSubstanceTypeMismatch);
    EXPECT_EQ(substanceHandleSetInput(engine.handle, 0, 99, kInputFloat4, value), kSubstanceIndexOutOfRange);
    SubstanceInputDesc desc{};
    // The brick graph has four inputs, so 4 is the first index out of range.
    EXPECT_EQ(substanceHandleGetInputDesc(engine.handle, 4, &desc), kSubstanceIndexOutOfRange);
    EXPECT_EQ(engine.Compute({12}), kSubstanceUnknownUid);

    // 2^13 = 8192 texels a side is refused as a size. The 2^12 = 4096 tried next is an allowed
    // side, so it gets as far as the memory limit and fails with a different code.
    const int32_t huge[2] = {13, 13};
    ASSERT_EQ(substanceHandleSetInput(engine.handle, 0, engine.IndexOf("$outputsize"), kInputInteger2, huge), 0u);
    EXPECT_EQ(engine.Compute({10}), kSubstanceBadSize);

    // A graph whose node images would pass the scratch limit is refused before allocating.
    const int32_t large[2] = {12, 12};
    ASSERT_EQ(substanceHandleSetInput(engine.handle, 0, engine.IndexOf("$outputsize"), kInputInteger2, large), 0u);
    EXPECT_EQ(engine.Compute({10}), kSubstanceOutOfMemory);

    // The budget bounds kept intermediate results: even a 1-byte budget computes.
    const int32_t size[2] = {6, 6};
    ASSERT_EQ(substanceHandleSetInput(engine.handle, 0, engine.IndexOf("$outputsize"), kInputInteger2, size), 0u);
    uint8_t record[kSubstanceHardwareRecordSize] = {};
    std::memset(record + 4, 9, 32);
    const uint64_t budget = 1;
    std::memcpy(record + kSubstanceHardwareBudgetOffset, &budget, 8);
    ASSERT_EQ(substanceHandleSwitchHard(engine.handle, 0, record, nullptr, 0), 0u);
    ASSERT_EQ(engine.Compute({10}), 0u);
    // Changes one of the 32 bytes set above, and the switch refuses the record. The handle must
    // still compute afterwards.
    record[5] = 7;
    EXPECT_EQ(substanceHandleSwitchHard(engine.handle, 0, record, nullptr, 0), kSubstanceInvalidArgument);
    // A failing allocator ends the computation with an error, and the same handle works again once
    // memory is back. The width of 64 is 2^6 from the size set above.
    engine.recorder.refuse = true;
    EXPECT_EQ(engine.Compute({10}), kSubstanceOutOfMemory);
    engine.recorder.refuse = false;
    ASSERT_EQ(engine.Compute({10}), 0u);
    EXPECT_EQ(engine.recorder.textures[10].width, 64u);

    // Pending work dropped by a flush computes nothing.
    const uint32_t uid = 10;
    const uint64_t before = substanceComputeCount();
    // Pushed by hand, since Compute would start the work at once. Starting with nothing pending is
    // no error.
    ASSERT_EQ(substanceHandlePushOutputs(engine.handle, kSubstanceOutputsByUid, &uid, 1, nullptr), 0u);
    ASSERT_EQ(substanceHandleFlush(engine.handle), 0u);
    ASSERT_EQ(substanceHandleStart(engine.handle, 0), 0u);
    EXPECT_EQ(substanceComputeCount(), before);

    // A package is not a linked block, and a block must be aligned.
    const std::vector<uint8_t> package = BrickPackage();
    // The package is copied into aligned storage so that only its contents can be the reason for
    // the refusal. The second call does the opposite: good contents, but an address 4 bytes off
    // the 8-byte boundary.
    std::vector<uint64_t> aligned((package.size() + 7) / 8);
    std::memcpy(aligned.data(), package.data(), package.size());
    SubstanceHandle* other = nullptr;
    EXPECT_EQ(substanceHandleInit(&other, engine.context, aligned.data(), package.size(), nullptr), kSubstanceInvalidData);
    EXPECT_EQ(substanceHandleInit(&other, engine.context, reinterpret_cast<const uint8_t*>(linked.block.data()) + 4,
                                  linked.size - 4, nullptr), kSubstanceInvalidArgument);
}

TEST(SubstanceLinker, TwoCopiesOfAPackageAreRenumberedThroughTheCallback)
{
    // Earlier tests link too, and the list is static, so it is emptied before this link.
    Recorder::collisions.clear();
    const std::vector<uint8_t> package = BrickPackage();
    const Linked linked = Link({package, package}, {10, 11, 12, 13});
    // Inputs 1-4 of the second copy become 5-8; outputs 10 and 11 become 12 and 13.
    const std::vector<std::array<uint32_t, 3>> expected = {{1, 1, 5}, {1, 2, 6}, {1, 3, 7}, {1, 4, 8}, {0, 10, 12}, {0, 11, 13}};
    EXPECT_EQ(Recorder::collisions, expected);
    Engine engine(linked);
    ASSERT_EQ(engine.Compute({10, 12}), 0u);
    EXPECT_EQ(engine.recorder.outputs[10], engine.recorder.outputs[12]);
    // Each copy's inputs are its own.
    const float green[4] = {0, 1, 0, 1};
    // Searched by uid, because both copies have an input called color and IndexOf would return the
    // first. Uid 5 is the second copy's input 1.
    uint32_t second = kNone;
    SubstanceInputDesc desc{};
    for (uint32_t i = 0; substanceHandleGetInputDesc(engine.handle, i, &desc) == 0; ++i)
        if (desc.uid == 5)
            second = i;
    ASSERT_NE(second, kNone);
    ASSERT_EQ(substanceHandleSetInput(engine.handle, 0, second, kInputFloat4, green), 0u);
    ASSERT_EQ(engine.Compute({10, 12}), 0u);
    EXPECT_NE(engine.recorder.outputs[10], engine.recorder.outputs[12]);
}

TEST(SubstanceLinker, ReformattedOutputsShuffleAndConstantInputsLeaveTheDescriptors)
{
    // Drives the linker directly, as the output formats and the constant have to be set between
    // the push and the link, where Link offers no place for them.
    SubstanceLinkerContext* context = nullptr;
    ASSERT_EQ(substanceLinkerContextInit(&context, kSubstanceLinkerVersion, 27), 0u);
    // The refused call gets the address of the live context, which the next lines go on using, so
    // it must leave that pointer alone.
    EXPECT_EQ(substanceLinkerContextInit(&context, 0x10002, 27), kSubstanceInvalidArgument);
    SubstanceLinkerHandle* linker = nullptr;
    ASSERT_EQ(substanceLinkerHandleInit(&linker, context), 0u);
    const std::vector<uint8_t> package = BrickPackage();
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), 0u);
    // A package cut to 20 bytes is refused, and the one pushed before it must remain usable.
    EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), 20), kSubstanceInvalidData);
    // The new output: red from the normal's green, the rest from the albedo, alpha levelled to 0.5-0.5.
    uint32_t words[17] = {11, 1, 0, BitsFromFloat(1.0f), 10, 1, 0, BitsFromFloat(1.0f),
                          10, 2, 0, BitsFromFloat(1.0f), 10, 3, BitsFromFloat(0.5f), BitsFromFloat(0.5f), 1};
    uint32_t shuffled = 0, dxt = 0;
    ASSERT_EQ(substanceLinkerHandleSetOutputFormat(linker, &shuffled, kFormatRGBA8, 10, 1, 2, words), 0u);
    ASSERT_EQ(substanceLinkerHandleSetOutputFormat(linker, &dxt, kFormatDXT5, 10, 0, 2, nullptr), 0u);
    EXPECT_EQ(shuffled, 12u);
    EXPECT_EQ(dxt, 13u);
    // Fixes the pattern at 1, the stack. The input then disappears from the linked block, which is
    // why IndexOf gives kNone further down.
    const int32_t constant[4] = {1, 0, 0, 0};
    ASSERT_EQ(substanceLinkerHandleSetConstantInput(linker, 2, constant), 0u);
    EXPECT_EQ(substanceLinkerHandleSetConstantInput(linker, 77, constant), kSubstanceUnknownUid);
    EXPECT_EQ(substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectSelect, 77), kSubstanceUnknownUid);
    const void* data = nullptr;
    size_t size = 0;
    // No output was selected beforehand, and yet all four, the two new ones included, can be
    // computed from the block.
    ASSERT_EQ(substanceLinkerHandleLink(linker, &data, &size), 0u);
    Linked linked;
    linked.size = size;
    linked.block.resize((size + 7) / 8);
    std::memcpy(linked.block.data(), data, size);
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);

    Engine engine(linked);
    EXPECT_EQ(engine.IndexOf("pattern"), kNone);
    ASSERT_EQ(engine.Compute({10, 11, 12, 13}), 0u);
    const auto& albedo = engine.recorder.outputs[10];
    const auto& normal = engine.recorder.outputs[11];
    const auto& mixed = engine.recorder.outputs[12];
    for (size_t i = 0; i < albedo.size(); i += 4)
    {
        ASSERT_EQ(mixed[i], normal[i + 1]);
        ASSERT_EQ(mixed[i + 1], albedo[i + 1]);
        // Both alpha bounds are 0.5, so any source alpha comes out as 0.5 * 255 = 127.5, rounded
        // to 128.
        ASSERT_EQ(mixed[i + 3], 128);
    }
    // The DXT5 output carries its whole chain: 16, 8, 4, 2 and 1 texels a side, a block each at least.
    EXPECT_EQ(engine.recorder.textures[13].mipmapCount, 5u);
    // A block covers 4 x 4 texels in 16 bytes, so 16 texels a side need 16 blocks and 8 need 4,
    // while 4, 2 and 1 need one each: 23 * 16 = 368 bytes.
    EXPECT_EQ(engine.recorder.outputs[13].size(), (16u + 4u + 1u + 1u + 1u) * 16u);
}

TEST(SubstanceBlockEncoder, SizesFollowTheBlockLayouts)
{
    // Sides round up to whole 4-texel blocks: 10 x 6 is 3 by 2 blocks, of 8 bytes without the
    // alpha flag and 16 with it.
    EXPECT_EQ(DXTImageBytes(10, 6, false), 3u * 2u * 8u);
    EXPECT_EQ(DXTImageBytes(10, 6, true), 3u * 2u * 16u);
    EXPECT_EQ(ETCImageBytes(4, 4, true), 16u);
    // Even 4 x 4 takes the smallest PVRTC size of 2 x 2 blocks, or 32 bytes. A width of 12 is no
    // power of two, and the 0 reports that the format cannot hold it.
    EXPECT_EQ(PVRTC4ImageBytes(4, 4), 2u * 2u * 8u);
    EXPECT_EQ(PVRTC4ImageBytes(12, 4), 0u);
    // A uniform block in DXT1: both endpoints the colour's 5:6:5 form, every index 0.
    std::vector<uint8_t> rgba(16 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = 255, rgba[i + 1] = 0, rgba[i + 2] = 0, rgba[i + 3] = 255;
    uint8_t block[8];
    EncodeDXTImage(rgba.data(), 4, 4, false, block);
    // The first endpoint is stored low byte first. Full red in 5:6:5 is 31 << 11 = 0xF800, with
    // green and blue zero.
    EXPECT_EQ(block[0] | (block[1] << 8), 0xF800);
}
}  // namespace
