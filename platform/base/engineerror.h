// An error the engine raises: carries the message text (Shift-JIS bytes).
#pragma once

#include <stdexcept>
#include <string>

class EngineError : public std::runtime_error {
public:
    explicit EngineError(const std::string& sjisMessage) : std::runtime_error(sjisMessage) {}
};
