#pragma once
// The trigger and collision message handlers of a test's recording component:
//
//     RegisterPhysicsProbeHandlers<Probe>(true);  // Probe::Trigger and Probe::Collision, with stays
//
// Probe::Trigger(receiver, message name, data) hears "OnTriggerEnter", "OnTriggerStay" and
// "OnTriggerExit"; Probe::Collision the collision messages, "OnCollisionStay" only when asked (a
// probe without it makes resting pairs send nothing).
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageHandler.h"

template <class Probe>
void RegisterPhysicsProbeHandlers(bool collisionStay)
{
    MessageHandler& h = MessageHandler::Get();
    const ClassType* type = Probe::GetClassTypeStatic();
    h.RegisterMessageCallback(type, kOnTriggerEnter, [](Object* r, int32_t, MessageData& d) { Probe::Trigger(r, "OnTriggerEnter", d); },
                              kOnTriggerEnter.parameterType);
    h.RegisterMessageCallback(type, kOnTriggerStay, [](Object* r, int32_t, MessageData& d) { Probe::Trigger(r, "OnTriggerStay", d); },
                              kOnTriggerStay.parameterType);
    h.RegisterMessageCallback(type, kOnTriggerExit, [](Object* r, int32_t, MessageData& d) { Probe::Trigger(r, "OnTriggerExit", d); },
                              kOnTriggerExit.parameterType);
    h.RegisterMessageCallback(type, kOnCollisionEnter,
                              [](Object* r, int32_t, MessageData& d) { Probe::Collision(r, "OnCollisionEnter", d); },
                              kOnCollisionEnter.parameterType);
    if (collisionStay)
        h.RegisterMessageCallback(type, kOnCollisionStay,
                                  [](Object* r, int32_t, MessageData& d) { Probe::Collision(r, "OnCollisionStay", d); },
                                  kOnCollisionStay.parameterType);
    h.RegisterMessageCallback(type, kOnCollisionExit,
                              [](Object* r, int32_t, MessageData& d) { Probe::Collision(r, "OnCollisionExit", d); },
                              kOnCollisionExit.parameterType);
}
