/* Counts the show's buffer swaps for bench/mouse_flood.sh: loaded with LD_PRELOAD, it passes each
 * SDL_GL_SwapWindow on to SDL and then puts the number of swaps so far into the file that
 * TOVNIK_SWAP_COUNT names (written beside it and renamed, so a reader never sees half a number),
 * so a script can tell how many frames were drawn between two moments. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

void SDL_GL_SwapWindow(void* window)
{
    static void (*swap)(void*) = NULL;
    static unsigned long swaps = 0;
    if (swap == NULL) {
        swap = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    }
    swap(window);
    ++swaps;
    const char* path = getenv("TOVNIK_SWAP_COUNT");
    char next[4096];
    if (path == NULL || snprintf(next, sizeof next, "%s.next", path) >= (int)sizeof next) {
        return;
    }
    FILE* out = fopen(next, "w");
    if (out != NULL) {
        fprintf(out, "%lu\n", swaps);
        fclose(out);
        rename(next, path);
    }
}
