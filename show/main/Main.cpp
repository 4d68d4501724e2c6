// The show: one Demo, built, run and torn down.
#include "show/Demo.hpp"

#include <SDL.h>

int main(int, char**)
{
    int status = 1;
    {
        tovnik::Demo demo;
        if (demo.init()) {
            demo.run();
            status = 0;
        }
    }
    SDL_Quit();
    return status;
}
