#include <gtest/gtest.h>

#include "Runtime/Core/Threads/Thread.h"

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
