#pragma once
// The one base of every layer's failure. what() is the text a person reads,
// already in Japanese (the engine's in CP932, every other layer's in UTF-8);
// Cause() is what only the log holds: the system's or a library's own words,
// the step that failed, the file. A screen catches this type and shows its
// text; whatever else reaches it is a fault of ours, for its last resort.
#include <exception>
#include <string>

namespace nv {

class Failure : public std::exception {
public:
    explicit Failure(std::string message = {}, std::string cause = {})
        : message_(std::move(message)), cause_(std::move(cause)) {}

    const char* what() const noexcept override { return message_.c_str(); }
    // Empty when the text a person reads says it all.
    virtual std::string Cause() const { return cause_; }

protected:
    std::string message_;
    std::string cause_;
};

} // namespace nv
