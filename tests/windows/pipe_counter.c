/* A stand-in for ffmpeg in the Windows capture's checks, named ffmpeg.exe on a PATH of its own:
 * it reads its standard input and its descriptor 3 to the end, both at once as ffmpeg does, and
 * writes "video BYTES audio BYTES" into the file its last argument names. */
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <stdio.h>
#include <windows.h>

struct Drain {
    int fd;
    long long bytes;
};

static unsigned __stdcall drain(void* argument)
{
    struct Drain* drain = argument;
    static char buffer[1 << 16];
    int got;
    _setmode(drain->fd, _O_BINARY);
    while ((got = _read(drain->fd, buffer, sizeof buffer)) > 0) {
        drain->bytes += got;
    }
    return got == 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    struct Drain video = {0, 0};
    struct Drain audio = {3, 0};
    HANDLE audioThread = (HANDLE)_beginthreadex(NULL, 0, drain, &audio, 0, NULL);
    FILE* out;
    if (argc < 2 || audioThread == NULL || drain(&video) != 0) {
        return 1;
    }
    WaitForSingleObject(audioThread, INFINITE);
    out = fopen(argv[argc - 1], "w");
    if (out == NULL) {
        return 1;
    }
    fprintf(out, "video %lld audio %lld\n", video.bytes, audio.bytes);
    return fclose(out) == 0 ? 0 : 1;
}
