// The game in a browser page: the canvas, the browser's storage and its share sheet.
#include "game/app/GameApp.h"
#include "web/WebPage.h"

int main() {
    // The page runs after main returns (the browser calls each frame), so both outlive it.
    static GameApp application;
    static WebPage page(application);
    return page.start() ? 0 : 1;
}
