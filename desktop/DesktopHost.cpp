/*
 * Puts the shared text on the system clipboard through SDL, and shows the note only once that copy
 * has succeeded.
 */
#include "desktop/DesktopHost.h"

#include <SDL.h>

#include "engine/platform/Log.h"

void DesktopHost::launchTwitter(const std::string& text) {
    HostActivity::launchTwitter(text);
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        engine::log("host: cannot copy to the clipboard: %s", SDL_GetError());
        return;
    }
    showCopied(text);
}
