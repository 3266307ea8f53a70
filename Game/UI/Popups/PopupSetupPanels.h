#pragma once
// The screens of popups 8 and 71 in their least forms (their list and detail screens are not
// built), each with the set-up through which its opener hands it the caller's arguments:
//
// - ItemDetailPanel, popup 8 (`ShowPopup8` calls "ItemDetailPanel.Setup" with an owner or null and
//   a character id, before the activation): a missing owner is the roster's unit of that
//   character; the picture renderer's own material shows the character's picture
//   (`CharacterPicture`); the stat labels (the children of kStatsName) show the owner's level and
//   stats, or kPlaceholder each without an owner. A missing picture renderer stops the set-up
//   before the rows are built (logged).
//
// - RevealGridEntry: an entry of popup 38's reveal (SequentialRevealPanel, Game/UI/Popups): the
//   character whose picture shows and the value (the rarity) that picks its reward.
//
// - RankedListPanel, popup 71 (`ShowPopup71` calls "RankedListPanel.Setup" with an inventory
//   stack's unique id, `ShowPopup71Variant2` "RankedListPanel.SetupVariant2" with a material's name
//   key, after the activation): the first `ItemCombineTable` recipe of the source's key; the
//   stock text kStockNormalKey or kStockShortageKey ("{0}" the required count, input count x
//   quantity, "{1}" the owned count) and the cost kCostPrefix + cost x quantity. No recipe shows
//   kNoRecipeKey, a recipe of an input count below 1 or no output kUnusableKey; either closes
//   popup 71, the labels kept. Child 0 holds the source group (icon, count, name, stock), the
//   target group (icon, count, name, quantity) and the cost label. Increase and Decrease step the
//   quantity (at least 1; at most the largest for which the input count and the cost times the
//   quantity stay within 32 bits) and redraw the stock and cost; Confirm checks the input (not
//   enough: kNotEnoughKey), the first currency (the profile's own message) and, for an item of
//   slot 2, the first item storage (kStorageFullKey), each refusing without a request, then sends
//   the combine (action 72 for a material, 73 for an item) and redraws the counts on its answer.
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/RendererClasses.h"

namespace Game
{
class CharacterUnitModel;

// The character's picture: the texture kPictureFolder + the character's asset name (the resource
// loader keeps it); null when the resources have none.
VexraEngine::Texture* CharacterPicture(int32_t characterId);
inline constexpr char16_t kPictureFolder[] = u"Characters/Pictures/";

class ItemDetailPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 8;
    static constexpr int32_t kStatCount = 8;
    static constexpr const char16_t kPictureName[] = u"Picture";
    static constexpr const char16_t kStatsName[] = u"Stats";
    static constexpr const char16_t kPlaceholder[] = u"-";

    VexraEngine::Renderer* pictureRenderer = nullptr;
    int32_t characterId = 0;
    System::Object* owner = nullptr;
    System::Object* characterEntry = nullptr;
    int32_t builtCount = 0;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Setup(System::Object* ownerRecord, int32_t id);
    // Counts the builds (the rows are the detail screen's own, not built yet).
    void BuildPanels() { ++builtCount; }
    void ShowStats();
    void ShowEmptyStats();
    NGUI::UILabel* StatLabel(int32_t index);

    CV_CLASS(ItemDetailPanel, PopupScreenComponent, CV_SERIALIZED(pictureRenderer),
             CV_NONSERIALIZED(characterId, owner, characterEntry, builtCount),
             CV_METHODS(Setup, BuildPanels, ShowStats, ShowEmptyStats));
};

// One picture of the reveal grid: the character shown and the value its reveal routine gets.
class RevealGridEntry final : public System::Object
{
public:
    int32_t characterId = 0;
    int32_t value = 0;
    RevealGridEntry() = default;
    RevealGridEntry(int32_t id, int32_t v) : characterId(id), value(v) {}
    CV_CLASS(RevealGridEntry, System::Object, CV_SERIALIZED(characterId, value));
};

class RankedListPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 71;
    static constexpr const char16_t kNoRecipeKey[] = u"msg_combine_no_recipe";
    static constexpr const char16_t kUnusableKey[] = u"msg_combine_unusable";
    static constexpr const char16_t kStockNormalKey[] = u"combine_stock_normal";
    static constexpr const char16_t kStockShortageKey[] = u"combine_stock_shortage";
    static constexpr const char16_t kNameSuffix[] = u"_name";
    static constexpr const char16_t kCostPrefix[] = u"Cost ";
    static constexpr const char16_t kNotEnoughKey[] = u"msg_combine_not_enough";
    static constexpr const char16_t kStorageFullKey[] = u"msg_combine_storage_full";

    NGUI::UISprite* sourceIcon = nullptr;
    NGUI::UILabel* sourceCountLabel = nullptr;
    NGUI::UILabel* sourceNameLabel = nullptr;
    NGUI::UILabel* sourceStockLabel = nullptr;
    NGUI::UISprite* targetIcon = nullptr;
    NGUI::UILabel* targetCountLabel = nullptr;
    NGUI::UILabel* targetNameLabel = nullptr;
    NGUI::UILabel* quantityLabel = nullptr;
    NGUI::UILabel* costLabel = nullptr;
    bool isMaterial = false;
    int32_t sourceId = 0;
    System::Object* sourceRef = nullptr;
    cv::Str sourceKey;
    int32_t sourceKind = 0;
    int32_t quantity = 1;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Awake();
    // False when the popup was refused and closed (no source, no recipe, an unusable recipe).
    bool Setup(System::Object* key);
    bool SetupVariant2(System::Object* key);
    void ShowAmounts(int32_t owned, int32_t input, int32_t value);
    void ShowRequirement(int32_t owned, int32_t input);
    // The quantity steppers; false when the quantity stayed (at 1, or at its largest).
    bool Increase();
    bool Decrease();
    void ResetQuantity() { quantity = 1; }
    // Back to popup 1 in the mode its screen was last set up with (InventoryScreen::Reopen).
    void OnReturnClicked();
    // False when refused (a message box) or not sent.
    bool Confirm();
    // The largest quantity of the recipe whose input and cost stay within 32 bits.
    static int32_t MaxQuantity(int32_t inputCount, int32_t cost);

    CV_CLASS(RankedListPanel, PopupScreenComponent,
             CV_NONSERIALIZED(sourceIcon, sourceCountLabel, sourceNameLabel, sourceStockLabel, targetIcon,
                              targetCountLabel, targetNameLabel, quantityLabel, costLabel, isMaterial, sourceId,
                              sourceRef, sourceKey, sourceKind, quantity),
             CV_METHODS(Awake, Setup, SetupVariant2, ShowAmounts, ShowRequirement, Increase, Decrease, ResetQuantity, Confirm, OnReturnClicked));

private:
    bool Fill(int32_t owned, cv::Str sourceIconName, bool outputIsMaterial);
    int32_t OwnedCount();
    bool StepTo(int32_t value);
    void ShowCost(int32_t cost);
    void EnsureParts();
};

void RegisterPopupSetupClasses(cv::Image* image);
}  // namespace Game
