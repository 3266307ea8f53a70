/*
 * Defines the engine's built-in message records as global objects and hands them to the message
 * registry. A record starts with its name and a number, and in some cases a further string; a
 * table then pairs each record with the class id of the data it carries. RegisterBuiltinMessages
 * walks that table once from top to bottom, turns each id into a class record, stores it in the
 * message and registers the message. The class registry must therefore be able to answer for the
 * ids in the table before that call, and a record's parameter type is not filled in from the table
 * until then.
 */
#include "Runtime/Objects/BuiltinMessages.h"

#include "Runtime/Objects/ClassList.h"

// The records. Parameter types are class records of the registry; they are filled in by
// RegisterBuiltinMessages from the class ids of the list below.
constinit MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0);
// constinit makes the compiler reject a record that would need run-time initialisation, so the
// records are usable from static initialisers in other source files, whatever order those run in.
// They are not const because registration writes parameterType into them.
constinit MessageIdentifier kOnAnimatorIK("OnAnimatorIK", 13);
constinit MessageIdentifier kOnAnimatorMove("OnAnimatorMove", 13);
// A separate message from kOnAnimatorMove, not an alias: this one carries data of class 100006,
// while kOnAnimatorMove carries none.
constinit MessageIdentifier kOnAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0);
constinit MessageIdentifier kOnApplicationFocus("OnApplicationFocus", 1);
constinit MessageIdentifier kOnApplicationPause("OnApplicationPause", 1);
constinit MessageIdentifier kOnApplicationQuit("OnApplicationQuit", 1);
constinit MessageIdentifier kOnBecameInvisible("OnBecameInvisible", 1);
constinit MessageIdentifier kOnBecameVisible("OnBecameVisible", 1);
constinit MessageIdentifier kOnBeforeTransformParentChanged("OnBeforeTransformParentChanged", 1);
constinit MessageIdentifier kOnCanvasGroupChanged("OnCanvasGroupChanged", 1);
constinit MessageIdentifier kOnCanvasHierarchyChanged("OnCanvasHierarchyChanged", 1);
// The 3D and 2D collision messages differ in their data: the three 3D ones use class 100004, the
// three 2D ones class 100007. A receiver of one kind can't be handed the other's data.
constinit MessageIdentifier kOnCollisionEnter("OnCollisionEnter", 9);
constinit MessageIdentifier kOnCollisionEnter2D("OnCollisionEnter2D", 9);
constinit MessageIdentifier kOnCollisionExit("OnCollisionExit", 9);
constinit MessageIdentifier kOnCollisionExit2D("OnCollisionExit2D", 9);
constinit MessageIdentifier kOnCollisionStay("OnCollisionStay", 9);
constinit MessageIdentifier kOnCollisionStay2D("OnCollisionStay2D", 9);
constinit MessageIdentifier kOnCompositeColliderAdded("OnCompositeColliderAdded", 0);
constinit MessageIdentifier kOnCompositeColliderRemoved("OnCompositeColliderRemoved", 0);
constinit MessageIdentifier kOnConnectedToServer("OnConnectedToServer", 1);
constinit MessageIdentifier kOnControllerColliderHit("OnControllerColliderHit", 1);
constinit MessageIdentifier kOnDidAddComponent("OnDidAddComponent", 0);
constinit MessageIdentifier kOnDidDeleteMotion("OnDidDeleteMotion", 0);
constinit MessageIdentifier kOnDidModifyAnimatorController("OnDidModifyAnimatorController", 0);
constinit MessageIdentifier kOnDidModifyAvatar("OnDidModifyAvatar", 0);
constinit MessageIdentifier kOnDidModifyMesh("OnDidModifyMesh", 0);
constinit MessageIdentifier kOnDidModifyMeshBounds("OnDidModifyMeshBounds", 0);
// The one OnDidModify message that carries data (class 43); the others are registered with none.
constinit MessageIdentifier kOnDidModifyMeshDelete("OnDidModifyMeshDelete", 0);
constinit MessageIdentifier kOnDidModifyMotion("OnDidModifyMotion", 0);
constinit MessageIdentifier kOnDidModifyOverrideClip("OnDidModifyOverrideClip", 0);
constinit MessageIdentifier kOnDidRemoveComponent("OnDidRemoveComponent", 0);
constinit MessageIdentifier kOnDidVelocityChange("OnDidVelocityChange", 12);
// Nine records pass a fourth argument, and the table gives all nine the same class id, 100000. The
// string is thus the only thing here that sets their data apart from that of the other messages
// with this id, such as kOnLevelWasLoaded.
constinit MessageIdentifier kOnDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", 1, nullptr, "NetworkDisconnection");
constinit MessageIdentifier kOnDisconnectedFromServer("OnDisconnectedFromServer", 1, nullptr, "NetworkDisconnection");
constinit MessageIdentifier kOnFailedToConnect("OnFailedToConnect", 1, nullptr, "NetworkConnectionError");
constinit MessageIdentifier kOnFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", 1, nullptr,
                                                                 "NetworkConnectionError");
constinit MessageIdentifier kOnJointBreak("OnJointBreak", 1);
// Unlike kOnJointBreak, which carries class 100002, the 2D message is registered without data.
constinit MessageIdentifier kOnJointBreak2D("OnJointBreak2D", 1);
constinit MessageIdentifier kOnLayersChanged("OnLayersChanged", 0);
constinit MessageIdentifier kOnLevelWasLoaded("OnLevelWasLoaded", 1);
constinit MessageIdentifier kOnMasterServerEvent("OnMasterServerEvent", 1, nullptr, "MasterServerEvent");
constinit MessageIdentifier kOnMeshFilterChanged("OnMeshFilterChanged", 0);
constinit MessageIdentifier kOnParticleCollision("OnParticleCollision", 1);
constinit MessageIdentifier kOnParticleTrigger("OnParticleTrigger", 1);
constinit MessageIdentifier kOnPlayerConnected("OnPlayerConnected", 1, nullptr, "NetworkPlayer");
constinit MessageIdentifier kOnPlayerDisconnected("OnPlayerDisconnected", 1, nullptr, "NetworkPlayer");
constinit MessageIdentifier kOnPostRender("OnPostRender", 5);
constinit MessageIdentifier kOnPreCull("OnPreCull", 5);
constinit MessageIdentifier kOnPreRender("OnPreRender", 5);
constinit MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", 1);
constinit MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", 0);
constinit MessageIdentifier kOnServerInitialized("OnServerInitialized", 1, nullptr, "NetworkPlayer");
constinit MessageIdentifier kOnSetPolygon2D("OnSetPolygon2D", 0);
constinit MessageIdentifier kOnSpriteTilingPropertyChange("OnSpriteTilingPropertyChange", 0);
constinit MessageIdentifier kOnTerrainChanged("OnTerrainChanged", 1, nullptr, "TerrainChangedFlags");
constinit MessageIdentifier kOnTransformChanged("OnTransformChanged", 8);
constinit MessageIdentifier kOnTransformChildrenChanged("OnTransformChildrenChanged", 1);
constinit MessageIdentifier kOnTransformParentChanged("OnTransformParentChanged", 1);
// The trigger messages split like the collision ones: class 56 for the three 3D messages, class 53
// for the three 2D ones.
constinit MessageIdentifier kOnTriggerEnter("OnTriggerEnter", 1);
constinit MessageIdentifier kOnTriggerEnter2D("OnTriggerEnter2D", 1);
constinit MessageIdentifier kOnTriggerExit("OnTriggerExit", 1);
constinit MessageIdentifier kOnTriggerExit2D("OnTriggerExit2D", 1);
constinit MessageIdentifier kOnTriggerStay("OnTriggerStay", 9);
constinit MessageIdentifier kOnTriggerStay2D("OnTriggerStay2D", 1);
constinit MessageIdentifier kOnWillRenderObject("OnWillRenderObject", 13);

namespace
{
// One row of the registration table. It holds a class id and not a class record, because the id is
// known at compile time while the record is looked up when registration runs.
struct BuiltinMessageEntry
{
    // Points to one of the records above and must not be null, since registration writes through
    // it. The table's length is fixed by kBuiltinMessageCount: a surplus row does not compile, but
    // a missing one leaves a null pointer at the end. A new message therefore needs its record,
    // its row and a raised count together.
    MessageIdentifier* message;
    ClassID parameterClassID;  // kUndefinedClassID: no data
};

// Marks a row without data; registration compares against it to skip the class lookup.
constexpr ClassID kNoData = kUndefinedClassID;

// Registration order: the engine core's physics, particle and animation messages, then the object
// model's own, then every other message by name.
const BuiltinMessageEntry kBuiltinMessages[kBuiltinMessageCount] = {
    {&kOnAnimatorMove, kNoData},
    {&kOnAnimatorMoveBuiltin, 100006},
    {&kOnAnimatorIK, 100000},
    {&kOnParticleCollision, 1},
    {&kOnParticleTrigger, kNoData},
    {&kOnTriggerEnter, 56},
    {&kOnTriggerExit, 56},
    {&kOnTriggerStay, 56},
    {&kOnCollisionEnter, 100004},
    {&kOnCollisionExit, 100004},
    {&kOnCollisionStay, 100004},
    {&kOnJointBreak, 100002},
    {&kOnDidVelocityChange, 100005},
    {&kOnLayersChanged, kNoData},
    {&kOnDidAddComponent, 2},
    {&kOnDidRemoveComponent, 2},
    {&kForceRecreateCollider, kNoData},
    {&kOnApplicationFocus, 100001},
    {&kOnApplicationPause, 100001},
    {&kOnApplicationQuit, kNoData},
    {&kOnBecameInvisible, kNoData},
    {&kOnBecameVisible, kNoData},
    {&kOnBeforeTransformParentChanged, kNoData},
    {&kOnCanvasGroupChanged, kNoData},
    {&kOnCanvasHierarchyChanged, kNoData},
    {&kOnCollisionEnter2D, 100007},
    {&kOnCollisionExit2D, 100007},
    {&kOnCollisionStay2D, 100007},
    {&kOnCompositeColliderAdded, kNoData},
    {&kOnCompositeColliderRemoved, kNoData},
    {&kOnConnectedToServer, kNoData},
    {&kOnControllerColliderHit, kNoData},
    {&kOnDidDeleteMotion, kNoData},
    {&kOnDidModifyAnimatorController, kNoData},
    {&kOnDidModifyAvatar, kNoData},
    {&kOnDidModifyMesh, kNoData},
    {&kOnDidModifyMeshBounds, kNoData},
    {&kOnDidModifyMeshDelete, 43},
    {&kOnDidModifyMotion, kNoData},
    {&kOnDidModifyOverrideClip, kNoData},
    {&kOnDisconnectedFromMasterServer, 100000},
    {&kOnDisconnectedFromServer, 100000},
    {&kOnFailedToConnect, 100000},
    {&kOnFailedToConnectToMasterServer, 100000},
    {&kOnJointBreak2D, kNoData},
    {&kOnLevelWasLoaded, 100000},
    {&kOnMasterServerEvent, 100000},
    {&kOnMeshFilterChanged, kNoData},
    {&kOnPlayerConnected, 100000},
    {&kOnPlayerDisconnected, 100000},
    {&kOnPostRender, kNoData},
    {&kOnPreCull, kNoData},
    {&kOnPreRender, kNoData},
    {&kOnRectTransformDimensionsChange, kNoData},
    {&kOnRectTransformRemoved, kNoData},
    {&kOnServerInitialized, 100000},
    {&kOnSetPolygon2D, kNoData},
    {&kOnSpriteTilingPropertyChange, kNoData},
    {&kOnTerrainChanged, 100000},
    {&kOnTransformChanged, 100000},
    {&kOnTransformChildrenChanged, kNoData},
    {&kOnTransformParentChanged, kNoData},
    {&kOnTriggerEnter2D, 53},
    {&kOnTriggerExit2D, 53},
    {&kOnTriggerStay2D, 53},
    {&kOnWillRenderObject, kNoData},
};
}  // namespace

// Keeps no state of its own, so every call goes through the whole table and passes each record to
// RegisterMessage again.
void RegisterBuiltinMessages()
{
    // Array order is registration order, so moving a row changes when its message is registered;
    // the order of the definitions above has no effect.
    for (const BuiltinMessageEntry& entry : kBuiltinMessages)
    {
        // The row {&kOnTriggerEnter, 56} stores GetClassRecord(56), while kOnApplicationQuit, with
        // kNoData, gets null and the registry is not asked.
        entry.message->parameterType =
            entry.parameterClassID == kNoData ? nullptr : GetClassRecord(entry.parameterClassID);
        // Comes after the assignment so that RegisterMessage receives a record whose parameter
        // type is already set. The record is passed by reference and lives as long as the program.
        MessageIdentifier::RegisterMessage(*entry.message);
    }
}
