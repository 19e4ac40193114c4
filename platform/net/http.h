// TNMHTTP: the blocking HTTP client the engine fetches scenarios with.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class TNMHTTP {
public:
    TNMHTTP();
    ~TNMHTTP();
    TNMHTTP(const TNMHTTP&) = delete;
    TNMHTTP& operator=(const TNMHTTP&) = delete;

    // The whole fetch, from the request to the last byte of the body, in milliseconds; a reply
    // still coming when it has passed fails as a time-out, however steadily its bytes trickle in.
    int TimeOut = 10000;
    // Bodies larger than this are refused. The body is taken as it arrives, so no more than this
    // and one read buffer of the network layer (kReadBufferBytes) is ever held.
    size_t MaxBodyBytes = size_t{64} << 20;
    static constexpr size_t kReadBufferBytes = size_t{64} << 10;

    // The last reply's body as bytes, and its HTTP status (0 when no reply came).
    std::string Body;
    int StatusCode = 0;

    // Raised during Get when the server answers with a status of 400 or more.
    std::function<void()> OnFailure;

    // Fetches url (Shift-JIS text) and returns when the reply has been read or has failed; window
    // messages are processed meanwhile. Redirections are followed. True with the body read;
    // false when the server answered with a failure status (after OnFailure), the body was too
    // large, or the application was told to quit. A connection that cannot be made or a time-out
    // throws EngineError with the client's error text.
    bool Get(const std::string& url);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
