/*
 * Describes four module class tables as constant rows and generates the code that builds, rebuilds
 * and releases them. A row pairs a class name, and for methods a method name, with the byte offset
 * of the struct member that receives the result. The getters go through the generated Build
 * functions, which pass the rows, a global table pointer and the rebuild and release callbacks to
 * the shared table builder.
 */
#include "Runtime/Mono/ModuleScriptingClasses.h"

#include "Runtime/Mono/ScriptingClassTable.h"

namespace
{
constexpr const char* kModuleClassNamespace = "VexraEngine";
// The result is stored through a byte offset, so the compiler can't check the member's type. A
// class kind must go with a ScriptingClassPtr member and a method kind with a ScriptingMethodPtr
// member.
#define CLASS_ROW(Table, kind, name, member) {kind, kModuleClassNamespace, name, nullptr, offsetof(Table, member)}
#define METHOD_ROW(Table, kind, name, method, member) \
    {kind, kModuleClassNamespace, name, method, offsetof(Table, member)}

// The slash names a type nested in another, so "ParticleSystem/Particle" and the top-level
// "Particle" are two different classes with a member each.
constexpr ScriptingClassTableRow kParticleRows[] = {
    CLASS_ROW(ParticlesScriptingClasses, kOptionalClass, "Particle", particle),
    CLASS_ROW(ParticlesScriptingClasses, kOptionalClass, "ParticleCollisionEvent", particleCollisionEvent),
    CLASS_ROW(ParticlesScriptingClasses, kOptionalClass, "ParticleSystem/Particle", particleSystemParticle),
    CLASS_ROW(ParticlesScriptingClasses, kOptionalClass, "ParticleSystemVertexStream", particleSystemVertexStream),
};
// A row finds its member by offset, so the order of rows is free, but the number isn't: six
// pointers in the struct need six rows.
constexpr ScriptingClassTableRow kPhysicsRows[] = {
    CLASS_ROW(PhysicsScriptingClasses, kRequiredClass, "Collision", collision),
    CLASS_ROW(PhysicsScriptingClasses, kOptionalClass, "ContactPoint", contactPoint),
    CLASS_ROW(PhysicsScriptingClasses, kRequiredClass, "ControllerColliderHit", controllerColliderHit),
    METHOD_ROW(PhysicsScriptingClasses, kRequiredMethod, "Physics", "Raycast", physics_Raycast),
    METHOD_ROW(PhysicsScriptingClasses, kRequiredMethod, "Physics", "RaycastAll", physics_RaycastAll),
    CLASS_ROW(PhysicsScriptingClasses, kOptionalClass, "RaycastHit", raycastHit),
};
constexpr ScriptingClassTableRow kPhysics2DRows[] = {
    CLASS_ROW(Physics2DScriptingClasses, kRequiredClass, "Collision2D", collision2D),
    CLASS_ROW(Physics2DScriptingClasses, kOptionalClass, "ContactPoint2D", contactPoint2D),
    METHOD_ROW(Physics2DScriptingClasses, kRequiredMethod, "Physics2D", "Raycast", physics2D_Raycast),
    METHOD_ROW(Physics2DScriptingClasses, kRequiredMethod, "Physics2D", "GetRayIntersectionAll",
               physics2D_GetRayIntersectionAll),
    CLASS_ROW(Physics2DScriptingClasses, kOptionalClass, "RaycastHit2D", raycastHit2D),
};
constexpr ScriptingClassTableRow kAudioRows[] = {
    METHOD_ROW(AudioScriptingClasses, kRequiredMethod, "AudioClip", "InvokePCMReaderCallback_Internal",
               audioClip_InvokePCMReaderCallback_Internal),
    METHOD_ROW(AudioScriptingClasses, kRequiredMethod, "AudioClip", "InvokePCMSetPositionCallback_Internal",
               audioClip_InvokePCMSetPositionCallback_Internal),
    METHOD_ROW(AudioScriptingClasses, kRequiredMethod, "AudioSettings", "InvokeOnAudioConfigurationChanged",
               audioSettings_InvokeOnAudioConfigurationChanged),
    CLASS_ROW(AudioScriptingClasses, kOptionalClass, "WebCamDevice", webCamDevice),
};
#undef CLASS_ROW
#undef METHOD_ROW

// One accessor, rebuild and release per module table.
#define MODULE_TABLE(Table, Rows)                                                                \
    void* g##Table = nullptr;                                                                            \
    void Release##Table() { ReleaseScriptingClassTable(g##Table); }                                      \
    void Rebuild##Table();                                                                               \
    const Table& Build##Table()                                                                          \
    {                                                                                                    \
        static_assert(sizeof(Rows) / sizeof(Rows[0]) == sizeof(Table) / sizeof(void*), "one row each"); \
        return *static_cast<const Table*>(GetOrBuildScriptingClassTable(                                 \
            g##Table, sizeof(Table), Rows, sizeof(Rows) / sizeof(Rows[0]), &Rebuild##Table, &Release##Table)); \
    }                                                                                                    \
    void Rebuild##Table()                                                                                \
    {                                                                                                    \
        Release##Table();                                                                                \
        Build##Table();                                                                                  \
    }
// Build and Rebuild refer to each other, which is why the macro declares Rebuild first. The
// static_assert compares the row count with the struct's size in pointers: four 8-byte pointers
// make 32 bytes, 32 / 8 = 4, and kParticleRows has four rows. A member added without a row stops
// the build. The check only counts, so two rows naming one member while another has none would
// pass.
MODULE_TABLE(ParticlesScriptingClasses, kParticleRows)
MODULE_TABLE(PhysicsScriptingClasses, kPhysicsRows)
MODULE_TABLE(Physics2DScriptingClasses, kPhysics2DRows)
MODULE_TABLE(AudioScriptingClasses, kAudioRows)
#undef MODULE_TABLE
}  // namespace

// Fetch the reference anew for each use instead of storing it, because a rebuild releases the
// table it points into. The same holds for the other three getters.
const ParticlesScriptingClasses& GetParticlesScriptingClasses()
{
    return BuildParticlesScriptingClasses();
}

const PhysicsScriptingClasses& GetPhysicsScriptingClasses()
{
    return BuildPhysicsScriptingClasses();
}

const Physics2DScriptingClasses& GetPhysics2DScriptingClasses()
{
    return BuildPhysics2DScriptingClasses();
}

const AudioScriptingClasses& GetAudioScriptingClasses()
{
    return BuildAudioScriptingClasses();
}
