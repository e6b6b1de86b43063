// Memory streams over a STRING: a stream buffer that reads the string's text in chunks
// of eight characters and appends what is written to it, and an input stream that
// owns such a buffer.
//
// S must provide text() (a pointer to its characters of type C), length() and
// appendChar(C, count); C is a character type for std::char_traits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <ios>
#include <istream>
#include <memory>
#include <new>
#include <streambuf>

namespace ruk {

template <typename S, typename C>
class BasicMemoryStreamBuf : public std::basic_streambuf<C>
{
    using Base = std::basic_streambuf<C>;

public:
    using traits_type = typename Base::traits_type;
    using int_type = typename Base::int_type;
    using pos_type = typename Base::pos_type;
    using off_type = typename Base::off_type;

    static constexpr std::size_t kBufferSize = 8;

    explicit BasicMemoryStreamBuf(S& string) : string_(&string) { resetAreas(); }
    ~BasicMemoryStreamBuf() override { flushWrites(); }

protected:
    int_type underflow() override
    {
        if (this->gptr() < this->egptr())
            return traits_type::to_int_type(*this->gptr());
        if (this->pptr() > this->pbase())
            sync(); // the buffer is about to hold read characters
        const std::size_t length = string_->length();
        if (readPosition_ >= length)
            return traits_type::eof();
        bufferStart_ = readPosition_;
        const std::size_t n = std::min(kBufferSize, length - readPosition_);
        std::copy(string_->text() + readPosition_, string_->text() + readPosition_ + n, buffer_);
        readPosition_ += n;
        this->setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(buffer_[0]);
    }

    int_type pbackfail(int_type c) override
    {
        if (this->gptr() <= this->eback())
            return traits_type::eof();
        this->gbump(-1);
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        *this->gptr() = traits_type::to_char_type(c);
        return c;
    }

    int_type overflow(int_type c) override
    {
        sync();
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        this->setp(buffer_, buffer_ + kBufferSize);
        *this->pptr() = traits_type::to_char_type(c);
        this->pbump(1);
        return c;
    }

    // Appends the written characters to the string and empties both areas. Read-ahead
    // that was not consumed is read again.
    int sync() override
    {
        flushWrites();
        readPosition_ = currentReadPosition();
        resetAreas();
        return 0;
    }

    std::streamsize showmanyc() override
    {
        const std::size_t length = string_->length();
        if (readPosition_ >= length)
            return -1;
        return static_cast<std::streamsize>(length - readPosition_);
    }

    // Moves the read position only.
    pos_type seekoff(off_type offset, std::ios_base::seekdir origin,
                     std::ios_base::openmode = std::ios_base::in) override
    {
        off_type base = 0;
        if (origin == std::ios_base::cur)
            base = static_cast<off_type>(currentReadPosition());
        else if (origin == std::ios_base::end)
            base = static_cast<off_type>(string_->length());
        const off_type target = base + offset;
        if (target < 0)
            return pos_type(off_type(-1));
        sync();
        readPosition_ = static_cast<std::size_t>(target);
        bufferStart_ = readPosition_;
        return pos_type(target);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which = std::ios_base::in) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    S* string_;
    std::size_t readPosition_ = 0; // index of the next character to fetch from the string
    std::size_t bufferStart_ = 0;  // index the get area's first character was read from
    C buffer_[kBufferSize];        // the get area or the put area, never both at once

    std::size_t currentReadPosition() const
    {
        return bufferStart_ + static_cast<std::size_t>(this->gptr() - this->eback());
    }

    void flushWrites()
    {
        for (const C* p = this->pbase(); p < this->pptr(); ++p)
            string_->appendChar(*p, 1);
        this->setp(buffer_, buffer_);
    }

    void resetAreas()
    {
        this->setg(buffer_, buffer_, buffer_);
        this->setp(buffer_, buffer_);
        bufferStart_ = readPosition_;
    }
};

// An input stream over a string. When its buffer cannot be created, the stream starts
// in the bad state.
template <typename S, typename C>
class BasicIMemoryStream : public std::basic_istream<C>
{
public:
    explicit BasicIMemoryStream(S& string)
        : std::basic_istream<C>(nullptr),
          buffer_(new (std::nothrow) BasicMemoryStreamBuf<S, C>(string))
    {
        if (buffer_)
            this->rdbuf(buffer_.get());
        else
            this->setstate(std::ios_base::badbit);
    }

private:
    std::unique_ptr<BasicMemoryStreamBuf<S, C>> buffer_;
};

} // namespace ruk
