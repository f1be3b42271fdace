#pragma once
// The console reporter every benchmark program uses: it prints as usual and keeps the
// counters each program's main reads to print its verdict against its target.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Prints as usual and keeps, per benchmark, the counters of its median (with repetitions)
// or of its single run, for the verdict.
class VerdictReporter : public benchmark::ConsoleReporter {
public:
    VerdictReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        const Run* pick = nullptr;
        for (const Run& r : runs) {
            if (r.error_occurred)
                failed_[r.run_name.function_name] = r.error_message;
            else if (r.run_type == Run::RT_Aggregate ? r.aggregate_name == "median"
                                                     : !pick || pick->run_type == Run::RT_Iteration)
                pick = &r;
        }
        if (pick) results_[pick->run_name.function_name] = pick->counters;
    }
    // The counters, or null when the benchmark did not run; `error` says why it failed.
    const benchmark::UserCounters* Find(const std::string& name, std::string& error) const {
        if (auto f = failed_.find(name); f != failed_.end()) error = f->second;
        auto it = results_.find(name);
        return it == results_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, benchmark::UserCounters> results_;
    std::map<std::string, std::string> failed_;
};

// Runs this program's benchmarks and returns the counters of `name` for its verdict line.
// Null when that benchmark failed (its FAIL line is printed, `exitCode` 1) or was filtered
// out (`exitCode` 0). `label` and `target` word the line: "<label>: <why> (<target>): FAIL".
inline const benchmark::UserCounters* RunForVerdict(int argc, char** argv,
                                                    VerdictReporter& reporter, const char* name,
                                                    const char* label, const std::string& target,
                                                    int& exitCode) {
    exitCode = 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        exitCode = 2;
        return nullptr;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::string error;
    const benchmark::UserCounters* c = reporter.Find(name, error);
    if (!error.empty()) {
        std::printf("%s: %s (%s): FAIL\n", label, error.c_str(), target.c_str());
        exitCode = 1;
        return nullptr;
    }
    if (!c) std::printf("%s: not run (filtered out), no verdict\n", label);
    return c;
}

}  // namespace bench
