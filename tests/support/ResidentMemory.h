#pragma once

#include <QtGlobal>

#include <functional>

// The process's resident memory as Linux counts it, for tests that bound how
// much a piece of work may take.
namespace ResidentMemory {

// Whether the figures mean anything: under AddressSanitizer freed memory is
// held in quarantine, and resident memory grows regardless of the program.
bool measurable();

// Resident now, in bytes.
qint64 current();

// Starts counting the peak afresh from what is resident now.
void resetPeak();

// The highest resident figure since the last resetPeak(), in bytes.
qint64 peak();

// How far resident memory rose above where it stood, at its highest while
// `work` ran, in bytes.
qint64 peakGrowthDuring(const std::function<void()>& work);

} // namespace ResidentMemory
