// Figures for the surface nodes: TGA decoding throughput, and one mesh drawn in immediate mode
// (as Scene::draw does every frame) against the same mesh from its display list, on the offscreen
// software GL context at 640 x 480.
#include "display/GLWindow.hpp"
#include "gl/GLExtensions.hpp"
#include "scene/nodes/Mesh.hpp"
#include "scene/nodes/TgaImage.hpp"
#include "tools/textures/TgaFile.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tovnik;

// A 24-bit TGA of the given size with a varied picture, written by the texture generator.
std::vector<uint8_t> tgaFile(int width, int height)
{
    // Each channel repeats with a short period, 7 across, 5 down and 3 along the diagonal, so no
    // stretch is flat; at x = 9, y = 3 the colour is 2/7, 3/5, 0.
    texturegen::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float r = static_cast<float>(x % 7) / 7;
            const float g = static_cast<float>(y % 5) / 5;
            const float b = static_cast<float>((x + y) % 3) / 3;
            image.set(x, y, {r, g, b});
        }
    }
    return texturegen::encodeTga(image);
}

void BM_DecodeTga(benchmark::State& state)
{
    // The argument is the square's side; at 24 bits per pixel a side of 256 is 196608 bytes of
    // pixels before the header.
    const int side = static_cast<int>(state.range(0));
    const std::vector<uint8_t> file = tgaFile(side, side);
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeTga(file.data(), file.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_DecodeTga)->Arg(256)->Arg(512);

GLWindow& benchWindow()
{
    static std::unique_ptr<GLWindow> window = [] {
        // The last argument, 0, keeps any driver already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        auto opened = std::make_unique<GLWindow>();
        // A failed open aborts rather than timing draws with no GL context.
        if (!opened->open("tovnik-bench", 0, 0, 640, 480, 32, false, false)) {
            std::abort();
        }
        loadGLExtensions(glProcAddress);
        setStartupGLState();
        return opened;
    }();
    return *window;
}

// A grid of side x side quads (2 triangles each) over the middle of the frame, in four groups.
std::unique_ptr<Mesh> gridMesh(int side)
{
    auto mesh = std::make_unique<Mesh>();
    // A side of 16 gives 17 x 17 = 289 vertices and 2 x 16 x 16 = 512 triangles.
    const int vertices = (side + 1) * (side + 1);
    mesh->numVertices = vertices;
    for (int y = 0; y <= side; ++y) {
        for (int x = 0; x <= side; ++x) {
            mesh->positions.push_back({-0.8f + 1.6f * static_cast<float>(x) / static_cast<float>(side),
                                       -0.8f + 1.6f * static_cast<float>(y) / static_cast<float>(side), 0.0f});
        }
    }
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // corner is the quad's lower-left vertex in rows of side + 1 vertices; corner + 1 lies
            // to its right, corner + side + 1 above it and corner + side + 2 diagonally, so the
            // two triangles share that diagonal.
            const int corner = y * (side + 1) + x;
            for (int index : {corner, corner + 1, corner + side + 2, corner, corner + side + 2, corner + side + 1}) {
                mesh->faceIndices.push_back(index);
            }
        }
    }
    mesh->numFaces = 2 * side * side;
    // Normals and UVs are kept per face corner: three normals and three UV pairs, which is six
    // floats, for each face.
    mesh->cornerNormals.assign(static_cast<size_t>(mesh->numFaces) * 3, Vec3{0, 0, 1});
    mesh->numUVSets = 1;
    mesh->uvs.assign(static_cast<size_t>(mesh->numFaces) * 6, 0.5f);
    mesh->numGroups = 4;
    const int quarter = mesh->numFaces / 4;
    mesh->groupEnds = {quarter, 2 * quarter, 3 * quarter, mesh->numFaces - 1};
    mesh->groupMaterialIDs = {0, 0, 0, 0};
    mesh->groupMaterials.assign(4, nullptr);
    return mesh;
}

void BM_MeshDrawImmediate(benchmark::State& state)
{
    benchWindow();
    const std::unique_ptr<Mesh> mesh = gridMesh(static_cast<int>(state.range(0)));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (auto _ : state) {
        mesh->drawImmediate();
        // glFinish makes each iteration wait until the draw is done, so the time covers
        // rasterising and not only submission.
        glFinish();
    }
    // faces is 512 for a side of 16 and 8192 for a side of 64.
    state.counters["faces"] = mesh->numFaces;
}
BENCHMARK(BM_MeshDrawImmediate)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_MeshCallList(benchmark::State& state)
{
    benchWindow();
    const std::unique_ptr<Mesh> mesh = gridMesh(static_cast<int>(state.range(0)));
    // The list is built before the timing, so the loop times only replaying the list, to set
    // against the immediate draw above.
    mesh->buildDisplayList();
    for (auto _ : state) {
        mesh->draw();
        glFinish();
    }
    state.counters["faces"] = mesh->numFaces;
}
BENCHMARK(BM_MeshCallList)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace
