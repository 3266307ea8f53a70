#include "Game/Common/Singleton.h"

#include <cstdio>
#include <vector>

#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct ResetList
{
    std::mutex lock;
    std::vector<detail::SingletonState*> states;
};
ResetList& Resets()
{
    static ResetList* const list = new ResetList();  // lives for the process
    return *list;
}
}  // namespace

namespace detail
{
void InitSingletonState(SingletonState& state)
{
    state.slot = static_cast<System::Object**>(cv::AllocateUncollectable(sizeof(System::Object*)));
    *state.slot = nullptr;
    ResetList& list = Resets();
    std::lock_guard<std::mutex> guard(list.lock);
    list.states.push_back(&state);
}

System::Object** NewSingletonSlot()
{
    auto* made = new SingletonState();  // lives for the process
    InitSingletonState(*made);
    return made->slot;
}

void ThrowSelfRequest(const cv::Class* klass)
{
    char name[256];
    cv::GetFullName(klass, name, sizeof name);
    char message[400];
    std::snprintf(message, sizeof message,
                  "The constructor of %s asks for its own singleton instance, which it is still building.", name);
    cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), message));
}
}  // namespace detail

void ResetSingletonsForTests()
{
    // The list is copied under its lock and the states are cleared after it is released: a
    // constructor running under its own state's lock may enter a new type into the list, so
    // holding both locks here would take them in the opposite order.
    ResetList& list = Resets();
    std::vector<detail::SingletonState*> states;
    {
        std::lock_guard<std::mutex> guard(list.lock);
        states = list.states;
    }
    for (detail::SingletonState* state : states)
    {
        std::lock_guard<std::mutex> stateGuard(state->lock);
        __atomic_store_n(state->slot, nullptr, __ATOMIC_RELEASE);
    }
}
}  // namespace Game
