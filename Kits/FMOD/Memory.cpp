// The kit's allocator hooks, debug level and result texts.
#include <cstdlib>

#include "Kits/FMOD/Internal.h"

namespace
{
// Sends the kit's allocations to the program's callbacks or to the C library, and turns result
// codes into texts. Memory_Initialize fills the hook variables; fmodkit::Alloc and fmodkit::Free
// read them on each call and use a callback when the block's type is among the chosen ones. The
// hooks are plain variables without a lock, so they have to be set before other threads allocate.
// A block must be freed under the same hooks and with the same type as it was allocated, or it
// reaches the wrong allocator.
FMOD_MEMORY_ALLOCCALLBACK g_Alloc = nullptr;
FMOD_MEMORY_REALLOCCALLBACK g_Realloc = nullptr;
FMOD_MEMORY_FREECALLBACK g_Free = nullptr;
// Bit mask of the memory types that go to the callbacks. With 0 no type matches, so even installed
// hooks are passed over.
FMOD_MEMORY_TYPE g_Types = 0;
// Atomic, so the level can be set and read from different threads without a lock.
std::atomic<FMOD_DEBUGLEVEL> g_DebugLevel{0};

// Indexed directly by the result code, so the order must follow the numbering of FMOD_RESULT:
// entry 0 is the text for success. A text added or dropped in the middle would shift those after
// it.
const char* const kErrorTexts[96] = {
    "No errors.",
    "A resource was already locked.",
    "The command is not valid in this state.",
    "No disc audio driver was found.",
    "The disc audio driver failed to start.",
    "The disc audio device is not valid.",
    "The disc holds no audio tracks.",
    "No disc audio devices were found.",
    "There is no disc in the drive.",
    "Reading the disc audio failed.",
    "No channel could be allocated for the sound.",
    "The channel was taken by a sound of higher priority.",
    "A system component call failed.",
    "The hardware transfer failed.",
    "The DSP units cannot be connected this way.",
    "The DSP unit's format is not supported.",
    "The DSP unit was not found.",
    "The DSP unit is still running.",
    "The DSP unit has too many connections.",
    "The file could not be read.",
    "Seeking in the file failed.",
    "The medium was removed while being read.",
    "The end of the file was reached before the data wanted.",
    "The file was not found.",
    "The file is not wanted.",
    "The data format is not supported or the data is damaged.",
    "A network request failed.",
    "The network resource refused access.",
    "The network proxy asked for credentials.",
    "The network server answered with an error.",
    "The network request timed out.",
    "The system has not been initialised.",
    "The system was initialised already.",
    "An internal error occurred in the audio kit.",
    "The address is not valid.",
    "A floating-point value is not a number or infinite.",
    "The handle is not valid or no longer in use.",
    "A parameter is out of its range or not valid.",
    "The position is outside the sound.",
    "The speaker is not valid in this speaker mode.",
    "The sync point is not valid.",
    "The vector is not valid.",
    "Too many instances of the sound are audible.",
    "Not enough memory.",
    "The memory cannot be used in place.",
    "Not enough sound memory.",
    "The operation needs a 2D sound.",
    "The operation needs a 3D sound.",
    "The operation needs a hardware sound.",
    "The operation needs a software sound.",
    "The network connection could not be made.",
    "A network socket failed.",
    "The address of the network resource is not valid.",
    "The network operation would block.",
    "The resource is not ready yet.",
    "The output is in use by another program.",
    "The output buffer could not be created.",
    "A call to the output driver failed.",
    "The output drivers could not be listed.",
    "The output does not support the format asked for.",
    "The output could not be initialised.",
    "The output offers no hardware voices.",
    "The output offers no software mixing.",
    "Panning is not possible for this sound.",
    "A plug-in failed.",
    "A plug-in has too many instances.",
    "A plug-in was not found.",
    "A plug-in's resource is missing.",
    "The sound was preloaded and cannot be used this way.",
    "The programmer sound is missing.",
    "Recording failed.",
    "The reverb instance is not valid.",
    "The sub-sound is already in use.",
    "The sub-sound cannot be moved.",
    "The sub-sound's mode does not match its parent's.",
    "The operation is not possible on a sound with sub-sounds.",
    "The tag was not found.",
    "Too many channels were asked for.",
    "The operation is not implemented.",
    "The system is not initialised.",
    "The operation is not supported.",
    "The update call failed.",
    "The data has a version the kit does not read.",
    "The event failed.",
    "The event holds information only.",
    "An internal event error occurred.",
    "The event reached its stream limit.",
    "The event's data does not match.",
    "The event's name is in use.",
    "The event was not found.",
    "The event needs a simple structure.",
    "The event's identifier is in use.",
    "The event is loaded already.",
    "The music system is not initialised.",
    "The music cue was not found.",
    "The music call has no callback.",
};
}  // namespace

const char* FMOD_ErrorString(FMOD_RESULT result)
{
    // The bound is the table's last index: 95 still has a text, 96 and negative codes get the
    // fallback. Change it together with the table's size.
    if (result < 0 || result > 95)
        return "Unknown error.";
    return kErrorTexts[result];
}

namespace fmodkit
{
void* Alloc(size_t size, FMOD_MEMORY_TYPE type)
{
    // Keeps the size within the unsigned parameter of the callback, and leaves room for adding 15
    // below without wrapping where size_t has 32 bits.
    if (size > 0xFFFFFFF0u)
        return nullptr;
    // Type 0 carries no bits, so it is widened to a full mask and matches as soon as g_Types has a
    // bit set. Other types match when they share a bit with g_Types.
    if (g_Alloc != nullptr && (g_Types & (type == 0 ? 0xFFFFFFFFu : type)) != 0)
        return g_Alloc(unsigned(size), type, "Kits/FMOD");
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up to
    // the next 16: 20 becomes 35 and then 32, while 32 stays 32.
    return std::aligned_alloc(16, (size + 15) & ~size_t(15));
}

// The type decides which allocator gets the block back, so it has to be the one given to Alloc.
void Free(void* p, FMOD_MEMORY_TYPE type)
{
    if (p == nullptr)
        return;
    // The same test as in Alloc; the two must stay alike, or blocks from one allocator would be
    // handed to the other.
    if (g_Free != nullptr && (g_Types & (type == 0 ? 0xFFFFFFFFu : type)) != 0)
        g_Free(p, type, "Kits/FMOD");
    else
        std::free(p);
}
}  // namespace fmodkit

namespace FMOD
{
FMOD_RESULT Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc,
                              FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree,
                              FMOD_MEMORY_TYPE memtypeflags)
{
    // A fixed memory pool is not offered: a pool address or a length other than 0 is refused
    // before the hooks are touched.
    if (poolmem != nullptr || poollen != 0)
        return FMOD_ERR_UNSUPPORTED;
    // Alloc and Free callbacks come as a pair or not at all, since a block from one allocator
    // cannot go back to another. Passing null for both returns to the C library.
    if ((useralloc == nullptr) != (userfree == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    g_Alloc = useralloc;
    g_Realloc = userrealloc;
    g_Free = userfree;
    g_Types = memtypeflags;
    return FMOD_OK;
}

FMOD_RESULT Debug_SetLevel(FMOD_DEBUGLEVEL level)
{
    // The level is only stored here, for Debug_GetLevel to return; no value is refused.
    g_DebugLevel = level;
    return FMOD_OK;
}

FMOD_RESULT Debug_GetLevel(FMOD_DEBUGLEVEL* level)
{
    if (level == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *level = g_DebugLevel;
    return FMOD_OK;
}
}  // namespace FMOD
