#pragma once
// Placeholder until the effects land.
namespace tovnik {
class NoiseLayers {};
} // namespace tovnik
