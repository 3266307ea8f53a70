/*
 * Connects script behaviours to the GUI manager and carries its calls into managed code.
 * Behaviours join and leave through hooks set on MonoBehaviour; each one that joins gets a
 * ScriptGUIBehaviour record, which the manager asks to draw and which supplies the managed begin,
 * OnGUI and end steps. The managed methods come from one table, filled on first use.
 * IMGUIModuleInitialize must run before behaviours can join, and IMGUIModuleCleanup takes hooks,
 * records, manager and module away, after which the module can be started again.
 */
#include "Runtime/IMGUI/IMGUIModule.h"

#include <map>
#include <mutex>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"

namespace
{
constexpr const char* kAssembly = "VexraEngine.dll";
constexpr const char* kNamespace = "VexraEngine";

// The managed methods the module calls, looked up on first use after each start.
struct IMGUIScriptingClasses
{
    bool looked = false;
    ScriptingClassPtr guiStyle = nullptr;
    ScriptingMethodPtr beginGUI = nullptr;
    ScriptingMethodPtr endGUI = nullptr;
    ScriptingMethodPtr endGUIFromException = nullptr;
    ScriptingMethodPtr makeMasterEventCurrent = nullptr;
    ScriptingMethodPtr getGUITargetAttrValue = nullptr;
};
IMGUIScriptingClasses s_Classes;

const IMGUIScriptingClasses& GetIMGUIScriptingClasses()
{
    if (!s_Classes.looked)
    {
        // Set before the lookups, so that a method that was not found is not searched for and
        // reported again on each call; the code that invokes the methods tests for null instead.
        s_Classes.looked = true;
        s_Classes.makeMasterEventCurrent =
            Scripting::FindMethodOrReport(kAssembly, kNamespace, "Event", "Internal_MakeMasterEventCurrent");
        s_Classes.guiStyle = Scripting::FindClass(kAssembly, kNamespace, "GUIStyle");
        s_Classes.getGUITargetAttrValue =
            Scripting::FindMethodOrReport(kAssembly, kNamespace, "GUITargetAttribute", "GetGUITargetAttrValue");
        s_Classes.beginGUI = Scripting::FindMethodOrReport(kAssembly, kNamespace, "GUIUtility", "BeginGUI");
        s_Classes.endGUI = Scripting::FindMethodOrReport(kAssembly, kNamespace, "GUIUtility", "EndGUI");
        s_Classes.endGUIFromException =
            Scripting::FindMethodOrReport(kAssembly, kNamespace, "GUIUtility", "EndGUIFromException");
    }
    return s_Classes;
}

// The displays a script class's OnGUI draws on (its GUITargetAttribute): 1 (display 0) without a
// class, without the managed lookup, for an OnGUI without the attribute (-1) or when it raises.
uint32_t GetGUITargetDisplays(ScriptingClassPtr scriptClass)
{
    ScriptingMethodPtr method = GetIMGUIScriptingClasses().getGUITargetAttrValue;
    if (scriptClass == nullptr || method == nullptr)
        return 1u;
    ScriptingInvocation invocation(method);
    invocation.AddObject(reinterpret_cast<ScriptingObject*>(Scripting::TypeObjectForClass(scriptClass)));
    invocation.AddString("OnGUI");
    // An exception here only leads to the default display, so it is not logged.
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    const int32_t mask = invocation.InvokeInt(&exception);
    // The value is a mask with bit 0 for display 0: a returned 2 stays 2, while -1 or an exception
    // gives 1. Without the test, the cast would turn -1 into a mask with every bit set.
    return exception != nullptr || mask == -1 ? 1u : static_cast<uint32_t>(mask);
}

// A script behaviour as the GUI manager sees it; its OnGUI runs between the managed begin and end,
// for the displays its class's GUITargetAttribute names (read when it joins).
class ScriptGUIBehaviour final : public GUIBehaviour, private GUIScriptCall
{
public:
    explicit ScriptGUIBehaviour(MonoBehaviour& behaviour)
        : m_Behaviour(behaviour), m_InstanceID(behaviour.GetInstanceID()),
          m_DisplayMask(GetGUITargetDisplays(behaviour.GetScriptClass()))
    {
    }
    int32_t GetInstanceID() const override { return m_InstanceID; }
    uint32_t GetDisplayMask() const override { return m_DisplayMask; }
    // Compares addresses and reads only the copied id, never the behaviour itself, so it can be
    // asked after the behaviour has been destroyed.
    bool IsAlive() const override { return Object::IDToPointer(m_InstanceID) == &m_Behaviour; }
    bool GetUseGUILayout() const override { return m_Behaviour.GetUseGUILayout(); }
    ObjectGUIState& GetObjectGUIState() override { return m_Object; }
    // Returns false when the behaviour has no managed instance. Otherwise CallOnGUI receives this
    // object as its GUIScriptCall and reaches the private overrides below through it.
    bool DoGUI(bool useLayout, int32_t skinMode, int32_t display) override
    {
        if (!m_Behaviour.HasInstance())
            return false;
        return CallOnGUI(display, m_Object, useLayout, skinMode, *this, m_InstanceID);
    }

private:
    void BeginGUI(int32_t skinMode, int32_t instanceID, bool useLayout) override
    {
        // Without the managed method the step is skipped and OnGUI can still run.
        if (ScriptingMethodPtr method = GetIMGUIScriptingClasses().beginGUI)
        {
            ScriptingInvocation invocation(method);
            invocation.AddInt(skinMode);
            invocation.AddInt(instanceID);
            invocation.AddInt(useLayout ? 1 : 0);
            invocation.instanceID = instanceID;
            invocation.Invoke();
        }
    }
    // The exception lives in a strong handle from the raise until it was ended (and logged).
    bool OnGUI() override
    {
        ScriptingExceptionPtr exception = nullptr;
        if (m_Behaviour.CallGUIMethod(&exception))
            return true;
        // Kept for EndGUIFromException and LogException, which run after this call has returned
        // and the local pointer is gone.
        ScriptingGCHandle::AcquireStrong(m_Exception, reinterpret_cast<ScriptingObject*>(exception));
        return false;
    }
    // Resolved afresh at each use, because a plain pointer stored between calls would not keep the
    // managed object alive.
    ScriptingExceptionPtr Exception() const
    {
        return reinterpret_cast<ScriptingExceptionPtr>(ScriptingGCHandle::Resolve(m_Exception));
    }
    void EndGUI(bool useLayout) override
    {
        if (ScriptingMethodPtr method = GetIMGUIScriptingClasses().endGUI)
        {
            ScriptingInvocation invocation(method);
            invocation.AddInt(useLayout ? 1 : 0);
            invocation.instanceID = m_InstanceID;
            invocation.Invoke();
        }
    }
    // Asks managed code whether it deals with the exception itself. On true the handle is released
    // here; on false, also when the method is missing, it stays held because LogException still
    // has to read it.
    bool EndGUIFromException() override
    {
        ScriptingMethodPtr method = GetIMGUIScriptingClasses().endGUIFromException;
        if (method == nullptr)
            return false;
        ScriptingInvocation invocation(method);
        invocation.AddObject(reinterpret_cast<ScriptingObject*>(Exception()));
        invocation.instanceID = m_InstanceID;
        const bool handled = invocation.InvokeBool();
        if (handled)
            ScriptingGCHandle::Release(m_Exception);
        return handled;
    }
    void LogException(int32_t instanceID) override
    {
        if (ScriptingExceptionPtr exception = Exception())
            Scripting::LogException(exception, instanceID, nullptr);
        // Released whether or not there was an exception to log, which ends what OnGUI acquired.
        ScriptingGCHandle::Release(m_Exception);
    }

    MonoBehaviour& m_Behaviour;
    int32_t m_InstanceID;
    uint32_t m_DisplayMask;
    // Lives as long as the record, so the behaviour's GUI state carries over from one event to the
    // next.
    ObjectGUIState m_Object;
    ScriptingGCHandle m_Exception;

public:
    // Covers a record deleted while an exception is still held.
    ~ScriptGUIBehaviour() override { ScriptingGCHandle::Release(m_Exception); }
};

using GUIRecords = std::map<MonoBehaviour*, ScriptGUIBehaviour*>;
// Null before initialisation and after clean-up; adding and removing then do nothing.
GUIRecords* s_Records = nullptr;
// A behaviour leaves the records on the main thread when it is disabled and again from its
// destructor, which the batch-delete thread runs: the map is taken under this lock.
std::mutex s_RecordsMutex;

void AddBehaviour(MonoBehaviour& behaviour)
{
    GUIManager* manager = GetGUIManagerIfExists();
    if (manager == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_RecordsMutex);
    if (s_Records == nullptr)
        return;
    // A new key starts with a null pointer, and the reference stores the new record straight into
    // the map. A behaviour already present keeps its record and is only handed to the manager
    // again.
    ScriptGUIBehaviour*& record = (*s_Records)[&behaviour];
    if (record == nullptr)
        record = VEXRA_NEW(ScriptGUIBehaviour, MemLabel::Default)(behaviour);
    manager->AddGUIBehaviour(*record);
}

void RemoveBehaviour(MonoBehaviour& behaviour)
{
    std::lock_guard<std::mutex> lock(s_RecordsMutex);
    if (s_Records == nullptr)
        return;
    auto found = s_Records->find(&behaviour);
    // The second call for a behaviour, the one from its destructor, normally ends here.
    if (found == s_Records->end())
        return;
    // The manager has to let go of the record before it is deleted, or it would keep a reference
    // to freed memory.
    if (GUIManager* manager = GetGUIManagerIfExists())
        manager->RemoveGUIBehaviour(*found->second);
    VEXRA_DELETE(found->second, MemLabel::Default);
    s_Records->erase(found);
}

// Given to the manager as its master event hook; without the managed method it does nothing.
void MakeMasterEventCurrent(int32_t display)
{
    if (ScriptingMethodPtr method = GetIMGUIScriptingClasses().makeMasterEventCurrent)
    {
        ScriptingInvocation invocation(method);
        invocation.AddInt(display);
        invocation.Invoke();
    }
}

// A GUI event that used the mouse takes it from the scripts' mouse events of the frame.
void SetScriptMouseMoved()
{
    if (ScriptingMethodPtr method = GetCoreScriptingClasses().sendMouseEvents_SetMouseMoved)
    {
        ScriptingInvocation invocation(method);
        invocation.Invoke();
    }
}

class IMGUIModule final : public IIMGUI
{
public:
    // The first call may fill the whole table, so scripting has to be running by then.
    cv::Class* GetGUIStyleClass() override { return GetIMGUIScriptingClasses().guiStyle; }
    void ClearDevConsole() override {}
    bool IsDevConsoleVisible() override { return false; }
    void SetDevConsoleVisible(bool) override {}
};
}  // namespace

void IMGUIModuleInitialize()
{
    // A second start without a clean-up between changes nothing.
    if (GetIMGUIModule() != nullptr)
        return;
    SetIMGUIModule(VEXRA_NEW(IMGUIModule, MemLabel::Default)());
    // Has to come before the two hooks, which are set on the manager without a null test.
    InitGUIManager();
    GetGUIManagerIfExists()->SetMasterEventHook(&MakeMasterEventCurrent);
    GetGUIManagerIfExists()->SetMouseMovedHook(&SetScriptMouseMoved);
    // Made before the MonoBehaviour hooks are set, since AddBehaviour drops a behaviour while
    // there is no map.
    s_Records = VEXRA_NEW(GUIRecords, MemLabel::Default)();
    s_Classes = IMGUIScriptingClasses();
    MonoBehaviour::SetGUIHooks({&AddBehaviour, &RemoveBehaviour});
}

void IMGUIModuleCleanup()
{
    IIMGUI* module = GetIMGUIModule();
    if (module == nullptr)
        return;
    // The hooks go first, so that no further behaviour joins while the records are being deleted.
    MonoBehaviour::SetGUIHooks({});
    {
        // RemoveBehaviour may be running on the batch-delete thread. Once the lock is free it
        // finds a null map and returns, so a record is not deleted twice.
        std::lock_guard<std::mutex> lock(s_RecordsMutex);
        if (s_Records != nullptr)
            for (auto& [behaviour, record] : *s_Records)
                VEXRA_DELETE(record, MemLabel::Default);
        VEXRA_DELETE(s_Records, MemLabel::Default);
        s_Records = nullptr;
    }
    CleanupGUIManager();
    ReleaseGUIMaterials();
    // Unregistered before the delete, so that GetIMGUIModule does not hand out a freed module.
    SetIMGUIModule(nullptr);
    VEXRA_DELETE(static_cast<IMGUIModule*>(module), MemLabel::Default);
    // Forgets the class and method pointers, so the next start looks them up again and does not
    // use those of the ended run.
    s_Classes = IMGUIScriptingClasses();
}
