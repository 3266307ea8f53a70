#pragma once
// The message methods the engine calls on behaviour scripts by name: the one list of their names.
//
// A behaviour class (derived from VexraEngine::MonoBehaviour) registers each message method it
// declares itself through CV_CLASS (CvDescribeMessages below); it names none of them twice. The
// script cache's fixed method table is built from the first list; the second names the engine
// messages that reach scripts (the registered messages sent to scripts, checked by the scripting
// core's tests).
#include <concepts>
#include <type_traits>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"

// The fixed entries of the script cache's method table, in the table's order. X(name) for a
// method scripts declare; INTERNAL("name") for an entry only the engine's own classes answer.
#define VEXRA_SCRIPT_CACHE_FIXED_MESSAGES(X, INTERNAL)                                                   \
    X(Update) X(LateUpdate) X(FixedUpdate) X(Awake) INTERNAL("__internalAwake") X(Start) X(Main)         \
    X(OnRenderObject) X(OnEnable) X(OnDisable) INTERNAL("OnDisableINTERNAL") X(Start) X(Main)            \
    X(OnRenderImage) X(OnDrawGizmos) X(OnGUI) X(OnValidate) X(OnSerializeNetworkView)                    \
    X(OnNetworkInstantiate) X(OnDestroy) X(OnAudioFilterRead) X(OnDidApplyAnimationProperties)

// The engine messages sent to scripts: application, rendering, hierarchy, collision, trigger,
// joint, particle and network messages.
#define VEXRA_SCRIPT_ENGINE_MESSAGES(X)                                                                  \
    X(OnAnimatorIK) X(OnAnimatorMove) X(OnApplicationFocus) X(OnApplicationPause) X(OnApplicationQuit)   \
    X(OnBecameInvisible) X(OnBecameVisible) X(OnBeforeTransformParentChanged) X(OnCanvasGroupChanged)    \
    X(OnCanvasHierarchyChanged) X(OnCollisionEnter) X(OnCollisionEnter2D) X(OnCollisionExit)             \
    X(OnCollisionExit2D) X(OnCollisionStay) X(OnCollisionStay2D) X(OnConnectedToServer)                  \
    X(OnControllerColliderHit) X(OnDisconnectedFromMasterServer) X(OnDisconnectedFromServer)             \
    X(OnFailedToConnect) X(OnFailedToConnectToMasterServer) X(OnJointBreak) X(OnJointBreak2D)            \
    X(OnLevelWasLoaded) X(OnMasterServerEvent) X(OnParticleCollision) X(OnParticleTrigger)               \
    X(OnPlayerConnected) X(OnPlayerDisconnected) X(OnPostRender) X(OnPreCull) X(OnPreRender)             \
    X(OnRectTransformDimensionsChange) X(OnServerInitialized) X(OnTerrainChanged)                        \
    X(OnTransformChildrenChanged) X(OnTransformParentChanged) X(OnTriggerEnter) X(OnTriggerEnter2D)      \
    X(OnTriggerExit) X(OnTriggerExit2D) X(OnTriggerStay) X(OnTriggerStay2D) X(OnWillRenderObject)

#define VEXRA_DETAIL_NO_INTERNAL_MESSAGE(text)
// Every message name scripts declare (a name may come twice: it registers once).
#define VEXRA_SCRIPT_MESSAGES(X) \
    VEXRA_SCRIPT_CACHE_FIXED_MESSAGES(X, VEXRA_DETAIL_NO_INTERNAL_MESSAGE) VEXRA_SCRIPT_ENGINE_MESSAGES(X)

namespace VexraEngine
{
class MonoBehaviour;
class ScriptableObject;

namespace detail
{
// The class of a member function pointer.
template <class M>
struct MemberClass;
template <class R, class C, class... A>
struct MemberClass<R (C::*)(A...)>
{
    using Type = C;
};
template <class R, class C, class... A>
struct MemberClass<R (C::*)(A...) const>
{
    using Type = C;
};
template <class R, class C, class... A>
struct MemberClass<R (C::*)(A...) noexcept>
{
    using Type = C;
};
template <class R, class C, class... A>
struct MemberClass<R (C::*)(A...) const noexcept>
{
    using Type = C;
};

// The declaring class of the one member of an overload set with no parameter / one parameter
// (deduction picks the member when exactly one has that shape).
template <class C, class R>
C* DeclaringClassOfNullary(R (C::*)());
template <class C, class R, class A>
C* DeclaringClassOfUnary(R (C::*)(A));

// Reports a message name the class declares more than once (an overload set cannot be registered
// by name without guessing which member the engine is to call).
void ReportOverloadedMessage(const cv::Class* klass, const char* name);
}  // namespace detail

// The message describer of behaviour and scriptable-object classes, found by argument-dependent
// lookup from CV_CLASS: each public message method the class declares itself (not one it
// inherits) is registered under its name; a method returning cv::Coroutine counts (Start as a
// coroutine). A private one is out of reach and is listed with CV_METHODS.
template <class T>
    requires(std::is_base_of_v<MonoBehaviour, T> || std::is_base_of_v<ScriptableObject, T>)
void CvDescribeMessages(cv::ClassBuilder& builder, T*)
{
#define VEXRA_DETAIL_DESCRIBE_MESSAGE(name)                                                                    \
    if constexpr (requires { &T::name; })                                                                      \
    {                                                                                                          \
        if constexpr (std::is_member_function_pointer_v<decltype(&T::name)>)                                  \
            if constexpr (std::is_same_v<typename detail::MemberClass<decltype(&T::name)>::Type, T>)           \
                builder.Method<&T::name>(#name);                                                               \
    }                                                                                                          \
    else if constexpr (requires { {detail::DeclaringClassOfNullary(&T::name)} -> std::same_as<T*>; } ||        \
                       requires { {detail::DeclaringClassOfUnary(&T::name)} -> std::same_as<T*>; })            \
        detail::ReportOverloadedMessage(T::StaticClass(), #name);
    VEXRA_SCRIPT_MESSAGES(VEXRA_DETAIL_DESCRIBE_MESSAGE)
#undef VEXRA_DETAIL_DESCRIBE_MESSAGE
}
}  // namespace VexraEngine
