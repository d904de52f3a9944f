#pragma once

// Hears whether the rewarded video it asked for was shown.
class VideoAdDelegate {
public:
    virtual void showVideoAdCallbackDidFinishVideoSucceeded() = 0;
    virtual void showVideoAdCallbackDidFinishVideoFailed() = 0;

protected:
    ~VideoAdDelegate() = default;
};
