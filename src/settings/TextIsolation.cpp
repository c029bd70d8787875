/*
 * Puts text between two invisible Unicode marks that fix its direction.
 */
#include "settings/TextIsolation.h"

QString leftToRightIsolated(const QString& text)
{
    constexpr QChar leftToRightIsolate(0x2066);
    constexpr QChar popDirectionalIsolate(0x2069);
    return leftToRightIsolate + text + popDirectionalIsolate;
}
