#pragma once
// The rigid-body scene the physics module builds on: a thin adapter over Bullet (the only unit
// that includes Bullet's headers is PhysicsAdapter.cpp). It offers the shapes the module needs:
// one scene, rigid static and dynamic actors, box and sphere shapes carrying four filter words and
// a user pointer, triggers (shapes without contact response), the simulation step, the scene
// queries (nearest and all hits of a ray, shapes overlapping a sphere) and height fields (made
// and released; no shape stands on one yet).
//
//     physx::PxScene* scene = physx::PxCreateScene(&MyFilterShader);
//     physx::PxRigidActor* floor = scene->CreateRigidStatic(physx::PxTransform());
//     physx::PxShape* box = scene->CreateBoxShape(*floor, Vector3f(5, 0.5f, 5), physx::PxTransform(), false);
//     scene->Simulate(0.02f);
//
// Queries test the ray against each candidate's exact geometry (the broad phase only finds the
// candidates): a ray that starts inside a shape does not hit it. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

namespace physx
{
// Word 0: bits 0-7 the layer, bits 8-31 the contact reports asked for; words 1 and 3 the owner's
// address (low, high); word 2 flag bits (kFilterCollidesWithNothing).
struct PxFilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
};
constexpr uint32_t kFilterCollidesWithNothing = 1u << 4;

struct PxTransform
{
    Vector3f p = Vector3f(0, 0, 0);
    Quaternionf q = Quaternionf::identity;
    PxTransform() = default;
    PxTransform(const Vector3f& position, const Quaternionf& rotation) : p(position), q(rotation) {}
};

enum class PxGeometryType : uint8_t
{
    kSphere,
    kBox,
};

class PxRigidActor;
class PxScene;

// How two materials' values combine at a contact; of two modes the larger applies.
enum class PxCombineMode : int32_t
{
    kAverage = 0,
    kMin = 1,
    kMultiply = 2,
    kMax = 3,
};

// A surface's friction and restitution. A shape without a material of its own uses the scene's
// default material (PxScene::GetDefaultMaterial). Bullet has one friction coefficient: contacts
// use the dynamic friction.
struct PxMaterial
{
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float restitution = 0.0f;
    PxCombineMode frictionCombine = PxCombineMode::kAverage;
    PxCombineMode restitutionCombine = PxCombineMode::kAverage;
};
// The combined value at a contact of a and b with modes ma and mb.
float PxCombineMaterialValue(float a, PxCombineMode ma, float b, PxCombineMode mb);

class PxShape
{
public:
    PxGeometryType GetType() const { return m_Type; }
    // Box half extents, or (radius, radius, radius) for a sphere.
    const Vector3f& GetHalfExtents() const { return m_HalfExtents; }
    float GetRadius() const { return m_HalfExtents.x; }
    const PxTransform& GetLocalPose() const { return m_LocalPose; }
    // The shape's pose on its actor (a dynamic actor's mass distribution follows).
    void SetLocalPose(const PxTransform& pose);
    PxTransform GetGlobalPose() const;
    bool IsTrigger() const { return m_Trigger; }
    const PxFilterData& GetFilterData() const { return m_Filter; }
    void SetFilterData(const PxFilterData& filter);
    PxRigidActor& GetActor() const { return *m_Actor; }
    // The shape's material (null: the scene's default); the material must outlive the shape.
    void SetMaterial(const PxMaterial* material) { m_Material = material; }
    const PxMaterial& GetMaterial() const;
    void* userData = nullptr;

private:
    friend class PxScene;
    friend class PxRigidActor;
    PxShape() = default;
    const PxMaterial* m_Material = nullptr;
    PxGeometryType m_Type = PxGeometryType::kBox;
    Vector3f m_HalfExtents = Vector3f(0.5f, 0.5f, 0.5f);
    PxTransform m_LocalPose;
    PxFilterData m_Filter;
    bool m_Trigger = false;
    PxRigidActor* m_Actor = nullptr;
    void* m_Object = nullptr;  // the shape's collision object (statics) or compound child (dynamics)
};

class PxRigidActor
{
public:
    bool IsDynamic() const { return m_Dynamic; }
    PxScene& GetScene() const { return *m_Scene; }
    PxTransform GetGlobalPose() const;
    void SetGlobalPose(const PxTransform& pose);
    const std::vector<PxShape*>& GetShapes() const { return m_Shapes; }

    // Dynamic actors only (nothing for statics).
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    Vector3f GetLinearVelocity() const;
    void SetLinearVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    void AddForce(const Vector3f& force);
    void AddImpulse(const Vector3f& impulse);
    // A force (or impulse) acting at a world point.
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, bool impulse);
    // The world position of the centre of mass (a static actor's position).
    Vector3f GetCenterOfMass() const;
    // The inertia about the actor's axes (automatic from the shapes after SetMass).
    Vector3f GetMassSpaceInertia() const;
    void SetMassSpaceInertia(const Vector3f& inertia);
    void SetDamping(float linear, float angular);
    void SetKinematic(bool kinematic);
    bool IsKinematic() const { return m_Kinematic; }
    // Kinematic actors: the pose the next step moves the actor to, with the velocities that take it
    // there (which push what it touches); the target is used once. False without a target.
    void SetKinematicTarget(const PxTransform& target);
    bool GetKinematicTarget(PxTransform& target) const;
    // Continuous collision detection: a fast body is swept against what it passes in a step.
    void SetContinuousCollision(bool enabled);
    bool GetContinuousCollision() const { return m_Continuous; }
    void SetGravityEnabled(bool enabled);
    bool IsSleeping() const;
    void WakeUp();
    // Dynamic actors: the mass-normalised kinetic energy (0.5 v^2) under which the actor may fall
    // asleep. Only raises Bullet's own sleep speeds (0.8 m/s, 1 rad/s, held for 2 s) when its
    // speed, sqrt(2 * energy), is above them; smaller thresholds keep Bullet's rule.
    void SetSleepThreshold(float energy);
    float GetSleepThreshold() const { return m_SleepThreshold; }
    // Dynamic actors: the solver's position and velocity iteration counts, each clamped to 1..255.
    // A step solves each group of bodies Bullet solves together (bodies that share broad-phase
    // pairs, small groups batched) at the largest counts among them: five of Bullet's iterations
    // per position iteration and one more per velocity iteration past the first (the defaults 6
    // and 1 give 30).
    void SetSolverIterationCounts(int32_t position, int32_t velocity = 1);
    int32_t GetSolverPositionIterations() const { return m_PositionIterations; }
    int32_t GetSolverVelocityIterations() const { return m_VelocityIterations; }
    void* userData = nullptr;

private:
    friend class PxScene;
    friend class PxShape;
    PxRigidActor() = default;
    void RebuildShape();
    void UpdateContinuousCollision();
    PxScene* m_Scene = nullptr;
    bool m_Dynamic = false;
    bool m_Kinematic = false;
    bool m_Gravity = true;
    bool m_HasTarget = false;
    bool m_Continuous = false;
    PxTransform m_Target;
    float m_Mass = 1.0f;
    float m_SleepThreshold = 0.005f;
    int32_t m_PositionIterations = 4;
    int32_t m_VelocityIterations = 1;
    std::vector<PxShape*> m_Shapes;
    void* m_Body = nullptr;      // dynamics: the rigid body
    void* m_Compound = nullptr;  // dynamics: the compound of its shapes
    PxTransform m_StaticPose;    // statics: the actor's pose
};

struct PxRaycastHit
{
    PxShape* shape = nullptr;
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    float distance = 0.0f;
};

// A distance joint between an actor and a second actor or the world: a spring that pulls the
// anchors back within [minDistance, maxDistance] (plus tolerance), with damping along the axis.
// It breaks when the force it applies exceeds breakForce, or that force's torque about actor 0's
// centre of mass (the force acts at anchor 0) exceeds breakTorque; a broken joint applies nothing.
class PxDistanceJoint
{
public:
    PxRigidActor* actor0 = nullptr;
    PxRigidActor* actor1 = nullptr;  // null: the world
    Vector3f anchor0 = Vector3f(0, 0, 0);  // in actor 0's frame
    Vector3f anchor1 = Vector3f(0, 0, 0);  // in actor 1's frame, or world space
    float minDistance = 0.0f, maxDistance = 0.0f;
    float stiffness = 10.0f, damping = 0.2f, tolerance = 0.025f;
    float breakForce = 3.4028235e38f, breakTorque = 3.4028235e38f;
    bool broken = false;
    float appliedForce = 0.0f;  // the size of the force of the last step
    void* userData = nullptr;
};

// The pair filter: whether two shapes' filter data let them collide.
using PxFilterShader = bool (*)(const PxFilterData& a, const PxFilterData& b);
// The query filter: whether a shape takes part in a query.
using PxQueryFilter = bool (*)(const PxShape& shape, void* userData);

// A pair of shapes that touch (trigger pairs included), as the step found them.
struct PxContactPoint
{
    Vector3f point = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);  // from shape 1 towards shape 0
    float separation = 0.0f;
};
struct PxContactPair
{
    static constexpr int kMaxPoints = 4;
    PxShape* shapes[2] = {nullptr, nullptr};
    PxContactPoint points[kMaxPoints];
    int pointCount = 0;
};

class PxScene
{
public:
    ~PxScene();
    PxScene(const PxScene&) = delete;
    PxScene& operator=(const PxScene&) = delete;

    void SetGravity(const Vector3f& gravity);
    Vector3f GetGravity() const;

    PxRigidActor* CreateRigidStatic(const PxTransform& pose);
    PxRigidActor* CreateRigidDynamic(const PxTransform& pose, float mass);
    // Releases the actor with its shapes.
    void ReleaseActor(PxRigidActor* actor);
    PxShape* CreateBoxShape(PxRigidActor& actor, const Vector3f& halfExtents, const PxTransform& localPose, bool trigger);
    PxShape* CreateSphereShape(PxRigidActor& actor, float radius, const PxTransform& localPose, bool trigger);
    void ReleaseShape(PxShape* shape);
    size_t GetActorCount() const { return m_Actors.size(); }
    const std::vector<PxRigidActor*>& GetActors() const { return m_Actors; }
    size_t GetDynamicActorCount() const;
    PxFilterShader GetFilterShader() const { return m_Shader; }
    // The material of shapes without one of their own (frictions 0.6, restitution 0, averaged).
    PxMaterial& GetDefaultMaterial() { return m_DefaultMaterial; }
    const PxMaterial& GetDefaultMaterial() const { return m_DefaultMaterial; }

    // Advances the scene by dt seconds; the touching pairs (triggers included) land in pairs and
    // the joints that broke in this step in broken.
    void Simulate(float dt, std::vector<PxContactPair>* pairs = nullptr, std::vector<PxDistanceJoint*>* broken = nullptr);

    PxDistanceJoint* CreateDistanceJoint(PxRigidActor& actor0, PxRigidActor* actor1);
    void ReleaseJoint(PxDistanceJoint* joint);

    // The hits of a unit-direction ray within distance (the nearest only when closestOnly), nearest
    // first, over the shapes filter accepts (null: all).
    void Raycast(const Vector3f& origin, const Vector3f& unitDirection, float distance, bool closestOnly,
                 PxQueryFilter filter, void* filterData, std::vector<PxRaycastHit>& hits) const;
    // The shapes overlapping the sphere that filter accepts.
    void OverlapSphere(const Vector3f& center, float radius, PxQueryFilter filter, void* filterData,
                       std::vector<PxShape*>& shapes) const;
    // The shapes overlapping the oriented box (its pose and half extents) that filter accepts.
    void OverlapBox(const PxTransform& pose, const Vector3f& halfExtents, PxQueryFilter filter, void* filterData,
                    std::vector<PxShape*>& shapes) const;

    // Bullet's own answers on this scene's objects, the peers of the benchmarks: its closest-hit
    // ray test (true on a hit, with the distance), and its bare step of dt.
    bool PeerRaycastClosest(const Vector3f& origin, const Vector3f& unitDirection, float distance, float& hitDistance) const;
    void PeerStep(float dt);

private:
    friend PxScene* PxCreateScene(PxFilterShader shader);
    friend class PxRigidActor;
    friend class PxShape;
    explicit PxScene(PxFilterShader shader);
    PxShape* AddShape(PxRigidActor& actor, PxGeometryType type, const Vector3f& halfExtents,
                      const PxTransform& localPose, bool trigger);
    struct Native;
    Native* m_Native = nullptr;
    PxFilterShader m_Shader = nullptr;
    PxMaterial m_DefaultMaterial;
    std::vector<PxRigidActor*> m_Actors;
    std::vector<PxDistanceJoint*> m_Joints;
    void ApplyJoints(float dt, std::vector<PxDistanceJoint*>* broken);
    // Kinematic actors before the step: the velocities to their targets (none without one); after
    // it: on their targets, which are used up.
    void MoveKinematicActors(float dt, bool beforeStep);
};

PxScene* PxCreateScene(PxFilterShader shader);

// The convex hull of points (Bullet's hull computer): its vertices and triangles; false when the
// points span no volume.
bool PxComputeConvexHull(const std::vector<Vector3f>& points, std::vector<Vector3f>& hullVertices,
                         std::vector<uint32_t>& hullTriangles);
void PxReleaseScene(PxScene* scene);

// A height field's description: nbRows x nbColumns samples, row by row, each a signed 16-bit
// height (a shape standing on the field scales it). The samples are copied at creation.
struct PxHeightFieldDesc
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    const int16_t* samples = nullptr;
};
inline constexpr uint64_t kMaxHeightFieldSamples = 16u * 1024u * 1024u;

// The grid of heights a height-field shape stands on (Bullet's height-field terrain over the
// field's own copy of the samples).
class PxHeightField
{
public:
    uint32_t GetNbRows() const;
    uint32_t GetNbColumns() const;
    // The sample at row and column (both within the grid).
    int16_t GetHeight(uint32_t row, uint32_t column) const;
    int16_t GetMinHeight() const;
    int16_t GetMaxHeight() const;

private:
    PxHeightField() = default;
    ~PxHeightField();
    struct Native;
    Native* m_Native = nullptr;
    friend PxHeightField* PxCreateHeightField(const PxHeightFieldDesc& desc);
    friend void PxReleaseHeightField(PxHeightField* field);
};

// Null, with an error, for a description of fewer than 2 rows or columns, without samples or of
// more than kMaxHeightFieldSamples samples.
PxHeightField* PxCreateHeightField(const PxHeightFieldDesc& desc);
// Nothing for null.
void PxReleaseHeightField(PxHeightField* field);

// The exact tests the queries use (exposed for the tests): the entry distance of a ray into an
// oriented box or a sphere, false when it starts inside or misses.
bool RayBoxEntry(const Vector3f& origin, const Vector3f& dir, const PxTransform& pose, const Vector3f& halfExtents,
                 float maxDistance, float& t, Vector3f& normal);
// Whether two oriented boxes overlap (touching counts), by the separating axes of their faces and
// edge pairs.
bool BoxesOverlap(const PxTransform& poseA, const Vector3f& halfA, const PxTransform& poseB, const Vector3f& halfB);
bool RaySphereEntry(const Vector3f& origin, const Vector3f& dir, const Vector3f& center, float radius,
                    float maxDistance, float& t, Vector3f& normal);
}  // namespace physx
