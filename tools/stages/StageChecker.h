#pragma once

#include <string>
#include <vector>

#include "game/rules/Stage.h"

// Checks a folder of shipped stages: "1.plist" .. "100.plist" and "selection_map.plist"; or one
// stage file alone.
// Each problem is one line naming the file and, where there is one, the key.
class StageChecker {
public:
    explicit StageChecker(std::string dir) : dir_(std::move(dir)) {}

    std::vector<std::string> problems() const;
    // The problems of one stage file on its own (a day's puzzle): its par proven, its line clearing it.
    static std::vector<std::string> problemsOfFile(const std::string& path);

private:
    void checkStageFile(int number, std::vector<std::string>& problems) const;
    static void checkPlay(const std::string& path, const Stage& stage, std::vector<std::string>& problems);
    static void checkLine(const std::string& path, const Stage& stage, std::vector<std::string>& problems);
    static void checkTutorial(const std::string& path, const Stage& stage, std::vector<std::string>& problems);
    void checkMap(std::vector<std::string>& problems) const;
    std::string pathOf(const std::string& name) const;

    std::string dir_;
};
