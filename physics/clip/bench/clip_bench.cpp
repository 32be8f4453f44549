// Clipping engine speed against an independent geometry engine (shapely, timed by
// tools/clip/oracle_bench.py on the same inputs in the same run): random
// polygon pairs of 10^3, 10^4 and 10^5 vertices through intersection and
// union, and the round offset of a 10^4-vertex polygon. Prints seconds per
// operation, the ratio to the oracle, the exponent of time against n and heap
// allocations per operation. Figures only; nothing is asserted.
//   physics_clip_bench [--benchmark_min_time=SECONDS]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "physics/clip/clip_offset.h"
#include "testing/bench_support.h"

namespace {

using namespace Ostrel;

uint64_t g_state = 0x2545F4914F6CDD1DULL;
uint64_t NextRandom() {
    uint64_t z = (g_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
double Uniform() { return static_cast<double>(NextRandom() >> 11) * (1.0 / 9007199254740992.0); }

// A star-shaped simple polygon: sorted random angles, a random wavy radius
// and jitter of about the vertex spacing, so that the outlines cross a few
// dozen times plus locally (independent random radii would make every scan
// line cross most edges).
Path StarPolygon(int n, double cx, double cy, double radius) {
    std::vector<double> angles(n);
    for (double& a : angles) a = Uniform() * 6.283185307179586;
    std::sort(angles.begin(), angles.end());
    const double phase = Uniform() * 6.283185307179586;
    const double spacing = 6.283185307179586 * radius / n;
    Path p;
    for (double a : angles) {
        const double r = radius * (0.8 + 0.15 * std::sin(7 * a + phase)) + 2 * spacing * Uniform();
        IntPoint pt(std::trunc(cx + r * std::cos(a)), std::trunc(cy + r * std::sin(a)));
        if (p.empty() || !(pt == p.back())) p.push_back(pt);
    }
    return p;
}

struct Case {
    std::string name;
    std::string op;
    int n;
    Path subject, clip;
    double delta = 0;
    double seconds = 0;
    double allocations = 0;
    double oracle = -1;
};

double RunOnce(const Case& c) {
    if (c.op == "offset") {
        ClipOffset o;
        o.AddPath(c.subject, jtRound, etClosedPolygon);
        Paths out;
        o.Execute(out, c.delta);
        return static_cast<double>(out.size());
    }
    ClipEngine e;
    e.AddPath(c.subject, ptSubject, true);
    e.AddPath(c.clip, ptClip, true);
    Paths out;
    e.Execute(c.op == "intersection" ? ctIntersection : ctUnion, out, pftNonZero);
    return static_cast<double>(out.size());
}

void Measure(Case& c, double minTime) {
    using Clock = std::chrono::steady_clock;
    const long long allocBefore = Corvane::Testing::AllocationCount();
    RunOnce(c);
    c.allocations = static_cast<double>(Corvane::Testing::AllocationCount() - allocBefore);
    int runs = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        RunOnce(c);
        ++runs;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < minTime);
    c.seconds = elapsed / runs;
}

nlohmann::json PathJson(const Path& p) {
    nlohmann::json a = nlohmann::json::array();
    for (const IntPoint& pt : p) a.push_back({pt.X, pt.Y});
    return a;
}

// Runs the oracle on the same cases; false when it is not there.
bool RunOracle(std::vector<Case>& cases, double minTime) {
    nlohmann::json job{{"min_time", minTime}, {"cases", nlohmann::json::array()}};
    for (const Case& c : cases) {
        nlohmann::json j{{"name", c.name}, {"op", c.op}, {"subject", PathJson(c.subject)}};
        if (c.op == "offset") {
            j["delta"] = c.delta;
            // Segments per quarter circle matching an arc tolerance of 0.25.
            j["resolution"] = static_cast<int>(std::ceil(3.141592653589793 / std::acos(1 - 0.25 / c.delta) / 4));
        } else {
            j["clip"] = PathJson(c.clip);
        }
        job["cases"].push_back(j);
    }
    const std::string input = "/tmp/physics_clip_bench_" + std::to_string(::getpid()) + ".json";
    std::ofstream(input) << job.dump();
    const std::string cmd = std::string("/usr/bin/python3 ") + CLIP_ORACLE_BENCH + " " + input + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while (p != nullptr && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (p != nullptr) ::pclose(p);
    std::remove(input.c_str());
    nlohmann::json times = nlohmann::json::parse(out, nullptr, false);
    if (!times.is_object() || times.contains("error")) return false;
    for (Case& c : cases)
        if (times.contains(c.name)) c.oracle = times[c.name].get<double>();
    return true;
}

// Least-squares slope of log(seconds) against log(n).
double Exponent(const std::vector<const Case*>& series, bool oracle) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double k = static_cast<double>(series.size());
    for (const Case* c : series) {
        const double x = std::log(static_cast<double>(c->n));
        const double y = std::log(oracle ? c->oracle : c->seconds);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    return (k * sxy - sx * sy) / (k * sxx - sx * sx);
}

}  // namespace

int main(int argc, char** argv) {
    double minTime = 0.2;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_min_time=", 21) == 0) minTime = std::atof(argv[i] + 21);

    std::vector<Case> cases;
    for (int n : {1000, 10000, 100000}) {
        const Path a = StarPolygon(n, 0, 0, 1e6);
        const Path b = StarPolygon(n, 2e5, 1e5, 1e6);
        for (const char* op : {"intersection", "union"})
            cases.push_back(Case{std::string(op) + "/" + std::to_string(n), op, n, a, b});
    }
    cases.push_back(Case{"offset/10000", "offset", 10000, StarPolygon(10000, 0, 0, 1e6), {}, 1000});

    for (Case& c : cases) Measure(c, minTime);
    const bool oracle = RunOracle(cases, minTime);

    std::printf("%-20s %12s %12s %10s %14s\n", "case", "ours (s)", "oracle (s)", "ratio", "allocs/op");
    for (const Case& c : cases) {
        if (oracle && c.oracle > 0)
            std::printf("%-20s %12.6f %12.6f %10.3f %14.0f\n", c.name.c_str(), c.seconds, c.oracle, c.seconds / c.oracle,
                        c.allocations);
        else
            std::printf("%-20s %12.6f %12s %10s %14.0f\n", c.name.c_str(), c.seconds, "-", "-", c.allocations);
    }
    if (!oracle) std::printf("oracle: python3-shapely not available, no comparison\n");
    for (const char* op : {"intersection", "union"}) {
        std::vector<const Case*> series;
        for (const Case& c : cases)
            if (c.op == op) series.push_back(&c);
        std::printf("%s: time grows as n^%.2f", op, Exponent(series, false));
        if (oracle) std::printf(" (oracle n^%.2f)", Exponent(series, true));
        std::printf("\n");
    }
    return 0;
}
