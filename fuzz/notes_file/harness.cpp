// The notes file opened on a mutated file: it is refused with an error, or it
// opens, and then a note it reports as saved is listed afterwards.
#include "state/NotesFile.h"

#include <QByteArray>
#include "../FuzzInput.h"

#include <QFile>
#include <QUuid>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = QStringLiteral("/dev/shm/sorvik-fuzz-notes-%1.store").arg(getpid());
    writeFuzzDatabase(path, data, size);

    try {
        NotesFile notes(path);
        notes.fetchAll();
        Annotation note(Annotation::noteKind, AnnotationTarget{QStringLiteral("passage"), 1}, 1, TextRange{0, 3},
                        QStringLiteral("abc"), QStringLiteral("kept"));
        bool saved = false;
        try {
            notes.write([&] { notes.insert(note); });
            saved = true;
        } catch (const NotesFileError&) {
        }
        if (saved) {
            // Reported as saved: it must read back, not merely have been written.
            bool listed = false;
            try {
                for (const Annotation& record : notes.fetchAll())
                    listed = listed || record.uuid == note.uuid;
            } catch (const NotesFileError&) {
            }
            if (!listed)
                std::abort();
        }
    } catch (const NotesFileError&) {
    }
    return 0;
}
