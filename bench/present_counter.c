// Preloaded into the desktop program by scripts/idle_cpu.py and scripts/animation_cpu.py:
// counts the frames it shows. Every SDL_RenderPresent (and every SDL_UpdateWindowSurfaceRects,
// by which a software renderer shows the parts it drew) adds one to a 64-bit counter kept in
// the file named by PRESENT_COUNTER_FILE, mapped shared, so the script reads the count while the
// program runs. The second 64-bit value of the file is the most CPU time, in nanoseconds, that
// the showing thread spent from one frame shown to the next (a frame's cost, its showing
// included); the script sets it to 0 to measure from then on.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect SDL_Rect;

enum { COUNT, LONGEST_FRAME_NS, VALUES };

static volatile uint64_t* values(void) {
    static volatile uint64_t* mapped = NULL;
    static int tried = 0;
    if (!tried) {
        tried = 1;
        const char* path = getenv("PRESENT_COUNTER_FILE");
        int file = path ? open(path, O_RDWR | O_CREAT, 0644) : -1;
        if (file >= 0 && ftruncate(file, VALUES * sizeof(uint64_t)) == 0) {
            void* memory = mmap(NULL, VALUES * sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
            if (memory != MAP_FAILED) mapped = memory;
        }
        if (file >= 0) close(file);
    }
    return mapped;
}

static uint64_t threadCpuNanoseconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
}

// After a frame was shown: counts it and keeps the longest time since the last one shown.
static void shown(void) {
    static uint64_t lastShown = 0;
    volatile uint64_t* value = values();
    uint64_t now = threadCpuNanoseconds();
    if (value) {
        __atomic_add_fetch(&value[COUNT], 1, __ATOMIC_RELAXED);
        if (lastShown && now - lastShown > value[LONGEST_FRAME_NS]) value[LONGEST_FRAME_NS] = now - lastShown;
    }
    lastShown = now;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*present)(SDL_Renderer*) = NULL;
    if (!present) present = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    present(renderer);
    shown();
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    static int (*update)(SDL_Window*, const SDL_Rect*, int) = NULL;
    if (!update) update = (int (*)(SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    int result = update(window, rects, count);
    shown();
    return result;
}
