// The native side of the managed "VexraEngine.MonoBehaviour": coroutines, delayed invocation and
// the GUI-layout flag. `this` is the behaviour's script instance; a destroyed or missing native
// object raises NullReferenceException.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
MonoBehaviour& ThisBehaviour(ScriptingObject* self)
{
    return *ScriptingObjectToNative<MonoBehaviour>(&self);
}

// Coroutines need a behaviour with an instance id.
MonoBehaviour& CoroutineOwner(ScriptingObject* self, const char* refusal)
{
    Object* native = static_cast<Object*>(Scripting::NativePointerOfWrapper(self));
    if (native == nullptr || native->GetInstanceID() == 0 || !native->Is<MonoBehaviour>())
        Scripting::RaiseArgumentException("%s", refusal);
    return *static_cast<MonoBehaviour*>(native);
}

constexpr const char* kStartRefusal = "Coroutines can only be started from a MonoBehaviour";
constexpr const char* kStopRefusal = "Coroutines can only be stopped on a MonoBehaviour";
}  // namespace

void MonoBehaviour_Internal_CancelInvokeAll(ScriptingObject* self)
{
    ThisBehaviour(self).CancelInvokeAll();
}

int32_t MonoBehaviour_Internal_IsInvokingAll(ScriptingObject* self)
{
    return ThisBehaviour(self).IsInvokingAny() ? 1 : 0;
}

void MonoBehaviour_Invoke(ScriptingObject* self, ScriptingStringPtr name, float time)
{
    MonoBehaviour& behaviour = ThisBehaviour(self);
    behaviour.InvokeDelayed(Scripting::StringToCoreString(name).c_str(), time, 0.0f);
}

void MonoBehaviour_InvokeRepeating(ScriptingObject* self, ScriptingStringPtr name, float time, float repeatRate)
{
    MonoBehaviour& behaviour = ThisBehaviour(self);
    behaviour.InvokeDelayed(Scripting::StringToCoreString(name).c_str(), time, repeatRate);
}

void MonoBehaviour_CancelInvoke(ScriptingObject* self, ScriptingStringPtr name)
{
    MonoBehaviour& behaviour = ThisBehaviour(self);
    behaviour.CancelInvoke(Scripting::StringToCoreString(name).c_str());
}

int32_t MonoBehaviour_IsInvoking(ScriptingObject* self, ScriptingStringPtr name)
{
    MonoBehaviour& behaviour = ThisBehaviour(self);
    return behaviour.IsInvoking(Scripting::StringToCoreString(name).c_str()) ? 1 : 0;
}

ScriptingObject* MonoBehaviour_StartCoroutine_Auto_Internal(ScriptingObject* self, ScriptingObject* routine)
{
    Scripting::NullCheck(routine);
    return CoroutineOwner(self, kStartRefusal).StartCoroutineManaged(routine);
}

ScriptingObject* MonoBehaviour_StartCoroutine(ScriptingObject* self, ScriptingStringPtr name, ScriptingObject* value)
{
    Scripting::NullCheck(name);
    MonoBehaviour& behaviour = CoroutineOwner(self, kStartRefusal);
    return behaviour.StartCoroutineByName(Scripting::StringToCoreString(name).c_str(), value);
}

void MonoBehaviour_StopCoroutine(ScriptingObject* self, ScriptingStringPtr name)
{
    MonoBehaviour& behaviour = ThisBehaviour(self);
    behaviour.StopCoroutineByName(Scripting::StringToCoreString(name).c_str());
}

void MonoBehaviour_StopCoroutineViaEnumerator_Auto(ScriptingObject* self, ScriptingObject* routine)
{
    Scripting::NullCheck(routine);
    CoroutineOwner(self, kStopRefusal).StopCoroutineByEnumerator(routine);
}

void MonoBehaviour_StopCoroutine_Auto(ScriptingObject* self, ScriptingObject* routine)
{
    Coroutine* record = Scripting::NullCheck(routine != nullptr ? Coroutine::FromManaged(routine) : nullptr);
    CoroutineOwner(self, kStopRefusal).StopCoroutineByHandle(record);
}

void MonoBehaviour_StopAllCoroutines(ScriptingObject* self)
{
    ThisBehaviour(self).StopAllCoroutines();
}

int32_t MonoBehaviour_get_useGUILayout(ScriptingObject* self)
{
    return ThisBehaviour(self).GetUseGUILayout() ? 1 : 0;
}

void MonoBehaviour_set_useGUILayout(ScriptingObject* self, int32_t value)
{
    ThisBehaviour(self).SetUseGUILayout(value != 0);
}

// The managed "Coroutine" handle lets its record go (its finalizer calls this); a null handle or
// one without a record does nothing. The handle's field is cleared first, so that a later call
// (the finalizer after an earlier release) finds nothing: the record goes exactly once.
void Coroutine_ReleaseCoroutine(ScriptingObject* self)
{
    if (self == nullptr)
        return;
    Coroutine* record = Coroutine::FromManaged(self);
    Scripting::SetNativePointerOfWrapper(self, nullptr);
    Coroutine::Finalize(record);
}
