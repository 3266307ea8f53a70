#pragma once
// A row placed on a screen's prefab that shows the area's progress amount and two items (the
// charms of kind 1, kItemAKey and kItemBKey) as percentages of one fixed base, the stage
// parameter kBaseKey (1000 in the shipped rows): 250 of 1000 shows "25%". The progress amount is
// the data record set's count; its indicator shows while the amount is positive. Each item shows
// how many stacks the player holds and how much one is worth (the item row's amount over the
// base). A tap on an item asks for the use of its first stack, or says that none is held.
//
// Layout: child 0's child 0 the percentage label, child 0's child 1 the indicator; below the row
// the labels kCountAName, kCountBName (the held counts) and kPercentAName, kPercentBName (the
// items' worth), found by name. The row fills itself whenever it is enabled; nothing refills the
// counts while it stays shown. Without a positive base (a table that lacks the parameter) the
// percentages show 0 and the fault is logged. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class ItemRecord;
class StageParameterRecord;

class DataRowItem final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char16_t kBaseKey[] = u"stage_gauge_full";
    static constexpr const char16_t kItemAKey[] = u"item_charm_1";
    static constexpr const char16_t kItemBKey[] = u"item_charm_2";
    static constexpr const char16_t kNoneOwnedKey[] = u"data_row_none_owned";
    // The percentages' number format (String.Format's) and the text after them.
    static constexpr const char16_t kPercentFormat[] = u"{0:F0}";
    static constexpr const char16_t kPercentSuffix[] = u"%";
    static constexpr const char16_t kCountAName[] = u"CountA";
    static constexpr const char16_t kCountBName[] = u"CountB";
    static constexpr const char16_t kPercentAName[] = u"PercentA";
    static constexpr const char16_t kPercentBName[] = u"PercentB";
    // The item collection's slot whose stacks count.
    static constexpr int32_t kItemSlot = 1;

    NGUI::UILabel* percentLabel = nullptr;
    VexraEngine::GameObject* indicator = nullptr;
    int32_t countA = 0;
    int32_t countB = 0;

    static bool IsBaseParameter(StageParameterRecord* row);
    static bool IsItemA(ItemRecord* row);
    static bool IsItemB(ItemRecord* row);
    // The base parameter's value (0 when the table has no such row).
    static int32_t BaseValue();
    // value / base x 100 in float, through kPercentFormat, then kPercentSuffix; 0 for a base of 0
    // or less.
    static cv::Str PercentText(int32_t value, int32_t base);

    void Awake();
    void OnEnable() { Refresh(); }
    void Refresh();
    void OnClickItemA() { UseItem(countA, CV_LIT(kItemAKey)); }
    void OnClickItemB() { UseItem(countB, CV_LIT(kItemBKey)); }

private:
    void UseItem(int32_t held, cv::Str itemKey);
    void SetNamedLabel(const char16_t* name, cv::Str text);

public:
    CV_CLASS(DataRowItem, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(percentLabel, indicator, countA, countB),
             CV_METHODS(Awake, OnEnable, Refresh, OnClickItemA, OnClickItemB));
};
}  // namespace Game
