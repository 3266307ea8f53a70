#pragma once
// The command log of a kit device: one text line per recorded call (library compilation, state
// creation, encoder state, draws, dispatches, pass begin and end with their actions), in call
// order, so that tests compare it with golden logs. Objects are named by their label, or by kind
// and creation number ("Buffer#3") without one, so the log is the same from run to run.
#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

namespace mtl
{
class MTLCommandLog
{
public:
    void record(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Every line since the last clear, each ended by a newline.
    std::string text() const;
    std::vector<std::string> lines() const;
    void clear();
    // Off: nothing is recorded (benchmarks).
    void setEnabled(bool enabled);

private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
    bool m_Enabled = true;
};
}  // namespace mtl
