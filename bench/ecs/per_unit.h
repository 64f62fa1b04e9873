#pragma once
// A counter that prints the time of one unit of work (an operation, an entity, a lookup)
// beside the time of one iteration.

#include <benchmark/benchmark.h>

namespace ecs_bench {

inline void PerUnit(benchmark::State& state, const char* name, double unitsPerIteration) {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * unitsPerIteration,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace ecs_bench
