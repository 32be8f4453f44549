/*
 * Runs the program through the shell, with its input in a temporary file and its output read from
 * a pipe until it ends.
 */
#include "testing/program_lines.h"

#include <cstdio>
#include <fstream>

#include <sys/wait.h>

#include "testing/temp_folder.h"

namespace Corvane::Testing {

ProgramLines RunProgramLines(const std::string& program, const std::vector<std::string>& input) {
    TempFolder tmp;
    const auto requests = tmp.Path() / "input.txt";
    {
        // Leaving this scope flushes and closes the file before the command reads it.
        std::ofstream in(requests);
        for (const auto& line : input) in << line << "\n";
    }
    ProgramLines out;
    const std::string cmd = program + " < " + requests.string() + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    std::string line;
    char buf[65536];
    while (std::fgets(buf, sizeof buf, p)) {
        // A line longer than the buffer arrives in pieces, which are joined until the one that
        // ends in a newline.
        line += buf;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            out.lines.push_back(std::move(line));
            line.clear();
        }
    }
    if (!line.empty()) out.lines.push_back(line);
    int status = ::pclose(p);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

}  // namespace Corvane::Testing
