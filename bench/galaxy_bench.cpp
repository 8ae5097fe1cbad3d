// Galaxy generation and the star picks. Goals: the level-0 galaxy in under 1 ms, a
// full descent from depth 1 to 7 or a pick in under 5 ms.
#include <benchmark/benchmark.h>

#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/util/random.h"

namespace {

SectorPath fullPath()
{
    SectorPath path;
    const int32_t digits[SECTOR_PATH_DEPTH] = {7, 3, 9, 1, 5, 5, 2};
    for (int i = 0; i < SECTOR_PATH_DEPTH; ++i)
        path[i] = digits[i];
    return path;
}

void BM_GalaxyGenerate(benchmark::State& state)
{
    for (auto _ : state) {
        Galaxy::generate();
        benchmark::DoNotOptimize(g_stars.data());
    }
}
BENCHMARK(BM_GalaxyGenerate)->Unit(benchmark::kMicrosecond);

// From the bare level 0 down the whole path, as a client zooming to the stars.
void BM_FollowFullSectorPath(benchmark::State& state)
{
    Galaxy::generate();
    const SectorPath path = fullPath();
    for (auto _ : state) {
        Galaxy::truncateToLevel(1);
        Galaxy::followSectorPath(SectorPath(), path, SECTOR_PATH_DEPTH);
        benchmark::DoNotOptimize(g_stars.data());
    }
    state.counters["stars"] = static_cast<double>(g_stars.size());
    Galaxy::truncateToLevel(1);
}
BENCHMARK(BM_FollowFullSectorPath)->Unit(benchmark::kMicrosecond);

void BM_PickStartStar(benchmark::State& state)
{
    Galaxy::generate();
    g_randomSeed = 12345;
    for (auto _ : state) {
        SectorPath path;
        benchmark::DoNotOptimize(Galaxy::pickStartStar(path));
    }
    Navigator::reset();
}
BENCHMARK(BM_PickStartStar)->Unit(benchmark::kMicrosecond);

void BM_PickRandomStar(benchmark::State& state)
{
    Galaxy::generate();
    g_randomSeed = 12345;
    const bool needArtifact = state.range(0) != 0;
    for (auto _ : state) {
        SectorPath path;
        benchmark::DoNotOptimize(Galaxy::pickRandomStar(path, needArtifact));
    }
    Navigator::reset();
}
BENCHMARK(BM_PickRandomStar)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
