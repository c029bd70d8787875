#include "support/ResidentMemory.h"

#include <QByteArray>
#include <QFile>

namespace {

// A "Vm…:   1234 kB" line of /proc/self/status, in bytes.
qint64 statusField(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

} // namespace

namespace ResidentMemory {

bool measurable()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

qint64 current() { return statusField("VmRSS:"); }

void resetPeak()
{
    // Linux resets the process's peak resident size when "5" is written here.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

qint64 peak() { return statusField("VmHWM:"); }

qint64 peakGrowthDuring(const std::function<void()>& work)
{
    resetPeak();
    const qint64 before = current();
    work();
    return peak() - before;
}

} // namespace ResidentMemory
