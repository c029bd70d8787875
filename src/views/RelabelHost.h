#pragma once

#include "settings/AppLanguage.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class StudyStore;

// Holds one child made by a factory and makes it anew whenever the effective
// interface language changes, so every text it looked up is looked up again
// and any state inside it starts over. The rebuild runs in a queued call and
// the old child is deleted later, because the change may come from a button
// inside the child while its handler is still running.
class RelabelHost : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*()>;

    RelabelHost(StudyStore& store, Factory factory, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    AppLanguage builtFor() const { return m_builtFor; }

Q_SIGNALS:
    void rebuilt(QWidget* child);

private:
    void languageChanged();
    void rebuild();

    StudyStore& m_store;
    Factory m_factory;
    QPointer<QWidget> m_child;
    AppLanguage m_builtFor;
    bool m_rebuildQueued = false;
};
