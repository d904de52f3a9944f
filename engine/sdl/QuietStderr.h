#pragma once

namespace engine {

// While it lives, whatever is written to the process's standard error is dropped. Opening the
// audio device on a machine without a sound card makes ALSA print several lines of its own
// there; the engine says it once, in its log, instead.
class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int _saved = -1;
};

}  // namespace engine
