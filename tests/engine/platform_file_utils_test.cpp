/*
 * Drives the file lookup and property-list reading of the shared FileUtils instance against files
 * made in a fresh temporary folder. The fixture points the instance at that folder and collects
 * log lines, so a test can check both the returned values and what was reported. Most tests write
 * a file, resolve it through the search paths or the root, parse it and walk the resulting Value
 * tree. Refused files must give an empty container and one log line. The later tests convert Value
 * objects directly, without files. Since the instance and the log sink outlive each test, the
 * fixture has to put them back.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/PlistLimits.h"

using engine::FileUtils;
using engine::Value;
namespace fs = std::filesystem;

namespace {

// One entry for each kind of value the tests convert: numbers held as text, real numeric elements,
// a boolean, a brace-delimited pair and an array that mixes a dictionary with a string.
const char* const kStageXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>size</key><string>12</string>
  <key>best</key><integer>17</integer>
  <key>ratio</key><string>0.35</string>
  <key>scale</key><real>1.5</real>
  <key>rotated</key><true/>
  <key>offset</key><string>{-2,3}</string>
  <key>pins</key>
  <array>
    <dict><key>x</key><integer>-40</integer><key>y</key><real>120.25</real></dict>
    <string>second</string>
  </array>
</dict>
</plist>
)";

// Gives each test its own root folder and an empty list of captured log lines.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/fileutils-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        files->setResourceRoot(root);
        // The sink captures this fixture by pointer, which is why TearDown clears it before the
        // fixture is destroyed.
        engine::Log::setSink([this](const std::string& line) { logLines.push_back(line); });
    }

    void TearDown() override {
        engine::Log::setSink(nullptr);
        // The root and the search paths live in the singleton; left as they are, they would send
        // the next user of it to a deleted folder.
        files->setResourceRoot(".");
        files->setSearchPaths({});
        fs::remove_all(root);
    }

    // Creates a file below the root, with any folders it needs, and returns its full path for
    // comparison with lookup results. The temporary stream closes at the end of its statement, so
    // the content is on disk before the path is returned.
    std::string write(const std::string& relative, const std::string& content) {
        fs::path path = fs::path(root) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Counts lines, not occurrences: a line holding the text twice adds 1. An empty text is found
    // in every line, so it gives the total number of lines.
    int linesMentioning(const std::string& text) const {
        int count = 0;
        for (const auto& line : logLines) count += line.find(text) != std::string::npos;
        return count;
    }

    FileUtils* files = FileUtils::getInstance();
    std::string root;
    std::vector<std::string> logLines;
};

// Removes the winning file step by step, so that each lookup has to fall through to the next
// candidate: stages, then images, then the root, then the empty string that means not found.
TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderThenTheRoot) {
    files->setSearchPaths({"stages", "images"});
    std::string inStages = write("stages/1.plist", "a");
    std::string inImages = write("images/1.plist", "b");
    std::string inRoot = write("1.plist", "c");

    EXPECT_EQ(files->fullPathForFilename("1.plist"), inStages);
    fs::remove(inStages);
    EXPECT_EQ(files->fullPathForFilename("1.plist"), inImages);
    fs::remove(inImages);
    EXPECT_EQ(files->fullPathForFilename("1.plist"), inRoot);
    fs::remove(inRoot);
    EXPECT_EQ(files->fullPathForFilename("1.plist"), "");
    EXPECT_FALSE(files->isFileExist("1.plist"));

    // Both folders hold the file now, so the result can come only from the new order, not from
    // which folder happens to exist.
    files->setSearchPaths({"images", "stages"});
    write("stages/2.plist", "s");
    write("images/2.plist", "i");
    EXPECT_EQ(files->getStringFromFile("2.plist"), "i");
}

// The same file name exists below a search path with other content, so a lookup that reduced the
// absolute path to its name would return the wrong file.
TEST_F(FileUtilsTest, AbsolutePathsAreUsedAsTheyAre) {
    files->setSearchPaths({"sounds"});
    std::string elsewhere = write("other/tap.wav", "x");
    write("sounds/tap.wav", "y");
    EXPECT_EQ(files->fullPathForFilename(elsewhere), elsewhere);
    EXPECT_EQ(files->fullPathForFilename(root + "/other/none.wav"), "");
    // The root does contain an entry of this name, but it is the directory made for the sound file
    // above.
    EXPECT_EQ(files->fullPathForFilename("sounds"), "") << "a folder is not a file";
}

TEST_F(FileUtilsTest, XmlPropertyListsBecomeValueMaps) {
    write("stages/1.plist", kStageXml);
    files->setSearchPaths({"stages"});
    engine::ValueMap stage = files->getValueMapFromFile("1.plist");

    ASSERT_EQ(stage.size(), 7u);
    EXPECT_EQ(stage.at("size").asInt(), 12);
    // The type is checked here because a number held as text, such as size, also answers asInt.
    EXPECT_EQ(stage.at("best").getType(), Value::Type::INTEGER);
    EXPECT_EQ(stage.at("best").asInt(), 17);
    EXPECT_FLOAT_EQ(stage.at("ratio").asFloat(), 0.35f);
    EXPECT_DOUBLE_EQ(stage.at("scale").asDouble(), 1.5);
    EXPECT_TRUE(stage.at("rotated").asBool());
    EXPECT_EQ(stage.at("offset").asString(), "{-2,3}");
    const engine::ValueVector& pins = stage.at("pins").asValueVector();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].asValueMap().at("x").asInt(), -40);
    EXPECT_FLOAT_EQ(pins[0].asValueMap().at("y").asFloat(), 120.25f);
    EXPECT_EQ(pins[1].asString(), "second");
    EXPECT_TRUE(logLines.empty());
}

// Converts the XML sample with libplist itself, then reads both forms through FileUtils and
// compares them key by key.
TEST_F(FileUtilsTest, BinaryPropertyListsReadLikeXmlOnes) {
    plist_t xmlRoot = nullptr;
    plist_from_xml(kStageXml, static_cast<uint32_t>(std::string(kStageXml).size()), &xmlRoot);
    ASSERT_NE(xmlRoot, nullptr);
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(xmlRoot, &binary, &length);
    plist_free(xmlRoot);
    ASSERT_GT(length, 8u);
    // Binary lists contain NUL bytes, so the string is built with its length; the copy also lets
    // the libplist buffer be freed on the next line.
    write("stage.bplist", std::string(binary, length));
    plist_to_bin_free(binary);
    write("stage.xml", kStageXml);

    engine::ValueMap fromBinary = files->getValueMapFromFile("stage.bplist");
    engine::ValueMap fromXml = files->getValueMapFromFile("stage.xml");
    ASSERT_EQ(fromBinary.size(), fromXml.size());
    for (const auto& [key, value] : fromXml) {
        ASSERT_EQ(fromBinary.count(key), 1u) << key;
        EXPECT_EQ(fromBinary.at(key).getType(), value.getType()) << key;
        EXPECT_EQ(fromBinary.at(key).asString(), value.asString()) << key;
    }
    // The loop visits the top-level keys; this reaches a number inside the dictionary inside the
    // array.
    EXPECT_EQ(fromBinary.at("pins").asValueVector()[0].asValueMap().at("x").asInt(), -40);
}

TEST_F(FileUtilsTest, ArraysAtTheRootBecomeValueVectors) {
    write("list.plist", R"(<plist version="1.0"><array><integer>3</integer><string>4.5</string></array></plist>)");
    engine::ValueVector list = files->getValueVectorFromFile("list.plist");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].asInt(), 3);
    EXPECT_FLOAT_EQ(list[1].asFloat(), 4.5f);
}

// Builds a root dictionary whose key "deep" holds the given number of nested containers. With
// "<array>" and 2 levels the middle is <array><array></array></array>. All closing tags follow all
// opening ones, so the first closing tag belongs to the innermost container, and callers insert a
// value there.
std::string nested(const std::string& open, const std::string& close, int levels) {
    std::string text = "<plist version=\"1.0\"><dict><key>deep</key>";
    for (int i = 0; i < levels; ++i) text += open;
    for (int i = 0; i < levels; ++i) text += close;
    return text + "</dict></plist>";
}

// {"\u00e9\0": 1} as Python's plistlib writes it in binary: a key whose text holds a NUL.
const std::string kNulKeyBinary(
    "\x62\x70\x6c\x69\x73\x74\x30\x30\xd1\x01\x02\x62\x00\xe9\x00\x00\x10\x01\x08\x0b\x10\x00\x00\x00\x00\x00"
    "\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x12",
    53);

std::string readSourceFile(const std::string& relative) {
    // A file that cannot be opened gives an empty string here, not an error.
    std::ifstream in(fs::path(TESSOLIN_SOURCE_DIR) / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// About 1 KB: four nested arrays, each holding 255 references to the next, the last to an
// integer; libplist's copy of each reference makes it 255^4 nodes.
const std::string kSharedReferences = readSourceFile("fuzz/regressions/stage_file_fuzzer/shared_references.bplist");

// A binary list whose array refers to itself.
const std::string kCycle(
    "bplist00\xd1\x01\x02\x51k\xa1\x02"
    "\x08\x0b\x0d"
    "\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x0f",
    50);

// A file that must be refused. The name serves as file name and as test name, so it has to stay
// alphanumeric.
struct BadFile {
    const char* name;
    // An empty string is a different case from none: the file then exists with no bytes.
    std::optional<std::string> content;  // none: the file does not exist
    const char* reason = "";             // in the log line, when given
};
// GoogleTest finds this through the type's namespace and prints the short name in place of the
// parameter's raw bytes.
void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

class FileUtilsBadPlistTest : public FileUtilsTest, public ::testing::WithParamInterface<BadFile> {};

// The two counts work together: one line in total and one line with the name mean that the only
// line is the one naming the file.
TEST_P(FileUtilsBadPlistTest, GivesAnEmptyMapAndOneLineNamingTheFile) {
    const std::string name = std::string(GetParam().name) + ".plist";
    if (GetParam().content) write(name, *GetParam().content);
    EXPECT_TRUE(files->getValueMapFromFile(name).empty());
    EXPECT_EQ(logLines.size(), 1u);
    EXPECT_EQ(linesMentioning(name), 1);
    // Cases without a reason pass an empty text, which matches every line, so the check then
    // repeats the total of 1.
    EXPECT_EQ(linesMentioning(GetParam().reason), 1) << (logLines.empty() ? "" : logLines[0]);
}

// The cases fail at different stages: no file, no bytes, broken syntax, a well-formed root of the
// wrong type, excessive depth, a key holding a NUL, expansion past the node limit, and sheer size
// (2 << 20 is 2097152 characters of padding).
INSTANTIATE_TEST_SUITE_P(
    Files, FileUtilsBadPlistTest,
    ::testing::Values(BadFile{"missing", std::nullopt}, BadFile{"empty", ""},
                      BadFile{"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>size</key>"},
                      BadFile{"garbage", "bplist00\x01\x02\x03 this is not a property list at all"},
                      BadFile{"arrayRoot", "<plist version=\"1.0\"><array><integer>1</integer></array></plist>"},
                      BadFile{"deepArrays", nested("<array>", "</array>", 50000)},
                      BadFile{"deepDicts", nested("<dict><key>k</key>", "</dict>", 40000)},
                      BadFile{"nulKey", kNulKeyBinary},
                      BadFile{"sharedReferences", kSharedReferences, "expands to more than 250000 nodes"},
                      BadFile{"cycle", kCycle, "expands to more than 250000 nodes"},
                      BadFile{"oversized", "<plist version=\"1.0\"><dict><key>pad</key><string>" +
                                               std::string(2 << 20, 'x') + "</string></dict></plist>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileUtilsTest, ModestNestingIsReadWhole) {
    std::string text = nested("<dict><key>k</key>", "</dict>", 8);
    // The first closing tag ends the innermost dictionary, whose key k is still without a value.
    text.insert(text.find("</dict>"), "<integer>7</integer>");
    write("sheet.plist", text);
    const engine::ValueMap root = files->getValueMapFromFile("sheet.plist");
    const Value* level = &root.at("deep");
    // "deep" is already the first of the 8 nested dictionaries, so 7 steps reach the last one,
    // which holds the number.
    for (int i = 1; i < 8; ++i) level = &level->asValueMap().at("k");
    EXPECT_EQ(level->asValueMap().at("k").asInt(), 7);
    EXPECT_TRUE(logLines.empty());
}

// A property list nested `depth` levels deep, the root dictionary counting as the first: each
// container holds the next, the innermost a 7.
struct Nesting {
    const char* name;
    bool dictionaries;  // else arrays
    int depth;
    bool read;
};
void PrintTo(const Nesting& c, std::ostream* out) { *out << c.name; }

class FileUtilsNestingTest : public FileUtilsTest, public ::testing::WithParamInterface<Nesting> {};

// 32 levels are read whole, 33 refused.
TEST_P(FileUtilsNestingTest, TheDepthLimitHoldsAtItsBoundary) {
    const Nesting& c = GetParam();
    const std::string open = c.dictionaries ? "<dict><key>k</key>" : "<array>";
    const std::string close = c.dictionaries ? "</dict>" : "</array>";
    // The root dictionary that nested() adds is level 1, so depth 32 asks for 31 further
    // containers.
    std::string text = nested(open, close, c.depth - 1);
    text.insert(text.find(close), "<integer>7</integer>");
    write("nested.plist", text);

    const engine::ValueMap root = files->getValueMapFromFile("nested.plist");
    if (!c.read) {
        EXPECT_TRUE(root.empty());
        EXPECT_EQ(logLines.size(), 1u);
        EXPECT_EQ(linesMentioning("nests deeper than 32 levels"), 1);
        return;
    }
    // Fatal on failure, because at() below would throw on a missing key.
    ASSERT_EQ(root.count("deep"), 1u);
    const Value* level = &root.at("deep");
    // The value of "deep" is level 2. For depth 32 the loop makes 31 steps, checking each
    // container's type before entering it, and ends on the number inside level 32.
    for (int depth = 2; depth <= c.depth; ++depth) {
        ASSERT_EQ(level->getType(), c.dictionaries ? Value::Type::MAP : Value::Type::VECTOR) << "level " << depth;
        level = c.dictionaries ? &level->asValueMap().at("k") : &level->asValueVector().at(0);
    }
    EXPECT_EQ(level->asInt(), 7);
    EXPECT_TRUE(logLines.empty());
}

INSTANTIATE_TEST_SUITE_P(Depths, FileUtilsNestingTest,
                         ::testing::Values(Nesting{"dictionaries32", true, 32, true},
                                           Nesting{"dictionaries33", true, 33, false},
                                           Nesting{"arrays32", false, 32, true}, Nesting{"arrays33", false, 33, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Indexing a parsed binary array is linear per item; 100k items took half a minute that way.
TEST_F(FileUtilsTest, LongBinaryArraysReadInLinearTime) {
    plist_t array = plist_new_array();
    // The array takes ownership of each item, and the dictionary below takes the array, so freeing
    // the root releases everything.
    for (int i = 0; i < 100000; ++i) plist_array_append_item(array, plist_new_uint(i % 6));
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "cells", array);
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &binary, &length);
    plist_free(root);
    write("long.plist", std::string(binary, length));
    plist_to_bin_free(binary);

    // The clock covers the read alone, not the building and writing of the file.
    const auto start = std::chrono::steady_clock::now();
    engine::ValueMap map = files->getValueMapFromFile("long.plist");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const engine::ValueVector& cells = map["cells"].asValueVector();
    ASSERT_EQ(cells.size(), 100000u);
    // 99999 % 6 is 3; checking the last item shows that the order was kept to the end.
    EXPECT_EQ(cells[99999].asInt(), 99999 % 6);
    // Loose enough for a slow machine, yet far below the half minute that lookup by index took.
    EXPECT_LT(seconds, 5.0);
}

// {"cells": [7, 7, ...]} in binary with every item one shared integer object: 3 + items nodes.
std::string sharedIntegerArray(uint32_t items) {
    std::string data = "bplist00";
    data += "\xd1\x01\x02";
    // The literal is split because a hex escape takes in every hex digit after it: joined, the c
    // and e of "cells" would become part of the escape.
    data +=
        "\x55"
        "cells";
    const size_t array = data.size();
    data += "\xaf\x12";
    // Writes the count with its highest byte first: 249997 becomes 00 03 D0 8D.
    for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>(items >> shift & 0xFF);
    data += std::string(items, '\x03');
    const size_t integer = data.size();
    data += "\x10\x07";
    const size_t table = data.size();
    // Start of each object, in the order in which references number them. The header fills bytes 0
    // to 7 and the dictionary 8 to 10, so the key starts at 11; the other two were noted while the
    // data grew.
    for (size_t offset : {size_t{8}, size_t{11}, array, integer}) {
        for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>(offset >> shift & 0xFF);
    }
    // Bytes left at zero matter too: they make object 0, the dictionary, the root.
    std::string trailer(32, '\0');
    trailer[6] = 4;   // offset width
    trailer[7] = 1;   // reference width
    trailer[15] = 4;  // objects
    // Fills the last 8 bytes from the end backwards, so the lowest byte of the table's position
    // lands in byte 31.
    for (int k = 0; k < 8; ++k) trailer[31 - k] = static_cast<char>(uint64_t{table} >> (8 * k) & 0xFF);
    return data + trailer;
}

TEST_F(FileUtilsTest, SharedObjectsCountAsTheNodesTheyExpandTo) {
    // The 3 are the dictionary, its key and the array. At a limit of 250000 nodes, 249997 items
    // land exactly on it and one more item passes it.
    const uint32_t items = engine::PlistLimits::kMaxNodes - 3;
    write("fits.plist", sharedIntegerArray(items));
    write("beyond.plist", sharedIntegerArray(items + 1));

    const engine::ValueMap fits = files->getValueMapFromFile("fits.plist");
    ASSERT_EQ(fits.count("cells"), 1u);
    EXPECT_EQ(fits.at("cells").asValueVector().size(), items);
    EXPECT_EQ(fits.at("cells").asValueVector().back().asInt(), 7);
    // Checked before the second read, so the single line expected later can only come from the
    // larger file.
    EXPECT_TRUE(logLines.empty());

    EXPECT_TRUE(files->getValueMapFromFile("beyond.plist").empty());
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("beyond.plist' expands to more than 250000 nodes"), std::string::npos) << logLines[0];
}

// A relative root once made every full path relative to it, so looking the full path up again
// joined the root twice and found nothing (every sprite sheet was lost).
TEST_F(FileUtilsTest, AFullPathBelowARelativeRootIsFoundAgain) {
    write("images/sheet.plist", "<plist version=\"1.0\"><dict><key>a</key><integer>1</integer></dict></plist>");
    const fs::path previous = fs::current_path();
    // The root given next is only a folder name, so it means the right place only while the
    // working directory is its parent.
    fs::current_path(fs::path(root).parent_path());
    files->setResourceRoot(fs::path(root).filename().string());
    files->setSearchPaths({"images"});
    const std::string full = files->fullPathForFilename("sheet.plist");
    // Moving away makes a path that is still relative point nowhere, so the lookup succeeds only
    // if the returned path was absolute.
    fs::current_path("/");
    EXPECT_EQ(files->getValueMapFromFile(full)["a"].asInt(), 1);
    // The working directory belongs to the whole process, so later tests would inherit the change.
    fs::current_path(previous);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(FileUtilsTest, ADictionaryIsNotReadAsAnArray) {
    write("map.plist", kStageXml);
    EXPECT_TRUE(files->getValueVectorFromFile("map.plist").empty());
    EXPECT_EQ(linesMentioning("map.plist"), 1);
}

struct TextConversion {
    const char* text;
    int asInt;
    float asFloat;
    bool asBool;
};

// Numeric parsing stops at the first character that does not fit, so "12px" gives 12 and "7.9"
// gives 7 as an integer. Truth does not follow the number: "0.35" and "abc" are true though their
// integer is 0, while the empty text, "0" and "false" are false.
TEST(ValueTextTest, TextConvertsLikeAtoiAndAtof) {
    const TextConversion cases[] = {
        {"12", 12, 12.0f, true}, {"0.35", 0, 0.35f, true},  {"7.9", 7, 7.9f, true},
        {"-3", -3, -3.0f, true}, {"abc", 0, 0.0f, true},    {"", 0, 0.0f, false},
        {"0", 0, 0.0f, false},   {"12px", 12, 12.0f, true}, {"false", 0, 0.0f, false},
    };
    for (const auto& c : cases) {
        Value value(c.text);
        EXPECT_EQ(value.asInt(), c.asInt) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(value.asFloat(), c.asFloat) << '"' << c.text << '"';
        EXPECT_EQ(value.asBool(), c.asBool) << '"' << c.text << '"';
    }
    EXPECT_EQ(Value(17).asString(), "17");
    EXPECT_EQ(Value(0.35).asString(), "0.35");
    EXPECT_EQ(Value(true).asString(), "true");
    // Asking a number for a map gives an empty map rather than a failure.
    EXPECT_TRUE(Value(3).asValueMap().empty());
}

struct NumberConversion {
    const char* name;
    Value value;
    int asInt;
    float asFloat;
};

// Numbers out of range once reached an undefined conversion; they give the nearest value.
TEST(ValueNumberTest, OutOfRangeNumbersGiveTheNearestValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 4294967296 is 2 to the power 32: keeping just its low 32 bits would give 0, so this case
    // tells clamping from truncation.
    const NumberConversion cases[] = {
        {"realAboveIntMax", Value(1e10), INT_MAX, 1e10f},
        {"realBelowIntMin", Value(-1e10), INT_MIN, -1e10f},
        {"integerAboveIntMax", Value(4294967296LL), INT_MAX, 4294967296.0f},
        {"textAboveIntMax", Value("99999999999"), INT_MAX, 99999999999.0f},
        {"infinity", Value(inf), INT_MAX, FLT_MAX},
        {"realAboveFloatMax", Value(1e300), INT_MAX, FLT_MAX},
        {"realBelowFloatMin", Value(-1e300), INT_MIN, -FLT_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.asInt(), c.asInt) << c.name;
        EXPECT_FLOAT_EQ(c.value.asFloat(), c.asFloat) << c.name;
    }
    // NaN has no nearest integer, so 0 is expected. As a float it stays NaN, which needs isnan
    // because NaN compares unequal even to itself.
    EXPECT_EQ(Value(nan).asInt(), 0);
    EXPECT_TRUE(std::isnan(Value(nan).asFloat()));
}

}  // namespace
