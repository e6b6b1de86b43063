#include "ruk/array.h"
#include "ruk/exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

TEST(LibraryExceptionT, MessagesAndCopies)
{
    struct Case
    {
        std::function<void()> raise;
        const char* message;
    };
    const Case cases[] = {
        {[] { throw ruk::AllocError(); }, "Memory Allocation Failed"},
        {[] { throw ruk::IndexError(); }, "Array Index Range Error"},
        {[] { ruk::Array<int>().resize(static_cast<std::size_t>(-1)); },
         "Memory Allocation Failed"},
    };
    for (const Case& c : cases)
    {
        try
        {
            c.raise();
            ADD_FAILURE() << "nothing thrown for " << c.message;
        }
        catch (const ruk::MemoryError& error)
        {
            EXPECT_STREQ(error.what(), c.message);
            const ruk::MemoryError copy = error; // shares the message
            EXPECT_EQ(copy.what(), error.what());
            const std::exception& base = error;
            EXPECT_STREQ(base.what(), c.message);
        }
    }
}

TEST(LibraryExceptionT, BelongToTheLibrarysHierarchy)
{
    EXPECT_THROW(throw ruk::AllocError(), ruk::LibraryException);
    EXPECT_THROW(throw ruk::IndexError(), ruk::LibraryException);
    EXPECT_THROW(throw ruk::IndexError(), std::exception);
}
