#pragma once
// Transform: the position, rotation and scale of a game object, and its place in the tree of
// transforms (a father and an ordered array of children, the persistent structure).
//
// The live local values of every transform of a tree live in the tree's TransformHierarchy
// (TransformHierarchy.h); a transform knows its hierarchy and entry. World values are cached per
// entry in the block (the local-to-world matrix, rotation and scale signs, the world-to-local
// matrix and the combined type, TransformMath.h) with a stamp that a change of the entry or of
// anything above it makes stale, so a world query (matrix, position, rotation, scale, the point
// and direction transforms) and a world setter's conversion cost no walk to the root when nothing
// above has changed; a stale entry composes from its nearest current ancestor down. Setters write
// the entry, make its subtree's world values stale, mark the interested systems' change bits
// (TransformChangeDispatch.h) and, for most setters, announce "OnTransformChanged" to the game
// objects that handle it.
//
// Persistent layout (after the Component part): "m_LocalRotation" (Quaternionf),
// "m_LocalPosition" (Vector3f), "m_LocalScale" (Vector3f), then, unless the transfer skips object
// links, "m_Children" (vector of PPtr<Transform>, meta flags 0x41) and "m_Father"
// (PPtr<Transform>, meta flag 0x1). Writing first refreshes the serialized copies from the entry.
//
// Every tree walk of this class is iterative and guarded against cycles, so loaded data with a
// parent cycle, a repeated child or a very deep chain neither hangs nor overflows the stack.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/Transform/TransformHierarchy.h"
#include "Runtime/Objects/Transform/SceneRootNode.h"

struct MessageIdentifier;
struct MessageData;

// Change flags announced with "OnTransformChanged".
enum TransformChangeFlags : uint32_t
{
    kPositionChanged = 0x1,
    kRotationChanged = 0x2,
    kScaleChanged = 0x8,
    kParentTransformChanged = 0x10,
    kRectTransformStoreOnly = 0x20,
    kAnimatedChange = 0x40,
    kParentingChanged = 0x80,
    kRectTransformChange = 0x100,
    kSiblingOrderChanged = 0x200,
};

// Options of Transform::SetParent.
enum TransformSetParentOptions : int32_t
{
    kWorldPositionStays = 1,
    kLocalPositionStays = 2,
};

class Transform : public Component
{
    VEXRA_DECLARE_OBJECT_CLASS(Transform, Component)
public:
    using TransformList = dynamic_array<Transform*>;

    Transform(MemoryLabel label, ObjectCreationMode mode);
    ~Transform() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    // Repairs what loading may leave: non-finite values, an unnormalised rotation, a father that
    // does not list the transform, null, foreign and repeated children, and father cycles.
    void CheckConsistency() override;
    uint32_t GetSupportedMessages() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    // Called instead of Reset and SmartReset when this transform replaces another one.
    virtual void ResetAfterReplace() {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static ClassID GetClassIDStatic() { return 4; }
    static void InitializeClass();
    static void CleanupClass();

    // --- Hierarchy storage ---
    TransformHierarchy* GetHierarchy() const { return m_Hierarchy; }
    int32_t GetIndex() const { return m_Index; }
    bool IsAttached() const { return m_Hierarchy != nullptr && m_Index >= 0; }
    TransformAccess GetTransformAccess() const
    {
        return TransformAccess{m_Hierarchy, static_cast<uint32_t>(m_Index)};
    }
    // For the hierarchy's own operations.
    void SetHierarchyInternal(TransformHierarchy* hierarchy, int32_t index)
    {
        m_Hierarchy = hierarchy;
        m_Index = index;
    }
    void RebuildHierarchy();
    void EnsureHierarchy()
    {
        if (m_Hierarchy == nullptr)
            RebuildHierarchy();
    }
    void ResizeHierarchy(uint32_t capacity);
    void EnsureHierarchyCapacity(uint32_t extra);
    void DestroyHierarchyKeepingValues();
    void CopyHierarchyValuesToSerialized();
    int32_t GetLastDescendantIndex() const;
    uint32_t GetHasChangedSystemMask() const;

    // --- Serialized copies (the authority only while detached) ---
    const Vector3f& GetSerializedLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetSerializedLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetSerializedLocalScale() const { return m_LocalScale; }
    void SetSerializedValues(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        m_LocalPosition = position;
        m_LocalRotation = rotation;
        m_LocalScale = scale;
    }

    // --- Structure ---
    Transform* GetParent() const { return m_Father; }
    size_t GetChildrenCount() const { return m_Children.size(); }
    Transform& GetChild(size_t index) const { return *m_Children[index]; }
    TransformList& GetChildrenInternal() { return m_Children; }
    const TransformList& GetChildren() const { return m_Children; }
    void SetParentInternal(Transform* father) { m_Father = father; }
    size_t FindChildSlot(const Transform* child) const;
    Transform& GetRoot();
    VexraScene* GetScene();
    bool IsChildOf(const Transform& parent) const;
    int32_t GetDepth() const;
    int32_t GetSiblingIndex() const;
    SceneRootNode& GetSceneRootNode() { return m_SceneRootNode; }
    VexraScene* GetSceneInternal() const { return m_Scene; }
    void SetSceneInternal(VexraScene* scene) { m_Scene = scene; }

    bool SetParent(Transform* parent, int32_t options = kWorldPositionStays);
    void SetSiblingIndex(int32_t index, bool notify = true);
    void SendHierarchyChangeMessages(uint32_t flags);
    void RemoveFromParentForDestroy();
    // Sends the message to this transform's game object and then to every game object of the
    // subtree, in pre-order.
    void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data);
    Transform* FindRelativeTransformWithPath(const char* path, bool activeOnly = false);

    // --- Local values ---
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    void SetLocalPositionWithoutNotification(const Vector3f& position);
    void SetLocalRotationWithoutNotification(const Quaternionf& rotation);
    void SetLocalScaleWithoutNotification(const Vector3f& scale);

    // --- World values ---
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Vector3f GetLossyScale() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    void WriteLocalToWorldMatrix(Matrix4x4f& matrix) const { matrix = GetLocalToWorldMatrix(); }
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f TransformVector(const Vector3f& vector) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    int32_t GetTransformType() const;

    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    // SetRotation for a rotation already of unit length to rounding (a look rotation built from
    // its half angles): a transform without a parent keeps it as given; below a parent it is
    // normalised after the conversion to the parent's space, as SetRotation does.
    void SetUnitRotation(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void RotateAround(const Vector3f& axis, float angle);

    // --- Change notification ---
    void SendTransformChanged(uint32_t flags);
    void FlushPendingChanges(uint32_t extraFlags = 0);
    bool GetHasChanged() const;
    void SetHasChanged(bool value);

private:
    enum class SetterAnnounce
    {
        kAnnounce,
        kPending,
        kSilent,
    };
    // Marks the kinds over the subtree and announces (or records) the flags.
    void ApplyChange(uint32_t kinds, uint32_t flags, SetterAnnounce announce);
    void SetLocalPositionImpl(const Vector3f& position, SetterAnnounce announce);
    void SetLocalRotationImpl(const Quaternionf& rotation, SetterAnnounce announce);
    void SetLocalScaleImpl(const Vector3f& scale, SetterAnnounce announce);
    void SetPositionImpl(const Vector3f& position, SetterAnnounce announce);
    void SetRotationImpl(const Quaternionf& rotation, SetterAnnounce announce, bool unit = false);
    void SetPositionAndRotationImpl(const Vector3f& position, const Quaternionf& rotation, SetterAnnounce announce);
    void AddToSceneRootsIfNeeded(Transform* sceneSource);

    TransformHierarchy* m_Hierarchy;
    int32_t m_Index;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    TransformList m_Children;
    Transform* m_Father;
    SceneRootNode m_SceneRootNode;
    VexraScene* m_Scene;
};

// The world position of a transform: its entry's position composed up the parent chain.
Vector3f TransformWorldPosition(const Transform& transform);
uint32_t CountTransformsInSubtree(const Transform& transform);
// The names of the transforms below root down to transform, joined with "/".
core::string CalculateTransformPath(const Transform& transform, const Transform* root);
Transform* FindActiveTransformWithPath(const char* path);

// Kind bits of the change systems.
enum TransformChangeKind : uint32_t
{
    kTransformChangePosition = 1,
    kTransformChangeRotation = 2,
    kTransformChangeScale = 4,
    kTransformChangeExtra = 8,
};

namespace TransformHierarchyOps
{
// Converts a world position and rotation into the space of the parent of entry e.
void WorldToParentSpace(const TransformHierarchy& hierarchy, uint32_t entry, Vector3f& position, Quaternionf& rotation);
Quaternionf InverseTransformRotation(const TransformHierarchy& hierarchy, uint32_t entry, const Quaternionf& rotation);
// Puts the entry at a world pose; marks systems; announces nothing. True when anything changed.
bool SetWorldPose(TransformHierarchy& hierarchy, uint32_t entry, const Vector3f& position, const Quaternionf& rotation,
                  const Matrix3x3f& worldScale);
Matrix4x4f CalculateWorldToLocalMatrix(const TransformHierarchy& hierarchy, uint32_t entry);
// Marks systems over the subtree of the entry.
void MarkSystems(TransformHierarchy& hierarchy, uint32_t entry, uint32_t mask);
uint32_t KindMask(const TransformHierarchy& hierarchy, uint32_t kinds);
}  // namespace TransformHierarchyOps
