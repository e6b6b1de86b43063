// The library's exceptions. Each holds its message as a STRING, shared by copies (as
// throwing makes them); what() gives the message's text.
#pragma once

#include "ruk/charstring.h"

#include <exception>

namespace ruk {

class LibraryException : public std::exception
{
public:
    ~LibraryException() override;
    // The message text; an empty text when the message could not be allocated.
    const char* what() const noexcept override;

protected:
    explicit LibraryException(const STRING& message) noexcept;

private:
    STRING message_;
};

class MemoryError : public LibraryException
{
protected:
    using LibraryException::LibraryException;
};

// A container's storage could not be obtained: "Memory Allocation Failed".
class AllocError : public MemoryError
{
public:
    AllocError();
};

// An element position lies beyond a container's storage: "Array Index Range Error".
class IndexError : public MemoryError
{
public:
    IndexError();
};

} // namespace ruk
