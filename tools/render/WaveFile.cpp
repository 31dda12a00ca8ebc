/*
 * Reads and writes WAVE files through the Windows multimedia I/O calls, which find, size and pad
 * the RIFF chunks. Reading descends into the RIFF WAVE chunk, reads the format chunk, maps its tag
 * and bit depth to one of three sample formats, then finds the data chunk and converts its whole
 * frames to floats. Writing converts all samples to bytes first, then creates the RIFF, format,
 * optional fact and data chunks in order, ascending out of each so the library fills in its size.
 * A Closer closes the handle on every return path after a successful open.
 */
#include "tools/render/WaveFile.h"

#include <windows.h>
#include <mmreg.h>
#include <mmsystem.h>

#include <cmath>
#include <cstring>

namespace {

constexpr WORD kFormatExtensible = 0xFFFE;

// The extensible form names its sample format by a GUID whose first four
// bytes are the plain format tag; the rest is the same for every format.
WORD extensibleTag(const BYTE* formatBytes, LONG size)
{
    // The sub-format GUID starts 24 bytes into a 40-byte extensible format; a shorter chunk gives
    // tag 0, which no branch in readWave accepts.
    if (size < 40)
        return 0;
    DWORD first;
    std::memcpy(&first, formatBytes + 24, sizeof first);
    return static_cast<WORD>(first);
}

// mmioOpen takes a writable path.
HMMIO openFile(const std::string& path, DWORD flags)
{
    // mmioOpenA takes a non-const char pointer, so the path is copied into a null-terminated
    // buffer it may write to.
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    return mmioOpenA(name.data(), nullptr, flags);
}

// Scope guard: closes the mmio handle when the read or write function returns, whichever path it
// takes.
class Closer {
public:
    explicit Closer(HMMIO file) : file(file) {}
    ~Closer()
    {
        if (file)
            mmioClose(file, 0);
    }

private:
    HMMIO file;
};

// Little-endian signed 16-bit to float: -32768 gives -1.0 and 32767 gives just under 1.0.
float pcm16(const BYTE* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0f; }

float pcm24(const BYTE* p)
{
    // The three bytes are placed in the top 24 bits of a 32-bit value, so the third byte's high
    // bit becomes the sign bit; the shift right by 8 brings the value back to 24-bit range with
    // its sign. Bytes 00 00 80 give -8388608, read as -1.0.
    int32_t v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24));
    return static_cast<float>(v >> 8) / 8388608.0f;
}

float float32(const BYTE* p)
{
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

int32_t toPcm(float v, float scale, int32_t top)
{
    // Only NaN fails v == v; it is written as silence.
    if (!(v == v))
        return 0;
    // Scales, rounds half up, then clamps to the format's range. For 16 bits, 1.0 scales to 32768
    // and is held at 32767, while -1.0 gives -32768, which fits; 0.5 gives 16384.
    double x = std::floor(static_cast<double>(v) * scale + 0.5);
    return static_cast<int32_t>(x > top ? top : (x < -top - 1 ? -top - 1 : x));
}

} // namespace

bool readWave(const std::string& path, WaveData& wave, std::string& error)
{
    HMMIO file = openFile(path, MMIO_READ | MMIO_ALLOCBUF);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    Closer closer(file);

    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
        error = path + " is not a RIFF WAVE file";
        return false;
    }
    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR ||
        chunk.cksize < 16) {
        error = path + " has no format chunk";
        return false;
    }
    BYTE formatBytes[64] = {};
    // The format chunk is read into a fixed 64-byte buffer; longer chunks are cut to 64 bytes,
    // which still holds the 40 bytes the extensible form needs.
    LONG formatSize = chunk.cksize < sizeof formatBytes ? chunk.cksize : sizeof formatBytes;
    if (mmioRead(file, reinterpret_cast<HPSTR>(formatBytes), formatSize) != formatSize) {
        error = path + ": short format chunk";
        return false;
    }
    // Steps back out of the format chunk to the RIFF level, so the search for the data chunk below
    // starts from there.
    mmioAscend(file, &chunk, 0);

    WAVEFORMATEX format{};
    std::memcpy(&format, formatBytes, 16);
    // For the extensible form the sample type comes from its sub-format; the plain fields of the
    // first 16 bytes still give bit depth, channels and rate.
    WORD tag = format.wFormatTag == kFormatExtensible ? extensibleTag(formatBytes, formatSize)
                                                      : format.wFormatTag;
    if (tag == WAVE_FORMAT_PCM && format.wBitsPerSample == 16)
        wave.format = SampleFormat::Pcm16;
    else if (tag == WAVE_FORMAT_PCM && format.wBitsPerSample == 24)
        wave.format = SampleFormat::Pcm24;
    else if (tag == WAVE_FORMAT_IEEE_FLOAT && format.wBitsPerSample == 32)
        wave.format = SampleFormat::Float32;
    else {
        error = path + ": only 16-bit PCM, 24-bit PCM and 32-bit float are read";
        return false;
    }
    if (format.nChannels < 1 || format.nSamplesPerSec < 1) {
        error = path + ": no channels or no sample rate";
        return false;
    }
    wave.channels = format.nChannels;
    wave.sampleRate = static_cast<int32_t>(format.nSamplesPerSec);

    chunk = MMCKINFO{};
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        error = path + " has no data chunk";
        return false;
    }
    const int32_t bytesPerSample = format.wBitsPerSample / 8;
    const int32_t frameBytes = bytesPerSample * wave.channels;
    // Only whole frames are read: for 24-bit stereo a frame is 6 bytes, so a data chunk of 1000
    // bytes gives 166 frames and 996 bytes.
    const int64_t frames = chunk.cksize / frameBytes;
    std::vector<BYTE> data(static_cast<size_t>(frames * frameBytes));
    LONG got = data.empty() ? 0 : mmioRead(file, reinterpret_cast<HPSTR>(data.data()),
                                           static_cast<LONG>(data.size()));
    if (got < 0) {
        error = path + ": cannot read the samples";
        return false;
    }
    const int64_t whole = got / frameBytes;   // a file cut short keeps what it has
    wave.samples.resize(static_cast<size_t>(whole * wave.channels));
    for (size_t i = 0; i < wave.samples.size(); ++i) {
        // Samples are interleaved in the file as in WaveData, so sample i sits at i *
        // bytesPerSample with no per-channel arithmetic.
        const BYTE* p = data.data() + i * bytesPerSample;
        switch (wave.format) {
        case SampleFormat::Pcm16: wave.samples[i] = pcm16(p); break;
        case SampleFormat::Pcm24: wave.samples[i] = pcm24(p); break;
        case SampleFormat::Float32: wave.samples[i] = float32(p); break;
        }
    }
    return true;
}

bool writeWave(const std::string& path, const WaveData& wave, std::string& error)
{
    HMMIO file = openFile(path, MMIO_CREATE | MMIO_WRITE | MMIO_ALLOCBUF);
    if (!file) {
        error = "cannot create " + path;
        return false;
    }
    Closer closer(file);

    // Bit depth follows the format alone; Float32 is the only format written with 32 bits.
    const WORD bits = wave.format == SampleFormat::Pcm16 ? 16
                    : wave.format == SampleFormat::Pcm24 ? 24 : 32;
    WAVEFORMATEX format{};
    format.wFormatTag = wave.format == SampleFormat::Float32 ? WAVE_FORMAT_IEEE_FLOAT
                                                             : WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(wave.channels);
    format.nSamplesPerSec = static_cast<DWORD>(wave.sampleRate);
    format.wBitsPerSample = bits;
    // Bytes per frame: stereo 24-bit gives 6, so at 44100 Hz the average byte rate is 264600.
    format.nBlockAlign = static_cast<WORD>(wave.channels * bits / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.cbSize = 0;

    // All samples are converted before any chunk is created, so a write failure can only come from
    // the file calls below.
    std::vector<BYTE> data(wave.samples.size() * (bits / 8));
    for (size_t i = 0; i < wave.samples.size(); ++i) {
        BYTE* p = data.data() + i * (bits / 8);
        const float v = wave.samples[i];
        if (wave.format == SampleFormat::Float32) {
            std::memcpy(p, &v, sizeof v);
        } else if (wave.format == SampleFormat::Pcm16) {
            int32_t s = toPcm(v, 32768.0f, 32767);
            p[0] = static_cast<BYTE>(s);
            p[1] = static_cast<BYTE>(s >> 8);
        } else {
            int32_t s = toPcm(v, 8388608.0f, 8388607);
            p[0] = static_cast<BYTE>(s);
            p[1] = static_cast<BYTE>(s >> 8);
            p[2] = static_cast<BYTE>(s >> 16);
        }
    }

    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    MMCKINFO chunk{};
    // Each chunk is created, filled and ascended in turn; ascending is what writes the chunk's
    // final size and any pad byte. The chain of && stops at the first failing call.
    bool ok = mmioCreateChunk(file, &riff, MMIO_CREATERIFF) == MMSYSERR_NOERROR;
    // The float format carries cbSize and a fact chunk, as its readers expect.
    const LONG formatSize = wave.format == SampleFormat::Float32 ? sizeof format : 16;
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ok = ok && mmioCreateChunk(file, &chunk, 0) == MMSYSERR_NOERROR &&
         mmioWrite(file, reinterpret_cast<const char*>(&format), formatSize) == formatSize &&
         mmioAscend(file, &chunk, 0) == MMSYSERR_NOERROR;
    if (ok && wave.format == SampleFormat::Float32) {
        // The fact chunk holds the number of frames, not samples.
        const DWORD frames = static_cast<DWORD>(wave.frames());
        chunk = MMCKINFO{};
        chunk.ckid = mmioFOURCC('f', 'a', 'c', 't');
        ok = mmioCreateChunk(file, &chunk, 0) == MMSYSERR_NOERROR &&
             mmioWrite(file, reinterpret_cast<const char*>(&frames), sizeof frames) ==
                 sizeof frames &&
             mmioAscend(file, &chunk, 0) == MMSYSERR_NOERROR;
    }
    chunk = MMCKINFO{};
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ok = ok && mmioCreateChunk(file, &chunk, 0) == MMSYSERR_NOERROR &&
         (data.empty() || mmioWrite(file, reinterpret_cast<const char*>(data.data()),
                                    static_cast<LONG>(data.size())) ==
                              static_cast<LONG>(data.size())) &&
         mmioAscend(file, &chunk, 0) == MMSYSERR_NOERROR &&
         mmioAscend(file, &riff, 0) == MMSYSERR_NOERROR;
    // One message covers any failed step; the partly written file is left as it stands.
    if (!ok)
        error = "cannot write " + path;
    return ok;
}
