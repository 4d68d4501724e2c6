// tovnik-soundtrack SCORE OUT.it: reads the score, synthesises and arranges it, writes the module.
#include "base/WholeFile.hpp"
#include "tools/soundtrack/Arranger.hpp"
#include "tools/soundtrack/ItWriter.hpp"
#include "tools/soundtrack/Score.hpp"

#include <cstdio>
#include <string>

// Wrong usage exits with 2; any failure to read, parse, arrange or write exits with 1, so callers
// can tell the two apart.
int main(int argc, char** argv)
{
    using namespace tovnik::soundtrack;
    if (argc != 3) {
        std::fprintf(stderr, "usage: tovnik-soundtrack SCORE OUT.it\n");
        return 2;
    }
    std::string reason;
    const std::optional<std::vector<uint8_t>> bytes = tovnik::readWholeFile(argv[1], reason);
    if (!bytes) {
        std::fprintf(stderr, "tovnik-soundtrack: cannot read %s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    // The parser gets the file's bytes copied one for one into a string.
    const std::string text(bytes->begin(), bytes->end());
    Score score;
    ItModule module;
    std::vector<uint8_t> out;
    std::string error;
    // The three stages run in order and stop at the first that returns false, whose message is
    // left in error; the output file is written only when all three succeed.
    if (!readScore(text, score, error) || !Arranger::arrange(score, module, error) ||
        !ItWriter::write(module, out, error)) {
        std::fprintf(stderr, "tovnik-soundtrack: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!tovnik::writeWholeFile(argv[2], out, reason)) {
        std::fprintf(stderr, "tovnik-soundtrack: cannot write %s: %s\n", argv[2], reason.c_str());
        return 1;
    }
    return 0;
}
