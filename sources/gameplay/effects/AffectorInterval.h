#pragma once

// The time window of an affector: seconds run so far, and the begin and end of its action.
class AffectorInterval {
public:
    AffectorInterval() = default;
    AffectorInterval(float begin, float end) : mBegin(begin), mEnd(end) {}

    void advance(float dt) { mTime += dt; }
    void setTime(float time) { mTime = time; }
    bool isActive() const { return mBegin <= mTime && mTime < mEnd; }
    bool isFinished() const { return mTime >= mEnd; }
    bool isActiveOrFinished() const { return isActive() || isFinished(); }
    // 0 before begin, 1 from end on, the share of the window in between (never a division by zero).
    float getProgress() const {
        if (mTime < mBegin) return 0.0f;
        if (mTime >= mEnd) return 1.0f;
        return (mTime - mBegin) / (mEnd - mBegin);
    }
    float getElapsed() const { return mTime - mBegin; }
    float getBegin() const { return mBegin; }
    float getEnd() const { return mEnd; }
    float getTime() const { return mTime; }

private:
    float mTime = 0.0f;
    float mBegin = 0.0f;
    float mEnd = 0.0f;
};
