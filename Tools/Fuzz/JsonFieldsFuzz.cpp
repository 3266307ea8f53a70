// Fuzz target of JSON into script fields (JsonUtility.FromJson and FromJsonOverwrite): any text is
// read into a new object of a script class whose fields are of every kind the field handlers
// know (numbers of each width, booleans, characters, strings, enums, the engine's vectors, colours,
// bounds and layer masks, curves, nested structs and classes down past the depth limit, arrays and
// lists of each), read again over the object it made, and the result written back as JSON, compact
// and indented. The seeds are such objects written by the project's own JSON writer.
#include <cstdint>
#include <string>
#include <vector>

#include "Bindings/BindingsCalls.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/ScriptSerialization/ScriptFieldSerialization.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/VectorClasses.h"
#include "Tools/Fuzz/FuzzMainThread.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace Fuzz
{
CV_NAMESPACE("Fuzz");

// The values leave a gap between 1 and 7, so an underlying value cannot stand in for a position in
// the name table. RegisterFuzzAssembly repeats these names and values by hand, and a change here
// has to be made there too.
enum class Mode : int32_t
{
    Off = 0,
    On = 1,
    Many = 7,
};
CV_ENUM(Mode)

struct Pair
{
    int32_t a = 0;
    float b = 0;
    Mode mode = Mode::Off;
    CV_STRUCT(Pair, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable), CV_SERIALIZED(a, b, mode));
};

// A tree of nodes: deeper than the serializer's depth limit when the text nests it so.
class Node final : public System::Object
{
public:
    cv::Str label;
    double weight = 0;
    Node* next = nullptr;
    cv::Array<Node*>* children = nullptr;
    CV_CLASS(Node, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(label, weight, next, children));
};

// Each field declared here is also named in the CV_SERIALIZED list at the end of the class; a new
// field needs both entries. The pointer fields start null, so a fresh object has no curve, node,
// arrays or lists until the reader or Seeds supplies them.
class Everything final : public System::Object
{
public:
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    bool flag = false;
    char16_t ch = 0;
    float f = 0;
    double d = 0;
    cv::Str text;
    Mode mode = Mode::Off;
    Vector2f v2;
    Vector3f v3;
    Vector4f v4;
    ColorRGBAf color;
    ColorRGBA32 color32;
    AABB bounds;
    VexraEngine::LayerMask mask;
    VexraEngine::AnimationCurve* curve = nullptr;
    Pair pair;
    Node* node = nullptr;
    cv::Array<uint8_t>* bytes = nullptr;
    cv::Array<int64_t>* longs = nullptr;
    cv::Array<float>* floats = nullptr;
    cv::Array<cv::Str>* texts = nullptr;
    cv::Array<Mode>* modes = nullptr;
    cv::Array<Pair>* pairs = nullptr;
    cv::Array<Vector3f>* points = nullptr;
    cv::Array<Node*>* nodes = nullptr;
    System::Collections::Generic::List<int32_t>* list = nullptr;
    System::Collections::Generic::List<Node*>* nodeList = nullptr;
    CV_CLASS(Everything, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(i8, u8, i16, u16, i32, u32, i64, u64, flag, ch, f, d, text, mode, v2, v3, v4, color, color32,
                           bounds, mask, curve, pair, node, bytes, longs, floats, texts, modes, pairs, points, nodes, list,
                           nodeList));
};

// Start passes this function in the module table under Fuzz.dll. The two enum tables run in
// parallel: index 2 pairs "Many" with 7, and the count of 3 must equal the length of both.
void RegisterFuzzAssembly(cv::Image* image)
{
    static const char* const kModeNames[] = {"Off", "On", "Many"};
    static const int64_t kModeValues[] = {0, 1, 7};
    cv::RegisterEnum<Mode>(image, "Mode", "Fuzz", kModeNames, kModeValues, 3);
    cv::RegisterClass<Pair>(image);
    cv::RegisterClass<Node>(image);
    cv::RegisterClass<Everything>(image);
}
}  // namespace Fuzz

namespace
{
// Sets the engine and the scripting runtime up once per process and remembers the outcome. The
// started flag is set before any work, so a failed attempt is not repeated: later calls return
// false, Run then ignores its input and Seeds gives an empty list.
bool Start()
{
    static bool started = false, ready = false;
    if (started)
        return ready;
    started = true;
    StartFuzzMainThread();
    LogCapture quiet;
    // The order matters: the registry is started before it is fetched, the player classes are
    // registered before their types are initialized, and the object model is ready before Produce
    // makes the MonoManager below.
    TypeRegistryStartup();
    RegisterPlayerClasses(*GetTypeRegistry());
    InitializeTypes(*GetTypeRegistry());
    Object::InitializeObjectModel();
    static constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses},
                                                   {"Fuzz.dll", "Fuzz", &Fuzz::RegisterFuzzAssembly}};
    // The modules and internal call installers are handed over before InitializeScriptingRuntime
    // runs. Their tables are static, so they stay valid after this function returns.
    SetScriptingModules(kModules, 2);
    static constexpr InternalCallInstaller kInstallers[] = {&InstallBindingsInternalCalls};
    SetInternalCallInstallers(kInstallers, 1);
    InstallScriptFieldSerialization();
    const char* argv[] = {"json-fields-fuzz"};
    if (!InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, argv))
        return false;
    ShutDownScriptingRuntimeAtExit();
    MonoManager* manager = Object::Produce<MonoManager>();
    // These names repeat the ones in kModules, and they are set before AwakeFromLoad so that the
    // manager has its list when it wakes.
    const char* names[] = {"VexraEngine.dll", "Fuzz.dll"};
    manager->SetAssemblyNames(names, 2);
    manager->AwakeFromLoad(kDidLoadFromDisk);
    ready = true;
    return true;
}

// The whole input is JSON text, with no selector byte in front. Nothing is compared: the written
// texts are dropped and a refused input just returns, so a run looks for crashes in reading and
// writing, not for wrong values.
void Run(const uint8_t* data, size_t size)
{
    if (!Start())
        return;
    LogCapture quiet;
    // The reader unescapes strings in place: a writable, terminated copy for each read.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string copy = text;
    core::string error;
    // The reader gets a pointer without a length, so the end of the text is its terminating zero,
    // and a zero byte within the input ends it early.
    ScriptingObject* object = DeserializeScriptObjectNew(copy.data(), Fuzz::Everything::StaticClass(), error, kNoTransferOptions);
    if (object == nullptr)
        return;
    SerializeScriptObjectToJson(object, false);
    copy = text;
    // This time the target already holds the strings, arrays, lists and nodes of the first read,
    // so the reader meets filled fields instead of null ones.
    DeserializeScriptObjectOverwrite(copy.data(), object, error, kNoTransferOptions);
    SerializeScriptObjectToJson(object, true);
}

// Builds one object with its fields filled in, written compact and indented, and one left at its
// defaults. Start must succeed first, since cv::New and the writer need the runtime.
std::vector<std::string> Seeds()
{
    std::vector<std::string> seeds;
    if (!Start())
        return seeds;
    using Fuzz::Node;
    auto* full = cv::New<Fuzz::Everything>();
    // The numbers sit where a wrong width or sign would show: 200 does not fit a signed byte, and
    // 4000000000 is above the signed 32-bit maximum of 2147483647.
    full->i8 = -100, full->u8 = 200, full->i16 = -30000, full->u16 = 60000, full->i32 = -7, full->u32 = 4000000000u;
    // All 64 bits set is 18446744073709551615, which a double cannot hold exactly.
    full->i64 = -(int64_t{1} << 60), full->u64 = ~uint64_t{0}, full->flag = true, full->ch = u'\u00e9';
    // The string has a newline, quotes and a backslash, which JSON must escape, and a character
    // outside ASCII. The double, -1e300, is far beyond the range of a float.
    full->f = 0.1f, full->d = -1e300, full->text = CV_LIT(u"line\n\"quoted\" \\ \u4e00"), full->mode = Fuzz::Mode::Many;
    full->v2 = Vector2f(1, 2), full->v3 = Vector3f(3, 4, 5), full->v4 = Vector4f(6, 7, 8, 9);
    full->color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1), full->color32 = ColorRGBA32(1, 2, 3, 4);
    full->bounds = AABB(Vector3f(1, 1, 1), Vector3f(2, 3, 4)), full->mask.m_Mask = 0x55;
    full->curve = VexraEngine::AnimationCurve::Create();
    full->pair = Fuzz::Pair{3, 4.5f, Fuzz::Mode::On};
    // This one node is referenced four times: twice from the root's children, once from nodes and
    // once from nodeList.
    Node* leaf = cv::New<Node>();
    leaf->label = CV_LIT(u"leaf");
    Node* chain = cv::New<Node>();
    chain->label = CV_LIT(u"root");
    chain->weight = 2.5;
    Node* link = chain;
    // link stays on the tail of the chain, so nine rounds hang nine nodes below the root, ten in
    // all, with weights 0 to 8 from the top down.
    for (int depth = 0; depth < 9; ++depth)
    {
        link->next = cv::New<Node>();
        link = link->next;
        link->weight = depth;
    }
    chain->children = cv::Array<Node*>::New(2);
    (*chain->children)[0] = leaf;
    (*chain->children)[1] = leaf;
    full->node = chain;
    full->bytes = cv::Array<uint8_t>::New(3);
    (*full->bytes)[1] = 0xFF;
    // 2^53 is the point past which a double no longer holds every whole number; 2^53 + 1 would
    // already be rounded.
    full->longs = cv::Array<int64_t>::New(2);
    (*full->longs)[0] = int64_t{1} << 53;
    // Negative zero compares equal to zero, so only its sign tells whether it was kept.
    full->floats = cv::Array<float>::New(2);
    (*full->floats)[1] = -0.0f;
    full->texts = cv::Array<cv::Str>::New(2);
    (*full->texts)[0] = CV_LIT(u"a");
    full->modes = cv::Array<Fuzz::Mode>::New(2);
    (*full->modes)[1] = Fuzz::Mode::On;
    full->pairs = cv::Array<Fuzz::Pair>::New(2);
    full->points = cv::Array<Vector3f>::New(1);
    full->nodes = cv::Array<Node*>::New(1);
    (*full->nodes)[0] = leaf;
    full->list = cv::New<System::Collections::Generic::List<int32_t>>();
    full->list->Add(1);
    full->list->Add(-2);
    full->nodeList = cv::New<System::Collections::Generic::List<Node*>>();
    full->nodeList->Add(leaf);
    for (const bool pretty : {false, true})
    {
        const core::string json = SerializeScriptObjectToJson(full, pretty);
        seeds.emplace_back(json.c_str(), json.size());
    }
    // An untouched object gives the text of null references and default values, a starting point
    // that the filled object does not offer.
    const core::string empty = SerializeScriptObjectToJson(cv::New<Fuzz::Everything>(), false);
    seeds.emplace_back(empty.c_str(), empty.size());
    return seeds;
}

const FuzzTarget kTarget{"json fields", &Run, &Seeds, 3000};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
