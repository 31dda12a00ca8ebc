/*
 * Turns the LV2 lifecycle into the effect's dispatch calls. create looks up the host's URID map
 * and log among the features and checks the rate. It then opens the effect through pluginMain,
 * with hostRequest as the callback the effect calls back into, and sends open and the sample rate.
 * The constructor stores the adapter in record->hostData, so that the static hostRequest can reach
 * the transport when the effect asks for the time. run applies the control values first, then cuts
 * the block at each time event, and render advances the transport after every slice so the time
 * the effect reads follows the audio.
 */
#include "lv2/Lv2Adapter.h"

#include "host/Opcodes.h"
#include "host/PluginMain.h"
#include "lv2/PortTable.h"
#include "lv2/PortUnits.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <new>

#include <lv2/atom/util.h>
#include <lv2/log/logger.h>

namespace {

// main asks every host for its version first; any answer but 0 will do.
constexpr intptr_t kHostVersion = 2400;

template <typename T>
const T* findFeature(const LV2_Feature* const* features, const char* uri)
{
    // A null feature list ends the search at once, as does the null entry that ends the list; the
    // first feature with a matching URI wins.
    for (const LV2_Feature* const* f = features; f && *f; ++f) {
        if (std::strcmp((*f)->URI, uri) == 0)
            return static_cast<const T*>((*f)->data);
    }
    return nullptr;
}

} // namespace

Lv2Adapter* Lv2Adapter::create(double sampleRate, const LV2_Feature* const* features)
{
    // Either feature may be absent, so both pointers may be null; without the map the adapter gets
    // no PositionReader and ignores the time port.
    const LV2_URID_Map* map = findFeature<LV2_URID_Map>(features, LV2_URID__map);
    LV2_Log_Logger logger;
    lv2_log_logger_init(&logger, const_cast<LV2_URID_Map*>(map),
                        const_cast<LV2_Log_Log*>(findFeature<LV2_Log_Log>(features, LV2_LOG__log)));

    // The effect keeps its rate as a float and divides by it.
    if (!(sampleRate > 0.0 && sampleRate <= FLT_MAX && static_cast<float>(sampleRate) > 0.0f)) {
        // NaN also lands here, since every comparison with it is false; a rate such as 1e-50
        // passes both double tests but becomes 0.0f, which the third test catches.
        lv2_log_error(&logger, "Gyre: cannot run at a sample rate of %g Hz\n", sampleRate);
        return nullptr;
    }
    // No editor in the plug-in: the bundle's UI (GyreUI.so) makes its own,
    // on an effect of its own.
    EffectRecord* record = pluginMain(&Lv2Adapter::hostRequest, nullptr);
    // nothrow makes a failed allocation give null rather than an exception, and a null record
    // skips the allocation altogether.
    Lv2Adapter* adapter = record ? new (std::nothrow) Lv2Adapter(record, sampleRate, map) : nullptr;
    if (!adapter) {
        // No adapter owns this effect and no destructor will run for it, so it has to be closed
        // here.
        if (record)
            record->dispatchEntry(record, opClose, 0, 0, nullptr, 0.0f);
        lv2_log_error(&logger, "Gyre: out of memory\n");
        return nullptr;
    }
    // The constructor has already set hostData, so a time request the effect makes during these
    // calls finds this adapter.
    adapter->dispatch(opOpen, 0);
    adapter->dispatch(opSetSampleRate, 0, static_cast<float>(sampleRate));
    return adapter;
}

Lv2Adapter::Lv2Adapter(EffectRecord* record, double sampleRate, const LV2_URID_Map* map)
    : record(record),
      controls{},
      inputs{},
      outputs{},
      timeEvents(nullptr),
      transport(sampleRate)
{
    // hostRequest receives only the record, and hostData is its way back to this adapter.
    record->hostData = this;
    if (map)
        reader.emplace(*map);
}

Lv2Adapter::~Lv2Adapter()
{
    record->dispatchEntry(record, opClose, 0, 0, nullptr, 0.0f);
}

void Lv2Adapter::dispatch(int32_t opcode, intptr_t value, float opt)
{
    record->dispatchEntry(record, opcode, 0, value, nullptr, opt);
}

intptr_t Lv2Adapter::hostRequest(EffectRecord* record, int32_t code, int32_t, intptr_t, void*,
                                 float)
{
    switch (code) {
    case reqHostVersion:
        return kHostVersion;
    case reqGetTime: {
        // A request with no record, or one made before hostData is set, answers 0.
        Lv2Adapter* self = record ? static_cast<Lv2Adapter*>(record->hostData) : nullptr;
        // current() gives null until a usable position has arrived, so the effect then gets 0; the
        // pointer refers to a member of this adapter's tracker.
        return self ? reinterpret_cast<intptr_t>(self->transport.current()) : 0;
    }
    default:
        return 0;
    }
}

void Lv2Adapter::connect(uint32_t port, void* data)
{
    // Any other index is ignored. Going by the header's layout of 11 control ports, port 12 is In
    // R and lands in inputs[1].
    if (port >= kFirstControlPort && port < kFirstControlPort + kControlPortCount)
        controls[port - kFirstControlPort] = static_cast<const float*>(data);
    else if (port == kPortInLeft || port == kPortInRight)
        inputs[port - kPortInLeft] = static_cast<const float*>(data);
    else if (port == kPortOutLeft || port == kPortOutRight)
        outputs[port - kPortOutLeft] = static_cast<float*>(data);
    else if (port == kPortTime)
        timeEvents = static_cast<const LV2_Atom_Sequence*>(data);
}

void Lv2Adapter::activate() { dispatch(opSetActive, 1); }

void Lv2Adapter::deactivate() { dispatch(opSetActive, 0); }

static_assert(kFirstControlPort + kSync < kPortSpeedRate &&
                  kFirstControlPort + kSync < kPortSpeedNote,
              "Sync is taken before either Speed port");

void Lv2Adapter::takeControls()
{
    // Sync's port comes before both Speed ports, so Speed follows the Sync
    // value of this same run. An unconnected port leaves its parameter as
    // the effect last had it.
    for (uint32_t port = 0; port < kControlPortCount; ++port) {
        const int32_t parameter = kControlPorts[port].parameter;
        // Sync is read from the effect on every port, so the Speed ports are judged by the Sync
        // value applied earlier in this same loop. With Sync on, sets is false for Speed and true
        // for Speed Note, so only the note value reaches the parameter.
        if (controls[port] && PortUnits::sets(port, record->getParamEntry(record, kSync))) {
            record->setParamEntry(record, parameter,
                                  PortUnits::toEffect(port, *controls[port]));
        }
    }
}

void Lv2Adapter::run(uint32_t frames)
{
    takeControls();
    uint32_t done = 0;
    // Without a reader the events cannot be parsed, so the block plays as one slice.
    if (timeEvents && reader) {
        LV2_ATOM_SEQUENCE_FOREACH (timeEvents, event) {
            // Events come in time order; one out of order or past the end
            // counts from where the run stands.
            const int64_t at = std::clamp<int64_t>(event->time.frames, done, frames);
            // Example with 256 frames and events at 0, 100 and 300: the event at 0 splits nothing,
            // 100 renders 0..100, and 300 is clamped to 256 and renders 100..256, so the final
            // render is skipped.
            if (at > done) {
                render(done, static_cast<uint32_t>(at) - done);
                done = static_cast<uint32_t>(at);
            }
            HostPosition position;
            // An event that is no time:Position leaves the transport as it was.
            if (reader->read(event->body, position))
                transport.take(position);
        }
    }
    // This also plays the whole block when there are no events or no reader.
    if (done < frames)
        render(done, frames - done);
}

void Lv2Adapter::render(uint32_t offset, uint32_t frames)
{
    // The buffers are checked again for each slice, and unconnected outputs are skipped while the
    // connected ones are zeroed.
    if (!inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]) {
        for (float* out : outputs) {
            if (out)
                std::fill(out + offset, out + offset + frames, 0.0f);
        }
    } else {
        // The entry takes non-const pointers but only reads the inputs.
        float* ins[2] = {const_cast<float*>(inputs[0]) + offset,
                         const_cast<float*>(inputs[1]) + offset};
        // Offsetting the pointers makes each slice look to the effect like a whole buffer of
        // `frames` samples.
        float* outs[2] = {outputs[0] + offset, outputs[1] + offset};
        record->processReplaceEntry(record, ins, outs, static_cast<int32_t>(frames));
    }
    // The transport advances on silent slices too, so its position keeps pace with the host's
    // frames.
    transport.advance(frames);
}
