// vexra-soundbank: writes and lists the audio kit's sound banks.
//
//   vexra-soundbank pack <bank> <sound>...   one sub-sound per file, in the order given; tracker
//                                            modules (.mod .xm .s3m .it .mptm) are marked as such
//   vexra-soundbank list <bank>              one line per sub-sound: index, kind, offset, size,
//                                            channels, rate, length in frames
// Every input must decode with the kit before it is packed; failures exit with 1 and a message.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/FMOD/FMOD.h"
#include "Kits/FMOD/SoundBank.h"

namespace
{
// Packs sound files into one bank, or prints what a bank holds, with the audio kit itself as the
// judge in both cases. Pack and List each read their input whole through ReadAll and get a silent
// system from StartKit. Pack decodes a file first, then keeps its bytes and its kind in two
// parallel vectors, and writes the bank only after the last file has passed. List checks the
// header, opens the bank as one sound and joins its entry table with what each sub-sound reports.
// The kit reads from the caller's memory, so a byte vector must outlive the sound made on it.
bool ReadAll(const char* path, std::vector<uint8_t>& out)
{
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    uint8_t buffer[65536];
    size_t n;
    // fread gives 0 both at the end and on an error, so ferror decides afterwards. An empty file
    // therefore succeeds and adds nothing to the vector.
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

// Compares the end of the path without regard to case. The strict size test wants something before
// the extension: "a.XM" counts, a bare ".xm" does not.
bool IsTracker(const std::string& path)
{
    const char* const kExtensions[] = {".mod", ".xm", ".s3m", ".it", ".mptm"};
    for (const char* e : kExtensions)
    {
        const size_t n = std::strlen(e);
        if (path.size() > n && strcasecmp(path.c_str() + path.size() - n, e) == 0)
            return true;
    }
    return false;
}

// Gives a system the caller must release, or null, in which case a half-started one has already
// been released.
FMOD::System* StartKit()
{
    FMOD::System* system = nullptr;
    if (FMOD::System_Create(&system) != FMOD_OK)
        return nullptr;
    // The output type has to be chosen before init. This one needs no audio device, and one
    // channel is enough because nothing is played.
    if (system->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT) != FMOD_OK || system->init(1, FMOD_INIT_NORMAL, nullptr) != FMOD_OK)
    {
        system->release();
        return nullptr;
    }
    return system;
}

int Pack(const char* bankPath, int count, char** inputs)
{
    FMOD::System* system = StartKit();
    if (system == nullptr)
    {
        std::fprintf(stderr, "vexra-soundbank: the audio kit did not start\n");
        return 1;
    }
    std::vector<std::vector<uint8_t>> payloads;
    std::vector<uint32_t> kinds;
    int rc = 0;
    // The first bad file ends the loop through rc, so the system is released in one place
    // whichever way the loop ends.
    for (int i = 0; i < count && rc == 0; ++i)
    {
        std::vector<uint8_t> bytes;
        if (!ReadAll(inputs[i], bytes) || bytes.empty())
        {
            std::fprintf(stderr, "vexra-soundbank: cannot read %s\n", inputs[i]);
            rc = 1;
            break;
        }
        FMOD_CREATESOUNDEXINFO ex{};
        // The kit needs the structure's size to accept it, and the length because a bare memory
        // pointer carries none.
        ex.cbsize = sizeof(ex);
        ex.length = unsigned(bytes.size());
        // The name only hints at the decoder to try; the kind that gets stored comes from the type
        // the kit reports below.
        ex.suggestedsoundtype = IsTracker(inputs[i]) ? FMOD_SOUND_TYPE_TRACKER : FMOD_SOUND_TYPE_UNKNOWN;
        FMOD::Sound* sound = nullptr;
        FMOD_RESULT r = system->createSound(reinterpret_cast<const char*>(bytes.data()),
                                            FMOD_OPENMEMORY_POINT | FMOD_CREATESAMPLE, &ex, &sound);
        if (r != FMOD_OK)
        {
            std::fprintf(stderr, "vexra-soundbank: %s does not decode (%s)\n", inputs[i], FMOD_ErrorString(r));
            rc = 1;
            break;
        }
        FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
        sound->getFormat(&type, nullptr, nullptr, nullptr);
        // The sound points into this file's bytes, so it goes before they are moved into the
        // payloads.
        sound->release();
        if (type == FMOD_SOUND_TYPE_BANK)
        {
            std::fprintf(stderr, "vexra-soundbank: %s is a bank itself\n", inputs[i]);
            rc = 1;
            break;
        }
        // Both vectors grow together, so kinds[i] always describes payloads[i].
        kinds.push_back(type == FMOD_SOUND_TYPE_TRACKER ? fmodkit::kBankEntryTracker : fmodkit::kBankEntryEncoded);
        payloads.push_back(std::move(bytes));
    }
    system->release();
    if (rc != 0)
        return rc;
    const std::vector<uint8_t> bank = fmodkit::WriteBank(payloads, kinds);
    const std::string temp = std::string(bankPath) + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    // The order matters: fclose flushes the last buffered bytes and can fail too, so the rename
    // over the old bank comes only after it succeeds.
    if (f == nullptr || std::fwrite(bank.data(), 1, bank.size(), f) != bank.size() || std::fclose(f) != 0 ||
        std::rename(temp.c_str(), bankPath) != 0)
    {
        std::fprintf(stderr, "vexra-soundbank: cannot write %s\n", bankPath);
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}

int List(const char* bankPath)
{
    std::vector<uint8_t> bytes;
    if (!ReadAll(bankPath, bytes))
    {
        std::fprintf(stderr, "vexra-soundbank: cannot read %s\n", bankPath);
        return 1;
    }
    uint32_t count = 0;
    // The size is tested first, so the header reader is not given fewer bytes than a header takes.
    if (bytes.size() < fmodkit::kBankHeaderSize || !fmodkit::ReadBankHeader(bytes.data(), bytes.size(), &count))
    {
        std::fprintf(stderr, "vexra-soundbank: %s is not a sound bank or its header is damaged\n", bankPath);
        return 1;
    }
    FMOD::System* system = StartKit();
    if (system == nullptr)
        return 1;
    FMOD_CREATESOUNDEXINFO ex{};
    ex.cbsize = sizeof(ex);
    ex.length = unsigned(bytes.size());
    ex.suggestedsoundtype = FMOD_SOUND_TYPE_BANK;
    FMOD::Sound* bank = nullptr;
    FMOD_RESULT r = system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY_POINT | FMOD_CREATESAMPLE,
                                        &ex, &bank);
    if (r != FMOD_OK)
    {
        std::fprintf(stderr, "vexra-soundbank: %s does not open (%s)\n", bankPath, FMOD_ErrorString(r));
        system->release();
        return 1;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        fmodkit::BankEntry entry;
        // The entries follow the header directly, so entry i starts at header size + i * entry
        // size.
        fmodkit::ReadBankEntry(bytes.data() + fmodkit::kBankHeaderSize + size_t(i) * fmodkit::kBankEntrySize, count,
                               bytes.size(), &entry);
        FMOD::Sound* sub = nullptr;
        bank->getSubSound(int(i), &sub);
        int channels = 0;
        float rate = 0;
        unsigned int frames = 0;
        sub->getFormat(nullptr, nullptr, &channels, nullptr);
        sub->getDefaults(&rate, nullptr, nullptr, nullptr);
        sub->getLength(&frames, FMOD_TIMEUNIT_PCM);
        std::printf("%u %s offset=%llu size=%llu channels=%d rate=%d frames=%u\n", i,
                    entry.kind == fmodkit::kBankEntryTracker ? "tracker" : "encoded",
                    static_cast<unsigned long long>(entry.offset), static_cast<unsigned long long>(entry.size), channels,
                    int(rate), frames);
    }
    // The sub-sounds belong to the bank and go with it; the bank goes before its system, and both
    // before the bytes.
    bank->release();
    system->release();
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    // Four arguments mean at least one sound: "pack out.bank a.wav b.xm" has argc 5 and passes 2
    // inputs.
    if (argc >= 4 && std::strcmp(argv[1], "pack") == 0)
        return Pack(argv[2], argc - 3, argv + 3);
    if (argc == 3 && std::strcmp(argv[1], "list") == 0)
        return List(argv[2]);
    std::fprintf(stderr, "usage: vexra-soundbank pack <bank> <sound>...\n       vexra-soundbank list <bank>\n");
    return 2;
}
