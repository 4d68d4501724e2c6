// tovnik-qiv: inspects scene files with the show's own loader.
//   tovnik-qiv dump FILE|@NAME          trace lines, then counts, hierarchy, curves and connections
//   tovnik-qiv eval FILE|@NAME TIME...  curve values and transform world matrices at each scene time
// @NAME is an entry of the data image built into the program (NAME.qiv when NAME has no extension).
// A damaged file prints what loaded, then one line per part the loader skipped on standard error,
// and ends with status 1; a file that does not load at all prints only why.
#include "archive/EmbeddedImages.hpp"
#include "base/OutputFile.hpp"
#include "base/PrintableText.hpp"
#include "base/Trace.hpp"
#include "scene/ContentSource.hpp"
#include "scene/Scene.hpp"
#include "tools/qiv/QivInspect.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: tovnik-qiv dump FILE|@NAME\n       tovnik-qiv eval FILE|@NAME TIME...\n");
    return 2;
}

// Runs action with standard output silenced, so that eval prints only its own lines (the loader's
// and the teardown's trace lines go nowhere).
template <typename Action>
void silenced(Action action)
{
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    if (saved >= 0 && sink >= 0) {
        dup2(sink, STDOUT_FILENO);
    }
    action();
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
}

// Says on standard error why the load was not whole; true when nothing at all loaded.
bool reportFailure(const tovnik::Scene& scene, uint32_t result, const std::string& argument,
                   const std::string& unreadable)
{
    if (!unreadable.empty()) {
        std::fprintf(stderr, "tovnik-qiv: cannot read %s: %s\n", tovnik::printable(argument).c_str(),
                     unreadable.c_str());
        return true;
    }
    for (const std::string& line : tovnik::qiv::describeLoadFailure(scene, result)) {
        std::fprintf(stderr, "tovnik-qiv: %s: %s\n", tovnik::printable(argument).c_str(), line.c_str());
    }
    return result != tovnik::Scene::kLoadOk && result != tovnik::Scene::kLoadDamaged;
}

// A run whose output could not be written fails, with one line that says so.
int finishOutput(int status)
{
    std::string reason;
    if (status == 0 && !tovnik::finishStandardOutput(reason)) {
        std::fprintf(stderr, "tovnik-qiv: cannot write standard output: %s\n", reason.c_str());
        return 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return usage();
    }
    const std::string command = argv[1];
    const std::string argument = argv[2];
    tovnik::sayLostTraceLines(false); // an output that cannot be written is said once, at the end
    tovnik::ContentSource data(tovnik::dataImage());
    if (command == "dump" && argc == 3) {
        tovnik::Scene scene;
        std::string unreadable;
        const uint32_t result = tovnik::qiv::loadSceneArgument(scene, data, argument, &unreadable);
        std::fflush(stdout);
        if (!reportFailure(scene, result, argument, unreadable)) {
            tovnik::qiv::printSummary(scene, stdout);
        }
        return finishOutput(result == tovnik::Scene::kLoadOk ? 0 : 1);
    }
    if (command == "eval" && argc >= 4) {
        std::vector<float> times;
        for (int i = 3; i < argc; ++i) {
            char* end = nullptr;
            times.push_back(std::strtof(argv[i], &end));
            if (end == argv[i] || *end != '\0') {
                std::fprintf(stderr, "tovnik-qiv: not a time: %s\n", tovnik::printable(argv[i]).c_str());
                return 2;
            }
        }
        auto scene = std::make_unique<tovnik::Scene>();
        uint32_t result = 0;
        std::string unreadable;
        silenced([&] { result = tovnik::qiv::loadSceneArgument(*scene, data, argument, &unreadable); });
        if (!reportFailure(*scene, result, argument, unreadable)) {
            tovnik::qiv::printEvaluation(*scene, times, stdout);
        }
        silenced([&] { scene.reset(); });
        return finishOutput(result == tovnik::Scene::kLoadOk ? 0 : 1);
    }
    return usage();
}
