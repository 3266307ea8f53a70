// The UI framework's ordered class list.
#include "UI/UIFramework.h"

#include "UI/Controls/DefaultControlFactory.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/Core/ClipperTable.h"
#include "UI/Core/Pools.h"
#include "UI/Core/ReflectionMethodCache.h"
#include "UI/Core/Tweens.h"
#include "UI/Core/TypedEvents.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Selectable.h"
#include "UI/Controls/SelectionSettings.h"
#include "UI/Controls/Scrollbar.h"
#include "UI/Controls/Slider.h"
#include "UI/Controls/Toggle.h"
#include "UI/Effects/MeshEffects.h"
#include "UI/EventSystems/EventDispatch.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/EventTrigger.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"
#include "UI/Graphics/Graphic.h"
#include "UI/Graphics/GraphicRaycaster.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/MaskedGraphic.h"
#include "UI/Graphics/RawImage.h"
#include "UI/Graphics/Text.h"
#include "UI/Layout/CanvasScaler.h"
#include "UI/Layout/Fitters.h"
#include "UI/Layout/LayoutGroups.h"
#include "UI/Layout/LayoutQueries.h"
#include "UI/Layout/LayoutRebuildTask.h"
#include "UI/Masking/Mask.h"
#include "UI/Masking/RectMask.h"
#include "UI/Masking/StencilMaterials.h"
#include "UI/Graphics/VertexHelper.h"

namespace
{
// The layout pass, the layout groups, the fitters and the canvas scaler.
void RegisterLayoutPassClasses(cv::Image* image)
{
    using namespace VexraEngine::UI;
    // This block runs after the layout interfaces, LayoutElement and LayoutQuery have been
    // registered. Within it each enum stands ahead of the component that follows its group, and
    // that order should be kept when entries are added.
    cv::RegisterClass<LayoutRebuildTask>(image);
    cv::RegisterClass<LayoutGroupBase>(image);
    cv::RegisterClass<LinearLayoutGroup>(image);
    cv::RegisterClass<HorizontalLayoutGroup>(image);
    cv::RegisterClass<VerticalLayoutGroup>(image);
    // Names and values pair up by index, so TopLeft is 0 and BottomRight is 3. The strings are
    // plain text that the compiler does not compare with GridCorner, so a change to the enum has
    // to be repeated here by hand.
    static constexpr const char* kCornerNames[] = {"TopLeft", "TopRight", "BottomLeft", "BottomRight"};
    // Shared by the three grid enums. The last argument of each call says how many entries count:
    // 4 for the corners, 2 for the fill order and 3 for the count rule.
    static constexpr int64_t kFourValues[] = {0, 1, 2, 3};
    cv::RegisterEnum<GridCorner>(image, "GridCorner", "VexraEngine.UI", kCornerNames, kFourValues, 4);
    static constexpr const char* kFillOrderNames[] = {"RowMajor", "ColumnMajor"};
    // The count follows the names, not the longer value list. Passing 4 here would run past the
    // two names.
    cv::RegisterEnum<GridFillOrder>(image, "GridFillOrder", "VexraEngine.UI", kFillOrderNames, kFourValues, 2);
    static constexpr const char* kCountRuleNames[] = {"FreeFlow", "FixedColumns", "FixedRows"};
    cv::RegisterEnum<GridCountRule>(image, "GridCountRule", "VexraEngine.UI", kCountRuleNames, kFourValues, 3);
    cv::RegisterClass<GridLayoutGroup>(image);
    static constexpr const char* kAspectNames[] = {"NoFit", "HeightFromWidth", "WidthFromHeight", "InsideParent",
                                                   "CoverParent"};
    // Long enough for the largest enums below, AspectFitMode and PhysicalUnit with five names
    // each. The three-name enums use only 0, 1 and 2. A sixth name in either of the large ones
    // needs a longer list as well as a higher count.
    static constexpr int64_t kFiveValues[] = {0, 1, 2, 3, 4};
    cv::RegisterEnum<AspectFitMode>(image, "AspectFitMode", "VexraEngine.UI", kAspectNames, kFiveValues, 5);
    cv::RegisterClass<AspectRatioFitter>(image);
    static constexpr const char* kSizeFitNames[] = {"None", "Minimum", "Preferred"};
    // None is 0, Minimum 1 and Preferred 2; the values 3 and 4 in the shared list stay outside the
    // count.
    cv::RegisterEnum<SizeFitMode>(image, "SizeFitMode", "VexraEngine.UI", kSizeFitNames, kFiveValues, 3);
    cv::RegisterClass<ContentSizeFitter>(image);
    static constexpr const char* kScalingNames[] = {"FixedPixels", "ScreenRelative", "FixedPhysical"};
    cv::RegisterEnum<ScalingMode>(image, "ScalingMode", "VexraEngine.UI", kScalingNames, kFiveValues, 3);
    static constexpr const char* kMatchNames[] = {"WeightedMatch", "FitWhole", "CoverWhole"};
    cv::RegisterEnum<ScreenMatchMode>(image, "ScreenMatchMode", "VexraEngine.UI", kMatchNames, kFiveValues, 3);
    static constexpr const char* kUnitNames[] = {"Centimetre", "Millimetre", "Inch", "Point", "Pica"};
    // Uses the whole list, from Centimetre at 0 to Pica at 4.
    cv::RegisterEnum<PhysicalUnit>(image, "PhysicalUnit", "VexraEngine.UI", kUnitNames, kFiveValues, 5);
    // Comes after its three enums: the scaling mode, the screen match mode and the physical unit.
    cv::RegisterClass<CanvasScaler>(image);
}

// The controls: the selection settings, then the selectable (the navigation record's targets are
// selectables, held by reference, so the record comes first), then the controls over it.
void RegisterControlClasses(cv::Image* image)
{
    using namespace VexraEngine::UI;
    // One value list serves all six enums of this function. NavigationMode needs all five entries;
    // the others pass a count of 4 or 2.
    static constexpr int64_t kValues[] = {0, 1, 2, 3, 4};
    // The order fixes the numbers: LeftRightOnly is 1, UpDownOnly is 2 and AllDirections is 3, the
    // sum of the two. FixedTargets is 4 and stands apart. Inserting a name in the middle would
    // shift every later one.
    static constexpr const char* kNavigationNames[] = {"Off", "LeftRightOnly", "UpDownOnly", "AllDirections",
                                                       "FixedTargets"};
    cv::RegisterEnum<NavigationMode>(image, "NavigationMode", "VexraEngine.UI", kNavigationNames, kValues, 5);
    cv::RegisterClass<Navigation>(image);
    cv::RegisterClass<TransitionColors>(image);
    cv::RegisterClass<SpriteState>(image);
    cv::RegisterClass<TransitionTriggers>(image);
    static constexpr const char* kStateNames[] = {"Normal", "Highlighted", "Pressed", "Disabled"};
    // Four names with the first four values, so Normal is 0 and Disabled is 3.
    cv::RegisterEnum<SelectableState>(image, "SelectableState", "VexraEngine.UI", kStateNames, kValues, 4);
    static constexpr const char* kTransitionNames[] = {"NoTransition", "Tint", "SwapSprite", "AnimatorTrigger"};
    cv::RegisterEnum<TransitionKind>(image, "TransitionKind", "VexraEngine.UI", kTransitionNames, kValues, 4);
    // Follows the navigation record, the colour, sprite and trigger records and both of its enums,
    // and precedes the controls.
    cv::RegisterClass<Selectable>(image);
    cv::RegisterClass<ReleaseAfterFade>(image);
    // The event class is nested in Button but is a class of its own to the registry, so it needs
    // its own entry, placed ahead of Button.
    cv::RegisterClass<Button::ClickEvent>(image);
    cv::RegisterClass<Button>(image);
    static constexpr const char* kMarkNames[] = {"NoFade", "FadeMark"};
    cv::RegisterEnum<MarkTransition>(image, "MarkTransition", "VexraEngine.UI", kMarkNames, kValues, 2);
    cv::RegisterClass<SwitchEvent>(image);
    cv::RegisterClass<Toggle>(image);
    cv::RegisterClass<ToggleGroup>(image);
    // These names are used twice, for ScrollbarDirection and again for SliderDirection. Renaming
    // or reordering one changes both enums, so the two have to keep the same members in the same
    // order, or the slider needs its own list.
    static constexpr const char* kDirectionNames[] = {"TowardRight", "TowardLeft", "TowardTop", "TowardBottom"};
    cv::RegisterEnum<ScrollbarDirection>(image, "ScrollbarDirection", "VexraEngine.UI", kDirectionNames, kValues, 4);
    cv::RegisterClass<ThumbEvent>(image);
    cv::RegisterClass<PageRepeat>(image);
    // Registered after its direction enum, ThumbEvent and PageRepeat.
    cv::RegisterClass<Scrollbar>(image);
    cv::RegisterEnum<SliderDirection>(image, "SliderDirection", "VexraEngine.UI", kDirectionNames, kValues, 4);
    cv::RegisterClass<AmountEvent>(image);
    cv::RegisterClass<Slider>(image);
}

// The scroll view and the drop-down (after the bars, toggles and buttons they name).
void RegisterScrollAndDropdownClasses(cv::Image* image)
{
    using namespace VexraEngine::UI;
    static constexpr const char* kMovementNames[] = {"Free", "Springy", "Bounded"};
    // Both enums below have exactly three members, so the list is used in full each time. A fourth
    // member in either one needs a fourth value here.
    static constexpr int64_t kThreeValues[] = {0, 1, 2};
    cv::RegisterEnum<MovementKind>(image, "MovementKind", "VexraEngine.UI", kMovementNames, kThreeValues, 3);
    static constexpr const char* kVisibilityNames[] = {"AlwaysShown", "HideWhenFits", "GrowViewWhenHidden"};
    cv::RegisterEnum<BarVisibility>(image, "BarVisibility", "VexraEngine.UI", kVisibilityNames, kThreeValues, 3);
    cv::RegisterClass<ScrollPositionEvent>(image);
    // Follows both enums and its position event.
    cv::RegisterClass<ScrollRect>(image);
    cv::RegisterClass<DropdownOption>(image);
    cv::RegisterClass<DropdownOptionList>(image);
    cv::RegisterClass<DropdownValueEvent>(image);
    cv::RegisterClass<DropdownRow>(image);
    // The drop-down comes last, after its option, option list, value event and row classes.
    cv::RegisterClass<Dropdown>(image);
}

// The input field (after the text and the selectable it builds on).
void RegisterInputFieldClasses(cv::Image* image)
{
    using namespace VexraEngine::UI;
    // Ten values for ContentKind, the largest enum here. The other four take the front of the list
    // with counts of 3, 3, 6 and 2.
    static constexpr int64_t kValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The names run on across the source lines, four in each of the first two: LettersAndDigits is
    // 4, HiddenText is 7 and UserDefined is 9.
    static constexpr const char* kContentNames[] = {"FreeText",         "CorrectedText", "WholeNumber", "FractionNumber",
                                                    "LettersAndDigits", "PersonName",    "MailAddress", "HiddenText",
                                                    "NumericPin",       "UserDefined"};
    cv::RegisterEnum<ContentKind>(image, "ContentKind", "VexraEngine.UI", kContentNames, kValues, 10);
    static constexpr const char* kLineNames[] = {"OneLine", "ManyLinesSubmit", "ManyLinesNewline"};
    cv::RegisterEnum<LineMode>(image, "LineMode", "VexraEngine.UI", kLineNames, kValues, 3);
    static constexpr const char* kEntryNames[] = {"Plain", "AutoCorrected", "Masked"};
    cv::RegisterEnum<EntryKind>(image, "EntryKind", "VexraEngine.UI", kEntryNames, kValues, 3);
    // Six names, so NoFilter is 0 and EmailChars is 5. The numbers are separate from those of
    // ContentKind: MailAddress is 6 there, so the two enums cannot be converted by value.
    static constexpr const char* kFilterNames[] = {"NoFilter",      "IntegerChars", "DecimalChars",
                                                   "LettersDigits", "NameChars",    "EmailChars"};
    cv::RegisterEnum<CharFilter>(image, "CharFilter", "VexraEngine.UI", kFilterNames, kValues, 6);
    static constexpr const char* kOutcomeNames[] = {"KeepEditing", "FinishEditing"};
    cv::RegisterEnum<EditOutcome>(image, "EditOutcome", "VexraEngine.UI", kOutcomeNames, kValues, 2);
    cv::RegisterClass<EditEndEvent>(image);
    cv::RegisterClass<ValueChangeEvent>(image);
    cv::RegisterClass<CaretBlinkRun>(image);
    cv::RegisterClass<DragScrollRun>(image);
    // Follows its five enums, its two events and its two run classes.
    cv::RegisterClass<InputField>(image);
}
}  // namespace

// Registers the whole framework in one pass, and the order is what has to be kept: bases,
// interfaces and element types go ahead of the classes that name them. The helpers above are part
// of that order. The layout block runs in the middle, after the layout queries; the three control
// blocks run near the end, after the drawing classes. A new class belongs after everything it
// derives from or holds.
void RegisterUIFrameworkClasses(cv::Image* image)
{
    using namespace VexraEngine::EventSystems;
    VexraEngine::Events::RegisterTypedEventDefinitions(image);
    VexraEngine::UI::RegisterPoolDefinitions(image);
    cv::RegisterClass<VexraEngine::UI::ReflectionMethodCache>(image);
    cv::RegisterClass<VexraEngine::UI::ObjectDisposal>(image);
    // Mask and RectMask2D, among others, derive from this class, so it stands ahead of all
    // components.
    cv::RegisterClass<UIComponentBase>(image);
    // None is the last value, 4, not 0. A zeroed NavDirection therefore means Left, and code that
    // wants no direction has to set it explicitly.
    static constexpr const char* kNavNames[] = {"Left", "Up", "Right", "Down", "None"};
    static constexpr int64_t kNavValues[] = {0, 1, 2, 3, 4};
    cv::RegisterEnum<NavDirection>(image, "NavDirection", "VexraEngine.EventSystems", kNavNames, kNavValues, 5);
    static constexpr const char* kButtonNames[] = {"Left", "Right", "Middle"};
    static constexpr int64_t kButtonValues[] = {0, 1, 2};
    cv::RegisterEnum<PointerButton>(image, "PointerButton", "VexraEngine.EventSystems", kButtonNames, kButtonValues, 3);
    // As with the directions, the idle state is not zero: Unchanged is 3, and a zeroed state reads
    // as Down.
    static constexpr const char* kFrameNames[] = {"Down", "Up", "DownAndUp", "Unchanged"};
    static constexpr int64_t kFrameValues[] = {0, 1, 2, 3};
    cv::RegisterEnum<ButtonFrameState>(image, "ButtonFrameState", "VexraEngine.EventSystems", kFrameNames,
                                       kFrameValues, 4);
    // The event kind list is expanded once with a macro that turns each kind into its name as a
    // string and drops the data type. The names thus follow the list by themselves, in list order.
    static constexpr const char* kKindNames[] = {
#define VEXRA_DETAIL_NAME(Kind, Data) #Kind,
        VEXRA_UI_EVENT_KINDS(VEXRA_DETAIL_NAME)
#undef VEXRA_DETAIL_NAME
    };
    // Unlike the names, these values and the count of 17 below are written by hand. If the event
    // kind list grows to 18, the last kind is left out until both are extended; if it shrinks, the
    // count would run past the names.
    static constexpr int64_t kKindValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    cv::RegisterEnum<TriggerKind>(image, "TriggerKind", "VexraEngine.EventSystems", kKindNames, kKindValues, 17);
    cv::RegisterClass<UIEventData>(image);
    cv::RegisterClass<SystemEventData>(image);
    cv::RegisterClass<AxisData>(image);
    cv::RegisterClass<RaycasterBase>(image);
    cv::RegisterClass<RaycastResult>(image);
    cv::RegisterClass<PointerData>(image);
    // The common receiver interface goes ahead of the per-kind receivers generated next.
    cv::RegisterClass<IEventReceiver>(image);
// Builds the interface name from the kind, so a kind X registers IXReceiver. The semicolon is
// inside the macro, which is why the expansion below has none. A new kind in the list needs a
// receiver interface of that name, or this does not compile.
#define VEXRA_DETAIL_RECEIVER(Kind, Data) cv::RegisterClass<I##Kind##Receiver>(image);
    VEXRA_UI_EVENT_KINDS(VEXRA_DETAIL_RECEIVER)
#undef VEXRA_DETAIL_RECEIVER
    cv::RegisterClass<EventDispatch>(image);
    cv::RegisterClass<RaycasterRegistry>(image);
    cv::RegisterClass<PhysicsRaycaster>(image);
    cv::RegisterClass<Physics2DRaycaster>(image);
    // The modules before the system, whose module list names them.
    cv::RegisterClass<InputSource>(image);
    cv::RegisterClass<InputModuleBase>(image);
    cv::RegisterClass<EventSystem>(image);
    cv::RegisterClass<MouseButtonFrameData>(image);
    cv::RegisterClass<MouseButtonEntry>(image);
    cv::RegisterClass<MouseFrame>(image);
    // The pointer module base follows the mouse button and frame classes and precedes the
    // standalone and touch modules.
    cv::RegisterClass<PointerInputModuleBase>(image);
    cv::RegisterClass<StandaloneInputModule>(image);
    cv::RegisterClass<TouchInputModule>(image);
    cv::RegisterClass<TriggerCallback>(image);
    cv::RegisterClass<TriggerEntry>(image);
    cv::RegisterClass<EventTrigger>(image);
    // The drawing half.
    cv::RegisterClass<VexraEngine::UI::IRectClipper>(image);
    // The table takes rect clippers, such as RectMask2D when it is enabled, so the clipper
    // interface stands just before it.
    cv::RegisterClass<VexraEngine::UI::ClipperTable>(image);
    cv::RegisterClass<VexraEngine::UI::ClipRectMath>(image);
    // The stages are numbered in the order written, from BeforeLayout at 0 to LateBeforeRender at
    // 4.
    static constexpr const char* kStageNames[] = {"BeforeLayout", "Layout", "AfterLayout", "BeforeRender",
                                                  "LateBeforeRender"};
    static constexpr int64_t kStageValues[] = {0, 1, 2, 3, 4};
    cv::RegisterEnum<VexraEngine::UI::RebuildStage>(image, "RebuildStage", "VexraEngine.UI", kStageNames, kStageValues,
                                                    5);
    cv::RegisterClass<VexraEngine::UI::ICanvasRebuildTarget>(image);
    cv::RegisterClass<VexraEngine::UI::CanvasRebuildQueue>(image);
    cv::RegisterClass<VexraEngine::UI::VertexHelper>(image);
    VexraEngine::UI::RegisterTweenDefinitions(image);
    cv::RegisterClass<VexraEngine::UI::ColorTweenEvent>(image);
    cv::RegisterClass<VexraEngine::UI::FloatTweenEvent>(image);
    // These are choices, not bits to combine: All is 0, ColorOnly 1 and AlphaOnly 2. A zeroed
    // value therefore selects All.
    static constexpr const char* kChannelNames[] = {"All", "ColorOnly", "AlphaOnly"};
    static constexpr int64_t kChannelValues[] = {0, 1, 2};
    cv::RegisterEnum<VexraEngine::UI::ColorTweenChannels>(image, "ColorTweenChannels", "VexraEngine.UI", kChannelNames,
                                                          kChannelValues, 3);
    cv::RegisterClass<VexraEngine::UI::ColorTween>(image);
    cv::RegisterClass<VexraEngine::UI::FloatTween>(image);
    cv::RegisterClass<VexraEngine::UI::IMeshModifier>(image);
    // Mask implements this interface and the hit filter after it, and RectMask2D implements the
    // hit filter, so both stand ahead of the masks.
    cv::RegisterClass<VexraEngine::UI::IMaterialAdjuster>(image);
    cv::RegisterClass<VexraEngine::UI::ICanvasHitFilter>(image);
    cv::RegisterClass<VexraEngine::UI::Graphic>(image);
    cv::RegisterClass<VexraEngine::UI::CanvasGraphicRegistry>(image);
    cv::RegisterClass<VexraEngine::UI::BaseMeshEffect>(image);
    cv::RegisterClass<VexraEngine::UI::Shadow>(image);
    cv::RegisterClass<VexraEngine::UI::Outline>(image);
    cv::RegisterClass<VexraEngine::UI::PositionAsUV1>(image);
    cv::RegisterClass<VexraEngine::UI::ILayoutSizeSource>(image);
    cv::RegisterClass<VexraEngine::UI::ILayoutDriver>(image);
    cv::RegisterClass<VexraEngine::UI::ILayoutSelfDriver>(image);
    cv::RegisterClass<VexraEngine::UI::ILayoutChildArranger>(image);
    cv::RegisterClass<VexraEngine::UI::ILayoutExcludable>(image);
    cv::RegisterClass<VexraEngine::UI::LayoutElement>(image);
    cv::RegisterClass<VexraEngine::UI::LayoutRectComponents>(image);
    cv::RegisterClass<VexraEngine::UI::LayoutComponentCache>(image);
    cv::RegisterClass<VexraEngine::UI::LayoutQuery>(image);
    // The layout groups, fitters and scaler go in here, once the layout interfaces and query
    // classes above are in place.
    RegisterLayoutPassClasses(image);
    cv::RegisterClass<VexraEngine::UI::IStencilClient>(image);
    cv::RegisterClass<VexraEngine::UI::IRectClipTarget>(image);
    // The cache keeps a list of these entries, so the entry class comes first.
    cv::RegisterClass<VexraEngine::UI::StencilEntry>(image);
    cv::RegisterClass<VexraEngine::UI::StencilMaterialCache>(image);
    // RectMask2D holds a projector, which puts this class ahead of it.
    cv::RegisterClass<VexraEngine::UI::CanvasRectProjector>(image);
    cv::RegisterClass<VexraEngine::UI::RectMask2D>(image);
    cv::RegisterClass<VexraEngine::UI::CullStateEvent>(image);
    cv::RegisterClass<VexraEngine::UI::MaskedGraphic>(image);
    cv::RegisterClass<VexraEngine::UI::Mask>(image);
    // Its methods take or return rect masks, clip targets and components, so it closes the masking
    // group.
    cv::RegisterClass<VexraEngine::UI::MaskQueries>(image);
    static constexpr const char* kDrawModeNames[] = {"Stretch", "NineSlice", "TileRepeat", "PartialFill"};
    static constexpr int64_t kDrawModeValues[] = {0, 1, 2, 3};
    cv::RegisterEnum<VexraEngine::UI::ImageDrawMode>(image, "ImageDrawMode", "VexraEngine.UI", kDrawModeNames,
                                                     kDrawModeValues, 4);
    // FillShape has five members, one more than ImageDrawMode above, so each enum has its own
    // value list.
    static constexpr const char* kFillShapeNames[] = {"AcrossX", "AcrossY", "QuarterSweep", "HalfSweep", "FullSweep"};
    static constexpr int64_t kFillShapeValues[] = {0, 1, 2, 3, 4};
    cv::RegisterEnum<VexraEngine::UI::FillShape>(image, "FillShape", "VexraEngine.UI", kFillShapeNames,
                                                 kFillShapeValues, 5);
    cv::RegisterClass<VexraEngine::UI::Image>(image);
    cv::RegisterClass<VexraEngine::UI::RawImage>(image);
    cv::RegisterClass<VexraEngine::UI::FontSettings>(image);
    // The nine anchors run row by row, so the value is row times 3 plus column: MiddleRight is 1 *
    // 3 + 2 = 5. Dividing by 3 gives the row and the remainder gives the column, which holds only
    // while this order is kept.
    static constexpr const char* kTextAnchorNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",
                                                       "MiddleLeft",  "MiddleCenter", "MiddleRight",
                                                       "LowerLeft",   "LowerCenter", "LowerRight"};
    static constexpr int64_t kTextAnchorValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    cv::RegisterEnum<VexraEngine::UI::TextAnchor>(image, "TextAnchor", "VexraEngine.UI", kTextAnchorNames,
                                                  kTextAnchorValues, 9);
    cv::RegisterClass<VexraEngine::UI::Text>(image);
    cv::RegisterClass<VexraEngine::UI::FontRebuildTracker>(image);
    // Physics2DOnly is 1 and Physics3DOnly is 2, and Physics2DAnd3D is 3, the sum of both, so each
    // kind of physics matches one bit.
    static constexpr const char* kBlockingNames[] = {"NoBlocking", "Physics2DOnly", "Physics3DOnly", "Physics2DAnd3D"};
    static constexpr int64_t kBlockingValues[] = {0, 1, 2, 3};
    cv::RegisterEnum<VexraEngine::UI::BlockingKind>(image, "BlockingKind", "VexraEngine.UI", kBlockingNames,
                                                    kBlockingValues, 4);
    cv::RegisterClass<VexraEngine::UI::GraphicRaycaster>(image);
    // These three calls stay in this order and after the drawing classes: the scroll view and
    // drop-down need the bars and toggles from the first call, and the input field needs
    // Selectable from it and Text from above.
    RegisterControlClasses(image);
    RegisterScrollAndDropdownClasses(image);
    RegisterInputFieldClasses(image);
    // The control factory, after every control it builds.
    cv::RegisterClass<VexraEngine::UI::DefaultControlFactory::Resources>(image);
    // Its nested Resources class is registered separately, just before it.
    cv::RegisterClass<VexraEngine::UI::DefaultControlFactory>(image);
}
