#include "reader/LiveResize.h"

#include <QList>
#include <QWidget>

#include <utility>

namespace {
// The live resizes now going on; few and short-lived, so a text asks cheaply.
QList<LiveResize*>& liveOnes()
{
    static QList<LiveResize*> live;
    return live;
}
}

LiveResize::LiveResize(QWidget& owner) : QObject(&owner), m_owner(owner)
{
    // About a tenth of a second without a step reads as a pause.
    m_pause.setInterval(100);
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &LiveResize::end);
}

LiveResize::~LiveResize() { liveOnes().removeOne(this); }

LiveResize* LiveResize::around(const QWidget& widget)
{
    for (LiveResize* live : liveOnes())
        if (live->m_owner.isAncestorOf(&widget))
            return live;
    return nullptr;
}

void LiveResize::step()
{
    if (!m_live) {
        m_live = true;
        liveOnes().append(this);
    }
    m_pause.start();
}

void LiveResize::end()
{
    m_pause.stop();
    if (!std::exchange(m_live, false))
        return;
    liveOnes().removeOne(this);
    Q_EMIT settled();
}
