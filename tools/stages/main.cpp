// stagetool: solves, generates and checks the game's stage files.
//
//   stagetool solve FILE [--stage N]   the fewest taps that clear FILE, and one way to do it
//   stagetool generate DIR [--seed S] [--jobs J]
//                                      writes 1.plist .. 100.plist and selection_map.plist
//   stagetool check DIR|FILE           one line per problem; exit status 1 if there is any
//   stagetool daily YYYY-MM-DD         writes that day's puzzle as a stage file to standard output
//   stagetool curve DIR [--seed S] [--plays P] [--jobs J] [--svg FILE] [--title TEXT]
//                                      how often simulated players earn 3, 2 and 1 stars on
//                                      each stage of DIR; --svg also draws it
//   stagetool curve --daily YYYY-MM-DD [--days D] [--plays P] [--jobs J] [--svg FILE] [--title TEXT]
//                                      the same for D days' puzzles from that date

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/CalendarDate.h"
#include "game/rules/Colours.h"
#include "game/rules/DailyPuzzle.h"
#include "game/rules/SearchLimitError.h"
#include "game/rules/Solver.h"
#include "tools/stages/CurvePlot.h"
#include "tools/stages/StageChecker.h"
#include "tools/stages/StageCurve.h"
#include "tools/stages/StageFile.h"
#include "tools/stages/StageFileError.h"
#include "tools/stages/StageGenerator.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kMaxJobs = 64;
constexpr int kDefaultPlays = 500;
constexpr int kMaxPlays = 1'000'000;
constexpr std::uint64_t kDefaultCurveSeed = 1;
constexpr int kDefaultDays = 28;
constexpr int kMaxDays = 3660;

int usage() {
    std::fprintf(
        stderr,
        "usage: stagetool solve FILE [--stage N]\n"
        "       stagetool generate DIR [--seed S] [--jobs J]\n"
        "       stagetool check DIR|FILE\n"
        "       stagetool daily YYYY-MM-DD\n"
        "       stagetool curve DIR [--seed S] [--plays P] [--jobs J] [--svg FILE] [--title TEXT]\n"
        "       stagetool curve --daily YYYY-MM-DD [--days D] [--plays P] [--jobs J] [--svg FILE] [--title TEXT]\n");
    return kUsageError;
}

// The whole text must be the number: std::from_chars skips no spaces and takes no plus sign, and
// the end check turns down a tail as in "12x". Empty text and values too large for Integer give
// nullopt as well, and so does "-1" when Integer is unsigned.
template <class Integer>
std::optional<Integer> parseNumber(std::string_view text) {
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The value of "--name VALUE" when args is exactly {target} or {target, --name, VALUE}.
// Returns false for any other shape.
bool readOption(const std::vector<std::string_view>& args, std::string_view name,
                std::optional<std::string_view>& value) {
    if (args.size() == 1) return true;
    if (args.size() != 3 || args[1] != name) return false;
    value = args[2];
    return true;
}

// "--name VALUE" pairs after args[0], each name among allowed; nullopt for any other shape.
std::optional<std::map<std::string_view, std::string_view>> readOptions(
    const std::vector<std::string_view>& args, std::initializer_list<std::string_view> allowed) {
    // The target plus whole pairs is always an odd count: DIR --seed 7 makes three. An even count
    // means that a name has lost its value.
    if (args.empty() || args.size() % 2 == 0) return std::nullopt;
    std::map<std::string_view, std::string_view> options;
    for (std::size_t k = 1; k < args.size(); k += 2) {
        if (std::find(allowed.begin(), allowed.end(), args[k]) == allowed.end()) return std::nullopt;
        // emplace does not replace an existing entry, so an option given twice is turned down
        // instead of one value silently winning.
        if (!options.emplace(args[k], args[k + 1]).second) return std::nullopt;
    }
    return options;
}

// The whole number under name, or fallback when it is absent; nullopt (after a message) when
// it is not a number within low..high.
template <class Integer>
std::optional<Integer> numberOption(const std::map<std::string_view, std::string_view>& options, std::string_view name,
                                    Integer fallback, Integer low, Integer high) {
    const auto found = options.find(name);
    if (found == options.end()) return fallback;
    const auto parsed = parseNumber<Integer>(found->second);
    // Both bounds are inclusive. They are printed as unsigned long long, so low must not be
    // negative.
    if (!parsed || *parsed < low || *parsed > high) {
        // The lengths are passed because a string_view need not end in a null character.
        std::fprintf(stderr, "stagetool: %.*s needs a whole number from %llu to %llu, not \"%.*s\"\n",
                     static_cast<int>(name.size()), name.data(), static_cast<unsigned long long>(low),
                     static_cast<unsigned long long>(high), static_cast<int>(found->second.size()),
                     found->second.data());
        return std::nullopt;
    }
    return parsed;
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
            std::fprintf(stderr, "stagetool: --stage needs a stage number, not \"%.*s\"\n",
                         static_cast<int>(stageText->size()), stageText->data());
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
    const auto options = readOptions(args, {"--seed", "--jobs"});
    if (!options) return usage();
    const auto seed = numberOption<std::uint64_t>(*options, "--seed", StageGenerator::kDefaultSeed, 0, UINT64_MAX);
    const auto jobs = numberOption<int>(*options, "--jobs", 1, 1, kMaxJobs);
    // Tested only after both options are parsed, so one run reports a bad seed and a bad job count
    // together. numberOption has already printed the message, hence no usage text.
    if (!seed || !jobs) return kUsageError;
    const std::string dir(args[0]);
    std::error_code error;
    // A folder that already exists is no error, though the call then returns false; that is why
    // error is tested and not the return value.
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "%s: cannot create the folder: %s\n", dir.c_str(), error.message().c_str());
        return 1;
    }
    // writeAll needs the folder to exist, so this must follow its creation.
    StageGenerator(*seed).writeAll(dir, *jobs);
    return 0;
}

int check(const std::vector<std::string_view>& args) {
    if (args.size() != 1) return usage();
    const std::string path(args[0]);
    const std::vector<std::string> problems =
        std::filesystem::is_directory(path) ? StageChecker(path).problems() : StageChecker::problemsOfFile(path);
    for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());
    return problems.empty() ? 0 : 1;
}

std::optional<CalendarDate> dateArgument(std::string_view text) {
    const auto date = CalendarDate::parse(text);
    if (!date) {
        std::fprintf(stderr, "stagetool: a day is written YYYY-MM-DD, not \"%.*s\"\n", static_cast<int>(text.size()),
                     text.data());
    }
    return date;
}

// The day's puzzle, or nullopt after a message.
std::optional<Stage> dailyStage(const CalendarDate& date) {
    std::optional<Stage> stage = DailyPuzzle::forDate(date);
    if (!stage) std::fprintf(stderr, "stagetool: no puzzle could be made for %s\n", date.text().c_str());
    return stage;
}

int daily(const std::vector<std::string_view>& args) {
    if (args.size() != 1) return usage();
    const auto date = dateArgument(args[0]);
    if (!date) return kUsageError;
    const auto stage = dailyStage(*date);
    if (!stage) return 1;
    std::fputs(StageFile::toXml(*stage).c_str(), stdout);
    return 0;
}

std::vector<Stage> folderStages(const std::filesystem::path& dir) {
    std::vector<Stage> stages;
    for (int number = 1; number <= Stage::kCount; ++number) {
        stages.push_back(StageFile::read((dir / (std::to_string(number) + ".plist")).string()));
    }
    return stages;
}

// The puzzles of `--days` days from the first; empty after a message when an option is wrong.
std::vector<Stage> dailyStages(std::string_view firstText,
                               const std::map<std::string_view, std::string_view>& options) {
    const auto first = dateArgument(firstText);
    const auto days = numberOption<int>(options, "--days", kDefaultDays, 1, kMaxDays);
    if (!first || !days) return {};
    std::vector<Stage> stages;
    for (int k = 0; k < *days; ++k) {
        auto stage = dailyStage(first->plusDays(k));
        if (!stage) return {};
        stages.push_back(std::move(*stage));
    }
    return stages;
}

// A day's puzzle's stage number is its date as YYYYMMDD; its weekday sets the designed chance.
double dailyTarget(const Stage& stage) {
    const auto date = DailyPuzzle::dateOfStage(stage.number);
    return date ? DailyPuzzle::designFor(date->weekday()).clearPercent / 100.0 : 0;
}

// "curve DIR ..." measures the 100 stages of a folder; "curve --daily DATE ..." that many days' puzzles.
int curve(const std::vector<std::string_view>& args) {
    const bool daily = !args.empty() && args[0] == "--daily";
    const std::vector<std::string_view> target(args.begin() + (daily ? 1 : 0), args.end());
    const auto options = readOptions(target, {"--days", "--seed", "--plays", "--jobs", "--svg", "--title"});
    if (!options || (!daily && options->count("--days"))) return usage();
    const auto seed = numberOption<std::uint64_t>(*options, "--seed", kDefaultCurveSeed, 0, UINT64_MAX);
    const auto plays = numberOption<int>(*options, "--plays", kDefaultPlays, 1, kMaxPlays);
    const auto jobs = numberOption<int>(*options, "--jobs", 1, 1, kMaxJobs);
    if (!seed || !plays || !jobs) return kUsageError;
    const std::vector<Stage> stages = daily ? dailyStages(target[0], *options) : folderStages(std::string(target[0]));
    if (stages.empty()) return kUsageError;
    const StageCurve measured = daily ? StageCurve::measure(stages, *plays, *seed, *jobs, dailyTarget)
                                      : StageCurve::measure(stages, *plays, *seed, *jobs);
    std::printf("%d plays per stage and player, seed %llu\n%s", *plays, static_cast<unsigned long long>(*seed),
                measured.table().c_str());
    if (const auto svg = options->find("--svg"); svg != options->end()) {
        const auto title = options->find("--title");
        CurvePlot::write(std::string(svg->second), measured,
                         title != options->end() ? std::string(title->second) : "Stars of simulated players");
    }
    return 0;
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
        if (command == "daily") return daily(args);
        if (command == "curve") return curve(args);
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
