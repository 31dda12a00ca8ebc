/*
 * Plugin plays the host for plug-in effects. open calls main with the static callback and keeps
 * each returned record in live. callback finds the Plugin through current and passes each request
 * to answer. answer counts requests from unknown records as strays, records them according to
 * Recording, and then answers from the hook or from the built-in cases. lock guards live, recorded
 * and strayCount, and the hook runs outside that lock.
 */
#include "hostkit/Plugin.h"

#include "host/Opcodes.h"

namespace hostkit {

namespace {

std::atomic<Plugin*> current{nullptr};

}  // namespace

Plugin::Plugin(PluginMainFn main, Recording recording) : recording(recording), entry(main)
{
    if (!entry)
        problem = "no main";
    // The most recently constructed Plugin takes over every request that arrives through callback.
    current = this;
}

Plugin::Plugin(const std::string& path, Recording recording)
    : recording(recording), library(new Library(path)), entry(library->main())
{
    problem = library->error();
    current = this;
}

void Plugin::setMain(PluginMainFn main)
{
    entry = main;
    problem = entry ? std::string() : "no main";
}

Plugin::~Plugin()
{
    Plugin* self = this;
    // current is cleared only if it still points here, so destroying an older Plugin does not
    // disconnect a newer one.
    current.compare_exchange_strong(self, nullptr);
}

EffectRecord* Plugin::open()
{
    // Without a main, open returns null and tracks nothing.
    EffectRecord* record = entry ? entry(&Plugin::callback) : nullptr;
    if (record) {
        std::lock_guard<std::mutex> guard(lock);
        live.insert(record);
    }
    return record;
}

intptr_t Plugin::close(EffectRecord* record)
{
    // opClose may still send requests, so the record is forgotten only after
    // its answer.
    const intptr_t answer = record->dispatchEntry(record, opClose, 0, 0, nullptr, 0.0f);
    std::lock_guard<std::mutex> guard(lock);
    live.erase(record);
    return answer;
}

std::vector<Request> Plugin::calls() const
{
    std::lock_guard<std::mutex> guard(lock);
    return recorded;
}

int Plugin::count(int32_t code) const
{
    std::lock_guard<std::mutex> guard(lock);
    int n = 0;
    for (const Request& call : recorded)
        n += call.code == code;
    return n;
}

void Plugin::clearCalls()
{
    std::lock_guard<std::mutex> guard(lock);
    recorded.clear();
}

intptr_t Plugin::answer(const Request& call)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // reqHostVersion is exempt because pluginMain asks for it with a null record before any
        // effect exists.
        if (call.code != reqHostVersion && (!call.record || live.count(call.record) == 0))
            ++strayCount;
        if (recording == Recording::Everything ||
            (recording == Recording::AllButIdles && call.code != reqIdle))
            recorded.push_back(call);
    }
    intptr_t scripted = 0;
    // A hook that returns true wins, and the value it set in scripted becomes the answer.
    if (hook && hook(call, scripted))
        return scripted;
    switch (call.code) {
    case reqHostVersion:
        return versionAnswer;
    case reqGetTime:
        // The answer is the address of this Plugin's transport member, which stays valid only as
        // long as the Plugin does.
        return answerTime ? reinterpret_cast<intptr_t>(&transport) : 0;
    case reqSizeWindow:
        return resizeEditor && resizeEditor(call.index, static_cast<int32_t>(call.value)) ? 1 : 0;
    default:
        return 0;
    }
}

intptr_t Plugin::callback(EffectRecord* record, int32_t code, int32_t index, intptr_t value,
                          void* ptr, float opt)
{
    Plugin* host = current.load();
    // Once no Plugin is current, every request answers 0.
    if (!host)
        return 0;
    return host->answer(Request{record, code, index, value, ptr, opt});
}

}  // namespace hostkit
