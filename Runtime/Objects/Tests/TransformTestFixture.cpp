#include "Runtime/Objects/Tests/TransformTestFixture.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/BatchDelete.h"
#include "Runtime/Serialize/TransferKinds.h"

std::vector<std::string> TransformProbe::s_Log;
// Atomic because a probe's destructor may run on the deletion thread while the test thread carries
// on.
std::atomic<int32_t> TransformProbe::s_DestructorsOnDeletionThread{0};
std::atomic<int32_t> TransformProbe::s_DestructorsElsewhere{0};

VEXRA_IMPLEMENT_OBJECT_CLASS(TransformProbe)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(TransformProbe)

TransformProbe::~TransformProbe()
{
    // An unnamed thread gives null, which must not reach std::string, so it counts as elsewhere.
    const char* thread = Thread::GetCurrentThreadName();
    if (thread != nullptr && std::string(thread) == "BatchDeleteObjects")
        ++s_DestructorsOnDeletionThread;
    else
        ++s_DestructorsElsewhere;
}

template <class TransferFunction>
void TransformProbe::Transfer(TransferFunction& transfer)
{
    // Reading and writing share this function, so the order of the calls is the order of the
    // fields in the stream.
    Super::Transfer(transfer);
    transfer.Transfer(reference, "m_Reference");
    transfer.Transfer(asset, "m_Asset");
    transfer.Transfer(value, "m_Value");
}

namespace
{
void Record(Object* receiver, const char* message, const std::string& suffix = std::string())
{
    // The entry is logged before the hook runs, so a hook finds its own message last in s_Log. The
    // cast to TransformProbe is unchecked and relies on the handlers being registered for the
    // probe's class only.
    TransformProbe::s_Log.push_back(std::string(static_cast<Component*>(receiver)->GetName()) + ":" + message + suffix);
    if (TransformProbe::s_OnMessage != nullptr)
        TransformProbe::s_OnMessage(*static_cast<TransformProbe*>(receiver));
}
void OnChanged(Object* r, int32_t, MessageData& d)
{
    // Flags are printed in hex without a prefix: 0x8b becomes "Changed:8b".
    Record(r, "Changed", Format(":%x", static_cast<uint32_t>(d.GetInt())).c_str());
}
void OnParentChanged(Object* r, int32_t, MessageData&)
{
    Record(r, "ParentChanged");
}
void OnChildrenChanged(Object* r, int32_t, MessageData&)
{
    Record(r, "ChildrenChanged");
}
void OnBeforeParentChanged(Object* r, int32_t, MessageData&)
{
    Record(r, "BeforeParentChanged");
}
void OnDimensions(Object* r, int32_t, MessageData&)
{
    Record(r, "Dimensions");
}

struct StandIn
{
    ClassID id;
    ClassFactoryFunction factory;
    int32_t size;
};

template <ClassID kID, class Base = Component>
StandIn MakeStandIn()
{
    // Factory and size must name the same type, since both replace those of one class list entry.
    return StandIn{kID, &ProduceObjectOfClass<ListedClassStandIn<kID, Base>>,
                   static_cast<int32_t>(sizeof(ListedClassStandIn<kID, Base>))};
}
}  // namespace

void TransformProbe::RegisterHandlers()
{
    MessageHandler& h = MessageHandler::Get();
    const ClassType* type = GetClassTypeStatic();
    // OnChanged is the only handler that reads its message data, so only its registration names a
    // class record.
    h.RegisterMessageCallback(type, kOnTransformChanged, &OnChanged, GetClassRecord(100000));
    h.RegisterMessageCallback(type, kOnTransformParentChanged, &OnParentChanged, nullptr);
    h.RegisterMessageCallback(type, kOnTransformChildrenChanged, &OnChildrenChanged, nullptr);
    h.RegisterMessageCallback(type, kOnBeforeTransformParentChanged, &OnBeforeParentChanged, nullptr);
    h.RegisterMessageCallback(type, kOnRectTransformDimensionsChange, &OnDimensions, nullptr);
}

void TransformFixture::SetUp()
{
    CleanupMessageSystem();
    TypeRegistryStartup();
    TypeRegistry& registry = *GetTypeRegistry();
    const ClassList& list = GetObjectModelTestClassList();
    for (int32_t i = 0; i < list.pseudoTypeCount; ++i)
        RegisterPseudoType(registry, list.pseudoTypes[i].classID, &list.pseudoTypeRecords[i], list.pseudoTypes[i].name, "");
    const StandIn standIns[] = {
        MakeStandIn<33>(),  MakeStandIn<23>(),  MakeStandIn<212>(), MakeStandIn<54>(),
        MakeStandIn<145>(), MakeStandIn<65>(),  MakeStandIn<135>(), MakeStandIn<50>(),
        MakeStandIn<61, BehaviourStandInBase>(), MakeStandIn<20, BehaviourStandInBase>(),
        MakeStandIn<92, BehaviourStandInBase>(), MakeStandIn<21>(),
    };
    for (int32_t i = 0; i < list.classCount; ++i)
    {
        // A copy, so that swapping the factory and size leaves the shared class list as it was.
        ClassListEntry entry = list.classes[i];
        for (const StandIn& s : standIns)
            if (s.id == entry.classID)
            {
                entry.factory = s.factory;
                entry.size = s.size;
            }
        RegisterClass(registry, MakeClassListRegistration(list, entry));
    }
    RegisterClass(registry, TransformProbe::MakeRegistration(90401));
    InitializeTypes(registry);
    Object::InitializeObjectModel();
    InitializeMessageSystem(&registry);
    TransformProbe::RegisterHandlers();
    CallInitializeClassCallbacks(registry);
    MessageHandler::Get().InitializeClasses();
    CallPostInitializeClassCallbacks(registry);
    // These statics outlive a test. Clearing them last also drops whatever the start-up above
    // recorded.
    TransformProbe::s_Log.clear();
    TransformProbe::s_OnWillDestroy = nullptr;
    TransformProbe::s_DestructorsOnDeletionThread = 0;
    TransformProbe::s_DestructorsElsewhere = 0;
    TransformProbe::s_OnMainThreadCleanup = nullptr;
    TransformProbe::s_OnMessage = nullptr;
}

void TransformFixture::TearDown()
{
    // Every game object that is still alive goes, roots first (their subtrees with them).
    for (int pass = 0; pass < 4; ++pass)
    {
        // The pass limit ends the loop even if some game object never goes; the sweep below then
        // takes it.
        dynamic_array<Object*, alignof(Object*)> gameObjects(MemLabel::TempAlloc);
        Object::FindAllObjectsOfType(GameObject::GetClassTypeStatic(), gameObjects);
        if (gameObjects.empty())
            break;
        // Destroying one root frees its whole subtree, so pointers gathered earlier may dangle.
        // Ids can be looked up again and give null for what has gone.
        dynamic_array<int32_t> ids(MemLabel::TempAlloc);
        for (Object* o : gameObjects)
            ids.push_back(o->GetInstanceID());
        for (int32_t id : ids)
        {
            GameObject* g = static_cast<GameObject*>(Object::IDToPointer(id));
            if (g == nullptr)
                continue;
            Transform* t = g->QueryComponent<Transform>();
            if (t == nullptr || t->GetParent() == nullptr)
                DestroyGameObjectHierarchy(*g);
        }
    }
    dynamic_array<Object*, alignof(Object*)> rest(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(GetObjectClassType(), rest);
    for (Object* o : rest)
        Object::Delete(o);
    // Destructors may still be running on the deletion thread, so the types they belong to are
    // cleaned up only once it is idle.
    WaitForBatchDeleteIdle();
    CleanupComponentRules();
    CallCleanupClassCallbacks(*GetTypeRegistry());
    CleanupMessageSystem();
    TypeRegistryCleanup();
}

GameObject* TransformFixture::MakeGameObject(const char* name, Transform* parent, bool probe)
{
    GameObject* g = CreateGameObject(name);
    // The probe is added before the parent is set, so it also logs that first parenting; tests
    // clear the log before they act.
    if (probe)
        g->AddComponentInternal(Object::Produce<TransformProbe>());
    if (parent != nullptr)
        TransformOf(g).SetParent(parent, kLocalPositionStays);
    return g;
}
