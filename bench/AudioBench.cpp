// The audio layer's costs on the soundtrack "g.it": loading and prebuffering it, and the share of
// one core that playing it takes (decoding, the noise effect, the level). The module comes from the
// music image, or from the file named by TOVNIK_BENCH_MODULE.
#include "archive/Archive.hpp"
#include "archive/EmbeddedImages.hpp"
#include "audio/AudioSystem.hpp"
#include "music/MusicPlayer.hpp"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

constexpr int kFrequency = 44100;
constexpr float kStrongestNoise = 0.24975f;

std::vector<uint8_t> soundtrack()
{
    tovnik::EmbeddedArchive image = tovnik::musicImage();
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    if (tovnik::extractArchiveFile(&buffer, &size, "g.it", &image, nullptr)) {
        std::vector<uint8_t> bytes(buffer, buffer + size);
        std::free(buffer);
        return bytes;
    }
    const char* path = std::getenv("TOVNIK_BENCH_MODULE");
    if (path == nullptr) {
        return {};
    }
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_LoadAndPrebuffer(benchmark::State& state)
{
    const auto bytes = soundtrack();
    if (bytes.empty()) {
        state.SkipWithError("no g.it: build the music image or set TOVNIK_BENCH_MODULE");
        return;
    }
    tovnik::AudioSystem audio(true);
    audio.init(tovnik::AudioSystem::kDefaultDevice, kFrequency, nullptr);
    for (auto _ : state) {
        const uint32_t module = audio.loadModule(bytes.data(), bytes.size(), 0);
        benchmark::DoNotOptimize(audio.prebuffer(module));
    }
    state.counters["module_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadAndPrebuffer)->Unit(benchmark::kMillisecond);

// One iteration renders one second of music on this thread, the way an output's thread does.
void BM_RenderOneSecond(benchmark::State& state)
{
    const auto bytes = soundtrack();
    if (bytes.empty()) {
        state.SkipWithError("no g.it: build the music image or set TOVNIK_BENCH_MODULE");
        return;
    }
    const bool noise = state.range(0) != 0;
    tovnik::MusicPlayer player(true);
    player.init(true, kFrequency, nullptr);
    player.load(tovnik::OpenedModule::open(bytes.data(), bytes.size()), tovnik::AudioSystem::kLoop);
    player.play();
    player.setNoiseStrength(kStrongestNoise);
    player.setDSP(noise);
    std::vector<int16_t> samples(kFrequency * 2);
    double cpu = 0.0;
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        player.audio().pull(samples.data(), kFrequency);
        cpu += threadCpuSeconds() - before;
        benchmark::DoNotOptimize(samples.data());
    }
    state.counters["core_percent"] = 100.0 * cpu / static_cast<double>(state.iterations());
    player.shutdown();
}
BENCHMARK(BM_RenderOneSecond)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);

// The show's own path: the default device or the null output, playing in real time for three
// seconds while this thread sleeps; the process's CPU time is the audio thread's.
void BM_PlayInRealTime(benchmark::State& state)
{
    const auto bytes = soundtrack();
    if (bytes.empty()) {
        state.SkipWithError("no g.it: build the music image or set TOVNIK_BENCH_MODULE");
        return;
    }
    constexpr double kSeconds = 3.0;
    for (auto _ : state) {
        tovnik::MusicPlayer player;
        player.init(true, kFrequency, nullptr);
        player.load(tovnik::OpenedModule::open(bytes.data(), bytes.size()), 0);
        player.setNoiseStrength(kStrongestNoise);
        player.setDSP(true);
        const double cpuBefore = processCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        player.play();
        std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        state.counters["core_percent"] = 100.0 * (processCpuSeconds() - cpuBefore) / wall;
        state.counters["null_output"] = player.audio().device() == tovnik::AudioSystem::kNullDevice ? 1 : 0;
        player.shutdown();
    }
}
BENCHMARK(BM_PlayInRealTime)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
