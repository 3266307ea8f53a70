/*
 * Runs one row of a notice list: it finds its labels and badge among the transform's children,
 * fills and opens the texts and moves the row to its place. Init has to succeed first, since the
 * other methods work on the parts it stores, and SetTexts supplies the Key that ties the row to
 * its read mark. Opening the row records that mark, and RefreshBadge looks it up. Place and the
 * Slide coroutine share MoveHandle, which holds the slide in progress.
 */
#include "Game/Battle/NoticeListRow.h"

#include "Game/Battle/NoticeReadMarks.h"

#include <cmath>
#include <string>

#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// The pointer is tested first because CvEqualsNull is called through it.
bool IsLiveRowPart(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

NGUI::UILabel* LabelOfChild(VexraEngine::Transform* root, int32_t index)
{
    if (index >= root->get_childCount())
        return nullptr;
    NGUI::UILabel* label = root->GetChild(index)->GetComponent<NGUI::UILabel>();
    return IsLiveRowPart(label) ? label : nullptr;
}

bool IsPreferenceKeyUnit(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
           unit == u'_' || unit == u'-' || unit == u'.';
}

float DistanceBetween(const Vector3f& a, const Vector3f& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}  // namespace

bool NoticeListRow::Init(int32_t index)
{
    VexraEngine::Transform* root = get_transform();
    NGUI::UILabel* title = LabelOfChild(root, 0);
    NGUI::UILabel* sub = LabelOfChild(root, 1);
    NGUI::UILabel* body = LabelOfChild(root, 2);
    VexraEngine::Transform* badge = root->Find(CV_LIT(kBadgeChild));
    // Every lookup comes before the first field is written, so a failed Init leaves the row's
    // earlier parts in place.
    if (title == nullptr || sub == nullptr || body == nullptr || !IsLiveRowPart(badge))
        return false;
    VexraEngine::Transform* bodyTransform = body->get_transform();
    // A body without a child or widget is accepted; Place then adds no body height for it.
    NGUI::UIWidget* bodyWidget =
        bodyTransform->get_childCount() > 0 ? bodyTransform->GetChild(0)->GetComponent<NGUI::UIWidget>() : nullptr;
    Root = root;
    TitleLabel = title;
    SubLabel = sub;
    BodyLabel = body;
    BodyWidget = IsLiveRowPart(bodyWidget) ? bodyWidget : nullptr;
    NewBadge = badge->get_gameObject();
    BodyObject = body->get_gameObject();
    Index = index;
    return true;
}

void NoticeListRow::SetTexts(cv::Str title, cv::Str body, cv::Str subtitle, int32_t key)
{
    if (TitleLabel == nullptr || BodyLabel == nullptr || SubLabel == nullptr)
        return;
    Key = key;
    TitleLabel->set_text(title);
    // The body is an argument of the row's own format, never a format itself.
    BodyLabel->set_text(cv::Format(CV_LIT(kBodyFormat), body));
    SubLabel->set_text(subtitle);
}

bool NoticeListRow::IsOpen() const { return IsLiveRowPart(BodyObject) && BodyObject->get_activeSelf(); }

void NoticeListRow::SetOpen(bool open)
{
    if (!IsLiveRowPart(BodyObject))
        return;
    BodyObject->SetActive(open);
    if (TitleLabel != nullptr)
        TitleLabel->set_color(open ? ColorRGBAf(1.0f, 206.0f / 255.0f, 0.0f, 1.0f) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // Closing a row marks nothing. The badge is left as it is here and changes at the next
    // RefreshBadge.
    if (Key != -1 && open)
        NoticeReadMarks::MarkRead(Key);
}

void NoticeListRow::RefreshBadge()
{
    if (Key == -1 || !IsLiveRowPart(NewBadge))
        return;
    NewBadge->SetActive(!NoticeReadMarks::IsRead(Key));
}

float NoticeListRow::Place(bool animate, float y)
{
    // A slide still running is stopped first; otherwise two coroutines would pull the row towards
    // different targets.
    if (MoveHandle != nullptr)
        StopCoroutine(MoveHandle);
    MoveHandle = nullptr;
    // y counts downwards from TopY: with TopY 185, y = 110 gives a local height of 75.
    const Vector3f target(0.0f, TopY - y, 0.0f);
    if (animate)
        MoveHandle = StartCoroutine(Slide(this, target));
    else
        get_transform()->set_localPosition(target);
    // The result includes y itself: with RowHeight 55, a closed row at y = 110 returns 165, and an
    // open one with a body widget 40 high returns 205.
    float height = RowHeight + y;
    if (IsOpen() && BodyWidget != nullptr)
        height += static_cast<float>(BodyWidget->get_height());
    return height;
}

cv::Coroutine NoticeListRow::Slide(NoticeListRow* row, Vector3f target)
{
    for (;;)
    {
        // The row can be destroyed between two frames, so it is tested again before its transform
        // is read.
        if (!IsLiveRowPart(row))
            co_return;
        VexraEngine::Transform* transform = row->get_transform();
        const Vector3f at = transform->get_localPosition();
        // Moving a fifth of the rest each step only approaches the target, so the last 0.1 is
        // closed by a jump. A distance of 55 becomes 44, then 35.2, and is within 0.1 after 29
        // steps.
        if (DistanceBetween(at, target) <= 0.1f)
        {
            transform->set_localPosition(target);
            row->MoveHandle = nullptr;
            co_return;
        }
        transform->set_localPosition(Vector3f(at.x + (target.x - at.x) * 0.2f, at.y + (target.y - at.y) * 0.2f,
                                              at.z + (target.z - at.z) * 0.2f));
        co_yield nullptr;
    }
}

cv::Str NoticeListRow::OpenedPreferenceKey(cv::Str noticeKey)
{
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string key(kOpenedKeyPrefix);
    // A null notice key gives the bare prefix.
    const int32_t length = noticeKey.IsNull() ? 0 : noticeKey.Length();
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = noticeKey[i];
        if (IsPreferenceKeyUnit(unit))
        {
            key.push_back(unit);
            continue;
        }
        // The shifts 12, 8, 4 and 0 take the four digits from the highest down: a space (0x0020)
        // becomes "%0020", so "a b" ends as "a%0020b".
        key.push_back(u'%');
        for (int shift = 12; shift >= 0; shift -= 4)
            key.push_back(kHex[(unit >> shift) & 0xF]);
    }
    return cv::NewString(key.data(), static_cast<int32_t>(key.size()));
}

cv::Str NoticeListRow::OpenedPreferenceKey(int32_t key) { return OpenedPreferenceKey(cv::DecimalText(key)); }
}  // namespace Game
