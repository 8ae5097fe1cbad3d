// The plundered list under a long game's replay. Goal: with the whole galaxy in view,
// the radar's query of the unplundered artifact stars costs at most 0.1 ms more with
// 100,000 plundered ids, each read twice as a server may send them, than with none.
#include <benchmark/benchmark.h>

#include <string>

#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/util/log.h"

namespace {

const int32_t REPLAYED_IDS = 100000;
// As a replay arrives: many ids to a payload.
const int32_t IDS_PER_PAYLOAD = 1000;

void discardLogLine(const std::string&) {}

// Ids of stars below level 0, so that every visible star's lookup misses.
void replayPlunderedIds()
{
    for (int round = 0; round < 2; ++round) {
        std::string payload;
        int32_t inPayload = 0;
        for (int32_t id = 1, taken = 0; taken < REPLAYED_IDS; ++id) {
            if (id % LEVEL0_ID_STEP == 0)
                continue;
            ++taken;
            if (!payload.empty())
                payload += ' ';
            payload += std::to_string(id);
            if (++inPayload == IDS_PER_PAYLOAD || taken == REPLAYED_IDS) {
                Galaxy::readPlunderedIds(payload);
                payload.clear();
                inPayload = 0;
            }
        }
    }
}

// Arg 0: an empty list; arg 1: 100,000 ids, each read twice.
void BM_VisibleArtifactStarsPlundered(benchmark::State& state)
{
    Galaxy::generate();
    Galaxy::reset();
    Navigator::reset();
    Galaxy::updateVisibleStars();
    setLogSink(discardLogLine);
    if (state.range(0) != 0)
        replayPlunderedIds();
    setLogSink(nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(Galaxy::visibleArtifactStars());
    state.counters["visible_stars"] = static_cast<double>(Galaxy::visibleStars().size());
    state.counters["plundered_ids"] = static_cast<double>(g_plunderedIds.size());
    Galaxy::reset();
}
BENCHMARK(BM_VisibleArtifactStarsPlundered)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
