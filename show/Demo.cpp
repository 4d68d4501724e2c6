#include "show/Demo.hpp"

#include "archive/EmbeddedImages.hpp"
#include "content/ContentList.hpp"
#include "display/GLWindow.hpp"
#include "display/MessageBox.hpp"
#include "gl/GLExtensions.hpp"
#include "music/ModuleLoader.hpp"
#include "music/MusicPlayer.hpp"
#include "scene/ContentSource.hpp"
#include "scene/Scene.hpp"
#include "show/FrameClear.hpp"
#include "show/MillisecondClock.hpp"
#include "show/ShowEffects.hpp"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tovnik {
namespace {

constexpr const char* kModuleName = "g.it";
constexpr float kStepsPerSecond = 100.0f; // frame steps are in hundredths of a second

// The scene parts' rows, in the order the content list loads their files at start-up.
std::vector<const PartRow*> scenesInLoadOrder()
{
    std::vector<const content::SceneEntry*> entries;
    for (const content::SceneEntry& entry : content::kScenes) {
        entries.push_back(&entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const content::SceneEntry* a, const content::SceneEntry* b) { return a->loadOrder < b->loadOrder; });
    std::vector<const PartRow*> rows;
    for (const content::SceneEntry* entry : entries) {
        for (const PartRow& row : showParts()) {
            if (row.sceneFile != nullptr && std::strcmp(row.sceneFile, entry->file) == 0) {
                rows.push_back(&row);
            }
        }
    }
    return rows;
}

} // namespace

Demo::Demo(DemoOptions options) : options_(std::move(options)) {}

Demo::~Demo() { shutdown(); }

bool Demo::init()
{
    std::optional<OpenedModule> module;
    {
        // The content does not depend on the window: while the window opens, workers extract the
        // scene files and decode the textures, each in the order the scenes will ask for them, and
        // open the module. A message the window shows meanwhile waits until they have stopped.
        const HeldMessages messages;
        std::vector<std::string> sceneFiles;
        for (const PartRow* row : scenesInLoadOrder()) {
            sceneFiles.emplace_back(row->sceneFile);
        }
        content_ = std::make_unique<ContentSource>(
            contentImage(), sceneFiles, std::vector<std::string>(startupTextures().begin(), startupTextures().end()));
        const struct StopWorkingAhead {
            ContentSource& content;
            ~StopWorkingAhead() { content.stopWorkingAhead(); }
        } stopWorkingAhead{*content_};
        ModuleLoader loader(musicImage(), kModuleName);
        window_ = std::make_unique<GLWindow>();
        if (!window_->open("tovnik", 0, 0, options_.width, options_.height, 32, options_.fullscreen, options_.vsync,
                           options_.windowKind)) {
            return false;
        }

        effects_ = std::make_unique<ShowEffects>();
        loadGLExtensions(glProcAddress);
        // Start-up draws every mesh once as its display list is built, then every scene once: they
        // ready the driver's shaders and the textures. The first frame clears what they draw, so a
        // one-pixel scissor spares rasterizing it.
        glPushAttrib(GL_SCISSOR_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        loadScenes();
        setStartupGLState();
        for (int part = 0; part < kPartCount; ++part) {
            scenes_[part].draw();
        }
        glPopAttrib();
        module = loader.take();
    }

    music_ = std::make_unique<MusicPlayer>(options_.offlineAudio);
    music_->muted = options_.mute;
    music_->init(true, kMusicFrequency, window_->nativeHandle());
    music_->load(std::move(module), 0);
    startFrom(options_.from);

    clock_ = std::make_unique<FrameClock>();
    music_->play();
    clock_->start(timeGetTime());
    return true;
}

EmbeddedArchive Demo::contentImage() const { return options_.content.data != nullptr ? options_.content : dataImage(); }

void Demo::loadScenes()
{
    scenes_ = std::make_unique<Scene[]>(kPartCount);
    const std::vector<const PartRow*> rows = scenesInLoadOrder();
    for (const PartRow* row : rows) {
        scenes_[partIndex(row->part)].load(*content_, row->sceneFile);
    }
    for (const PartRow* row : rows) {
        scenes_[partIndex(row->part)].speed = 1.0f;
    }
    scenes_[partIndex(Part::Scrolly)].time = 0.0f;
}

const Scene& Demo::scene(Part part) const { return scenes_[partIndex(part)]; }

// Each scene's clock stands where it would after running through every frame its part drew.
void Demo::startFrom(float seconds)
{
    if (seconds <= 0.0f) {
        return;
    }
    showClock_ = seconds;
    frame_.showTime = seconds;
    for (const PartRow& row : showParts()) {
        if (row.kind == PartKind::Scene) {
            const float steps = activeSecondsBefore(row.part, seconds) * kStepsPerSecond;
            scenes_[partIndex(row.part)].time = steps * Scene::kSceneUnitsPerStep;
        }
    }
    music_->seek(seconds);
}

void Demo::run()
{
    beginFrames();
    while (nextFrame()) {
    }
}

void Demo::beginFrames() { window_->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

bool Demo::nextFrame()
{
    drawFrame();
    if (frame_.showTime > kMusicStopTime) {
        music_->stop();
    }
    if (frame_.showTime > kShowEndTime) {
        quitRequested_ = true;
    }
    return !quitRequested_;
}

void Demo::drawFrame()
{
    music_->getLevels(&frame_.levelLeft, &frame_.levelRight);
    frame_.step = scaledStep();
    showClock_ += frame_.step * 0.01;
    frame_.showTime = static_cast<float>(showClock_);
    // The clear follows this frame's time, so a cut in the clear lands on the same frame as the
    // parts that change with it.
    clearMode_ = chooseClearMode(frame_.showTime);
    clearFrame(clearMode_);
    // The glitch counts drawn frames, not show time: it takes the clock's own step, which the speed
    // does not scale, and rolls anew each frame at any speed.
    glitch_.update(clock_->frameStep, frame_.showTime, *music_);

    const PartContext context{frame_, *effects_, glitch_};
    for (const PartRow& row : showParts()) {
        if (row.kind != PartKind::Off && isPartActive(row.part)) {
            if (options_.partDrawing) {
                options_.partDrawing(&row);
            }
            renderPart(row.part, context);
            if (row.kind == PartKind::Scene) {
                Scene& scene = scenes_[partIndex(row.part)];
                scene.update(frame_.step);
                scene.draw();
            }
        }
    }
    if (options_.partDrawing) {
        options_.partDrawing(nullptr);
    }
    window_->paintBars();
    ++framesDrawn_;
    if (options_.frameDrawn && !options_.frameDrawn(*this)) {
        quitRequested_ = true;
    }
    window_->swapBuffers();
    clock_->frameDrawn(timeGetTime());
    if (pumpMessage()) {
        quitRequested_ = true;
    }
}

void Demo::shutdown()
{
    if (music_) {
        music_->stop();
        music_->shutdown();
        music_.reset();
    }
    clock_.reset();
    effects_.reset();
    scenes_.reset();
    content_.reset();
    if (window_) {
        window_->close();
        window_.reset();
    }
}

} // namespace tovnik
