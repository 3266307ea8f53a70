/*
 * Gives senders and the registration code access to the same set of engine message records. Each
 * record is declared extern, so code in any source file names one shared object, and what
 * registration writes into it is visible to later senders. The records are not const because
 * registration still has to set their parameter types. A sender passes a record together with a
 * MessageData to SendMessage, as the cloning code does with kOnTransformChildrenChanged, so
 * registration has to come before the first send.
 */
#pragma once
// The messages defined by the engine, one global record each. RegisterBuiltinMessages enters
// them in the message list in a fixed order; other areas register their own lists the same way.
#include "Runtime/Objects/MessageIdentifier.h"

// Equals the number of records declared below, one per message. Adding or removing a message means
// changing this count, the declaration, the definition and the registration together, since
// nothing in this header ties them to each other.
inline constexpr int32_t kBuiltinMessageCount = 66;

// The declarations run alphabetically for lookup only. Their order here has no effect on the order
// in the message list, which RegisterBuiltinMessages decides.
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kOnAnimatorIK;
extern MessageIdentifier kOnAnimatorMove;
extern MessageIdentifier kOnAnimatorMoveBuiltin;
extern MessageIdentifier kOnApplicationFocus;
extern MessageIdentifier kOnApplicationPause;
extern MessageIdentifier kOnApplicationQuit;
extern MessageIdentifier kOnBecameInvisible;
extern MessageIdentifier kOnBecameVisible;
extern MessageIdentifier kOnBeforeTransformParentChanged;
extern MessageIdentifier kOnCanvasGroupChanged;
extern MessageIdentifier kOnCanvasHierarchyChanged;
extern MessageIdentifier kOnCollisionEnter;
extern MessageIdentifier kOnCollisionEnter2D;
extern MessageIdentifier kOnCollisionExit;
extern MessageIdentifier kOnCollisionExit2D;
extern MessageIdentifier kOnCollisionStay;
extern MessageIdentifier kOnCollisionStay2D;
extern MessageIdentifier kOnCompositeColliderAdded;
extern MessageIdentifier kOnCompositeColliderRemoved;
extern MessageIdentifier kOnConnectedToServer;
extern MessageIdentifier kOnControllerColliderHit;
extern MessageIdentifier kOnDidAddComponent;
extern MessageIdentifier kOnDidDeleteMotion;
extern MessageIdentifier kOnDidModifyAnimatorController;
extern MessageIdentifier kOnDidModifyAvatar;
extern MessageIdentifier kOnDidModifyMesh;
extern MessageIdentifier kOnDidModifyMeshBounds;
extern MessageIdentifier kOnDidModifyMeshDelete;
extern MessageIdentifier kOnDidModifyMotion;
extern MessageIdentifier kOnDidModifyOverrideClip;
extern MessageIdentifier kOnDidRemoveComponent;
extern MessageIdentifier kOnDidVelocityChange;
extern MessageIdentifier kOnDisconnectedFromMasterServer;
extern MessageIdentifier kOnDisconnectedFromServer;
extern MessageIdentifier kOnFailedToConnect;
extern MessageIdentifier kOnFailedToConnectToMasterServer;
extern MessageIdentifier kOnJointBreak;
extern MessageIdentifier kOnJointBreak2D;
extern MessageIdentifier kOnLayersChanged;
extern MessageIdentifier kOnLevelWasLoaded;
extern MessageIdentifier kOnMasterServerEvent;
extern MessageIdentifier kOnMeshFilterChanged;
extern MessageIdentifier kOnParticleCollision;
extern MessageIdentifier kOnParticleTrigger;
extern MessageIdentifier kOnPlayerConnected;
extern MessageIdentifier kOnPlayerDisconnected;
extern MessageIdentifier kOnPostRender;
extern MessageIdentifier kOnPreCull;
extern MessageIdentifier kOnPreRender;
extern MessageIdentifier kOnRectTransformDimensionsChange;
extern MessageIdentifier kOnRectTransformRemoved;
extern MessageIdentifier kOnServerInitialized;
extern MessageIdentifier kOnSetPolygon2D;
extern MessageIdentifier kOnSpriteTilingPropertyChange;
extern MessageIdentifier kOnTerrainChanged;
extern MessageIdentifier kOnTransformChanged;
// Sent to the parent's game object after a clone was placed under it, once the cloned objects have
// been awakened.
extern MessageIdentifier kOnTransformChildrenChanged;
extern MessageIdentifier kOnTransformParentChanged;
extern MessageIdentifier kOnTriggerEnter;
extern MessageIdentifier kOnTriggerEnter2D;
extern MessageIdentifier kOnTriggerExit;
extern MessageIdentifier kOnTriggerExit2D;
extern MessageIdentifier kOnTriggerStay;
extern MessageIdentifier kOnTriggerStay2D;
extern MessageIdentifier kOnWillRenderObject;

// Sets the parameter types from the class registry's records and registers the 66 messages.
// Once, before MessageHandler::InitializeMessages.
void RegisterBuiltinMessages();
