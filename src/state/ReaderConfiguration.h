#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The reader's text settings, persisted whole as JSON.
struct ReaderConfiguration {
    QString fontName = QStringLiteral("Amiri");
    double matnSize = 30;
    double commentarySize = 23;
    double lineSpacing = 10;
    bool showReferences = true;
    bool wordActions = true;
    bool showUnreviewedLinks = true;

    bool operator==(const ReaderConfiguration&) const = default;

    // Compact JSON with all seven fields under their own names.
    QByteArray toJson() const;
    // Fields that are missing or null keep their defaults; a field of the wrong
    // type, or bytes that are not a JSON object, make the whole decoding fail.
    static std::optional<ReaderConfiguration> fromJson(const QByteArray& json);
};
