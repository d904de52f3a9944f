// The stage solver against a plain breadth-first search with the same rule, on fixed random
// boards with five colours and on every shipped stage. Counters: the states each search
// expanded, the fewest taps, and the breadth-first search's expanded states and time over the
// solver's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/rules/Board.h"
#include "game/rules/Solver.h"
#include "tools/stages/BreadthFirstSearch.h"
#include "tools/stages/StageFile.h"

namespace {

constexpr int kRandomStage = 2;  // any stage but 39: three passes per tap
// Beyond this many states the breadth-first search is not run for comparison.
constexpr std::size_t kBreadthFirstLimit = 30'000'000;

Board randomBoard(int size, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<std::uint8_t> colours(size * size);
    for (std::uint8_t& colour : colours) colour = static_cast<std::uint8_t>(1 + random() % 5);
    return Board(size, std::move(colours));
}

double secondsOf(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the solver; with compareWithBreadthFirst, also runs the plain search once and
// reports how many times more states and time it took.
void solveBoard(benchmark::State& state, const Board& board, int stage, bool compareWithBreadthFirst) {
    Solution solution;
    double solverSeconds = 0;
    for (auto _ : state) {
        solverSeconds += secondsOf([&] { solution = Solver(board, stage).solve(); });
        benchmark::DoNotOptimize(solution.taps);
    }
    state.counters["taps"] = solution.taps;
    state.counters["expanded"] = static_cast<double>(solution.statesExpanded);
    if (!compareWithBreadthFirst) return;
    Solution reference;
    const double referenceSeconds =
        secondsOf([&] { reference = BreadthFirstSearch(board, stage, kBreadthFirstLimit).solve(); });
    if (reference.taps != solution.taps) state.SkipWithError("the breadth-first search found a different minimum");
    state.counters["bfs_expanded"] = static_cast<double>(reference.statesExpanded);
    state.counters["bfs_over_solver_states"] = static_cast<double>(reference.statesExpanded) / solution.statesExpanded;
    state.counters["bfs_over_solver_time"] = referenceSeconds / (solverSeconds / state.iterations());
}

void registerRandomBoards() {
    struct Case {
        int size;
        std::uint64_t seed;
        bool compareWithBreadthFirst;
    };
    const Case cases[] = {{10, 1, true},  {10, 2, true},  {12, 1, true},  {12, 2, true},  {14, 1, false},
                          {14, 2, false}, {16, 1, false}, {16, 2, false}, {16, 3, false}, {16, 4, false}};
    for (const Case& c : cases) {
        const std::string name =
            "random/" + std::to_string(c.size) + "x" + std::to_string(c.size) + "/seed" + std::to_string(c.seed);
        benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State& state) {
            solveBoard(state, randomBoard(c.size, c.seed), kRandomStage, c.compareWithBreadthFirst);
        })->Unit(benchmark::kMillisecond);
    }
}

void registerShippedStages() {
    for (int number = 1; number <= Stage::kCount; ++number) {
        const std::string path = std::string(TESSOLIN_ASSET_ROOT) + "/stages/" + std::to_string(number) + ".plist";
        const std::string name = "stage/" + std::to_string(number);
        benchmark::RegisterBenchmark(name.c_str(), [path](benchmark::State& state) {
            const Stage stage = StageFile::read(path);
            solveBoard(state, stage.board, stage.number, stage.board.size() <= 10);
        })->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerRandomBoards();
    registerShippedStages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
