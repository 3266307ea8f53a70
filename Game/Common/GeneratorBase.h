#pragma once
// The base of the generator objects through which coroutine methods hand out their enumerators: a
// concrete generator derives from it, keeps what its method captured in its own fields and makes
// a fresh enumerator over them in every call of its typed GetTypedEnumerator (a coroutine body,
// not started); the untyped GetEnumerator, the enumerable interface's, returns that enumerator
// unchanged. T is the type of the elements the enumerator yields (boxed as the enumerator's
// current value).
//
//     class Countdown final : public Game::GeneratorBase<int32_t>
//     {
//     public:
//         int32_t from = 0;
//         cv::Coroutine GetTypedEnumerator() override { for (int32_t i = from; i > 0; --i) co_yield i; }
//         CV_CLASS(Countdown, Game::GeneratorBase<int32_t>, CV_NONSERIALIZED(from));
//     };
//
// A concrete generator's class registers after its base's constructed class.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
template <class T>
class GeneratorBase : public System::Object, public System::Collections::IEnumerable
{
public:
    // A new enumerator of the generator's elements on every call.
    virtual cv::Coroutine GetTypedEnumerator() = 0;
    System::Collections::IEnumerator* GetEnumerator() override { return GetTypedEnumerator().AsEnumerator(); }
    System::Object* CvObject() noexcept override { return this; }

    CV_CLASS_NAMED(GeneratorBase, "GeneratorBase`1", System::Object,
                   cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract),
                   CV_INTERFACES(System::Collections::IEnumerable), CV_METHODS(GetEnumerator));
};
}  // namespace Game
