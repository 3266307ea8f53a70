#pragma once
// One row of the notice list screen: a title (child 0's label), a second line (child 1's) and a
// body (child 2's label, its object active while the row is open; the widget of its first child
// counts in the row's height while open), with the unread badge (the child "NewBadge").
//
//     row->Init(index);
//     row->SetTexts(title, body, subtitle, key);
//     height += row->Place(true, height);
//
// Opening a row of a key other than -1 marks its notice read (NoticeReadMarks: one preference text
// for every notice), so its badge stays hidden at every later RefreshBadge, also in a later run; the
// badge shows while the notice is unread. OpenedPreferenceKey ("notice_opened_" and the notice key,
// escaped) is the earlier one-key-a-notice mark, still read once and moved into the text. Place
// stacks the rows down from TopY, at once or sliding a fifth of the way a frame.
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIWidget.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class NoticeListRow final : public VexraEngine::MonoBehaviour
{
public:
    static inline float RowHeight = 55.0f;
    static inline float TopY = 185.0f;
    static constexpr const char16_t kBadgeChild[] = u"NewBadge";
    static constexpr const char16_t kBodyFormat[] = u"{0}\n";
    static constexpr const char16_t kOpenedKeyPrefix[] = u"notice_opened_";

    int32_t Index = 0;
    int32_t Key = -1;
    VexraEngine::Transform* Root = nullptr;
    NGUI::UILabel* TitleLabel = nullptr;
    NGUI::UILabel* BodyLabel = nullptr;
    NGUI::UILabel* SubLabel = nullptr;
    NGUI::UIWidget* BodyWidget = nullptr;
    VexraEngine::GameObject* NewBadge = nullptr;
    VexraEngine::GameObject* BodyObject = nullptr;
    VexraEngine::Coroutine* MoveHandle = nullptr;

    // False (and the row left as it was) when a child the row needs is missing.
    bool Init(int32_t index);
    void SetTexts(cv::Str title, cv::Str body, cv::Str subtitle, int32_t key);
    void SetOpen(bool open);
    void Toggle() { SetOpen(!IsOpen()); }
    bool IsOpen() const;
    void RefreshBadge();
    // The height the row takes, from y down.
    float Place(bool animate, float y);

    // The preference under which a notice key's opening is kept. Units outside letters, digits,
    // '_', '-' and '.' (the preference store's key rules; '%' included) are written as '%' and
    // four hexadecimal digits, so two keys never share a preference and none is cut.
    static cv::Str OpenedPreferenceKey(cv::Str noticeKey);
    static cv::Str OpenedPreferenceKey(int32_t key);

    CV_CLASS(NoticeListRow, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(Index, Key, Root, TitleLabel, BodyLabel, SubLabel, BodyWidget, NewBadge, BodyObject,
                              MoveHandle),
             CV_METHODS(Init, SetTexts, SetOpen, Toggle, IsOpen, RefreshBadge, Place));

private:
    static cv::Coroutine Slide(NoticeListRow* row, Vector3f target);
};
}  // namespace Game
