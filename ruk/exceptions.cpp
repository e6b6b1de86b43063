#include "ruk/exceptions.h"

namespace ruk {

LibraryException::LibraryException(const STRING& message) noexcept : message_(message) {}

LibraryException::~LibraryException() = default;

const char* LibraryException::what() const noexcept
{
    return message_.text();
}

AllocError::AllocError() : MemoryError(STRING("Memory Allocation Failed")) {}

IndexError::IndexError() : MemoryError(STRING("Array Index Range Error")) {}

} // namespace ruk
