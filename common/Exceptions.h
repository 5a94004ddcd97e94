#pragma once
// The exception classes the program reports by name: the runner writes
// ClassName() + ": " + Message() for whatever reaches it.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

// The general exception class; every error the program raises derives from it.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }
    virtual std::string_view ClassName() const noexcept { return "Exception"; }

private:
    std::string message_;
};

#define VESK_DECLARE_EXCEPTION(Name, Base)                                     \
    class Name : public Base {                                                 \
    public:                                                                    \
        using Base::Base;                                                      \
        std::string_view ClassName() const noexcept override { return #Name; } \
    }

// Silent abort: ends a run whose error was already reported.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    std::string_view ClassName() const noexcept override { return "EAbort"; }
};

VESK_DECLARE_EXCEPTION(EStreamError, Exception);
VESK_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
VESK_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
VESK_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
VESK_DECLARE_EXCEPTION(EConvertError, Exception);
VESK_DECLARE_EXCEPTION(EListError, Exception);
VESK_DECLARE_EXCEPTION(EArgumentOutOfRangeException, Exception);
VESK_DECLARE_EXCEPTION(EOutOfMemory, Exception);
// Failures of the database server or the client library. Beside the message
// it carries the codes of the client's status vector, so that callers test
// codes instead of text: the primary error code (the first in the vector),
// the SQLCODE and the SQLSTATE. An error the layer raises itself, without a
// status vector, has none (0, 0, "").
class EZDatabaseError : public Exception {
public:
    explicit EZDatabaseError(std::string message) : Exception(std::move(message)) {}
    EZDatabaseError(std::string message, intptr_t errorCode, int32_t sqlCode, std::string sqlState)
        : Exception(std::move(message)), errorCode_(errorCode), sqlCode_(sqlCode), sqlState_(std::move(sqlState)) {}
    std::string_view ClassName() const noexcept override { return "EZDatabaseError"; }

    intptr_t ErrorCode() const noexcept { return errorCode_; }
    int32_t SQLCode() const noexcept { return sqlCode_; }
    const std::string& SQLState() const noexcept { return sqlState_; }

private:
    intptr_t errorCode_ = 0;
    int32_t sqlCode_ = 0;
    std::string sqlState_;
};

// "Unable to open file "<name>": <system text for errnum>"
[[noreturn]] void RaiseFileOpenError(const std::string& fileName, int errnum);
// "Unable to create file "<name>": <system text for errnum>"
[[noreturn]] void RaiseFileCreateError(const std::string& fileName, int errnum);
