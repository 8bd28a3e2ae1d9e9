// HTTP GET through WinHTTP, the system's client: the user's proxy settings (fixed proxy,
// auto-detection and PAC scripts, else direct), TLS 1.2 switched on for systems that leave it
// off, bounded waits and a bounded body. One request at a time per client.
#pragma once
#include <string>

struct HttpClient;

struct HttpResult {
    bool Answered; // a status line came back; false: see Failure
    bool TimedOut; // no connection or no answer within the limits
    int Status;
    std::string Body;
    bool Complete;       // the whole body came, within the limit asked for
    bool TooLarge;       // the body is longer than the limit (reading stopped there)
    std::string Failure; // why there is no answer, or why the body is cut short
};

// baseUrl: "http://host[:port][/path]" or "https://…"; requests go to its path followed by the
// target. False with `why` for a URL of another scheme or one WinHTTP cannot take apart.
bool OpenHttpClient(const std::string& baseUrl, const std::string& userAgent, HttpClient** client,
                    std::string* why);
// connectMs bounds resolving and connecting, answerMs the wait for the answer and for each part
// of its body; at most `limit` bytes of body are kept (Complete false beyond).
void HttpGet(HttpClient* client, const std::string& target, unsigned connectMs, unsigned answerMs,
             unsigned limit, HttpResult* result);
void CloseHttpClient(HttpClient* client);
