/*
 * Callbacks through which a ScrollView tells its listener that it scrolled or zoomed.
 */
#pragma once

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView* view) = 0;
};

}  // namespace engine
