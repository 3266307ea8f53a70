// Automatic layout of the immediate-mode GUI: entries, groups, scroll groups and word-wrap sizers
// with their width and height passes; the layout caches, recording and replay (GUILayoutUtility);
// the layout forms of the controls (GUILayout).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/SliderHandler.h"

namespace VexraEngine
{
namespace
{
// Places immediate-mode GUI controls by running the same calls again in each event. In the layout
// event the calls add entries to a tree of groups; the layout pass then gathers widths from the
// leaves up, hands them out from the root down, and repeats this for heights, since wrapped text
// needs its width first. In later events the calls must come in the same order, because each takes
// the next stored rectangle by a cursor. Records are kept by id, and the current cache points into
// the selected one. The control methods at the end join these rectangles with the drawing calls.
constexpr int32_t kLayoutEvent = 8;
constexpr int32_t kUsedEvent = 12;
// The stretch weight of a flexible space, against 1 for a stretching control. With 100 points to
// spare beside one such control, the space takes 100 / 10001 * 10000, about 99.99, so the control
// stays at its maximum width in practice.
constexpr int32_t kFlexibleWeight = 10000;
constexpr int32_t kTextFieldHint = 0x54657874;
constexpr int32_t kFocusKeyboard = 1;

Rectf DummyRect() { return Rectf(0.0f, 0.0f, 1.0f, 1.0f); }

// Without a current event the type reads as used, so the group calls build new groups instead of
// replaying and DoGetRect returns the dummy, and no cursor moves.
int32_t EventType()
{
    Event* current = Event::get_current();
    return current != nullptr ? current->get_rawType() : kUsedEvent;
}

// Half to even (the rounding mode is the default, to nearest).
float RoundEven(float value) { return std::nearbyint(value); }

// Groups compare their m_Style with this pointer to tell a plain group from a styled one. The
// identity counts, not the look: a different style with no padding still takes the styled path.
GUIStyle* NoneStyle() { return GUIStyle::get_none(); }

// The style's padding edges (offset 2: left, right, top, bottom).
GUILayoutMargin PaddingOf(GUIStyle* style)
{
    GUILayoutMargin padding;
    if (style == nullptr)
        return padding;
    // The edges come as whole numbers and are widened to float here, since the passes calculate in
    // float.
    padding.left = static_cast<float>(style->Internal_GetOffsetEdge(2, 0));
    padding.right = static_cast<float>(style->Internal_GetOffsetEdge(2, 1));
    padding.top = static_cast<float>(style->Internal_GetOffsetEdge(2, 2));
    padding.bottom = static_cast<float>(style->Internal_GetOffsetEdge(2, 3));
    return padding;
}

// A space is known by the identity of its style. The field is read directly rather than through
// get_spaceStyle, so that asking does not create the style, and the null check keeps an entry
// without style from matching while s_SpaceStyle is still null.
bool IsSpace(GUILayoutEntry* entry)
{
    return entry->m_Style != nullptr && entry->m_Style == GUILayoutUtility::s_SpaceStyle;
}

// Does not clamp t; the callers clamp it to 0..1 first. A control of 20 to 60 at t = 0.25 gets 30.
float Lerp(float from, float to, float t) { return from + (to - from) * t; }

// The caller's style wins over the skin's. The result is null when there is neither a style nor a
// skin, so callers must be ready for null.
GUIStyle* SkinSlot(GUIStyle* style, GUIStyle* (GUISkin::*slot)())
{
    if (style != nullptr)
        return style;
    GUISkin* skin = GUI::get_skin();
    return skin != nullptr ? (skin->*slot)() : nullptr;
}

// Gives null both for a null entry and for one that is no group, and leaves the error to the
// caller: a mismatch during replay, an invalid cast in LayoutFreeGroup.
GUILayoutGroup* AsGroup(GUILayoutEntry* entry)
{
    if (entry == nullptr || !cv::IsSubclassOf(entry->GetClass(), GUILayoutGroup::StaticClass(), false))
        return nullptr;
    return static_cast<GUILayoutGroup*>(entry);
}
}  // namespace

// --- Options -------------------------------------------------------------------------------------

GUILayoutOption* GUILayoutOption::Create(int32_t type, System::Object* value)
{
    // The value is a boxed object whose kind must suit the type: ApplyOptions unboxes sizes as
    // float, and stretch weights and spacing as int32.
    GUILayoutOption* option = cv::New<GUILayoutOption>();
    option->type = type;
    option->value = value;
    return option;
}

// --- Entries -------------------------------------------------------------------------------------

GUILayoutEntry* GUILayoutEntry::Create(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style)
{
    GUILayoutEntry* entry = cv::New<GUILayoutEntry>();
    entry->Construct(minWidth, maxWidth, minHeight, maxHeight, style);
    return entry;
}

// Unlike the form without options, this one raises a null reference for a null style; DoGetRect
// therefore puts in the none style before it comes here.
GUILayoutEntry* GUILayoutEntry::Create(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                                       GUILayoutOptions* options)
{
    GUILayoutEntry* entry = cv::New<GUILayoutEntry>();
    entry->Construct(minWidth, maxWidth, minHeight, maxHeight, style, options);
    return entry;
}

// A null style becomes the none style, so entries built this way have a style to measure with.
void GUILayoutEntry::Construct(float minW, float maxW, float minH, float maxH, GUIStyle* style)
{
    rect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    set_style(style != nullptr ? style : NoneStyle());
}

// The style goes in before the options, so an option has the last word where both touch the same
// field.
void GUILayoutEntry::Construct(float minW, float maxW, float minH, float maxH, GUIStyle* style, GUILayoutOptions* options)
{
    rect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    if (style == nullptr)
        cv::ThrowNullReference();
    set_style(style);
    ApplyOptions(options);
}

// Hands out the style's own margin object. Groups override this, since their margin may come from
// their children.
RectOffset* GUILayoutEntry::get_margin()
{
    if (m_Style == nullptr)
        cv::ThrowNullReference();
    return m_Style->get_margin();
}

// Turns the style into the numbers the passes work with. A fixed size switches stretching off: a
// style with a fixed width of 80 gives stretchWidth 0 even if it asks to stretch. The null check
// comes first, so a null style changes nothing before it throws.
void GUILayoutEntry::ApplyStyleSettings(GUIStyle* style)
{
    if (style == nullptr)
        cv::ThrowNullReference();
    stretchWidth = style->get_fixedWidth() == 0.0f && style->get_stretchWidth() ? 1 : 0;
    stretchHeight = style->get_fixedHeight() == 0.0f && style->get_stretchHeight() ? 1 : 0;
    // Offset 1 is the margin, with its edges in the order left, right, top, bottom.
    marginLeft = style->Internal_GetOffsetEdge(1, 0);
    marginRight = style->Internal_GetOffsetEdge(1, 1);
    marginTop = style->Internal_GetOffsetEdge(1, 2);
    marginBottom = style->Internal_GetOffsetEdge(1, 3);
    m_Style = style;
}

// Options work in array order, so a later one overrides an earlier one. An entry of 50 to 50
// becomes 80 to 80 by MinWidth(80), and a following MaxWidth(60) brings both to 60. A null array
// does nothing; a null element throws, with the options before it already applied.
void GUILayoutEntry::ApplyOptions(GUILayoutOptions* options)
{
    if (options == nullptr)
        return;
    for (int32_t i = 0; i < options->Length(); ++i)
    {
        GUILayoutOption* option = options->Elements()[i];
        if (option == nullptr)
            cv::ThrowNullReference();
        switch (option->type)
        {
        case GUILayoutOption::fixedWidth:
            // A fixed width is a minimum and maximum of the same value, and it takes the entry out
            // of the sharing of spare room.
            minWidth = maxWidth = cv::UnboxAs<float>(option->value);
            stretchWidth = 0;
            break;
        case GUILayoutOption::fixedHeight:
            minHeight = maxHeight = cv::UnboxAs<float>(option->value);
            stretchHeight = 0;
            break;
        case GUILayoutOption::minWidth:
            minWidth = cv::UnboxAs<float>(option->value);
            // The new minimum pushes the maximum up rather than being cut by it. Stretching stays
            // as it was, unlike with a maximum.
            if (maxWidth < minWidth)
                maxWidth = minWidth;
            break;
        case GUILayoutOption::maxWidth:
            maxWidth = cv::UnboxAs<float>(option->value);
            // Here the new maximum pulls the minimum down, and stretching ends, as an entry that
            // stretches would grow past its maximum.
            if (minWidth > maxWidth)
                minWidth = maxWidth;
            stretchWidth = 0;
            break;
        case GUILayoutOption::minHeight:
            minHeight = cv::UnboxAs<float>(option->value);
            if (maxHeight < minHeight)
                maxHeight = minHeight;
            break;
        case GUILayoutOption::maxHeight:
            maxHeight = cv::UnboxAs<float>(option->value);
            if (minHeight > maxHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        case GUILayoutOption::stretchWidth: stretchWidth = cv::UnboxAs<int32_t>(option->value); break;
        case GUILayoutOption::stretchHeight: stretchHeight = cv::UnboxAs<int32_t>(option->value); break;
        default: break;
        }
    }
    // A maximum of zero is left alone, because groups and word-wrap sizers read zero as "not set"
    // and fill it in during their width and height passes.
    if (maxWidth != 0.0f && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0.0f && maxHeight < minHeight)
        maxHeight = minHeight;
}

namespace
{
// The indent is held at zero or above, since a negative number cast to size_t would ask for a huge
// string.
void AppendIndent(std::string& out)
{
    out.append(static_cast<size_t>(std::max(GUILayoutEntry::indent, 0)), ' ');
}

// Describes one entry on one line, with a plus sign after a size that stretches, for example
// "label GUILayoutEntry (0 - 50, 0 - 20) - W: 50-50+, H: 20-20". A missing style prints as NULL, a
// style without a name as nothing.
std::string EntryLine(GUILayoutEntry& entry)
{
    std::string line;
    AppendIndent(line);
    std::string styleName = "NULL";
    if (entry.m_Style != nullptr)
    {
        const cv::Str name = entry.m_Style->get_name();
        styleName.clear();
        if (!name.IsNull())
        {
            // The UTF-8 copy belongs to this function and is freed below once styleName has taken
            // its bytes; free accepts the null of a failed conversion.
            char* bytes = cv::StringToUTF8Malloc(name.Get());
            if (bytes != nullptr)
                styleName = bytes;
            std::free(bytes);
        }
    }
    // A long style name cannot run past the buffer: snprintf cuts the line at 511 characters and
    // still ends it with a zero.
    char text[512];
    std::snprintf(text, sizeof(text), "%s %s (%g - %g, %g - %g) - W: %g-%g%s, H: %g-%g%s", styleName.c_str(),
                  entry.GetClass()->name, entry.rect.x, entry.rect.x + entry.rect.width, entry.rect.y,
                  entry.rect.y + entry.rect.height, entry.minWidth, entry.maxWidth, entry.stretchWidth != 0 ? "+" : "",
                  entry.minHeight, entry.maxHeight, entry.stretchHeight != 0 ? "+" : "");
    line += text;
    return line;
}
}  // namespace

cv::Str GUILayoutEntry::ToString()
{
    const std::string line = EntryLine(*this);
    return cv::Str(cv::NewStringUTF8(line.data(), line.size()));
}

// --- Groups --------------------------------------------------------------------------------------

GUILayoutGroup* GUILayoutGroup::Create()
{
    GUILayoutGroup* group = cv::New<GUILayoutGroup>();
    group->ConstructGroup();
    return group;
}

// Does what cv::New alone does not: it makes the entry list and sets all four limits to zero,
// which the passes read as "not set". A group must go through this before anything is added to it.
void GUILayoutGroup::ConstructGroup()
{
    entries = cv::New<cv::List<GUILayoutEntry*>>();
    Construct(0.0f, 0.0f, 0.0f, 0.0f, NoneStyle());
}

// Built from the group's own fields, which CalcWidth and CalcHeight may replace with the
// children's margins. The object is new for each call, so changing it does not change the group.
RectOffset* GUILayoutGroup::get_margin()
{
    return RectOffset::Create(marginLeft, marginRight, marginTop, marginBottom);
}

// The base applies the sizes first and throws on a null element, so the loop below can read each
// option without a check of its own.
void GUILayoutGroup::ApplyOptions(GUILayoutOptions* options)
{
    if (options == nullptr)
        return;
    GUILayoutEntry::ApplyOptions(options);
    for (int32_t i = 0; i < options->Length(); ++i)
    {
        GUILayoutOption* option = options->Elements()[i];
        switch (option->type)
        {
        case GUILayoutOption::fixedWidth:
        case GUILayoutOption::minWidth:
        // The flags are set crosswise: a width option sets the flag that CalcHeight reads, a
        // height option the one that CalcWidth reads. A plain group with Width(200) thus still
        // takes over its children's left and right margins, but keeps their top and bottom margins
        // inside itself. LayoutSingleGroup relies on the same crossing.
        case GUILayoutOption::maxWidth: userSpecifiedHeightFlag = true; break;
        case GUILayoutOption::fixedHeight:
        case GUILayoutOption::minHeight:
        case GUILayoutOption::maxHeight: userSpecifiedWidthFlag = true; break;
        case GUILayoutOption::spacing:
            // Spacing is boxed as int32, unlike the size options, so it must be unboxed as such
            // before the conversion.
            spacing = static_cast<float>(cv::UnboxAs<int32_t>(option->value));
            break;
        default: break;
        }
    }
}

void GUILayoutGroup::ApplyStyleSettings(GUIStyle* style)
{
    // The entry's rule copies the style's margin into the group's own.
    GUILayoutEntry::ApplyStyleSettings(style);
}

// Hands out the recorded entries in the order they were added. It holds only while the script
// makes the same calls in each event: after three recorded controls, a fourth request in a repaint
// throws "Getting control 3's position in a group with only 3 controls when doing 7".
GUILayoutEntry* GUILayoutGroup::GetNext()
{
    if (cursor < entries->get_Count())
        return (*entries)[cursor++];
    char message[256];
    std::snprintf(message, sizeof(message),
                  "Getting control %d's position in a group with only %d controls when doing %d\nAborting", cursor,
                  entries->get_Count(), EventType());
    cv::ThrowByName("System", "ArgumentException", message);
}

// Works out the group's limits from its children, each child first, and keeps the children's
// totals in childMinWidth, childMaxWidth and stretchableCountX for SetHorizontal. It must
// therefore run before SetHorizontal.
void GUILayoutGroup::CalcWidth()
{
    const int32_t count = entries->get_Count();
    if (count == 0)
    {
        // An empty group is as wide as its padding, and this replaces limits set before, also
        // those from options. Margins and stretch weight stay untouched.
        const GUILayoutMargin padding = PaddingOf(m_Style);
        maxWidth = minWidth = padding.Horizontal();
        return;
    }
    childMinWidth = childMaxWidth = 0.0f;
    stretchableCountX = 0;
    float outerLeft = 0.0f, outerRight = 0.0f;
    if (!isVertical)
    {
        // Along the run, neighbouring margins overlap instead of adding up: the gap is the larger
        // of the two. Two buttons 50 wide with margins of 4 and no spacing need 50 + 4 + 50 = 104;
        // the 4 at each end is handled as outer margin.
        bool first = true;
        float lastRight = 0.0f;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = (*entries)[i];
            entry->CalcWidth();
            const GUILayoutMargin margin = entry->Margin();
            if (i == 0)
                outerLeft = margin.left;
            // A space adds its bare size and leaves lastRight alone, so the margin gap of the
            // controls on either side still counts once: 50, a space of 10 and 50 with margins of
            // 4 come to 114.
            if (IsSpace(entry))
            {
                childMinWidth += entry->minWidth;
                childMaxWidth += entry->maxWidth;
            }
            else
            {
                const float gap = first ? 0.0f : std::max(lastRight, margin.left);
                first = false;
                childMinWidth += entry->minWidth + spacing + gap;
                childMaxWidth += entry->maxWidth + spacing + gap;
                lastRight = margin.right;
            }
            stretchableCountX += entry->stretchWidth;
        }
        // The loop added spacing after each control, but it belongs between them. Three controls
        // with a spacing of 5 collected 15, of which 10 is right.
        childMinWidth -= spacing;
        childMaxWidth -= spacing;
        outerRight = lastRight;
    }
    else
    {
        // Across the run, the widest child together with its margins decides, and the smallest
        // margins are then taken off as the group's outer ones. Children of 100 with margins of 4
        // and of 60 with margins of 10 need 108 and 80; 108 less 4 + 4 leaves 100.
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = (*entries)[i];
            entry->CalcWidth();
            const GUILayoutMargin margin = entry->Margin();
            if (!IsSpace(entry))
            {
                // Spaces are kept out of the outer margins; otherwise a space without margins
                // would pull the minimum down to zero for the whole group.
                if (first)
                {
                    outerLeft = margin.left;
                    outerRight = margin.right;
                    first = false;
                }
                else
                {
                    outerLeft = std::min(outerLeft, margin.left);
                    outerRight = std::min(outerRight, margin.right);
                }
            }
            childMinWidth = std::max(childMinWidth, entry->minWidth + margin.Horizontal());
            childMaxWidth = std::max(childMaxWidth, entry->maxWidth + margin.Horizontal());
            stretchableCountX += entry->stretchWidth;
        }
        childMinWidth -= outerLeft + outerRight;
        childMaxWidth -= outerLeft + outerRight;
    }
    float leftPadding = 0.0f, rightPadding = 0.0f;
    // A plain group passes its children's outer margins up as its own, so they overlap with those
    // of the group's neighbours. Any other group keeps them inside, where padding and margin
    // overlap: a padding of 6 and a child margin of 4 give 6, not 10.
    if (m_Style == NoneStyle() && !userSpecifiedWidthFlag)
    {
        marginLeft = static_cast<int32_t>(outerLeft);
        marginRight = static_cast<int32_t>(outerRight);
    }
    else
    {
        const GUILayoutMargin padding = PaddingOf(m_Style);
        leftPadding = std::max(padding.left, outerLeft);
        rightPadding = std::max(padding.right, outerRight);
    }
    // A minimum set before, by an option for instance, stays as the lower bound, and the content
    // can only raise it.
    minWidth = std::max(minWidth, childMinWidth + leftPadding + rightPadding);
    // A maximum of zero means that nobody set one, and the group then takes on the stretch weights
    // of its children. A maximum left by an earlier run on the same group counts as set too, and
    // the stretch weight then drops to zero.
    if (maxWidth == 0.0f)
    {
        stretchWidth += stretchableCountX + (m_Style->get_stretchWidth() ? 1 : 0);
        maxWidth = childMaxWidth + leftPadding + rightPadding;
    }
    else
        stretchWidth = 0;
    // The minimum may have grown past a maximum given by an option; later steps need the two in
    // order.
    maxWidth = std::max(maxWidth, minWidth);
    // The style's fixed width comes last, so it overrides the content and the options alike.
    if (m_Style->get_fixedWidth() != 0.0f)
    {
        maxWidth = minWidth = m_Style->get_fixedWidth();
        stretchWidth = 0;
    }
}

// Shares the given width among the children, using the totals CalcWidth left behind. Children that
// are groups pass their share on in the same way, so one call settles the whole subtree.
void GUILayoutGroup::SetHorizontal(float x, float width)
{
    GUILayoutEntry::SetHorizontal(x, width);
    // The group's own rectangle keeps its x, but its children count from zero, because an area or
    // scroll view draws them in a space of its own.
    if (resetCoords)
        x = 0.0f;
    const int32_t count = entries->get_Count();
    const GUILayoutMargin padding = PaddingOf(m_Style);
    if (!isVertical)
    {
        // A styled group insets its children by the larger of padding and outer margin, matching
        // what CalcWidth added. A plain one has passed those margins to its parent and uses its
        // full width.
        if (m_Style != NoneStyle())
        {
            float left = padding.left, right = padding.right;
            if (count > 0)
            {
                left = std::max(left, (*entries)[0]->Margin().left);
                right = std::max(right, (*entries)[count - 1]->Margin().right);
            }
            x += left;
            width -= left + right;
        }
        const float available = width - spacing * static_cast<float>(count - 1);
        // t says how far the children may grow from their minimum (0) to their maximum (1). With
        // totals of 100 and 200 and 150 available, t is 0.5 and each child stops halfway. The test
        // for equal totals avoids a division by zero.
        float t = 0.0f;
        if (childMinWidth != childMaxWidth)
            t = std::clamp((available - childMinWidth) / (childMaxWidth - childMinWidth), 0.0f, 1.0f);
        // Room beyond all the maximums is split by stretch weight: 300 available, a maximum of 200
        // and two children of weight 1 give 50 extra to each. Without any weight the rest stays
        // empty.
        float extra = 0.0f;
        if (available > childMaxWidth && stretchableCountX > 0)
            extra = (available - childMaxWidth) / static_cast<float>(stretchableCountX);
        bool first = true;
        float lastRight = 0.0f;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = (*entries)[i];
            const float w = Lerp(entry->minWidth, entry->maxWidth, t) + extra * static_cast<float>(entry->stretchWidth);
            if (!IsSpace(entry))
            {
                const GUILayoutMargin margin = entry->Margin();
                x += first ? 0.0f : std::max(lastRight, margin.left);
                first = false;
                lastRight = margin.right;
            }
            // Only the values handed to the child are rounded; x itself goes on unrounded, so
            // errors do not add up. Three children of 33.4 start at 0, 33 and 67, where adding
            // rounded widths would put the last at 66.
            entry->SetHorizontal(RoundEven(x), RoundEven(w));
            x += w + spacing;
        }
        return;
    }
    if (m_Style == NoneStyle())
    {
        // The group's margins are the smallest among its children's, so a child with larger ones
        // is set in by the difference. With a width of 100, own margins of 4 and child margins of
        // 10, the child gets 100 + 8 - 20 = 88 and starts at x + 6.
        const GUILayoutMargin own = Margin();
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = (*entries)[i];
            const GUILayoutMargin margin = entry->Margin();
            float v = width + own.Horizontal() - margin.Horizontal();
            // A child that does not stretch stays within its own limits. The inner max keeps the
            // upper bound from falling below the lower one, which std::clamp requires.
            if (entry->stretchWidth == 0)
                v = std::clamp(v, entry->minWidth, std::max(entry->minWidth, entry->maxWidth));
            entry->SetHorizontal(x - own.left + margin.left, v);
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutEntry* entry = (*entries)[i];
        const GUILayoutMargin margin = entry->Margin();
        // In a styled group each child is set in by the larger of its margin and the padding. A
        // width of 200 with a padding of 6 and a margin of 4 leaves 188, starting at x + 6; a
        // child limited to 50 stays at 50.
        const float left = std::max(margin.left, padding.left);
        const float right = std::max(margin.right, padding.right);
        float v = width - right - left;
        if (entry->stretchWidth == 0)
            v = std::clamp(v, entry->minWidth, std::max(entry->minWidth, entry->maxWidth));
        entry->SetHorizontal(x + left, v);
    }
}

// The counterpart of CalcWidth for heights. SetHorizontal must have run before, because a
// word-wrap sizer reads its rect.width to find its height, and a scroll group must know whether it
// shows a horizontal bar.
void GUILayoutGroup::CalcHeight()
{
    const int32_t count = entries->get_Count();
    if (count == 0)
    {
        // As with the width, an empty group falls back to its padding, whatever limits were set
        // before.
        const GUILayoutMargin padding = PaddingOf(m_Style);
        maxHeight = minHeight = padding.Vertical();
        return;
    }
    childMinHeight = childMaxHeight = 0.0f;
    stretchableCountY = 0;
    float outerTop = 0.0f, outerBottom = 0.0f;
    // In a vertical run the heights add up, with overlapping margins and spaces treated as
    // CalcWidth treats a horizontal run.
    if (isVertical)
    {
        bool first = true;
        float lastBottom = 0.0f;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = (*entries)[i];
            entry->CalcHeight();
            const GUILayoutMargin margin = entry->Margin();
            if (i == 0)
                outerTop = margin.top;
            if (IsSpace(entry))
            {
                childMinHeight += entry->minHeight;
                childMaxHeight += entry->maxHeight;
            }
            else
            {
                const float gap = first ? 0.0f : std::max(lastBottom, margin.top);
                first = false;
                childMinHeight += entry->minHeight + spacing + gap;
                childMaxHeight += entry->maxHeight + spacing + gap;
                lastBottom = margin.bottom;
            }
            stretchableCountY += entry->stretchHeight;
        }
        childMinHeight -= spacing;
        childMaxHeight -= spacing;
        outerBottom = lastBottom;
    }
    else
    {
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = (*entries)[i];
            entry->CalcHeight();
            const GUILayoutMargin margin = entry->Margin();
            if (!IsSpace(entry))
            {
                if (first)
                {
                    outerTop = margin.top;
                    outerBottom = margin.bottom;
                    first = false;
                }
                else
                {
                    outerTop = std::min(outerTop, margin.top);
                    outerBottom = std::min(outerBottom, margin.bottom);
                }
                // Across the run only the bare heights count, while CalcWidth adds the margins at
                // this point: children 20 and 30 high give 30 whatever their margins are. Spaces
                // add no height.
                childMinHeight = std::max(childMinHeight, entry->minHeight);
                childMaxHeight = std::max(childMaxHeight, entry->maxHeight);
            }
            stretchableCountY += entry->stretchHeight;
        }
    }
    float topPadding = 0.0f, bottomPadding = 0.0f;
    // The flag read here was set by a width option, as ApplyOptions sets the two crosswise. Once
    // it is set, even a group of the none style keeps its children's top and bottom margins
    // inside.
    if (m_Style == NoneStyle() && !userSpecifiedHeightFlag)
    {
        marginTop = static_cast<int32_t>(outerTop);
        marginBottom = static_cast<int32_t>(outerBottom);
    }
    else
    {
        const GUILayoutMargin padding = PaddingOf(m_Style);
        topPadding = std::max(padding.top, outerTop);
        bottomPadding = std::max(padding.bottom, outerBottom);
    }
    minHeight = std::max(minHeight, childMinHeight + topPadding + bottomPadding);
    // The zero maximum has the same meaning as for the width: not set, so take the content's
    // maximum and the children's stretch weights.
    if (maxHeight == 0.0f)
    {
        stretchHeight += stretchableCountY + (m_Style->get_stretchHeight() ? 1 : 0);
        maxHeight = childMaxHeight + topPadding + bottomPadding;
    }
    else
        stretchHeight = 0;
    maxHeight = std::max(maxHeight, minHeight);
    if (m_Style->get_fixedHeight() != 0.0f)
    {
        maxHeight = minHeight = m_Style->get_fixedHeight();
        stretchHeight = 0;
    }
}

// Gives the children their heights after CalcHeight has left its totals. It mirrors SetHorizontal,
// with the roles of horizontal and vertical runs exchanged.
void GUILayoutGroup::SetVertical(float y, float height)
{
    GUILayoutEntry::SetVertical(y, height);
    const int32_t count = entries->get_Count();
    // Leaving here for an empty group matters, since the vertical branch reads the first and the
    // last entry without another test.
    if (count == 0)
        return;
    if (resetCoords)
        y = 0.0f;
    const GUILayoutMargin padding = PaddingOf(m_Style);
    if (isVertical)
    {
        if (m_Style != NoneStyle())
        {
            const float top = std::max(padding.top, (*entries)[0]->Margin().top);
            const float bottom = std::max(padding.bottom, (*entries)[count - 1]->Margin().bottom);
            y += top;
            height -= top + bottom;
        }
        const float available = height - spacing * static_cast<float>(count - 1);
        // The same two steps as for widths: grow from minimum towards maximum by t, then split
        // what remains by weight. Totals of 40 and 80 with 100 available give t = 1 and 20 to
        // share out.
        float t = 0.0f;
        if (childMinHeight != childMaxHeight)
            t = std::clamp((available - childMinHeight) / (childMaxHeight - childMinHeight), 0.0f, 1.0f);
        float extra = 0.0f;
        if (available > childMaxHeight && stretchableCountY > 0)
            extra = (available - childMaxHeight) / static_cast<float>(stretchableCountY);
        bool first = true;
        float lastBottom = 0.0f;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = (*entries)[i];
            const float h =
                Lerp(entry->minHeight, entry->maxHeight, t) + extra * static_cast<float>(entry->stretchHeight);
            if (!IsSpace(entry))
            {
                const GUILayoutMargin margin = entry->Margin();
                y += first ? 0.0f : std::max(lastBottom, margin.top);
                first = false;
                lastBottom = margin.bottom;
            }
            // As with x, the running y stays unrounded and only the child's values are rounded.
            entry->SetVertical(RoundEven(y), RoundEven(h));
            y += h + spacing;
        }
        return;
    }
    if (m_Style == NoneStyle())
    {
        const GUILayoutMargin own = Margin();
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* entry = (*entries)[i];
            const GUILayoutMargin margin = entry->Margin();
            // Children of a plain horizontal run are measured against the group's own margins. At
            // a height of 50, with own margins of 2 and child margins of 5, the child gets 50 + 4
            // - 10 = 44 and starts at y + 3.
            float v = height + own.Vertical() - margin.Vertical();
            if (entry->stretchHeight == 0)
                v = std::clamp(v, entry->minHeight, std::max(entry->minHeight, entry->maxHeight));
            entry->SetVertical(y - own.top + margin.top, v);
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutEntry* entry = (*entries)[i];
        const GUILayoutMargin margin = entry->Margin();
        const float top = std::max(margin.top, padding.top);
        const float bottom = std::max(margin.bottom, padding.bottom);
        // What is left of the height after both insets; a child that does not stretch is then held
        // to its own limits, so a label in a tall row keeps its height.
        float v = height - bottom - top;
        if (entry->stretchHeight == 0)
            v = std::clamp(v, entry->minHeight, std::max(entry->minHeight, entry->maxHeight));
        entry->SetVertical(y + top, v);
    }
}

// Prints the group's line, then its children between braces, nested groups through their own
// ToString. The shared indent is raised by 4 for the children and must be lowered again before the
// closing brace is written, so that the brace lines up with the group's line.
cv::Str GUILayoutGroup::ToString()
{
    std::string head = EntryLine(*this);
    char extra[64];
    std::snprintf(extra, sizeof(extra), " [childMinHeight %g] {\n", childMinHeight);
    head += extra;
    cv::Str text(cv::NewStringUTF8(head.data(), head.size()));
    indent += 4;
    for (int32_t i = 0; i < entries->get_Count(); ++i)
        text = cv::Concat({text, (*entries)[i]->ToString(), cv::Str("\n")});
    indent -= 4;
    std::string tail;
    AppendIndent(tail);
    tail += '}';
    return text + cv::Str(cv::NewStringUTF8(tail.data(), tail.size()));
}

// --- Scroll groups -------------------------------------------------------------------------------

GUIScrollGroup* GUIScrollGroup::Create()
{
    GUIScrollGroup* group = cv::New<GUIScrollGroup>();
    // Scrolling both ways is on from the start; clearing a flag makes that direction size itself
    // like an ordinary group.
    group->allowHorizontalScroll = group->allowVerticalScroll = true;
    group->ConstructGroup();
    return group;
}

// Separates the size of the content from the size of the view. The limits are set to zero so that
// the base measures the content freely; the result is kept in calcMinWidth and calcMaxWidth, and
// the view then gets limits of its own.
void GUIScrollGroup::CalcWidth()
{
    const float rememberedMin = minWidth, rememberedMax = maxWidth;
    if (allowHorizontalScroll)
        minWidth = maxWidth = 0.0f;
    GUILayoutGroup::CalcWidth();
    calcMinWidth = minWidth;
    calcMaxWidth = maxWidth;
    if (allowHorizontalScroll)
    {
        // A view may be narrower than its content, so it asks for 32 at most. Content of 500 to
        // 500 leaves a view of 32 to 500; with the option Width(200) the view is 200 to 200 while
        // calcMinWidth stays 500.
        if (minWidth > 32.0f)
            minWidth = 32.0f;
        if (rememberedMin != 0.0f)
            minWidth = rememberedMin;
        if (rememberedMax != 0.0f)
        {
            maxWidth = rememberedMax;
            // A maximum from the options ends stretching, as in the ordinary group; the base could
            // not see it, because it was set to zero for the measurement.
            stretchWidth = 0;
        }
    }
}

namespace
{
float FixedWidthOf(GUIStyle* style) { return style != nullptr ? style->get_fixedWidth() : 0.0f; }
float FixedHeightOf(GUIStyle* style) { return style != nullptr ? style->get_fixedHeight() : 0.0f; }
// Edges are numbered left, right, top, bottom from 0. A missing style counts as no margin, just as
// the two functions above count a missing bar as having no size.
float MarginEdge(GUIStyle* style, int32_t edge)
{
    return style != nullptr ? static_cast<float>(style->Internal_GetOffsetEdge(1, edge)) : 0.0f;
}
}  // namespace

// Decides whether the content fits the width. A vertical bar first takes its width and left
// margin: a view of 200 with a bar of 15 and a margin of 1 leaves 184. CalcHeight reads the
// resulting flag, so this must come before it.
void GUIScrollGroup::SetHorizontal(float x, float width)
{
    float w = width;
    if (needsVerticalScrollbar)
        w -= FixedWidthOf(verticalScrollbar) + MarginEdge(verticalScrollbar, 0);
    if (allowHorizontalScroll && w < calcMinWidth)
    {
        needsHorizontalScrollbar = true;
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
        // Content that does not fit is laid out at its full minimum width and scrolled. The
        // rectangle is then set back to the width of the view, while clientWidth keeps that of the
        // content for BeginScrollView.
        GUILayoutGroup::SetHorizontal(x, calcMinWidth);
        rect.width = width;
        clientWidth = calcMinWidth;
        return;
    }
    needsHorizontalScrollbar = false;
    if (allowHorizontalScroll)
    {
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
    }
    GUILayoutGroup::SetHorizontal(x, w);
    rect.width = width;
    clientWidth = w;
}

void GUIScrollGroup::CalcHeight()
{
    const float rememberedMin = minHeight, rememberedMax = maxHeight;
    if (allowVerticalScroll)
        minHeight = maxHeight = 0.0f;
    GUILayoutGroup::CalcHeight();
    calcMinHeight = minHeight;
    calcMaxHeight = maxHeight;
    // The bar lies below the content and so needs height of its own. It is added after
    // calcMinHeight was stored, which therefore stands for the content alone.
    if (needsHorizontalScrollbar)
    {
        const float bar = FixedHeightOf(horizontalScrollbar) + MarginEdge(horizontalScrollbar, 2);
        minHeight += bar;
        maxHeight += bar;
    }
    if (allowVerticalScroll)
    {
        if (minHeight > 32.0f)
            minHeight = 32.0f;
        // Limits from the options replace the measured ones, including the height of the bar and
        // the cap of 32.
        if (rememberedMin != 0.0f)
            minHeight = rememberedMin;
        if (rememberedMax != 0.0f)
        {
            maxHeight = rememberedMax;
            stretchHeight = 0;
        }
    }
}

// Fits the content into the view's height. Content that is too tall needs a vertical bar, which
// narrows it and can make wrapped text taller, so the width may have to be settled a second time
// in here.
void GUIScrollGroup::SetVertical(float y, float height)
{
    float h = height;
    if (needsHorizontalScrollbar)
        h -= FixedHeightOf(horizontalScrollbar) + MarginEdge(horizontalScrollbar, 2);
    if (allowVerticalScroll && h < calcMinHeight)
    {
        // No bar had been counted in the width yet. The content is laid out again with the
        // vertical bar's room taken off, for example 200 - 15 - 1 = 184, but not below its
        // minimum, and CalcHeight then refreshes calcMinHeight for the new wrapping.
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
        {
            clientWidth = rect.width - FixedWidthOf(verticalScrollbar) - MarginEdge(verticalScrollbar, 0);
            if (clientWidth < calcMinWidth)
                clientWidth = calcMinWidth;
            const float outerWidth = rect.width;
            SetHorizontal(rect.x, clientWidth);
            CalcHeight();
            // The second layout narrowed the rectangle to the content; the view itself keeps its
            // outer width, since the bar lies inside it.
            rect.width = outerWidth;
        }
        // The view's own limits are put aside while the content is placed at its full height, and
        // restored afterwards.
        const float rememberedMin = minHeight, rememberedMax = maxHeight;
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
        GUILayoutGroup::SetVertical(y, calcMinHeight);
        minHeight = rememberedMin;
        maxHeight = rememberedMax;
        rect.height = height;
        clientHeight = calcMinHeight;
        return;
    }
    if (allowVerticalScroll)
    {
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
    }
    GUILayoutGroup::SetVertical(y, h);
    // The rectangle is that of the view, clientHeight that of the content area. BeginScrollView
    // passes both on as separate rectangles.
    rect.height = height;
    clientHeight = h;
}

// --- Word-wrapped entries ------------------------------------------------------------------------

GUIWordWrapSizer* GUIWordWrapSizer::Create(GUIStyle* style, GUIContent* content, GUILayoutOptions* options)
{
    GUIWordWrapSizer* sizer = cv::New<GUIWordWrapSizer>();
    sizer->Construct(0.0f, 0.0f, 0.0f, 0.0f, style);
    // The sizer measures later, during the layout pass, so it keeps its own copy of the content.
    // DoTextField, for one, changes the text of its content object right after asking for the
    // rectangle, and that must not reach the sizer.
    GUIContent* copy = cv::New<GUIContent>();
    if (content != nullptr)
    {
        copy->m_Text = content->m_Text;
        copy->m_Image = content->m_Image;
        copy->m_Tooltip = content->m_Tooltip;
    }
    sizer->content = copy;
    sizer->ApplyOptions(options);
    // Heights given by options are kept apart, because CalcHeight overwrites minHeight and
    // maxHeight with measured values. Zero means not forced.
    sizer->forcedMinHeight = sizer->minHeight;
    sizer->forcedMaxHeight = sizer->maxHeight;
    return sizer;
}

// Measures only the limits that the options left at zero. Width(120) sets both, so nothing is
// measured; MaxWidth(120) alone leaves the minimum to the style.
void GUIWordWrapSizer::CalcWidth()
{
    if (minWidth != 0.0f && maxWidth != 0.0f)
        return;
    const Vector2f widths = m_Style->CalcMinMaxWidth(content);
    if (minWidth == 0.0f)
        minWidth = widths.x;
    if (maxWidth == 0.0f)
        maxWidth = widths.y;
}

// The height follows from the width just assigned, so rect.width must be up to date. It is
// measured anew in each run, which lets a scroll group narrow its content and ask again. With
// MaxHeight(50) only the minimum is measured.
void GUIWordWrapSizer::CalcHeight()
{
    if (forcedMinHeight != 0.0f && forcedMaxHeight != 0.0f)
        return;
    const float h = m_Style->CalcHeight(content, rect.width);
    minHeight = forcedMinHeight != 0.0f ? forcedMinHeight : h;
    maxHeight = forcedMaxHeight != 0.0f ? forcedMaxHeight : h;
}

// --- Caches, recording and replay ----------------------------------------------------------------

GUILayoutCache* GUILayoutCache::Create()
{
    GUILayoutCache* cache = cv::New<GUILayoutCache>();
    cache->topLevel = GUILayoutGroup::Create();
    cache->layoutGroups = cv::Stack<GUILayoutGroup*>::New(4);
    cache->windows = GUILayoutGroup::Create();
    // The root lies at the bottom of the stack, so that ending the outermost group inside it leads
    // back to the root.
    cache->layoutGroups->Push(cache->topLevel);
    return cache;
}

// Drops the records and the shared objects; each is created again at its next use. Entries that
// survive from before no longer count as spaces, because the space style will be a new object.
void GUILayoutUtility::ResetState()
{
    s_StoredLayouts = s_StoredWindows = nullptr;
    s_Current = s_Selected = nullptr;
    s_SpaceStyle = nullptr;
}

// The current cache is an object of its own that holds references into the selected record.
// Opening a group changes its topLevel, while the record's topLevel goes on naming the root.
GUILayoutCache* GUILayoutUtility::get_current()
{
    if (s_Current == nullptr)
        s_Current = GUILayoutCache::Create();
    return s_Current;
}

GUILayoutCache* GUILayoutUtility::SelectIDList(int32_t id, bool isWindow)
{
    // Taken by reference, so that the map created below lands in the static field. Windows and
    // layouts have separate maps, so window 5 and layout 5 do not share a record.
    cv::Dictionary<int32_t, GUILayoutCache*>*& map = isWindow ? s_StoredWindows : s_StoredLayouts;
    if (map == nullptr)
        map = cv::New<cv::Dictionary<int32_t, GUILayoutCache*>>();
    GUILayoutCache* cache = nullptr;
    if (!map->TryGetValue(id, cache) || cache == nullptr)
    {
        cache = GUILayoutCache::Create();
        map->set_Item(id, cache);
    }
    GUILayoutCache* current = get_current();
    // The stack is shared, not copied: groups pushed through the current cache are on the record's
    // stack as well, which is why BeginCache has to clear it.
    current->topLevel = cache->topLevel;
    current->layoutGroups = cache->layoutGroups;
    current->windows = cache->windows;
    s_Selected = cache;
    return cache;
}

namespace
{
// The start of a recorded layout: in the layout event a new root (made ready by prepare) and a new
// windows group; in the others the recorded root with its stack back to the root alone and every
// cursor of the way rewound, so a pass that broke off or ended unbalanced leaves nothing behind.
template <class Prepare>
void BeginCache(GUILayoutCache* cache, Prepare prepare)
{
    GUILayoutCache* current = GUILayoutUtility::get_current();
    if (EventType() == kLayoutEvent)
    {
        // A new root for each layout event, so that entries do not pile up and its limits start
        // again at zero.
        cache->topLevel = GUILayoutGroup::Create();
        prepare(cache->topLevel);
        cache->windows = GUILayoutGroup::Create();
    }
    else
        cache->topLevel->ResetCursor();
    cache->layoutGroups->Clear();
    cache->layoutGroups->Push(cache->topLevel);
    // SelectIDList copied the references before the root was replaced, so they have to be copied
    // once more.
    current->topLevel = cache->topLevel;
    current->layoutGroups = cache->layoutGroups;
    current->windows = cache->windows;
}
}  // namespace

// Has to run in each event before the layout controls of that id. In the layout event it starts a
// new record, in the others it rewinds the recorded one, and the root needs no preparation.
void GUILayoutUtility::Begin(int32_t instanceID)
{
    BeginCache(SelectIDList(instanceID, false), [](GUILayoutGroup*) {});
}

// The settings below are made only in the layout event, when there is a new root. The window id
// stored there is what sends Layout to LayoutSingleGroup and tells that method which window
// rectangle to read and move.
void GUILayoutUtility::BeginWindow(int32_t windowID, GUIStyle* style, GUILayoutOptions* options)
{
    BeginCache(SelectIDList(windowID, true), [&](GUILayoutGroup* group) {
        group->set_style(style);
        group->isWindow = true;
        group->windowID = windowID;
        if (options != nullptr)
            group->ApplyOptions(options);
    });
}

namespace
{
float PixelsPerPoint()
{
    const float value = GUIUtility::Internal_GetPixelsPerPoint();
    // A scale of zero or less reads as 1, since the screen size is divided by it.
    return value > 0.0f ? value : 1.0f;
}
}  // namespace

namespace
{
// The root of the selected record: the pass lays it out even when the script's code ended more
// groups than it began (the open group is then gone, the record is not).
GUILayoutGroup* SelectedRoot()
{
    GUILayoutCache* selected = GUILayoutUtility::s_Selected;
    return selected != nullptr ? selected->topLevel : GUILayoutUtility::get_current()->topLevel;
}
}  // namespace

// Turns the recorded entries into rectangles and belongs at the end of the layout event, once all
// controls are added. Areas are laid out last and on their own, as they take no room in the root.
void GUILayoutUtility::Layout()
{
    GUILayoutCache* current = get_current();
    GUILayoutGroup* top = SelectedRoot();
    if (top == nullptr)
        cv::ThrowNullReference();
    if (top->windowID == -1)
    {
        const float ppp = PixelsPerPoint();
        top->CalcWidth();
        // The root gets no more than its content can use. A screen 1920 pixels wide at 2 pixels
        // per point offers 960 points; content with a maximum of 300 gets 300.
        top->SetHorizontal(0.0f, std::min(static_cast<float>(Screen::get_width()) / ppp, top->maxWidth));
        top->CalcHeight();
        top->SetVertical(0.0f, std::min(static_cast<float>(Screen::get_height()) / ppp, top->maxHeight));
    }
    else
        LayoutSingleGroup(top);
    LayoutFreeGroup(current->windows);
}

// Differs from Layout in giving the root the whole screen even when its content needs less, so
// stretching controls and flexible spaces reach the far edges. There is no separate path for
// windows here.
void GUILayoutUtility::LayoutToScreen()
{
    GUILayoutCache* current = get_current();
    GUILayoutGroup* top = SelectedRoot();
    if (top == nullptr)
        cv::ThrowNullReference();
    const float ppp = PixelsPerPoint();
    top->CalcWidth();
    top->SetHorizontal(0.0f, static_cast<float>(Screen::get_width()) / ppp);
    top->CalcHeight();
    top->SetVertical(0.0f, static_cast<float>(Screen::get_height()) / ppp);
    LayoutFreeGroup(current->windows);
}

// Lays out each area by itself. An entry that is not a group raises an invalid cast; for a null
// entry the message names the base entry class, as there is no object to ask.
void GUILayoutUtility::LayoutFreeGroup(GUILayoutGroup* group)
{
    if (group == nullptr)
        cv::ThrowNullReference();
    for (int32_t i = 0; i < group->entries->get_Count(); ++i)
    {
        GUILayoutEntry* entry = (*group->entries)[i];
        GUILayoutGroup* child = AsGroup(entry);
        if (child == nullptr)
            cv::ThrowInvalidCast(entry != nullptr ? entry->GetClass() : GUILayoutEntry::StaticClass(),
                                 GUILayoutGroup::StaticClass());
        LayoutSingleGroup(child);
    }
    // The following events replay the areas from the first one again.
    group->ResetCursor();
}

void GUILayoutUtility::LayoutSingleGroup(GUILayoutGroup* group)
{
    if (!group->isWindow)
    {
        // The limits are read before CalcWidth replaces them. For an area they hold the size the
        // script asked for: at 200 wide with content of 350, CalcWidth raises both limits to 350
        // and the clamp brings the width back to 200. An empty area stays at 200 in the same way.
        float lowest = group->minWidth, highest = group->maxWidth;
        group->CalcWidth();
        group->SetHorizontal(group->rect.x, std::clamp(group->maxWidth, lowest, std::max(lowest, highest)));
        lowest = group->minHeight;
        highest = group->maxHeight;
        group->CalcHeight();
        group->SetVertical(group->rect.y, std::clamp(group->maxHeight, lowest, std::max(lowest, highest)));
        return;
    }
    // A window's group: at the window's size within what the group needs and allows (so an empty
    // rectangle grows to fit), or within its own size options when it has them (a window that fixes
    // its rectangle gives it as options, whatever its record holds); placed in the window's own
    // space, where the window function draws. The window takes that size where it stands.
    const Rectf window = GetWindowRect(group->windowID);
    // The size options' limits, before the passes replace them (the flags are set crosswise).
    const bool widthOptions = group->userSpecifiedHeightFlag, heightOptions = group->userSpecifiedWidthFlag;
    // A window without width options, with content of 150 to 300, becomes 150 wide if its
    // rectangle is empty and 300 if it is 400 wide. With Width(200) both limits are 200, and the
    // window's own width plays no part.
    float lowest = group->minWidth, highest = group->maxWidth;
    group->CalcWidth();
    if (!widthOptions)
    {
        lowest = group->minWidth;
        highest = group->maxWidth;
    }
    group->SetHorizontal(0.0f, std::clamp(window.width, lowest, std::max(lowest, highest)));
    // Read after SetHorizontal but before CalcHeight, so these are still the limits from the
    // options, if there are any.
    lowest = group->minHeight;
    highest = group->maxHeight;
    group->CalcHeight();
    if (!heightOptions)
    {
        lowest = group->minHeight;
        highest = group->maxHeight;
    }
    group->SetVertical(0.0f, std::clamp(window.height, lowest, std::max(lowest, highest)));
    // The position stays as it was; only the size follows the layout.
    MoveWindow(group->windowID, Rectf(window.x, window.y, group->rect.width, group->rect.height));
}

// Creates a group of a class known only at run time. A null type or a class that is no group
// raises an ArgumentException before an object is made.
GUILayoutGroup* GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(System::Type* type)
{
    const cv::Class* klass = type != nullptr ? cv::ClassFromTypeObject(type) : nullptr;
    if (klass == nullptr || !cv::IsSubclassOf(klass, GUILayoutGroup::StaticClass(), false))
        cv::ThrowByName("System", "ArgumentException", "A layout group must be a GUILayoutGroup or derive from it.");
    // Scroll groups need their own Create, which switches scrolling on; the general path below
    // would leave that out.
    if (klass == GUIScrollGroup::StaticClass())
        return GUIScrollGroup::Create();
    System::Object* object = cv::NewObject(klass);
    if (object == nullptr || !cv::IsSubclassOf(object->GetClass(), GUILayoutGroup::StaticClass(), false))
        cv::ThrowInvalidCast(object != nullptr ? object->GetClass() : klass, GUILayoutGroup::StaticClass());
    GUILayoutGroup* group = static_cast<GUILayoutGroup*>(object);
    // The new object has no entry list until this has run, and adding to it or measuring it needs
    // one.
    group->ConstructGroup();
    return group;
}

namespace
{
GUILayoutGroup* NewGroupOf(const cv::Class* groupClass)
{
    if (groupClass == nullptr || groupClass == GUILayoutGroup::StaticClass())
        return GUILayoutGroup::Create();
    if (groupClass == GUIScrollGroup::StaticClass())
        return GUIScrollGroup::Create();
    return GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(cv::TypeObjectForClass(groupClass));
}

// The name of an event type in messages (its number where it has none here).
std::string EventTypeName(int32_t type)
{
    // The position in the table is the event number, in step with kLayoutEvent (8) and kUsedEvent
    // (12), so the order must not change.
    static const char* const kNames[] = {"MouseDown", "MouseUp", "MouseMove", "MouseDrag", "KeyDown", "KeyUp",
                                         "ScrollWheel", "Repaint", "Layout", "DragUpdated", "DragPerform",
                                         "Ignore", "Used"};
    if (type >= 0 && type < static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0])))
        return kNames[type];
    return std::to_string(type);
}

// Raised when a replay expects a group but finds another kind of entry, which means the script
// made different calls than in the layout event. The event's name is appended, as in "Mismatched
// LayoutGroup.Repaint".
[[noreturn]] void ThrowMismatchedGroup()
{
    const std::string message = "GUILayout: Mismatched LayoutGroup." + EventTypeName(EventType());
    cv::ThrowByName("System", "ArgumentException", message.c_str());
}

// The open group is null after more groups were ended than begun. The check turns this into a
// managed null reference for the next control.
GUILayoutGroup* OpenTopLevel()
{
    GUILayoutGroup* top = GUILayoutUtility::get_current()->topLevel;
    if (top == nullptr)
        cv::ThrowNullReference();
    return top;
}
}  // namespace

// Opens a nested group. Layout and used events build a new one and add it to the open group; the
// others take the recorded one, whose rectangle is already settled, and rewind it. Style and
// options count only when the group is built. Each call needs its EndLayoutGroup.
GUILayoutGroup* GUILayoutUtility::BeginLayoutGroup(GUIStyle* style, GUILayoutOptions* options, const cv::Class* groupClass)
{
    GUILayoutCache* current = get_current();
    GUILayoutGroup* group = nullptr;
    const int32_t type = EventType();
    if (type == kLayoutEvent || type == kUsedEvent)
    {
        group = NewGroupOf(groupClass);
        group->set_style(style);
        if (options != nullptr)
            group->ApplyOptions(options);
        OpenTopLevel()->Add(group);
    }
    else
    {
        group = AsGroup(OpenTopLevel()->GetNext());
        if (group == nullptr)
            ThrowMismatchedGroup();
        group->ResetCursor();
    }
    current->layoutGroups->Push(group);
    current->topLevel = group;
    return group;
}

// Returns to the enclosing group. Ending the root leaves no open group, so the next control
// throws, but Layout still finds the root through the selected record.
void GUILayoutUtility::EndLayoutGroup()
{
    GUILayoutCache* current = get_current();
    if (current->layoutGroups == nullptr)
        cv::ThrowNullReference();
    current->layoutGroups->Pop();
    current->topLevel = current->layoutGroups->get_Count() > 0 ? current->layoutGroups->Peek() : nullptr;
}

// Like BeginLayoutGroup, but the group goes into the windows list, so it takes no room in the open
// group. It is pushed on the same stack, and EndLayoutGroup closes it too.
GUILayoutGroup* GUILayoutUtility::BeginLayoutArea(GUIStyle* style, const cv::Class* groupClass)
{
    GUILayoutCache* current = get_current();
    GUILayoutGroup* group = nullptr;
    const int32_t type = EventType();
    if (type == kLayoutEvent || type == kUsedEvent)
    {
        group = NewGroupOf(groupClass);
        group->set_style(style);
        current->windows->Add(group);
    }
    else
    {
        group = AsGroup(current->windows->GetNext());
        if (group == nullptr)
            ThrowMismatchedGroup();
        group->ResetCursor();
    }
    current->layoutGroups->Push(group);
    current->topLevel = group;
    return group;
}

// Records the control in the layout event, gives the dummy in a used event, and otherwise returns
// the next recorded rectangle. In the last case content, style and options are ignored, as their
// effect is already in the record.
Rectf GUILayoutUtility::DoGetRect(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    GUIUtility::RequireGUIPass();
    const int32_t type = EventType();
    if (type == kLayoutEvent)
    {
        if (style == nullptr)
            cv::ThrowNullReference();
        // Wrapped text cannot be measured yet, as its height depends on a width that the layout
        // pass has still to assign. Such a control gets a sizer that measures itself later; a
        // fixed height makes that needless.
        const bool wraps = style->get_fixedHeight() == 0.0f && style->get_wordWrap() && style->get_imagePosition() != 2;
        if (wraps)
        {
            OpenTopLevel()->Add(GUIWordWrapSizer::Create(style, content, options));
            return DummyRect();
        }
        // Only the maximum options reach the measurement. The other options take effect when the
        // entry is built from the measured size, and a null option passed over here throws at that
        // point.
        Vector2f constraints(0.0f, 0.0f);
        if (options != nullptr)
            for (int32_t i = 0; i < options->Length(); ++i)
            {
                GUILayoutOption* option = options->Elements()[i];
                if (option == nullptr)
                    continue;
                if (option->type == GUILayoutOption::maxWidth)
                    constraints.x = cv::UnboxAs<float>(option->value);
                else if (option->type == GUILayoutOption::maxHeight)
                    constraints.y = cv::UnboxAs<float>(option->value);
            }
        const Vector2f size = style->CalcSizeWithConstraints(content, constraints);
        // The measured size is both minimum and maximum, so the control neither shrinks nor grows
        // unless its style or an option allows it.
        OpenTopLevel()->Add(GUILayoutEntry::Create(size.x, size.x, size.y, size.y, style, options));
        return DummyRect();
    }
    if (type == kUsedEvent)
        return DummyRect();
    return OpenTopLevel()->GetNext()->rect;
}

Rectf GUILayoutUtility::DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                                  GUILayoutOptions* options)
{
    const int32_t type = EventType();
    if (type == kLayoutEvent)
    {
        // A null style is allowed in this form, as the size is given and nothing has to be
        // measured; the none style stands in because the entry's constructor with options refuses
        // null.
        OpenTopLevel()->Add(GUILayoutEntry::Create(minWidth, maxWidth, minHeight, maxHeight,
                                                   style != nullptr ? style : NoneStyle(), options));
        return DummyRect();
    }
    if (type == kUsedEvent)
        return DummyRect();
    return OpenTopLevel()->GetNext()->rect;
}

// One style object is shared by the spaces, because its identity is what marks an entry as a
// space. Stretching is switched off again at each request, so a change made to the shared object
// does not last.
GUIStyle* GUILayoutUtility::get_spaceStyle()
{
    if (s_SpaceStyle == nullptr)
        s_SpaceStyle = GUIStyle::Create();
    s_SpaceStyle->set_stretchWidth(false);
    return s_SpaceStyle;
}

// A space runs in the direction of the open group, so it needs one. It is recorded and replayed
// like a control and takes a place in the cursor order, so it too must be called in each event.
void GUILayoutUtility::Space(float pixels, bool flexible)
{
    GUIUtility::RequireGUIPass();
    GUIStyle* space = get_spaceStyle();
    const bool vertical = OpenTopLevel()->isVertical;
    if (flexible)
    {
        GUILayoutOption* option = vertical ? GUILayout::ExpandHeight(true) : GUILayout::ExpandWidth(true);
        // The expand option carries a weight of 1; putting a far larger one in its place lets the
        // space push stretching controls aside.
        option->value = cv::BoxValue<int32_t>(kFlexibleWeight);
        GetRect(0.0f, 0.0f, space, GUILayout::Options({option}));
        return;
    }
    if (vertical)
        GetRect(0.0f, pixels, space, GUILayout::Options({GUILayout::Height(pixels)}));
    else
        GetRect(pixels, 0.0f, space, GUILayout::Options({GUILayout::Width(pixels)}));
}

// --- Layout controls -----------------------------------------------------------------------------

GUILayoutOptions* GUILayout::Options(std::initializer_list<GUILayoutOption*> options)
{
    // Keeps the order of the list, which matters because ApplyOptions lets later options override
    // earlier ones.
    GUILayoutOptions* array = GUILayoutOptions::New(static_cast<int32_t>(options.size()));
    int32_t i = 0;
    for (GUILayoutOption* option : options)
        array->Elements()[i++] = option;
    return array;
}

// The size options are boxed as float and the expand options as int32, because ApplyOptions
// unboxes them that way. A new option must keep its boxed kind and its case there in step.
GUILayoutOption* GUILayout::Width(float width)
{
    return GUILayoutOption::Create(GUILayoutOption::fixedWidth, cv::BoxValue<float>(width));
}
GUILayoutOption* GUILayout::Height(float height)
{
    return GUILayoutOption::Create(GUILayoutOption::fixedHeight, cv::BoxValue<float>(height));
}
GUILayoutOption* GUILayout::MinWidth(float width)
{
    return GUILayoutOption::Create(GUILayoutOption::minWidth, cv::BoxValue<float>(width));
}
GUILayoutOption* GUILayout::MaxWidth(float width)
{
    return GUILayoutOption::Create(GUILayoutOption::maxWidth, cv::BoxValue<float>(width));
}
GUILayoutOption* GUILayout::MinHeight(float height)
{
    return GUILayoutOption::Create(GUILayoutOption::minHeight, cv::BoxValue<float>(height));
}
// Passing false is not the same as leaving the option out: it sets the weight to 0 and so
// overrides a style that stretches.
GUILayoutOption* GUILayout::ExpandWidth(bool expand)
{
    return GUILayoutOption::Create(GUILayoutOption::stretchWidth, cv::BoxValue<int32_t>(expand ? 1 : 0));
}
GUILayoutOption* GUILayout::ExpandHeight(bool expand)
{
    return GUILayoutOption::Create(GUILayoutOption::stretchHeight, cv::BoxValue<int32_t>(expand ? 1 : 0));
}

void GUILayout::Label(cv::Str text, GUIStyle* style, GUILayoutOptions* options)
{
    DoLabel(GUIContent::Temp(text), SkinSlot(style, &GUISkin::get_label), options);
}

void GUILayout::Label(GUIContent* content, GUILayoutOptions* options)
{
    DoLabel(content, SkinSlot(nullptr, &GUISkin::get_label), options);
}

void GUILayout::DoLabel(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    // The rectangle is requested in each event, also when nothing will be drawn, because each
    // control has to take its own entry from the record. The other controls follow the same
    // pattern.
    GUI::DoLabel(GUILayoutUtility::GetRect(content, style, options), content, GUI::StyleOf(style));
}

void GUILayout::Box(cv::Str text, GUIStyle* style, GUILayoutOptions* options)
{
    DoBox(GUIContent::Temp(text), SkinSlot(style, &GUISkin::get_box), options);
}

void GUILayout::Box(Texture* image, GUILayoutOptions* options)
{
    GUIContent* content = cv::New<GUIContent>();
    content->m_Image = image;
    DoBox(content, SkinSlot(nullptr, &GUISkin::get_box), options);
}

void GUILayout::DoBox(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    GUI::Box(GUILayoutUtility::GetRect(content, style, options), content, style);
}

bool GUILayout::Button(cv::Str text, GUIStyle* style, GUILayoutOptions* options)
{
    return DoButton(GUIContent::Temp(text), SkinSlot(style, &GUISkin::get_button), options);
}

bool GUILayout::DoButton(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    return GUI::DoButton(GUILayoutUtility::GetRect(content, style, options), content, GUI::StyleOf(style));
}

bool GUILayout::RepeatButton(cv::Str text, GUIStyle* style, GUILayoutOptions* options)
{
    // The style is settled once and used for both measuring and drawing, so the rectangle fits
    // what is drawn in it.
    GUIStyle* used = SkinSlot(style, &GUISkin::get_button);
    GUIContent* content = GUIContent::Temp(text);
    return GUI::RepeatButton(GUILayoutUtility::GetRect(content, used, options), content, used);
}

bool GUILayout::Toggle(bool value, cv::Str text, GUIStyle* style, GUILayoutOptions* options)
{
    GUIStyle* used = SkinSlot(style, &GUISkin::get_toggle);
    GUIContent* content = GUIContent::Temp(text);
    return GUI::DoToggle(GUILayoutUtility::GetRect(content, used, options), value, content, GUI::StyleOf(used));
}

cv::Str GUILayout::TextField(cv::Str text, int32_t maxLength, GUIStyle* style, GUILayoutOptions* options)
{
    return DoTextField(text, maxLength, false, SkinSlot(style, &GUISkin::get_textField), options);
}

cv::Str GUILayout::TextArea(cv::Str text, GUIStyle* style, GUILayoutOptions* options)
{
    return DoTextField(text, -1, true, SkinSlot(style, &GUISkin::get_textArea), options);
}

cv::Str GUILayout::PasswordField(cv::Str password, char16_t maskChar, int32_t maxLength, GUIStyle* style,
                                 GUILayoutOptions* options)
{
    GUIStyle* used = SkinSlot(style, &GUISkin::get_textField);
    if (used == nullptr)
        used = GUITextFieldStyle(false);
    const int32_t length = password.IsNull() ? 0 : password.Length();
    // The field is measured with mask characters, so its size follows what is shown and not the
    // password: six characters masked with '*' measure as "******". The real password goes only to
    // the control. A null password counts as length 0.
    std::u16string masked(static_cast<size_t>(length), maskChar);
    GUIContent* content = GUIContent::Temp(cv::Str(cv::NewString(masked.data(), length)));
    const Rectf position = GUILayoutUtility::GetRect(content, used, options);
    return GUI::PasswordField(position, password, maskChar, maxLength, used);
}

// Finds the control's id before the rectangle, since the id tells whether the field has the
// keyboard focus and that decides which text is measured. The result is the content's text after
// the control has handled the event.
cv::Str GUILayout::DoTextField(cv::Str text, int32_t maxLength, bool multiline, GUIStyle* style,
                               GUILayoutOptions* options)
{
    GUIUtility::RequireGUIPass();
    if (style == nullptr)
        style = GUITextFieldStyle(multiline);
    const int32_t id = GUIUtility::GetControlID(kTextFieldHint, kFocusKeyboard);
    GUIContent* content = GUIContent::Temp(text);
    const bool focused = GUIUtility::get_keyboardControl() == id;
    if (focused)
    {
        const cv::Str composition = Input::get_compositionString();
        // While an input method is composing, its unfinished text is measured along with the
        // field's, so the field has room for it: "ab" with "c" in composition measures as "abc".
        if (!composition.IsNull() && composition.Length() > 0)
            content->m_Text = text + composition;
    }
    const Rectf position = GUILayoutUtility::GetRect(content, style, options);
    // The composition was for measuring only. Without this step it would enter the control as real
    // text and be returned to the script.
    if (focused)
        content->m_Text = text;
    GUI::TextFieldControl(position, id, content, multiline, maxLength, style);
    return content->m_Text;
}

int32_t GUILayout::Toolbar(int32_t selected, cv::Array<System::String*>* texts, GUIStyle* style,
                           GUILayoutOptions* options)
{
    const int32_t count = texts != nullptr ? texts->Length() : 0;
    // Each caption gets a content object of its own, since all of them have to exist side by side
    // while the toolbar is measured and drawn. A null array gives a toolbar without segments.
    cv::Array<GUIContent*>* contents = cv::Array<GUIContent*>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        GUIContent* content = cv::New<GUIContent>();
        content->m_Text = cv::Str(texts->Elements()[i]);
        contents->Elements()[i] = content;
    }
    return DoToolbar(selected, contents, SkinSlot(style, &GUISkin::get_button), options);
}

// Makes all segments as wide as the widest and adds the margins between them, then asks for one
// rectangle for the whole bar. Three segments of at most 40 with margins of 4 need 120 + 4 * 4 =
// 136, since margins that meet overlap.
int32_t GUILayout::DoToolbar(int32_t selected, cv::Array<GUIContent*>* contents, GUIStyle* style,
                             GUILayoutOptions* options)
{
    GUIUtility::RequireGUIPass();
    if (contents == nullptr)
        cv::ThrowNullReference();
    const int32_t count = contents->Length();
    GUIStyle* given = style;
    GUI::SegmentStyles segments;
    if (count >= 2)
        segments = GUI::FindSegmentStyles(given);
    // With fewer than two segments, or without matching segment styles, the given style serves for
    // all positions.
    if (segments.first == nullptr || count < 2)
        segments.first = segments.middle = segments.last = given;
    GUIStyle* currentStyle = segments.first;
    GUIStyle* nextStyle = segments.middle;
    float totalMargin = MarginEdge(currentStyle, 0);
    float largestWidth = 0.0f, largestHeight = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        // Moves the pair of styles along near the end. With three segments, the first is measured
        // with first and middle, the second with middle and last, the third with last alone.
        if (i == count - 2)
        {
            currentStyle = nextStyle;
            nextStyle = segments.last;
        }
        if (i == count - 1)
            currentStyle = segments.last;
        const Vector2f size = currentStyle != nullptr ? currentStyle->CalcSize(contents->Elements()[i]) : Vector2f(0, 0);
        largestWidth = std::max(largestWidth, size.x);
        largestHeight = std::max(largestHeight, size.y);
        // Between two segments the larger of the facing margins counts; after the last one only
        // its right margin is left to add.
        if (i == count - 1)
            totalMargin += MarginEdge(currentStyle, 1);
        else
            totalMargin += std::max(MarginEdge(currentStyle, 1), MarginEdge(nextStyle, 0));
    }
    const Rectf position = GUILayoutUtility::GetRect(largestWidth * static_cast<float>(count) + totalMargin,
                                                     largestHeight, given, options);
    return GUI::Toolbar(position, selected, contents, given);
}

float GUILayout::HorizontalSlider(float value, float leftValue, float rightValue, GUILayoutOptions* options)
{
    GUIStyle* slider = SkinSlot(nullptr, &GUISkin::get_horizontalSlider);
    GUIStyle* thumb = SkinSlot(nullptr, &GUISkin::get_horizontalSliderThumb);
    // The track's style and the options settle the size. The thumb and the value have no part in
    // it, so the slider does not move or resize while it is dragged.
    const Rectf position = GUILayoutUtility::GetRect(GUIContent::Temp(cv::Str()), slider, options);
    return GUI::Slider(position, value, 0.0f, leftValue, rightValue, slider, thumb, true, 0);
}

float GUILayout::VerticalSlider(float value, float topValue, float bottomValue, GUILayoutOptions* options)
{
    GUIStyle* slider = SkinSlot(nullptr, &GUISkin::get_verticalSlider);
    GUIStyle* thumb = SkinSlot(nullptr, &GUISkin::get_verticalSliderThumb);
    const Rectf position = GUILayoutUtility::GetRect(GUIContent::Temp(cv::Str()), slider, options);
    return GUI::Slider(position, value, 0.0f, topValue, bottomValue, slider, thumb, false, 0);
}

namespace
{
// Begins a horizontal or vertical group. The direction is set right after the group is opened,
// because spaces added to it look at isVertical to choose their own direction.
void BeginRun(GUIContent* content, GUIStyle* style, GUILayoutOptions* options, bool vertical)
{
    GUIStyle* none = NoneStyle();
    GUILayoutGroup* group =
        GUILayoutUtility::BeginLayoutGroup(style != nullptr ? style : none, options, GUILayoutGroup::StaticClass());
    group->isVertical = vertical;
    // A run with neither style nor content is pure layout and draws no background box. Otherwise
    // the box takes the group's rectangle, which is settled only after the layout event.
    const bool plain = (style == nullptr || style == none) && content == nullptr;
    if (!plain)
        GUI::Box(group->rect, content != nullptr ? content : GUIContent::Temp(cv::Str()), style != nullptr ? style : none);
}
}  // namespace

void GUILayout::BeginHorizontal(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    BeginRun(content, style, options, false);
}

void GUILayout::BeginVertical(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
{
    BeginRun(content, style, options, true);
}

Vector2f GUILayout::BeginScrollView(const Vector2f& scrollPosition, GUILayoutOptions* options)
{
    GUIUtility::RequireGUIPass();
    return BeginScrollView(scrollPosition, false, false, SkinSlot(nullptr, &GUISkin::get_horizontalScrollbar),
                           SkinSlot(nullptr, &GUISkin::get_verticalScrollbar), SkinSlot(nullptr, &GUISkin::get_scrollView),
                           options);
}

Vector2f GUILayout::BeginScrollView(const Vector2f& scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                    GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar, GUIStyle* background,
                                    GUILayoutOptions* options)
{
    GUIUtility::RequireGUIPass();
    // The options are not given here but applied further down. The stretch weights set there would
    // otherwise overwrite the zero that an option such as Width(200) puts in.
    GUILayoutGroup* group = GUILayoutUtility::BeginLayoutGroup(background != nullptr ? background : NoneStyle(), nullptr,
                                                               GUIScrollGroup::StaticClass());
    // In a replay the recorded group may be an ordinary one, if the script called something else
    // at this point in the layout event; the cast below needs a scroll group.
    if (group->GetClass() != GUIScrollGroup::StaticClass())
        cv::ThrowInvalidCast(group->GetClass(), GUIScrollGroup::StaticClass());
    GUIScrollGroup* scroll = static_cast<GUIScrollGroup*>(group);
    if (EventType() == kLayoutEvent)
    {
        // The content counts from zero, as it is drawn in the scroll view's own space, and it runs
        // downwards like a vertical group.
        scroll->resetCoords = true;
        scroll->isVertical = true;
        scroll->stretchWidth = 1;
        scroll->stretchHeight = 1;
        scroll->horizontalScrollbar = horizontalScrollbar;
        scroll->verticalScrollbar = verticalScrollbar;
        scroll->needsHorizontalScrollbar = alwaysShowHorizontal;
        scroll->needsVerticalScrollbar = alwaysShowVertical;
        scroll->ApplyOptions(options);
    }
    // Passes on the view's rectangle and the size of the content, both as the last layout left
    // them.
    return GUI::BeginScrollView(scroll->rect, scrollPosition, Rectf(0.0f, 0.0f, scroll->clientWidth, scroll->clientHeight),
                                alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar,
                                background);
}

void GUILayout::EndScrollView(bool handleScrollWheel)
{
    // Closes the layout group first, then the scroll view that BeginScrollView opened last; both
    // must be ended in each event in which they were begun.
    GUILayoutUtility::EndLayoutGroup();
    GUI::EndScrollView(handleScrollWheel);
}

// Opens a group at a fixed place on the screen, independent of the layout around it. It pushes a
// clip as well as a group, so it needs EndArea in each event.
void GUILayout::BeginArea(const Rectf& screenRect, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireGUIPass();
    GUIStyle* none = NoneStyle();
    GUIStyle* used = style != nullptr ? style : none;
    GUILayoutGroup* group = GUILayoutUtility::BeginLayoutArea(used, GUILayoutGroup::StaticClass());
    if (EventType() == kLayoutEvent)
    {
        group->resetCoords = true;
        // Equal limits pin the area to the requested size, which LayoutSingleGroup reads before
        // measuring the content. The position goes into rect, from where that method takes x and
        // y.
        group->minWidth = group->maxWidth = screenRect.width;
        group->minHeight = group->maxHeight = screenRect.height;
        group->rect = Rectf(screenRect.x, screenRect.y, group->rect.width, group->rect.height);
    }
    // The box is drawn before the clip is pushed, because group->rect is in the outer coordinates,
    // while inside the clip the area starts at zero.
    if (used != none || content != nullptr)
        GUI::Box(group->rect, content != nullptr ? content : GUIContent::Temp(cv::Str()), used);
    GUIClip::Push(group->rect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
}

void GUILayout::EndArea()
{
    GUIUtility::RequireGUIPass();
    GUILayoutUtility::EndLayoutGroup();
    GUIClip::Pop();
}
// Runs inside the window. In the layout event the options go to the root before the script's
// function adds controls; ApplyOptions then also sets the flags by which LayoutSingleGroup keeps
// to these limits. In other events the recorded root already has them.
void GUILayoutWindowFunction::DoWindow(int32_t id)
{
    Event* current = Event::get_current();
    if (options != nullptr && current != nullptr && current->get_rawType() == 8)
        if (GUILayoutGroup* top = GUILayoutUtility::get_current()->topLevel)
            top->ApplyOptions(options);
    if (function != nullptr)
        function->Invoke(id);
}

Rectf GUILayout::Window(int32_t id, const Rectf& screenRect, GUI::WindowFunction* function, cv::Str text,
                        GUIStyle* style, GUILayoutOptions* options)
{
    GUIUtility::RequireGUIPass();
    if (style == nullptr && GUI::get_skin() != nullptr)
        style = GUI::get_skin()->get_window();
    // The window function runs by way of a delegate, so the script's function and the options
    // travel in an object bound to it, new for each call.
    GUILayoutWindowFunction* laidOut = cv::New<GUILayoutWindowFunction>();
    laidOut->function = function;
    laidOut->options = options;
    return GUI::Internal_DoWindow(id, screenRect, cv::Bind<&GUILayoutWindowFunction::DoWindow>(laidOut),
                                  GUIContent::Temp(text), style, false);
}

// Makes all cells as large as the largest content needs, and asks for one rectangle that holds the
// whole grid.
int32_t GUILayout::SelectionGrid(int32_t selected, cv::Array<GUIContent*>* contents, int32_t xCount, GUIStyle* style,
                                 GUILayoutOptions* options)
{
    GUIUtility::RequireGUIPass();
    if (contents == nullptr)
        cv::ThrowNullReference();
    if (style == nullptr && GUI::get_skin() != nullptr)
        style = GUI::get_skin()->get_button();
    const int32_t count = contents->Length();
    float width = 0.0f, height = 0.0f;
    // Without items or columns the size stays zero, which also keeps xCount = 0 out of the
    // division below.
    if (count > 0 && xCount > 0)
    {
        float cellWidth = 0.0f, cellHeight = 0.0f;
        for (int32_t i = 0; i < count; ++i)
        {
            const Vector2f size = style != nullptr ? style->CalcSize(contents->Elements()[i]) : Vector2f(0, 0);
            cellWidth = std::max(cellWidth, size.x);
            cellHeight = std::max(cellHeight, size.y);
        }
        // No more columns than items: 2 items with xCount 5 take the width of 2. Rows are rounded
        // up, so 7 items in 3 columns give (7 + 2) / 3 = 3.
        const int32_t columns = std::min(xCount, count);
        const int32_t rows = (count + xCount - 1) / xCount;
        GUI::SegmentStyles segments;
        segments.first = segments.middle = segments.last = style;
        width = cellWidth * static_cast<float>(columns) +
                static_cast<float>(GUI::SegmentSpacingTotal(columns, style, segments));
        // Rows are set apart by the larger of the top and bottom margins, and only between them: 3
        // rows of 20 with margins of 4 need 60 + 2 * 4 = 68.
        height = cellHeight * static_cast<float>(rows) +
                 std::max(MarginEdge(style, 2), MarginEdge(style, 3)) * static_cast<float>(rows - 1);
    }
    const Rectf position = GUILayoutUtility::GetRect(width, height, style, options);
    return GUI::SelectionGrid(position, selected, contents, xCount, style);
}
}  // namespace VexraEngine
