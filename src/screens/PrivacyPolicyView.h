#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QVBoxLayout;

// The privacy policy in the application's own words: what stays on the
// device, what the two optional AI features send, what the user can withdraw,
// and how to reach support. Opened as a sheet; "Done" closes it.
class PrivacyPolicyView : public QDialog {
    Q_OBJECT
public:
    explicit PrivacyPolicyView(QWidget* parent = nullptr);

    // The English keys of the section bodies, in order; each is looked up whole.
    static QStringList sectionBodies();
    // What meaning search sends; the settings form's Meaning Search section says it too.
    static QString meaningSearchBody();

private:
    void policySection(const QString& title, const QString& body);

    QVBoxLayout* m_column;
};
