/*
 * Builds stage and map files as text, puts one at a time into a temporary copy of the shipped
 * stages, and checks that StageChecker reports exactly the expected lines. The small builder
 * functions start from a valid 2 x 2 stage and spoil one entry, so a case's expected problems
 * follow from that entry alone. Each table row becomes its own test with its own directory, made
 * in SetUp and deleted in TearDown. Two further tests stand outside the table: one writes a stage
 * and reads it back, the other runs the checker on the shipped stages as they are.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/stages/StageChecker.h"
#include "tools/stages/StageFile.h"
#include "tools/stages/StageFileError.h"

namespace {

namespace fs = std::filesystem;

// The tests below copy or read this directory and write only under the temporary directory.
const fs::path kShippedStages = fs::path(TESSOLIN_SOURCE_DIR) / "assets" / "stages";

// Adds only the outer wrapper and leaves the body unparsed, so a case can pass unclosed tags and
// get a file that is broken inside a correct header.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "</plist>\n";
}

std::string integer(const std::string& key, long long value) {
    return "<key>" + key + "</key><integer>" + std::to_string(value) + "</integer>\n";
}

// Keeps the order of the taps: {2, 1} becomes an array holding 2, then 1. An empty vector would
// give an empty array, which differs from dropping the key as withLine("") does.
std::string line(const std::vector<long long>& colours) {
    std::string items;
    for (long long colour : colours) items += "<integer>" + std::to_string(colour) + "</integer>";
    return "<key>line</key><array>" + items + "</array>\n";
}

// A stage file of the 2 x 2 board "1 2 / 2 1" (fewest taps 2: orange, red) with entries
// replaced, dropped ("") or added.
struct Entries {
    std::string size = integer("size", 2);
    // Position 0 holds key "1", because the file counts blocks from one, row by row.
    std::vector<std::string> blocks = {integer("1", 1), integer("2", 2), integer("3", 2), integer("4", 1)};
    std::string best = integer("best", 2);
    // The :: is needed because the member being declared has the same name and hides the function
    // inside the struct.
    std::string line = ::line({2, 1});
    std::string extra;
};

// The number goes only into the root key, not into a file name. That lets stageFile(6, {}) be
// stored as 5.plist to produce a wrong root key.
std::string stageFile(int number, const Entries& entries) {
    std::string body = entries.size + entries.best + entries.line + entries.extra;
    for (const std::string& block : entries.blocks) body += block;
    return plist("<dict><key>stage_" + std::to_string(number) + "</key><dict>\n" + body + "</dict></dict>\n");
}

// The index counts from zero and the key from one, so withBlock(2, 7) puts colour 7 under key "3".
// The index must be 0 to 3, as the default entries have four blocks.
Entries withBlock(int index, long long colour) {
    Entries entries;
    entries.blocks[index] = integer(std::to_string(index + 1), colour);
    return entries;
}

// Takes the whole entry as text, key included, so that a case can give a value of the wrong type
// as well as a wrong number.
Entries withSize(const std::string& size) {
    Entries entries;
    entries.size = size;
    return entries;
}

Entries withBest(const std::string& best) {
    Entries entries;
    entries.best = best;
    return entries;
}

Entries withLine(const std::string& text) {
    Entries entries;
    entries.line = text;
    return entries;
}

Entries withExtra(const std::string& extra) {
    Entries entries;
    entries.extra = extra;
    return entries;
}

// Lays the codes out as a b / c d. With 1, 0, 0, 2 both neighbours of the top-left block are
// inert, so the 2 in the far corner cannot be reached.
Entries withBlocks(int a, int b, int c, int d) {
    Entries entries;
    entries.blocks = {integer("1", a), integer("2", b), integer("3", c), integer("4", d)};
    return entries;
}

// A 5 x 5 board cleared by orange, green only with stage 39's extra passes: three passes of
// the orange tap miss the orange block at the start of the third row.
Entries needingStage39sPasses() {
    // The orange blocks (2) run along the top row, down the last column and back along the third
    // row. The block at the start of that row is therefore the last link of the chain. The default
    // best of 2 still fits, as the line has two taps.
    const std::vector<int> colours = {1, 2, 2, 2, 2, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    Entries entries;
    entries.size = integer("size", 5);
    // Without this the four default blocks would stay in front and keys "1" to "4" would appear
    // twice.
    entries.blocks.clear();
    for (std::size_t k = 0; k < colours.size(); ++k)
        entries.blocks.push_back(integer(std::to_string(k + 1), colours[k]));
    entries.line = line({2, 3});
    return entries;
}

// Writes stages 1 to stageCount at 0.50, except oddStage, which gets oddX. Stages start at one, so
// an oddStage of 0 matches none of them. The place is passed as text so that a case can give
// something that is not a number.
std::string mapFile(int stageCount, int oddStage, const std::string& oddX) {
    std::string body = "<dict>\n";
    for (int stage = 1; stage <= stageCount; ++stage) {
        const std::string x = stage == oddStage ? oddX : "0.50";
        body += "<key>" + std::to_string(stage) + "</key><dict><key>x</key><string>" + x + "</string></dict>\n";
    }
    return plist(body + "</dict>\n");
}

// Every opened array is closed again, so the text is well formed and its depth is the only thing
// wrong with it.
std::string nestedArrays(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "<array>";
    for (int i = 0; i < levels; ++i) text += "</array>";
    return text;
}

// Reads in binary mode because the content may hold any byte. A file that cannot be opened gives
// an empty string, which the test treats as a request to delete the target, so the case fails on a
// different message.
std::string sourceFile(const std::string& relative) {
    std::ifstream in(fs::path(TESSOLIN_SOURCE_DIR) / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One row of the table. The name becomes part of both the test's name and its directory, so it
// must be unique and made of letters and digits. An empty list of problems means that the checker
// must accept the file.
struct BadFile {
    const char* name;
    std::string file;  // replaced in a copy of the shipped stages
    // Empty means that the file is deleted from the copy instead of replaced.
    std::string content;
    std::vector<std::string> problems;  // one expected line each, after the file's path
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of BadFile. Without
// it, a failing case would be described by the raw bytes of the struct.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

class CheckerRejects : public testing::TestWithParam<BadFile> {
protected:
    void SetUp() override {
        // The process id and the case name keep apart cases that run at the same time in separate
        // processes.
        dir_ = fs::temp_directory_path() / ("stage_checker_" + std::to_string(::getpid()) + "_" + GetParam().name);
        // A run that was killed may have left this directory behind, and fs::copy fails on files
        // that already exist. Removing a path that does not exist is not an error.
        fs::remove_all(dir_);
        fs::copy(kShippedStages, dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_P(CheckerRejects, WithOneLinePerProblemNamingFileAndKey) {
    const BadFile& bad = GetParam();
    const fs::path path = dir_ / bad.file;
    if (bad.content.empty()) {
        fs::remove(path);
    } else {
        // The unnamed stream is closed at the end of this statement, so the content is on disk
        // before the checker reads it.
        std::ofstream(path, std::ios::binary) << bad.content;
    }
    const std::vector<std::string> problems = StageChecker(dir_.string()).problems();
    // Stops the test when the counts differ, since the loop below indexes both lists with the same
    // k. The lines are compared in order, so a row must list its problems in the order the checker
    // reports them.
    ASSERT_EQ(problems.size(), bad.problems.size()) << (problems.empty() ? "" : problems[0]);
    for (std::size_t k = 0; k < problems.size(); ++k) EXPECT_EQ(problems[k], path.string() + ": " + bad.problems[k]);
}

// Some expected lines show how the checker goes about it. A colour of -1 is reported as
// 18446744073709551615, which is 2^64 - 1, the same bits read as unsigned. A size of 3 asks for
// nine blocks, but only the first missing key, "5", is named. A best of 3 gives two lines, because
// it disagrees with both the fewest taps and the length of the line.
INSTANTIATE_TEST_SUITE_P(
    Files, CheckerRejects,
    testing::Values(
        BadFile{"MissingBest", "5.plist", stageFile(5, withBest("")), {"key \"best\": missing"}},
        BadFile{"ColourSeven", "5.plist", stageFile(5, withBlock(2, 7)), {"key \"3\": 7 is outside 0..5"}},
        BadFile{"NegativeColour",
                "5.plist",
                stageFile(5, withBlock(2, -1)),
                {"key \"3\": 18446744073709551615 is outside 0..5"}},
        BadFile{"BlockMissing", "5.plist", stageFile(5, withSize(integer("size", 3))), {"key \"5\": missing"}},
        BadFile{"BlockTooMany",
                "5.plist",
                stageFile(5, withExtra(integer("5", 1))),
                {"key \"5\": unexpected; a board of 4 blocks has keys \"1\"..\"4\", \"size\", \"best\" and \"line\""}},
        BadFile{"HugeSize",
                "5.plist",
                stageFile(5, withSize(integer("size", 10000))),
                {"key \"size\": 10000 is outside 2..20"}},
        BadFile{"SizeAsText",
                "5.plist",
                stageFile(5, withSize("<key>size</key><string>2</string>\n")),
                {"key \"size\": not an integer"}},
        BadFile{"TopLeftInert",
                "5.plist",
                stageFile(5, withBlock(0, 0)),
                {"key \"1\": the top-left block must not be inert (0)"}},
        BadFile{"WalledOff",
                "5.plist",
                stageFile(5, withBlocks(1, 0, 0, 2)),
                {"a block is walled off by inert blocks and can never join the region"}},
        BadFile{"WrongPar",
                "5.plist",
                stageFile(5, withBest(integer("best", 3))),
                {"key \"best\": 3 but the fewest taps are 2", "key \"line\": length 2, but \"best\" is 3"}},
        BadFile{"LineMissing", "5.plist", stageFile(5, withLine("")), {"key \"line\": missing"}},
        // Accepted: the line and the par hold with stage 39's passes.
        BadFile{"NoneOnStage39WithItsExtraPasses", "39.plist", stageFile(39, needingStage39sPasses()), {}},
        BadFile{"LineShort",
                "5.plist",
                stageFile(5, withLine(line({2}))),
                {"key \"line\": length 1, but \"best\" is 2", "key \"line\": its taps do not clear the board"}},
        // Red first changes nothing, so orange then red is the only line of two.
        BadFile{"LineDoesNotClear",
                "5.plist",
                stageFile(5, withLine(line({1, 2}))),
                {"key \"line\": its taps do not clear the board"}},
        BadFile{"LineInertColour",
                "5.plist",
                stageFile(5, withLine(line({2, 0}))),
                {"key \"line/1\": 0 is not a colour code 1..5"}},
        BadFile{"LineColourSix",
                "5.plist",
                stageFile(5, withLine(line({6, 1}))),
                {"key \"line/0\": 6 is not a colour code 1..5"}},
        BadFile{
            "LineNotAnArray", "5.plist", stageFile(5, withLine(integer("line", 2))), {"key \"line\": not an array"}},
        BadFile{"LineOfText",
                "5.plist",
                stageFile(5, withLine("<key>line</key><array><string>2</string></array>\n")),
                {"key \"line/0\": not an integer"}},
        BadFile{"WrongRootKey", "5.plist", stageFile(6, {}), {"key \"stage_6\": the root key must be \"stage_5\""}},
        BadFile{"NotAPlist", "5.plist", "size = 4, best = 7\n", {"not a property list"}},
        BadFile{
            "BrokenXml", "5.plist", plist("<dict><key>stage_5</key><dict><key>size</key>"), {"not a property list"}},
        BadFile{"Missing", "5.plist", "", {"cannot be opened"}},
        // {"\u00e9\0": 1} in binary, as Python's plistlib writes it: reading that key aborted in libplist.
        BadFile{"NulInKey",
                "5.plist",
                std::string("bplist00\xd1\x01\x02\x62\x00\xe9\x00\x00\x10\x01\x08\x0b\x10\x00\x00\x00\x00"
                            "\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00"
                            "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x12",
                            53),
                {"a key or a string holds a NUL character"}},
        BadFile{"DeepNesting",
                "5.plist",
                plist("<dict><key>stage_5</key>" + nestedArrays(3000) + "</dict>"),
                {"nests deeper than 32 levels"}},
        // Four nested arrays of 255 references each: 1 KB that libplist would copy into 255^4 nodes.
        BadFile{"SharedReferences",
                "5.plist",
                sourceFile("fuzz/regressions/stage_checker_fuzzer/shared_references.bplist"),
                {"expands to more than 250000 nodes or its object table is broken"}},
        BadFile{"MapOfSharedReferences",
                "selection_map.plist",
                sourceFile("fuzz/regressions/stage_checker_fuzzer/shared_references.bplist"),
                {"expands to more than 250000 nodes or its object table is broken"}},
        // Green and blue change nothing on this board; orange and red clear it.
        BadFile{"GuideClearsEarly",
                "1.plist",
                stageFile(1, {}),
                {"the guided taps clear the board after 4 of 5", "key \"best\": the guided stage needs 5, not 2"}},
        BadFile{"GuideLeavesBlocks",
                "1.plist",
                stageFile(1,
                          [] {
                              Entries entries = withBlocks(1, 5, 5, 1);
                              // The default line taps 2, which this board does not have. Tapping 5
                              // and then 1 clears 1 5 / 5 1 in two taps, so the only problems left
                              // are those of the guided stage.
                              entries.line = line({5, 1});
                              return entries;
                          }()),
                {"the guided taps do not clear the board", "key \"best\": the guided stage needs 5, not 2"}},
        BadFile{"MapPlaceOffTheBand",
                "selection_map.plist",
                mapFile(100, 7, "0.90"),
                {"key \"7/x\": 0.900000 is outside 0.15..0.85"}},
        BadFile{"MapPlaceNotANumber",
                "selection_map.plist",
                mapFile(100, 7, "left"),
                {"key \"7/x\": \"left\" is not a number"}},
        BadFile{"MapMissingStage",
                "selection_map.plist",
                mapFile(99, 0, ""),
                {"holds 99 keys; it needs one per stage, \"1\"..\"100\""}}),
    [](const auto& info) { return info.param.name; });

// The board uses every code from 0 to 5, inert included. The file's name does not contain 42, so
// the number read back must come from the content.
TEST(StageFile, WritesWhatItReads) {
    const Stage stage{42, Board(3, {1, 2, 0, 5, 4, 3, 3, 3, 1}), 6, {4, 5, 3, 2, 1, 3}};
    const fs::path path = fs::temp_directory_path() / ("stage_file_" + std::to_string(::getpid()) + ".plist");
    StageFile::write(path.string(), stage);
    const Stage read = StageFile::read(path.string());
    fs::remove(path);
    EXPECT_EQ(read.number, 42);
    EXPECT_EQ(read.board, stage.board);
    EXPECT_EQ(read.best, 6);
    EXPECT_EQ(read.line, stage.line);
}

TEST(StageChecker, PassesTheShippedStages) {
    const std::vector<std::string> problems = StageChecker(kShippedStages.string()).problems();
    // The message is evaluated only when the expectation fails, and then the list has a first
    // element.
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems, the first: " << problems[0];
}

}  // namespace
