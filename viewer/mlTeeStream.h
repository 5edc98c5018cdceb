// A stream that writes what it is given to two streams: the dialog's messages box gathers the
// compile's reasons while they still go to the standard stream their writer names, where a
// tool watching the viewer's output finds them.
#pragma once

#include <ostream>
#include <streambuf>

class TeeStreamBuffer : public std::streambuf {
public:
    TeeStreamBuffer(std::ostream& first, std::ostream& second) : first_(first), second_(second) {}

protected:
    int_type overflow(int_type character) override {
        if (traits_type::eq_int_type(character, traits_type::eof()))
            return traits_type::not_eof(character);
        const char byte = traits_type::to_char_type(character);
        first_.put(byte);
        second_.put(byte);
        return character;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        first_.write(text, count);
        second_.write(text, count);
        return count;
    }
    int sync() override {
        first_.flush();
        second_.flush();
        return 0;
    }

private:
    std::ostream& first_;
    std::ostream& second_;
};

class TeeStream : public std::ostream {
public:
    TeeStream(std::ostream& first, std::ostream& second)
        : std::ostream(&buffer_), buffer_(first, second) {}

private:
    TeeStreamBuffer buffer_;
};
