#include <gtest/gtest.h>
#include <plist/plist.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

using engine::FileUtils;
using engine::Value;
namespace fs = std::filesystem;

namespace {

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

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/fileutils-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        files->setResourceRoot(root);
        engine::Log::setSink([this](const std::string& line) { logLines.push_back(line); });
    }

    void TearDown() override {
        engine::Log::setSink(nullptr);
        files->setResourceRoot(".");
        files->setSearchPaths({});
        fs::remove_all(root);
    }

    std::string write(const std::string& relative, const std::string& content) {
        fs::path path = fs::path(root) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    int linesMentioning(const std::string& text) const {
        int count = 0;
        for (const auto& line : logLines) count += line.find(text) != std::string::npos;
        return count;
    }

    FileUtils* files = FileUtils::getInstance();
    std::string root;
    std::vector<std::string> logLines;
};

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

    files->setSearchPaths({"images", "stages"});
    write("stages/2.plist", "s");
    write("images/2.plist", "i");
    EXPECT_EQ(files->getStringFromFile("2.plist"), "i");
}

TEST_F(FileUtilsTest, AbsolutePathsAreUsedAsTheyAre) {
    files->setSearchPaths({"sounds"});
    std::string elsewhere = write("other/tap.wav", "x");
    write("sounds/tap.wav", "y");
    EXPECT_EQ(files->fullPathForFilename(elsewhere), elsewhere);
    EXPECT_EQ(files->fullPathForFilename(root + "/other/none.wav"), "");
    EXPECT_EQ(files->fullPathForFilename("sounds"), "") << "a folder is not a file";
}

TEST_F(FileUtilsTest, XmlPropertyListsBecomeValueMaps) {
    write("stages/1.plist", kStageXml);
    files->setSearchPaths({"stages"});
    engine::ValueMap stage = files->getValueMapFromFile("1.plist");

    ASSERT_EQ(stage.size(), 7u);
    EXPECT_EQ(stage.at("size").asInt(), 12);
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

TEST_F(FileUtilsTest, BinaryPropertyListsReadLikeXmlOnes) {
    plist_t xmlRoot = nullptr;
    plist_from_xml(kStageXml, static_cast<uint32_t>(std::string(kStageXml).size()), &xmlRoot);
    ASSERT_NE(xmlRoot, nullptr);
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(xmlRoot, &binary, &length);
    plist_free(xmlRoot);
    ASSERT_GT(length, 8u);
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
    EXPECT_EQ(fromBinary.at("pins").asValueVector()[0].asValueMap().at("x").asInt(), -40);
}

TEST_F(FileUtilsTest, ArraysAtTheRootBecomeValueVectors) {
    write("list.plist", R"(<plist version="1.0"><array><integer>3</integer><string>4.5</string></array></plist>)");
    engine::ValueVector list = files->getValueVectorFromFile("list.plist");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].asInt(), 3);
    EXPECT_FLOAT_EQ(list[1].asFloat(), 4.5f);
}

struct BadFile {
    const char* name;
    const char* content;  // null: the file does not exist
};
void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

class FileUtilsBadPlistTest : public FileUtilsTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(FileUtilsBadPlistTest, GivesAnEmptyMapAndOneLineNamingTheFile) {
    const std::string name = std::string(GetParam().name) + ".plist";
    if (GetParam().content) write(name, GetParam().content);
    EXPECT_TRUE(files->getValueMapFromFile(name).empty());
    EXPECT_EQ(logLines.size(), 1u);
    EXPECT_EQ(linesMentioning(name), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileUtilsBadPlistTest,
    ::testing::Values(BadFile{"missing", nullptr}, BadFile{"empty", ""},
                      BadFile{"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>size</key>"},
                      BadFile{"garbage", "bplist00\x01\x02\x03 this is not a property list at all"},
                      BadFile{"arrayRoot", "<plist version=\"1.0\"><array><integer>1</integer></array></plist>"}),
    [](const auto& info) { return std::string(info.param.name); });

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

TEST(ValueTextTest, TextConvertsLikeAtoiAndAtof) {
    const TextConversion cases[] = {
        {"12", 12, 12.0f, true},    {"0.35", 0, 0.35f, true}, {"7.9", 7, 7.9f, true},  {"-3", -3, -3.0f, true},
        {"abc", 0, 0.0f, true},     {"", 0, 0.0f, false},     {"0", 0, 0.0f, false},   {"12px", 12, 12.0f, true},
        {"false", 0, 0.0f, false},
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
    EXPECT_TRUE(Value(3).asValueMap().empty());
}

}  // namespace
