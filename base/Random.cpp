/*
 * Holds the show's one generator, built at first use with the start seed.
 */
#include "base/Random.hpp"

namespace tovnik {

RandomGenerator& showRandom()
{
    static RandomGenerator generator;
    return generator;
}

} // namespace tovnik
