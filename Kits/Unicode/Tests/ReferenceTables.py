"""What the reference-table scripts share with their tests (ReferenceTables.h): the SplitMix64 draws
of the random cases and the 32-bit FNV-1a hash of a run of answers (each followed by a line feed)."""
M64 = (1 << 64) - 1


class SplitMix:
    def __init__(self, seed):
        self.state = seed & M64

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & M64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & M64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & M64
        return z ^ (z >> 31)


def run_hash(answers):
    h = 0x811C9DC5
    for answer in answers:
        for byte in answer.encode("utf-8") + b"\n":
            h = ((h ^ byte) * 0x01000193) & 0xFFFFFFFF
    return h
