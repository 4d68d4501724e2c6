#include "scene/Scene.hpp"

namespace tovnik {

uint32_t Scene::load(const char*) { return 0; }
void Scene::update(float) {}
void Scene::draw() {}

} // namespace tovnik
