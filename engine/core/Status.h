// Status and Result: how a call that can fail says so. A Status is success or a one-line reason;
// a Result<T> is a value or a one-line reason. Both must be looked at ([[nodiscard]]).
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace engine {

class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  static Status Ok() { return {}; }
  static Status Fail(std::string reason) {
    Status s;
    s.failed_ = true;
    s.error_ = std::move(reason);
    return s;
  }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // Empty on success.
  const std::string& error() const { return error_; }

 private:
  bool failed_ = false;
  std::string error_;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}               // NOLINT(google-explicit-constructor): a value is a success
  Result(const Status& failure) : error_(failure.error()) {}  // NOLINT(google-explicit-constructor): so is a Status::Fail
  static Result Fail(std::string reason) { return Result(Status::Fail(std::move(reason))); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }
  Status status() const { return ok() ? Status::Ok() : Status::Fail(error_); }

  // Only on success.
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

}  // namespace engine
