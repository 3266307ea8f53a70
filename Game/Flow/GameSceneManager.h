#pragma once
// The game flow's central manager, as far as the request layer and the device services call it:
// the loading indicator's visibility, the device's country code and the game's text resources.
// The flow's own work (scenes, the grid, overlays) comes with it later; until then the indicator
// is the recorded flag, and GetInstance is whatever SetInstance last stored (null when none: the
// request layer then keeps its count and shows nothing). Main thread only.
#include "Game/Common/GameNamespace.h"
#include "Game/Server/DeviceInfo.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"

namespace VexraEngine
{
class GameObject;
}
#include "Game/Player/GridCell.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class IGuideMarker;

class GameSceneManager : public System::Object
{
public:
    bool loadingVisible = false;
    bool keepLoadingVisible = false;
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

    static GameSceneManager* GetInstance();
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

    // The field's spatial queries, answered by the physics and grid services the scene installs
    // (tests install recording ones). RaycastDown casts a ray from kRaycastHeight above the point
    // straight down, kRaycastLength long, against the layers of the mask: the object hit, or null
    // (also while no caster is installed). FindPath fills the buffer with a path between the cells
    // of at most `limit` steps: its length, 0 for none (also while no finder is installed).
    static constexpr float kRaycastHeight = 20.0f;
    static constexpr float kRaycastLength = 40.0f;
    using DownRaycaster = System::Object* (*)(int32_t mask, Vector3f origin, float length);
    using PathFinder = int32_t (*)(cv::List<GridCell>* buffer, GridCell from, GridCell to, int32_t limit);
    using GuideFinder = IGuideMarker* (*)(cv::Str name);
    static void SetDownRaycaster(DownRaycaster caster);
    static void SetPathFinder(PathFinder finder);
    static void SetGuideFinder(GuideFinder finder);
    static System::Object* RaycastDown(int32_t mask, Vector3f point);
    static int32_t FindPath(cv::List<GridCell>* buffer, GridCell from, GridCell to, int32_t limit);
    // The guide marker of that name in the scene; null when there is none.
    static IGuideMarker* FindGuideMarker(cv::Str name);

    // The language-dependent name: the player's language followed by kLanguageNameSuffix, rebuilt
    // when the language changes.
    static constexpr const char16_t kLanguageNameSuffix[] = u"_text";
    cv::Str languageName;
    void RefreshLanguageName();

    // The scene overlay: a fraction of 1 or more hides it, a smaller one shows it. The name picks
    // the overlay's label (the overlay prefab comes with the flow's screens; until then the last
    // call is what is kept).
    cv::Str overlayName;
    float overlayFraction = 1.0f;
    bool overlayVisible = false;
    void SetOverlay(cv::Str name, float fraction);

    // The field's walk grid: 60 by 60 cells of one unit, cell (row, column) covering the ground
    // around (x = column, z = row), each holding the scene object standing there or none. A cell
    // index packs the two as row * 100 + column. Until the flow builds the grid from its scene the
    // field's set-up fills it with SetObjectAt, and the ground under a point is the grid itself.
    static constexpr int32_t kGridSize = 60;
    static constexpr int32_t kNoCell = -1;
    cv::Dictionary<int32_t, VexraEngine::GameObject*>* walkGrid = nullptr;
    static int32_t PackCell(int32_t row, int32_t column) { return row * 100 + column; }
    // The cell whose ground lies under the point (layer mask: the layers that count as ground),
    // kNoCell off the grid.
    int32_t GetWalkCellAt(int32_t layerMask, Vector3f point) const;
    // The grid's object at the cell; null off the grid (a coordinate above 59) or for an empty cell.
    VexraEngine::GameObject* GetObjectByIndex(int32_t cell) const;
    // The object found under the point the same way, or null.
    VexraEngine::GameObject* GetObjectAt(int32_t layerMask, Vector3f point) const;
    // Clears the cell (so nothing walks there) and gives its previous object.
    VexraEngine::GameObject* RemoveObjectAt(int32_t cell);
    // Puts an object (or none: a cell that is ground but empty) at the cell; off the grid nothing.
    void SetObjectAt(int32_t cell, VexraEngine::GameObject* object);
    // A ray straight down from the origin, at most the distance long: true when it reaches a cell
    // of the grid (the field's ground).
    bool RaycastGround(Vector3f origin, float distance) const;
    // The game flow starts (after the account check); back to the title screen, wiping the saved
    // account when asked; the server error box was closed. Nothing without an instance.
    static void StartGameFlow();
    static void ReturnToTitle(bool wipeAccount);
    static void OnErrorBoxClosed();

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
    // Forgets the stored manager (what the engine calls by name when the manager is destroyed).
    static void ClearInstance() { SetInstance(nullptr); }

    // Plain state other code sets and reads.
    bool setupMarked = false;
    int32_t optionValue = 0;
    System::Object* musicObject = nullptr;
    int32_t counterValue = 0;
    void SetSetupMarked() { setupMarked = true; }
    int32_t GetOptionValue() const { return optionValue; }
    void SetOptionValue(int32_t value) { optionValue = value; }
    void SetMusicObject(System::Object* value) { musicObject = value; }
    int32_t GetCounterValue() const { return counterValue; }
    void SetCounterValue(int32_t value) { counterValue = value; }

    CV_CLASS(GameSceneManager, System::Object,
             CV_NONSERIALIZED(loadingVisible, keepLoadingVisible, loadingShows, pendingState, sceneMode, flowStarts,
                              titleReturns, lastTitleWipe, errorBoxesClosed, languageName, overlayName, overlayFraction,
                              overlayVisible, walkGrid, colorType5, colorType4, colorType3, colorType2,
                              colorOther, setupMarked, optionValue, musicObject, counterValue));
};
}  // namespace Game
