#include "app/WelcomeSheet.h"

#include "app/WelcomeView.h"
#include "library/SorvikEdition.h"
#include "settings/AppLanguage.h"
#include "state/StudyStore.h"
#include "views/RelabelHost.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

WelcomeSheet::WelcomeSheet(StudyStore& store, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_host(new RelabelHost(store, [this] { return new WelcomeView(m_store, [this] { done(Accepted); }); }, this))
{
    setObjectName(QStringLiteral("welcomeSheet"));
    retitle();
    connect(&m_store, &StudyStore::languageChanged, this, &WelcomeSheet::retitle);
    setWindowModality(Qt::WindowModal);
    setFixedSize(WelcomeView::sheetSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_host);
}

void WelcomeSheet::retitle()
{
    // The edition's name as written while no language is chosen, since the
    // sheet asks for one in both; then the tour's name in the chosen language.
    const QString name = SorvikEdition::current().name;
    setWindowTitle(m_store.language() ? L(QStringLiteral("How %@ Works"), L(name)) : name);
}

bool WelcomeSheet::event(QEvent* event)
{
    // The first language button has the focus from the start, and the
    // keyboard's user has to see so before pressing anything: its focus ring
    // is shown as after Tab, not only once a key has moved the focus.
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        setAttribute(Qt::WA_KeyboardFocusChange);
    return QDialog::event(event);
}

void WelcomeSheet::reject()
{
    if (!m_store.language())
        return;
    m_store.setShowTutorial(false);
    QDialog::reject();
}

void WelcomeSheet::closeEvent(QCloseEvent* event)
{
    if (m_store.language()) {
        QDialog::closeEvent(event);
        return;
    }
    // Without a language there is nothing to go back to, but the user who
    // closes the sheet from the window manager (its close button, Alt+F4)
    // asks to leave: the program quits. Quitting itself does not wait for it.
    if (event->spontaneous()) {
        event->accept();
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    } else {
        event->ignore();
    }
}
