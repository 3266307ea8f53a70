// The UI framework's shared classes: the generic definitions, the pools' report, the physics
// query cache and object disposal.
#include <string>

#include "UI/Core/Pools.h"
#include "UI/Core/ReflectionMethodCache.h"
#include "UI/Core/TypedEvents.h"

namespace VexraEngine::Events
{
// Supplies the definition records behind the framework's generic classes, binds the physics
// queries by reflection and destroys engine objects in the way the running mode calls for. Each
// definition function returns the address of one static record, so the registration functions fill
// the very record that the constructed instances name as their definition. The query cache is
// built on first access and held in class statics, where it can be swapped.
#define VEXRA_DETAIL_DEFINITION(Name)         \
    cv::Class* Name()                         \
    {                                         \
        static constinit cv::Class record;    \
        return &record;                       \
    }
// The records are constant-initialised, so their addresses can be taken during static
// initialisation; they stay blank until RegisterTypedEventDefinitions fills them.
VEXRA_DETAIL_DEFINITION(VexraEvent1Definition)
VEXRA_DETAIL_DEFINITION(VexraEvent2Definition)
VEXRA_DETAIL_DEFINITION(VexraEvent3Definition)
VEXRA_DETAIL_DEFINITION(VexraEvent4Definition)
VEXRA_DETAIL_DEFINITION(ListenerCall2Definition)
VEXRA_DETAIL_DEFINITION(ListenerCall3Definition)
VEXRA_DETAIL_DEFINITION(ListenerCall4Definition)

namespace
{
void RegisterDefinition(cv::Image* image, cv::Class* record, const char* name, const char* nameSpace, cv::Class* parent)
{
    cv::ClassBuilder builder(image);
    // The last argument is the instance size. Constructed instances do not rely on it: each
    // describes its own record with sizeof(Self).
    builder.BeginRecord(record, name, nameSpace, parent, 16);
    builder.SetFlags(cv::kClassGenericDefinition);
    builder.End();
}
}  // namespace

// The number after the backtick is the count of type arguments, so VexraEvent`2 takes two. Events
// hang under VexraEventBase and listener calls under ListenerCallBase.
void RegisterTypedEventDefinitions(cv::Image* image)
{
    RegisterDefinition(image, VexraEvent1Definition(), "VexraEvent`1", "VexraEngine.Events", VexraEventBase::StaticClass());
    RegisterDefinition(image, VexraEvent2Definition(), "VexraEvent`2", "VexraEngine.Events", VexraEventBase::StaticClass());
    RegisterDefinition(image, VexraEvent3Definition(), "VexraEvent`3", "VexraEngine.Events", VexraEventBase::StaticClass());
    RegisterDefinition(image, VexraEvent4Definition(), "VexraEvent`4", "VexraEngine.Events", VexraEventBase::StaticClass());
    RegisterDefinition(image, ListenerCall2Definition(), "ListenerCall`2", "VexraEngine.Events", ListenerCallBase::StaticClass());
    RegisterDefinition(image, ListenerCall3Definition(), "ListenerCall`3", "VexraEngine.Events", ListenerCallBase::StaticClass());
    RegisterDefinition(image, ListenerCall4Definition(), "ListenerCall`4", "VexraEngine.Events", ListenerCallBase::StaticClass());
}
}  // namespace VexraEngine::Events

namespace VexraEngine::UI
{
VEXRA_DETAIL_DEFINITION(RecyclePoolDefinition)
VEXRA_DETAIL_DEFINITION(OrderedSetListDefinition)
#undef VEXRA_DETAIL_DEFINITION

void ReportRecycledTwice()
{
    Debug::LogError(CV_LIT(u"The object is already in the pool: it was recycled twice in a row."));
}

void RegisterPoolDefinitions(cv::Image* image)
{
    for (cv::Class* record : {RecyclePoolDefinition(), OrderedSetListDefinition()})
    {
        cv::ClassBuilder builder(image);
        // The name is picked by comparing record addresses, so any further record added to the
        // loop's list would also be named OrderedSetList`1 unless this choice is extended.
        builder.BeginRecord(record, record == RecyclePoolDefinition() ? "RecyclePool`1" : "OrderedSetList`1",
                            "VexraEngine.UI", System::Object::StaticClass(), 16);
        builder.SetFlags(cv::kClassGenericDefinition);
        builder.End();
    }
}

// --- Physics query cache -----------------------------------------------------------------------

namespace
{
// A type of its own for cv::Statics, through which Instance and SetInstance reach the same
// pointer.
struct CacheSlot
{
    ReflectionMethodCache* instance = nullptr;
};

// The static method of the class with that name and exactly those parameter classes, when its
// native entry is registered.
const cv::Method* FindQuery(const cv::Class* klass, const char* name, std::initializer_list<const cv::Class*> types,
                            const char* nativeEntry)
{
    // A null class means the assembly or the class was not found. The native entry is tested apart
    // from the method, because finding the managed method does not show that its native side is
    // registered.
    if (klass == nullptr || cv::ResolveInternalCall(nativeEntry) == nullptr)
        return nullptr;
    for (uint32_t m = 0; m < klass->methodCount; ++m)
    {
        const cv::Method& method = klass->methods[m];
        // Converting to std::string compares the names by content, not by pointer. The count test
        // must come before the loop below, which indexes the parameters without a bound of its
        // own.
        if ((method.flags & cv::kMethodStatic) == 0 || std::string(method.name) != name ||
            method.parameterCount != types.size())
            continue;
        bool exact = true;
        uint32_t i = 0;
        // Classes are compared by identity and in order, so an overload with the same count but
        // another type is passed over. After a mismatch the && stops evaluating and i no longer
        // advances, which is harmless because exact cannot become true again.
        for (const cv::Class* type : types)
            exact = exact && method.parameters[i++] == type;
        if (exact)
            return &method;
    }
    return nullptr;
}

template <class D>
D* BindQuery(const cv::Method* method)
{
    if (method == nullptr)
        return nullptr;
    // Catching here keeps a misfit local: that one query stays empty while Create goes on to bind
    // the others.
    try
    {
        return cv::CreateStaticDelegate<D>(method);
    }
    catch (System::Exception*)
    {
        return nullptr;  // a method that does not fit the query's type leaves it empty
    }
}
}  // namespace

ReflectionMethodCache* ReflectionMethodCache::Instance()
{
    CacheSlot& slot = cv::Statics<CacheSlot>();
    if (slot.instance == nullptr)
    {
        // Without the engine assembly both classes are null and the cache holds four empty
        // queries. It is stored all the same, so the lookup is not repeated on later calls.
        const cv::Image* engine = cv::OpenAssembly("VexraEngine.dll");
        slot.instance = Create(engine != nullptr ? cv::ClassFromName(engine, "VexraEngine", "Physics") : nullptr,
                               engine != nullptr ? cv::ClassFromName(engine, "VexraEngine", "Physics2D") : nullptr);
    }
    return slot.instance;
}

// Passing null empties the slot, and the next Instance call then builds a fresh cache from the
// engine assembly.
void ReflectionMethodCache::SetInstance(ReflectionMethodCache* cache)
{
    cv::Statics<CacheSlot>().instance = cache;
}

ReflectionMethodCache* ReflectionMethodCache::Create(const cv::Class* physics3D, const cv::Class* physics2D)
{
    ReflectionMethodCache* cache = cv::New<ReflectionMethodCache>();
    const cv::Class* ray = cv::TypeOf<Ray>();
    const cv::Class* single = cv::TypeOf<float>();
    const cv::Class* int32 = cv::TypeOf<int32_t>();
    const cv::Class* vector2 = cv::TypeOf<Vector2f>();
    // The hit is matched by its plain class although RayHit3DQuery takes it by reference. The type
    // list must keep the order of the delegate's parameters, here ray, hit, float, integer.
    cache->rayHit3D = BindQuery<RayHit3DQuery>(
        FindQuery(physics3D, "Raycast", {ray, cv::TypeOf<VexraEngine::RaycastHit>(), single, int32},
                  "VexraEngine.Physics::INTERNAL_CALL_Internal_Raycast"));
    cache->rayHit2D = BindQuery<RayHit2DQuery>(FindQuery(physics2D, "Raycast", {vector2, vector2, single, int32},
                                                         "VexraEngine.Physics2D::INTERNAL_CALL_Internal_Raycast"));
    cache->rayHitAll3D = BindQuery<RayHitAll3DQuery>(FindQuery(physics3D, "RaycastAll", {ray, single, int32},
                                                               "VexraEngine.Physics::INTERNAL_CALL_RaycastAll"));
    // The 2D intersection query takes a Ray like the 3D ones, whereas the 2D Raycast above takes
    // two vectors.
    cache->rayIntersectAll2D = BindQuery<RayIntersectAll2DQuery>(
        FindQuery(physics2D, "GetRayIntersectionAll", {ray, single, int32},
                  "VexraEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll"));
    return cache;
}

// --- Object disposal ---------------------------------------------------------------------------

void ObjectDisposal::Dispose(VexraEngine::Object* object)
{
    // The test goes through cv::Ref, as TweenDriver::Play does to look for a live host, instead of
    // comparing the bare pointer.
    if (cv::Ref<VexraEngine::Object>(object) == nullptr)
        return;
    if (Application::get_isPlaying())
    {
        // Only a game object is detached; any other object, such as a component, goes straight to
        // Destroy. The detaching must come first, since Destroy takes effect only at the end of
        // the frame.
        if (GameObject* gameObject = cv::As<GameObject>(object))
            gameObject->get_transform()->SetParent(nullptr);
        VexraEngine::Object::Destroy(object);
    }
    else
        VexraEngine::Object::DestroyImmediate(object);
}

// Decides by editor or player, not by whether the game is playing, and unlike Dispose it leaves a
// game object under its parent until the destruction happens.
void ObjectDisposal::DisposeNow(VexraEngine::Object* object)
{
    if (cv::Ref<VexraEngine::Object>(object) == nullptr)
        return;
    if (Application::get_isEditor())
        VexraEngine::Object::DestroyImmediate(object);
    else
        VexraEngine::Object::Destroy(object);
}
}  // namespace VexraEngine::UI
