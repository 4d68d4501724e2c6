/*
 * Builds program paths and runs shell commands with standard input taken from /dev/null;
 * commandOutput collects standard output through a pipe.
 */
#include "support/Commands.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tovnik::test {

std::string buildProgram(const std::string& name) { return std::string(TOVNIK_BINARY_DIR) + "/" + name; }

namespace {

std::string withoutInput(const std::string& command) { return "exec < /dev/null; " + command; }

} // namespace

int runCommand(const std::string& command) { return std::system(withoutInput(command).c_str()); }

int runQuietly(const std::string& command) { return runCommand(command + " > /dev/null 2>&1"); }

std::string commandOutput(const std::string& command)
{
    std::string text;
    // pclose runs when pipe leaves scope; a failed popen leaves pipe null, so the loop never runs
    // and the result is empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(withoutInput(command).c_str(), "r"), pclose);
    std::array<char, 256> chunk{};
    while (pipe && std::fgets(chunk.data(), chunk.size(), pipe.get())) {
        text += chunk.data();
    }
    return text;
}

} // namespace tovnik::test
