#pragma once
// The mesh shatter's two components in their least form, until the rest of the scene objects is
// built: what the scene manager's shatter (GameSceneManager::Shatter) adds to an object and asks.
//
// FragmentSlicer cuts its object's mesh with random flat planes through a point and turns every
// piece into a copy of its game object (the piece as mesh, a box collider fitted to it, a rigidbody
// of the piece's share of the mass, pushed outward and spinning) under a container transform, then
// destroys the object it sits on. Each copy carries the components again, so a piece can shatter
// in turn. FragmentController is the shatter's entry: Begin (container, push, point) cuts its
// object's mesh with `cuts` planes (2, so at most 4 pieces) through the point.
//
// Least form: the pieces are open (the cut faces get no cap), only positions, normals and the
// first texture coordinates are carried, and the mesh data is the piece's own readable mesh. Main
// thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class FragmentSlicer final : public VexraEngine::MonoBehaviour
{
public:
    // Cuts above this are taken as this many (each cut may double the pieces).
    static constexpr int32_t kMaxCuts = 6;
    static constexpr float kAngularSpeed = 150.0f;

    // The mesh the pieces are cut from: the mesh filter's shared mesh unless a shatter handed
    // this copy its piece.
    VexraEngine::Mesh* meshData = nullptr;
    // The centre of the shared mesh's bounds, in local space.
    Vector3f localCentre = Vector3f(0.0f, 0.0f, 0.0f);

    void Start() { UpdateLocalCentre(); }
    // localCentre from the shared mesh's bounds (kept when there is no mesh); returns it.
    Vector3f UpdateLocalCentre();
    Vector3f GetWorldCentre() { return get_transform()->TransformPoint(localCentre); }
    // `cuts` planes of random unit normals through the world point, then CutWithPlanes.
    void Cut(VexraEngine::Transform* parent, int32_t cuts, int32_t force, Vector3f point);
    // Each plane (a world point and normal) splits every piece made so far; the pieces are spawned
    // under `parent` and this game object is destroyed. Nothing for no planes or an empty mesh.
    // The copies that were spawned, in order (null when nothing was cut).
    cv::Array<VexraEngine::GameObject*>* CutWithPlanes(cv::Array<Vector3f>* points, cv::Array<Vector3f>* normals,
                                                        VexraEngine::Transform* parent, int32_t force);

    CV_CLASS(FragmentSlicer, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(meshData, localCentre),
             CV_METHODS(Start));
};

class FragmentController final : public VexraEngine::MonoBehaviour
{
public:
    int32_t cuts = 2;
    // Cuts the object's mesh (its FragmentSlicer) into pieces under the container, pushed by
    // `push`, through the point; nothing without a slicer.
    void Begin(VexraEngine::Transform* container, int32_t push, Vector3f point);
    CV_CLASS(FragmentController, VexraEngine::MonoBehaviour, CV_SERIALIZED(cuts));
};

void RegisterFragmentClasses(cv::Image* image);
}  // namespace Game
