#pragma once
// Pairs a list of data items with scene views and walks the player through them: a scene object
// registers itself as the view factory, the game builds one hidden view per item (Build) or adds
// one marked view (Add), shows them (ShowAt, ShowFirstFlagged), plays a shown item's view
// (Activate: its animation and the factory's playback, counted in the play's progress) and learns
// when all of them are finished (Finish after each playback, AllFinished). An entry goes hidden
// (0) -> shown (1) -> finished (2). Main thread only.
//
//     UserViewBinder* binder = UserViewBinder::get_Instance();
//     binder->SetViewFactory(factory);
//     binder->Build(items);
//     binder->ShowAt(0);
//     binder->Activate(items->get_Item(0));   // the factory plays it and calls back when done
#include "Game/Common/GameNamespace.h"

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
// The scene object that makes and plays the views of the items.
class IUserViewFactory : public System::Interface
{
public:
    virtual VexraEngine::Component* MakeView(int64_t item) = 0;
    virtual void PrepareView(int64_t item) = 0;
    // Plays the item and calls onDone when its playback is over.
    virtual void PlayView(int64_t item, cv::Delegate<void()>* onDone) = 0;
    CV_INTERFACE(IUserViewFactory);
};

class UserViewEntry final : public System::Object
{
public:
    static constexpr int32_t kHidden = 0, kShown = 1, kFinished = 2;

    // The item's key: two 32-bit halves in one 64-bit value.
    int64_t item = 0;
    cv::Ref<VexraEngine::Component> view;
    int32_t state = kHidden;
    // Entries added one by one (Add) carry the flag.
    bool flag = false;

    // The view's scene object is active exactly when the state is not hidden.
    static UserViewEntry* Make(int64_t item, VexraEngine::Component* view, int32_t state, bool flag);
    CV_CLASS(UserViewEntry, System::Object, CV_NONSERIALIZED(item, view, state, flag));
};

class UserViewBinder final : public Singleton<UserViewBinder>
{
public:
    cv::List<UserViewEntry*>* entries = nullptr;
    IUserViewFactory* factory = nullptr;
    int32_t current = 0;
    // An Activate's playback is running (until Finish).
    bool playing = false;

    UserViewBinder();
    void SetViewFactory(IUserViewFactory* viewFactory) { factory = viewFactory; }
    // One hidden entry per item, in list order (nothing without a factory).
    void Build(cv::List<int64_t>* items);
    // One hidden, flagged entry.
    void Add(int64_t item);
    int32_t Count() const { return entries->get_Count(); }
    // Shows the entry at the index; one at or past the end shows the last; nothing for an empty
    // list or a negative index.
    void ShowAt(int32_t index);
    void ShowFirstFlagged();
    // The view of the first shown entry, else of the last entry; null for an empty list.
    VexraEngine::Component* GetCurrentView();
    // The view of the first flagged entry, else of the last entry; null for an empty list.
    VexraEngine::Component* GetFlaggedView();
    // Plays the first shown entry of the item: false without a factory, without such an entry or
    // when either half of the item is 0.
    bool Activate(int64_t key);
    // The played entry is finished: its view's second child is hidden. The factory's completion
    // of the playback calls it; a second call (nothing plays) gives null and changes nothing.
    UserViewEntry* Finish();
    bool AllFinished() const;
    void Clear();

    CV_CLASS(UserViewBinder, Singleton<UserViewBinder>, CV_NONSERIALIZED(entries, factory, current, playing),
             CV_METHODS(Finish));

private:
    // The factory's completion of a playback.
    void OnPlayed() { Finish(); }
    void Show(UserViewEntry* entry);
};
}  // namespace Game
