// The clipping tool: reads one job as JSON (from FILE or standard input) and
// writes the answer as JSON to standard output; --svg also draws subject,
// clip and result into an SVG file for a person to look at.
//
//   corvane_clip [--svg OUT.svg] [JOB.json]
//
// Exit status: 0 done, 1 the job was refused ({"error": "..."} is written),
// 2 usage or unreadable files.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/clip/clip_job.h"

namespace Clip = Corvane::Tools::Clip;

int main(int argc, char** argv) {
    std::string svgPath, inputPath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--svg") == 0 && i + 1 < argc) {
            svgPath = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "usage: corvane_clip [--svg OUT.svg] [JOB.json]\n");
            return 2;
        } else if (inputPath.empty()) {
            inputPath = argv[i];
        } else {
            std::fprintf(stderr, "usage: corvane_clip [--svg OUT.svg] [JOB.json]\n");
            return 2;
        }
    }

    std::string text;
    if (inputPath.empty() || inputPath == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(inputPath, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "corvane_clip: cannot read %s\n", inputPath.c_str());
            return 2;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    auto refuse = [](const std::string& message) {
        std::cout << nlohmann::json{{"error", message}}.dump() << '\n';
        return 1;
    };
    Clip::JobResult result;
    try {
        result = Clip::RunJob(nlohmann::json::parse(text));
    } catch (const nlohmann::json::exception& e) {
        return refuse(std::string("malformed job: ") + e.what());
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    std::cout << result.answer.dump() << '\n';

    if (!svgPath.empty()) {
        std::ofstream out(svgPath, std::ios::binary);
        out << Clip::RenderSvg(result);
        if (!out) {
            std::fprintf(stderr, "corvane_clip: cannot write %s\n", svgPath.c_str());
            return 2;
        }
    }
    return 0;
}
