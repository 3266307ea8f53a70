#pragma once
// Small utilities of the server layer:
// - DisposableBase: a base of objects with an explicit end of use. Dispose marks the object
//   disposed for good (an atomic exchange, so another thread's ThrowIfDisposed sees it);
//   ThrowIfDisposed raises once it is. OnRelease is a hook for derived classes.
// - NetConstants: a fixed text and an integer that starts at 1.
#include "Game/Common/GameNamespace.h"
#include <atomic>
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class DisposableBase : public System::Object, public System::IDisposable
{
public:
    static constexpr int32_t kUsable = 0, kDisposed = 1;
    int32_t state = kUsable;

    System::Object* CvObject() noexcept override { return this; }
    void Dispose() override { Dispose(true); }
    // A managed class here registers no finaliser unless it declares one, so disposing needs
    // nothing else of the runtime.
    virtual void Dispose(bool disposing)
    {
        if (disposing)
            __atomic_exchange_n(&state, kDisposed, __ATOMIC_SEQ_CST);
    }
    bool IsDisposed() const { return __atomic_load_n(&state, __ATOMIC_SEQ_CST) == kDisposed; }
    // Raises System.Exception "Cannot access a disposed object of type <type>." once disposed.
    void ThrowIfDisposed() const;
    virtual void OnRelease() {}
    CV_CLASS(DisposableBase, System::Object, CV_NONSERIALIZED(state), CV_INTERFACES(System::IDisposable));
};

class NetConstants final
{
public:
    static constexpr const char kText[] = "vexra-net";
    static int32_t GetValue();
    static void SetValue(int32_t value);
};
}  // namespace Game
