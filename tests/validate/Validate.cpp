// gyre-validate: loads the plug-in DLL as a host does and runs the
// reliability battery against it.
//
//   gyre-validate [--seed N] [--level 1..3] [--dll PATH] [--only 3,5]
//                 [--scale K]
//
// One line per scenario, PASS or FAIL, then "N passed, N failed"; the exit
// code is 1 when anything failed, 2 when the command line or the DLL is
// wrong and 3 when the plug-in crashed the process. The same seed replays the same actions.
#include "tests/validate/Harness.h"
#include "tests/validate/Random.h"
#include "tests/validate/Scenarios.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <windows.h>

namespace {

struct Options {
    uint64_t seed = 1;
    int level = 3;
    int scale = 1;
    std::string dll = "Gyre.dll";
    std::set<int> only;
};

void usage()
{
    std::fprintf(stderr, "usage: gyre-validate [--seed N] [--level 1..3] [--dll PATH] "
                         "[--only N,N...] [--scale K]\n");
}

bool parseNumber(const char* text, unsigned long long& out)
{
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    return end && end != text && *end == '\0';
}

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* next = argv[++i];
        unsigned long long n = 0;
        if (arg == "--seed" && parseNumber(next, n)) {
            options.seed = n;
        } else if (arg == "--level" && parseNumber(next, n) && n >= 1 && n <= 3) {
            options.level = static_cast<int>(n);
        } else if (arg == "--scale" && parseNumber(next, n) && n >= 1 && n <= 1000) {
            options.scale = static_cast<int>(n);
        } else if (arg == "--dll") {
            options.dll = next;
        } else if (arg == "--only") {
            std::string list = next;
            size_t start = 0;
            while (start <= list.size()) {
                size_t comma = list.find(',', start);
                std::string item = list.substr(start, comma == std::string::npos ? std::string::npos
                                                                                 : comma - start);
                if (!parseNumber(item.c_str(), n))
                    return false;
                options.only.insert(static_cast<int>(n));
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else {
            return false;
        }
    }
    return true;
}

// A crash in the plug-in is the battery's loudest finding: report it on the
// spot and end, rather than leave the process to a debugger that never
// answers under CI.
const char* currentScenario = "start-up";

LONG WINAPI reportCrash(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    std::printf("FAIL crash in %s: exception 0x%08lx at %p", currentScenario,
                static_cast<unsigned long>(record->ExceptionCode), record->ExceptionAddress);
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2)
        std::printf(" (%s %p)", record->ExceptionInformation[0] ? "writing" : "reading",
                    reinterpret_cast<void*>(record->ExceptionInformation[1]));
    std::printf("\n");
    std::fflush(stdout);
    ExitProcess(3);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        usage();
        return 2;
    }
    SetUnhandledExceptionFilter(reportCrash);
    // Thousands of effects come and go: the host keeps only the count of
    // requests that name none of them.
    hostkit::Plugin host(options.dll, hostkit::Plugin::Recording::Nothing);
    if (!host.ok()) {
        std::fprintf(stderr, "gyre-validate: %s\n", host.error().c_str());
        return 2;
    }
    answerTimePerThread(host);
    std::printf("gyre-validate: %s, seed %llu, level %d%s\n", options.dll.c_str(),
                static_cast<unsigned long long>(options.seed), options.level,
                options.scale > 1 ? (", scale " + std::to_string(options.scale)).c_str() : "");
    std::fflush(stdout);

    int passed = 0, failed = 0;
    for (const Scenario& scenario : kScenarios) {
        if (!options.only.empty() && options.only.count(scenario.number) == 0)
            continue;
        ScenarioRun run(host, Random::derive(options.seed, scenario.number), options.level,
                        options.scale);
        currentScenario = scenario.name;
        int straysBefore = host.strays();
        auto start = std::chrono::steady_clock::now();
        scenario.run(run);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (host.strays() != straysBefore)
            run.fail(std::to_string(host.strays() - straysBefore) +
                     " requests named no live effect");
        bool ok = run.faults == 0;
        (ok ? passed : failed) += 1;
        std::printf("%s %d %s: %s (%.1f s)\n", ok ? "PASS" : "FAIL", scenario.number,
                    scenario.name, run.summary.c_str(), seconds);
        for (const std::string& fault : run.firstFaults)
            std::printf("     %s\n", fault.c_str());
        if (run.faults > static_cast<int>(run.firstFaults.size()))
            std::printf("     ... %d faults in all\n", run.faults);
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
