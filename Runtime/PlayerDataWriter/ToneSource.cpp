/*
 * Turns a small text description of one tone into the bytes of a mono 16-bit PCM WAV held in
 * memory. Parsing finishes before any output is written, so a failed call leaves the byte vector
 * empty and puts the reason in the error string. Once the settings are known, the 44-byte header
 * is written first, then the sine samples, all through the little-endian helpers.
 */
#include "Runtime/PlayerDataWriter/ToneSource.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace
{
constexpr uint32_t kRate = 22050;

// Leaves out unchanged on failure. Both bounds are inclusive.
bool ParseNumber(const std::string& text, double low, double high, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // Trailing text such as "440Hz" stops strtod early and is refused here. The isfinite test is
    // needed for NaN, which would pass both range comparisons.
    if (*end != '\0' || errno != 0 || !std::isfinite(value) || value < low || value > high)
        return false;
    out = value;
    return true;
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
}  // namespace

bool SynthesizeToneSource(const std::string& text, const std::string& fileName, std::vector<uint8_t>& wav,
                          std::string& error)
{
    wav.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    int toneLine = 0;
    double frequency = 0, length = 0, volume = 0.5;
    // Captures number by reference, so each message carries the line being read at the time of the
    // failure.
    auto fail = [&](const std::string& reason) {
        error = fileName + " line " + std::to_string(number) + ": " + reason;
        return false;
    };
    while (std::getline(lines, line))
    {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        if (word != "tone")
            return fail("'" + word + "' is not a tone statement (tone frequency=<Hz> length=<seconds> [volume=<0..1>])");
        if (toneLine != 0)
            return fail("a second tone statement");
        toneLine = number;
        // Only the two required settings are tracked; volume keeps its 0.5 default when absent.
        bool hasFrequency = false, hasLength = false;
        while (words >> word)
        {
            const size_t equals = word.find('=');
            const std::string key = equals == std::string::npos ? word : word.substr(0, equals);
            const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
            if (key == "frequency")
            {
                // The upper limit is half the sample rate, the highest frequency the samples can
                // represent.
                if (!ParseNumber(value, 20, kRate / 2, frequency))
                    return fail("'" + word + "' is not frequency=<20 to 11025 Hz>");
                hasFrequency = true;
            }
            else if (key == "length")
            {
                if (!ParseNumber(value, 0.001, 10, length))
                    return fail("'" + word + "' is not length=<0.001 to 10 seconds>");
                hasLength = true;
            }
            else if (key == "volume")
            {
                if (!ParseNumber(value, 0, 1, volume))
                    return fail("'" + word + "' is not volume=<0 to 1>");
            }
            else
                return fail("the tone has no setting '" + key + "'");
        }
        if (!hasFrequency || !hasLength)
            return fail("the tone needs frequency=<Hz> and length=<seconds>");
    }
    if (toneLine == 0)
    {
        error = fileName + ": no tone statement";
        return false;
    }
    // The length limit keeps this small: 10 seconds gives 220500 frames, or 441000 data bytes.
    const uint32_t frames = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(length * kRate)));
    // The fade lasts at most 110 frames, about 5 ms, and a tenth of shorter tones: 22 frames give
    // a fade of 2.
    const uint32_t fade = std::max<uint32_t>(1, std::min<uint32_t>(kRate / 200, frames / 10));
    const uint32_t dataBytes = frames * 2;
    wav.reserve(44 + dataBytes);
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size excludes its own 8 bytes of tag and size, hence 36 rather than 44.
    Put32(wav, 36 + dataBytes);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(wav, 16);
    Put16(wav, 1);   // PCM
    Put16(wav, 1);   // mono
    Put32(wav, kRate);
    Put32(wav, kRate * 2);
    Put16(wav, 2);
    Put16(wav, 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    Put32(wav, dataBytes);
    const double step = 2.0 * 3.14159265358979323846 * frequency / kRate;
    for (uint32_t i = 0; i < frames; ++i)
    {
        // Reaches 0 on the last frame, so the tone ends at silence instead of clicking. The start
        // needs no fade because sin(0) is 0.
        const uint32_t left = frames - 1 - i;
        const double envelope = left < fade ? static_cast<double>(left) / fade : 1.0;
        const double sample = std::sin(step * i) * volume * envelope * 32767.0;
        // Volume and envelope never exceed 1, so the rounded value stays within ±32767 and fits
        // int16_t.
        Put16(wav, static_cast<uint16_t>(static_cast<int16_t>(std::lround(sample))));
    }
    return true;
}
