// gyre-lv2-bundle: writes the Turtle files of the LV2 bundle, asking the
// effect itself, through its record as any host would, for the parameter
// names and units, program names and values and the shape and note texts,
// and taking values to the ports' units through PortUnits, as the plug-in
// reads them, so that what hosts read cannot drift from the engine. With a
// UI file name the bundle also describes the editor as its X11 UI:
//   gyre-lv2-bundle BUNDLE_DIR BINARY_FILE_NAME [UI_FILE_NAME]
#include "host/Opcodes.h"
#include "host/PluginMain.h"
#include "lv2/PortTable.h"
#include "lv2/PortUnits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

intptr_t answer(EffectRecord*, int32_t code, int32_t, intptr_t, void*, float)
{
    return code == reqHostVersion ? 2400 : 0;
}

std::string paramText(EffectRecord* r, int32_t opcode, int32_t index)
{
    char text[256] = {};
    r->dispatchEntry(r, opcode, index, 0, text, 0.0f);
    return text;
}

// A Turtle string literal.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The shortest decimal that reads back as exactly `v` when parsed to double
// and rounded to float, the way LV2 hosts read port values: with a fixed
// point where that is short (5000.0 rather than 5e+03), else with an
// exponent. Always with a point or an exponent, so that Turtle takes it as a
// decimal.
std::string number(float v)
{
    char text[64] = {};
    const auto readsBack = [&] { return static_cast<float>(std::strtod(text, nullptr)) == v; };
    const double magnitude = std::fabs(static_cast<double>(v));
    bool found = false;
    if (magnitude == 0.0 || (magnitude >= 1e-3 && magnitude < 1e7)) {
        for (int decimals = 1; decimals <= 12 && !found; ++decimals) {
            std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(v));
            found = readsBack();
        }
    }
    for (int digits = 1; digits <= 9 && !found; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
        found = readsBack();
    }
    std::string s = text;
    if (s.find_first_of(".e") == std::string::npos)
        s += ".0";
    return s;
}

std::string presetUri(int32_t program)
{
    return std::string(kPluginUri) + ":program:" + std::to_string(program);
}

const char kPrefixes[] =
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix log:   <http://lv2plug.in/ns/ext/log#> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

std::string manifest(const std::string& binary, const std::string& uiBinary, int32_t programs)
{
    std::string t = kPrefixes;
    t += "<" + std::string(kPluginUri) + ">\n    a lv2:Plugin ;\n    lv2:binary <" + binary +
         "> ;\n    rdfs:seeAlso <gyre.ttl> .\n";
    if (!uiBinary.empty()) {
        t += "\n<" + std::string(kUiUri) + ">\n    a ui:X11UI ;\n    ui:binary <" + uiBinary +
             "> ;\n    rdfs:seeAlso <gyre.ttl> .\n";
    }
    for (int32_t p = 0; p < programs; ++p) {
        t += "\n<" + presetUri(p) + ">\n    a pset:Preset ;\n    lv2:appliesTo <" + kPluginUri +
             "> ;\n    rdfs:seeAlso <presets.ttl> .\n";
    }
    return t;
}

// The effect's text for one of its parameters at `value`, with Sync at
// `sync` (the unit and text of Speed follow it); both are put back after.
std::string textAt(EffectRecord* r, int32_t opcode, int32_t parameter, float value, float sync)
{
    const float before = r->getParamEntry(r, parameter);
    const float syncBefore = r->getParamEntry(r, kSync);
    r->setParamEntry(r, kSync, sync);
    r->setParamEntry(r, parameter, value);
    const std::string text = paramText(r, opcode, parameter);
    r->setParamEntry(r, parameter, before);
    r->setParamEntry(r, kSync, syncBefore);
    return text;
}

// The LV2 unit for the effect's unit text; none for a text without one.
const char* lv2Unit(const std::string& effectUnit)
{
    if (effectUnit == "Hz")
        return "units:hz";
    if (effectUnit == "%")
        return "units:pc";
    return nullptr;
}

std::string controlPort(EffectRecord* r, uint32_t port)
{
    const ControlPortInfo& info = kControlPorts[port];
    const int32_t p = info.parameter;
    // Speed Note reads as the effect shows Speed with Sync on; every other
    // port, Speed in Hz among them, as with Sync off.
    const float sync = PortUnits::sets(port, 0.0f) ? 0.0f : 1.0f;
    const float initial = r->getParamEntry(r, p);
    const std::string unit = textAt(r, opGetParamUnit, p, initial, sync);
    std::string name = paramText(r, opGetParamName, p);
    if (info.kind == PortKind::Note)
        name += " " + unit;   // "Speed Note", beside "Speed" in Hz

    std::string t = "[\n        a lv2:InputPort , lv2:ControlPort ;\n";
    t += "        lv2:index " + std::to_string(port) + " ;\n";
    t += "        lv2:symbol " + quoted(info.symbol) + " ;\n";
    t += "        lv2:name " + quoted(name) + " ;\n";
    t += "        lv2:default " + number(PortUnits::toPort(port, initial)) + " ;\n";
    t += "        lv2:minimum " + number(PortUnits::toPort(port, 0.0f)) + " ;\n";
    t += "        lv2:maximum " + number(PortUnits::toPort(port, 1.0f)) + " ;\n";
    if (const char* u = lv2Unit(unit))
        t += "        units:unit " + std::string(u) + " ;\n";
    if (info.kind == PortKind::Toggle)
        t += "        lv2:portProperty lv2:toggled ;\n";
    if (info.kind == PortKind::Shape || info.kind == PortKind::Note) {
        t += "        lv2:portProperty lv2:integer , lv2:enumeration ;\n";
        const int last = static_cast<int>(PortUnits::toPort(port, 1.0f));
        for (int n = 0; n <= last; ++n) {
            const float v = static_cast<float>(n);
            const std::string label =
                textAt(r, opGetParamText, p, PortUnits::toEffect(port, v), sync);
            t += std::string(n == 0 ? "        lv2:scalePoint " : " ,\n            ") +
                 "[ rdfs:label " + quoted(label) + " ; rdf:value " + number(v) + " ]";
        }
        t += " ;\n";
    }
    t += "        rdfs:comment " + quoted(info.comment) + "\n    ]";
    return t;
}

// The editor as the plug-in's UI: it needs the host's window alone. It takes
// the host's idle calls where they come (some hosts call them without
// saying so) and drives itself where they don't, tells the host its size and
// the bounds of its drags where the host listens, and shows every control
// port. It takes the host's scale (ui:scaleFactor) when the editor opens and
// while it runs.
std::string uiDescription()
{
    std::string t = "\n<" + std::string(kUiUri) + ">\n"
                    "    a ui:X11UI ;\n"
                    "    lv2:requiredFeature ui:parent ;\n"
                    "    lv2:optionalFeature ui:idleInterface , ui:resize , ui:touch , log:log , "
                    "urid:map , opts:options ;\n"
                    "    lv2:extensionData ui:idleInterface , opts:interface ;\n"
                    "    opts:supportedOption ui:scaleFactor ;\n"
                    "    ui:portNotification ";
    for (uint32_t port = 0; port < kControlPortCount; ++port) {
        t += std::string(port ? " , " : "") + "[\n        ui:plugin <" + kPluginUri +
             "> ;\n        lv2:symbol " + quoted(kControlPorts[port].symbol) +
             " ;\n        ui:protocol ui:floatProtocol\n    ]";
    }
    return t + " .\n";
}

std::string description(EffectRecord* r, bool withUi)
{
    std::string t = kPrefixes;
    const std::string project = std::string(kPluginUri) + ":project";
    t += "<" + project + ">\n"
         "    a doap:Project ;\n"
         "    doap:name \"Gyre\" ;\n"
         "    doap:maintainer [ foaf:name \"Kestrova\" ] .\n\n";
    t += "<" + std::string(kPluginUri) + ">\n"
         "    a lv2:Plugin , lv2:ModulatorPlugin ;\n"
         "    lv2:project <" + project + "> ;\n"
         "    doap:name \"Gyre\" ;\n"
         "    lv2:minorVersion " + std::to_string(GYRE_LV2_MINOR_VERSION) + " ;\n"
         "    lv2:microVersion " + std::to_string(GYRE_LV2_MICRO_VERSION) + " ;\n"
         "    rdfs:comment \"A modulator: the input times a mix of itself and a cosine carrier "
         "whose pitch an LFO raises, free or locked to the host's tempo.\" ;\n"
         "    lv2:optionalFeature lv2:hardRTCapable , urid:map , log:log ;\n";
    if (withUi)
        t += "    ui:ui <" + std::string(kUiUri) + "> ;\n";
    t += "    lv2:port ";
    for (uint32_t port = 0; port < kControlPortCount; ++port)
        t += controlPort(r, port) + " , ";
    for (const AudioPortInfo& a : kAudioPorts) {
        t += "[\n        a " + std::string(a.input ? "lv2:InputPort" : "lv2:OutputPort") +
             " , lv2:AudioPort ;\n        lv2:index " + std::to_string(a.index) +
             " ;\n        lv2:symbol " + quoted(a.symbol) + " ;\n        lv2:name " +
             quoted(a.name) + "\n    ] , ";
    }
    t += "[\n        a lv2:InputPort , atom:AtomPort ;\n"
         "        lv2:index " + std::to_string(kPortTime) + " ;\n"
         "        lv2:symbol \"time\" ;\n"
         "        lv2:name \"Time\" ;\n"
         "        atom:bufferType atom:Sequence ;\n"
         "        atom:supports time:Position ;\n"
         "        lv2:portProperty lv2:connectionOptional ;\n"
         "        rdfs:comment \"The host's tempo and position for Sync.\"\n"
         "    ] .\n";
    if (withUi)
        t += uiDescription();
    return t;
}

std::string presets(EffectRecord* r, int32_t programs)
{
    std::string t = kPrefixes;
    for (int32_t p = 0; p < programs; ++p) {
        r->dispatchEntry(r, opSetProgram, 0, p, nullptr, 0.0f);
        char name[256] = {};
        r->dispatchEntry(r, opGetProgramName, 0, 0, name, 0.0f);
        t += "<" + presetUri(p) + ">\n    a pset:Preset ;\n    lv2:appliesTo <" + kPluginUri +
             "> ;\n    rdfs:label " + quoted(name) + " ;\n    lv2:port ";
        for (uint32_t port = 0; port < kControlPortCount; ++port) {
            const float value = r->getParamEntry(r, kControlPorts[port].parameter);
            t += std::string(port ? " , " : "") + "[ lv2:symbol " +
                 quoted(kControlPorts[port].symbol) + " ; pset:value " +
                 number(PortUnits::toPort(port, value)) + " ]";
        }
        t += " .\n\n";
    }
    r->dispatchEntry(r, opSetProgram, 0, 0, nullptr, 0.0f);
    return t;
}

bool writeFile(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: gyre-lv2-bundle BUNDLE_DIR BINARY_FILE_NAME [UI_FILE_NAME]\n");
        return 2;
    }
    EffectRecord* record = pluginMain(&answer, nullptr);
    if (!record) {
        std::fprintf(stderr, "gyre-lv2-bundle: the effect refused to open\n");
        return 1;
    }
    const std::string dir = argv[1];
    const std::string uiBinary = argc == 4 ? argv[3] : "";
    // Descriptions and presets come from a new effect: program 0's values
    // are the ports' defaults.
    const std::string plugin = description(record, !uiBinary.empty());
    const std::string programs = presets(record, record->programCount);
    const bool ok = writeFile(dir + "/manifest.ttl", manifest(argv[2], uiBinary, record->programCount)) &&
                    writeFile(dir + "/gyre.ttl", plugin) &&
                    writeFile(dir + "/presets.ttl", programs);
    record->dispatchEntry(record, opClose, 0, 0, nullptr, 0.0f);
    if (!ok) {
        std::fprintf(stderr, "gyre-lv2-bundle: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
