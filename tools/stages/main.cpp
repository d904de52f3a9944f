// stagetool: solves, generates and checks the game's stage files.
//
//   stagetool solve FILE [--stage N]   the fewest taps that clear FILE, and one way to do it
//   stagetool generate DIR [--seed S]  writes 1.plist .. 100.plist and selection_map.plist
//   stagetool check DIR                one line per problem; exit status 1 if there is any

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/Colours.h"
#include "tools/stages/SearchLimitError.h"
#include "tools/stages/Solver.h"
#include "tools/stages/StageChecker.h"
#include "tools/stages/StageFile.h"
#include "tools/stages/StageFileError.h"
#include "tools/stages/StageGenerator.h"

namespace {

constexpr int kUsageError = 2;

int usage() {
    std::fprintf(stderr,
                 "usage: stagetool solve FILE [--stage N]\n"
                 "       stagetool generate DIR [--seed S]\n"
                 "       stagetool check DIR\n");
    return kUsageError;
}

template <class Integer>
std::optional<Integer> parseNumber(std::string_view text) {
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The value of "--name VALUE" when args is exactly {target} or {target, --name, VALUE}.
// Returns false for any other shape.
bool readOption(const std::vector<std::string_view>& args, std::string_view name, std::optional<std::string_view>& value) {
    if (args.size() == 1) return true;
    if (args.size() != 3 || args[1] != name) return false;
    value = args[2];
    return true;
}

int solve(const std::vector<std::string_view>& args) {
    std::optional<std::string_view> stageText;
    if (!readOption(args, "--stage", stageText)) return usage();
    const std::string path(args[0]);
    const Stage stage = StageFile::read(path);
    int number = stage.number;
    if (stageText) {
        const auto parsed = parseNumber<int>(*stageText);
        if (!parsed || *parsed < 1) {
            std::fprintf(stderr, "stagetool: --stage needs a stage number, not \"%.*s\"\n", static_cast<int>(stageText->size()),
                         stageText->data());
            return kUsageError;
        }
        number = *parsed;
    }
    if (stage.board.colourAt(0) == Colours::kInert || !stage.board.everyBlockReachable()) {
        std::fprintf(stderr, "%s: the board can never be cleared: a block of a colour is walled off by inert blocks\n",
                     path.c_str());
        return 1;
    }
    const Solution solution = Solver(stage.board, number).solve();
    std::printf("stage %d: fewest taps %d\n", number, solution.taps);
    std::printf("taps:");
    for (int colour : solution.colours) std::printf(" %s", std::string(Colours::name(colour)).c_str());
    std::printf("\nstates expanded: %llu\n", static_cast<unsigned long long>(solution.statesExpanded));
    return 0;
}

int generate(const std::vector<std::string_view>& args) {
    std::optional<std::string_view> seedText;
    if (!readOption(args, "--seed", seedText)) return usage();
    std::uint64_t seed = StageGenerator::kDefaultSeed;
    if (seedText) {
        const auto parsed = parseNumber<std::uint64_t>(*seedText);
        if (!parsed) {
            std::fprintf(stderr, "stagetool: --seed needs a whole number, not \"%.*s\"\n", static_cast<int>(seedText->size()),
                         seedText->data());
            return kUsageError;
        }
        seed = *parsed;
    }
    const std::string dir(args[0]);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "%s: cannot create the folder: %s\n", dir.c_str(), error.message().c_str());
        return 1;
    }
    StageGenerator(seed).writeAll(dir);
    return 0;
}

int check(const std::vector<std::string_view>& args) {
    if (args.size() != 1) return usage();
    const std::vector<std::string> problems = StageChecker(std::string(args[0])).problems();
    for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());
    return problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string_view command = argv[1];
    const std::vector<std::string_view> args(argv + 2, argv + argc);
    try {
        if (command == "solve") return solve(args);
        if (command == "generate") return generate(args);
        if (command == "check") return check(args);
        return usage();
    } catch (const StageFileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
    } catch (const SearchLimitError& error) {
        std::fprintf(stderr, "stagetool: gave up without a proof: %s\n", error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stagetool: %s\n", error.what());
    }
    return 1;
}
