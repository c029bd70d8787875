/*
 * Turns symbol names into icons, from the Breeze theme or from bundled SVG files, and into pixmaps
 * of one colour. icon() looks the name up in the table: a theme name is resolved after the icon
 * theme has been matched to the palette, an empty one leads to a cached icon whose engine picks
 * its ink by the palette. An event filter on the application keeps the theme matched afterwards.
 * The caches are statics without a lock, so calls belong on the GUI thread.
 */
#include "views/Symbols.h"

#include "library/Resources.h"
#include "state/AppAppearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace {

QString themeFor(const QPalette& palette)
{
    return AppAppearances::isDark(palette) ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
}

// Keeps the icon theme in step with the application's palette, so icons
// already handed out redraw from the other theme after an appearance change.
class ThemeFollower : public QObject {
public:
    using QObject::QObject;

    // Installs the one filter on first use. Before the application object exists it does nothing
    // and leaves follower null, so a later call tries again.
    static void ensureInstalled()
    {
        static ThemeFollower* follower = nullptr;
        if (follower || !QCoreApplication::instance())
            return;
        QStringList paths = QIcon::themeSearchPaths();
        // Appended, so the paths already set are searched first, and skipped when present so that
        // it is not listed twice.
        if (!paths.contains(QStringLiteral("/usr/share/icons")))
            QIcon::setThemeSearchPaths(paths << QStringLiteral("/usr/share/icons"));
        follower = new ThemeFollower(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(follower);
        // The palette may be dark already, and no change event will come to announce that.
        sync();
    }

    // Leaves a matching theme name alone. icon() calls this at every theme lookup, and setting the
    // name each time could make Qt load its theme icons again.
    static void sync()
    {
        const QString theme = themeFor(QGuiApplication::palette());
        if (QIcon::themeName() != theme)
            QIcon::setThemeName(theme);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object sees the events of other objects too, hence the test
        // on watched.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
            sync();
        // The event is only observed; returning true would withhold it from its receiver.
        return false;
    }
};

// Our own symbols are drawn in Breeze's text colour; the dark appearance gets
// Breeze Dark's, read at paint time so a palette change shows at once.
constexpr QLatin1StringView lightInk("#232629");
constexpr QLatin1StringView darkInk("#fcfcfc");

// An icon engine for one SVG, kept as bytes. paint() parses and draws it at each call, while
// pixmap() calls paint() once for each combination of size, mode, state and appearance and keeps
// the outcome.
class OwnSymbolEngine : public QIconEngine {
public:
    explicit OwnSymbolEngine(QByteArray svg)
        : m_svg(std::move(svg))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // Recolouring is a text replacement on a copy. It changes the places where the SVG spells
        // the light ink exactly, letter case included; other colours look the same in both
        // appearances. m_svg keeps the light ink, so the next paint can go either way.
        QByteArray svg = m_svg;
        if (AppAppearances::isDark(QGuiApplication::palette()))
            svg.replace(QByteArray(lightInk.data(), lightInk.size()), QByteArray(darkInk.data(), darkInk.size()));
        QSvgRenderer renderer(svg);
        painter->save();
        // Disabled is the one mode that looks different. The save and restore around it keep the
        // opacity from leaking into the caller's painter.
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        renderer.render(painter, rect);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // A button asks at every paint of its own; parsing and drawing the
        // SVG again each time made a screen's repaint follow its buttons.
        const Drawn key{size, mode, state, AppAppearances::isDark(QGuiApplication::palette())};
        if (const auto found = m_drawn.constFind(key); found != m_drawn.cend())
            return *found;
        QPixmap result(size);
        // A new pixmap starts with undefined contents, so it must be cleared before a drawing that
        // leaves gaps.
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(), size), mode, state);
        // Painting has to end before the pixmap is shared with the hash.
        painter.end();
        m_drawn.insert(key, result);
        return result;
    }

    // The copy gets the SVG but an empty m_drawn, and draws its pixmaps afresh.
    QIconEngine* clone() const override { return new OwnSymbolEngine(m_svg); }
    QString key() const override { return QStringLiteral("SorvikSymbol"); }

private:
    struct Drawn {
        QSize size;
        QIcon::Mode mode;
        QIcon::State state;
        // Part of the key so that an appearance change misses the old entries and draws with the
        // other ink. Both sets stay, ready for a switch back.
        bool dark;
        bool operator==(const Drawn&) const = default;
        // Must use no field that equality ignores, or equal keys could hash differently and a
        // stored pixmap would not be found.
        friend size_t qHash(const Drawn& drawn, size_t seed = 0)
        {
            return qHashMulti(seed, drawn.size.width(), drawn.size.height(), int(drawn.mode), int(drawn.state),
                              drawn.dark);
        }
    };

    QByteArray m_svg;
    QHash<Drawn, QPixmap> m_drawn;
};

// Gives a null icon when the file is missing, cannot be opened or does not parse as SVG. The
// renderer here serves as a check and is thrown away; the engine keeps the bytes.
QIcon ownSymbol(const QString& symbol)
{
    const std::optional<QString> path = Resources::file(QStringLiteral("icons/") + symbol + QStringLiteral(".svg"));
    if (!path)
        return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray svg = file.readAll();
    if (!QSvgRenderer(svg).isValid())
        return {};
    // The icon takes ownership of the engine.
    return QIcon(new OwnSymbolEngine(svg));
}

} // namespace

namespace Symbols {

// Built on the first call and then handed out by reference. Symbols may share a theme name, as
// "book" and "book.fill" both lead to "documentation".
const QList<Entry>& table()
{
    static const QList<Entry> entries{
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("view-sort")},
        {QStringLiteral("arrow.up.circle.fill"), QString()},
        {QStringLiteral("book"), QStringLiteral("documentation")},
        {QStringLiteral("book.closed"), QStringLiteral("documentation")},
        {QStringLiteral("book.fill"), QStringLiteral("documentation")},
        {QStringLiteral("bookmark"), QStringLiteral("bookmarks")},
        {QStringLiteral("bookmark.fill"), QString()},
        {QStringLiteral("bookmark.slash"), QStringLiteral("bookmark-remove")},
        {QStringLiteral("books.vertical"), QStringLiteral("folder-library")},
        {QStringLiteral("character.book.closed"), QStringLiteral("accessories-dictionary-symbolic")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select-symbolic")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("emblem-checked")},
        {QStringLiteral("chevron.down"), QStringLiteral("arrow-down")},
        {QStringLiteral("chevron.up"), QStringLiteral("arrow-up")},
        {QStringLiteral("circle.lefthalf.filled"), QStringLiteral("contrast")},
        {QStringLiteral("gearshape"), QStringLiteral("settings-configure")},
        {QStringLiteral("highlighter"), QStringLiteral("draw-highlight")},
        {QStringLiteral("info.circle"), QStringLiteral("help-about")},
        {QStringLiteral("line.3.horizontal"), QStringLiteral("drag-handle-symbolic")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("moon"), QStringLiteral("weather-clear-night")},
        {QStringLiteral("note.text"), QStringLiteral("view-pim-notes")},
        {QStringLiteral("paintpalette"), QStringLiteral("color-management")},
        {QStringLiteral("pin"), QStringLiteral("pin")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("question")},
        {QStringLiteral("rectangle.split.3x1"), QStringLiteral("view-file-columns")},
        {QStringLiteral("sidebar.left"), QStringLiteral("sidebar-expand-left")},
        {QStringLiteral("sparkle.magnifyingglass"), QString()},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("document-share")},
        {QStringLiteral("square.and.pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("sun.max"), QStringLiteral("weather-clear")},
        {QStringLiteral("text.badge.exclamationmark"), QStringLiteral("emblem-important")},
        {QStringLiteral("text.bubble"), QStringLiteral("view-conversation-balloon")},
        {QStringLiteral("text.magnifyingglass"), QStringLiteral("edit-find-replace")},
        {QStringLiteral("textformat.size"), QStringLiteral("format-font-size-more")},
        {QStringLiteral("trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("xmark"), QString()},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("edit-clear")},
    };
    return entries;
}

// For example, "trash" becomes "edit-delete" from the current Breeze variant, while "xmark" has an
// empty theme name and is read from icons/xmark.svg.
QIcon icon(const QString& symbol)
{
    // Built once from the table. If a symbol were listed twice, the later entry would win.
    static const QHash<QString, QString> byName = [] {
        QHash<QString, QString> names;
        for (const Entry& entry : table())
            names.insert(entry.symbol, entry.themeName);
        return names;
    }();
    const auto found = byName.constFind(symbol);
    if (found == byName.cend())
        return {};
    if (found->isEmpty()) {
        // Read once; the engine picks its ink at every paint.
        static QHash<QString, QIcon> own;
        // A failed load is stored too, as a null icon, so the file is not tried again while the
        // program runs.
        auto cached = own.find(symbol);
        if (cached == own.end())
            cached = own.insert(symbol, ownSymbol(symbol));
        return *cached;
    }
    ThemeFollower::ensureInstalled();
    // ensureInstalled() returns early once the filter exists, so the theme is matched here again
    // right before the lookup.
    ThemeFollower::sync();
    return QIcon::fromTheme(*found);
}

// The size is in logical pixels: 16 at a ratio of 2 asks the icon for 32 device pixels a side.
QPixmap tinted(const QString& symbol, int pixelSize, const QColor& color, qreal devicePixelRatio)
{
    QPixmap result = icon(symbol).pixmap(QSize(pixelSize, pixelSize), devicePixelRatio);
    if (result.isNull())
        return result;
    // Starting to paint detaches this pixmap from any cached one that shares its data, so the
    // cache keeps the untinted drawing.
    QPainter painter(&result);
    // SourceIn scales the fill by the alpha already there: opaque spots take the colour, clear
    // ones stay clear, and soft edges stay soft.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

} // namespace Symbols
