// Unpacking a compressed archive entry against zlib's inflate on the same content. The content is
// the file named by TOVNIK_BENCH_INPUT, or else 4.5 MB of generated mixed content (text, float
// arrays, image rows, noise). Throughput is reported as bytes of unpacked output per second.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "RarWriter.hpp"
#include "archive/Archive.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the same bytes on every run from a fixed seed: about 1.5 MB of words, 1.2 MB of floats
// (300000 of 4 bytes), 1.57 MB of pixels (512 x 1024 x 3) and 0.2 MB of noise.
Bytes mixedContent()
{
    Bytes out;
    uint32_t seed = 1234;
    auto next = [&seed] {
        // The seed wraps modulo 2^32; dropping its low 8 bits, which repeat soonest, leaves 24-bit
        // values.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    static const char* kWords[] = {"scene ",   "transform ", "mesh ",   "light ", "camera ", "curve ",
                                   "texture ", "noise ",     "layer\n", "frame ", "time ",   "blood "};
    while (out.size() < 1500000) {
        const char* word = kWords[next() % 12];
        out.insert(out.end(), word, word + std::strlen(word));
    }
    for (int i = 0; i < 300000; ++i) { // vertex positions and normals
        // A slow sine with one cycle in about 628 samples, plus a grain of up to 0.015.
        const float value = std::sin(static_cast<float>(i) * 0.01f) * 10.0f + static_cast<float>(next() % 16) * 0.001f;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        out.insert(out.end(), bytes, bytes + sizeof value);
    }
    for (int y = 0; y < 512; ++y) { // a 1024-wide true-colour gradient with grain
        for (int x = 0; x < 1024; ++x) {
            const uint32_t grain = next() % 8;
            // Each channel truncates to a byte: at x = 1023 with grain 7, 255 + 7 = 262 is stored
            // as 6.
            out.push_back(static_cast<uint8_t>(x / 4 + grain));
            out.push_back(static_cast<uint8_t>(y / 2 + grain));
            out.push_back(static_cast<uint8_t>((x + y) / 6));
        }
    }
    for (int i = 0; i < 200000; ++i) {
        out.push_back(static_cast<uint8_t>(next()));
    }
    return out;
}

const Bytes& content()
{
    // Built on the first call only, so the generating or reading happens before the timed loops
    // and both benchmarks unpack identical content.
    static const Bytes bytes = [] {
        // An unset or empty variable falls back to the generated content; a file that cannot be
        // opened gives empty content.
        if (const char* path = std::getenv("TOVNIK_BENCH_INPUT"); path != nullptr && path[0] != '\0') {
            std::ifstream in(path, std::ios::binary);
            return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        return mixedContent();
    }();
    return bytes;
}

void rarUnpack(benchmark::State& state)
{
    // Packed once outside the timing, so each iteration times only wrapping the in-memory image
    // and extracting its one entry.
    const Bytes image = tovnik::rarpack::packArchive({{"mixed.bin", content()}}, {});
    for (auto _ : state) {
        tovnik::EmbeddedArchive archive{image.data(), static_cast<uint32_t>(image.size())};
        uint8_t* buffer = nullptr;
        uint32_t size = 0;
        // The reader hands back its output buffer, which is released with std::free each
        // iteration, so the allocation is part of the timed cost.
        if (!tovnik::extractArchiveFile(&buffer, &size, "mixed.bin", &archive, nullptr)) {
            state.SkipWithError("extraction failed");
            break;
        }
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
    // Throughput counts unpacked bytes rather than the packed image, so the two benchmarks compare
    // directly; the packed counter records each format's compressed size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(content().size()));
    state.counters["packed"] = static_cast<double>(image.size());
}
BENCHMARK(rarUnpack)->Unit(benchmark::kMillisecond);

void zlibInflate(benchmark::State& state)
{
    const Bytes& input = content();
    uLongf packedSize = compressBound(input.size());
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, input.data(), input.size(), 9);
    packed.resize(packedSize);
    for (auto _ : state) {
        // Allocated per call like the archive reader's output buffer.
        auto* out = static_cast<uint8_t*>(std::malloc(input.size()));
        uLongf outSize = input.size();
        // A failure marks the run but, unlike the archive loop, does not leave the loop.
        if (uncompress(out, &outSize, packed.data(), packed.size()) != Z_OK) {
            state.SkipWithError("inflate failed");
        }
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
    state.counters["packed"] = static_cast<double>(packed.size());
}
BENCHMARK(zlibInflate)->Unit(benchmark::kMillisecond);

} // namespace
