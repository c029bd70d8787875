#pragma once

#include <QString>

class Defaults;

// The user's permission for each of the two features that send text to OpenAI.
// Each is a boolean in the settings, false while absent or not a boolean, and
// read again on every request so that withdrawing it takes effect at once.
enum class Consent { meaningSearch, studyChat };

namespace Consents {
// The settings key of the consent, the one place it is spelt.
QString key(Consent consent);
bool given(Consent consent, const Defaults& defaults);
// The settings form's switch; the only writer.
void set(Consent consent, bool given, Defaults& defaults);
} // namespace Consents
