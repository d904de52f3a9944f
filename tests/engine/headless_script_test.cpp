// The tessolin binary run headless with scripts: errors, a full script and a conversation;
// its information options, its console and --reset.
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/UserDefault.h"

namespace {

const std::string BINARY = TESSOLIN_BINARY_DIR "/desktop/tessolin";

// A file that cannot be opened gives an empty string, so a missing output shows up as a failed
// text check and not as an exception.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The result of one finished process. A crash is also folded into exitCode, as waitFor()
// describes.
struct Finished {
    int exitCode = -1;
    std::string out;
    std::string errors;
};

// Runs the real binary as a child process in a scratch directory that holds the scripts, outputs
// and save of one test. run() and runScript() wait for the child to end, while spawn() with
// waitFor() leaves a test free to act while it runs.
class HeadlessScriptTest : public ::testing::Test {
protected:
    // With SIGPIPE ignored, writing to a game that has already ended returns an error the test can
    // report, where the signal would kill the whole test process. A child started by spawn()
    // inherits this setting through execv.
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);
        directory = std::filesystem::temp_directory_path() / ("headless_script_test_" + std::to_string(::getpid()));
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    // Takes a copy, so the argument list of a test parameter stays unchanged. Runs that go through
    // here keep their save inside the scratch directory and away from the player's own.
    std::vector<std::string> withSave(std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--save", (directory / "save").string()});
        return arguments;
    }

    // Runs tessolin with the arguments, standard output and error going to files.
    Finished run(const std::vector<std::string>& arguments) {
        // The same two files are used by each run and truncated by spawn(), so their text is
        // copied into the result before another run can replace it.
        std::filesystem::path out = directory / "out.txt", errors = directory / "errors.txt";
        pid_t child = spawn(arguments, -1, out, errors);
        Finished finished;
        // Waits without a time limit. A test that expects a possible hang has to spawn and poll by
        // itself, as the named pipe test does.
        finished.exitCode = waitFor(child);
        finished.out = readFile(out);
        finished.errors = readFile(errors);
        return finished;
    }

    Finished runScript(const std::string& script) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the game opens it.
        std::ofstream(directory / "script.txt") << script;
        return run(withSave({"--headless", "--script", (directory / "script.txt").string()}));
    }

    // Starts tessolin; standard input from `input` (or /dev/null), outputs to the files, or
    // to `outputPipe` when no file is named.
    pid_t spawn(const std::vector<std::string>& arguments, int input, const std::filesystem::path& out,
                const std::filesystem::path& errors, int outputPipe = -1) {
        // execv wants pointers to non-const characters but does not change the strings. They point
        // into BINARY and the caller's arguments, so nothing is copied, and the list has to end
        // with a null pointer.
        std::vector<char*> argv{const_cast<char*>(BINARY.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t child = ::fork();
        // The child only redirects its three standard streams and then becomes the game. If execv
        // fails it leaves through _exit with 127, so it never returns into the test code as a
        // second copy of the test process.
        if (child == 0) {
            int in = input >= 0 ? input : ::open("/dev/null", O_RDONLY);
            ::dup2(in, 0);
            // A pipe takes precedence over the file name, so out may be empty when outputPipe is
            // given. Errors go to a file in either case.
            int outFd = outputPipe >= 0 ? outputPipe : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(outFd, 1);
            int errorFd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(errorFd, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return child;
    }

    static int waitFor(pid_t child) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // Follows the shell's convention for a child ended by a signal: a segmentation fault,
        // signal 11, becomes 139, so a crash never looks like exit code 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The stored best stage of a save database, -1 when none is stored.
    static int storedBestStage(const std::filesystem::path& database) {
        // Uses the engine's own store inside the test process. The path is set before the instance
        // is fetched, and the instance is destroyed afterwards so that the next call can open
        // another database.
        engine::UserDefault::setDatabasePath(database.string());
        int best = engine::UserDefault::getInstance()->getIntegerForKey("Tessolin_BestStage", -1);
        engine::UserDefault::destroyInstance();
        return best;
    }

    std::filesystem::path directory;
};

// A number word of a megabyte with a letter at its end.
const std::string kHugeBadNumber = "wait " + std::string(1 << 20, '9') + "x";

struct BadScript {
    const char* name;
    // Only a pointer is kept, so the text must last until the tests have run. String literals do,
    // and so does kHugeBadNumber at namespace level.
    const char* script;
    // Counted from 1 within this script alone; the test puts one more line in front.
    int line;
    // The beginning of the message that follows "line N: " is enough, as the check searches for it
    // inside the error output.
    const char* complaint;
};
// GoogleTest finds this overload by the argument's namespace and uses it to print a parameter.
// Without it the struct would be shown as raw bytes, pointers included.
void PrintTo(const BadScript& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in that base a second time.
class BadScriptTest : public HeadlessScriptTest, public ::testing::WithParamInterface<BadScript> {};

TEST_P(BadScriptTest, StopsWithTheLineNumber) {
    const BadScript& c = GetParam();
    // The script is placed between two dumps, and which of the files exists afterwards shows where
    // the run stopped.
    std::string dumpFirst = "dump " + (directory / "before.json").string() + "\n";
    Finished finished = runScript(dumpFirst + c.script + "\ndump " + (directory / "after.json").string() + "\n");
    EXPECT_NE(finished.exitCode, 0);
    EXPECT_NE(finished.errors.find("line " + std::to_string(c.line + 1) + ": " + c.complaint), std::string::npos)
        << finished.errors;
    // The lines before the bad one ran; nothing after it did.
    EXPECT_TRUE(std::filesystem::exists(directory / "before.json"));
    EXPECT_FALSE(std::filesystem::exists(directory / "after.json"));
    EXPECT_LT(finished.errors.size(), 1000u) << "a bad word is quoted whole";
}

// The long waits sit around the int limit at 60 frames a second: 35791395 * 60 is 2147483700, just
// over 2147483647, while 1e6 seconds would be 60 million frames, which fit an int but pass the
// 3600 second limit. The clock row uses the largest signed 64-bit number, which would overflow
// when added to any positive time. /dev/full can be opened, but writing to it fails as on a full
// disk. The last argument turns the name field into the test's name, so names must be unique and
// without spaces.
INSTANTIATE_TEST_SUITE_P(
    Scripts, BadScriptTest,
    ::testing::Values(
        BadScript{"UnknownCommand", "jump 3", 1, "unknown command 'jump'"},
        BadScript{"MissingArgument", "wait 0.1\n\n# a comment\ntap 10", 4, "expected: tap X Y"},
        BadScript{"ExtraArgument", "wait 1 2", 1, "expected: wait"},
        BadScript{"NotANumber", "wait soon", 1, "bad number 'soon'"},
        BadScript{"NumberWithJunk", "tap 10 20px", 1, "bad number '20px'"},
        BadScript{"NegativeWait", "wait -1", 1, "bad number '-1'"},
        BadScript{"ClockBackwards", "clock -5", 1, "bad number '-5'"},
        BadScript{"FractionalClock", "clock +1.5", 1, "bad number '+1.5'"},
        BadScript{"BadDragTime", "drag 0 0 10 10 x", 1, "bad number 'x'"},
        BadScript{"BadAdCode", "ad one", 1, "bad number 'one'"},
        BadScript{"UnknownKey", "key Escape\nkey F13", 2, "unknown key 'F13'"},
        BadScript{"KeyWithoutName", "key", 1, "expected: key NAME"},
        BadScript{"WaitBeyondAnIntOfFrames", "wait 35791395", 1, "'35791395' is too long: at most 3600 seconds"},
        BadScript{"DragBeyondAnIntOfFrames", "drag 0 0 10 10 4e7", 1, "'4e7' is too long: at most 3600 seconds"},
        BadScript{"WaitOfDaysOfFrames", "wait 1e6", 1, "'1e6' is too long: at most 3600 seconds"},
        BadScript{"ClockOverflow", "clock +9223372036854775807", 1,
                  "'+9223372036854775807' is too long: at most 4294967296 seconds"},
        BadScript{"DumpWithoutTarget", "dump", 1, "expected: dump"},
        BadScript{"UnwritableShot", "shot /no/such/dir/x.png", 1, "cannot write"},
        BadScript{"ShotOntoAFullDisk", "shot /dev/full", 1, "cannot write /dev/full"},
        BadScript{"DumpOntoADevice", "dump /dev/full", 1, "cannot write /dev/full: not a regular file"},
        BadScript{"DumpIntoAFolder", "dump /tmp", 1, "cannot write /tmp: not a regular file"},
        BadScript{"HugeBadNumber", kHugeBadNumber.c_str(), 1, "bad number '9999"}),
    [](const auto& info) { return std::string(info.param.name); });

// A named pipe without a reader once held the run forever: output goes only to regular files.
TEST_F(HeadlessScriptTest, OutputOntoANamedPipeIsRefusedWithoutWaiting) {
    const std::filesystem::path pipe = directory / "pipe";
    // Opening a pipe like this for writing normally blocks until somebody opens it for reading,
    // and here nobody does.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string command : {"dump", "shot"}) {
        std::ofstream(directory / "script.txt") << command << " " << pipe.string() << "\n";
        const std::filesystem::path out = directory / "out.txt", errors = directory / "errors.txt";
        // Started with spawn() because run() would wait forever if the game hung.
        pid_t child = spawn(withSave({"--headless", "--script", (directory / "script.txt").string()}), -1, out, errors);
        int status = 0;
        // Asks every 0.1 s, at most 300 times, which gives the 30 seconds. The loop ends as soon
        // as waitpid has collected the child, with its result in status.
        for (int i = 0; i < 300 && ::waitpid(child, &status, WNOHANG) == 0; ++i) ::usleep(100000);
        // Zero means the child still runs. If the loop already collected it, this call returns -1
        // because no such child is left, and status keeps the value from the loop.
        if (::waitpid(child, &status, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << command << " onto a named pipe still runs after 30 s";
            continue;
        }
        // Exit code 2 is demanded exactly, so a crash or a failed start (127) does not pass as a
        // refusal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << command;
        EXPECT_NE(readFile(errors).find("line 1: cannot write " + pipe.string() + ": not a regular file"),
                  std::string::npos)
            << command << ": " << readFile(errors);
    }
}

TEST_F(HeadlessScriptTest, ScriptRunsTheGameDumpsAndShootsUntilQuit) {
    std::string dump = (directory / "scene.json").string(), shot = (directory / "scene.png").string();
    // Goes through the commands in one run. The text after quit is no valid command, so exit code
    // 0 also proves that reading stopped at quit.
    Finished finished = runScript(
        "wait 0.5\ntap 160 284\ndrag 100 300 100 200 0.3\nclock +600\nad 0\nwait 0.25\n"
        "dump " +
        dump + "\nshot " + shot + "\nquit\nthis line is never read\n");
    EXPECT_EQ(finished.exitCode, 0) << finished.errors;
    std::string json = readFile(dump);
    // rfind with position 0 can only match at the very start, which makes this a test for a
    // prefix.
    EXPECT_EQ(json.rfind("{\"type\": \"Scene\"", 0), 0u) << json.substr(0, 200);
    EXPECT_NE(json.find("\"type\": \"GameScene\""), std::string::npos);

    SDL_Surface* image = IMG_Load(shot.c_str());
    ASSERT_NE(image, nullptr) << IMG_GetError();
    EXPECT_EQ(image->w, 640);
    EXPECT_EQ(image->h, 1136);
    SDL_FreeSurface(image);
}

// One command line and its expected outcome. The complaint is looked at only when succeeds is
// false, and rows that leave it out just require the program's name in front of an error.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    bool succeeds;
    // What the error must say when the run is refused.
    std::string complaint = "tessolin: ";
};
void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

class CommandLineTest : public HeadlessScriptTest, public ::testing::WithParamInterface<CommandLineCase> {};

// The smoke rows give no script, so they also show that a headless run without one ends by itself
// with exit code 0.
TEST_P(CommandLineTest, SmokeRunsSucceedAndBadOptionsAreRefused) {
    Finished finished = run(withSave(GetParam().arguments));
    if (GetParam().succeeds) {
        EXPECT_EQ(finished.exitCode, 0) << finished.errors;
    } else {
        EXPECT_NE(finished.exitCode, 0);
        EXPECT_NE(finished.errors.find(GetParam().complaint), std::string::npos) << finished.errors;
        EXPECT_LT(finished.errors.size(), 1000u) << "a bad value is quoted whole";
    }
}

// /tmp exists but is no asset folder, so a check for mere existence would let it through.
// /dev/zero never delivers a line end, so only the limit of 4194304 bytes (4 MiB) stops the
// reading. The epoch row is the largest signed 64-bit number, from which the clock could not
// advance by even one second. The value of 100000 letters must be cut in the message to stay below
// 1000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Smoke", {"--headless"}, true},
        CommandLineCase{"SmokeShortWindowJapanese", {"--headless", "--window", "640x960", "--lang", "ja"}, true},
        CommandLineCase{"UnknownOption", {"--headless", "--fast"}, false},
        CommandLineCase{"MissingValue", {"--headless", "--epoch"}, false},
        CommandLineCase{"BadLanguage", {"--headless", "--lang", "fr"}, false},
        CommandLineCase{"BadWindow", {"--headless", "--window", "640by960"}, false},
        CommandLineCase{"EmptyWindow", {"--headless", "--window", "0x960"}, false},
        CommandLineCase{"MissingScript", {"--headless", "--script", "/no/such/script"}, false},
        CommandLineCase{"ScriptIsAFolder", {"--headless", "--script", "/"}, false, "cannot read the script"},
        // It once read 2.1 GB, looking for the first line's end.
        CommandLineCase{"ScriptWithoutLineEnds",
                        {"--headless", "--script", "/dev/zero"},
                        false,
                        "script line 1: longer than 4194304 bytes"},
        // It once ran a blank game and exited 0.
        CommandLineCase{"MissingAssets",
                        {"--headless", "--assets", "/no/such/folder"},
                        false,
                        "bad value '/no/such/folder' for --assets"},
        CommandLineCase{
            "AssetsWithoutStages", {"--headless", "--assets", "/tmp"}, false, "bad value '/tmp' for --assets"},
        CommandLineCase{"EpochWithoutHeadless", {"--epoch", "5"}, false, "--epoch needs --headless"},
        CommandLineCase{"EpochAtTheEndOfTime",
                        {"--headless", "--epoch", "9223372036854775807"},
                        false,
                        "bad value '9223372036854775807' for --epoch"},
        CommandLineCase{"HugeHeadlessWindow", {"--headless", "--window", "14000x14000"}, false, "at most 4096x4096"},
        CommandLineCase{"HugeBadValue", {"--headless", "--lang", std::string(100000, 'x')}, false, "bad value 'xxxx"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the arguments are passed on as they stand, without --save, because the default save
// location is part of what is checked.
struct InformationCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> shown;  // each must be in the standard output
};
void PrintTo(const InformationCase& c, std::ostream* out) { *out << c.name; }

class InformationTest : public HeadlessScriptTest, public ::testing::WithParamInterface<InformationCase> {};

// --help and --version answer on standard output and exit at once, whatever else is asked.
TEST_P(InformationTest, PrintsAndExitsWithoutRunning) {
    ::setenv("XDG_DATA_HOME", directory.c_str(), 1);
    // The child inherits XDG_DATA_HOME from this process, so its default save would land in the
    // scratch directory. The variable is unset right after the run to keep it from later tests.
    Finished finished = run(GetParam().arguments);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(finished.exitCode, 0) << finished.errors;
    for (const std::string& text : GetParam().shown) EXPECT_NE(finished.out.find(text), std::string::npos) << text;
    EXPECT_EQ(finished.errors, "");
    EXPECT_FALSE(std::filesystem::exists(directory / "tessolin")) << "nothing is saved";
}

// The expected save path is built from the process id in the same way as in SetUp(), so the two
// must be changed together. In the version row the adjacent literals join into one string, and its
// newline makes sure nothing follows the version.
INSTANTIATE_TEST_SUITE_P(
    Options, InformationTest,
    ::testing::Values(
        InformationCase{"Help",
                        {"--help"},
                        {"Usage: tessolin", "--save DIR", "--assets DIR", "--lang ja|en", "--window WxH", "--reset",
                         "--verbose", "--headless", "--script FILE|-", "--epoch T", "--help", "--version",
                         // where the save lives, from XDG_DATA_HOME
                         "headless_script_test_" + std::to_string(::getpid()) + "/tessolin/UserDefault.sqlite"}},
        InformationCase{"HelpBeforeOtherOptions", {"--help", "--headless", "--lang", "ja"}, {"Usage: tessolin"}},
        InformationCase{"Version", {"--version"}, {"tessolin " TESSOLIN_VERSION "\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The host and ad debug lines stay out of the console unless --verbose asks for them.
TEST_F(HeadlessScriptTest, ConsoleIsQuietUnlessVerbose) {
    Finished quiet = run(withSave({"--headless"}));
    Finished verbose = run(withSave({"--headless", "--verbose"}));
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(verbose.exitCode, 0);
    // Standard error must be completely empty, so any new message in a normal headless run breaks
    // this.
    EXPECT_EQ(quiet.errors, "");
    EXPECT_NE(verbose.errors.find("host: showIconAd(0)"), std::string::npos) << verbose.errors;
}

// --reset keeps the old save as a backup copy and the game starts fresh; with no terminal
// on standard input it asks nothing.
TEST_F(HeadlessScriptTest, ResetKeepsABackupAndStartsAFreshGame) {
    const std::filesystem::path save = directory / "save";
    std::filesystem::create_directories(save);
    // The old save is written by the test itself through the engine's store, and the instance is
    // destroyed before the game starts so that the two processes do not have the database open
    // together.
    engine::UserDefault::setDatabasePath((save / "UserDefault.sqlite").string());
    engine::UserDefault::getInstance()->setIntegerForKey("Tessolin_BestStage", 7);
    engine::UserDefault::destroyInstance();

    std::string dump = (directory / "scene.json").string();
    std::ofstream(directory / "script.txt") << "wait 0.5\ndump " << dump << "\n";
    Finished finished = run(withSave({"--headless", "--reset", "--script", (directory / "script.txt").string()}));
    EXPECT_EQ(finished.exitCode, 0) << finished.errors;
    EXPECT_NE(finished.errors.find("fresh game"), std::string::npos) << finished.errors;

    // What follows "backup-" in the name is not fixed here, so the folder is searched for the
    // prefix.
    std::vector<std::filesystem::path> backups;
    for (const auto& entry : std::filesystem::directory_iterator(save))
        if (entry.path().filename().string().rfind("UserDefault.sqlite.backup-", 0) == 0)
            backups.push_back(entry.path());
    // Has to be an ASSERT, since backups[0] is read next.
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(storedBestStage(backups[0]), 7) << "the backup holds the old game";
    // Accepts both -1, when nothing is stored, and a stored 0.
    EXPECT_LE(storedBestStage(save / "UserDefault.sqlite"), 0) << "the new game has no stage cleared";
    // Stage 2's pin is locked again: the running game read the fresh save.
    EXPECT_NE(readFile(dump).find("select_stage_locked.png"), std::string::npos);
}

// At a terminal --reset asks first: "n" keeps the game (and stops), "y" resets and plays on.
// `script` (util-linux) gives the program a terminal for standard input.
TEST_F(HeadlessScriptTest, ResetAtATerminalAsksFirst) {
    const std::filesystem::path save = directory / "save";
    // A first plain run creates the save, so that there is something for --reset to ask about.
    ASSERT_EQ(run(withSave({"--headless"})).exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists(save / "UserDefault.sqlite"));
    // Pipes the reply into script, whose -e option passes on the exit code of the game; as the
    // last command of the pipe, it decides the status std::system returns. The save path stands
    // unquoted inside the inner command, so it must not contain spaces or quotes.
    auto answer = [&](const std::string& reply) {
        std::string command = "printf '" + reply + "\\n' | script -qec '" + BINARY + " --headless --reset --save " +
                              save.string() + "' /dev/null > " + (directory / "terminal.txt").string() + " 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Counts by adding the comparison's result, 1 for a name with the backup prefix and 0 for
    // others.
    auto backups = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(save))
            count += entry.path().filename().string().rfind("UserDefault.sqlite.backup-", 0) == 0;
        return count;
    };

    // The refusal is tried first: it must exit with 1 and leave no backup, so the single backup
    // found after "y" can only come from the second run.
    EXPECT_EQ(answer("n"), 1);
    EXPECT_NE(readFile(directory / "terminal.txt").find("[y/N]"), std::string::npos)
        << readFile(directory / "terminal.txt");
    EXPECT_EQ(backups(), 0);
    EXPECT_EQ(answer("y"), 0) << readFile(directory / "terminal.txt");
    EXPECT_EQ(backups(), 1);
}

// Reads lines from the game until a line "ok"; fails after a minute without output.
std::string readAnswer(int fd) {
    std::string answer, line;
    char c;
    while (true) {
        // The minute starts anew with each byte, so it limits silence and not the length of an
        // answer. A read that returns 0 means the game closed its output, which ends the wait at
        // once.
        pollfd waiting{fd, POLLIN, 0};
        // Reading byte by byte takes nothing beyond the "ok" line from the pipe, so the next call
        // starts cleanly without a buffer shared between calls.
        if (::poll(&waiting, 1, 60000) <= 0 || ::read(fd, &c, 1) != 1) {
            ADD_FAILURE() << "no answer; got so far: " << answer.substr(0, 200);
            return answer;
        }
        if (c != '\n') {
            line += c;
            continue;
        }
        // Compared only once a line is complete, so "ok" inside a line of the dump does not end
        // the answer. The marker itself is not returned.
        if (line == "ok") return answer;
        answer += line + "\n";
        line.clear();
    }
}

TEST_F(HeadlessScriptTest, ConversationOnStandardInputAnswersEachDump) {
    // Index 0 is the reading end and index 1 the writing end. After the spawn the test closes the
    // two ends the game uses; if it kept fromGame[1] open, it would never see the end of output
    // when the game dies.
    int toGame[2], fromGame[2];
    ASSERT_EQ(::pipe(toGame), 0);
    ASSERT_EQ(::pipe(fromGame), 0);
    pid_t child =
        spawn(withSave({"--headless", "--script", "-"}), toGame[0], "", directory / "errors.txt", fromGame[1]);
    ::close(toGame[0]);
    ::close(fromGame[1]);
    auto say = [&](const std::string& text) {
        // A failed ASSERT inside the lambda leaves only the lambda, and the test goes on to the
        // next statement.
        ASSERT_EQ(::write(toGame[1], text.data(), text.size()), ssize_t(text.size()));
    };

    say("dump -\n");
    // The answer is awaited while the input is still open, so the game must carry out each line as
    // it arrives and flush its output. Waiting for the end of input first would leave both sides
    // stuck until the timeout.
    std::string first = readAnswer(fromGame[0]);
    EXPECT_EQ(first.rfind("{\"type\": \"Scene\"", 0), 0u) << first.substr(0, 200);
    EXPECT_NE(first.find("\"type\": \"GameScene\""), std::string::npos);

    // Commands that answer nothing, then another dump.
    say("wait 1\ntap 160 284\ndump -\n");
    std::string second = readAnswer(fromGame[0]);
    // If wait or tap answered with an "ok" of its own, this answer would be empty and the prefix
    // check would fail.
    EXPECT_EQ(second.rfind("{\"type\": \"Scene\"", 0), 0u);

    // The command ends the run, not the closed pipe: the child inherited its own copy of the
    // writing end at the fork, so closing the test's copy alone would not give it an end of input.
    say("quit\n");
    ::close(toGame[1]);
    EXPECT_EQ(waitFor(child), 0) << readFile(directory / "errors.txt");
    ::close(fromGame[0]);
}

}  // namespace
