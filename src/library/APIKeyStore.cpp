#include "library/APIKeyStore.h"

#include "library/SorvikEdition.h"

#include <QCoroSignal>
#include <QStringDecoder>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

const QString& service()
{
    static const QString name = QStringLiteral("com.") + SorvikEdition::current().id + QStringLiteral("sorvik.openai");
    return name;
}

// A job finishes from the event loop; it is deleted from there too, never from
// inside its own signal.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename Job>
std::unique_ptr<Job, DeleteLater> makeJob()
{
    std::unique_ptr<Job, DeleteLater> job(new Job(service()));
    job->setKey(QStringLiteral("api-key"));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    return job;
}

// Starts the job once the caller waits for it, so its finished signal cannot be missed.
QCoro::Task<QKeychain::Error> finished(QKeychain::Job& job)
{
    QMetaObject::invokeMethod(&job, [&job] { job.start(); }, Qt::QueuedConnection);
    co_await qCoro(&job, &QKeychain::Job::finished);
    co_return job.error();
}

} // namespace

namespace APIKeyStore {

QCoro::Task<std::optional<QString>> read()
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>();
    if (co_await finished(*job) != QKeychain::NoError)
        co_return std::nullopt;
    // Stateless, so that bytes cut off inside a character count as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    const QString key = utf8(job->binaryData());
    if (utf8.hasError())
        co_return std::nullopt;
    co_return key;
}

QCoro::Task<bool> containsKey()
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>();
    co_return co_await finished(*job) == QKeychain::NoError;
}

QCoro::Task<bool> save(QString key)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) {
        const auto job = makeJob<QKeychain::DeletePasswordJob>();
        const QKeychain::Error error = co_await finished(*job);
        co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
    }
    // Written over the stored item rather than deleted first, so a refused write
    // leaves the user with the key they had.
    const auto job = makeJob<QKeychain::WritePasswordJob>();
    job->setTextData(trimmed);
    co_return co_await finished(*job) == QKeychain::NoError;
}

} // namespace APIKeyStore
