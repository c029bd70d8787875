/*
 * Swaps a factory-made child widget for a fresh one once the effective language differs from the
 * one it was built for. The store's signal leads to a queued rebuild, which compares the languages
 * a second time before it touches the layout.
 */
#include "views/RelabelHost.h"

#include "state/StudyStore.h"
#include "views/InterfaceLanguage.h"

#include <QVBoxLayout>

RelabelHost::RelabelHost(StudyStore& store, Factory factory, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_factory(std::move(factory))
    , m_builtFor(effectiveLanguage(store))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_child = m_factory();
    layout->addWidget(m_child);
    connect(&store, &StudyStore::languageChanged, this, &RelabelHost::languageChanged);
}

void RelabelHost::languageChanged()
{
    if (m_rebuildQueued || effectiveLanguage(m_store) == m_builtFor)
        return;
    // Stays set until rebuild() runs, so a burst of signals queues a single call.
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(this, &RelabelHost::rebuild, Qt::QueuedConnection);
}

void RelabelHost::rebuild()
{
    m_rebuildQueued = false;
    // Switched there and back before the queued call ran: nothing to redo.
    const AppLanguage language = effectiveLanguage(m_store);
    if (language == m_builtFor)
        return;
    // Recorded before the factory runs, so a signal raised while it builds is compared with the
    // new language.
    m_builtFor = language;
    if (m_child) {
        layout()->removeWidget(m_child);
        // Hidden at once, since deleteLater() leaves the widget alive until the event loop gets to
        // it.
        m_child->hide();
        m_child->deleteLater();
    }
    m_child = m_factory();
    layout()->addWidget(m_child);
    Q_EMIT rebuilt(m_child);
}
