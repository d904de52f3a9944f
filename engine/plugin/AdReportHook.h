#pragma once
#include <functional>

namespace engine {

// Where the headless runner's `ad CODE` command delivers an ad network report. The app's ad
// glue registers the code that its native ad callback runs with the result code.
class AdReportHook {
public:
    static void set(std::function<void(int code)> handler);  // empty removes it
    // False when no handler is registered.
    static bool deliver(int code);
};

}  // namespace engine
