#pragma once

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QObject>

#include <chrono>

// While it lives, time stands still for every animation in the process: an
// animation shows the moment the test moves it to, however loaded the
// machine is, and never runs on by itself.
class AnimationClock : public QAnimationDriver {
public:
    AnimationClock() { install(); }
    ~AnimationClock() override { uninstall(); }
    AnimationClock(const AnimationClock&) = delete;
    AnimationClock& operator=(const AnimationClock&) = delete;

    // Moves each running animation below the owner to that time since its
    // start; one moved past its duration ends there.
    static void moveTo(const QObject& owner, std::chrono::milliseconds time)
    {
        for (QAbstractAnimation* animation : owner.findChildren<QAbstractAnimation*>()) {
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(int(time.count()));
        }
    }

    qint64 elapsed() const override { return 0; }
};
