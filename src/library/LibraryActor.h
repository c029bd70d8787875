#pragma once

#include "library/LibraryRepository.h"
#include "library/SerialExecutor.h"

#include <memory>
#include <type_traits>

// The repository as the rest of the program sees it: every call runs on the
// repository's own serial executor and comes back as a future, which the stores
// await from the main thread. A LibraryError thrown by the call reaches the
// future intact.
class LibraryActor {
public:
    explicit LibraryActor(std::unique_ptr<LibraryRepository> repository)
        : m_repository(std::move(repository))
    {
    }
    ~LibraryActor() { m_executor.pool()->waitForDone(); }

    template <typename F>
    auto call(F work) -> QFuture<std::invoke_result_t<F, LibraryRepository&>>
    {
        LibraryRepository* repository = m_repository.get();
        return m_executor.run([repository, work = std::move(work)]() mutable { return work(*repository); });
    }

private:
    std::unique_ptr<LibraryRepository> m_repository;
    SerialExecutor m_executor;
};
