#pragma once
// Animation events at run time: the call of one clip event on the script behaviours of the
// animated game object. The named method is looked up on each behaviour's script class (with its
// bases, cached) and called with at most one argument chosen by its parameter type: float ->
// floatParameter, int -> intParameter, string -> data, an enum -> intParameter, an engine Object
// class -> the resolved objectReferenceParameter (null when it does not resolve; an object of
// another class falls to the enum test), AnimationEvent -> a managed copy of the event. A method
// of another signature logs
//   "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1
//    parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent."
// for that behaviour and firing; the other behaviours still run. A behaviour without the method is
// skipped silently. Immediate destruction is disallowed during the call (handlers that destroy
// objects have them destroyed later), so the firing state and component stay valid.
#include <cstdint>

struct AnimationEvent;
class AnimationClip;
class AnimationState;
namespace Vexra
{
class Component;
}
using Vexra::Component;
class GameObject;
namespace System
{
class Object;
}

// Calls the event on the component's game object (the legacy component or an animator); false
// when the game object is not active in the hierarchy (nothing called), true otherwise, also when
// nobody received it.
bool FireAnimationEvent(const AnimationEvent& event, Component& component, AnimationState* state);

// The events an animator's clip state crossed, from the previous clip time p to the current c
// (seconds, accumulated over cycles, not wrapped; L the clip's average duration). Forward (c > p,
// speed not negative, -0 counting as negative): a looping clip past its end spans
// N = trunc(c / L) + 1 cycles, the events of cycle i at L * i + time fire when p < t <= c (an
// event at 0 in the last of two or more cycles only with endOfCycle). Backward (c < p): cycles
// from c, t = time - L * i fires when c <= t < p. The event list is copied first (a handler may
// change it); firing stops when the component's game object is no longer active. Answers how many
// events fired.
int32_t FireClipEvents(AnimationClip& clip, float previous, float current, float speed, bool endOfCycle, Component& component);

// Where fired events go: by default the script call above. The dispatcher receives the event, the
// active game object and the firing state (null without); tests and tools may observe events
// through their own (null restores the script call).
using AnimationEventDispatcher = void (*)(const AnimationEvent& event, GameObject& gameObject, AnimationState* state);
void SetAnimationEventDispatcher(AnimationEventDispatcher dispatcher);

// The script call of one event on every script behaviour of the game object.
void CallScriptAnimationEvent(const AnimationEvent& event, GameObject& gameObject, AnimationState* state);

// Makes the managed AnimationEvent handed to a handler whose parameter has that class (the
// binding layer owns the managed class's layout and sets this; null: such handlers get the
// signature error).
using ManagedAnimationEventFactory = System::Object* (*)(const AnimationEvent& event, AnimationState* state);
void SetManagedAnimationEventFactory(ManagedAnimationEventFactory factory);
