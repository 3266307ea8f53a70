/*
 * Turns pause, focus, low-memory and quit reports into engine state, callback-array events and
 * messages to game objects. The pause state is read and written through GetPlayerPauseState and
 * SetPlayerPauseState, while focus is a byte kept here. Focus and quit share the broadcast to
 * active game objects; pause and low memory go through the global callback arrays. Pause, focus
 * and quit check that a settings manager exists before they change anything.
 */
#include "Runtime/Player/PlayerPause.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/VR/VRDevice.h"

namespace
{
// Reads as unfocused until the first SetPlayerFocus(true) that arrives after the build settings
// exist.
constinit uint8_t s_PlayerFocus = 0;
alignas(16) constinit const uint8_t s_FramePresentRecord[64] = {};
}  // namespace

void BroadcastMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    dynamic_array<int32_t, alignof(int32_t)> ids(MemLabel::TempAlloc);
    Object::FindAllObjectIDsOfType(GameObject::GetClassTypeStatic(), ids, false);
    for (int32_t id : ids)
    {
        // Each id is resolved at its own turn, so an object destroyed by an earlier receiver gives
        // null and is skipped.
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->Is<GameObject>())
            continue;
        GameObject& gameObject = *static_cast<GameObject*>(object);
        // Tested at delivery, so an object deactivated by an earlier receiver gets no message.
        if (gameObject.IsActiveInHierarchy())
            gameObject.SendMessage(message, data);
    }
}

void SetPlayerPause(int32_t newState, bool notify)
{
    const int32_t current = GetPlayerPauseState();
    // In state 2 a request for 1 stops here, so the weaker pause cannot replace the platform's; in
    // state 1 a request for 2 goes on.
    if (newState == current || (newState == 1 && current == 2) || GetGameManagerIfExists(kBuildSettings) == nullptr)
        return;
    // The VR device (when one exists) may refuse the change; audio pauses with its module.
    VRDevice* device = GetVRDevice();
    // The refusal comes before any side effect, so a refused change leaves time, cursor and state
    // as they were.
    if (device != nullptr && !device->AllowPauseChange(newState))
        return;
    TimeManagerServices::NotifyPause();
    // A platform pause loses the cursor's focus and releases any lock; locking is allowed again
    // once the player runs.
    ScreenManager& screen = GetScreenManager();
    if (newState == 2)
    {
        screen.SetFocus(false);
        screen.SetAllowCursorLock(false);
    }
    else if (newState == 0)
        screen.SetAllowCursorLock(true);
    // Stored before the device and the callbacks are told, so code they run already reads the new
    // state.
    SetPlayerPauseState(newState);
    if (device != nullptr && newState != 1)
        device->OnPauseChanged(newState == 2);
    if (newState == 1 || !notify)
        return;
    GetGlobalCallbackArrays().playerPaused.Invoke(newState == 2);
}

void SetPlayerFocus(bool focused)
{
    if (GetGameManagerIfExists(kBuildSettings) == nullptr)
        return;
    // Written before the broadcast, so a receiver that calls GetPlayerFocus gets the new value.
    s_PlayerFocus = focused ? 1 : 0;
    MessageData data;
    data.SetBool(focused, FindTypeByClassID(100001));
    BroadcastMessageToActiveGameObjects(kOnApplicationFocus, data);
}

bool GetPlayerFocus() { return s_PlayerFocus != 0; }

void NotifyLowMemory()
{
    GetGlobalCallbackArrays().lowMemory.Invoke();
    // The scripts' low-memory event, once their assemblies are loaded.
    if (GetMonoManagerIfExists() == nullptr)
        return;
    if (ScriptingMethodPtr callLowMemory = GetCoreScriptingClasses().application_CallLowMemory)
    {
        ScriptingInvocation invocation(callLowMemory);
        invocation.Invoke();  // an exception is logged
    }
}

bool RequestPlayerQuit(bool forced)
{
    if (GetGameManagerIfExists(kPlayerSettings) == nullptr)
        return true;
    // Raised before the broadcast because receivers cancel by clearing it during the message; the
    // check below reads it back.
    InputManagerServices::SetQuitRequested();
    MessageData data;
    BroadcastMessageToActiveGameObjects(kOnApplicationQuit, data);
    if (!forced && !InputManagerServices::IsQuitRequested())
        return false;

    // Reached only once the quit is certain, so a cancelled quit leaves managers, cursor and
    // preloading untouched.
    for (int32_t slot : {int32_t(kNetworkManager), int32_t(kMasterServerInterface)})
        if (Object* manager = GetGameManagerIfExists(slot))
            static_cast<GameManager*>(manager)->ManagerOnQuit();
    ScreenManager& screen = GetScreenManager();
    screen.SetShowCursor(true);
    screen.SetFocus(false);
    screen.SetLockCursorState(0);
    screen.SetAllowCursorLock(false);
    StopPreloadManager();
    // Unloading every scene: the run-time scenes' own unloading comes with scene loading; their
    // objects are destroyed by the engine's clean-up.
    return true;
}

bool ShouldRunInBackground()
{
    Object* settings = GetGameManagerIfExists(kPlayerSettings);
    return settings != nullptr && static_cast<PlayerSettings*>(settings)->runInBackground;
}

const void* GetFramePresentRecord() { return s_FramePresentRecord; }
