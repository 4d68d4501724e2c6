// Figures for the scene graph: Scene::update, and update plus the draw submission, on a synthetic
// scene the size of the largest the format holds (53 meshes, 67 transforms, 112 curves, five cameras and
// a light), and Scene::update on the show's own scenes from the data image (the man scene deforms
// its skinned figure each update), on the offscreen software GL context. The allocs_per_frame counter counts heap
// allocations made inside the timed calls (this binary's operator new counts them).
#include "archive/EmbeddedImages.hpp"
#include "display/GLWindow.hpp"
#include "gl/GLExtensions.hpp"
#include "scene/Scene.hpp"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace {

std::atomic<size_t> allocationCount{0};

} // namespace

void* operator new(std::size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    std::abort();
}

// The counting operator new takes its memory from malloc, so free is the matching release.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace tovnik;

constexpr int kMeshes = 53;
constexpr int kGroups = 8;
constexpr int kCurves = 112;
constexpr int kCameras = 5;
constexpr int kKeysPerCurve = 12;
constexpr float kFrameStep = 100.0f / 60.0f; // hundredths of a second per frame at 60 fps

// A cube of 12 triangles, one group without material, edge 0.2.
void makeCube(Mesh& mesh)
{
    const float h = 0.1f;
    mesh.numVertices = 8;
    for (int i = 0; i < 8; ++i) {
        mesh.positions.push_back({(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h});
    }
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& q : quads) {
        for (int corner : {q[0], q[1], q[2], q[0], q[2], q[3]}) {
            mesh.faceIndices.push_back(corner);
            mesh.cornerNormals.push_back(mesh.positions[static_cast<size_t>(corner)]);
            mesh.uvs.push_back(static_cast<float>(corner & 1));
            mesh.uvs.push_back(static_cast<float>((corner >> 1) & 1));
        }
    }
    mesh.numFaces = 12;
    mesh.numUVSets = 1;
    mesh.numGroups = 1;
    mesh.groupMaterialIDs = {0};
    mesh.groupMaterials = {nullptr};
    mesh.groupEnds = {mesh.numFaces - 1};
}

void parent(DagNode& p, DagNode& child)
{
    p.addChild(&child);
    child.setParent(&p);
}

// Groups of spinning, bobbing cubes under eight group transforms, every mesh transform driven by
// two curves, cycling keys so that every frame finds new segments now and then.
std::unique_ptr<Scene> makeLargestScene()
{
    auto scene = std::make_unique<Scene>();
    uint32_t nextID = 1;
    auto transform = [&](Vec3 translate) -> Transform& {
        Transform& t = scene->transforms.emplace_back();
        t.nodeID = nextID++;
        t.setTranslate(translate.x, translate.y, translate.z);
        t.setScale(1, 1, 1);
        return t;
    };
    for (int i = 0; i < kCameras; ++i) {
        Camera& camera = scene->cameras.emplace_back();
        camera.nodeID = nextID++;
        parent(transform({0, 0, 5.0f + static_cast<float>(i)}), camera);
    }
    Light& light = scene->lights.emplace_back();
    light.nodeID = nextID++;
    light.setColor(1, 1, 1, 0);
    parent(transform({2, 2, 2}), light);
    std::vector<Transform*> groups;
    for (int g = 0; g < kGroups; ++g) {
        groups.push_back(&transform({static_cast<float>(g) * 0.3f - 1.0f, 0, 0}));
    }
    std::vector<Transform*> holders;
    for (int m = 0; m < kMeshes; ++m) {
        Mesh& mesh = scene->meshes.emplace_back();
        mesh.nodeID = nextID++;
        makeCube(mesh);
        Transform& holder = transform({0, static_cast<float>(m % 7) * 0.25f - 0.8f, 0});
        parent(*groups[static_cast<size_t>(m % kGroups)], holder);
        parent(holder, mesh);
        holders.push_back(&holder);
    }
    for (int c = 0; c < kCurves; ++c) {
        AnimCurve& curve = scene->animKurves.emplace_back();
        curve.nodeID = nextID++;
        curve.preInfinity = 2;
        curve.postInfinity = 2;
        for (int k = 0; k < kKeysPerCurve; ++k) {
            curve.addKey({static_cast<float>(k * 15), static_cast<float>((k * 37 + c) % 11) * 0.1f, 4, 4});
        }
        const uint32_t code = c % 2 == 0 ? qiv::kAttrRotateY : qiv::kAttrTranslateZ;
        holders[static_cast<size_t>(c / 2) % holders.size()]->connectCurve(&curve, code);
    }
    scene->link();
    return scene;
}

GLWindow& benchWindow()
{
    static std::unique_ptr<GLWindow> window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        auto opened = std::make_unique<GLWindow>();
        if (opened->open("tovnik-bench", 0, 0, 640, 480, 32, false, false)) {
            loadGLExtensions(glProcAddress);
            setStartupGLState();
        }
        return opened;
    }();
    return *window;
}

void BM_SceneUpdate(benchmark::State& state)
{
    benchWindow();
    std::unique_ptr<Scene> scene = makeLargestScene();
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = allocationCount.load(std::memory_order_relaxed);
        scene->update(kFrameStep);
        allocations += allocationCount.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SceneUpdate);

void BM_SceneUpdateAndDraw(benchmark::State& state)
{
    benchWindow();
    std::unique_ptr<Scene> scene = makeLargestScene();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = allocationCount.load(std::memory_order_relaxed);
        scene->update(kFrameStep);
        scene->draw();
        allocations += allocationCount.load(std::memory_order_relaxed) - before;
        state.PauseTiming();
        glFinish();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SceneUpdateAndDraw);

// One show scene, updated frame by frame at 60 fps through its busiest stretch (from 26 s, where
// the figure starts to pose); the argument picks the scene.
constexpr const char* kShowScenes[] = {"man.qiv", "cube.qiv", "poems.qiv", "scrolly.qiv"};

void BM_ShowSceneUpdate(benchmark::State& state)
{
    benchWindow();
    const char* name = kShowScenes[state.range(0)];
    state.SetLabel(name);
    ContentSource content(dataImage());
    Scene scene;
    if (scene.load(content, name) != Scene::kLoadOk) {
        state.SkipWithError("the scene does not load");
        return;
    }
    scene.speed = 1.0f;
    const float start = 26.0f * 30.0f;
    scene.time = start;
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = allocationCount.load(std::memory_order_relaxed);
        scene.update(kFrameStep);
        allocations += allocationCount.load(std::memory_order_relaxed) - before;
        if (scene.time > 300.0f * 30.0f) {
            scene.time = start;
        }
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShowSceneUpdate)->DenseRange(0, static_cast<int>(std::size(kShowScenes)) - 1);

} // namespace
