#pragma once

// The measured frames per second: frames counted over each second of frame time, the
// figure of the last whole second (before the first one ends, the frames so far).
class FrameRate {
public:
    void add_frame(double delta) {
        ++_frames;
        _elapsed += delta;
        if (_elapsed < 1.0) return;
        _last = _frames / _elapsed;
        _frames = 0;
        _elapsed = 0.0;
    }
    double frames_per_second() const {
        if (_last > 0.0) return _last;
        return _elapsed > 0.0 ? _frames / _elapsed : 0.0;
    }

private:
    int _frames = 0;
    double _elapsed = 0.0;
    double _last = 0.0;
};
