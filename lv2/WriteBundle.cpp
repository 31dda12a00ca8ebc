// gyre-lv2-bundle: writes the Turtle files of the LV2 bundle, asking the
// effect itself, through its record as any host would, for the parameter
// names, program names and values and the wave-shape texts, so that what
// hosts read cannot drift from the engine:
//   gyre-lv2-bundle BUNDLE_DIR BINARY_FILE_NAME
#include "host/Opcodes.h"
#include "host/PluginMain.h"
#include "lv2/PortTable.h"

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
// and rounded to float, the way LV2 hosts read port values. Always with a
// point or an exponent, so that Turtle takes it as a decimal.
std::string number(float v)
{
    char text[64] = {};
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
        if (static_cast<float>(std::strtod(text, nullptr)) == v)
            break;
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
    "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

std::string manifest(const std::string& binary, int32_t programs)
{
    std::string t = kPrefixes;
    t += "<" + std::string(kPluginUri) + ">\n    a lv2:Plugin ;\n    lv2:binary <" + binary +
         "> ;\n    rdfs:seeAlso <gyre.ttl> .\n";
    for (int32_t p = 0; p < programs; ++p) {
        t += "\n<" + presetUri(p) + ">\n    a pset:Preset ;\n    lv2:appliesTo <" + kPluginUri +
             "> ;\n    rdfs:seeAlso <presets.ttl> .\n";
    }
    return t;
}

std::string controlPort(EffectRecord* r, int32_t index)
{
    const ControlPortInfo& info = kControlPorts[index];
    const float initial = r->getParamEntry(r, index);
    std::string t = "[\n        a lv2:InputPort , lv2:ControlPort ;\n";
    t += "        lv2:index " + std::to_string(kFirstControlPort + index) + " ;\n";
    t += "        lv2:symbol " + quoted(info.symbol) + " ;\n";
    t += "        lv2:name " + quoted(paramText(r, opGetParamName, index)) + " ;\n";
    t += "        lv2:default " + number(initial) + " ;\n";
    t += "        lv2:minimum 0.0 ;\n        lv2:maximum 1.0 ;\n";
    if (info.coefficient)
        t += "        units:unit units:coef ;\n";
    if (info.kind == ControlKind::Toggle)
        t += "        lv2:portProperty lv2:toggled ;\n";
    if (info.kind == ControlKind::Enumeration) {
        t += "        lv2:portProperty lv2:enumeration ;\n";
        for (int shape = 0; shape <= 4; ++shape) {
            const float v = shape * 0.25f;
            r->setParamEntry(r, index, v);
            t += std::string(shape == 0 ? "        lv2:scalePoint " : " , ") + "[ rdfs:label " +
                 quoted(paramText(r, opGetParamText, index)) + " ; rdf:value " + number(v) + " ]";
        }
        r->setParamEntry(r, index, initial);
        t += " ;\n";
    }
    t += "        rdfs:comment " + quoted(info.comment) + "\n    ]";
    return t;
}

std::string description(EffectRecord* r)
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
         "    lv2:optionalFeature lv2:hardRTCapable , urid:map , log:log ;\n"
         "    lv2:port ";
    for (int32_t i = 0; i < kParamCount; ++i)
        t += controlPort(r, i) + " , ";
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
        for (int32_t i = 0; i < kParamCount; ++i) {
            t += std::string(i ? " , " : "") + "[ lv2:symbol " + quoted(kControlPorts[i].symbol) +
                 " ; pset:value " + number(r->getParamEntry(r, i)) + " ]";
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: gyre-lv2-bundle BUNDLE_DIR BINARY_FILE_NAME\n");
        return 2;
    }
    EffectRecord* record = pluginMain(&answer);
    if (!record) {
        std::fprintf(stderr, "gyre-lv2-bundle: the effect refused to open\n");
        return 1;
    }
    const std::string dir = argv[1];
    // Descriptions and presets come from a new effect: program 0's values
    // are the ports' defaults.
    const std::string plugin = description(record);
    const std::string programs = presets(record, record->programCount);
    const bool ok = writeFile(dir + "/manifest.ttl", manifest(argv[2], record->programCount)) &&
                    writeFile(dir + "/gyre.ttl", plugin) &&
                    writeFile(dir + "/presets.ttl", programs);
    record->dispatchEntry(record, opClose, 0, 0, nullptr, 0.0f);
    if (!ok) {
        std::fprintf(stderr, "gyre-lv2-bundle: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
