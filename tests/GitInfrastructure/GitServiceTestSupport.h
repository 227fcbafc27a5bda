#pragma once

#include <gtest/gtest.h>

#include "GitTestSupport/QtPrinting.h"

#include "GitInfrastructure/LocalGitService.h"
#include "GitTestSupport/GitTestRepository.h"
#include "GitTestSupport/RecordingGit.h"

// A repository with a service over it that runs git through a recording wrapper, with the
// repository's isolated environment.
struct ServiceFixture {
    GitTestSupport::GitTestRepository repository;
    GitTestSupport::RecordingGit recorder{repository.sandbox()};
    GitInfrastructure::LocalGitService service{repository.url(), {recorder.executable(), repository.environment()}};
    GitDomain::GitService& git = service;
};

template <typename T>
T await(QFuture<T> future)
{
    return future.result();
}

// The value of a successful operation; a failure fails the test with git's message.
template <typename T>
T expectValue(QFuture<GitDomain::GitResult<T>> future)
{
    GitDomain::GitResult<T> result = future.result();
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message().toStdString());
    if constexpr (!std::is_void_v<T>) {
        if (!result)
            return T{};
        return *result;
    }
}

template <typename T>
GitDomain::GitProcessError expectProcessError(QFuture<GitDomain::GitResult<T>> future)
{
    const GitDomain::GitResult<T> result = future.result();
    EXPECT_FALSE(result.has_value());
    if (result || !result.error().processError())
        return {};
    return *result.error().processError();
}
