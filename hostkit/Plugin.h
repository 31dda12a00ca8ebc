// Plugin: plays the host for a plug-in started through its main: answers its
// requests from a small script and records them for the program to read.
// The plug-in comes from a library loaded by path (the DLL under Wine,
// Gyre.so) or is the core linked into the program itself.
#pragma once

#include "host/TransportInfo.h"
#include "hostkit/Library.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace hostkit {

// One request the plug-in sent to the host.
struct Request {
    EffectRecord* record;
    int32_t code;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
};

// The request function is a plain function without a context, so one host
// at a time answers it: the Plugin made last (a new one takes over; one
// going away leaves none). Requests may come on any thread.
class Plugin {
public:
    // What is kept of the requests. Idles come by the hundred during a drag
    // and are left out where only the hook counts them; a host that opens
    // thousands of effects keeps nothing but the count of strays.
    enum class Recording { Everything, AllButIdles, Nothing };

    // The linked core, or a main found elsewhere.
    explicit Plugin(PluginMainFn main, Recording recording = Recording::Everything);
    // Loads the library; ok() says whether it worked.
    explicit Plugin(const std::string& path, Recording recording = Recording::Everything);
    ~Plugin();   // unloads a library it loaded: every effect must be closed by then
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    bool ok() const { return entry != nullptr; }
    const std::string& error() const { return problem; }

    // main with this host's request function; null when the plug-in refused.
    // The record counts as live until close.
    EffectRecord* open();
    // opClose through the record; answers what the entry answered.
    intptr_t close(EffectRecord* record);

    // The script. Answers to reqHostVersion and reqGetTime, and a hook that
    // sees every request after it is recorded and may answer it (return true
    // to use `answer`); every other request is answered 0.
    intptr_t versionAnswer = 2400;
    bool answerTime = true;
    TransportInfo transport{};
    std::function<bool(const Request& call, intptr_t& answer)> hook;
    // The editor's request to resize its window (width, height): answered 1
    // when this resizes the host's window and says so, 0 without one, as by
    // a host that refuses or ignores it.
    std::function<bool(int32_t width, int32_t height)> resizeEditor;

    Recording recording;   // set on construction; change it only before the first open

    // The recorder; any thread.
    std::vector<Request> calls() const;
    int count(int32_t code) const;
    void clearCalls();
    // Requests that named no live record, or a null record where only the
    // version request may (it comes before main has made the record). A
    // plug-in that does this confuses a real host. Counts only the records
    // opened through open().
    int strays() const { return strayCount.load(); }

    // The request function every effect of this host is given.
    static intptr_t callback(EffectRecord* record, int32_t code, int32_t index, intptr_t value,
                             void* ptr, float opt);

protected:
    // For a host that finds its main only when first asked to open.
    void setMain(PluginMainFn main);

private:
    intptr_t answer(const Request& call);

    std::unique_ptr<Library> library;   // null for a linked core
    PluginMainFn entry;
    std::string problem;
    mutable std::mutex lock;            // guards recorded and live
    std::vector<Request> recorded;
    std::set<EffectRecord*> live;
    std::atomic<int> strayCount{0};
};

}  // namespace hostkit
