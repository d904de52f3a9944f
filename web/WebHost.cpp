#include "web/WebHost.h"

#include <emscripten.h>

#include "engine/platform/Log.h"
#include "engine/plugin/HostActivity.h"
#include "web/StatusLine.h"

namespace {

// clang-format off
EM_JS(void, shareText, (const char* chars), {
    const text = UTF8ToString(chars);
    if (navigator.share) {
        // A rejected share, which includes the user closing the sheet, is only logged; the
        // clipboard is not tried then.
        navigator.share({text : text}).catch(function(error) { console.log("share: " + error); });
        return;
    }
    const written = function(ok) { Module.ccall("tessolinClipboardWritten", null, [ "number", "string" ], [ ok, text ]); };
    if (!navigator.clipboard) {
        // Without a clipboard object the refusal is reported before shareText() returns, not from
        // a later callback.
        written(0);
        return;
    }
    navigator.clipboard.writeText(text).then(function() { written(1); }, function() { written(0); });
});

// The page's status line, which a screen reader reads out: the canvas shows the note only as pixels.
EM_JS(void, announce, (const char* chars), {
    const status = document.getElementById("note");
    if (status) status.textContent = UTF8ToString(chars);
});
// clang-format on

}  // namespace

extern "C" {

// Called by the page when the clipboard took the text (1) or refused it (0).
EMSCRIPTEN_KEEPALIVE void tessolinClipboardWritten(int written, const char* text) {
    // The characters ccall passes last only for this call, so they are copied into a std::string.
    WebHost::clipboardWritten(written != 0, text ? text : "");
}

}  // extern "C"

void WebHost::launchTwitter(const std::string& text) {
    HostActivity::launchTwitter(text);
    shareText(text.c_str());
}

void WebHost::showApplipromotion() {
    HostActivity::showApplipromotion();
    tell(inLanguage("アプリでは、ここで他のアプリの紹介が開きます。",
                    "In the app, this opens a page of the maker's other apps."));
}

void WebHost::showLeaderboard() {
    HostActivity::showLeaderboard();
    tell(inLanguage("アプリでは、ここでランキングが開きます。", "In the app, this opens the ranking."));
}

void WebHost::tellVisitOnly() {
    tell(inLanguage("このブラウザーでは保存できません。進み具合はこの訪問の間だけ残ります。",
                    "This browser keeps no saved game: progress lasts for this visit only."));
}

void WebHost::tellNotStored() {
    tell(inLanguage("この端末には進み具合を保存できません。ページを開いている間は残ります。",
                    "Progress cannot be kept on this device; it lasts while the page is open."));
}

void WebHost::tell(const std::string& text) {
    showNote(text);
    // The canvas shows the note only as pixels.
    StatusLine::announce(text);
}

void WebHost::clipboardWritten(bool written, const std::string& text) {
    if (written)
        tell(copiedNote(text));
    else
        engine::log("host: cannot copy to the clipboard");
}
