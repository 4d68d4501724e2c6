#include "support/Commands.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tovnik::test {

std::string buildProgram(const std::string& name) { return std::string(TOVNIK_BINARY_DIR) + "/" + name; }

int runQuietly(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()); }

std::string commandOutput(const std::string& command)
{
    std::string text;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 256> chunk{};
    while (pipe && std::fgets(chunk.data(), chunk.size(), pipe.get())) {
        text += chunk.data();
    }
    return text;
}

} // namespace tovnik::test
