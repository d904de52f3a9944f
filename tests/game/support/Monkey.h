#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "tests/game/support/PlayWatch.h"

class GameHarness;

// A seeded random player: taps on live controls and anywhere, the settings button, key
// presses, drags, waits of 0 to 30 s and jumps of the wall clock. Every action is sent to the game as a line
// of the headless runner's script, so the lines of a failing run replay it exactly with
// `tessolin --headless --script FILE` on a copy of the save it started from.
class Monkey {
public:
    enum class Save { Fresh, NoLives, FarIntoTheMap };
    static const char* nameOf(Save save);
    // Writes the save into the harness's store; call before launch(). Far into the map, a few
    // stages shown around the newest pin and cleared short of three stars become small
    // boards that carry their best line.
    static void prepare(GameHarness& game, Save save);

    // The same seed gives the same actions; each save draws its own stream from it. With a
    // relaunch chance (percent per action) the game is also ended as a kill ends it and
    // launched again at random moments; a script line "# relaunch --epoch N" marks each.
    Monkey(GameHarness& game, Save save, uint32_t seed, float relaunchChance = 0);

    // Sends the actions in batches; after every batch the game is left to settle and the
    // settled state is checked. Returns the first broken rule, or "".
    std::string run(int actions);

    const std::vector<std::string>& script() const { return _script; }
    const PlayWatch& watch() const { return _watch; }
    int relaunches() const { return _relaunches; }

private:
    // The settling wait after a batch; "" or the runner's complaint.
    std::string settle();
    std::string nextAction();
    // Ends and launches the game again; the play stored before must come back as it was (or
    // the map, with none), with no life spent.
    std::string relaunch();
    std::string tapOnLiveControl();
    std::string tapAt(const engine::Vec2& point) const;
    std::string randomWait();
    engine::Vec2 anywhere();
    float uniform(float low, float high);
    // Sends one script line and records it; "" or the runner's complaint about it.
    std::string send(const std::string& line);

    GameHarness& _game;
    std::mt19937 _random;
    PlayWatch _watch;
    std::vector<std::string> _script;
    float _relaunchChance = 0;
    std::mt19937 _relaunchRandom;  // apart, so that the actions are drawn as without relaunches
    int _relaunches = 0;
};
