// WaveFile: reads and writes RIFF WAVE files through the platform's multimedia
// I/O services, so that chunk walking and padding follow the platform's rules
// rather than a parser of our own. Samples are held as floats, frame by frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SampleFormat { Pcm16, Pcm24, Float32 };

struct WaveData {
    int32_t channels = 0;
    int32_t sampleRate = 0;
    SampleFormat format = SampleFormat::Float32;
    std::vector<float> samples;   // interleaved, channels per frame

    int64_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// 16-bit PCM, 24-bit PCM and 32-bit float, plain or in the extensible form.
// Answers false with a reason in `error` for anything else.
bool readWave(const std::string& path, WaveData& wave, std::string& error);

// Writes `wave` in its own format; floats are clipped to -1..1 for PCM.
bool writeWave(const std::string& path, const WaveData& wave, std::string& error);
