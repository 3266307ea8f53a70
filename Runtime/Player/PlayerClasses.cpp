/*
 * Defines the player's class list as constant tables and hands it to the type registry. A class
 * row carries its id, name, namespace, base id and flags, optional class callbacks and usually a
 * function that makes its registration; a static ClassType record at the same index stands for the
 * class from program start. The class rows are checked during compilation. Two settable pointers
 * alter the outcome and must be set before RegisterPlayerClasses: one supplies the AssetBundle
 * registration, the other an extension list that is registered in place of the player's own.
 */
#include "Runtime/Player/PlayerClasses.h"

#include "Runtime/Core/Startup/Assert.h"

#include "Runtime/Camera/CustomRenderTexture.h"
#include "Runtime/Networking/CloudWebService/CloudWebServicesGameManager.h"
#include "Runtime/Networking/Connect/ConnectSettings.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Networking/PerformanceReporting.h"
#include "Runtime/Networking/VexraAnalytics.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbeProxyVolume.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/WindZone.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Player/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Graphics/Projector.h"
#include "Runtime/Graphics/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/SpriteRenderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/RenderLoop/LightProbes.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Lumaform/CGProgram.h"
#include "Runtime/Lumaform/ComputeShader.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
// The asset bundle's registration, set by the shell: its area sits above the player.
constinit PlayerClassRegistrationFunction gAssetBundleRegistration = nullptr;
// Null means that the player's own list is registered. The pointer is borrowed: the list it names
// is neither copied nor freed here, so it must stay alive until RegisterPlayerClasses has used it.
constinit const ClassList* gClassListExtension = nullptr;
// Declared ahead of the table because the AssetBundle row stores this function's address, while
// the body needs the table and the record array that come after it.
ClassRegistration MakeAssetBundleRegistration(ClassID classID, bool isAbstract, const char* classNamespace);
// The network manager's script messages go to every active game object.
void InitializeNetworkManagerClass() { NetworkManager::SetScriptMessageDelivery(&BroadcastMessageToActiveGameObjects); }

// The twelve rows use each id from 100000 to 100011 once, but not in id order, so an index cannot
// be worked out from an id: 100011 sits at index 3 and 100010 at index 4.
// PlayerClassListIsConsistent does not read this table, so a new row needs an unused id chosen by
// hand, and kPseudoTypeCount raised with it. A row too many does not compile, while a count too
// high leaves value-initialised rows at the end.
constexpr PseudoTypeEntry kPseudoTypes[kPseudoTypeCount] = {
    {100000, "int"},
    {100001, "bool"},
    {100002, "float"},
    {100011, "void"},
    {100010, "Polygon2D"},
    {100005, "Vector3f"},
    {100009, "AudioMixerLiveUpdateBool"},
    {100008, "AudioMixerLiveUpdateFloat"},
    {100004, "Collision"},
    {100007, "Collision2D"},
    {100003, "MonoObject"},
    {100006, "RootMotionData"},
};

// Registration order. A class may come before its base: bases are resolved through the static
// records, which exist before registration. Sizes and factories are filled in as the classes land.
constexpr PlayerClassEntry kPlayerClasses[kPlayerClassCount] = {
    {8, "Behaviour", "", 2, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &Vexra::Behaviour::MakeRegistration},  // base Component
    {2, "Component", "Vexra", 18, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &Vexra::Component::MakeRegistration},  // base EditorExtension
    {18, "EditorExtension", "", 0, kClassFlagAbstract},  // base Object
    {20, "Camera", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &Camera::MakeRegistration},  // base Behaviour
    {1, "GameObject", "", 18, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &GameObject::MakeRegistration},  // base EditorExtension
    {104, "RenderSettings", "", 3, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &RenderSettings::MakeRegistration},  // base LevelGameManager
    {3, "LevelGameManager", "", 9, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &LevelGameManager::MakeRegistration},  // base GameManager
    {9, "GameManager", "", 0, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &GameManager::MakeRegistration},  // base Object
    {47, "QualitySettings", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &QualitySettings::MakeRegistration},  // base GlobalGameManager
    {6, "GlobalGameManager", "", 9, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &GlobalGameManager::MakeRegistration},  // base GameManager
    {33, "MeshFilter", "", 2, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &MeshFilter::MakeRegistration},  // base Component
    {25, "Renderer", "", 2, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &Renderer::MakeRegistration},  // base Component
    {119, "Projector", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &Projector::MakeRegistration},  // base Behaviour
    {96, "TrailRenderer", "", 25, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &TrailRenderer::MakeRegistration},  // base Renderer
    {120, "LineRenderer", "", 25, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &LineRenderer::MakeRegistration},  // base Renderer
    {92, "GUILayer", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &GUILayer::MakeRegistration},  // base Behaviour
    {108, "Light", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &Light::MakeRegistration},  // base Behaviour
    {43, "Mesh", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &Mesh::MakeRegistration},  // base NamedObject
    {130, "NamedObject", "", 18, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &NamedObject::MakeRegistration},  // base EditorExtension
    {114, "MonoBehaviour", "", 8, kClassFlagSealed, 0, nullptr, &MonoBehaviour::InitializeClass, nullptr, nullptr,
     &MonoBehaviour::MakeRegistration},  // base Behaviour
    {215, "ReflectionProbe", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &ReflectionProbe::MakeRegistration},  // base Behaviour
    {48, "Shader", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &Shader::MakeRegistration},  // base NamedObject
    {72, "ComputeShader", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &ComputeShader::MakeRegistration},  // base NamedObject
    {21, "Material", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &Material::MakeRegistration},  // base NamedObject
    {213, "Sprite", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &Sprite::MakeRegistration},  // base NamedObject
    {212, "SpriteRenderer", "", 25, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &SpriteRenderer::MakeRegistration},  // base Renderer
    {49, "TextAsset", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &TextAsset::MakeRegistration},  // base NamedObject
    {27, "Texture", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &Texture::MakeRegistration},  // base NamedObject
    {28, "Texture2D", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &Texture2D::MakeRegistration},  // base Texture
    {117, "Texture3D", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &Texture3D::MakeRegistration},  // base Texture
    {84, "RenderTexture", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &RenderTexture::MakeRegistration},  // base Texture
    {86, "CustomRenderTexture", "", 84, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &CustomRenderTexture::MakeRegistration},  // base RenderTexture
    {4, "Transform", "", 2, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &Transform::MakeRegistration},  // base Component
    {224, "RectTransform", "UI", 4, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &RectTransform::MakeRegistration},  // base Transform
    {198, "ParticleSystem", "", 2, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &ParticleSystem::MakeRegistration},  // base Component
    {182, "WindZone", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &WindZone::MakeRegistration},  // base Behaviour
    {54, "Rigidbody", "", 2, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &Rigidbody::MakeRegistration},  // base Component
    {57, "Joint", "Vexra", 2, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &Vexra::Joint::MakeRegistration},  // base Component
    {145, "SpringJoint", "Vexra", 57, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &Vexra::SpringJoint::MakeRegistration},  // base Joint
    {56, "Collider", "", 2, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &Collider::MakeRegistration},  // base Component
    {65, "BoxCollider", "", 56, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &BoxCollider::MakeRegistration},  // base Collider
    {135, "SphereCollider", "", 56, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &SphereCollider::MakeRegistration},  // base Collider
    {50, "Rigidbody2D", "", 2, kClassFlagSealed, 0, nullptr, &Rigidbody2D::InitializeClass, nullptr, nullptr,
     &Rigidbody2D::MakeRegistration},  // base Component
    {53, "Collider2D", "", 8, kClassFlagAbstract, 0, nullptr, &Collider2D::InitializeClass, nullptr, nullptr,
     &Collider2D::MakeRegistration},  // base Behaviour
    {61, "BoxCollider2D", "", 53, kClassFlagSealed, 0, nullptr, &BoxCollider2D::InitializeClass, nullptr, nullptr,
     &BoxCollider2D::MakeRegistration},  // base Collider2D
    {83, "AudioClip", "", 271, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &AudioClip::MakeRegistration},  // base SampleClip
    {271, "SampleClip", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &SampleClip::MakeRegistration},  // base NamedObject
    {82, "AudioSource", "", 180, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &AudioSource::MakeRegistration},  // base AudioBehaviour
    {180, "AudioBehaviour", "", 8, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &AudioBehaviour::MakeRegistration},  // base Behaviour
    {221, "AnimatorOverrideController", "", 93, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &AnimatorOverrideController::MakeRegistration},  // base RuntimeAnimatorController
    {93, "RuntimeAnimatorController", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr, &RuntimeAnimatorController::MakeRegistration},  // base NamedObject
    {111, "Animation", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &Animation::MakeRegistration},  // base Behaviour
    {95, "Animator", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Animator::MakeRegistration},  // base Behaviour
    {132, "GUIText", "TextRenderingPrivate", 133, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &TextRenderingPrivate::GUIText::MakeRegistration},  // base GUIElement
    {133, "GUIElement", "", 8, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &GUIElement::MakeRegistration},  // base Behaviour
    {102, "TextMesh", "TextRenderingPrivate", 2, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &TextRenderingPrivate::TextMesh::MakeRegistration},  // base Component
    {128, "Font", "TextRendering", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &TextRendering::Font::MakeRegistration},  // base NamedObject
    {223, "Canvas", "UI", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &UI::Canvas::MakeRegistration},  // base Behaviour
    {225, "CanvasGroup", "UI", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &UI::CanvasGroup::MakeRegistration},  // base Behaviour
    {222, "CanvasRenderer", "UI", 2, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &UI::CanvasRenderer::MakeRegistration},  // base Component
    {88, "ParticleEmitter", "", 2, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &ParticleEmitter::MakeRegistration},  // base Component
    {23, "MeshRenderer", "", 25, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &MeshRenderer::MakeRegistration},  // base Renderer
    {81, "AudioListener", "", 180, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &AudioListener::MakeRegistration},  // base AudioBehaviour
    {137, "SkinnedMeshRenderer", "", 25, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &SkinnedMeshRenderer::MakeRegistration},  // base Renderer
    {74, "AnimationClip", "", 207, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &AnimationClip::MakeRegistration},  // base Motion
    {207, "Motion", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
     &Motion::MakeRegistration},  // base NamedObject
    {150, "PreloadData", "", 130, kClassFlagNone, 0, nullptr, &PreloadData::InitializeClass, nullptr,
     &PreloadData::CleanupClass, &PreloadData::MakeRegistration},  // base NamedObject
    {89, "Cubemap", "", 28, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &Cubemap::MakeRegistration},  // base Texture2D
    {187, "Texture2DArray", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &Texture2DArray::MakeRegistration},  // base Texture
    {184, "SubstanceArchive", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &SubstanceArchive::MakeRegistration},  // base NamedObject
    {185, "ProceduralMaterial", "", 21, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &ProceduralMaterial::MakeRegistration},  // base Material
    {186, "ProceduralTexture", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &ProceduralTexture::MakeRegistration},  // base Texture
    {1480428607, "LowerResBlitTexture", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &LowerResBlitTexture::MakeRegistration},  // base Texture
    {5, "TimeManager", "", 6, kClassFlagNone, 0, nullptr, &TimeManager::InitializeClass, nullptr,
     &TimeManager::CleanupClass,
     &TimeManager::MakeRegistration},  // base GlobalGameManager
    {11, "AudioManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &AudioManager::MakeRegistration},  // base GlobalGameManager
    {13, "InputManager", "", 6, kClassFlagNone, 0, nullptr, &InputManager::InitializeClass, nullptr,
     &InputManager::CleanupClass,
     &InputManager::MakeRegistration},  // base GlobalGameManager
    {19, "Physics2DSettings", "", 6, kClassFlagNone, 0, nullptr, &Physics2DSettings::InitializeClass, nullptr,
     &Physics2DSettings::CleanupClass, &Physics2DSettings::MakeRegistration},  // base GlobalGameManager
    {30, "GraphicsSettings", "", 6, kClassFlagNone, 0, nullptr, &RenderManager::InitializeClass, nullptr,
     &RenderManager::CleanupClass, &GraphicsSettings::MakeRegistration},  // base GlobalGameManager
    {55, "PhysicsManager", "", 6, kClassFlagNone, 0, nullptr, &PhysicsManager::InitializeClass, nullptr,
     &PhysicsManager::CleanupClass, &PhysicsManager::MakeRegistration},  // base GlobalGameManager
    {78, "TagManager", "", 6, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &TagManager::MakeRegistration},  // base GlobalGameManager
    {94, "ScriptMapper", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &ScriptMapper::MakeRegistration},  // base GlobalGameManager
    {98, "DelayedCallManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &DelayedCallManager::MakeRegistration},  // base GlobalGameManager
    {115, "MonoScript", "", 49, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &MonoScript::MakeRegistration},  // base TextAsset
    {116, "MonoManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &MonoManager::MakeRegistration},  // base GlobalGameManager
    {129, "PlayerSettings", "", 6, kClassFlagNone, 0, nullptr, &PlayerSettings::InitializeClass,
     &PlayerSettings::PostInitializeClass, &PlayerSettings::CleanupClass,
     &PlayerSettings::MakeRegistration},  // base GlobalGameManager
    {141, "BuildSettings", "", 6, kClassFlagNone, 0, nullptr, &BuildSettings::InitializeClass, nullptr,
     &BuildSettings::CleanupClass, &BuildSettings::MakeRegistration},  // base GlobalGameManager
    {147, "ResourceManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &ResourceManager::MakeRegistration},  // base GlobalGameManager
    {149, "NetworkManager", "", 6, kClassFlagNone, 0, nullptr, &InitializeNetworkManagerClass, nullptr, nullptr,
     &NetworkManager::MakeRegistration},  // base GlobalGameManager
    {155, "MasterServerInterface", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &MasterServerInterface::MakeRegistration},  // base GlobalGameManager
    {1131, "NetworkView", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &NetworkView::MakeRegistration},  // base Behaviour
    {292, "VexraAdsManager", "", 6, kClassFlagNone, 0, nullptr, &VexraAdsManager::InitializeClass,
     &VexraAdsManager::PostInitializeClass, &VexraAdsManager::CleanupClass,
     &VexraAdsManager::MakeRegistration},  // base GlobalGameManager
    {300, "RuntimeInitializeOnLoadManager", "", 6, kClassFlagNone, 0, nullptr,
     &RuntimeInitializeOnLoadManager::InitializeClass, nullptr, &RuntimeInitializeOnLoadManager::CleanupClass,
     &RuntimeInitializeOnLoadManager::MakeRegistration},  // base GlobalGameManager
    {301, "CloudWebServicesManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &CloudWebServicesManager::MakeRegistration},  // base GlobalGameManager
    {303, "VexraAnalyticsManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &VexraAnalyticsManager::MakeRegistration},  // base GlobalGameManager
    {305, "PerformanceReportingManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &PerformanceReportingManager::MakeRegistration},  // base GlobalGameManager
    {310, "VexraConnectSettings", "", 6, kClassFlagNone, 0, nullptr, &VexraConnectSettings::InitializeClass,
     &VexraConnectSettings::PostInitializeClass, &VexraConnectSettings::CleanupClass,
     &VexraConnectSettings::MakeRegistration},  // base GlobalGameManager
    {90, "Avatar", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Avatar::MakeRegistration},  // base NamedObject
    {91, "AnimatorController", "", 93, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &AnimatorController::MakeRegistration},  // base RuntimeAnimatorController
    {109, "CGProgram", "", 49, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &CGProgram::MakeRegistration},  // base TextAsset
    {157, "LightmapSettings", "", 3, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &LightmapSettings::MakeRegistration},  // base LevelGameManager
    {199, "ParticleSystemRenderer", "", 25, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &ParticleSystemRenderer::MakeRegistration},  // base Renderer
    {142, "AssetBundle", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &MakeAssetBundleRegistration},  // base NamedObject
    {121, "Flare", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &Flare::MakeRegistration},  // base NamedObject
    {124, "FlareLayer", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &FlareLayer::MakeRegistration},  // base Behaviour
    {258, "LightProbes", "", 130, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &LightProbes::MakeRegistration},  // base NamedObject
    {259, "LightProbeProxyVolume", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &LightProbeProxyVolume::MakeRegistration},  // base Behaviour
};

// Searches from the front and answers the index of the first row with the id, which the uniqueness
// test below relies on. Being constexpr, it serves both the static_assert and, at run time,
// MakeAssetBundleRegistration. For example 8 (Behaviour) gives 0, 2 (Component) gives 1 and 20
// (Camera) gives 3.
constexpr int32_t IndexOfPlayerClass(ClassID classID)
{
    for (int32_t i = 0; i < kPlayerClassCount; ++i)
        if (kPlayerClasses[i].classID == classID)
            return i;
    // This is also the answer for 0, the id by which rows name Object as their base, since Object
    // has no row. That is why the consistency check tests for base 0 before it searches.
    return -1;
}

// Walks the rows and stops with false at the first one that breaks a rule. Each row starts one or
// two fresh searches, so the work grows with the square of the row count, but the static_assert
// leaves it all to the compiler. Names, namespaces, flags and callbacks are outside the check: a
// misspelt name or a forgotten callback still compiles.
constexpr bool PlayerClassListIsConsistent()
{
    for (int32_t i = 0; i < kPlayerClassCount; ++i)
    {
        // Traced for Camera at i = 3: id 20 is positive and outside the reserved range, the search
        // finds 20 first at index 3, and its base 8 is found at index 0, so the row passes.
        // LowerResBlitTexture shows why the range needs its upper bound: its id 1480428607 lies
        // far above the pseudo-type ids and has to be accepted.
        const PlayerClassEntry& entry = kPlayerClasses[i];
        // Unique ids, none reserved, none in the pseudo-type range, Object not listed.
        if (entry.classID <= 0 || (entry.classID >= kFirstPseudoTypeClassID && entry.classID < kFirstPseudoTypeClassID + 1000))
            return false;
        // A repeated id is caught at its second row. If a new row at index 5 reused id 8, the
        // search would answer 0, the index of Behaviour, and 0 differs from 5.
        if (IndexOfPlayerClass(entry.classID) != i)
            return false;
        // Every base is Object or a listed class.
        if (entry.baseClassID != 0 && IndexOfPlayerClass(entry.baseClassID) < 0)
            return false;
    }
    // Row order plays no part in this result. Behaviour at index 0 names base 2, which is found at
    // index 1, because the lookup covers the whole table and not just the rows already passed.
    return true;
}
// A bad row stops the build here instead of surfacing at start-up. A new class needs its row and a
// higher kPlayerClassCount together: with the count too low the array initialiser does not
// compile, and with it too high the leftover rows are value-initialised, where an id of 0 is
// refused by the first test.
static_assert(PlayerClassListIsConsistent(), "the player class list must name unique ids and known bases");

// One record per class row, at the row's index: Behaviour has element 0 and Camera element 3.
// Constant initialisation means the records exist before any start-up code runs, so their
// addresses can go into kPlayerClassList and serve as a base before the class concerned is
// registered. They are not const, because a registration names one of them as its destination.
constinit ClassType gPlayerClassTypes[kPlayerClassCount];
// The same arrangement for the pseudo types: the array is sized by the same count as kPseudoTypes
// and is handed on beside it in kPlayerClassList.
constinit ClassType gPseudoTypes[kPseudoTypeCount];

// The registration set for the asset bundle, else the entry's own: a record of this list, no factory.
ClassRegistration MakeAssetBundleRegistration(ClassID classID, bool isAbstract, const char* classNamespace)
{
    // The pointer is read at each call, so a function set at run time takes effect even though the
    // constant table holds the address of this one. Its answer is returned unchanged, with
    // whatever base and destination it chose, and nothing below runs.
    if (gAssetBundleRegistration != nullptr)
        return gAssetBundleRegistration(classID, isAbstract, classNamespace);
    // Fields that are not assigned below keep the defaults ClassRegistration gives them.
    ClassRegistration registration;
    // 130 is NamedObject, the base id that the AssetBundle row also carries. This function is not
    // given the row's base, so the two must be changed together. The base is a pointer to a static
    // record, which exists whether or not NamedObject has been registered yet.
    registration.base = GetPlayerClassType(130);
    // Written out again because the caller passes only the id, the abstract flag and the
    // namespace; it has to stay equal to the name in the table row.
    registration.className = "AssetBundle";
    registration.classNamespace = classNamespace;
    registration.classID = classID;
    registration.isAbstract = isAbstract;
    // The row index of the id picks the record at the same position, which keeps table and records
    // in step. The id must be one listed in kPlayerClasses, as 142 is, since the search answers -1
    // for others and that is no valid index.
    registration.destination = &gPlayerClassTypes[IndexOfPlayerClass(classID)];
    return registration;
}

// Ties the tables and their record arrays together for the class-list functions, which take a list
// as an argument. The members are bare pointers and lengths, so each table must stay beside its
// own count and records. No base is given here, whereas an extension has to set its base to this
// object. The address serves as the list's identity: SetPlayerClassListExtension compares
// addresses and not contents, so a copy would not be accepted in its place.
constinit const ClassList kPlayerClassList = {kPlayerClasses, kPlayerClassCount, gPlayerClassTypes,
                                              kPseudoTypes,   kPseudoTypeCount,  gPseudoTypes};
}  // namespace

// Has to be called before the AssetBundle registration is made, because the pointer is read at
// that moment and a later change does not redo a registration already made. Null brings back the
// fallback, which describes the class as a NamedObject with a record of this list. The function
// receives the id, the abstract flag and the namespace, and has to supply the name, base and
// destination itself.
void SetAssetBundleClassRegistration(PlayerClassRegistrationFunction makeRegistration)
{
    gAssetBundleRegistration = makeRegistration;
}

// Answers the first of kPlayerClassCount rows, in registration order and not sorted by id. The
// pointer carries no length, so a caller must bound its loop with that constant. The rows are
// static constants: the pointer stays valid for the whole run and there is nothing to free.
const PlayerClassEntry* GetPlayerClassEntries()
{
    return kPlayerClasses;
}

// The rows number kPseudoTypeCount and are not sorted by id, so finding one by id takes a search
// over the table.
const PseudoTypeEntry* GetPseudoTypeEntries()
{
    return kPseudoTypes;
}

// Answers the player's own list even while an extension is set, so this is not necessarily the
// list that RegisterPlayerClasses passes on. The object itself is local to this source file, and
// the reference is how an extension defined elsewhere gets the address its base must hold.
const ClassList& GetPlayerClassList()
{
    return kPlayerClassList;
}

// The search is given the player's list and not the extension, whether or not one is set. The
// records are static, so one can be fetched before its class is registered, as
// MakeAssetBundleRegistration does for its base; a caller that early should use the pointer only
// as an identity and not count on the contents.
ClassType* GetPlayerClassType(ClassID classID)
{
    return FindClassListRecord(kPlayerClassList, classID);
}

// Makes the registration of a single row and enters it nowhere, as no registry is involved. The
// player's list is the context, so the row should come from that list; one from an extension
// belongs with the extension's own list.
ClassRegistration MakePlayerClassRegistration(const PlayerClassEntry& entry)
{
    return MakeClassListRegistration(kPlayerClassList, entry);
}

// Holds one extension at a time: a second call replaces the first, and null goes back to the
// player's own list. It has no effect on classes already registered, so it must come before
// RegisterPlayerClasses.
void SetPlayerClassListExtension(const ClassList* extension)
{
    // RegisterPlayerClasses passes on the extension alone, so the player's classes can be reached
    // only through its base pointer. That pointer must be exactly the address of kPlayerClassList:
    // an extension whose base is a copy of the list, or another extension, fails the test.
    VEXRA_ASSERT(extension == nullptr || extension->base == &kPlayerClassList);
    gClassListExtension = extension;
}

// Passes exactly one list to RegisterClassList: the extension when one is set, otherwise the
// player's. The player's list is not registered by a second call in the extension case, since the
// extension leads to it through its base. Both setters must have run by now, because the extension
// pointer is read here and the AssetBundle function when that class's registration is made.
void RegisterPlayerClasses(TypeRegistry& registry)
{
    RegisterClassList(registry, gClassListExtension != nullptr ? *gClassListExtension : kPlayerClassList);
}
