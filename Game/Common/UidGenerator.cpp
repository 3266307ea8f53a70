#include "Game/Common/UidGenerator.h"

#include "Game/Common/ServerClock.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct UidStatics
{
    IdGenerator* generator = nullptr;
};
}  // namespace

int64_t UidGenerator::NewUid(int32_t kind)
{
    // Made once, on the first call (the first caller is the main thread's start-up or a test).
    static IdGenerator* const generator = [] {
        UidStatics& statics = cv::Statics<UidStatics>();
        statics.generator = cv::New<IdGenerator>();
        return statics.generator;
    }();
    return generator->Generate(kind);
}
}  // namespace Game
