#pragma once
// The virtual-table slot of a member function, for the tests that hold the device classes to the
// operation list's order. On the x86-64 C++ ABI a pointer to a virtual member holds one more than
// the byte offset of its entry in the table; a pointer to a non-virtual member is its address
// (even), answered here as -1.
#include <cstddef>
#include <cstdint>
#include <cstring>

template <class MemberFunctionPointer>
std::ptrdiff_t VirtualSlot(MemberFunctionPointer pointer)
{
    static_assert(sizeof(pointer) == 2 * sizeof(std::uintptr_t), "an x86-64 member function pointer");
    std::uintptr_t words[2];
    std::memcpy(words, &pointer, sizeof(words));
    if ((words[0] & 1u) == 0)
        return -1;
    return static_cast<std::ptrdiff_t>((words[0] - 1) / sizeof(void*));
}
