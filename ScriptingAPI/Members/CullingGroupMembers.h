// The internal-call members of VexraEngine.CullingGroup: the native group's creation and release
// (with the finaliser's report), its spheres, band limits, reference point and target camera, and
// the state queries.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/CullingGroupBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(CullingGroup, void, Init, (), "()")
VEXRA_METHOD(CullingGroup, void, Dispose, (), "()")
VEXRA_METHOD(CullingGroup, void, FinalizerFailure, (), "()")
VEXRA_METHOD(CullingGroup, void, SetBoundingSpheres, (cv::Array<VexraEngine::BoundingSphere>*), "(VexraEngine.BoundingSphere[])")
VEXRA_METHOD(CullingGroup, void, SetBoundingSphereCount, (int32_t), "(System.Int32)")
VEXRA_METHOD(CullingGroup, void, SetBoundingDistances, (cv::Array<float>*), "(System.Single[])")
VEXRA_INTERNAL_CALL(CullingGroup, void, SetDistanceReferencePoint_InternalVector3, (Vector3f), "(VexraEngine.CullingGroup,VexraEngine.Vector3&)")
VEXRA_METHOD(CullingGroup, void, SetDistanceReferencePoint_InternalTransform, (VexraEngine::Transform*), "(VexraEngine.Transform)")
VEXRA_PROPERTY(CullingGroup, VexraEngine::Camera*, targetCamera, "VexraEngine.Camera")
VEXRA_METHOD(CullingGroup, bool, IsVisible, (int32_t), "(System.Int32)")
VEXRA_METHOD(CullingGroup, int32_t, GetDistance, (int32_t), "(System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
