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

}  // namespace bench
