// lv2-compare-wav: compares the float samples of two 32-bit float WAV files
// bit for bit, whatever else their headers hold (libsndfile adds chunks of
// its own, the renderer does not), and says how many differ and by how much:
//   lv2-compare-wav A.wav B.wav
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Samples are kept as raw bit patterns so comparison is exact: +0 and -0, or two different NaNs,
// count as different.
struct FloatWave {
    int channels = 0;
    std::vector<uint32_t> samples;   // bit patterns, interleaved
};

// Little-endian. The top byte is widened before its shift so it cannot land in an int's sign bit:
// bytes 01 00 00 80 give 0x80000001.
uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool readFloatWave(const char* path, FloatWave& wave, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields no bytes and fails the RIFF check below.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    // Walks the chunks after the 12-byte RIFF header; each one needs its 8-byte id and size to
    // fit.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        const size_t size = le32(chunk + 4);
        // Compared by subtracting from the remaining length, which the loop condition keeps from
        // underflowing.
        if (size > bytes.size() - at - 8) {
            error = "a chunk runs past the end";
            return false;
        }
        const unsigned char* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            uint16_t tag = le16(body);
            // For WAVE_FORMAT_EXTENSIBLE, the sub-format GUID starts at byte 24, and its first two
            // bytes are the real format tag.
            if (tag == 0xFFFE && size >= 26)   // extensible: the tag opens the sub-format
                tag = le16(body + 24);
            // Tag 3 is IEEE float; bits per sample sit at byte 14.
            if (tag != 3 || le16(body + 14) != 32) {
                error = "not 32-bit float samples";
                return false;
            }
            wave.channels = le16(body + 2);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && haveFormat) {
            // Trailing bytes short of a whole sample are dropped.
            for (size_t k = 0; k + 4 <= size; k += 4)
                wave.samples.push_back(le32(body + k));
            return true;
        }
        // Chunks are padded to an even length: a size of 5 moves on 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    error = "no format and data chunks";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit codes are 2 for usage or read errors, 1 for differing files, and 0 for identical ones.
    if (argc != 3) {
        std::fprintf(stderr, "usage: lv2-compare-wav A.wav B.wav\n");
        return 2;
    }
    FloatWave a, b;
    std::string error;
    for (int i = 1; i <= 2; ++i) {
        if (!readFloatWave(argv[i], i == 1 ? a : b, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
            return 2;
        }
    }
    if (a.channels != b.channels || a.samples.size() != b.samples.size()) {
        std::printf("different shapes: %d channels x %zu samples against %d x %zu\n",
                    a.channels, a.samples.size(), b.channels, b.samples.size());
        return 1;
    }
    size_t differ = 0, first = 0;
    double largest = 0.0;
    for (size_t k = 0; k < a.samples.size(); ++k) {
        if (a.samples[k] == b.samples[k])
            continue;
        // Records the index of the first difference only.
        if (differ++ == 0)
            first = k;
        float x, y;
        std::memcpy(&x, &a.samples[k], 4);
        std::memcpy(&y, &b.samples[k], 4);
        const double d = std::fabs(static_cast<double>(x) - static_cast<double>(y));
        if (!(d <= largest))   // a NaN on either side counts as the largest
            largest = d;
    }
    if (differ > 0) {
        float x, y;
        std::memcpy(&x, &a.samples[first], 4);
        std::memcpy(&y, &b.samples[first], 4);
        // The interleaved index splits into frame and channel: with 2 channels, index 7 is frame
        // 3, channel 1.
        std::printf("%zu of %zu samples differ, largest difference %.3g; the first at frame %zu, "
                    "channel %zu: %.9g (%08x) against %.9g (%08x)\n",
                    differ, a.samples.size(), largest, first / a.channels, first % a.channels,
                    x, a.samples[first], y, b.samples[first]);
        return 1;
    }
    std::printf("identical: %zu frames x %d channels\n", a.samples.size() / a.channels,
                a.channels);
    return 0;
}
