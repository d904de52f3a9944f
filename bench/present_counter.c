// Preloaded into the desktop program by scripts/idle_cpu.py: counts the frames it shows.
// Every SDL_RenderPresent (and every SDL_UpdateWindowSurfaceRects, by which a software renderer
// shows the parts it drew) adds one to a 64-bit counter kept in the file named by
// PRESENT_COUNTER_FILE, mapped shared, so the script reads the count while the program runs.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect SDL_Rect;

static volatile uint64_t* counter(void) {
    static volatile uint64_t* mapped = NULL;
    static int tried = 0;
    if (!tried) {
        tried = 1;
        const char* path = getenv("PRESENT_COUNTER_FILE");
        int file = path ? open(path, O_RDWR | O_CREAT, 0644) : -1;
        if (file >= 0 && ftruncate(file, sizeof(uint64_t)) == 0) {
            void* memory = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
            if (memory != MAP_FAILED) mapped = memory;
        }
        if (file >= 0) close(file);
    }
    return mapped;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*present)(SDL_Renderer*) = NULL;
    if (!present) present = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    volatile uint64_t* count = counter();
    if (count) __atomic_add_fetch(count, 1, __ATOMIC_RELAXED);
    present(renderer);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    static int (*update)(SDL_Window*, const SDL_Rect*, int) = NULL;
    if (!update) update = (int (*)(SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    volatile uint64_t* count_ = counter();
    if (count_) __atomic_add_fetch(count_, 1, __ATOMIC_RELAXED);
    return update(window, rects, count);
}
