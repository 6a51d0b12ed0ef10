#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "errors.h"

namespace relief {

/// A number read from a setting's text, or the error the text gave. The error is kept rather
/// than thrown so that it reaches the user only where a command meets the value: a value the
/// command never needs never stops it.
template <typename T>
class TPlanned {
  public:
    /// A value its reader never read: reading it is a fault of the program, not of the user.
    TPlanned() : error_(std::make_exception_ptr(std::logic_error("a value no reader read"))) {}
    TPlanned(T value) : value_(std::move(value)) {}

    /// What `read` returns, or the program message or conversion error it throws.
    template <typename TRead>
    static TPlanned Of(TRead&& read) {
        try {
            return TPlanned(read());
        } catch (const TProgramMessage&) {
            return Failed(std::current_exception());
        } catch (const TConversionError&) {
            return Failed(std::current_exception());
        }
    }
    static TPlanned Failed(std::exception_ptr error) {
        TPlanned failed;
        failed.error_ = std::move(error);
        return failed;
    }

    bool Ok() const { return value_.has_value(); }
    /// The value; throws the error its text gave.
    const T& Get() const {
        if (!value_)
            std::rethrow_exception(error_);
        return *value_;
    }
    /// The error its text gave; null for a value.
    std::exception_ptr Error() const { return value_ ? nullptr : error_; }

  private:
    std::optional<T> value_;
    std::exception_ptr error_;
};

}  // namespace relief
