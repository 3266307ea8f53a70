#pragma once
// Collider2D (class 53, abstract) and BoxCollider2D (class 61): the Box2D fixtures of a 2D
// collider on one body: the game object's own active Rigidbody2D, else the nearest active
// ancestor's, else the world's static ground body (with the full local-to-world matrix). The
// fixtures exist while the collider is enabled on an active game object and its shapes could be
// built; every change of geometry rebuilds them (destroy, then create), and the collision
// listener keeps the contact pairs of a collider that is rebuilt (CollisionListener2D.h).
//
//     BoxCollider2D& box = *go->QueryComponent<BoxCollider2D>();
//     box.SetSize(Vector2f(2, 1));   // new fixtures, pairs kept in Stay
//
// Main thread only, never from inside the Box2D step.
#include <cstdint>
#include <vector>

#include <box2d/b2_math.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Graphics/SpriteTiling.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class b2Body;
class b2Fixture;
class b2Shape;
class Rigidbody2D;

class Collider2D : public Vexra::Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(Collider2D, Vexra::Behaviour)
public:
    // Why fixtures go away: a rebuild, deactivation or destruction, disabling, a rebuild because
    // the owning body changed.
    enum DestroyKind : int32_t
    {
        kDestroyRebuild = 0,
        kDestroyDeactivate = 1,
        kDestroyDisable = 2,
        kDestroyRigidbodyChanged = 3,
    };
    static constexpr float kMaximumDensity = 1e6f;

    // Registers the handlers of "OnTransformChanged" and "OnLayersChanged" for the class.
    static void InitializeClass();
    static void CleanupClass() {}

    Collider2D(MemoryLabel label, ObjectCreationMode mode);
    ~Collider2D() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Deactivate(int32_t deactivateMode) override;
    // A collider destroyed without deactivation leaves no fixture behind.
    void MainThreadCleanup() override;
    void SetEnabled(bool value) override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

    bool CreateShapes(const Rigidbody2D* ignore);
    void DestroyShapes(DestroyKind kind, bool sendCallbacks);
    void Recreate(const Rigidbody2D* ignore);

    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    float GetDensity() const { return m_Density; }
    void SetDensity(float density);
    int32_t GetMaterialInstanceID() const { return m_Material.GetInstanceID(); }
    bool GetUsedByEffector() const { return m_UsedByEffector; }

    const std::vector<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    bool HasFixtures() const { return !m_Fixtures.empty(); }
    // The body the fixtures go on and the collider-to-body matrix.
    b2Body* GetBodyAndRelativeMatrix(const Rigidbody2D* ignore, Matrix4x4f& matrix) const;
    // With fixtures, the Rigidbody2D of their body; else (searchHierarchy) the nearest one on the
    // game object or its ancestors.
    Rigidbody2D* GetAttachedRigidbody(bool searchHierarchy) const;
    void GetFrictionAndBounciness(float& friction, float& bounciness) const;
    bool OverlapPoint(const Vector2f& point) const;
    void WakeTouchingBodies();
    void OnLayersChanged();
    // The "OnTransformChanged" handler (TransformChangeFlags).
    void OnTransformChanged(uint32_t flags);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // The shapes of the collider in body space under the collider-to-body matrix; false with none.
    // Shapes are allocated with new; the caller deletes them.
    virtual bool GenerateShapes(std::vector<b2Shape*>& shapes, const Matrix4x4f& matrix) = 0;

    PPtr<Object> m_Material;   // a PhysicsMaterial2D
    Vector2f m_Offset = Vector2f(0, 0);
    float m_Density = 1.0f;
    bool m_IsTrigger = false;
    bool m_UsedByEffector = false;
    bool m_UsedByComposite = false;

private:
    std::vector<b2Fixture*> m_Fixtures;
    Matrix4x4f m_CachedRelativeMatrix;
    Vector3f m_CachedBodyScale = Vector3f(0, 0, 0);
};

class BoxCollider2D final : public Collider2D
{
    VEXRA_DECLARE_OBJECT_CLASS(BoxCollider2D, Collider2D)
public:
    // Tiled outlines with more quads than this are refused (the collider then has no fixtures).
    static constexpr size_t kMaximumTilingQuads = 16384;

    static void InitializeClass();
    static void CleanupClass() {}

    BoxCollider2D(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;

    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size);
    float GetEdgeRadius() const { return m_EdgeRadius; }
    void SetEdgeRadius(float radius);
    bool GetAutoTiling() const { return m_AutoTiling; }
    void SetAutoTiling(bool autoTiling);
    const SpriteTilingProperty& GetTilingProperty() const { return m_TilingProperty; }
    // A sprite renderer's tiling: a changed property is copied and the box rebuilt; none (null)
    // clears the draw mode.
    void OnSpriteTilingPropertyChange(const SpriteTilingProperty* tiling);

    // The box's quads in local space: its four corners, or its tiles over the sprite's sections.
    // False, after an error naming the collider, when tiling gives more than kMaximumTilingQuads.
    bool GenerateOutline(std::vector<std::vector<Vector2f>>& paths) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool GenerateShapes(std::vector<b2Shape*>& shapes, const Matrix4x4f& matrix) override;

    bool m_AutoTiling = false;
    SpriteTilingProperty m_TilingProperty;
    Vector2f m_Size = Vector2f(1, 1);
    float m_EdgeRadius = 0.0f;
};

// The collider a fixture belongs to (its user data; null for fixtures made outside colliders),
// and the Rigidbody2D a body belongs to (null for the ground body).
Collider2D* GetFixtureCollider(const b2Fixture& fixture);
Rigidbody2D* GetBodyRigidbody(const b2Body& body);

// Whether the points make a Box2D polygon: 3 ... 8 points once points closer than the weld
// distance (0.0025) to an earlier one are dropped, a hull of at least 3 points with edges longer
// than Box2D's epsilon, and a finite area above it.
bool IsValidPolygon2D(const b2Vec2* points, int32_t count);
