// tovnik-soundtrack SCORE OUT.it: reads the score, synthesises and arranges it, writes the module.
#include "tools/soundtrack/Arranger.hpp"
#include "tools/soundtrack/ItWriter.hpp"
#include "tools/soundtrack/Score.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    using namespace tovnik::soundtrack;
    if (argc != 3) {
        std::fprintf(stderr, "usage: tovnik-soundtrack SCORE OUT.it\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Score score;
    ItModule module;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readScore(text, score, error) || !Arranger::arrange(score, module, error) ||
        !ItWriter::write(module, bytes, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
