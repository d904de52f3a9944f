#include "web/WebHost.h"

#include <emscripten.h>

#include "engine/platform/Log.h"

namespace {

EM_JS(void, shareText, (const char* chars), {
    const text = UTF8ToString(chars);
    if (navigator.share) {
        navigator.share({text : text}).catch(function(error) { console.log("share: " + error); });
        return;
    }
    const written = function(ok) { Module.ccall("tessolinClipboardWritten", null, [ "number", "string" ], [ ok, text ]); };
    if (!navigator.clipboard) {
        written(0);
        return;
    }
    navigator.clipboard.writeText(text).then(function() { written(1); }, function() { written(0); });
});

}  // namespace

extern "C" {

// Called by the page when the clipboard took the text (1) or refused it (0).
EMSCRIPTEN_KEEPALIVE void tessolinClipboardWritten(int written, const char* text) {
    WebHost::clipboardWritten(written != 0, text ? text : "");
}

}  // extern "C"

void WebHost::launchTwitter(const std::string& text) {
    HostActivity::launchTwitter(text);
    shareText(text.c_str());
}

void WebHost::clipboardWritten(bool written, const std::string& text) {
    if (written)
        showCopied(text);
    else
        engine::log("host: cannot copy to the clipboard");
}
