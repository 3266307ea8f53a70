#pragma once
// The names the game flow passes to the engine and the content: scenes, resource paths, layers,
// preference keys and text keys. Each is chosen here once; the game bundle's content
// (Samples/Game) is written to match them.
#include "Game/Common/GameNamespace.h"

namespace Game::FlowNames
{
// The scene manager's object (made by GameSceneManager::GetInstance when no scene has one).
inline constexpr char16_t kManagerObject[] = u"GameSceneManager";
// Scenes: the five numbered scenes (numbered as the user profile stores them:
// UserProfile::StateText), the first of them the title (build index 0), the second the home scene
// (where the title proceeds to and the returns home go), the third the field (whose own screen
// starts the enter fade), the fourth the title's other target and the fifth the event battles'
// scene; and the loading scene, whose scene loader loads the scene the manager asked for.
inline constexpr char16_t kTitleScene[] = u"Title";
inline constexpr char16_t kScene1[] = u"Title";
inline constexpr char16_t kScene2[] = u"Home";
inline constexpr char16_t kScene3[] = u"Field";
inline constexpr char16_t kScene4[] = u"Battle";
inline constexpr char16_t kScene5[] = u"Event";
inline constexpr char16_t kLoadingScene[] = u"Loading";
// The object CreateQuad makes.
inline constexpr char16_t kQuadObject[] = u"Quad";
// The object the shatter puts an object's pieces under.
inline constexpr char16_t kShatterContainer[] = u"ShatterPieces";
// Prefabs under the resources folder.
inline constexpr char16_t kFadeQuadPrefab[] = u"Flow/FadeQuad";
inline constexpr char16_t kLoadingCoverPrefab[] = u"Flow/LoadingCover";
inline constexpr char16_t kBusyIndicatorPrefab[] = u"Flow/BusyIndicator";
inline constexpr char16_t kOverlayPrefab[] = u"Flow/Overlay";
// Layers: UI layers A (the screens), B (what stays touchable while locked) and C (the extra UI
// camera layer); the scenery and the two field layers the main camera keeps under a popup.
inline constexpr char16_t kUiLayerA[] = u"UI";
inline constexpr char16_t kUiLayerB[] = u"UIFront";
inline constexpr char16_t kUiLayerC[] = u"UIBack";
inline constexpr char16_t kSceneryLayer[] = u"Scenery";
inline constexpr char16_t kFieldLayerA[] = u"FieldGround";
inline constexpr char16_t kFieldLayerB[] = u"FieldObject";
// The tag of the UI root, whose first child carries the UI camera and its event camera.
inline constexpr char kUiRootTag[] = "UIRoot";
// Player preferences of the display options.
inline constexpr char16_t kLowFrameRateKey[] = u"option.lowFrameRate";
inline constexpr char16_t kLowResolutionKey[] = u"option.lowResolution";
inline constexpr char16_t kEffectsKey[] = u"option.effects";
// The tuning value that makes a visible guide keep the UI locked (1, the default: it does).
inline constexpr char16_t kGuideLocksUi[] = u"guide_locks_ui";
// The overlay's label texts: scene 2, and scenes 3 and 5.
inline constexpr char16_t kOverlayTextA[] = u"overlay.field";
inline constexpr char16_t kOverlayTextB[] = u"overlay.battle";
// The lap label's text before the first lap of GaugeLapsRoutine is done.
inline constexpr char16_t kGaugeLapsInitialText[] = u"0";
// --- The field marker mesh (FieldMarkerMesh.h) ---
// The name part of a slope tile (its corners follow its turn) and the marker layer's prefab (its
// mesh filter and its renderer with the fade material over the marker atlas: Samples/Game).
inline constexpr char16_t kSlopeMarkerName[] = u"Slope";
inline constexpr char kMarkerMeshPrefab[] = "Field/MarkerMesh";
// --- End of the field marker mesh ---
}  // namespace Game::FlowNames
