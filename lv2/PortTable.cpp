#include "lv2/PortTable.h"

const ControlPortInfo kControlPorts[kParamCount] = {
    {"pitch", ControlKind::Continuous, false,
     "Carrier frequency: 1 + 4999 x value Hz, so 0.5 is 2500.5 Hz."},
    {"depth", ControlKind::Continuous, true,
     "How far the LFO raises the carrier: up to 5000 x value Hz."},
    {"waveform", ControlKind::Enumeration, false,
     "Shape of the LFO: value x 4, truncated, picks one of the five."},
    {"sync", ControlKind::Toggle, false,
     "Locks the LFO to the host's tempo and position, given on the time port."},
    {"speed", ControlKind::Continuous, false,
     "LFO rate: 0.01 + 9.99 x value Hz, or with Sync on one of 18 note values, "
     "from 1/1 at 0 to a dotted 1/32 at 1."},
    {"input_level", ControlKind::Continuous, true,
     "Kept and switched with the presets; it does not act on the sound."},
    {"output_level", ControlKind::Continuous, true, "Gain of the output."},
    {"mix_level", ControlKind::Continuous, true,
     "Share of the modulated signal against the dry one."},
    {"enable_speed", ControlKind::Toggle, false,
     "When off, the LFO leaves the carrier at the Pitch frequency."},
    {"stereo", ControlKind::Toggle, false,
     "On: the right carrier runs 90 degrees ahead of the left one."},
};

const AudioPortInfo kAudioPorts[4] = {
    {kPortInLeft, "in_l", "In L", true},
    {kPortInRight, "in_r", "In R", true},
    {kPortOutLeft, "out_l", "Out L", false},
    {kPortOutRight, "out_r", "Out R", false},
};
