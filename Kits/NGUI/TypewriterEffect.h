#pragma once
// The kit's typewriter: a behaviour beside a kit label that shows the label's text a character at
// a time, `charsPerSecond` on the game's scaled clock (it stands still at time scale 0), then
// switches itself off and runs `onFinished` with `current` set. The text it types is the label's
// at the first frame, or at `ResetToBeginning`, which restarts the typing from nothing with the
// label's present text (the label is emptied at once, so the whole text never shows for a frame).
// A label with markup on (`supportEncoding`) gets each markup symbol whole with the character
// after it, and a surrogate pair is never split, so a shown prefix is always a well-formed text.
// `Finish` shows the whole text at once. Main thread only.
//
//     label->set_text(intro);
//     label->GetComponent<NGUI::TypewriterEffect>()->ResetToBeginning();
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/EventDelegate.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace NGUI
{
class UILabel;

class TypewriterEffect final : public VexraEngine::MonoBehaviour
{
public:
    // The typewriter whose finished list runs (null outside one).
    static TypewriterEffect* current;

    int32_t charsPerSecond = 20;
    cv::List<EventDelegate*>* onFinished = nullptr;
    // The text being typed, the units of it shown, the typing time so far and whether the next
    // frame takes the label's text afresh.
    cv::Str mFullText;
    int32_t mOffset = 0;
    float mElapsed = 0.0f;
    bool mReset = true;
    bool mActive = false;

    TypewriterEffect();

    // Whether it is still typing.
    bool get_isActive() const { return mActive; }
    // Restarts the typing with the label's present text, shown from nothing; switches it on.
    void ResetToBeginning();
    // Shows the whole text now and finishes.
    void Finish();
    void Update();
    // The end (in UTF-16 units) of the first `visible` characters of the text: markup symbols
    // (when `markup`) count as none and go with the character after them, a pair as one.
    static int32_t PrefixEnd(cv::Str text, int32_t visible, bool markup);

    CV_CLASS(TypewriterEffect, VexraEngine::MonoBehaviour, CV_SERIALIZED(charsPerSecond),
             CV_NONSERIALIZED(onFinished, mFullText, mOffset, mElapsed, mReset, mActive),
             CV_METHODS(ResetToBeginning, Finish, Update, get_isActive));

private:
    UILabel* Label();
    void TakeText();
    void Show(int32_t end);
    void Done();
};
}  // namespace NGUI
