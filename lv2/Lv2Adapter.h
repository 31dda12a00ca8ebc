// Lv2Adapter: one instance of the plug-in as an LV2 host sees it. It plays
// the host for the effect: opens it through main as every host does, answers
// its requests and hands it the ports' audio and values. Made by the LV2
// instantiate call, destroyed by cleanup, which closes the effect.
#pragma once

#include "effect/Parameters.h"
#include "host/EffectRecord.h"
#include "lv2/PortTable.h"
#include "lv2/PositionReader.h"
#include "lv2/TransportTracker.h"

#include <cstdint>
#include <optional>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>

// Thread classes as LV2 defines them: create, activate, deactivate and the
// destructor are never called at the same time as run or connect.
class Lv2Adapter {
public:
    // [instantiation thread] Null, with a message through the host's log,
    // when the sample rate is no positive float or the effect cannot be made.
    static Lv2Adapter* create(double sampleRate, const LV2_Feature* const* features);
    ~Lv2Adapter();

    // [audio thread] A null `data`, or a port never connected, is a port the
    // host gives nothing to; see run.
    void connect(uint32_t port, void* data);
    // [instantiation thread] Activation restarts the effect's oscillators.
    void activate();
    void deactivate();

    // [audio thread] Allocates nothing and takes no lock. The control values
    // reach the effect first, as a DLL host's parameter calls do, each taken
    // from its unit to the effect's value by PortUnits; of the two Speed
    // ports only the one that matches Sync.
    // The time events then split the run: the frames before an event play
    // with what the host said before it. Without all four audio buffers the
    // connected outputs get silence and the effect is not run; a run of 0
    // frames takes the events and plays nothing.
    void run(uint32_t frames);

private:
    Lv2Adapter(EffectRecord* record, double sampleRate, const LV2_URID_Map* map);

    // The host side of the effect's requests: a version, the time, and
    // nothing for automation, which an LV2 control input cannot send back.
    static intptr_t hostRequest(EffectRecord* record, int32_t code, int32_t index,
                                intptr_t value, void* ptr, float opt);
    void dispatch(int32_t opcode, intptr_t value, float opt = 0.0f);
    void takeControls();
    void render(uint32_t offset, uint32_t frames);

    EffectRecord* record;                    // owned: the effect, closed by the destructor
    const float* controls[kControlPortCount];   // borrowed from the host; null until connected
    const float* inputs[2];                  // borrowed from the host
    float* outputs[2];                       // borrowed from the host
    const LV2_Atom_Sequence* timeEvents;     // borrowed; null when the host connects none
    std::optional<PositionReader> reader;    // empty without the host's URID map
    TransportTracker transport;
};
