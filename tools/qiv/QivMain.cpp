// tovnik-qiv: inspects scene files with the show's own loader.
//   tovnik-qiv dump FILE|@NAME          trace lines, then counts, hierarchy, curves and connections
//   tovnik-qiv eval FILE|@NAME TIME...  curve values and transform world matrices at each scene time
#include "scene/Scene.hpp"
#include "tools/qiv/QivInspect.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: tovnik-qiv dump FILE|@NAME\n       tovnik-qiv eval FILE|@NAME TIME...\n");
    return 2;
}

// Loads with standard output silenced, so that eval prints only its own lines.
uint32_t loadQuietly(tovnik::Scene& scene, const std::string& argument)
{
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    if (saved >= 0 && sink >= 0) {
        dup2(sink, STDOUT_FILENO);
    }
    const uint32_t result = tovnik::qiv::loadSceneArgument(scene, argument);
    std::fflush(stdout);
    if (saved >= 0 && sink >= 0) {
        dup2(saved, STDOUT_FILENO);
    }
    if (sink >= 0) {
        close(sink);
    }
    if (saved >= 0) {
        close(saved);
    }
    return result;
}

bool reportFailure(uint32_t result, const std::string& argument)
{
    if (result == tovnik::Scene::kLoadOk) {
        return false;
    }
    std::fprintf(stderr, "tovnik-qiv: cannot load %s (0x%08X)\n", argument.c_str(), result);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return usage();
    }
    const std::string command = argv[1];
    const std::string argument = argv[2];
    tovnik::Scene scene;
    if (command == "dump" && argc == 3) {
        const uint32_t result = tovnik::qiv::loadSceneArgument(scene, argument);
        if (reportFailure(result, argument)) {
            return 1;
        }
        tovnik::qiv::printSummary(scene, stdout);
        return 0;
    }
    if (command == "eval" && argc >= 4) {
        std::vector<float> times;
        for (int i = 3; i < argc; ++i) {
            char* end = nullptr;
            times.push_back(std::strtof(argv[i], &end));
            if (end == argv[i] || *end != '\0') {
                std::fprintf(stderr, "tovnik-qiv: not a time: %s\n", argv[i]);
                return 2;
            }
        }
        if (reportFailure(loadQuietly(scene, argument), argument)) {
            return 1;
        }
        tovnik::qiv::printEvaluation(scene, times, stdout);
        std::fflush(stdout);
        return 0;
    }
    return usage();
}
