#pragma once

#include <stdexcept>
#include <string>

namespace qelvan {

// The one error type of the program. It carries the Persian message the user
// sees and, separately, the technical detail (driver text, file, line) that
// only goes to the log or after the message.
class UserError : public std::runtime_error {
public:
    explicit UserError(std::string message, std::string detail = {})
        : std::runtime_error(message)
        , message_(std::move(message))
        , detail_(std::move(detail))
    {
    }

    // UTF-8 Persian text, shown as it is.
    const std::string& message() const noexcept { return message_; }
    const std::string& detail() const noexcept { return detail_; }

    // The message, then the detail on its own line when there is one.
    std::string fullText() const { return detail_.empty() ? message_ : message_ + "\n" + detail_; }

private:
    std::string message_;
    std::string detail_;
};

} // namespace qelvan
