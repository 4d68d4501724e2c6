// The show: one Demo, built, run and torn down. Options for viewers choose the window, the start
// and the sound; without them the show runs as it was made.
#include "base/Trace.hpp"
#include "show/Demo.hpp"
#include "show/ShowOptions.hpp"

#include <SDL.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string error;
    const auto options = tovnik::parseShowOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "tovnik: %s; %s\n", error.c_str(), tovnik::kShowUsage);
        return 2;
    }
    if (options->help) {
        std::fputs(tovnik::kShowHelp, stdout);
        return 0;
    }
    tovnik::DemoOptions demoOptions;
    demoOptions.windowKind = options->windowKind;
    demoOptions.from = options->from;
    demoOptions.mute = options->mute;
    int status = 1;
    {
        tovnik::Demo demo(std::move(demoOptions));
        if (demo.init()) {
            demo.run();
            status = 0;
        }
    }
    SDL_Quit();
    std::string lost;
    tovnik::traceLinesKept(lost); // a loss is said once on standard error; it does not fail the show
    return status;
}
