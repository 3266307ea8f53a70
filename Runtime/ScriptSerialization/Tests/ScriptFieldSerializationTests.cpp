/*
 * Drives script field serialization end to end: managed test classes are registered in two test
 * assemblies, their instances go through TransferScriptFields or the JSON entry points, and the
 * resulting bytes, type-tree dumps, JSON texts, remapped ids, field values and log messages are
 * compared with literal expectations. The suite's one-time set-up starts the scripting runtime and
 * builds the handler tables, so it has to finish before a test creates a managed object. The
 * helpers Write, Read and TypeTreeOf pass a null script cache and therefore work from a freshly
 * compiled command list. Native values created for managed owners collect in one shared list,
 * which is freed when the suite ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ScriptingAPI/VectorClasses.h"
#include "Kits/Corvic/Collections.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Serialize/Json/JsonTransfer.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/ScriptSerialization/ScriptFieldHandlers.h"
#include "Runtime/ScriptSerialization/ScriptFieldSerialization.h"
#include "Runtime/Persistence/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/MarkerClasses.h"
#include "Kits/Corvic/Tests/StressFailureReport.h"

// The engine assembly is the scripting interface's (RegisterEngineScriptingClasses) with the
// test classes that script fields name.
namespace VexraEngine
{
// Engine class with no fields of its own. Its wrappers fill the reference fields of AllKinds, and
// its name is what appears in the type tree as PPtr<$Target>.
class Target final : public Object
{
public:
    CV_CLASS(Target, Object);
};
// The serializer knows these by name and writes their members itself: the members are native data.
#define TEST_UNPAREN(...) __VA_ARGS__
// Members arrives wrapped in parentheses so that commas between declarations do not split the
// macro argument; TEST_UNPAREN takes the parentheses off again. The trailing arguments name the
// same members a second time for CV_NATIVE, so both lists have to agree.
#define TEST_STRUCT(Name, Members, ...)                                                                     \
    struct Name                                                                                             \
    {                                                                                                       \
        TEST_UNPAREN Members;                                                                               \
        CV_STRUCT(Name, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable), CV_NATIVE(__VA_ARGS__)); \
    }
// Holds a single 4-byte id. The tests expect it in the type tree as a 4-byte node of type string
// with an int child, and an array of two to take 4 + 2 * 4 bytes.
TEST_STRUCT(PropertyName, (int32_t id = 0), id);

// The managed owners of native values keep a pointer to it first; the tests free them at the end.
std::vector<std::pair<void*, void (*)(void*)> >& NativeValues()
{
    // Pairs each native pointer with the function that deletes it as its real type, so values of
    // different types can share one list. The static is constructed on first use, before the first
    // native value is recorded.
    static std::vector<std::pair<void*, void (*)(void*)> > values;
    return values;
}
// Creates a native value and records it for the end of the suite. The list is its owner: a managed
// object only borrows the pointer and must not free it.
template <class Native>
Native* NewNative()
{
    // VEXRA_NEW and VEXRA_DELETE use the same memory label, and the two have to stay matched. The
    // lambda captures nothing, which is what allows it to convert to the plain function pointer
    // stored in the list.
    Native* native = VEXRA_NEW(Native, MemLabel::Default)();
    NativeValues().push_back({native, [](void* p) { VEXRA_DELETE(static_cast<Native*>(p), MemLabel::Default); }});
    return native;
}
// The engine's own managed AnimationCurve, Gradient and RectOffset, whose native values come from
// their Init and Cleanup internal calls: their bodies live with the bindings, above this area, so
// the tests register stand-ins that hand out a native value the tests free at the end.
void AnimationCurveInitForTests(ScriptingObject* self, ScriptingArrayPtr)
{
    // Inside this namespace AnimationCurve is the managed class and ::AnimationCurve the native
    // one; the same split applies to Gradient and GUIStyle. The array argument is ignored, so the
    // curve is simply a default-constructed native value.
    static_cast<AnimationCurve*>(self)->m_Ptr = NewNative<::AnimationCurve>();
}
// Only clears the pointer. Deleting the curve here as well would free it twice, because
// NativeValues still holds it until the suite is torn down.
void AnimationCurveCleanupForTests(ScriptingObject* self) { static_cast<AnimationCurve*>(self)->m_Ptr = nullptr; }
::AnimationCurve* NativeCurve(AnimationCurve* curve) { return static_cast<::AnimationCurve*>(curve->m_Ptr); }
// Shared by Gradient and RectOffset, whose Init takes no argument besides the object. The curve
// needs its own function because of its extra array parameter.
template <class Owner, class Native>
void InitOwnerForTests(ScriptingObject* self)
{
    static_cast<Owner*>(self)->m_Ptr = NewNative<Native>();
}
// Drops the pointer without freeing the native value, for the same reason as the curve's clean-up.
template <class Owner>
void CleanupOwnerForTests(ScriptingObject* self)
{
    static_cast<Owner*>(self)->m_Ptr = nullptr;
}
::Gradient* NativeGradient(Gradient* gradient) { return static_cast<::Gradient*>(gradient->m_Ptr); }
RectOffsetData* NativeOffset(RectOffset* offset) { return static_cast<RectOffsetData*>(offset->m_Ptr); }

// A style class of this test's own (under another name than the engine's): its record comes from
// the test, and it counts the calls after a style was read.
class GUIStyleForTests final : public System::Object
{
public:
    ::GUIStyle* m_Ptr = nullptr;
    // Raised by the callback alone. A test that finds 1 knows the style was reported as read
    // exactly once.
    int32_t afterDeserialize = 0;
    // Registered under the name .ctor, so an instance the runtime constructs already has a native
    // style to read into or write from.
    void Construct() { m_Ptr = NewNative<::GUIStyle>(); }
    void InternalOnAfterDeserialize() { ++afterDeserialize; }
    CV_CLASS(GUIStyleForTests, System::Object, CV_NATIVE(m_Ptr, afterDeserialize), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(InternalOnAfterDeserialize));
};

// Supplies GUIStyleForTests as the style class, so fields of that type are handled as styles
// rather than as ordinary nested classes. The console methods do nothing and report the console as
// hidden.
struct TestIMGUI final : IIMGUI
{
    cv::Class* GetGUIStyleClass() override { return GUIStyleForTests::StaticClass(); }
    void ClearDevConsole() override {}
    bool IsDevConsoleVisible() override { return false; }
    void SetDevConsoleVisible(bool) override {}
};

// Registration callback of the engine test assembly, named in kModules. A class that a script
// field mentions has to be registered here or in the game assembly.
void RegisterEngineAssembly(cv::Image* image)
{
    cv::RegisterClass<GUIStyleForTests>(image);
    RegisterEngineScriptingClasses(image);
    cv::RegisterClass<Target>(image);
    cv::RegisterClass<PropertyName>(image);
    // Internal calls are bound by the text "Namespace.Class::Method", so a spelling change here or
    // in the managed class breaks the link without a compile error. The bindings have to exist
    // before the first curve, gradient or offset is constructed, since that is where the native
    // value comes from.
    cv::AddInternalCall("VexraEngine.AnimationCurve::Init",
                        reinterpret_cast<cv::InternalFunction>(&AnimationCurveInitForTests));
    cv::AddInternalCall("VexraEngine.AnimationCurve::Cleanup",
                        reinterpret_cast<cv::InternalFunction>(&AnimationCurveCleanupForTests));
    cv::AddInternalCall("VexraEngine.Gradient::Init",
                        reinterpret_cast<cv::InternalFunction>(&InitOwnerForTests<Gradient, ::Gradient>));
    cv::AddInternalCall("VexraEngine.Gradient::Cleanup", reinterpret_cast<cv::InternalFunction>(&CleanupOwnerForTests<Gradient>));
    cv::AddInternalCall("VexraEngine.RectOffset::Init",
                        reinterpret_cast<cv::InternalFunction>(&InitOwnerForTests<RectOffset, RectOffsetData>));
    cv::AddInternalCall("VexraEngine.RectOffset::Cleanup",
                        reinterpret_cast<cv::InternalFunction>(&CleanupOwnerForTests<RectOffset>));
}
}  // namespace VexraEngine

namespace Game
{
CV_NAMESPACE("Game");
using namespace VexraEngine;

// Nested value type of fixed size: 4 + 4 = 8 bytes, which is the size the type tree shows for it.
// It is embedded in its holder, so unlike Leaf a field of this type cannot be null.
struct Inner
{
    int32_t a = 0;
    float b = 0;
    CV_STRUCT(Inner, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable), CV_SERIALIZED(a, b));
};

// Nested reference type, the counterpart of Inner. Its string gives it a variable size (-1 in the
// type tree), and a null field of this type ends up holding a new instance after reading or
// building a type tree.
class Leaf final : public System::Object
{
public:
    cv::Str label;
    int32_t n = 0;
    CV_CLASS(Leaf, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(label, n));
};

// Carries the field kinds under test in one class. The order of names in CV_SERIALIZED is the
// order in the stream, the type tree and the JSON text, so inserting a field near the front also
// changes the literal expectations that begin with i, flag, f and s.
class AllKinds final : public MonoBehaviour
{
public:
    int32_t i = 0;
    bool flag = false;
    float f = 0;
    cv::Str s;
    Vector3f v3;
    Vector2f v2;
    Quaternionf q;
    ColorRGBAf color;
    AABB bounds;
    uint8_t byte = 0;
    int16_t i16 = 0;
    int64_t i64 = 0;
    char16_t ch = 0;
    Vector4f v4;
    Rectf rect;
    Matrix4x4f matrix;
    ColorRGBA32 c32;
    LayerMask mask;
    PropertyName prop;
    VexraEngine::AnimationCurve* curve = nullptr;
    VexraEngine::Gradient* gradient = nullptr;
    RectOffset* offset = nullptr;
    int8_t sb = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    double d = 0;
    Inner inner;
    Leaf* leaf = nullptr;
    cv::Array<uint8_t>* bytes = nullptr;
    cv::Array<cv::Str>* names = nullptr;
    cv::Array<Inner>* inners = nullptr;
    cv::Array<Leaf*>* leaves = nullptr;
    System::Collections::Generic::List<int32_t>* list = nullptr;
    Target* target = nullptr;
    cv::Array<Target*>* targets = nullptr;
    // Left null by MakeFilled. The JSON number-array test is the one that fills it.
    cv::Array<uint16_t>* u16s = nullptr;
    // This field and the two after it cover the selection rules: a private field is left out, a
    // private field with the SerializeField attribute is included, and a field marked as
    // non-serialized is left out.
    int32_t hidden = 0;
    int32_t kept = 0;
    int32_t skipped = 0;
    // MemberAttribute applies to the member declared just before it, which is kept and not hidden.
    // Reordering these entries would move the attribute to another field.
    CV_CLASS(AllKinds, MonoBehaviour,
             CV_SERIALIZED(i, flag, f, s, v3, v2, q, color, bounds, byte, i16, i64, ch, v4, rect, matrix, c32, mask, prop,
                           curve, gradient, offset, sb, u16, u32, u64, d, inner, leaf, bytes, names, inners, leaves, list,
                           target, targets, u16s),
             CV_PRIVATE(hidden), CV_PRIVATE(kept), cvb.MemberAttribute(SerializeField::StaticClass()),
             CV_NONSERIALIZED(skipped));
};

// Arrays with elements of 1, 2 and 4 bytes. The first two can end off a 4-byte boundary and show
// the padding written after an array.
class Small final : public MonoBehaviour
{
public:
    cv::Array<uint8_t>* bytes = nullptr;
    cv::Array<char16_t>* chars = nullptr;
    cv::Array<PropertyName>* props = nullptr;
    CV_CLASS(Small, MonoBehaviour, CV_SERIALIZED(bytes, chars, props));
};

// Small mix of widths for the big-endian and the checked reader. The hand-written byte stream in
// the big-endian test follows this field order, so the two must change together.
class Swapped final : public MonoBehaviour
{
public:
    int32_t i = 0;
    float f = 0;
    int16_t h = 0;
    ColorRGBA32 c32;
    cv::Str s;
    cv::Array<int32_t>* values = nullptr;
    CV_CLASS(Swapped, MonoBehaviour, CV_SERIALIZED(i, f, h, c32, s, values));
};

// Records when the serialization callbacks run. The counters are not serialized, so the values
// found in a copy come from its own callbacks and not from the source object.
class Counting final : public MonoBehaviour, public ISerializationCallbackReceiver
{
public:
    int32_t value = 0;
    int32_t before = 0;
    int32_t after = 0;
    // The value the callback saw when it ran. It starts at -1, so it tells apart a callback that
    // never ran, one that ran before the fields were filled (0), and one that ran afterwards.
    int32_t valueAtAfter = -1;
    void OnBeforeSerialize() override { ++before; }
    void OnAfterDeserialize() override
    {
        ++after;
        valueAtAfter = value;
    }
    // The receiver interface is a second base class, so a pointer to it need not equal the address
    // of the object. This leads from the interface back to the managed object.
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(Counting, MonoBehaviour, CV_SERIALIZED(value), CV_NONSERIALIZED(before, after, valueAtAfter),
             CV_INTERFACES(ISerializationCallbackReceiver), CV_METHODS(OnBeforeSerialize, OnAfterDeserialize));
};

// A chain of ten nested classes: the eighth level is past the depth limit.
template <int N>
class Level final : public System::Object
{
public:
    // Registered names by level, covering N from 0 to 9. These are the names that the depth
    // warning prints, for example Game::Level7.next.
    static constexpr const char* kNames[] = {"Level0", "Level1", "Level2", "Level3", "Level4",
                                             "Level5", "Level6", "Level7", "Level8", "Level9"};
    // Each level refers to the next one, so using Level<0> brings in the whole chain up to the
    // specialization below.
    Level<N + 1>* next = nullptr;
    int32_t value = 0;
    CV_CLASS_NAMED(Level, kNames[N], System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
                   CV_SERIALIZED(next, value));
};
// Ends the chain: it has no next field, and its name is given directly because kNames has no entry
// for 10.
template <>
class Level<10> final : public System::Object
{
public:
    int32_t value = 0;
    CV_CLASS_NAMED(Level, "Level10", System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
                   CV_SERIALIZED(value));
};
// Root of the nesting chain. Its field root is depth 0 and the next field of Level N is depth N +
// 1, so Level6.next sits at the limit of 7 and Level7.next, at 8, is the first one past it.
class Deep final : public MonoBehaviour
{
public:
    Level<0>* root = nullptr;
    CV_CLASS(Deep, MonoBehaviour, CV_SERIALIZED(root));
};

// The fold expression registers one class for each number in the sequence, in ascending order.
template <int... N>
void RegisterLevels(cv::Image* image, std::integer_sequence<int, N...>)
{
    (cv::RegisterClass<Level<N> >(image), ...);
}

// Holds a style both as a single field and as array elements, the two ways a style can be reached
// by a handler.
class StyleHolder final : public MonoBehaviour
{
public:
    VexraEngine::GUIStyleForTests* style = nullptr;
    cv::Array<VexraEngine::GUIStyleForTests*>* styles = nullptr;
    CV_CLASS(StyleHolder, MonoBehaviour, CV_SERIALIZED(style, styles));
};

// Registration callback of the game test assembly, also named in kModules. A new test class must
// be added here before a test can create it.
void RegisterGameAssembly(cv::Image* image)
{
    cv::RegisterClass<StyleHolder>(image);
    cv::RegisterClass<Inner>(image);
    cv::RegisterClass<Leaf>(image);
    cv::RegisterClass<AllKinds>(image);
    cv::RegisterClass<Small>(image);
    cv::RegisterClass<Swapped>(image);
    cv::RegisterClass<Counting>(image);
    // The sequence runs from 0 to 10, so it includes the Level<10> specialization that closes the
    // chain.
    RegisterLevels(image, std::make_integer_sequence<int, 11>());
    cv::RegisterClass<Deep>(image);
}
}  // namespace Game

namespace
{
// The runtime is told the count 2 separately, and the same two file names are repeated for the
// manager in the set-up. A further assembly needs all three places changed.
constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &VexraEngine::RegisterEngineAssembly},
                                        {"Game.dll", "Game", &Game::RegisterGameAssembly}};

// Fixture with the shared start-up and the helpers that run one transfer kind each on a managed
// object.
class ScriptFields : public ::testing::Test
{
protected:
    // Starts the runtime, loads both assemblies and builds the tables, in that order, because each
    // step uses what the one before it made available.
    static void SetUpTestSuite()
    {
        // GoogleTest calls the suite set-up again when tests are repeated in one process, while
        // the scripting runtime is to be started only once. The flag makes later calls do nothing.
        static std::once_flag once;
        std::call_once(once, [] {
            // Captures the messages logged from here to the end of the set-up; the loop at the
            // bottom picks the registration reports out of them.
            LogCapture quiet;
            EnsureSerializeTestEnvironment();
            SetScriptingModules(kModules, 2);
            const char* argv[] = {"SerializeTests"};
            // A fatal assertion returns from the lambda, so when the runtime fails to start none
            // of the steps below run on it.
            ASSERT_TRUE(InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, argv));
            CorvicTests::ReportStressFailures();
            // Static because SetIMGUIModule is given its address and the tests use the module long
            // after this lambda has returned. It is installed before the manager loads and the
            // tables are built, so the style class is known by then.
            static VexraEngine::TestIMGUI imgui;
            SetIMGUIModule(&imgui);
            MonoManager* manager = Object::Produce<MonoManager>();
            const char* names[] = {"VexraEngine.dll", "Game.dll"};
            manager->SetAssemblyNames(names, 2);
            manager->AwakeFromLoad(kDidLoadFromDisk);
            // Fills the handler tables from the classes the manager has just loaded. Running it
            // before AwakeFromLoad would find no class caches to take them from.
            CreateScriptFieldHandlerTables();
            // Provides the conversions between stored and wanted types that the checked reader
            // uses, such as a stored 16-bit value read into an int field.
            RegisterDefaultConverters();
            // rfind with position 0 can match only at the start of the text, so this keeps the
            // messages beginning with "Managed class " and leaves out the rest of the start-up
            // output.
            for (const CapturedMessage& message : quiet.Messages())
                if (message.message.rfind("Managed class ", 0) == 0)
                    RegistrationReports().push_back(message.message);
        });
    }
    // What the registration of the test assemblies reported (the registration reports of the log).
    static std::vector<std::string>& RegistrationReports()
    {
        static std::vector<std::string> reports;
        return reports;
    }
    // Frees the native values once, after the last test of the suite. Clearing the list keeps a
    // repeated run from deleting the same pointers again.
    static void TearDownTestSuite()
    {
        for (auto& [native, destroy] : VexraEngine::NativeValues())
            destroy(native);
        VexraEngine::NativeValues().clear();
    }

    // Runs the managed constructor, so the result has its field defaults and, for owners of native
    // values, its native part. T must be registered in one of the two test assemblies.
    template <class T>
    static T* New()
    {
        return static_cast<T*>(Scripting::NewObjectAndConstructLogged(T::StaticClass()));
    }

    // Writes the fields of an object to a byte array with no surrounding header, so the size of
    // the result is exactly the size of the fields.
    template <class T>
    static dynamic_array<uint8_t> Write(T* object, TransferOptions options = kNoTransferOptions)
    {
        dynamic_array<uint8_t> bytes(MemLabel::Serialization);
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite writer;
        writer.Init(options);
        writer.SetCacheWriter(cacher);
        TransferScriptFields(writer, object, T::StaticClass(), nullptr);
        // The writer works through a cache, so the array is complete only after this call. It has
        // to come before the bytes are returned.
        writer.CompleteWriting();
        return bytes;
    }

    // Reads the fields into the given object, or into a new one when none is given. Passing an
    // object is how the tests check which arrays survive a second read.
    template <class T>
    static T* Read(const dynamic_array<uint8_t>& bytes, T* into = nullptr, TransferOptions options = kNoTransferOptions)
    {
        T* object = into != nullptr ? into : New<T>();
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead reader;
        reader.Init(options);
        reader.InitRead(cacher, 0, bytes.size());
        TransferScriptFields(reader, object, T::StaticClass(), nullptr);
        // The end position must equal the stored size. A field that reads more or fewer bytes than
        // were written fails here even when its own value happens to look right.
        EXPECT_EQ(reader.EndReading(), bytes.size());
        return object;
    }

    // Prints a type tree depth first, one node per line, as type, name, byte size and meta flags
    // in hexadecimal, which lets the tests compare plain text.
    static std::string Dump(TypeTreeIterator node, int level = 0)
    {
        const TypeTreeNode& n = node.GetNode();
        char line[256];
        // The width level * 2 applied to an empty string makes the indentation, so a child of the
        // root reads "  int i 4 0x0". The version is added only above 1, as in " v2". Text beyond
        // 255 characters is cut off by the buffer size.
        std::snprintf(line, sizeof(line), "%*s%s %s %d 0x%x%s\n", level * 2, "", node.Type(), node.Name(), n.m_ByteSize,
                      n.m_MetaFlag, n.m_Version > 1 ? (" v" + std::to_string(n.m_Version)).c_str() : "");
        std::string text = line;
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
            text += Dump(child, level + 1);
        return text;
    }

    // Opens and closes the root node itself, since TransferScriptFields adds only the fields. The
    // object is not left untouched: null nested class fields receive instances while the tree is
    // built.
    template <class T>
    static std::string TypeTreeOf(T* object)
    {
        TypeTree tree;
        TypeTreeBuilder builder(tree, kNoTransferOptions);
        builder.BeginTransfer("Base", "MonoBehaviour", nullptr, kNoTransferFlags);
        TransferScriptFields(builder, object, T::StaticClass(), nullptr);
        builder.EndTransfer();
        return Dump(tree.Root());
    }
};

// Builds the source object for the round trips. Its values are mostly unequal to the defaults, so
// a field that is skipped shows up as a difference. target, targets and u16s stay null.
Game::AllKinds* MakeFilled()
{
    using namespace Game;
    AllKinds* o = static_cast<AllKinds*>(Scripting::NewObjectAndConstructLogged(AllKinds::StaticClass()));
    o->i = -7;
    o->flag = true;
    o->f = 1.25f;
    // The second character takes two bytes in UTF-8, so the text has 5 characters but 6 bytes;
    // mixing up the two counts would damage it.
    o->s = cv::Str("h\xC3\xA9llo");
    o->v3 = {1, 2, 3};
    o->v2 = {4, 5};
    o->q = {0, 0, 0, 1};
    o->color = {0.5f, 0.25f, 1, 1};
    o->bounds = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    o->byte = 200;
    o->i16 = -300;
    // This is -(2^53 + 1), which a double cannot represent. A path that passed the number through
    // floating point, JSON included, would return ...992 instead of ...993.
    o->i64 = -9007199254740993LL;
    o->ch = u'Z';
    o->v4 = {1, 2, 3, 4};
    o->rect = {1, 2, 30, 40};
    for (int k = 0; k < 16; ++k)
        o->matrix.m_Data[k] = static_cast<float>(k);
    o->c32 = {1, 2, 3, 4};
    // Sets the highest and the lowest bit, so a loss of the top bit or of the upper half of the
    // mask is noticed.
    o->mask.m_Mask = 0x80000001u;
    o->prop.id = 99;
    o->curve = static_cast<VexraEngine::AnimationCurve*>(
        Scripting::NewObjectAndConstructLogged(VexraEngine::AnimationCurve::StaticClass()));
    o->gradient = static_cast<VexraEngine::Gradient*>(
        Scripting::NewObjectAndConstructLogged(VexraEngine::Gradient::StaticClass()));
    o->offset = static_cast<VexraEngine::RectOffset*>(
        Scripting::NewObjectAndConstructLogged(VexraEngine::RectOffset::StaticClass()));
    NativeCurve(o->curve)->AddKey(::Keyframe(0.5f, 2.0f));
    NativeCurve(o->curve)->SetPostInfinity(1);
    VexraEngine::NativeOffset(o->offset)->left = 3;
    VexraEngine::NativeOffset(o->offset)->bottom = -4;
    o->sb = -5;
    // This value and the next two lie beyond the signed range of their width: 65535 is above
    // 32767, and 4000000000 is above 2147483647. A handler that treats them as signed would change
    // them.
    o->u16 = 65535;
    o->u32 = 4000000000u;
    o->u64 = 18446744073709551615ULL;
    o->d = 0.1;
    o->inner = {11, 2.5f};
    o->leaf = static_cast<Leaf*>(Scripting::NewObjectAndConstructLogged(Leaf::StaticClass()));
    o->leaf->label = cv::Str(CV_LIT(u"leaf"));
    o->leaf->n = 8;
    o->bytes = cv::Array<uint8_t>::New(5);
    for (int k = 0; k < 5; ++k)
        (*o->bytes)[k] = static_cast<uint8_t>(k + 1);
    // The second element is never assigned. After a round trip it is expected to be the empty
    // string.
    o->names = cv::Array<cv::Str>::New(2);
    (*o->names)[0] = cv::Str("a");
    o->inners = cv::Array<Inner>::New(2);
    (*o->inners)[1] = {5, 6};
    // The single element stays null on purpose; the copy is expected to hold an instance in its
    // place.
    o->leaves = cv::Array<Leaf*>::New(1);
    o->list = cv::New<System::Collections::Generic::List<int32_t> >();
    o->list->Add(10);
    o->list->Add(20);
    // hidden and skipped are given nonzero values so that a copy which still has 0 proves they
    // were not transferred, while kept must arrive as 6.
    o->hidden = 5;
    o->kept = 6;
    o->skipped = 7;
    return o;
}

// Compares copy b with source a. From the nested values onward many expectations are the literals
// of MakeFilled, so this works only for a source built there and left unchanged.
void ExpectSameValues(Game::AllKinds* a, Game::AllKinds* b)
{
    EXPECT_EQ(b->i, a->i);
    EXPECT_EQ(b->flag, a->flag);
    EXPECT_EQ(b->f, a->f);
    EXPECT_TRUE(cv::Str::Equals(b->s, a->s));
    // Compares the raw bytes of the math types, which asks for bit-exact floats and not merely
    // close ones.
    EXPECT_EQ(std::memcmp(&b->v3, &a->v3, sizeof(a->v3)), 0);
    EXPECT_EQ(std::memcmp(&b->v2, &a->v2, sizeof(a->v2)), 0);
    EXPECT_EQ(std::memcmp(&b->q, &a->q, sizeof(a->q)), 0);
    EXPECT_EQ(std::memcmp(&b->color, &a->color, sizeof(a->color)), 0);
    EXPECT_EQ(std::memcmp(&b->bounds, &a->bounds, sizeof(a->bounds)), 0);
    EXPECT_EQ(b->byte, a->byte);
    EXPECT_EQ(b->i16, a->i16);
    EXPECT_EQ(b->i64, a->i64);
    EXPECT_EQ(b->ch, a->ch);
    EXPECT_EQ(std::memcmp(&b->v4, &a->v4, sizeof(a->v4)), 0);
    EXPECT_EQ(std::memcmp(&b->rect, &a->rect, sizeof(a->rect)), 0);
    EXPECT_EQ(std::memcmp(&b->matrix, &a->matrix, sizeof(a->matrix)), 0);
    EXPECT_EQ(std::memcmp(&b->c32, &a->c32, sizeof(a->c32)), 0);
    EXPECT_EQ(b->mask.m_Mask, a->mask.m_Mask);
    EXPECT_EQ(b->prop.id, a->prop.id);
    // The fatal checks stop this function before a null object is dereferenced. They return only
    // from here, so the calling test goes on with its own statements.
    ASSERT_NE(b->curve, nullptr);
    ASSERT_EQ(NativeCurve(b->curve)->GetKeyCount(), 1);
    EXPECT_EQ(NativeCurve(b->curve)->GetKey(0).value, 2.0f);
    EXPECT_EQ(NativeCurve(b->curve)->GetPostInfinity(), 1);
    ASSERT_NE(b->gradient, nullptr);
    EXPECT_EQ(VexraEngine::NativeOffset(b->offset)->left, 3);
    EXPECT_EQ(VexraEngine::NativeOffset(b->offset)->bottom, -4);
    EXPECT_EQ(b->sb, a->sb);
    EXPECT_EQ(b->u16, a->u16);
    EXPECT_EQ(b->u32, a->u32);
    EXPECT_EQ(b->u64, a->u64);
    EXPECT_EQ(b->d, a->d);
    EXPECT_EQ(b->inner.a, 11);
    EXPECT_EQ(b->inner.b, 2.5f);
    ASSERT_NE(b->leaf, nullptr);
    EXPECT_TRUE(cv::Str(b->leaf->label) == "leaf");
    EXPECT_EQ(b->leaf->n, 8);
    ASSERT_NE(b->bytes, nullptr);
    ASSERT_EQ(b->bytes->Length(), 5);
    EXPECT_EQ((*b->bytes)[4], 5);
    ASSERT_EQ(b->names->Length(), 2);
    EXPECT_TRUE((*b->names)[0] == "a");
    EXPECT_TRUE((*b->names)[1] == "");
    ASSERT_EQ(b->inners->Length(), 2);
    EXPECT_EQ((*b->inners)[1].a, 5);
    ASSERT_EQ(b->leaves->Length(), 1);
    // The source element was null, so this checks that reading created an instance and not that a
    // value was copied.
    ASSERT_NE((*b->leaves)[0], nullptr);
    ASSERT_NE(b->list, nullptr);
    ASSERT_EQ(b->list->get_Count(), 2);
    EXPECT_EQ((*b->list)[1], 20);
    EXPECT_EQ(b->kept, 6);
}
}  // namespace

// Compares the whole list with an empty one, so a failure prints the reports themselves and not
// only their number.
TEST_F(ScriptFields, TheTestAssembliesRegisterWithoutReports)
{
    EXPECT_EQ(RegistrationReports(), std::vector<std::string>{});
}

// Covers the first read into a new object and two further reads into the same one, where arrays of
// matching length must be kept.
TEST_F(ScriptFields, EveryFieldKindRoundTripsThroughTheStream)
{
    Game::AllKinds* source = MakeFilled();
    const dynamic_array<uint8_t> bytes = Write(source);
    Game::AllKinds* copy = Read<Game::AllKinds>(bytes);
    ExpectSameValues(source, copy);
    EXPECT_EQ(copy->hidden, 0);
    EXPECT_EQ(copy->skipped, 0);
    // Reading again into the same object keeps its arrays of unchanged length.
    cv::Array<uint8_t>* kept = copy->bytes;
    // The backing array of the managed list. Its address is compared after the next read to show
    // that the items were filled in place.
    auto* items = copy->list->_items;
    Read(bytes, copy);
    EXPECT_EQ(copy->bytes, kept);
    EXPECT_EQ(copy->list->_items, items);
    // A list whose size equals the stored count keeps its items, capacity beyond the count too.
    copy->list->Add(30);
    copy->list->RemoveAt(2);
    // Adding a third item outgrows or fills the array, so its address is taken anew. After the
    // removal the count is 2 again while the capacity stays larger.
    items = copy->list->_items;
    // Makes sure the spare capacity is really there; without it the check below would only repeat
    // the earlier case.
    ASSERT_GT(copy->list->get_Capacity(), 2);
    Read(bytes, copy);
    EXPECT_EQ(copy->list->_items, items);
    EXPECT_EQ(copy->list->get_Count(), 2);
}

TEST_F(ScriptFields, ByteCountsOfSmallElementArrays)
{
    Game::Small* small = New<Game::Small>();
    small->bytes = cv::Array<uint8_t>::New(5);
    small->chars = cv::Array<char16_t>::New(3);
    small->props = cv::Array<VexraEngine::PropertyName>::New(2);
    // Each array is a 4-byte count, its elements and padding to 4 bytes: 4 + 5 + 3 for the bytes,
    // 4 + 6 + 2 for the characters and 4 + 8 for the ids, which need no padding. That makes 36 in
    // total.
    EXPECT_EQ(Write(small).size(), (4u + 5 + 3) + (4 + 6 + 2) + (4 + 8));
    // Null arrays write a count of 0 and stay null; reading a count of 0 stores an empty array.
    Game::Small* empty = New<Game::Small>();
    const dynamic_array<uint8_t> zeros = Write(empty);
    // Three null arrays leave three counts of 4 bytes each and nothing else.
    EXPECT_EQ(zeros.size(), 12u);
    EXPECT_EQ(empty->bytes, nullptr);
    Game::Small* back = Read<Game::Small>(zeros);
    ASSERT_NE(back->bytes, nullptr);
    EXPECT_EQ(back->bytes->Length(), 0);
}

// Transfers a ScriptMatrix directly with the writer, so the element order can be read from the raw
// bytes.
TEST_F(ScriptFields, MatrixIsStoredRowByRow)
{
    Game::AllKinds* o = MakeFilled();
    TypeTree tree;
    ScriptMatrix matrix;
    for (int k = 0; k < 16; ++k)
        matrix.m[k] = static_cast<float>(k);
    dynamic_array<uint8_t> bytes(MemLabel::Serialization);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    writer.Transfer(matrix, "m");
    writer.CompleteWriting();
    float out[16];
    std::memcpy(out, bytes.data(), 64);
    // Memory holds the matrix column by column, and the stream holds it row by row: row r, column
    // c comes from index r + 4 * c. The first stored row is therefore 0, 4, 8, 12.
    const float expected[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(out[k], expected[k]) << k;
    (void)o;
}

TEST_F(ScriptFields, BigEndianStreamGivesTheSameValues)
{
    // i = 0x01020304, f = 1.5, h = -2 (aligned), Color32 1,2,3,4, s = "ab" (aligned), values = [7].
    const uint8_t stream[] = {0x01, 0x02, 0x03, 0x04, 0x3f, 0xc0, 0x00, 0x00, 0xff, 0xfe, 0, 0, 1, 2, 3, 4,
                              0, 0, 0, 2, 'a', 'b', 0, 0, 0, 0, 0, 1, 0, 0, 0, 7};
    dynamic_array<uint8_t> bytes(MemLabel::Serialization);
    bytes.assign(stream, stream + sizeof(stream));
    // The option makes Read take the swapped path. For f the bytes 3f c0 00 00 become 0x3FC00000,
    // which is 1.5.
    Game::Swapped* o = Read<Game::Swapped>(bytes, nullptr, kSwapEndianess);
    EXPECT_EQ(o->i, 0x01020304);
    EXPECT_EQ(o->f, 1.5f);
    EXPECT_EQ(o->h, -2);
    // The color is four separate bytes and keeps its order. Swapping it as one 32-bit number would
    // give r = 4 and a = 1.
    EXPECT_EQ(o->c32.r, 1);
    EXPECT_EQ(o->c32.a, 4);
    EXPECT_TRUE(cv::Str(o->s) == "ab");
    ASSERT_EQ(o->values->Length(), 1);
    EXPECT_EQ((*o->values)[0], 7);
}

TEST_F(ScriptFields, TypeTreeOfEveryFieldKind)
{
    Game::AllKinds* o = New<Game::AllKinds>();
    const std::string dump = TypeTreeOf(o);
    // A null nested reference field was given a new instance.
    EXPECT_NE(o->leaf, nullptr);
    // Children carry the meta flags of their parents; align marks are not inherited.
    const char* expected =
        "MonoBehaviour Base -1 0x8000\n"
        "  int i 4 0x0\n"
        "  UInt8 flag 1 0x4100\n"
        "  float f 4 0x0\n"
        "  string s -1 0x8000\n"
        "    Array Array -1 0x4001\n"
        "      int size 4 0x1\n"
        "      char data 1 0x1\n"
        "  Vector3f v3 12 0x200000\n"
        "    float x 4 0x200000\n"
        "    float y 4 0x200000\n"
        "    float z 4 0x200000\n"
        "  Vector2f v2 8 0x200000\n"
        "    float x 4 0x200000\n"
        "    float y 4 0x200000\n"
        "  Quaternionf q 16 0x200000\n"
        "    float x 4 0x200000\n"
        "    float y 4 0x200000\n"
        "    float z 4 0x200000\n"
        "    float w 4 0x200000\n"
        "  ColorRGBA color 16 0x200000\n"
        "    float r 4 0x200001\n"
        "    float g 4 0x200001\n"
        "    float b 4 0x200001\n"
        "    float a 4 0x200001\n"
        "  AABB bounds 24 0x0\n"
        "    Vector3f m_Center 12 0x200000\n";
    // Compares exactly as many characters as the literal has, so the start of the dump must match
    // in order and without gaps. The fields after bounds are checked by the searches below, which
    // do not look at their order.
    EXPECT_EQ(dump.substr(0, std::strlen(expected)), expected) << dump;
    // A size of -1 marks a node of variable length, and fixed sizes are the sums of their
    // children: Inner is 4 + 4 = 8 and a PPtr is 4 + 8 = 12. Entries with several lines also check
    // that the children directly follow their parent.
    for (const char* line : {"  UInt8 byte 1 0x4000\n",
                             "  UInt16 ch 2 0x2004000\n",
                             "  Rectf rect 16 0x0 v2\n",
                             "  Matrix4x4f matrix 64 0x0\n    float e00 4 0x0\n    float e01 4 0x0\n",
                             "  ColorRGBA c32 4 0x0 v2\n    unsigned int rgba 4 0x1\n",
                             "  BitField mask 4 0x0 v2\n    unsigned int m_Bits 4 0x400001\n",
                             "  string prop 4 0x8000\n    int id 4 0x4000\n",
                             "  AnimationCurve curve -1 0x0 v2\n    vector m_Curve -1 0x0\n",
                             "  Gradient gradient ",
                             "  RectOffset offset 16 0x0\n    int m_Left 4 0x0\n",
                             "  SInt8 sb 1 0x4000\n",
                             "  Inner inner 8 0x0\n    int a 4 0x0\n    float b 4 0x0\n",
                             "  Leaf leaf -1 0x8000\n    string label -1 0x8000\n",
                             "  vector bytes -1 0xc000\n    Array Array -1 0x4000\n      int size 4 0x0\n      UInt8 data 1 0x0\n",
                             "  vector u16s -1 0x4000\n    Array Array -1 0x0\n",
                             "  vector names -1 0x8000\n    Array Array -1 0x8000\n      int size 4 0x0\n      string data -1 0x8000\n",
                             "  Inner inners -1 0x0\n    Array Array -1 0x0\n      int size 4 0x0\n      Inner data 8 0x0\n",
                             "  Leaf leaves -1 0x8000\n",
                             "  vector list -1 0x0\n    Array Array -1 0x0\n      int size 4 0x0\n      int data 4 0x0\n",
                             "  PPtr<$Target> target 12 0x0\n    int m_FileID 4 0x1\n    SInt64 m_PathID 8 0x1\n",
                             "  vector targets -1 0x0\n    Array Array -1 0x0\n      int size 4 0x0\n      PPtr<$Target> data 12 0x0\n",
                             "  int kept 4 0x0\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n--\n" << dump;
    // The spaces on both sides restrict the search to a node's name, so a longer name that
    // contains the word would not match.
    EXPECT_EQ(dump.find(" hidden "), std::string::npos);
    EXPECT_EQ(dump.find(" skipped "), std::string::npos);
}

// Reads data whose stored type tree differs from the class, so each field has to be looked up by
// name and converted, kept or emptied.
TEST_F(ScriptFields, CheckedReadingTable)
{
    // Stored: a 16-bit "i" of -2 (a converter to int), no "f", and a string "s" of another type.
    TypeTree stored;
    {
        TypeTreeBuilder builder(stored, kNoTransferOptions);
        builder.BeginTransfer("Base", "MonoBehaviour", nullptr, kNoTransferFlags);
        int16_t i = 0;
        builder.Transfer(i, "i");
        // Pads the 16-bit value to 4 bytes, which is why the data below has two zero bytes after
        // fe ff.
        builder.Align();
        int32_t s = 0;
        builder.TransferWithTypeString(s, "s", "SInt32");
        builder.EndTransfer();
    }
    // Little-endian data matching the tree above: fe ff is -2, followed by two padding bytes, then
    // the 32-bit value 9 stored under the name s.
    const uint8_t data[] = {0xfe, 0xff, 0, 0, 9, 0, 0, 0};
    dynamic_array<uint8_t> bytes(MemLabel::Serialization);
    bytes.assign(data, data + sizeof(data));
    Game::Swapped* o = New<Game::Swapped>();
    // These values are set beforehand so that a field missing from the stored tree can be told
    // apart from one that was overwritten with a default.
    o->f = 3.5f;
    o->s = cv::Str("before");
    o->h = 12;
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    CachedReader& cache = reader.Init(stored.Root(), 0, bytes.size(), kNoTransferOptions, MemLabel::Serialization);
    cache.InitRead(cacher, 0, bytes.size());
    // The root has to be entered before the fields, because the reader looks up their names among
    // the children of the current node. A result of 0 would mean the node could not be read.
    int result = reader.BeginTransfer("Base", "MonoBehaviour", nullptr, true);
    ASSERT_NE(result, 0);
    TransferScriptFields(reader, o, Game::Swapped::StaticClass(), nullptr);
    reader.EndTransfer();
    EXPECT_EQ(o->i, -2);          // a 16-bit -2 read as an int
    EXPECT_EQ(o->f, 3.5f);        // absent: kept
    EXPECT_EQ(o->h, 12);          // absent: kept
    EXPECT_TRUE(cv::Str(o->s) == "");  // another primitive type, no converter: the empty string
    EXPECT_EQ(o->values, nullptr);     // absent null array stays null
}

// Writing must call only the before callback and reading only the after callback, each once per
// object.
TEST_F(ScriptFields, CallbacksRunOnceAroundTheFields)
{
    Game::Counting* o = New<Game::Counting>();
    o->value = 4;
    const dynamic_array<uint8_t> bytes = Write(o);
    EXPECT_EQ(o->before, 1);
    EXPECT_EQ(o->after, 0);
    Game::Counting* back = Read<Game::Counting>(bytes);
    EXPECT_EQ(back->after, 1);
    EXPECT_EQ(back->valueAtAfter, 4);
    EXPECT_EQ(back->before, 0);
    // With this option the fields are still written but the callback is skipped, so the counter
    // stays at the 1 left by the first write.
    Write(o, kDontRunSerializationCallbacks);
    EXPECT_EQ(o->before, 1);
}

TEST_F(ScriptFields, NestingPastTheDepthLimitIsDroppedWithOneWarning)
{
    // Starts capturing before the class is compiled, since the warning comes up while the command
    // list is built and exactly one message is allowed.
    LogCapture log;
    Game::Deep* o = New<Game::Deep>();
    const std::string dump = TypeTreeOf(o);
    const std::vector<CapturedMessage> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string expected =
        "Serialization depth limit 7 exceeded at 'Game::Level7.next'. There may be an object composition cycle in one "
        "or more of your serialized classes.\n\nSerialization hierarchy:\n"
        "8: Game::Level7.next\n7: Game::Level6.next\n6: Game::Level5.next\n5: Game::Level4.next\n4: Game::Level3.next\n"
        "3: Game::Level2.next\n2: Game::Level1.next\n1: Game::Level0.next\n0: Game::Deep.root\n";
    EXPECT_EQ(messages[0].message, expected);
    EXPECT_EQ(messages[0].mode & kLogModeWarning, kLogModeWarning);
    // The node of type Level7 is the field Level6.next at depth 7, the deepest one kept. A node of
    // type Level8 would be Level7.next at depth 8, which has been dropped.
    EXPECT_NE(dump.find("Level7 next"), std::string::npos);
    EXPECT_EQ(dump.find("Level8 next"), std::string::npos);
}

TEST_F(ScriptFields, JsonRoundTripAndFromJson)
{
    Game::AllKinds* source = MakeFilled();
    // Without pretty printing there are no spaces between members, which the searches below depend
    // on. Because the first one spans four members, it checks their order too.
    const core::string text = SerializeScriptObjectToJson(source, false);
    EXPECT_NE(std::string(text.c_str()).find("\"i\":-7,\"flag\":true,\"f\":1.25,\"s\":\"h\xC3\xA9llo\""), std::string::npos)
        << text.c_str();
    EXPECT_NE(std::string(text.c_str()).find("\"d\":0.1,"), std::string::npos);
    EXPECT_NE(std::string(text.c_str()).find("\"rect\":{\"serializedVersion\":\"2\",\"x\":1.0"), std::string::npos);
    EXPECT_NE(std::string(text.c_str()).find("\"c32\":{\"r\":1,\"g\":2,\"b\":3,\"a\":4}"), std::string::npos);
    // The JSON functions take a non-const char*, so the text is handed over in a writable copy
    // that is not used again.
    std::string copy(text.c_str());
    core::string error;
    ScriptingObject* read = DeserializeScriptObjectNew(copy.data(), Game::AllKinds::StaticClass(), error, kNoTransferOptions);
    ASSERT_NE(read, nullptr) << error.c_str();
    ExpectSameValues(source, static_cast<Game::AllKinds*>(read));

    // Errors, and lenient members.
    std::string truncated = "{\"i\":1";
    EXPECT_EQ(DeserializeScriptObjectNew(truncated.data(), Game::AllKinds::StaticClass(), error, 0), nullptr);
    EXPECT_EQ(std::string(error.c_str()), "JSON parse error: Missing a comma or '}' after an object member.");
    std::string array = "[]";
    EXPECT_EQ(DeserializeScriptObjectNew(array.data(), Game::AllKinds::StaticClass(), error, 0), nullptr);
    EXPECT_EQ(std::string(error.c_str()), "JSON must represent an object type.");
    Game::AllKinds* fresh = New<Game::AllKinds>();
    // Member names match by case, so "I" does not reach i and it stays 0. The vector names only x,
    // and the reference carries an id that no loaded object has.
    std::string partial = "{\"I\":5,\"v3\":{\"x\":9},\"s\":null,\"list\":[1,2,3],\"target\":{\"m_FileID\":12345}}";
    ASSERT_TRUE(DeserializeScriptObjectOverwrite(partial.data(), fresh, error, 0));
    EXPECT_EQ(fresh->i, 0);
    EXPECT_EQ(fresh->v3.x, 9.0f);
    EXPECT_TRUE(cv::Str(fresh->s) == "");
    EXPECT_EQ(fresh->list->get_Count(), 3);
    EXPECT_EQ(fresh->target, nullptr);  // an id with no loaded object
    EXPECT_NE(fresh->leaf, nullptr);    // a null class field always ends holding an instance
    Game::AllKinds* other = New<Game::AllKinds>();
    std::string none = "{}";
    ASSERT_TRUE(DeserializeScriptObjectOverwrite(none.data(), other, error, 0));
    ASSERT_NE(other->list, nullptr);     // a null list field gets an empty list
    EXPECT_EQ(other->list->get_Count(), 0);
    EXPECT_EQ(other->bytes, nullptr);    // a null array field without its member stays null
}

// A number array field takes each element through the scalar conversions, keeps its array when
// the length is unchanged, empties on null and on members that are not arrays, and keeps its
// value when the member is absent.
TEST_F(ScriptFields, JsonMembersIntoNumberArrays)
{
    struct Case
    {
        const char* json;
        std::vector<uint16_t> expected;
        bool sameArray;
    };
    // A list of two elements matches the length of the prepared array, so it is refilled in place.
    // In the second case 70000 wraps to 70000 - 65536 = 4464, -1 gives 0, 2.9 is cut to 2, the
    // string "7" is parsed, and both true and null give 0. In the last case the member is absent
    // and 9 and 8 remain.
    const Case cases[] = {
        {"{\"u16s\":[1,2]}", {1, 2}, true},
        {"{\"u16s\":[70000,-1,2.9,\"7\",true,null]}", {4464, 0, 2, 7, 0, 0}, false},
        {"{\"u16s\":[]}", {}, false},
        {"{\"u16s\":null}", {}, false},
        {"{\"u16s\":{\"a\":1}}", {}, false},
        {"{\"u16s\":5}", {}, false},
        {"{}", {9, 8}, true},
    };
    for (const Case& c : cases)
    {
        Game::AllKinds* object = New<Game::AllKinds>();
        object->u16s = cv::Array<uint16_t>::New(2);
        (*object->u16s)[0] = 9;
        (*object->u16s)[1] = 8;
        // Remembers the array's address; comparing it afterwards tells refilling in place from
        // replacing with a new array of the same content.
        cv::Array<uint16_t>* before = object->u16s;
        std::string text = c.json;
        core::string error;
        LogCapture quiet;
        ASSERT_TRUE(DeserializeScriptObjectOverwrite(text.data(), object, error, 0)) << c.json;
        ASSERT_NE(object->u16s, nullptr) << c.json;
        EXPECT_EQ(object->u16s == before, c.sameArray) << c.json;
        ASSERT_EQ(static_cast<size_t>(object->u16s->Length()), c.expected.size()) << c.json;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ((*object->u16s)[static_cast<int32_t>(i)], c.expected[i]) << c.json << " element " << i;
    }
}

// A string field takes a JSON string as it is (up to a NUL), converts other scalars to their text,
// empties on null, objects and arrays, and keeps its value when the member is absent.
TEST_F(ScriptFields, JsonMembersIntoStringFields)
{
    struct Case
    {
        const char* json;
        const char* expected;
    };
    // 4000000000 is above the signed 32-bit range and must still be printed unsigned, and 1.5
    // becomes text with six decimals. The last case uses "S", which counts as an absent member, so
    // the earlier text stays.
    const Case cases[] = {
        {"{\"s\":\"plain\"}", "plain"},
        {"{\"s\":\"h\\u00e9llo\"}", "h\xC3\xA9llo"},
        {"{\"s\":\"cut\\u0000off\"}", "cut"},
        {"{\"s\":\"\"}", ""},
        {"{\"s\":12}", "12"},
        {"{\"s\":-3}", "-3"},
        {"{\"s\":4000000000}", "4000000000"},
        {"{\"s\":1.5}", "1.500000"},
        {"{\"s\":true}", "true"},
        {"{\"s\":null}", ""},
        {"{\"s\":{\"a\":1}}", ""},
        {"{\"s\":[\"x\"]}", ""},
        {"{\"S\":\"other case\"}", "kept"},
    };
    for (const Case& c : cases)
    {
        Game::AllKinds* object = New<Game::AllKinds>();
        object->s = cv::Str("kept");
        std::string text = c.json;
        core::string error;
        ASSERT_TRUE(DeserializeScriptObjectOverwrite(text.data(), object, error, 0)) << c.json;
        EXPECT_TRUE(cv::Str(object->s) == c.expected) << c.json;
    }
}

// Sends a reference to a live engine object through the stream and through JSON; both must return
// the very same wrapper and not a new one.
TEST_F(ScriptFields, ReferencesResolveOnlyLoadedObjectsFromJson)
{
    SerializeTestObject* engineObject = Object::Produce<SerializeTestObject>();
    ScriptingObject* wrapper = Scripting::CreateWrapperForObject(VexraEngine::Target::StaticClass(), engineObject);
    Game::AllKinds* o = New<Game::AllKinds>();
    o->target = static_cast<VexraEngine::Target*>(wrapper);
    const dynamic_array<uint8_t> bytes = Write(o);
    Game::AllKinds* back = Read<Game::AllKinds>(bytes);
    EXPECT_EQ(back->target, wrapper);
    // In JSON the reference is written as the instance id under m_FileID, so the text can be built
    // from the live object.
    std::string text = "{\"target\":{\"m_FileID\":" + std::to_string(engineObject->GetInstanceID()) + "}}";
    core::string error;
    Game::AllKinds* fromJson = New<Game::AllKinds>();
    ASSERT_TRUE(DeserializeScriptObjectOverwrite(text.data(), fromJson, error, 0));
    EXPECT_EQ(fromJson->target, wrapper);
    // A positive id of a file object that is not loaded is not loaded from disk.
    std::string stored = "{\"target\":{\"m_FileID\":2}}";
    // The field still holds the wrapper from the read above. Finding null afterwards shows that an
    // id which cannot be resolved clears the field and does not leave the old reference.
    ASSERT_TRUE(DeserializeScriptObjectOverwrite(stored.data(), fromJson, error, 0));
    EXPECT_EQ(fromJson->target, nullptr);
    // The engine object is not in the NativeValues list, so the test that created it has to delete
    // it.
    Object::Delete(engineObject);
}

// Stored data that names an engine object of another class than the field's (a game object where
// the field wants a transform) leaves the field, or the array's element, null with a logged error
// instead of handing the script a wrapper of the wrong class.
TEST_F(ScriptFields, AReferenceOfAnotherClassThanTheFieldsStaysNullWithAnError)
{
    SerializeTestObject* right = Object::Produce<SerializeTestObject>();
    SerializeTestObject* wrong = Object::Produce<SerializeTestObject>();
    ScriptingObject* rightWrapper = Scripting::CreateWrapperForObject(VexraEngine::Target::StaticClass(), right);
    // Object is the base class of Target, so a wrapper of this class does not fit a Target field.
    ScriptingObject* wrongWrapper = Scripting::CreateWrapperForObject(VexraEngine::Object::StaticClass(), wrong);
    Game::AllKinds* o = New<Game::AllKinds>();
    // A static_cast to a derived class is not checked at run time, which is how the mismatched
    // wrapper gets into the field and from there into the stored data.
    o->target = static_cast<VexraEngine::Target*>(wrongWrapper);
    o->targets = cv::Array<VexraEngine::Target*>::New(2);
    (*o->targets)[0] = static_cast<VexraEngine::Target*>(rightWrapper);
    (*o->targets)[1] = static_cast<VexraEngine::Target*>(wrongWrapper);
    const dynamic_array<uint8_t> bytes = Write(o);
    // Opened after the write so that only messages from reading are counted.
    LogCapture log;
    Game::AllKinds* back = Read<Game::AllKinds>(bytes);
    EXPECT_EQ(back->target, nullptr);
    ASSERT_NE(back->targets, nullptr);
    ASSERT_EQ(back->targets->Length(), 2);
    EXPECT_EQ((*back->targets)[0], rightWrapper);
    EXPECT_EQ((*back->targets)[1], nullptr);
    const std::vector<CapturedMessage> messages = log.Messages();
    // One error for the field and one for the second array element. The matching element before it
    // is read without a message.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, "The reference in the field 'target' is a Object, not a Target: the field stays null");
    EXPECT_EQ(messages[0].mode & kLogModeError, kLogModeError);
    Object::Delete(right);
    Object::Delete(wrong);
}

TEST_F(ScriptFields, JsonLayoutsOfCurvesGradientsMasksAndOffsets)
{
    Game::AllKinds* o = MakeFilled();
    core::string error;
    // Each member names only part of its value, so the checks below show what happens to the parts
    // left out. The object comes from MakeFilled and has other values in them beforehand.
    std::string text =
        "{\"curve\":{\"m_PreInfinity\":1},\"gradient\":{\"key0\":{\"r\":255,\"g\":0,\"b\":0,\"a\":255}},"
        "\"mask\":{\"m_Bits\":32},\"offset\":{\"m_Left\":1},\"rect\":{\"serializedVersion\":\"2\",\"x\":7}}";
    ASSERT_TRUE(DeserializeScriptObjectOverwrite(text.data(), o, error, 0));
    // Wrapped values start from their defaults: members absent from the text take them.
    EXPECT_EQ(NativeCurve(o->curve)->GetKeyCount(), 0);
    EXPECT_EQ(NativeCurve(o->curve)->GetPreInfinity(), 1);
    EXPECT_EQ(NativeCurve(o->curve)->GetPostInfinity(), 2);
    EXPECT_EQ(NativeCurve(o->curve)->GetRotationOrder(), 4);
    // The key's channels are stored as bytes and read back as floats, so 255 becomes 1.0 and 0
    // stays 0.0.
    const ColorRGBAf red = VexraEngine::NativeGradient(o->gradient)->GetKey(0);
    EXPECT_EQ(red.r, 1.0f);
    EXPECT_EQ(red.g, 0.0f);
    EXPECT_EQ(red.a, 1.0f);
    // The text gives 32, which is 0x20. Without a serializedVersion the mask is taken as the older
    // 16-bit form and its upper 16 bits are set, giving 0xFFFF0020. The versioned text further
    // down keeps 32 as it is.
    EXPECT_EQ(o->mask.m_Mask, 0xFFFF0020u);
    EXPECT_EQ(VexraEngine::NativeOffset(o->offset)->left, 1);
    EXPECT_EQ(VexraEngine::NativeOffset(o->offset)->bottom, 0);
    EXPECT_EQ(o->rect.x, 7.0f);
    EXPECT_EQ(o->rect.width, 30.0f);  // plain structs keep absent members
    std::string versioned = "{\"mask\":{\"serializedVersion\":\"2\",\"m_Bits\":32}}";
    ASSERT_TRUE(DeserializeScriptObjectOverwrite(versioned.data(), o, error, 0));
    EXPECT_EQ(o->mask.m_Mask, 32u);
    // The curve lost its key in the first read, so it is written with an empty m_Curve list, and
    // the mask is written with the version that lets it be read back unchanged.
    const std::string written(SerializeScriptObjectToJson(o, false).c_str());
    EXPECT_NE(written.find("\"curve\":{\"serializedVersion\":\"2\",\"m_Curve\":[]"), std::string::npos) << written;
    EXPECT_NE(written.find("\"mask\":{\"serializedVersion\":\"2\",\"m_Bits\":32}"), std::string::npos);
}

TEST_F(ScriptFields, RemappingVisitsReferencesOnly)
{
    // Records the ids it is offered and returns them as they are, so the references should be the
    // same after the transfer.
    struct Doubler : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        int32_t GenerateInstanceID(int32_t id, TransferMetaFlags) override
        {
            seen.push_back(id);
            return id;
        }
    } functor;
    SerializeTestObject* engineObject = Object::Produce<SerializeTestObject>();
    ScriptingObject* wrapper = Scripting::CreateWrapperForObject(VexraEngine::Target::StaticClass(), engineObject);
    // A filled object is used so that numbers, strings and nested values are present and would
    // show up as extra ids if the remapper visited them.
    Game::AllKinds* o = MakeFilled();
    o->target = static_cast<VexraEngine::Target*>(wrapper);
    o->targets = cv::Array<VexraEngine::Target*>::New(2);
    (*o->targets)[1] = static_cast<VexraEngine::Target*>(wrapper);
    RemapPPtrTransfer remap(kNoTransferOptions, false);
    remap.SetGenerateIDFunctor(&functor);
    TransferScriptFields(remap, o, Game::AllKinds::StaticClass(), nullptr);
    const int32_t id = engineObject->GetInstanceID();
    // The ids come in field order: target first, then the two elements of targets, where the null
    // element is offered as 0.
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{id, 0, id}));
    EXPECT_EQ(o->target, wrapper);
    Object::Delete(engineObject);
}

TEST_F(ScriptFields, StylesWhenTheGUIModuleIsThere)
{
    // Collects the ids in the order they are visited and changes none of them.
    struct Collect : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        int32_t GenerateInstanceID(int32_t id, TransferMetaFlags) override
        {
            seen.push_back(id);
            return id;
        }
    } functor;
    Game::StyleHolder* o = New<Game::StyleHolder>();
    const dynamic_array<uint8_t> nullStyle = Write(o);  // a null style writes a default one
    EXPECT_EQ(o->style, nullptr);
    Game::StyleHolder* back = Read<Game::StyleHolder>(nullStyle);
    ASSERT_NE(back->style, nullptr);
    EXPECT_EQ(back->style->afterDeserialize, 1);
    EXPECT_TRUE(back->style->m_Ptr->m_RichText);
    EXPECT_TRUE(back->style->m_Ptr->m_StretchWidth);
    // These members are set away from their earlier values so that the round trip below has
    // something to lose.
    back->style->m_Ptr->m_Name = "button";
    back->style->m_Ptr->m_Hover.m_Background.instanceID = 0;
    back->style->m_Ptr->m_WordWrap = true;
    back->style->m_Ptr->m_FontSize = 14;
    // Both elements are null. They are written as default styles, and reading creates an instance
    // for each, with its own callback.
    back->styles = cv::Array<VexraEngine::GUIStyleForTests*>::New(2);
    Game::StyleHolder* again = Read<Game::StyleHolder>(Write(back));
    EXPECT_EQ(std::string(again->style->m_Ptr->m_Name.c_str()), "button");
    EXPECT_TRUE(again->style->m_Ptr->m_WordWrap);
    EXPECT_EQ(again->style->m_Ptr->m_FontSize, 14);
    ASSERT_EQ(again->styles->Length(), 2);
    EXPECT_EQ((*again->styles)[1]->afterDeserialize, 1);
    // Remapping offers the eight backgrounds and then the font.
    RemapPPtrTransfer remap(kNoTransferOptions, false);
    remap.SetGenerateIDFunctor(&functor);
    Game::StyleHolder* single = New<Game::StyleHolder>();
    // The styles array of this holder stays null, so the remapper meets one style only and the
    // number of ids is exact.
    single->style = again->style;
    single->style->m_Ptr->m_OnFocused.m_Background.instanceID = 8;
    single->style->m_Ptr->m_Font.instanceID = 9;
    TransferScriptFields(remap, single, Game::StyleHolder::StaticClass(), nullptr);
    // Seven backgrounds are 0, the last one, m_OnFocused, has 8, and the font with 9 closes the
    // list.
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 8, 9}));
    // JSON: members absent take the style defaults; references are {"instanceID": id}.
    std::string text = "{\"style\":{\"m_RichText\":false,\"m_Font\":{\"instanceID\":5}}}";
    core::string error;
    ASSERT_TRUE(DeserializeScriptObjectOverwrite(text.data(), single, error, 0));
    EXPECT_FALSE(single->style->m_Ptr->m_RichText);
    EXPECT_EQ(single->style->m_Ptr->m_Font.instanceID, 5);
    // The background was 8 before this read and is absent from the text, so the 0 shows that the
    // style was reset to its defaults and not merged with the old one.
    EXPECT_EQ(single->style->m_Ptr->m_OnFocused.m_Background.instanceID, 0);
    const std::string written(SerializeScriptObjectToJson(single, false).c_str());
    EXPECT_NE(written.find("\"m_Font\":{\"instanceID\":5}"), std::string::npos) << written;
    EXPECT_NE(TypeTreeOf(single).find("  GUIStyle style -1 0x8000\n    string m_Name -1 0xc000\n"), std::string::npos)
        << TypeTreeOf(single);
}
