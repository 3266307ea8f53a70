#pragma once
// Two popups that show the outcome of a change, each the behaviour on its popup's root:
//
// - ItemLevelChangePanel, popup 78 (`ShowPopup78` hands it up and the item key; `ShowPopup78Variant2`
//   the flag, the key and two id lists): an owned piece after its level changed, or compared.
//   Children by index: 0 the notice (a label), 1 the alternate object, 2 the comparison's header,
//   3 the change's header (with the level row, the child kLevelRowChild, and the detail view, the
//   child kDetailChild), 4 and 5 the effect blocks (child 0 the text, child 1 the caption). A
//   header: child 0 the icon sprite (its child 0 the frame, its child 1 the plus level), child 1
//   the type sprite, child 2 the caption. The level row: its own caption label, child 0 the level
//   before, child 1 the level after (its child 0 the arrow). With n the piece's level, up shows
//   n - 2 (kPlaceholder below 3) > n - 1 in green, down n > n - 1 (kPlaceholder at 1 or less) in red.
//
// - ValueChangeResultPanel, popup 50 (`ShowPopup50Screen` hands it favourable, the old and the new
//   value): the signed difference (kPlusSign in front of a gain) on child 1's child 0, the title
//   (child 0) counting from old to new, its child 0 the arrow, the caption (child 2) and the badge
//   sprite (child 3) in colour A (favourable: the badge's children shown, the arrow upright) or B
//   (the badge's children hidden; the arrow mirrored top to bottom for a loss, hidden otherwise).
//   The difference is taken in 64 bits, so no pair of values wraps it. Its close opens popup 17.
//
// The screens take the openers' calls by name (`ReceiveCall`). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class ItemLevelChangePanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 78;
    static constexpr const char16_t kLevelRowChild[] = u"LevelRow";
    static constexpr const char16_t kDetailChild[] = u"Detail";
    static constexpr const char16_t kPlaceholder[] = u"-";
    static constexpr const char16_t kUpNoticeKey[] = u"item_level_up_notice";
    static constexpr const char16_t kCompareNoticeKey[] = u"item_compare_notice";
    static constexpr const char16_t kChangeCaptionAKey[] = u"item_level_effect";
    static constexpr const char16_t kChangeCaptionBKey[] = u"item_level_steps";
    static constexpr const char16_t kCompareCaptionAKey[] = u"item_compare_first";
    static constexpr const char16_t kCompareCaptionBKey[] = u"item_compare_second";

    bool shownAsChange = false;
    VexraEngine::GameObject* noticeObject = nullptr;
    VexraEngine::GameObject* alternateObject = nullptr;
    VexraEngine::Transform* compareHeader = nullptr;
    VexraEngine::Transform* changeHeader = nullptr;
    VexraEngine::Transform* effectBlockA = nullptr;
    VexraEngine::Transform* effectBlockB = nullptr;
    VexraEngine::Transform* detailControl = nullptr;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Awake();
    void ShowChange(bool up, cv::Str itemKey);
    void ShowComparison(bool flag, cv::Str itemKey, cv::List<int32_t>* idsA, cv::List<int32_t>* idsB);
    void ShowDetail();

    CV_CLASS(ItemLevelChangePanel, PopupScreenComponent,
             CV_NONSERIALIZED(shownAsChange, noticeObject, alternateObject, compareHeader, changeHeader, effectBlockA,
                              effectBlockB, detailControl),
             CV_METHODS(Awake, ShowChange, ShowComparison, ShowDetail));

private:
    void FillHeader(VexraEngine::Transform* header, cv::Str itemKey);
};

class ValueChangeResultPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 50;
    static constexpr const char16_t kPlusSign[] = u"+";
    static constexpr const char16_t kTitleSuffix[] = u" pt";
    static constexpr const char16_t kFavourableKey[] = u"value_change_up";
    static constexpr const char16_t kUnfavourableKey[] = u"value_change_down";

    bool favourable = false;
    int32_t oldValue = 0;
    int32_t newValue = 0;
    ColorRGBAf colourA = ColorRGBAf(0.2f, 0.9f, 0.3f, 1.0f);
    ColorRGBAf colourB = ColorRGBAf(0.9f, 0.25f, 0.2f, 1.0f);

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Setup(bool up, int32_t before, int32_t after);
    void Start();
    void OnClose();
    // The difference label's text: kPlusSign before a gain.
    static cv::Str DifferenceText(int32_t before, int32_t after);

    CV_CLASS(ValueChangeResultPanel, PopupScreenComponent, CV_SERIALIZED(colourA, colourB),
             CV_NONSERIALIZED(favourable, oldValue, newValue), CV_METHODS(Setup, Start, OnClose));
};

void RegisterResultPopupClasses(cv::Image* image);
}  // namespace Game
