/*
 * Shows the looks of one unit and lets the player choose and apply one. Setup stores the unit that
 * the later steps read, Awake builds the slot items and hooks the wrap content, and OnEnable
 * collects the character's looks and asks for the first items, which OnInitializeItem fills. Each
 * item's IntTag carries a look id from the fill to the click handler. OnItemClick changes
 * chosenLookId alone; OnApply compares it with appliedLookId and passes a change to the preset
 * store. Setup has to come before OnEnable, because without a unit no look matches.
 */
#include "Game/UI/Screens/Shop/GroupDPanel.h"

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UITexture.h"

namespace Game
{
namespace
{
CharacterPresetStore* LookStore() { return CharacterPresetStore::get_Instance(); }

VexraEngine::Transform* LookPart(VexraEngine::Transform* item, const char16_t* name)
{
    return ScreenParts::IsLive(item) ? UIManager::FindNamed(item, name) : nullptr;
}

void ShowLookPart(VexraEngine::Transform* item, const char16_t* name, bool shown)
{
    ScreenParts::SetShown(LookPart(item, name), shown);
}

void SetLookText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}

void SetLookPicture(VexraEngine::Transform* item, cv::Str resource, ColorRGBAf tint)
{
    auto* picture = ScreenParts::PartAt<NGUI::UITexture>(item, {0});
    if (!ScreenParts::IsLive(picture))
        return;
    // Both picture and tint are written on every fill, so an item that was gray while locked turns
    // white again once it shows an owned look.
    picture->set_mainTexture(VexraEngine::Resources::Load<VexraEngine::Texture>(resource));
    picture->set_color(tint);
}

// The localised name of a look or character: the two keys made of its id and the suffixes.
cv::Str LookTitle(int32_t id, cv::Str firstSuffix, cv::Str secondSuffix)
{
    // Id 12 with the suffixes "_look_name" and "_name" reads the keys "12_look_name" and "12_name"
    // and joins the two texts with a space.
    const cv::Str number = cv::DecimalText(id);
    return cv::Concat({Localization::Get(cv::Concat({number, firstSuffix})), CV_LIT(GroupDPanel::kNameSeparator),
                       Localization::Get(cv::Concat({number, secondSuffix}))});
}
}  // namespace

GroupDPanel::GroupDPanel() { looks = cv::New<cv::List<CharacterPresetRecord*>>(); }

void GroupDPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call != cv::Str(CV_LIT(u"GroupDPanel.Setup")))
        return;
    // A boxed 64-bit key is unboxed directly after an exact class check, which the cast depends
    // on. Other arguments go through the 32-bit number reader, and one that cannot be read becomes
    // key 0.
    System::Object* box = ScreenParts::ArgAt(args, 0);
    if (box != nullptr && box->GetClass() == cv::TypeOf<int64_t>())
        Setup(*static_cast<int64_t*>(cv::Unbox(box)));
    else
    {
        int32_t key = 0;
        Setup(ScreenParts::ArgNumber(args, 0, key) ? key : 0);
    }
}

void GroupDPanel::Setup(int64_t key)
{
    unitKey = key;
    // The roster may have no unit for the key, so the methods that use unit test it for null
    // first.
    unit = UnitRosterManager::get_Instance()->TryGet(key);
}

void GroupDPanel::Awake()
{
    root = get_transform();
    lookWrap = ScreenParts::PartAt<NGUI::UIWrapContent>(root, {0, 0, 0});
    if (ScreenParts::IsLive(lookWrap) && ScreenParts::IsLive(itemPrefab))
    {
        // The items are created before CollectActiveChildren below, so that the wrap content finds
        // them among its children.
        for (int32_t i = 0; i < kItemCount; ++i)
        {
            VexraEngine::GameObject* item = NGUI::NGUITools::AddChild(lookWrap->get_gameObject(), itemPrefab);
            if (auto* button = item->GetComponent<NGUI::UIButton>())
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&GroupDPanel::OnItemClick>(this));
        }
    }
    if (ScreenParts::IsLive(lookWrap))
    {
        lookWrap->CollectActiveChildren();
        lookWrap->onInitializeItem = cv::Bind<&GroupDPanel::OnInitializeItem>(this);
    }
    footer = ScreenParts::ChildAt(root, 2);
}

// Gives an empty key when the unit or its master row is absent; IsCharacterLook then rejects every
// row.
cv::Str GroupDPanel::CharacterKey() const
{
    CharacterRecord* master = unit == nullptr ? nullptr : unit->get_Master();
    return master == nullptr ? cv::Str(cv::EmptyString()) : master->nameKey;
}

// The check for an empty key keeps rows with a blank character key from matching a panel without a
// unit.
bool GroupDPanel::IsCharacterLook(CharacterPresetRecord* look) const
{
    const cv::Str key = CharacterKey();
    return look != nullptr && !cv::Str::IsNullOrEmpty(key) && look->characterKey == key;
}

void GroupDPanel::OnEnable()
{
    looks = MasterDataRegistry::get_Instance()->get_CharacterPresetTable()->FindAll(
        [this](CharacterPresetRecord* look) { return IsCharacterLook(look); });
    // If several of the character's looks are in use, the last one in table order becomes
    // appliedLookId.
    for (CharacterPresetRecord* look : *looks)
        if (LookStore()->IsPresetInUse(look->id))
            appliedLookId = look->id;
    if (!ScreenParts::IsLive(lookWrap))
        return;
    // The item count is fixed whatever the number of looks: a character with two looks still gets
    // five slots, the last two drawn as locked.
    lookWrap->ShowFirstItems(kItemCount);
    lookWrap->RepositionChildren(false, 0);
}

void GroupDPanel::OnInitializeItem(VexraEngine::GameObject* item, int32_t, int32_t realIndex)
{
    if (!ScreenParts::IsLive(item))
        return;
    VexraEngine::Transform* at = item->get_transform();
    // The tag is added on an item's first fill and reused afterwards, so each branch below must
    // overwrite its value.
    IntTag* tag = item->GetComponent<IntTag>();
    if (tag == nullptr)
        tag = item->AddComponent<IntTag>();
    auto* name = ScreenParts::PartAt<NGUI::UILabel>(at, {1});
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    CharacterRecord* master = unit == nullptr ? nullptr : unit->get_Master();
    if (realIndex == 0)
    {
        tag->set_Value(kDefaultLookId);
        // The default look has no preset row of its own: it counts as worn when no preset of this
        // character is in use. Without a master row applied stays false, so the default slot is
        // still the marked one.
        const bool applied = master != nullptr && LookStore()->IsCharacterPresetInUse(master->id);
        if (!applied)
            chosenLookId = kDefaultLookId;
        ShowLookPart(at, kMarkName, !applied);
        SetLookPicture(at, master == nullptr ? cv::Str(cv::EmptyString()) : master->assetKey, white);
        SetLookText(name, master == nullptr ? cv::Str(cv::EmptyString()) : LookTitle(master->id, CV_LIT(kLookNameSuffix), CV_LIT(kNameSuffix)));
        ShowLookPart(at, kDetailName, false);
        ShowLookPart(at, kExtraName, false);
        return;
    }
    // Slot 0 is taken by the default look, so slot n shows looks[n - 1]: with two looks, slots 1
    // and 2 read entries 0 and 1, while slots 3 and 4 get null and fall through to the locked
    // drawing.
    CharacterPresetRecord* look = realIndex >= 1 && realIndex - 1 < looks->get_Count() ? (*looks)[realIndex - 1] : nullptr;
    if (look != nullptr && LookStore()->IsOwnedByCode(look->skinKey))
    {
        tag->set_Value(look->id);
        const bool applied = LookStore()->IsPresetInUse(look->id);
        // The selection starts on the look in use, so applying without a click finds nothing to
        // change.
        if (applied)
            chosenLookId = look->id;
        ShowLookPart(at, kMarkName, applied);
        SetLookPicture(at, look->assetKey, white);
        SetLookText(name, LookTitle(look->id, CV_LIT(kLookNameSuffix), CV_LIT(kNameSuffix)));
        VexraEngine::Transform* detail = LookPart(at, kDetailName);
        ScreenParts::SetShown(detail, true);
        const cv::Str number = cv::DecimalText(look->id);
        // The first detail text is a format filled with the look's bonus amount; the second, on
        // the label's child 0, is shown as it stands.
        SetLookText(ScreenParts::PartOf<NGUI::UILabel>(detail),
                    cv::Format(Localization::Get(cv::Concat({number, CV_LIT(kDetailSuffix)})), look->bonusAmount));
        VexraEngine::Transform* second = ScreenParts::ChildAt(detail, 0);
        ScreenParts::SetShown(second, true);
        SetLookText(ScreenParts::PartOf<NGUI::UILabel>(second), Localization::Get(cv::Concat({number, CV_LIT(kSecondDetailSuffix)})));
        return;
    }
    // Tag 0 is what makes OnItemClick ignore a locked slot.
    tag->set_Value(0);
    ShowLookPart(at, kMarkName, false);
    SetLookPicture(at, CV_LIT(kLockedPicture), lockedTint);
    SetLookText(name, cv::EmptyString());
    ShowLookPart(at, kDetailName, false);
    ShowLookPart(at, kExtraName, false);
}

void GroupDPanel::OnItemClick()
{
    if (!GameSceneManager::IsSceneIndex1())
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kWrongPlaceKey));
        return;
    }
    // All items share this handler, and NGUI sets UIButton::current just for the duration of the
    // click callback, so it has to be read here and not later.
    NGUI::UIButton* button = NGUI::UIButton::current;
    const int32_t id = IntTag::ValueOn(button, 0);
    if (id == 0 || !ScreenParts::IsLive(lookWrap))
        return;
    VexraEngine::Transform* items = lookWrap->get_transform();
    // The old mark is found through chosenLookId, so this loop must run before the new id is
    // stored. Clicking the item already chosen hides its mark here and shows it again below.
    for (int32_t i = 0; i < items->get_childCount(); ++i)
    {
        VexraEngine::Transform* item = items->GetChild(i);
        if (IntTag::ValueOn(item, -1) == chosenLookId)
            ShowLookPart(item, kMarkName, false);
    }
    chosenLookId = id;
    // Awake takes the button from the item object itself, so the button's transform is the item
    // that holds the mark.
    ShowLookPart(button->get_transform(), kMarkName, true);
}

// Call this after the store has changed, so that a listener reading the store sees the new look.
// An absent target or receiver is accepted silently.
void GroupDPanel::Notify()
{
    if (VexraEngine::GameObject* target = ScreenParts::FindTagged(CV_LIT(kNotifyTag)))
        target->SendMessage(CV_LIT(kNotifyMessage), cv::BoxValue<int64_t>(unitKey),
                            static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
}

void GroupDPanel::OnApply()
{
    if (chosenLookId == appliedLookId || unit == nullptr)
        return;
    if (chosenLookId == kDefaultLookId)
    {
        LookStore()->StopUsingPresets(unitKey, CharacterKey());
        appliedLookId = kDefaultLookId;
        Notify();
        PopupManager::GetInstance()->ClosePopup(kPopupId, false);
        return;
    }
    // A refusal by the store leaves appliedLookId as it was, so pressing apply again repeats the
    // attempt.
    if (!LookStore()->UsePreset(unitKey, CharacterKey(), chosenLookId))
        return;
    appliedLookId = chosenLookId;
    Notify();
}

void GroupDPanel::OpenPackShop() { PopupManager::GetInstance()->ShowPopup100(kPackShopMode); }

void RegisterLookPanelClasses(cv::Image* image) { cv::RegisterClass<GroupDPanel>(image); }
}  // namespace Game
