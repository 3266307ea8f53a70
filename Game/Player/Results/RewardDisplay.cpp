// The names, icons and widgets of rewards (RewardManager's display operations).
#include "Game/Common/CommonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterSkinRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Common/Localization.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Player/Links/GameUi.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
MasterDataRegistry* DisplayTables() { return MasterDataRegistry::get_Instance(); }

// A null key becomes a default text here and never reaches ToText, so the callers need only an
// empty test.
cv::Str KeyText(System::Object* key) { return key == nullptr ? cv::Str() : CommonUtil::ToText(key); }

// The key as an id; 0 (no row has it) for a key that is not a number.
int32_t KeyId(System::Object* key)
{
    try
    {
        return CommonUtil::ToInt(key);
    }
    catch (System::Exception*)
    {
        // Nothing is logged for a bad key. The lookup that follows finds no row, and the caller
        // takes its no-row path.
        return 0;
    }
}

// Walks the whole table and returns the first row whose nameKey matches, or null. The decltype
// only borrows the type of GetAt(0); no row is read for it. An empty key is refused before the
// walk, because otherwise it would match a row whose nameKey is empty.
template <class Table>
auto RowOfNameKey(Table* table, cv::Str nameKey) -> decltype(table->GetAt(0))
{
    if (cv::Str::IsNullOrEmpty(nameKey))
        return nullptr;
    for (auto* row : *table->GetAll())
        if (row->nameKey == nameKey)
            return row;
    return nullptr;
}

// Kind 20 carries a name key and kind 21 a numeric id, so the kind decides how the key is read. A
// key sent with the wrong one of the two is looked up in the wrong way.
ItemRecord* ItemRow(int32_t kind, System::Object* key)
{
    return kind == 20 ? RowOfNameKey(DisplayTables()->get_ItemTable(), KeyText(key))
                      : DisplayTables()->get_ItemTable()->Get(KeyId(key));
}

// The same split for materials: kind 40 searches by name key, kind 41 converts the key to an id.
MaterialRecord* MaterialRow(int32_t kind, System::Object* key)
{
    return kind == 40 ? RowOfNameKey(DisplayTables()->get_MaterialTable(), KeyText(key))
                      : DisplayTables()->get_MaterialTable()->Get(KeyId(key));
}

// The same split for equipment: kind 30 searches by name key, kind 31 converts the key to an id.
EquipmentRecord* EquipmentRow(int32_t kind, System::Object* key)
{
    return kind == 30 ? RowOfNameKey(DisplayTables()->get_EquipmentTable(), KeyText(key))
                      : DisplayTables()->get_EquipmentTable()->Get(KeyId(key));
}

cv::Str Localized(cv::Str key) { return Localization::Get(key, true); }

// The text key is the decimal id with the name suffix behind it, so id 1203 looks up "1203"
// followed by NameKeySuffix().
cv::Str NameOfId(int32_t id) { return Localized(cv::DecimalText(id) + RewardManager::NameKeySuffix()); }

cv::Str Digits(int32_t value) { return cv::DecimalText(value); }

// A widget that is not alive is skipped, so SetupWidgets can go through its whole set without
// testing each one itself.
void SetSprite(System::Object* sprite, cv::Str name)
{
    if (GameUi::IsWidgetAlive(sprite))
        GameUi::SetSpriteName(sprite, name);
}

void SetLabel(System::Object* label, cv::Str text)
{
    if (GameUi::IsWidgetAlive(label))
        GameUi::SetLabelText(label, text);
}

// The character's sprite: the asset of its preset in use, else the character row's asset key.
cv::Str CharacterIcon(CharacterRecord* row)
{
    const cv::Str preset = CharacterSkinRegistry::get_Instance()->GetSkinAssetName(row->nameKey);
    return cv::Str::IsNullOrEmpty(preset) ? row->assetKey : preset;
}
}  // namespace

cv::Str RewardManager::FrameGrade(int32_t grade)
{
    // Grades 1 to 5 have a frame: 3 gives "frame_grade_3", while 0 or 6 gives an empty name.
    // SetupWidgets passes kind - 10, so kinds 11 to 15 cover exactly this range.
    if (grade < 1 || grade > 5)
        return cv::EmptyString();
    return CV_LIT(u"frame_grade_") + cv::DecimalText(grade);
}

// The currency, stamina and kind 5 names come from fixed text keys and ignore `key`; the others
// are built from an id. An unknown row and a kind without a name both give an empty text, so the
// result does not tell a caller which of the two it met.
cv::Str RewardManager::GetDisplayName(int32_t kind, System::Object* key)
{
    switch (kind)
    {
    case 1:
    case 3: return Localized(TextKeyCurrencyA());
    case 2: return Localized(TextKeyCurrencyB());
    case 4: return Localized(TextKeyStamina());
    case 5: return Localized(TextKeyKind5());
    // The key's text is used as it stands, without a look into the character table, so an id that
    // has no row is still passed to the localization.
    case 11: case 12: case 13: case 14: case 15:
        // An empty key names nothing (no bare "_name" is looked up).
        return cv::Str::IsNullOrEmpty(KeyText(key)) ? cv::Str(cv::EmptyString()) : Localized(KeyText(key) + NameKeySuffix());
    case 20:
    case 21:
        // The name is built from the row's id even when kind 20 found the row by its name key, so
        // both kinds give the same name for the same item.
        if (ItemRecord* row = ItemRow(kind, key))
            return NameOfId(row->id);
        return cv::EmptyString();
    case 30:
    case 31:
        if (EquipmentRecord* row = EquipmentRow(kind, key))
            return NameOfId(row->id);
        return cv::EmptyString();
    case 40:
    case 41:
        if (MaterialRecord* row = MaterialRow(kind, key))
            return NameOfId(row->id);
        return cv::EmptyString();
    default: return cv::EmptyString();
    }
}

cv::Str RewardManager::GetDisplayNameByName(cv::Str kindName, System::Object* key)
{
    return GetDisplayName(UiNameCode::FromName(kindName), key);
}

// Works without widgets and returns only the sprite name; a missing row or a kind without an icon
// gives an empty one. Which row column holds the name depends on the table: displayKey for items
// and materials, key4 for equipment.
cv::Str RewardManager::GetIconName(int32_t kind, System::Object* key)
{
    switch (kind)
    {
    case 1:
    case 3: return IconCurrencyA();
    case 2: return IconCurrencyB();
    case 4: return IconStamina();
    case 5: return IconKind5();
    case 6: return IconPoints();
    case 8: return IconKind8();
    // The five character kinds share one icon, since the grade shows only in the frame that
    // SetupWidgets picks. The icon here goes through CharacterIcon, whereas SetupWidgets asks
    // CharacterUnitModel for the asset name.
    case 11: case 12: case 13: case 14: case 15:
        if (CharacterRecord* row = DisplayTables()->get_CharacterTable()->Get(KeyId(key)))
            return CharacterIcon(row);
        return cv::EmptyString();
    case 20:
    case 21:
        if (ItemRecord* row = ItemRow(kind, key))
            return row->displayKey;
        return cv::EmptyString();
    case 40:
    case 41:
        if (MaterialRecord* row = MaterialRow(kind, key))
            return row->displayKey;
        return cv::EmptyString();
    case 30:
    case 31:
        if (EquipmentRecord* row = EquipmentRow(kind, key))
            return row->key4;
        return cv::EmptyString();
    default: return cv::EmptyString();
    }
}

cv::Str RewardManager::GetIconNameByName(cv::Str kindName, System::Object* key)
{
    return GetIconName(UiNameCode::FromName(kindName), key);
}

// Returns 1 once the widgets are filled and 0 for an unhandled kind or a missing row. Each row
// lookup comes before the first write, so a return of 0 means that no widget was changed. Keep
// that order when adding a kind.
int32_t RewardManager::SetupWidgets(int32_t kind, System::Object* key, int32_t amount, System::Object* icon,
                                    System::Object* frame, System::Object* frame2, System::Object* amountLabel,
                                    System::Object* nameLabel)
{
    // The texts start empty and are written even when a kind does not set them. This clears what
    // an earlier reward left in a reused widget, such as an equipment frame behind a currency
    // icon.
    const cv::Str empty = cv::EmptyString();
    cv::Str iconName, frameName = empty, frame2Name = empty, amountText = empty, nameText;
    bool fixedPiece = false;
    switch (kind)
    {
    case 1:
    case 3:
        iconName = IconCurrencyA();
        // Currencies and materials put the prefix before the number; stamina, kind 5 and points
        // show the bare digits.
        amountText = AmountPrefix() + Digits(amount);
        nameText = Localized(TextKeyCurrencyA());
        break;
    case 2:
        iconName = IconCurrencyB();
        amountText = AmountPrefix() + Digits(amount);
        nameText = Localized(TextKeyCurrencyB());
        break;
    case 4:
        iconName = IconStamina();
        amountText = Digits(amount);
        nameText = Localized(TextKeyStamina());
        break;
    case 5:
        iconName = IconKind5();
        amountText = Digits(amount);
        nameText = Localized(TextKeyKind5());
        break;
    case 6:
        iconName = IconPoints();
        amountText = Digits(amount);
        nameText = Localized(TextKeyPoints());
        break;
    case 9:
    case 10:
    {
        // The preset kinds write their widgets here and return, so they never reach the shared
        // writes below the switch.
        CharacterPresetRecord* row = DisplayTables()->get_CharacterPresetTable()->Get(KeyId(key));
        if (row == nullptr)
            return 0;
        SetSprite(icon, row->assetKey);
        SetSprite(frame, empty);
        SetSprite(frame2, empty);
        if (GameUi::IsWidgetAlive(icon))
            GameUi::SetWidgetModeFlag(icon, false);
        // Without a living name label the amount label is left untouched too, and the call still
        // counts as done.
        if (!GameUi::IsWidgetAlive(nameLabel))
            return 1;
        SetLabel(amountLabel, empty);
        SetLabel(nameLabel, NameOfId(row->id));
        return 1;
    }
    case 11: case 12: case 13: case 14: case 15:
    {
        const int32_t characterId = KeyId(key);
        CharacterRecord* row = DisplayTables()->get_CharacterTable()->Get(characterId);
        if (row == nullptr)
            return 0;
        iconName = CharacterUnitModel::GetAssetNameOf(characterId, false);
        // Kind 13 gives grade 3 and so "frame_grade_3". It goes to the second frame; the first one
        // is cleared.
        frame2Name = FrameGrade(kind - 10);
        nameText = NameOfId(characterId);
        break;
    }
    case 20:
    case 21:
    {
        ItemRecord* row = ItemRow(kind, key);
        if (row == nullptr)
            return 0;
        iconName = row->displayKey;
        nameText = NameOfId(row->id);
        break;
    }
    case 30:
    case 31:
    {
        EquipmentRecord* row = EquipmentRow(kind, key);
        if (row == nullptr)
            return 0;
        iconName = row->key4;
        frameName = EquipFramePrefix() + Digits(row->rarity);
        // A row with flag 1 shows the fixed text in place of its level. The same bool sets the
        // icon's mode flag after the switch.
        fixedPiece = row->flag == 1;
        amountText = fixedPiece ? EquipFixedText() : EquipLevelPrefix() + Digits(row->level);
        nameText = NameOfId(row->id);
        break;
    }
    case 40:
    case 41:
    {
        MaterialRecord* row = MaterialRow(kind, key);
        if (row == nullptr)
            return 0;
        iconName = row->displayKey;
        amountText = AmountPrefix() + Digits(amount);
        nameText = NameOfId(row->id);
        break;
    }
    default: return 0;  // 7, 8, the bundles and the battle kinds leave the widgets as they are
    }
    SetSprite(icon, iconName);
    SetSprite(frame, frameName);
    SetSprite(frame2, frame2Name);
    SetLabel(amountLabel, amountText);
    SetLabel(nameLabel, nameText);
    // Written for every kind that gets this far, with false for all but fixed equipment, so a
    // reused icon does not keep the flag of an earlier piece.
    if (GameUi::IsWidgetAlive(icon))
        GameUi::SetWidgetModeFlag(icon, fixedPiece);
    return 1;
}

int32_t RewardManager::SetupWidgetsByName(cv::Str kindName, System::Object* key, int32_t amount, System::Object* icon,
                                          System::Object* frame, System::Object* frame2, System::Object* amountLabel,
                                          System::Object* nameLabel)
{
    return SetupWidgets(UiNameCode::FromName(kindName), key, amount, icon, frame, frame2, amountLabel, nameLabel);
}
}  // namespace Game
