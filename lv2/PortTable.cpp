#include "lv2/PortTable.h"

const ControlPortInfo kControlPorts[kControlPortCount] = {
    {"pitch", kPitch, PortUnit::PitchHz, "Carrier frequency."},
    {"depth", kDepth, PortUnit::Percent,
     "How far the LFO raises the carrier: 100 % adds up to 5000 Hz."},
    {"waveform", kWaveForm, PortUnit::ShapeNumber, "Shape of the LFO."},
    {"sync", kSync, PortUnit::Toggle,
     "Locks the LFO to the host's tempo and position, given on the time port. "
     "Decides which Speed port sets the LFO: Speed Note while on, Speed while off."},
    {"speed", kSpeed, PortUnit::RateHz,
     "Free LFO rate. Sets the LFO while Sync is off, and the editor's Speed knob then "
     "writes it; while Sync is on, Speed Note does, and this port is kept as it is."},
    {"input_level", kInputLevel, PortUnit::Percent,
     "Kept and switched with the presets; it does not act on the sound."},
    {"output_level", kOutputLevel, PortUnit::Percent, "Gain of the output."},
    {"mix_level", kMixLevel, PortUnit::Percent,
     "Share of the modulated signal against the dry one."},
    {"enable_speed", kEnableSpeed, PortUnit::Toggle,
     "When off, the LFO leaves the carrier at the Pitch frequency."},
    {"stereo", kMonoStereo, PortUnit::Toggle,
     "On: the right carrier runs 90 degrees ahead of the left one."},
    {"speed_note", kSpeed, PortUnit::NoteNumber,
     "One LFO cycle per note value at the host's tempo. Sets the LFO while Sync is "
     "on, and the editor's Speed knob and note menu then write it; while Sync is "
     "off, Speed does, and this port is kept as it is. Without the host's tempo the "
     "LFO runs at the free rate the note value stands for."},
};

const AudioPortInfo kAudioPorts[4] = {
    {kPortInLeft, "in_l", "In L", true},
    {kPortInRight, "in_r", "In R", true},
    {kPortOutLeft, "out_l", "Out L", false},
    {kPortOutRight, "out_r", "Out R", false},
};
