#pragma once
// The game's scene-spanning manager: one behaviour that survives scene loads, reached through
// GetInstance (which finds the one in the loaded scenes or makes it, with its fade quad, when there
// is none). It applies the display settings from the player preferences, loads prefabs by
// resource path, shows the busy indicator and the loading cover, changes scenes behind a black
// fade through the loading scene, locks UI input to one layer, restricts the main camera while a
// popup covers the scene, and runs the routines screens start on it (PlayRoutine). The names it
// uses are in FlowNames.h. SetInstance stores a manager (or none) directly: the tests' seam; such
// a manager is kept by reference, one found or made here by the engine's null test. Main thread
// only.
#include "Game/Common/GameNamespace.h"
#include "Game/Flow/FlowNames.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Server/Session/DeviceInfo.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"

#include "Game/Player/Stages/GridCell.h"
#include "Kits/NGUI/UICamera.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class IGuideMarker;
class SceneObjectRegistry;
class FragmentController;

// What the manager asks of the screens above it (the popups and the field's guide), set by their
// registrations; an unset entry does nothing (or answers false).
struct FlowScreenLink
{
    void (*refreshAllPopups)() = nullptr;
    void (*clearPopups)() = nullptr;
    bool (*isGuideVisible)() = nullptr;
    // The saved service data's reset (SaveData::ResetAll, Game/UI) for a return to the title that
    // forgets the account.
    void (*resetSavedData)() = nullptr;
    // The popup manager's activation of a registered popup (PopupManager::ActivatePopup with no
    // flags), for the manager's next-frame activation.
    void (*activatePopup)(int32_t popupId) = nullptr;
    // The popup manager's opener of the quit confirmation (popup 1000).
    void (*showQuitConfirmation)() = nullptr;
    // The saved service data's event report (SaveData::ReportEvent with its flag set).
    bool (*reportSavedEvent)(cv::Str text) = nullptr;
    static void Set(const FlowScreenLink& link);
    static const FlowScreenLink& Get();
};

class GameSceneManager : public VexraEngine::MonoBehaviour
{
public:
    // --- Creation, start-up and display settings ------------------------------------------------
    static constexpr int32_t kReferenceWidth = 1280;
    static constexpr int32_t kReferenceHeight = 800;
    int32_t screenWidth = kReferenceWidth;
    int32_t screenHeight = kReferenceHeight;
    VexraEngine::Resolution screenResolution{};
    float startupCheckSeconds = 300.0f;
    bool startupCheckDone = false;
    // The reference layout size widened (aspect above 1.6) or heightened to the screen's aspect;
    // a screen without a size keeps the reference.
    struct LayoutSize
    {
        int32_t width, height;
    };
    static LayoutSize FitLayoutSize(int32_t screenWidthPixels, int32_t screenHeightPixels);
    // Keeps the manager across loads, fits the layout size, sets the UI masks.
    void Awake();
    // The camera restriction mask, the sleep timeout, the resolution, frame rate and the start-up
    // check routine.
    void Start();
    // 30 frames a second when the low-frame-rate option is set, else 60.
    static int32_t TargetFrameRateFor(int32_t lowFrameRateOption) { return lowFrameRateOption != 0 ? 30 : 60; }
    void ApplyFrameRate();
    // The start's resolution, halved (truncated) when the low-resolution option is set.
    void ApplyResolution();
    static void Quit() { VexraEngine::Application::Quit(); }
    // Opens the quit confirmation (popup 1000) through the popup manager
    // (FlowScreenLink::showQuitConfirmation; unset: nothing).
    static void ShowQuitConfirmation();
    // Once the session is ready, on the scene of build index 1 or 2: the start-up report (request
    // 1225 with kStartupReportValue).
    static constexpr int32_t kStartupReportValue = 0;
    void RunStartupCheck();

    // --- Resources ------------------------------------------------------------------------------
    // A copy of the game object at the resource path (placed at the origin, then under the parent
    // with the prefab's own local position and rotation); null when the path names no game object,
    // with a logged error naming the path (once a path).
    VexraEngine::Transform* InstantiateResource(VexraEngine::Transform* parent, cv::Str path);
    VexraEngine::Transform* InstantiateResourceAtRoot(cv::Str path) { return InstantiateResource(nullptr, path); }

    // --- Busy indicator -------------------------------------------------------------------------
    bool isCommunicating = false;
    bool isProcessing = false;
    VexraEngine::Transform* busyIndicator = nullptr;
    void SetCommunicating(bool value);
    bool IsCommunicating() const { return isCommunicating; }
    void SetProcessing(bool value);
    bool IsProcessing() const { return isProcessing; }
    void UpdateBusyIndicator(bool visible);

    // --- Scene changes --------------------------------------------------------------------------
    cv::Str currentSceneName = CV_LIT(FlowNames::kScene2);
    bool isTransitioning = false;
    bool fadeFinished = false;
    VexraEngine::Transform* loadingCover = nullptr;
    // The cover panel's fade running (a new one stops it, so a quick show and hide do not fight).
    PlayRoutine* loadingCoverFade = nullptr;
    // The scene's number: the five numbered scenes (FlowNames::kScene1 to kScene5) 1 to 5, any
    // other name (null too) 0.
    static int32_t SceneNumber(cv::Str name);
    // Stores the name and tells the user profile its number; immediate: loads it now; else starts
    // the fade-out routine and shows the loading cover.
    void ChangeScene(cv::Str name, bool immediate, cv::Delegate<void()>* onFadedOut);
    static bool IsTitleScene();
    // Leaves the title for scene 2, or for scene 4 when the signed-in player's profile is in play
    // mode 1 with the game data container set up and not complete; nothing outside the title or
    // while the request manager cannot send, nor while a stored account's session is still being
    // restored (not ready, its profile naming a player). A stored account whose session is not
    // ready resets the player state and both game data containers first.
    void ProceedFromTitle();
    // Nothing while the server session is not ready. Shows one of the cover's pictures (its first
    // child's children) and fades the cover's panel in at speed 1, or fades it out; a cover without
    // a panel shows and hides at once.
    void ShowLoadingCover(bool show);
    void ShowLoadingCoverThen(cv::Delegate<void()>* then);
    // The fade routines (made, not started). The scene change ends with isTransitioning still set
    // (StartSceneEnterFade clears it) unless it fails: a callback that raises, or a missing fade
    // quad, clears it, the exception is logged and the next change runs.
    PlayRoutine* ChangeSceneRoutine(cv::Delegate<void()>* onFadedOut);
    PlayRoutine* SceneEnterFadeRoutine();
    PlayRoutine* CoverThenRoutine(cv::Delegate<void()>* then);
    PlayRoutine* FlashRoutine();
    void StartSceneEnterFade();
    // A scene change whose scene did not load (the loading scene or the target: a damaged or
    // missing file) ends here: one line, the change's flag and the interface's lock cleared, and
    // a box ("scene.load_failed") whose OK returns to the title; when the title itself did not
    // load, the box is "scene.title_failed" and its OK ends the game.
    void EndFailedSceneChange(cv::Str scene);
    // Set by the loading scene's loader when it starts; the change waits kLoadingSceneFrames frames
    // after loading the loading scene for it.
    bool loadingSceneStarted = false;
    static constexpr int32_t kLoadingSceneFrames = 10;
    void ShowBlackScreen();
    bool IsFadeQuadVisible();
    void PlayFlash();
    // The request manager can send and is not reconnecting (true without a request manager).
    static bool IsNetworkIdle();
    // Destroys the object and unloads the unused assets on the next frame.
    VexraEngine::Coroutine* DestroyAndUnload(VexraEngine::Object* target);

    // --- UI locks and camera masks --------------------------------------------------------------
    NGUI::UICamera* uiEventCamera = nullptr;
    bool uiLockOverride = false;
    bool uiLocked = false;
    int32_t uiMaskUnlocked = 0;
    int32_t uiMaskLocked = 0;
    int32_t savedCullingMask = 0;
    int32_t restrictedCullingMask = 0;
    void SetUiLock(bool locked);
    void SetUiLockOverride(bool value);
    bool IsUiLocked() const;
    // The UI kit's event camera on the UI root's first child (null when there is none).
    NGUI::UICamera* GetUiEventCamera();
    void RestrictMainCamera();
    void RestoreMainCamera();

    // --- Camera image effects (ScreenEffects.h) -------------------------------------------------
    VexraEngine::Coroutine* screenEffectCoroutine = nullptr;
    // The main camera's screen effect on exactly when asked and the effects option is set.
    void SetMainCameraEffect(bool on);
    // The UI camera's screen effect at the strength, held `duration` seconds, then fading at 5 a
    // second; a new one stops the one before.
    void PlayScreenEffect(float duration, float strength);
    // The main camera's camera effect ramped to 3 (on) or down to 0 and disabled (off), at 8 a
    // second.
    void SetCameraEffect(bool on);
    PlayRoutine* ScreenEffectRoutine(float duration, float strength);
    static PlayRoutine* CameraEffectUpRoutine();
    static PlayRoutine* CameraEffectDownRoutine();

    // --- Object routines ------------------------------------------------------------------------
    // Made, not started: the caller runs it on its own behaviour. The lock it takes is released
    // when it ends by any path (finished, disposed, or failed on a destroyed transform).
    PlayRoutine* CreateShakeRoutine(VexraEngine::Transform* target, int32_t rate, int32_t count,
                                    cv::Delegate<void()>* onDone, bool lockUi, Vector3f offset, float damping);
    PlayRoutine* MoveLocalToRoutine(VexraEngine::Transform* target, int32_t speed, Vector3f goal);
    VexraEngine::Coroutine* MoveLocalTo(VexraEngine::Transform* target, int32_t speed, Vector3f goal);
    // Turns the transform's local rotation toward the point (on the ground plane) for `duration`
    // seconds, by the frame time times the rate a frame; a point straight above turns nothing.
    PlayRoutine* TurnTowardRoutine(VexraEngine::Transform* target, int32_t rate, Vector3f point, float duration);
    VexraEngine::Coroutine* TurnToward(VexraEngine::Transform* target, int32_t rate, Vector3f point, float duration);
    // The material's colour: `first` held `hold` seconds, eased toward `second` (5 a second) for
    // toSecondSeconds, toward `third` for toThirdSeconds, then `third` exactly.
    PlayRoutine* FlashMaterialRoutine(VexraEngine::Material* material, float hold, float toSecondSeconds,
                                      float toThirdSeconds, ColorRGBAf first, ColorRGBAf second, ColorRGBAf third);
    VexraEngine::Coroutine* FlashMaterial(VexraEngine::Material* material, float hold, float toSecondSeconds,
                                          float toThirdSeconds, ColorRGBAf first, ColorRGBAf second, ColorRGBAf third);
    // The parent's children hidden at startScale, then shown one by one between 0.5 + 0.4 / n and
    // 0.9 s and shrunk to scale 1 at (n + 10) a second (made, not started). As each child lands
    // the effect (when it is alive) moves to the child's local position and fires one burst.
    PlayRoutine* CreateChildFadeRoutine(VexraEngine::Transform* parent, VexraEngine::ParticleEmitter* effect,
                                        int32_t startScale);
    // The shatter: on the target's game object (layer kFragmentLayer) the fragment components
    // (Game/Scene/Fragments.h), a box collider when it has no collider and a rigidbody of drag 1,
    // then the shatter routine on the manager with `push`; nothing for a null target.
    static constexpr int32_t kFragmentLayer = 20;
    void Shatter(VexraEngine::Transform* target, int32_t push);
    // One frame, then a container (FlowNames::kShatterContainer) at the source's position plus its
    // mesh's bounds centre gets the pieces (cut through the point 0.2 above the source, pushed by
    // `push`); 1.6 s later their colliders are disabled and the container is destroyed a second
    // after (made, not started). A source without a mesh filter or mesh ends it at the container
    // with the engine's null-reference error; the empty container stays.
    PlayRoutine* ShatterRoutine(FragmentController* controller, VexraEngine::GameObject* source, int32_t push);
    // Panel fades: in activates the panel at alpha 0, waits the delay (when positive), then raises
    // the alpha by speed x the frame time a frame to 1; out waits the delay, lowers it to 0, then
    // sets it back to 1 and deactivates the panel. The starters run them on the manager.
    VexraEngine::Coroutine* FadeInPanel(NGUI::UIPanel* panel, int32_t speed, float delay);
    VexraEngine::Coroutine* FadeOutPanel(NGUI::UIPanel* panel, int32_t speed, float delay);
    static PlayRoutine* FadeInPanelRoutine(NGUI::UIPanel* panel, int32_t speed, float delay);
    static PlayRoutine* FadeOutPanelRoutine(NGUI::UIPanel* panel, int32_t speed, float delay);
    // The gauge fill and the gauge laps (GameSceneGauges.cpp). The fill sets the bar to startFill,
    // waits the delay (when positive), then each frame adds (endFill + laps - startFill) / duration
    // x the frame time while the fill is below endFill + the laps left; a pass over 1 while a lap is
    // left wraps it by -1 (at most once a frame) and runs onLap with the argument and the laps left;
    // at the end the bar shows exactly endFill. A fill already at or past its end jumps to endFill
    // after the delay; a duration of 0 or less calls every lap back and ends at once. FillGauge runs
    // it on the manager. The laps routine (made, not started) fills the bar from 0 to 1 at `speed`
    // a second `laps` times and then to finalFill, showing the lap label its initial text
    // (FlowNames::kGaugeLapsInitialText) and then the number of each lap done, the label's legacy
    // animation played again on each; the bar ends at finalFill. A null bar or label raises the
    // null-reference exception at its first use.
    using LapCallback = cv::Delegate<void(System::Object*, int32_t)>;
    VexraEngine::Coroutine* FillGauge(NGUI::UIProgressBar* bar, int32_t laps, LapCallback* onLap,
                                      System::Object* lapArgument, float delay, float duration, float startFill,
                                      float endFill);
    static PlayRoutine* FillGaugeRoutine(NGUI::UIProgressBar* bar, int32_t laps, LapCallback* onLap,
                                         System::Object* lapArgument, float delay, float duration, float startFill,
                                         float endFill);
    static PlayRoutine* GaugeLapsRoutine(NGUI::UIProgressBar* bar, int32_t laps, NGUI::UILabel* lapLabel, float delay,
                                         float speed, float finalFill);
    // The level-up effect on an object (least form): the object is activated and the particle
    // systems at or below it play; nothing for a destroyed object. The two values (scale and
    // delay of the full effect) are kept for it.
    void PlayLevelUpEffect(VexraEngine::GameObject* target, float scale, float delay);
    // The field held under a result popup (true) and released (false). Least form: the flag the
    // hold and release routines will read, kept for the process, until they are built.
    static inline bool popupHeld = false;
    static void SetPopupHold(bool hold) { popupHeld = hold; }
    // The scene held while the hub dismisses its figures (true) and let go (false). Least form: the
    // flag the scene's held state will read, kept for the process, until that state is built.
    static inline bool sceneHeld = false;
    static void SetHold(bool hold) { sceneHeld = hold; }
    // The widget routines take any kit object with an alpha (`KitAlpha`: a panel or a widget,
    // NGUI::UIRect). The popups' openings: the pulse hides it for one frame; the rise hides it a
    // frame, then raises its alpha at 2 a second while the guard's object is active; the swing-in
    // pulses it and turns the target from 50 degrees about the vertical axis to below -6 at 300 a
    // second and back to 0 at 100, ending at the identity (an inactive target ends it where it is).
    // The starters run them on the manager.
    VexraEngine::Coroutine* PlayPulseRoutine(VexraEngine::Component* widget);
    VexraEngine::Coroutine* PlayRiseRoutine(VexraEngine::Component* guard, VexraEngine::Component* widget);
    VexraEngine::Coroutine* PlaySpinRoutine(VexraEngine::Transform* target, VexraEngine::Component* widget);
    static PlayRoutine* PulseRoutine(VexraEngine::Component* widget);
    static PlayRoutine* FadeInWhileActiveRoutine(VexraEngine::Component* guard, VexraEngine::Component* widget);
    static PlayRoutine* SwingInRoutine(VexraEngine::Transform* target, VexraEngine::Component* widget);
    // The visibility routines (GameSceneWidgetRoutines.cpp). Show-temporarily hides the target for
    // the delay (when positive), shows it for showSeconds, then hides it; reactivate hides it for
    // one frame and shows it again (its enable-time behaviours start again); reset-scale sets its
    // local scale to 1 after one frame (made, not started); invoke-after-delay calls the callback
    // after 2 seconds (a null one raises the null-reference exception then); activate-popup
    // activates the registered popup after one frame (FlowScreenLink::activatePopup; unset:
    // nothing).
    VexraEngine::Coroutine* ShowTemporarily(VexraEngine::GameObject* target, float showSeconds, float delay);
    VexraEngine::Coroutine* ReactivateNextFrame(VexraEngine::GameObject* target);
    VexraEngine::Coroutine* InvokeAfterDelay(cv::Delegate<void()>* callback);
    VexraEngine::Coroutine* ActivatePopupNextFrame(int32_t popupId);
    static PlayRoutine* ShowTemporarilyRoutine(VexraEngine::GameObject* target, float showSeconds, float delay);
    static PlayRoutine* ReactivateRoutine(VexraEngine::GameObject* target);
    static PlayRoutine* ResetScaleRoutine(VexraEngine::GameObject* target);
    static PlayRoutine* InvokeAfterDelayRoutine(cv::Delegate<void()>* callback);
    static PlayRoutine* ActivatePopupRoutine(int32_t popupId);
    // The alpha tween moves the widget's alpha from `from` to `to` at 2 a second (from = to writes
    // nothing), ending on exactly `to`. The pop shows the panel at alpha 0, waits the delay (when
    // positive), raises its alpha by speed x the frame time a frame to 1 or more, waits `hold`
    // seconds (a wait even for 0), lowers it to 0 or less, then sets 0 and hides the panel; a panel
    // destroyed meanwhile ends it quietly.
    VexraEngine::Coroutine* PlayValueRoutine(VexraEngine::Component* widget, float from, float to);
    VexraEngine::Coroutine* PopPanel(VexraEngine::Component* panel, int32_t speed, float hold, float delay);
    static PlayRoutine* AlphaTweenRoutine(VexraEngine::Component* widget, float from, float to);
    // The count-up on a label (what the reward, result and status screens and the HUD roll their
    // numbers with): the label shows the number's text of `from` at once (no prefix or suffix);
    // after the delay (when positive) it is scaled 1.2 and, from the next frame, the number moves
    // toward `to` at |to - from| / duration a second (1 a second when that is less than 1; a
    // duration of 0 or less jumps on the first counting frame), each frame showing prefix + the
    // number's text + suffix, and onStep runs whenever the integer part changes (once however many
    // units one frame passes); at `to` the scale returns to 1, prefix + the text of `to` + suffix is
    // written and onDone runs. The number's text is the integer part (toward zero) when
    // numberFormat is empty, else the value through String.Format's "{0:numberFormat}" ("F1",
    // "N0"). A label destroyed meanwhile ends it quietly, without onDone; a null label raises the
    // null-reference exception at once.
    VexraEngine::Coroutine* StartSequenceCoroutine(NGUI::UILabel* label, cv::Str suffix, cv::Delegate<void()>* onDone,
                                                   cv::Str numberFormat, cv::Str prefix, cv::Delegate<void()>* onStep,
                                                   float delay, float duration, float from, float to);
    static PlayRoutine* CountUpRoutine(NGUI::UILabel* label, cv::Str suffix, cv::Delegate<void()>* onDone,
                                       cv::Str numberFormat, cv::Str prefix, cv::Delegate<void()>* onStep, float delay,
                                       float duration, float from, float to);
    static PlayRoutine* PopPanelRoutine(VexraEngine::Component* panel, int32_t speed, float hold, float delay);
    // The music fade (made, not started): nothing without a music object (a component or a game
    // object); else half a second, then its audio source's volume down at 0.5 a second (a full
    // volume in two seconds) to 0, then the music object's game object destroyed.
    PlayRoutine* FadeOutMusicRoutine();

    bool loadingVisible = false;
    bool keepLoadingVisible = false;
    // An advertisement is showing (AdsHelper tells it through its hook, installed with the flow's
    // classes).
    bool adShowing = false;
    void SetAdShowing(bool showing) { adShowing = showing; }
    int32_t loadingShows = 0;  // times the indicator went from hidden to shown
    // A state change the flow holds back until the popups let it through (a box about to open).
    bool pendingState = false;
    // The mode the scene runs the next stage in (set before a started run loads).
    int32_t sceneMode = 0;
    // The flow steps the server's answers ask for, counted until the flow's scenes exist.
    int32_t flowStarts = 0;
    int32_t titleReturns = 0;
    bool lastTitleWipe = false;
    int32_t errorBoxesClosed = 0;

    // The manager: the stored one, else the one found in the loaded scenes, else a new one (an
    // object named FlowNames::kManagerObject with the inactive fade quad as its first child).
    static GameSceneManager* GetInstance();
    // The stored manager or null; never makes one.
    static GameSceneManager* GetExisting();
    static void SetInstance(GameSceneManager* manager);
    // Records the flag; hiding while keepLoadingVisible is set records the flag only.
    void SetLoadingVisible(bool visible);
    bool IsLoadingVisible() const { return loadingVisible; }
    void SetMode(int32_t mode) { sceneMode = mode; }
    // True once when a state was pending, which it clears.
    bool ConsumePendingState()
    {
        const bool pending = pendingState;
        pendingState = false;
        return pending;
    }
    // True when the active scene is the build's first (build index 0); false when the engine does
    // not answer.
    bool IsFirstSceneActive() const;
    // The native plug-in's country code; DeviceInfo::kDefaultCountry when it fails or gives none
    // (DeviceInfo::CountryCode, which the device record reads below the flow).
    static cv::Str GetCountryCode() { return DeviceInfo::CountryCode(); }
    // The text of the text resource at that resource path; the empty text when it is missing
    // (DeviceInfo::LoadTextResource).
    static cv::Str LoadTextResource(cv::Str name) { return DeviceInfo::LoadTextResource(name); }
    // The scene object at the path (a name, or names joined by '/'); null when there is none.
    static VexraEngine::GameObject* Find(cv::Str path);

    // The guide marker of the scene is found through the hook its guide registers (tests install
    // recording ones): null while none is installed.
    using GuideFinder = IGuideMarker* (*)(cv::Str name);
    static void SetGuideFinder(GuideFinder finder);
    // The guide marker of that name in the scene; null when there is none.
    static IGuideMarker* FindGuideMarker(cv::Str name);

    // The language-dependent name: the player's language followed by kLanguageNameSuffix, rebuilt
    // when the language changes.
    static constexpr const char16_t kLanguageNameSuffix[] = u"_text";
    cv::Str languageName = cv::EmptyString();
    void RefreshLanguageName();
    // The tuning value under languageName (when absent, the language table's cell of
    // kFontSizeOffsetKey read as an int, else 0, and stored so): what the labels add to their font
    // size in this language.
    int32_t GetLanguageFontSizeOffset();
    static constexpr const char* kFontSizeOffsetKey = "FontSizeOffset";
    // The language choices, display name to language code, made once (ten pairs; the last is the
    // localisation's default language).
    cv::Dictionary<cv::Str, cv::Str>* languageTable = nullptr;
    void BuildLanguageTable();
    // A routine (not started) that waits 1.5 s and quits the application.
    static PlayRoutine* CreateQuitRoutine();

    // The scene overlay (the overlay prefab under the manager, made on first use): a fraction of
    // 1 or more hides it, a smaller one shows it with its first child's texture slid by half the
    // fraction. Scene 2 and scenes 3 and 5 pick its label's text; a null or other name keeps it.
    // The last call is recorded too (without the prefab only that).
    cv::Str overlayName;
    float overlayFraction = 1.0f;
    bool overlayVisible = false;
    VexraEngine::Transform* overlayRoot = nullptr;
    VexraEngine::Renderer* overlayRenderer = nullptr;
    void SetOverlay(cv::Str name, float fraction);

    // --- The play field: 60 x 60 cells, its chunks, lists and path search (GameSceneField.cpp) ---
    // Cell (x, y) lies under the world point (x - 30, z = y - 30), one unit a cell, so the field
    // covers world x and z from -30 to 29; a world point maps to ((int)(x + 30.5), (int)(z + 30.5))
    // (CellOfWorld). The arrays are indexed x * 60 + y (CellIndex). The field is read from the
    // scene once by ScanField, which casts a ray straight down over every cell (two passes):
    //   first pass (kScanGroundMask), by the layer of the object hit:
    //     kFeatureLayer: the object gets a cell tag for the cell; kind 2.
    //     kBaseLayer:    fieldBase := it; the first cell that hits it tags it and announces it to
    //                    the registry; the cell's object := it; kind 9.
    //     kGroundLayer:  the cell's object := it; kind 1; a cell tag; the cell joins freeCells.
    //     other:         kind 0.
    //   second pass (kScanObjectMask): kHoleLayer clears the cell's object, takes the cell out of
    //     freeCells and renames the object kChunkSeparator; kEntryLayer hands the object and the
    //     cell to the registry and reserves the cell.
    // A cell tag is added once per object and cell: a second scan of the same scene reuses it.
    // Lists may hold duplicates; a removal takes the first equal entry. Random picks come from
    // VexraEngine::Random::Range; a pick from an empty list raises ArgumentOutOfRangeException.
    // Coordinates outside 0..59 raise IndexOutOfRangeException in PlaceObject, RemoveObject,
    // MarkCellBlocked, ShowChunk and ShowChunksAround; the lookups answer null instead.
    //
    //     manager->ScanField(registry);
    //     manager->SetChunkObject(r, c, scenery);            // for each of the 4 x 4 chunks
    //     manager->CollectCandidateCells();
    //     manager->CopyCandidatesToSpare();
    //     GridPoint p = manager->TakeRandomSpareCell(); manager->RemoveSpareNeighbours(p);
    //     manager->ShowChunksAround(leaderCell);              // as the party walks
    static constexpr int32_t kFieldSize = 60;
    static constexpr int32_t kFieldCells = kFieldSize * kFieldSize;
    static constexpr int32_t kChunkCells = 15;
    static constexpr int32_t kChunkCount = 4;
    static constexpr float kFieldOffset = 30.0f;
    // The layers of the field's objects (Samples/Game/Scenes/build-settings.txt names them).
    static constexpr int32_t kGroundLayer = 13, kHoleLayer = 14, kBaseLayer = 15, kEntryLayer = 16, kFeatureLayer = 17;
    static constexpr int32_t kScanGroundMask = (1 << kGroundLayer) | (1 << kBaseLayer) | (1 << kFeatureLayer);
    static constexpr int32_t kScanObjectMask = (1 << kHoleLayer) | (1 << kEntryLayer);
    static constexpr float kScanHeight = 40.0f, kScanLength = 80.0f;
    // The kinds of cellKinds.
    static constexpr int32_t kCellNothing = 0, kCellGround = 1, kCellFeature = 2, kCellBlocked = 5, kCellBase = 9;
    // The name a hole's object takes, and the separator of the chunk objects' names ("2_3").
    static constexpr char16_t kChunkSeparator[] = u"_";
    static constexpr int32_t CellIndex(int32_t x, int32_t y) { return x * kFieldSize + y; }
    static constexpr bool InField(int32_t x, int32_t y)
    {
        return x >= 0 && x < kFieldSize && y >= 0 && y < kFieldSize;
    }
    static GridPoint CellOfWorld(Vector3f position)
    {
        return GridPoint{static_cast<int32_t>(position.x + 30.5f), static_cast<int32_t>(position.z + 30.5f)};
    }
    static Vector3f WorldOfCell(GridPoint p)
    {
        return Vector3f(static_cast<float>(p.x) - kFieldOffset, 0.0f, static_cast<float>(p.y) - kFieldOffset);
    }

    // The arrays of scene objects hold them as objects (the class list of a program without the
    // engine's classes has no array class of theirs): chunkObjects and chunkOverlays game
    // objects [row * 4 + col], cellObjects transforms [CellIndex].
    cv::Array<System::Object*>* chunkObjects = nullptr;
    cv::Array<System::Object*>* chunkOverlays = nullptr;
    cv::Array<System::Object*>* cellObjects = nullptr;
    cv::Array<int32_t>* cellKinds = nullptr;                       // [CellIndex]
    cv::List<GridPoint>* freeCells = nullptr;
    cv::List<GridPoint>* reservedCells = nullptr;
    cv::List<GridPoint>* candidateCells = nullptr;
    cv::List<GridPoint>* spareCells = nullptr;
    VexraEngine::Transform* fieldBase = nullptr;
    bool fieldLocked = false;
    // The object each cell's scan tagged (a later scan that hits it again adds nothing).
    cv::Array<System::Object*>* taggedObjects = nullptr;

    void ScanField(SceneObjectRegistry* registry);
    void SetChunkObject(int32_t row, int32_t col, VexraEngine::GameObject* object);
    void SetChunkOverlay(int32_t row, int32_t col, VexraEngine::GameObject* object);
    // Deactivates every chunk object, then activates the point's chunk and its neighbours inside
    // the 4 x 4 chunks (up to nine).
    void ShowChunksAround(GridPoint p);
    void ShowChunk(int32_t row, int32_t col);
    void ShowAllChunks();

    VexraEngine::Transform* GetObjectByIndex(GridPoint p);
    VexraEngine::Transform* GetObjectAt(int32_t row, int32_t col);
    // Puts the object on the cell and appends the cell to freeCells.
    void PlaceObject(GridPoint p, VexraEngine::Transform* object);
    // Clears the cell, takes it out of freeCells and gives its previous object.
    VexraEngine::Transform* RemoveObject(GridPoint p);
    // The object's world x and z with y the top of its collider's bounds; for an empty cell the
    // point (x, 0, y) of the indexes themselves. An object without a collider raises
    // NullReferenceException.
    Vector3f GetCellTopPosition(GridPoint p);
    Vector3f GetTopPositionAt(int32_t row, int32_t col);
    // False when a or b is empty, or when some column or row of the rectangle between them is
    // empty throughout.
    bool AreaHasNoEmptyLine(GridPoint a, GridPoint b);
    void MarkCellBlocked(GridPoint p);
    cv::Array<int32_t>* GetCellKinds();
    // A ray from 20 above the point straight down, 40 long, against the mask: the transform hit or
    // null. RaycastDownCell gives the hit object's cell tag, (0, 0) without one.
    static VexraEngine::Transform* RaycastDown(int32_t mask, Vector3f point);
    static GridPoint RaycastDownCell(int32_t mask, Vector3f point);
    static GridPoint GetCellTag(VexraEngine::Transform* transform);
    VexraEngine::Transform* GetFieldBase() const { return fieldBase; }
    void SetFieldLocked(bool value) { fieldLocked = value; }

    void AddFreeCell(GridPoint p);
    bool RemoveFreeCell(GridPoint p);
    bool IsCellFree(GridPoint p);
    GridPoint TakeRandomFreeCell();
    void ReserveCell(GridPoint p);
    void ReleaseCell(GridPoint p);
    bool IsCellReserved(GridPoint p);
    // candidateCells := the free cells whose four diagonal neighbours are free too, in order.
    void CollectCandidateCells();
    GridPoint TakeRandomCandidateCell();
    void RemoveCandidateCell(GridPoint p);
    void CopyCandidatesToSpare();
    int32_t GetSpareCellCount();
    GridPoint TakeRandomSpareCell();
    void RemoveSpareNeighbours(GridPoint p);

    // The path search: best-first over the cells that hold an object, the Chebyshev distance as
    // the estimate, at most maxIterations expansions. Orthogonal neighbours in the order +x, -x,
    // +y, -y, then with diagonal +x+y, -x+y, +x-y, -x-y (every step of a node with a diagonal
    // neighbour costs 1.414); excluded points and, unless allowReserved, reserved cells are left
    // out; of equal scores the first found wins. The search succeeds at the first chosen node
    // whose distance to the goal equals stopDistance. The route is written backwards into path:
    // path[0] is the end cell, the last entry the start; with smooth a grandparent that differs
    // in both coordinates replaces the parent. Answers 0 when start is goal, the number of points
    // written on success, and on failure -1 for stopDistance 1, else 0 (path untouched). The
    // array belongs to the caller; the route is cut to it (at most its length - 1 points), and an
    // array too short for two points (or none) is replaced by one that holds the whole route.
    struct PathNode
    {
        GridPoint point;
        GridPoint parent;
        float cost;
    };
    int32_t FindPath(cv::Array<GridPoint>*& path, GridPoint start, GridPoint goal, bool diagonal, bool smooth,
                     cv::List<GridPoint>* excluded, int32_t maxIterations, bool allowReserved, int32_t stopDistance);
    // The first of the nodes whose point is node's parent; the first node when there is none.
    static const PathNode& NextPathStep(const PathNode& node, const PathNode* closed, int32_t count);
    static bool ContainsPathPoint(const PathNode* nodes, int32_t count, GridPoint point);

    // The game flow starts (after the account check); the server error box was closed (counted;
    // nothing without an instance).
    static void StartGameFlow();
    static void OnErrorBoxClosed();
    // Ending a phase of the game (GameSceneReturns.cpp). Back to the title: the connection closed,
    // the player data and the request manager reset and, when wipeAccount, the stored account
    // emptied and written, then the title loaded at once. Back home: with full the play's current
    // record dropped, then the play data reset and the faded change to the home scene. Every step
    // runs even when an earlier one raised (each failure is logged): the scene change always
    // comes. The two 1309 variants send the status change (the marked one stores its parameter
    // first) and go home on its answer and on its failure alike. QuitGame resets the request
    // manager and quits. All use the instance (made when there is none).
    static void ReturnToTitle(bool wipeAccount);
    static void ReturnHome(bool full);
    static void ReturnHomeKeepData() { ReturnHome(false); }
    // Told each step of a return (the operation's and the step's names) before it runs; null: none.
    using ReturnStepObserver = void (*)(const char* operation, const char* step);
    static void SetReturnStepObserver(ReturnStepObserver observer);
    static bool SendRequest1309ThenHome();
    static bool SendRequest1309MarkedThenHome();
    // A confirmed retire: 2 stored under the retire prompt (kRetirePromptParameter, checked), then
    // the end-of-play report of kind 3 with its flag, whose answer and failure both go home.
    static constexpr char16_t kRetirePromptParameter[] = u"retire_prompt";
    static bool ReportRetire();
    // The in-play menu's two ends of a play. EndPlay: the end-of-play report of kind 3 without its
    // flag, whose answer and failure both go home (false when it could not be queued). LeavePlay:
    // no report; the request manager reset (what was queued or waiting is dropped) and the
    // profile's play mode set to 0, with saveData the pending records also written and emptied,
    // then the faded change to the home scene.
    static bool EndPlay();
    static void LeavePlay(bool saveData);
    static void QuitGame();
    // The server connection's hooks into the flow and the player data (set at registration), and
    // its start from the game's first scene (the request layer's error handler, the tick).
    static void InstallConnectionHooks();
    static void StartConnection();
    // The parameter the marked variant stores (the integer 2) and the mark it sends.
    static constexpr char16_t kHomeMarkParameter[] = u"home_return_mark";
    static constexpr char16_t kHomeMarkText[] = u"marked";

    // Colours by a type number (2 to 5; any other value: colorOther). GetTypeColor keeps the
    // colour with alpha 0.3; GetTypeTint sets green to 0.7 (2), 0.2 (3) or 0.4 (5), alpha 0.15.
    ColorRGBAf colorType5 = ColorRGBAf(1.0f, 0.92156863f, 0.015686275f, 1.0f);
    ColorRGBAf colorType4 = ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f);
    ColorRGBAf colorType3 = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    ColorRGBAf colorType2 = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    ColorRGBAf colorOther = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    ColorRGBAf GetTypeColor(int32_t type) const;
    ColorRGBAf GetTypeTint(int32_t type) const;
    // Whole days between the two dates' calendar days (a - b; negative when a is earlier).
    static int32_t DaysBetween(System::DateTime a, System::DateTime b);

    // Local offsets of item `index` of `count`, right (1, 0, 0), up (0, 1, 0), forward (0, 0, 1).
    // A row centred on 0 (floats); a column centred by integer halving, item 0 on top; a row from
    // `start`; a column growing down from `start`; a depth row centred on 0.
    static Vector3f CenteredRowOffset(int32_t count, int32_t index, float spacing);
    static Vector3f CenteredColumnOffset(int32_t count, int32_t index, int32_t spacing);
    static Vector3f RowOffset(int32_t index, int32_t start, float spacing);
    static Vector3f ColumnOffset(int32_t index, int32_t spacing, int32_t start);
    static Vector3f CenteredDepthOffset(int32_t count, int32_t index, float spacing);
    // A grid of rows of `columns` from the top, rows centred vertically. GridItemOffset centres
    // every row on its own items (a short last row too); the clamped form lays the short last row
    // from the full rows' left edge. A column count below 1 counts as 1 (no division by zero).
    static Vector3f GridItemOffset(int32_t count, int32_t columns, int32_t index, float spacingX, float spacingY);
    static Vector3f GridItemOffsetClamped(int32_t count, int32_t columns, int32_t index, float spacingX,
                                          float spacingY);
    // The block grid of the collection screens: the clamped grid (every row laid from the full
    // rows' left edge, the rows centred on 0 as a block).
    static Vector3f BlockGridOffset(int32_t count, int32_t columns, int32_t index, float cellWidth, float cellHeight)
    {
        return GridItemOffsetClamped(count, columns, index, cellWidth, cellHeight);
    }

    // Children of a transform in index order (a null transform raises NullReferenceException).
    // "Active" is the hierarchy's state, but for FindFirstInactiveChild and the layouts, which
    // read each child's own flag.
    static bool AreAllChildrenInactive(VexraEngine::Transform* parent);
    static int32_t CountActiveChildren(VexraEngine::Transform* parent);
    static VexraEngine::Transform* FindFirstInactiveChild(VexraEngine::Transform* parent);
    static void DeactivateChildren(VexraEngine::Transform* parent) { SetChildrenActive(parent, false); }
    static void ActivateChildren(VexraEngine::Transform* parent) { SetChildrenActive(parent, true); }
    static void SetChildrenActive(VexraEngine::Transform* parent, bool active);
    // Places the children active themselves on a centred row (horizontal, lifted by `offset`) or
    // column (moved right by `offset`); inactive children keep their places.
    static void LayoutActiveChildrenCentered(VexraEngine::Transform* parent, bool horizontal, int32_t spacing,
                                             int32_t offset);
    // The same from 0: a row to the right or a column downwards.
    static void LayoutActiveChildren(VexraEngine::Transform* parent, bool horizontal, int32_t spacing, int32_t offset);

    // Texts. FormatIfPlaceholders formats with both arguments when the text holds the second
    // placeholder, with the first alone when it holds only the first, and otherwise returns the
    // text itself (a null text raises NullReferenceException). The arguments are placed by their
    // text form.
    static constexpr const char16_t kFirstPlaceholder[] = u"{0}";
    static constexpr const char16_t kSecondPlaceholder[] = u"{1}";
    cv::Str FormatIfPlaceholders(cv::Str text, System::Object* first, System::Object* second);
    // `count` name pieces drawn through RandomUtil, alternating between the long and the short
    // piece table from a random start, the first upper-cased; the empty text for a count below 1.
    static cv::Str MakeRandomName(int32_t count);
    static constexpr int32_t kLongNamePieces = 23;
    static constexpr int32_t kShortNamePieces = 5;
    // The value's lowest byte in decimal (0x1234: "52"; -1: "255").
    static cv::Str LowByteText(int32_t value);
    static cv::Str GetEmptyText();
    // The URL escape of the text (UTF-8), with "+" written as "%20".
    static cv::Str EscapeUrlText(cv::Str text);
    // The store page, opened through Application.OpenURL.
    static constexpr const char kStoreAddress[] = "https://store.example.invalid/vexra-game";
    static void OpenStorePage();
    // The active scene's build index is 1, 2 or 3 (false when the engine does not answer).
    static bool IsSceneIndex1() { return IsActiveSceneIndex(1); }
    static bool IsSceneIndex2() { return IsActiveSceneIndex(2); }
    static bool IsSceneIndex3() { return IsActiveSceneIndex(3); }
    static bool IsActiveSceneIndex(int32_t index);
    // A new object (FlowNames::kQuadObject) drawing a 2 x 2 square centred on the origin at z = 0,
    // facing -z (the camera's default view), with the material, casting and receiving no
    // shadows: its transform.
    static VexraEngine::Transform* CreateQuad(VexraEngine::Material* material);
    // Forgets the stored manager (what the engine calls by name when the manager is destroyed).
    static void ClearInstance() { SetInstance(nullptr); }
    // --- Numbered events ----------------------------------------------------------------------------
    // Number 1 to 20 reports its event text (kNumberedEvents) to the saved service data
    // (FlowScreenLink::reportSavedEvent: SaveData::ReportEvent, which only answers whether its
    // account service is there); any other number, or no link, reports nothing and answers false.
    static constexpr int32_t kNumberedEventCount = 20;
    static bool ReportNumberedEvent(int32_t number);

    // Plain state other code sets and reads.
    bool setupMarked = false;
    int32_t optionValue = 1;
    System::Object* musicObject = nullptr;
    int32_t counterValue = 0;
    void SetSetupMarked() { setupMarked = true; }
    int32_t GetOptionValue() const { return optionValue; }
    void SetOptionValue(int32_t value) { optionValue = value; }
    void SetMusicObject(System::Object* value) { musicObject = value; }
    int32_t GetCounterValue() const { return counterValue; }
    void SetCounterValue(int32_t value) { counterValue = value; }

    CV_CLASS(GameSceneManager, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(loadingVisible, keepLoadingVisible, adShowing, loadingShows, pendingState, sceneMode, flowStarts,
                              titleReturns, lastTitleWipe, errorBoxesClosed, languageName, languageTable, overlayName, overlayFraction,
                              overlayVisible, chunkObjects, chunkOverlays, cellObjects, cellKinds, freeCells,
                              reservedCells, candidateCells, spareCells, fieldBase, fieldLocked, taggedObjects, colorType5, colorType4, colorType3, colorType2,
                              colorOther, setupMarked, optionValue, musicObject, counterValue, screenWidth,
                              screenHeight, screenResolution, startupCheckSeconds, startupCheckDone,
                              isCommunicating, isProcessing, busyIndicator, currentSceneName, isTransitioning,
                              fadeFinished, loadingSceneStarted, loadingCover, loadingCoverFade, uiEventCamera, uiLockOverride, uiLocked,
                              uiMaskUnlocked, uiMaskLocked, savedCullingMask, restrictedCullingMask,
                              overlayRoot, overlayRenderer, screenEffectCoroutine),
             CV_METHODS(Awake, Start));
};
}  // namespace Game
