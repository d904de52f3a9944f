/*
 * Keeps one replaceable callback for ad report codes and runs it inside deliver, so the caller
 * waits until the handler returns.
 */
#include "engine/plugin/AdReportHook.h"

namespace engine {

namespace {

std::function<void(int)>& adReportHandler() {
    static std::function<void(int)> handler;
    return handler;
}

}  // namespace

void AdReportHook::set(std::function<void(int code)> handler) { adReportHandler() = std::move(handler); }

bool AdReportHook::deliver(int code) {
    if (!adReportHandler()) return false;
    adReportHandler()(code);
    return true;
}

}  // namespace engine
