/*
 * Builds the manual's facts as one Json object. makeFacts opens the effect through hostkit as a
 * host would and steps through every program, reading each parameter's shown text. It keeps
 * program 1's texts, without their units, as the defaults. It then adds a row per parameter from
 * kParams, the shape and note tables, the size menu's captions, the editor's size, the control
 * places the caller passes in, and the pictured program numbers. The helpers in the anonymous
 * namespace turn numbers, kinds and captions into the texts the editor displays.
 */
#include "tools/manual/Facts.h"

#include "editor/EditorScale.h"
#include "editor/EditorTexts.h"
#include "effect/Parameters.h"
#include "host/Opcodes.h"
#include "host/PluginMain.h"
#include "hostkit/Effect.h"
#include "toolkit/Scale.h"

#include <cstdio>
#include <cstring>

namespace {

// A number as users read it: at most four decimals, no trailing zeros.
std::string plainNumber(double x)
{
    // Rounds to four decimals first, then trims: 2.5 gives "2.5000" and then "2.5", and 3 gives
    // "3.0000", then "3.", then "3".
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", x);
    std::string s = text;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    // The dot goes only after the zeros, so an integral value keeps no trailing dot.
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A tiny negative such as -0.00001 prints as "-0.0000" and trims to "-0", which is shown as
    // "0".
    return s == "-0" ? "0" : s;
}

const char* kindName(ParamKind kind)
{
    switch (kind) {
    case ParamKind::Continuous: return "continuous";
    case ParamKind::Switch: return "switch";
    case ParamKind::Shape: return "shape";
    case ParamKind::Rate: return "rate";
    }
    // Reached only for a kind outside the four cases above; that kind then gets an empty name in
    // the facts.
    return "";
}

// Drops every '&' in the caption, including both bytes of "&&", so the menu texts read as plain
// words.
std::string withoutAmpersand(const char* caption)
{
    std::string s;
    for (const char* c = caption; *c; ++c) {
        if (*c != '&')
            s += *c;
    }
    return s;
}

// What the editor shows for parameter `index` at `v` while Sync is `syncOn`:
// its field's text, the lit button's name, or, for Input Level, which has no
// control, the host's text with its unit.
std::string shownText(hostkit::Effect& effect, int32_t index, float v, bool syncOn)
{
    // The parameters with their own formatters are handled first; Speed's text depends on Sync,
    // which the caller reads once per program.
    const ParamInfo& p = kParams[index];
    switch (index) {
    case kPitch: return pitchText(v);
    case kDepth:
    case kOutputLevel:
    case kMixLevel: return percentText(v);
    case kSpeed: return syncOn ? noteText(v) : freeRateText(v);
    case kWaveForm: return kShapeNames[shapeNumber(v)];
    default: break;
    }
    // Any other switch shows the text of its lit side; 0.5 and below count as off.
    if (p.kind == ParamKind::Switch)
        return v > 0.5f ? p.onText : p.offText;
    // Zeroed buffers keep the text terminated even if the effect writes nothing for this index.
    char text[256] = {};
    char unit[256] = {};
    effect.dispatch(opGetParamText, index, 0, text);
    effect.dispatch(opGetParamUnit, index, 0, unit);
    return std::string(text) + unit;
}

// The number of a shown text without its unit.
std::string withoutUnit(const std::string& shown, const char* unit)
{
    const size_t n = std::strlen(unit);
    if (n && shown.size() >= n && shown.compare(shown.size() - n, n, unit) == 0)
        return shown.substr(0, shown.size() - n);
    return shown;
}

}  // namespace

Json makeFacts(int32_t editorWidth, int32_t editorHeight,
               const std::vector<ControlPlace>& controls,
               const std::vector<int32_t>& programPictures)
{
    Json facts = Json::object();
    facts.set("version", GYRE_VERSION);

    // The effect without an editor, asked as a host asks it.
    hostkit::Plugin plugin([](HostRequestFn host) { return pluginMain(host, nullptr); },
                           hostkit::Plugin::Recording::Nothing);
    // With answerTime false the plugin gives no transport, so the texts come from the program
    // values alone.
    plugin.answerTime = false;
    hostkit::Effect effect(plugin, hostkit::Effect::Start::Ready);

    Json programs = Json::array();
    // Filled only while n is 0 and read later by the parameter rows.
    std::string defaults[kParamCount];   // program 1's, as the editor shows them
    for (int32_t n = 0; n < kProgramCount; ++n) {
        // The program number travels as the call's value argument; programs are numbered from 0
        // here and from 1 in the facts.
        effect.dispatch(opSetProgram, 0, n);
        char name[256] = {};
        effect.dispatch(opGetProgramName, 0, 0, name);
        // Read after the program change, because each program sets its own Sync.
        const bool syncOn = effect.parameter(kSync) > 0.5f;
        Json values = Json::object();
        for (int32_t i = 0; i < kParamCount; ++i) {
            const std::string shown = shownText(effect, i, effect.parameter(i), syncOn);
            values.set(kParams[i].id, shown);
            if (n == 0)
                defaults[i] = withoutUnit(shown, kParams[i].unit);
        }
        programs.push(Json::object()
                          .set("number", n + 1)
                          .set("name", std::string(name))
                          .set("values", values));
    }
    // Puts the effect back on program 1 after the last program has been read.
    effect.dispatch(opSetProgram, 0, 0);
    facts.set("programs", programs);

    Json params = Json::array();
    for (const ParamInfo& p : kParams) {
        // Only continuous and rate parameters get a min and a max; the others get empty strings.
        const bool ranged = p.kind == ParamKind::Continuous || p.kind == ParamKind::Rate;
        // The free rate is shown as the engine computes it, in single precision.
        const double low = p.kind == ParamKind::Rate ? p.display.inSingle(0.0f) : p.display.shown(0.0);
        const double high = p.kind == ParamKind::Rate ? p.display.inSingle(1.0f) : p.display.shown(1.0);
        Json row = Json::object();
        row.set("index", p.index)
            .set("name", p.name)
            .set("id", p.id)
            .set("kind", kindName(p.kind))
            .set("unit", p.unit)
            .set("min", ranged ? plainNumber(low) : "")
            .set("max", ranged ? plainNumber(high) : "")
            .set("off", p.offText)
            .set("on", p.onText)
            .set("comment", p.comment)
            .set("default", defaults[p.index]);
        params.push(row);
    }
    facts.set("params", params);

    Json shapes = Json::array();
    for (const char* shape : kShapeNames)
        shapes.push(shape);
    facts.set("shapes", shapes);

    Json notes = Json::array();
    for (int32_t i = 0; i < kNoteCount; ++i)
        notes.push(Json::object()
                       .set("name", kNoteNames[i])
                       .set("quarters", plainNumber(kNoteLengths[i])));
    facts.set("notes", notes);

    Json menu = Json::array();
    Json scales = Json::array();
    // Menu order: the automatic entry, one caption for each offered size, then the save entry;
    // scales lists the same sizes in that same order.
    menu.push(withoutAmpersand(EditorScale::kAutoCaption));
    for (int32_t size : scale::kOffered) {
        char caption[16];
        EditorScale::sizeCaption(size, caption, sizeof caption);
        menu.push(withoutAmpersand(caption));
        scales.push(size);
    }
    menu.push(withoutAmpersand(EditorScale::kSaveCaption));
    facts.set("size_menu", menu);
    facts.set("scales", scales);

    facts.set("editor", Json::object().set("width", editorWidth).set("height", editorHeight));

    Json places = Json::array();
    // The index is cast to int32_t because a size_t would match both of Json's integer
    // constructors and make the call ambiguous.
    for (size_t i = 0; i < controls.size(); ++i) {
        const ControlPlace& c = controls[i];
        Json ids = Json::array();
        for (const std::string& id : c.params)
            ids.push(id);
        places.push(Json::object()
                        .set("number", static_cast<int32_t>(i + 1))
                        .set("key", c.key)
                        .set("param", c.params.size() == 1 ? Json(c.params[0]) : Json())
                        .set("params", ids)
                        .set("rect", Json::array().push(c.left).push(c.top).push(c.right).push(c.bottom))
                        .set("picture", "pictures/control-" + c.key + ".png"));
    }
    facts.set("controls", places);

    Json pictured = Json::array();
    for (int32_t n : programPictures)
        pictured.push(n);
    facts.set("program_pictures", pictured);

    // Closed only after every query has been made.
    effect.close();
    return facts;
}
