#pragma once
// MonoBehaviour (class 114): the engine object that binds one managed script instance to the
// engine. Script type 0 (derived from the managed MonoBehaviour) is a component on a game object:
// it is enabled and disabled, sits in the update lists, receives its messages in execution order
// and runs coroutines. Script type 1 (derived from ScriptableObject) lives without a game object
// and gets Awake, OnEnable, OnDisable and OnDestroy at load and destruction.
//
// Stored form: "m_GameObject", "m_Enabled" (aligned), "m_Script" (PPtr<MonoScript>), "m_Name"
// (aligned). The reading kinds bind the script as soon as "m_Script" is read.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourManager.h"

class MonoScript;
class AudioCustomFilter;
struct MessageData;
class Coroutine;
using CoroutineRecord = Coroutine;

class MonoBehaviour : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour)
public:
    MonoBehaviour(MemoryLabel label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    static ClassID GetClassIDStatic() { return 114; }
    // Installs the one handler of engine messages sent to scripts (before the message tables
    // are built).
    static void InitializeClass();
    // An engine message k (its position in the registered list) with its data.
    void HandleEngineMessage(int32_t k, MessageData& data);

    // --- Object, component and behaviour operations ---
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool IsScriptInstance() const override { return true; }
    void WillDestroyComponent() override;
    // The game object leaves the active hierarchy or the behaviour is destroyed: every coroutine
    // stops first.
    void Deactivate(int32_t deactivateMode) override;
    uint32_t GetSupportedMessages() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void SetCachedScriptingObject(ScriptingObjectPtr wrapper) override;

    // --- Binding ---
    void SetScript(int32_t scriptInstanceID, ScriptingObject* instance = nullptr);
    void SetScriptClass(ScriptingClassPtr klass, ScriptingObject* instance = nullptr);
    void CopyScriptFrom(const MonoBehaviour& other);
    // A clone of a script behaviour is bound to the source's script before its data is copied
    // (also for a class without script asset).
    void PrepareClone(const Object& source) override;
    int32_t GetScriptInstanceID() const { return m_Script; }
    MonoScript* GetScript() const;
    ScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingClassPtr GetScriptClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }
    int32_t GetScriptType() const
    {
        return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : static_cast<int32_t>(kScriptTypeNotInitialized);
    }
    int32_t GetExecutionOrder() const { return m_ScriptCache != nullptr ? m_ScriptCache->executionOrder : 0; }
    // The managed script instance, or null.
    ScriptingObject* GetInstance() const;
    bool HasInstance() const { return m_Methods != nullptr && GetInstance() != nullptr; }
    // "Namespace.ClassName" of the bound script (the script asset's, else the class's), or empty.
    core::string GetScriptDisplayName() const;
    // The component types a script class requires: the engine assembly's attribute helper's array
    // of type objects ("AttributeHelperEngine.GetRequiredComponents", nulls possible), or null.
    // Read when a script behaviour of the class is added to a game object.
    static ScriptingArrayPtr GetRequiredComponentsForClass(ScriptingClassPtr klass);
    ScriptingMethodPtr GetMethod(int32_t index) const
    {
        return m_Methods != nullptr && m_ScriptCache != nullptr ? m_ScriptCache->GetMethod(index) : nullptr;
    }
    bool IsAwakeDone() const { return m_AwakeDone != 0; }
    bool IsStartDone() const { return m_StartDone != 0; }
    bool IsDestroying() const override { return m_DestroyInProgress != 0; }

    // --- Calls ---
    // Invokes a cached method without arguments (one taking parameters is not called); true when
    // it completed without a managed exception.
    bool CallMessageMethod(ScriptingMethodPtr method);
    // A parameterless method of that name on the script class or its bases; false when none.
    bool CallMethodByName(const char* name);
    // Runs Start ("Main" first, then Start) once; either may be a coroutine.
    void CallStart();
    // OnDisable (and "OnDisableINTERNAL") for scriptable objects before an unload; whether the
    // script object is still alive afterwards.
    bool DisableBeforeUnload();
    // The wrapper still points at this object (the script did not destroy it in its last call).
    bool IsInstanceAlive() const;

    // --- Coroutines and delayed invocation (MonoBehaviourCoroutines.cpp) ---
    bool StartCoroutine(ScriptingObject* enumerator, ScriptingMethodPtr startMethod, CoroutineRecord** record);
    ScriptingObject* StartCoroutineManaged(ScriptingObject* enumerator);
    ScriptingObject* StartCoroutineByName(const char* name, ScriptingObject* argument);
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(ScriptingObject* enumerator);
    void StopCoroutineByHandle(CoroutineRecord* record);
    void StopAllCoroutines();
    size_t GetCoroutineCount() const;
    CoroutineRecord* InvokeMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObject* argument);
    ScriptingObject* InvokeMethodWithArgument(ScriptingMethodPtr method, ScriptingObject* argument,
                                              ScriptingExceptionPtr* exception);
    // Raises VexraException for a bad repeat rate.
    void InvokeDelayed(const char* name, float delay, float repeatRate);
    void CancelInvoke(const char* name);
    void CancelInvokeAll();
    bool IsInvoking(const char* name) const;
    bool IsInvokingAny() const;

    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool value) { m_UseGUILayout = value ? 1 : 0; }

    // The coroutine list head (records link themselves in at the front).
    ListElement& GetCoroutineList() { return m_Coroutines; }

    // --- "OnRenderObject" ---
    // A behaviour whose script has "OnRenderObject" joins the render manager's list of receivers
    // while it is enabled on an active game object: its node is linked at the end of the list
    // whose head the render manager sets at its start-up (and clears, after unlinking every node,
    // at its shut-down; null: behaviours join no list). Main thread only.
    struct RenderObjectNode : ListElement
    {
        MonoBehaviour* owner = nullptr;
    };
    static void SetRenderObjectReceivers(ListElement* head);
    static MonoBehaviour& OwnerOf(ListElement& node) { return *static_cast<RenderObjectNode&>(node).owner; }
    // The render manager's call: nothing without an instance; Start first when it has not run;
    // "OnRenderObject" when the game object is active in the hierarchy.
    void CallRenderObject();

    // --- The audio side's script filter ("OnAudioFilterRead") ---
    // The audio module creates a behaviour's filter when it is first wanted and owns it; the
    // behaviour tells it through these hooks (installed by the audio module at start-up) when it
    // is enabled or disabled and when it goes away.
    struct AudioFilterHooks
    {
        void (*enabledChanged)(MonoBehaviour& behaviour, bool enabled) = nullptr;
        void (*destroyed)(MonoBehaviour& behaviour) = nullptr;
    };
    static void SetAudioFilterHooks(const AudioFilterHooks& hooks);
    AudioCustomFilter* GetAudioCustomFilter() const { return m_AudioCustomFilter; }
    void SetAudioCustomFilter(AudioCustomFilter* filter) { m_AudioCustomFilter = filter; }

    // --- Image effects ("OnRenderImage") ---
    // A behaviour whose script has OnRenderImage is one of its game object's camera's image
    // filters from the end of its activation (after OnEnable) until its deactivation: the camera
    // module installs these hooks at start-up (none: no camera takes filters). afterOpaque and
    // transformsToLDR say whether the method carries ImageEffectOpaque and
    // ImageEffectTransformsToLDR.
    struct ImageEffectHooks
    {
        void (*add)(MonoBehaviour& behaviour, bool afterOpaque, bool transformsToLDR) = nullptr;
        void (*remove)(MonoBehaviour& behaviour) = nullptr;
    };
    static void SetImageEffectHooks(const ImageEffectHooks& hooks);
    // The camera's call of the filter: Start when it has not run, then OnRenderImage with the two
    // render textures' wrappers (null for the back buffer). Nothing without an instance.
    void RenderImageFilter(Object* source, Object* destination);

    // --- The immediate-mode GUI ("OnGUI") ---
    // A behaviour whose script has OnGUI joins the GUI module's behaviours while it is enabled on
    // an active game object and leaves them when it is disabled or destroyed: the module installs
    // these hooks at its start-up (none: the module is stripped, which the behaviour prints).
    struct GUIHooks
    {
        void (*add)(MonoBehaviour& behaviour) = nullptr;
        void (*remove)(MonoBehaviour& behaviour) = nullptr;
    };
    static void SetGUIHooks(const GUIHooks& hooks);
    // The module's call of OnGUI (parameterless): false when the method raised, with the exception
    // in exception (and nothing logged).
    bool CallGUIMethod(ScriptingExceptionPtr* exception);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // A cached parameterless method on the instance; false when it was not called or raised.
    bool InvokeWithoutArguments(ScriptingMethodPtr method, ScriptingExceptionPtr* exception, bool logException);
    void ReportMissingScript();
    bool AcceptsScript(MonoScript* script) const;
    void Rebuild(ScriptingClassPtr klass, ScriptingObject* instance);
    void CreateInstance(ScriptingClassPtr klass, ScriptingObject* instance);
    void ReleaseInstanceState();
    void CallAwake();
    // Runs Start when it has not run yet; false when the behaviour died in it.
    bool StartIfNeeded();
    void CallUpdateMethod(int32_t index);
    void CallUpdateMethodGeneral(int32_t index);
    // The list node of kUpdate, kFixedUpdate or kLateUpdate.
    BehaviourListNode& UpdateNode(int32_t index);
    // Called whenever the instance, the script or the method entries change.
    void ClearDirectUpdateCalls();
    bool IsGameObjectActive() const;
    bool IsStateMachine() const { return m_ScriptCache != nullptr && m_ScriptCache->isStateMachineBehaviour != 0; }

    // What the update walk reads of each behaviour comes first, next to the object's own header,
    // so that a call touches as few cache lines of the behaviour as possible.
    int32_t m_Script = 0;
    ScriptCache* m_ScriptCache = nullptr;
    ScriptingMethodPtr const* m_Methods = nullptr;
    BehaviourListNode m_UpdateNode{this};
    uint8_t m_AwakeDone = 0;
    uint8_t m_StartDone = 0;
    uint8_t m_UseGUILayout = 1;
    uint8_t m_DestroyInProgress = 0;
    BehaviourListNode m_FixedUpdateNode{this};
    BehaviourListNode m_LateUpdateNode{this};
    ListElement m_Coroutines;
    RenderObjectNode m_RenderObjectNode;
    core::string m_Name{MemLabel::String};
    AudioCustomFilter* m_AudioCustomFilter = nullptr;
};
