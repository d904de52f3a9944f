/*
 * Loads the icon image from a place relative to the running program and hands it to SDL.
 */
#include "desktop/WindowIcon.h"

#include <SDL_image.h>

#include <filesystem>
#include <system_error>

#include "engine/platform/Log.h"

void WindowIcon::set(SDL_Window* window) {
    const std::string file = path();
    SDL_Surface* icon = IMG_Load(file.c_str());
    if (!icon) {
        engine::log("tessolin: the window has no icon: %s", IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(window, icon);
    // SDL keeps its own copy of the icon, so the surface is freed here.
    SDL_FreeSurface(icon);
}

std::string WindowIcon::path() {
    std::error_code error;
    // This link names the running program whatever the working directory is.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (program.parent_path() / TESSOLIN_INSTALLED_ICON).lexically_normal().string();
}
