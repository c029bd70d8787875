#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The reader's text settings, persisted whole as JSON.
struct ReaderConfiguration {
    // What the text sliders offer, in points.
    struct Range {
        double minimum;
        double maximum;
    };
    static constexpr Range matnSizeRange{18, 64};
    static constexpr Range commentarySizeRange{16, 52};
    static constexpr Range lineSpacingRange{0, 30};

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
    // A size or spacing beyond its range is brought into it, since a damaged
    // value would reach the font and the layout.
    static std::optional<ReaderConfiguration> fromJson(const QByteArray& json);
};
