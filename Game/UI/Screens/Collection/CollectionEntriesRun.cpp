/*
 * Drives the character collection and its entry list through a scripted pass and logs what they
 * hold. Start provides a profile and shortens the character table, and Update hands the scripted
 * keys to Press. The steps build on each other: key 1 makes the collection, key 2 presses a tile's
 * button in it to open popup 40, and the later keys work on that popup's panel. Clicks go through
 * the buttons' own OnClick, so the handlers bound by the panels run as they do for a player.
 */
#include "Game/UI/Screens/Collection/CollectionEntriesRun.h"

#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Collection/CharacterCollectionPanel.h"
#include "Game/UI/Screens/Collection/CharacterEntryListPanel.h"
#include "Game/UI/Widgets/ScriptedRunKeys.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
using ScreenParts::IsLive;

// Has to be done before key 1 makes the collection, because the panel builds its tiles from the
// table once, in its Awake.
void CollectionEntriesRun::Start()
{
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    // A profile that already has its data is kept; a new one is made only when the level info or
    // the profile data is missing.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    // The table's first rows as the run's collection (their JSON copied before the table empties).
    CharacterTable* table = MasterDataRegistry::get_Instance()->get_CharacterTable();
    auto* rows = cv::New<cv::List<cv::Str>>();
    // Ten rows leave at most eight tiles, as the panel's grid begins at row index 2. A table with
    // fewer rows is copied whole.
    for (int32_t i = 0; i < kRows && i < table->Count(); ++i)
        rows->Add(table->GetRecordJson(table->GetAt(i)->id));
    table->Clear();
    for (cv::Str row : *rows)
        table->MergeRecordJson(row);
}

// Looked up on each call and not kept, so callers must allow for null, as long as popup 40 has no
// such panel.
CharacterEntryListPanel* CollectionEntriesRun::EntryList()
{
    VexraEngine::Transform* root = PopupManager::GetInstance()->GetRoot(40);
    return ScreenParts::PartOf<CharacterEntryListPanel>(root);
}

// The index counts the list's rows from 0, so 1 is the second entry. The click ends in the panel's
// OnEntryButton, which finds the entry's key by itself.
void CollectionEntriesRun::ClickEntry(int32_t listIndex)
{
    CharacterEntryListPanel* list = EntryList();
    VexraEngine::Transform* item = list != nullptr && IsLive(list->wrapContent) ? list->wrapContent->RowAt(listIndex) : nullptr;
    if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(UIManager::FindNamed(item, CharacterEntryListPanel::kEntryButtonName)))
        button->OnClick();
}

// The key only labels the log line: 30 marks the second report made under key 3.
void CollectionEntriesRun::ReportEntries(int32_t key)
{
    CharacterEntryListPanel* list = EntryList();
    if (list == nullptr)
    {
        GameLog::Info(cv::Format(CV_LIT(u"CollectionEntriesRun: key {0} no entry list"), key));
        return;
    }
    cv::Str keys = cv::EmptyString();
    // A comma goes in only once something precedes it, so keys 5, 7 and 9 read "5,7,9" and an
    // empty list leaves an empty text.
    for (GroupEntry* entry : *list->entries)
        keys = cv::Concat({keys, keys.Length() > 0 ? cv::Str(CV_LIT(u",")) : cv::Str(cv::EmptyString()), cv::DecimalText(entry->key)});
    // The wrap content's rows (its object also holds the panel's draw calls).
    int32_t shown = 0;
    // Counts the rows that are switched on themselves. FillItem hides a row without an entry, so
    // two entries over five filled rows count as 2.
    if (IsLive(list->wrapContent) && list->wrapContent->Rows() != nullptr)
        for (VexraEngine::Transform* row : *list->wrapContent->Rows())
            shown += row->get_gameObject()->get_activeSelf() ? 1 : 0;
    // The third row's child 1 holds the entry's first text. It is logged as the label has it,
    // after cutting and escaping, or as "-" when there is no such label.
    VexraEngine::Transform* third = IsLive(list->wrapContent) ? list->wrapContent->RowAt(2) : nullptr;
    auto* text = ScreenParts::PartAt<NGUI::UILabel>(third, {1});
    const cv::Str last = MessageBoxManager::LastKey();
    GameLog::Info(cv::Format(CV_LIT(u"CollectionEntriesRun: key {0} character {1} mode {2} entries {3} items {4} third \"{5}\" message {6}"),
                             key, list->characterId, list->listMode, keys, shown,
                             text != nullptr ? text->get_text() : cv::Str(CV_LIT(u"-")),
                             last.IsNull() ? cv::Str(CV_LIT(u"-")) : last));
}

void CollectionEntriesRun::Press(int32_t key)
{
    switch (key)
    {
        case 1:
        {
            if (VexraEngine::Transform* made = UIManager::GetInstance()->CreateUnderRoot(UIManager::TextOf(kCollectionPrefab)))
            {
                // The grid's cells are 250 x 140: scaled down to the test screen's 128 x 80 points.
                if (VexraEngine::Transform* frame = ScreenParts::ChildAt(made, 0))
                    frame->set_localScale(Vector3f(kScreenScale, kScreenScale, 1.0f));
                collection = made->GetComponent<CharacterCollectionPanel>();
            }
            // The tiles can be counted right after creation because the panel builds them in
            // Awake. If the prefab could not be made, the line reports 0 tiles.
            cv::Str places = cv::EmptyString();
            const int32_t tiles = IsLive(collection) && IsLive(collection->grid) ? collection->grid->get_childCount() : 0;
            int32_t dimmed = 0;
            for (int32_t i = 0; i < tiles; ++i)
            {
                VexraEngine::Transform* tile = collection->grid->GetChild(i);
                const Vector3f p = tile->get_localPosition();
                // The casts drop the fraction towards zero, so 12.9 is logged as 12.
                places = cv::Concat({places, cv::Format(CV_LIT(u" {0},{1}"), static_cast<int32_t>(p.x), static_cast<int32_t>(p.y))});
                auto* picture = ScreenParts::PartAt<NGUI::UISprite>(tile, {0});
                dimmed += picture != nullptr && picture->get_isGrey() ? 1 : 0;
            }
            GameLog::Info(cv::Format(CV_LIT(u"CollectionEntriesRun: key 1 tiles {0} at{1} dimmed {2}"), tiles, places, dimmed));
            break;
        }
        case 2:
            // Tile 1 is the second one, hence the check for more than one child. In the path {1,
            // 2}, 1 is the tile's group of buttons and 2 the button for the entry list.
            if (IsLive(collection) && IsLive(collection->grid) && collection->grid->get_childCount() > 1)
                if (auto* button = ScreenParts::PartAt<NGUI::UIButton>(collection->grid->GetChild(1), {1, 2}))
                    button->OnClick();
            GameLog::Info(cv::Format(CV_LIT(u"CollectionEntriesRun: key 2 popup 40 open {0}"),
                                     PopupManager::GetInstance()->IsRegisteredOpen(40) ? 1 : 0));
            break;
        case 3:
            // The two reports enclose one click within the same call, so the second shows what the
            // click changed at once, such as a refusal message, and not a server's answer.
            ReportEntries(3);
            ClickEntry(1);
            ReportEntries(30);
            break;
        case 4:
            // From here on SendEntryAction searches groupEntriesA for the player's own entry
            // instead of groupEntriesB. This step writes no line itself; the mode appears in the
            // report of key 6.
            if (CharacterEntryListPanel* list = EntryList())
                list->SetListMode(1);
            break;
        case 5:
            // Index 2 is the row whose text the reports print as the third.
            ClickEntry(2);
            break;
        case 6:
            ReportEntries(6);
            break;
        default:
            break;
    }
}

void CollectionEntriesRun::Update()
{
    // The lambda captures nothing and gets the object back through the untyped pointer, so the
    // cast must name the class of the `this` passed here. The 6 matches the last key that Press
    // handles.
    ScriptedRunKeys::PressOnly(6, this, [](void* self, int32_t key) { static_cast<CollectionEntriesRun*>(self)->Press(key); });
}
}  // namespace Game
