#pragma once

#include <string>
#include <vector>

#include "tools/stages/Stage.h"

// Checks a folder of shipped stages: "1.plist" .. "100.plist" and "selection_map.plist".
// Each problem is one line naming the file and, where there is one, the key.
class StageChecker {
public:
    explicit StageChecker(std::string dir) : dir_(std::move(dir)) {}

    std::vector<std::string> problems() const;

private:
    void checkStageFile(int number, std::vector<std::string>& problems) const;
    static void checkPlay(const std::string& path, const Stage& stage, std::vector<std::string>& problems);
    static void checkLine(const std::string& path, const Stage& stage, std::vector<std::string>& problems);
    static void checkTutorial(const std::string& path, const Stage& stage, std::vector<std::string>& problems);
    void checkMap(std::vector<std::string>& problems) const;
    std::string pathOf(const std::string& name) const;

    std::string dir_;
};
