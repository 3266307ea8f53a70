/*
 * Shows short-lived texts that rise from the object, adding up numbers that arrive close together.
 * Add either merges a number into an active entry or takes one from CreateEntry, which prefers the
 * pool. Update moves the entries and returns finished ones to the pool through DeleteEntry. The
 * active list must stay sorted by movement start, because Update stacks the labels by walking it
 * from the end. Times are read from UnscaledClock.
 */
#include "Game/UI/PlayHud/HudText.h"

#include <cmath>

#include "Game/Common/UnscaledClock.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/NGUI/NGUITools.h"

namespace Game
{
namespace
{
// The greatest depth of the widgets at or under the object, plus one (0 with none).
int32_t NextFreeDepth(VexraEngine::GameObject* owner)
{
    auto* widgets = cv::New<cv::List<NGUI::UIWidget*>>();
    owner->GetComponentsInChildren<NGUI::UIWidget>(true, widgets);
    int32_t depth = -1;
    for (int32_t i = 0; i < widgets->get_Count(); ++i)
        if (widgets->get_Item(i)->get_depth() > depth)
            depth = widgets->get_Item(i)->get_depth();
    return depth + 1;
}

// The prefix is added only on request, and a negative number already has its minus sign from the
// conversion.
cv::Str NumberText(int32_t rounded, bool prefixed)
{
    cv::Str digits = System::Convert::ToString(cv::BoxValue(rounded));
    return prefixed ? cv::Str(HudText::kPositivePrefix) + digits : digits;
}
}  // namespace

void HudTextValues::Set(float a, float b, float c)
{
    first = a;
    second = b;
    third = c;
}

HudText::HudText()
    : active(cv::New<cv::List<Entry*>>()), pool(cv::New<cv::List<Entry*>>())
{
}

System::Object* HudText::GetFont() const
{
    if (dynamicFont != nullptr)
        return dynamicFont;
    return bitmapFont != nullptr ? bitmapFont : fontObject;
}

// An object that is not an engine font is ignored and the current fonts stay in place.
void HudText::SetFont(System::Object* font)
{
    if (auto* engineFont = cv::As<VexraEngine::Font>(font))
    {
        dynamicFont = engineFont;
        bitmapFont = nullptr;
        fontObject = nullptr;
    }
}

int32_t HudText::CompareEntries(Entry* a, Entry* b)
{
    const float first = a->MovementStart();
    const float second = b->MovementStart();
    return first < second ? -1 : (first > second ? 1 : 0);
}

void HudText::Awake()
{
    // The font reference: an engine font is the dynamic font; anything else fills the other slot.
    if (fontObject != nullptr)
    {
        if (auto* engineFont = cv::As<VexraEngine::Font>(fontObject))
        {
            dynamicFont = engineFont;
            useDynamicFont = true;
        }
        else if (bitmapFont == nullptr)
        {
            bitmapFont = fontObject;
            useDynamicFont = false;
        }
        fontObject = nullptr;
    }
    // Settles the flag whatever the branches above chose: a dynamic font wins when both are set,
    // and the flag is also true when neither is.
    useDynamicFont = dynamicFont != nullptr || bitmapFont == nullptr;
    // The default curve is built only when none was set. It rises from 0 to 40 over three seconds.
    if (offsetCurve == nullptr)
    {
        auto* keys = cv::Array<VexraEngine::Keyframe>::New(2);
        keys->Elements()[0] = VexraEngine::Keyframe(0.0f, 0.0f);
        keys->Elements()[1] = VexraEngine::Keyframe(3.0f, 40.0f);
        offsetCurve = VexraEngine::AnimationCurve::Create(keys);
    }
}

// Live labels are only disabled and stay in the active list, so Update can enable them again.
// Walking backwards keeps RemoveAt from skipping an entry.
void HudText::OnDisable()
{
    for (int32_t i = active->get_Count() - 1; i >= 0; --i)
    {
        Entry* entry = active->get_Item(i);
        if (NGUI::IsAlive(entry->label))
            entry->label->set_enabled(false);
        else
            active->RemoveAt(i);
    }
}

HudText::Entry* HudText::CreateEntry(float now)
{
    Entry* entry = nullptr;
    const int32_t pooled = pool->get_Count();
    if (pooled > 0)
    {
        // Taking the last pooled entry shifts no others. Time and offset are reset here; Add
        // overwrites the stay, colour, value and text left from the previous use.
        entry = pool->get_Item(pooled - 1);
        pool->RemoveAt(pooled - 1);
        entry->time = now;
        entry->offset = 0.0f;
        entry->label->set_depth(kReusedDepth);
        entry->label->get_gameObject()->SetActive(true);
        active->Add(entry);
        return entry;
    }
    entry = cv::New<Entry>();
    entry->time = now;
    // Measured before the new label exists, so the label does not count itself and lands above the
    // widgets already there.
    const int32_t depth = NextFreeDepth(get_gameObject());
    VexraEngine::GameObject* child = NGUI::NGUITools::AddChild(get_gameObject());
    NGUI::UILabel* label = child->AddComponent<NGUI::UILabel>();
    label->set_depth(depth);
    child->set_name(System::Convert::ToString(cv::BoxValue(createdCount)));
    if (auto* font = cv::As<VexraEngine::Font>(GetFont()))
        label->trueTypeFont = font;
    label->set_fontSize(fontSize);
    label->mFontStyle = fontStyle;
    label->set_overflowMethod(NGUI::UILabel::kResizeFreely);
    child->AddComponent<HudTextValues>();
    entry->label = label;
    active->Add(entry);
    ++createdCount;
    return entry;
}

// The label's object is switched off rather than destroyed, ready for CreateEntry to switch on
// again.
void HudText::DeleteEntry(Entry* entry)
{
    active->Remove(entry);
    pool->Add(entry);
    entry->label->get_gameObject()->SetActive(false);
}

void HudText::SortActive()
{
    // A stable insertion sort: the list is short and almost always sorted already.
    for (int32_t i = 1; i < active->get_Count(); ++i)
    {
        Entry* moving = active->get_Item(i);
        int32_t j = i - 1;
        // Only a strictly later start is moved up, so entries with equal starts keep their order.
        while (j >= 0 && CompareEntries(active->get_Item(j), moving) > 0)
        {
            active->set_Item(j + 1, active->get_Item(j));
            --j;
        }
        active->set_Item(j + 1, moving);
    }
}

// Boxed floats and ints count as numbers and may merge; anything else is shown as its text. A
// numeric zero adds nothing.
void HudText::Add(System::Object* object, ColorRGBAf color, float stay, float f1, float f2, float f3)
{
    if (!get_enabled() || object == nullptr)
        return;
    const float now = UnscaledClock::get_Time();
    bool numeric = false;
    float value = 0.0f;
    if (cv::CanUnboxAs(object->GetClass(), cv::TypeOf<float>()))
    {
        numeric = true;
        value = cv::UnboxAs<float>(object);
    }
    else if (cv::CanUnboxAs(object->GetClass(), cv::TypeOf<int32_t>()))
    {
        numeric = true;
        value = static_cast<float>(cv::UnboxAs<int32_t>(object));
    }
    if (numeric)
    {
        if (value == 0.0f)
            return;
        for (int32_t i = active->get_Count() - 1; i >= 0; --i)
        {
            Entry* entry = active->get_Item(i);
            // Text entries hold the value 0 and are skipped here, so a number does not merge into
            // them. The window runs from the entry's creation, since merging does not renew
            // `time`.
            if (entry->time + kMergeWindow < now || entry->value == 0.0f)
                continue;
            // Gains and losses stay apart: 5 then 3 within the window become one entry of 8, while
            // a following -2 gets its own.
            if ((entry->value < 0.0f) != (value < 0.0f))
                continue;
            // The unrounded sum is kept, so 0.4 and 0.4 make 0.8 and show as 1, although each
            // alone rounds to 0. The entry keeps its first colour and stay.
            entry->value += value;
            entry->label->set_text(NumberText(VexraEngine::Mathf::RoundToInt(entry->value), entry->value > 0.0f));
            return;
        }
    }
    Entry* entry = CreateEntry(now);
    entry->stay = stay;
    entry->label->set_color(color);
    entry->value = value;
    entry->label->set_text(numeric ? NumberText(VexraEngine::Mathf::RoundToInt(value), value >= 0.0f)
                                   : System::Convert::ToString(object));
    // CreateEntry appends at the end, so the order Update relies on is restored here.
    SortActive();
    if (auto* values = entry->label->GetComponent<HudTextValues>())
        values->Set(f1, f2, f3);
}

float HudText::OffsetAt(float seconds)
{
    return offsetCurve != nullptr ? offsetCurve->Evaluate(seconds) : 0.0f;
}

void HudText::Update()
{
    const float now = UnscaledClock::get_Time();
    // Walks backwards because DeleteEntry removes from this list. An entry that stays has its
    // label enabled again, which undoes OnDisable.
    for (int32_t i = active->get_Count() - 1; i >= 0; --i)
    {
        Entry* entry = active->get_Item(i);
        const float moving = now - entry->MovementStart();
        entry->offset = OffsetAt(moving);
        if (moving > kRiseTime)
            DeleteEntry(entry);
        else
            entry->label->set_enabled(true);
    }
    float offset = 0.0f;
    for (int32_t i = active->get_Count() - 1; i >= 0; --i)
    {
        Entry* entry = active->get_Item(i);
        // The running maximum keeps an earlier entry from sitting below a later one. Offsets of
        // 10, 25 and 20, read from the end of the list, place the labels at 10, 25 and 25.
        offset = std::fmax(offset, entry->offset);
        entry->label->get_transform()->set_localPosition(Vector3f(0.0f, offset, 0.0f));
    }
}

void RegisterHudTextClasses(cv::Image* image)
{
    cv::RegisterClass<HudTextValues>(image);
    cv::RegisterClass<HudText::Entry>(image);
    cv::RegisterClass<HudText>(image);
}
}  // namespace Game
