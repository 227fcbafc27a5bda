/*
 * Maps an errno number to the C library's untranslated description, with a fixed text for unknown
 * numbers, and recognises exhausted-resource codes.
 */
#include "Platform/SystemError.h"

#include <cerrno>
#include <cstring>

namespace Platform {

QString SystemError::message() const
{
    return QString::fromLocal8Bit(::strerrordesc_np(code) ? ::strerrordesc_np(code) : "Unknown error");
}

bool SystemError::isResourceLimit() const
{
    return code == ENOSPC || code == EMFILE || code == ENFILE || code == EAGAIN || code == ENOMEM;
}

} // namespace Platform
