#include "reader/ReaderArrowKeys.h"

#include "reader/ArrowKeyFilter.h"
#include "state/StudyStore.h"

ArrowKeyFilter* installReaderArrowKeys(QWidget* reader, StudyStore& store)
{
    return new ArrowKeyFilter(reader, [&store](bool forward) {
        // The step runs on by itself; a key pressed meanwhile is dropped by the store.
        [[maybe_unused]] QCoro::Task<> step = store.step(forward);
    });
}
