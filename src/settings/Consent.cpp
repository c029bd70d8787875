#include "settings/Consent.h"

#include "settings/Defaults.h"

QString Consents::key(Consent consent)
{
    switch (consent) {
    case Consent::meaningSearch:
        return QStringLiteral("meaningSearchConsent.v1");
    case Consent::studyChat:
        return QStringLiteral("studyChatConsent.v1");
    }
    Q_UNREACHABLE();
    return QString();
}

bool Consents::given(Consent consent, const Defaults& defaults)
{
    // Only a stored true counts: a value of another type is not the user's yes.
    const QVariant value = defaults.value(key(consent));
    return value.typeId() == QMetaType::Bool && value.toBool();
}

void Consents::set(Consent consent, bool given, Defaults& defaults) { defaults.setValue(key(consent), given); }
