// Automatic layout of the immediate-mode GUI (GUILayoutUtility, GUILayout): the entries and groups
// the layout event records per behaviour, the layout pass, and the replay of the rectangles.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
namespace
{
constexpr float kUnbounded = 1.0e9f;
constexpr int32_t kLayoutEvent = 8;
constexpr int32_t kUsedEvent = 12;

struct LayoutEntry
{
    float minWidth = 0.0f, maxWidth = 0.0f, minHeight = 0.0f, maxHeight = 0.0f;
    bool stretchWidth = false, stretchHeight = false;
    float margin[4] = {0.0f, 0.0f, 0.0f, 0.0f};   // left, right, top, bottom
    Rectf rect{0.0f, 0.0f, 1.0f, 1.0f};
    bool group = false;
    bool vertical = true;
    std::vector<std::unique_ptr<LayoutEntry>> children;
    size_t cursor = 0;
};

struct LayoutRecord
{
    std::unique_ptr<LayoutEntry> top;
    std::vector<LayoutEntry*> open;
};

std::map<int32_t, LayoutRecord>& Records()
{
    static std::map<int32_t, LayoutRecord> records;
    return records;
}
LayoutRecord* s_Current = nullptr;

int32_t EventType()
{
    Event* current = Event::get_current();
    return current != nullptr ? current->get_rawType() : kUsedEvent;
}

LayoutEntry* OpenGroup() { return s_Current != nullptr && !s_Current->open.empty() ? s_Current->open.back() : nullptr; }

void TakeStyle(LayoutEntry& entry, GUIStyle* style)
{
    if (style == nullptr)
        return;
    for (int32_t edge = 0; edge < 4; ++edge)
        entry.margin[edge] = static_cast<float>(style->Internal_GetOffsetEdge(1, edge));
    entry.stretchWidth = style->get_stretchWidth() && style->get_fixedWidth() == 0.0f;
    entry.stretchHeight = style->get_stretchHeight() && style->get_fixedHeight() == 0.0f;
}

// In the layout event: a new entry in the open group (null outside a record).
LayoutEntry* Record(std::unique_ptr<LayoutEntry> entry)
{
    LayoutEntry* group = OpenGroup();
    if (group == nullptr)
        return nullptr;
    group->children.push_back(std::move(entry));
    return group->children.back().get();
}

// In other events: the open group's next entry (null past the recorded ones).
LayoutEntry* Next()
{
    LayoutEntry* group = OpenGroup();
    if (group == nullptr || group->cursor >= group->children.size())
        return nullptr;
    return group->children[group->cursor++].get();
}

// The margins along an axis of a group's children: the outer ones and, between neighbours, the
// larger of the two facing ones.
float AxisMargins(const LayoutEntry& group, int32_t before, int32_t after)
{
    float total = 0.0f;
    for (size_t i = 0; i < group.children.size(); ++i)
    {
        const LayoutEntry& child = *group.children[i];
        total += i == 0 ? child.margin[before]
                        : std::max(child.margin[before], group.children[i - 1]->margin[after]);
    }
    if (!group.children.empty())
        total += group.children.back()->margin[after];
    return total;
}

// Sizes along one axis (horizontal: widths), bottom-up.
void CalcAxis(LayoutEntry& group, bool horizontal)
{
    float LayoutEntry::*minOf = horizontal ? &LayoutEntry::minWidth : &LayoutEntry::minHeight;
    float LayoutEntry::*maxOf = horizontal ? &LayoutEntry::maxWidth : &LayoutEntry::maxHeight;
    bool LayoutEntry::*stretchOf = horizontal ? &LayoutEntry::stretchWidth : &LayoutEntry::stretchHeight;
    const int32_t before = horizontal ? 0 : 2, after = horizontal ? 1 : 3;
    const bool alongAxis = group.vertical != horizontal;
    float minimum = 0.0f, maximum = 0.0f;
    bool stretch = false;
    for (const std::unique_ptr<LayoutEntry>& child : group.children)
    {
        if (child->group)
            CalcAxis(*child, horizontal);
        stretch = stretch || child.get()->*stretchOf;
        if (alongAxis)
        {
            minimum += child.get()->*minOf;
            maximum += child.get()->*maxOf;
        }
        else
        {
            const float margins = child->margin[before] + child->margin[after];
            minimum = std::max(minimum, child.get()->*minOf + margins);
            maximum = std::max(maximum, child.get()->*maxOf + margins);
        }
    }
    if (alongAxis)
    {
        const float margins = AxisMargins(group, before, after);
        minimum += margins;
        maximum += margins;
    }
    group.*minOf = minimum;
    group.*maxOf = stretch ? kUnbounded : maximum;
    group.*stretchOf = group.*stretchOf || stretch;
}

// Positions along one axis, top-down: the group spans [start, start + size).
void SetAxis(LayoutEntry& group, bool horizontal, float start, float size)
{
    float LayoutEntry::*minOf = horizontal ? &LayoutEntry::minWidth : &LayoutEntry::minHeight;
    float LayoutEntry::*maxOf = horizontal ? &LayoutEntry::maxWidth : &LayoutEntry::maxHeight;
    bool LayoutEntry::*stretchOf = horizontal ? &LayoutEntry::stretchWidth : &LayoutEntry::stretchHeight;
    const int32_t before = horizontal ? 0 : 2, after = horizontal ? 1 : 3;
    if (horizontal)
    {
        group.rect.x = start;
        group.rect.width = size;
    }
    else
    {
        group.rect.y = start;
        group.rect.height = size;
    }
    auto place = [&](LayoutEntry& child, float at, float length) {
        if (child.group)
            SetAxis(child, horizontal, at, length);
        else if (horizontal)
        {
            child.rect.x = at;
            child.rect.width = length;
        }
        else
        {
            child.rect.y = at;
            child.rect.height = length;
        }
    };
    if (group.vertical != horizontal)
    {
        float fixed = AxisMargins(group, before, after);
        int32_t stretching = 0;
        for (const std::unique_ptr<LayoutEntry>& child : group.children)
        {
            fixed += child.get()->*minOf;
            stretching += child.get()->*stretchOf ? 1 : 0;
        }
        const float extra = stretching > 0 ? std::max(0.0f, size - fixed) / static_cast<float>(stretching) : 0.0f;
        float at = start;
        for (size_t i = 0; i < group.children.size(); ++i)
        {
            LayoutEntry& child = *group.children[i];
            at += i == 0 ? child.margin[before] : std::max(child.margin[before], group.children[i - 1]->margin[after]);
            const float length = child.*minOf + (child.*stretchOf ? extra : 0.0f);
            place(child, at, length);
            at += length;
        }
        return;
    }
    for (const std::unique_ptr<LayoutEntry>& child : group.children)
    {
        const float room = size - child->margin[before] - child->margin[after];
        const float length = child.get()->*stretchOf ? room : std::clamp(room, child.get()->*minOf, child.get()->*maxOf);
        place(*child, start + child->margin[before], length);
    }
}

const Rectf kDummyRect(0.0f, 0.0f, 1.0f, 1.0f);

Rectf DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style)
{
    const int32_t type = EventType();
    if (type == kLayoutEvent)
    {
        auto entry = std::make_unique<LayoutEntry>();
        TakeStyle(*entry, style);
        entry->minWidth = minWidth;
        entry->maxWidth = entry->stretchWidth ? kUnbounded : maxWidth;
        entry->minHeight = minHeight;
        entry->maxHeight = entry->stretchHeight ? kUnbounded : maxHeight;
        Record(std::move(entry));
        return kDummyRect;
    }
    if (type == kUsedEvent)
        return kDummyRect;
    LayoutEntry* entry = Next();
    return entry != nullptr && !entry->group ? entry->rect : kDummyRect;
}

GUIStyle* SkinSlot(GUIStyle* style, GUIStyle* (GUISkin::*slot)())
{
    if (style != nullptr)
        return style;
    GUISkin* skin = GUI::get_skin();
    return skin != nullptr ? (skin->*slot)() : nullptr;
}
}  // namespace

void GUILayoutUtility::Begin(int32_t instanceID)
{
    LayoutRecord& record = Records()[instanceID];
    s_Current = &record;
    if (EventType() == kLayoutEvent || record.top == nullptr)
    {
        record.top = std::make_unique<LayoutEntry>();
        record.top->group = true;
        record.top->vertical = true;
        record.top->stretchWidth = true;
    }
    record.top->cursor = 0;
    record.open.assign(1, record.top.get());
}

void GUILayoutUtility::Layout()
{
    if (s_Current == nullptr || s_Current->top == nullptr)
        return;
    LayoutEntry& top = *s_Current->top;
    CalcAxis(top, true);
    SetAxis(top, true, 0.0f, std::max(top.minWidth, static_cast<float>(Screen::get_width())));
    CalcAxis(top, false);
    SetAxis(top, false, 0.0f, std::max(top.minHeight, static_cast<float>(Screen::get_height())));
}

Rectf GUILayoutUtility::GetRect(GUIContent* content, GUIStyle* style)
{
    if (EventType() != kLayoutEvent)
        return DoGetRect(0, 0, 0, 0, style);
    const Vector2f size = style != nullptr ? style->CalcSize(content) : Vector2f(0.0f, 0.0f);
    return DoGetRect(size.x, size.x, size.y, size.y, style);
}

Rectf GUILayoutUtility::GetRect(float width, float height, GUIStyle* style)
{
    return DoGetRect(width, width, height, height, style);
}

void GUILayoutUtility::Space(float pixels, bool flexible)
{
    LayoutEntry* group = OpenGroup();
    if (EventType() != kLayoutEvent)
    {
        if (group != nullptr && EventType() != kUsedEvent)
            Next();
        return;
    }
    auto entry = std::make_unique<LayoutEntry>();
    const bool vertical = group == nullptr || group->vertical;
    (vertical ? entry->minHeight : entry->minWidth) = flexible ? 0.0f : pixels;
    (vertical ? entry->maxHeight : entry->maxWidth) = flexible ? kUnbounded : pixels;
    (vertical ? entry->stretchHeight : entry->stretchWidth) = flexible;
    Record(std::move(entry));
}

void GUILayoutUtility::BeginLayoutGroup(GUIStyle* style, bool vertical)
{
    if (s_Current == nullptr)
        return;
    LayoutEntry* group = nullptr;
    if (EventType() == kLayoutEvent)
    {
        auto entry = std::make_unique<LayoutEntry>();
        TakeStyle(*entry, style);
        entry->group = true;
        entry->vertical = vertical;
        group = Record(std::move(entry));
    }
    else if (EventType() != kUsedEvent)
    {
        group = Next();
        if (group != nullptr && !group->group)
            group = nullptr;
    }
    if (group == nullptr)
    {
        // Outside the record (or a used event): a group of nothing, so that End still balances.
        static LayoutEntry s_Empty;
        s_Empty.group = true;
        s_Empty.children.clear();
        group = &s_Empty;
    }
    group->cursor = 0;
    s_Current->open.push_back(group);
}

void GUILayoutUtility::EndLayoutGroup()
{
    if (s_Current != nullptr && s_Current->open.size() > 1)
        s_Current->open.pop_back();
}

void GUILayout::Label(cv::Str text, GUIStyle* style)
{
    GUIStyle* used = SkinSlot(style, &GUISkin::get_label);
    GUIContent* content = GUIContent::Temp(text);
    GUI::DoLabel(GUILayoutUtility::GetRect(content, used), content, GUI::StyleOf(used));
}

bool GUILayout::Button(cv::Str text, GUIStyle* style)
{
    GUIStyle* used = SkinSlot(style, &GUISkin::get_button);
    GUIContent* content = GUIContent::Temp(text);
    return GUI::DoButton(GUILayoutUtility::GetRect(content, used), content, GUI::StyleOf(used));
}

bool GUILayout::Toggle(bool value, cv::Str text, GUIStyle* style)
{
    GUIStyle* used = SkinSlot(style, &GUISkin::get_toggle);
    GUIContent* content = GUIContent::Temp(text);
    return GUI::DoToggle(GUILayoutUtility::GetRect(content, used), value, content, GUI::StyleOf(used));
}

cv::Str GUILayout::TextField(cv::Str text, int32_t maxLength, GUIStyle* style)
{
    GUIStyle* used = SkinSlot(style, &GUISkin::get_textField);
    const Rectf position = GUILayoutUtility::GetRect(GUIContent::Temp(text), used);
    return GUI::TextField(position, text, maxLength, used);
}
}  // namespace VexraEngine
