#pragma once
// Shared libraries opened on first use: a library by its soname, and a table of its entries
// filled by their exported names, every missing one named in one failure text.
//
//     std::string failure;
//     void* library = sharedlib::Open("libexample.so.1", failure);   // null: failure says why
//     sharedlib::EntryLookup look(&library, 1, failure);
//     look(table.example_init, "example_init");                      // each entry of the table
//     if (!look.Complete()) ...   // failure: "missing example_init, example_free"
//
// Libraries are opened with every symbol bound at once and kept out of the global namespace
// (RTLD_NOW | RTLD_LOCAL), so a library that cannot be bound fails here and not at its first call.
#include <cstddef>
#include <string>
#include <type_traits>

namespace sharedlib
{
// The library's handle, or null with failure set to the loader's reason (or "<soname> was not
// found" when it gives none).
void* Open(const char* soname, std::string& failure);
// Closes a handle Open gave (null is ignored).
void Close(void* library);

// Looks entries up in the given libraries (the first that exports a name wins) and appends each
// name none exports to failure ("missing a, b").
class EntryLookup
{
public:
    EntryLookup(void* const* libraries, size_t count, std::string& failure)
        : m_Libraries(libraries), m_Count(count), m_Failure(failure)
    {
    }

    // Stores the entry's address in slot, a function pointer; a missing entry leaves it as it is.
    template <class Slot>
    void operator()(Slot& slot, const char* name)
    {
        static_assert(std::is_pointer_v<Slot>, "an entry is stored in a pointer");
        if (void* address = Find(name))
            slot = reinterpret_cast<Slot>(address);
    }
    // True when every entry asked for was found.
    bool Complete() const { return m_Complete; }

private:
    void* Find(const char* name);

    void* const* m_Libraries;
    size_t m_Count;
    std::string& m_Failure;
    bool m_Complete = true;
};
}  // namespace sharedlib
