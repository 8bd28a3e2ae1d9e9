// WinHTTP behind HttpGet. The session handle, the connection and the proxy found for the base
// URL live in one HttpClient record for the whole run; each request opens and closes its own
// request handle.
#include "lyrictool/http.h"

#include <windows.h>
#include <winhttp.h>
#include <cstdio>
#include <vector>
#include "lyrictool/unicode.h"

struct HttpClient {
    HINTERNET Session;
    HINTERNET Connection;
    std::wstring BasePath; // without a trailing slash
    bool Secure;
    bool ProxyKnown; // the proxy for this server has been looked for
    bool UseProxy;
    std::wstring Proxy, ProxyBypass;
};

namespace {
std::string SystemText(DWORD error) {
    char number[32];
    snprintf(number, sizeof number, "error %lu", static_cast<unsigned long>(error));
    switch (error) {
    case ERROR_WINHTTP_TIMEOUT:
        return "no answer in time";
    case ERROR_WINHTTP_CANNOT_CONNECT:
        return "cannot connect";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        return "the server's name does not resolve";
    case ERROR_WINHTTP_CONNECTION_ERROR:
        return "the connection broke";
    case ERROR_WINHTTP_SECURE_FAILURE:
        return "the secure connection failed";
    default:
        return number;
    }
}

void FreeIeConfig(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* config) {
    GlobalFree(config->lpszAutoConfigUrl);
    GlobalFree(config->lpszProxy);
    GlobalFree(config->lpszProxyBypass);
}

bool IsLoopback(const wchar_t* host) {
    return lstrcmpiW(host, L"localhost") == 0 || wcsncmp(host, L"127.", 4) == 0 ||
           lstrcmpW(host, L"[::1]") == 0 || lstrcmpW(host, L"::1") == 0;
}

// The proxy the user's settings name for `url`: a PAC script or auto-detection first, then a
// fixed proxy, else none. Looked up once per run: every request goes to the same server.
void FindProxy(HttpClient* client, const std::wstring& url) {
    client->ProxyKnown = true;
    client->UseProxy = false;
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG ie;
    ZeroMemory(&ie, sizeof ie);
    if (!WinHttpGetIEProxyConfigForCurrentUser(&ie)) {
        return;
    }
    if (ie.fAutoDetect || ie.lpszAutoConfigUrl) {
        WINHTTP_AUTOPROXY_OPTIONS options;
        ZeroMemory(&options, sizeof options);
        if (ie.lpszAutoConfigUrl) {
            options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
            options.lpszAutoConfigUrl = ie.lpszAutoConfigUrl;
        }
        if (ie.fAutoDetect) {
            options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
            options.dwAutoDetectFlags =
                WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
        }
        options.fAutoLogonIfChallenged = TRUE;
        WINHTTP_PROXY_INFO info;
        ZeroMemory(&info, sizeof info);
        if (WinHttpGetProxyForUrl(client->Session, url.c_str(), &options, &info)) {
            if (info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && info.lpszProxy) {
                client->UseProxy = true;
                client->Proxy = info.lpszProxy;
                client->ProxyBypass = info.lpszProxyBypass ? info.lpszProxyBypass : L"";
            }
            GlobalFree(info.lpszProxy);
            GlobalFree(info.lpszProxyBypass);
            FreeIeConfig(&ie);
            return;
        }
        // No script, or it would not run: the fixed proxy (if any) below, as browsers do.
    }
    if (ie.lpszProxy && ie.lpszProxy[0]) {
        client->UseProxy = true;
        client->Proxy = ie.lpszProxy;
        client->ProxyBypass = ie.lpszProxyBypass ? ie.lpszProxyBypass : L"";
    }
    FreeIeConfig(&ie);
}

void SetProxy(HttpClient* client, HINTERNET request) {
    if (!client->UseProxy) {
        return;
    }
    WINHTTP_PROXY_INFO info;
    info.dwAccessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
    info.lpszProxy = &client->Proxy[0];
    info.lpszProxyBypass = client->ProxyBypass.empty() ? nullptr : &client->ProxyBypass[0];
    WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info);
}

// Wine's WinHTTP reports the socket's own timeout (WSAETIMEDOUT) where Windows says
// ERROR_WINHTTP_TIMEOUT; both are a wait that ran out.
const DWORD SocketTimedOut = 10060;

void Fail(HttpResult* result, DWORD error) {
    result->TimedOut = error == ERROR_WINHTTP_TIMEOUT || error == SocketTimedOut;
    if (error == SocketTimedOut) {
        error = ERROR_WINHTTP_TIMEOUT;
    }
    result->Failure = SystemText(error);
}

// The body, up to `limit` bytes; Complete only when the server's end came within it and as many
// bytes came as the server announced.
void ReadBody(HINTERNET request, unsigned limit, HttpResult* result) {
    DWORD announced = 0, size = sizeof announced;
    bool knowsLength =
        WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &announced, &size,
                            WINHTTP_NO_HEADER_INDEX) != FALSE;
    if (knowsLength && announced > limit) {
        result->TooLarge = true;
        result->Failure = "the answer is larger than the limit";
        return;
    }
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!WinHttpReadData(request, chunk.data(), static_cast<DWORD>(chunk.size()), &got)) {
            Fail(result, GetLastError());
            return;
        }
        if (got == 0) {
            break;
        }
        if (got > limit - result->Body.size()) {
            result->TooLarge = true;
            result->Failure = "the answer is larger than the limit";
            return;
        }
        result->Body.append(chunk.data(), got);
    }
    if (knowsLength && result->Body.size() != announced) {
        result->Failure = "fewer bytes came than announced";
        return;
    }
    result->Complete = true;
}
} // namespace

bool OpenHttpClient(const std::string& baseUrl, const std::string& userAgent, HttpClient** client,
                    std::string* why) {
    *client = nullptr;
    std::wstring url = Widen(baseUrl);
    URL_COMPONENTS parts;
    ZeroMemory(&parts, sizeof parts);
    parts.dwStructSize = sizeof parts;
    wchar_t host[256], path[1024];
    parts.lpszHostName = host;
    parts.dwHostNameLength = ARRAYSIZE(host);
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = ARRAYSIZE(path);
    if (url.empty() || !WinHttpCrackUrl(url.c_str(), 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
        host[0] == L'\0') {
        *why = "'" + baseUrl + "' is not an http:// or https:// address";
        return false;
    }
    HttpClient* made = new HttpClient();
    made->Secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    made->BasePath = path;
    while (!made->BasePath.empty() && made->BasePath.back() == L'/') {
        made->BasePath.pop_back();
    }
    // The proxy is chosen per request (FindProxy), so the session itself goes direct.
    made->Session = WinHttpOpen(Widen(userAgent).c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY,
                                WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!made->Session) {
        *why = "WinHTTP cannot start (" + SystemText(GetLastError()) + ")";
        delete made;
        return false;
    }
    // Windows 7 has TLS 1.2 but leaves it off for WinHTTP unless asked; the service needs it.
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_1 |
                      WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
    WinHttpSetOption(made->Session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
    made->Connection = WinHttpConnect(made->Session, host, parts.nPort, 0);
    if (!made->Connection) {
        *why =
            "WinHTTP cannot take the server " + baseUrl + " (" + SystemText(GetLastError()) + ")";
        CloseHttpClient(made);
        return false;
    }
    // The user's own machine is never behind their proxy.
    made->ProxyKnown = IsLoopback(host);
    if (!made->ProxyKnown) {
        FindProxy(made, url);
    }
    *client = made;
    return true;
}

void HttpGet(HttpClient* client, const std::string& target, unsigned connectMs, unsigned answerMs,
             unsigned limit, HttpResult* result) {
    *result = HttpResult();
    std::wstring path = client->BasePath + Widen(target);
    // The target is percent-encoded ASCII already: WinHTTP must send it as it is.
    HINTERNET request =
        WinHttpOpenRequest(client->Connection, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                           WINHTTP_DEFAULT_ACCEPT_TYPES,
                           WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY |
                               (client->Secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) {
        Fail(result, GetLastError());
        return;
    }
    SetProxy(client, request);
    WinHttpSetTimeouts(request, static_cast<int>(connectMs), static_cast<int>(connectMs),
                       static_cast<int>(answerMs), static_cast<int>(answerMs));
    // Under Wine only this one bounds the wait for the status line.
    DWORD answerLimit = answerMs;
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &answerLimit,
                     sizeof answerLimit);
    const wchar_t* headers = L"Accept: application/json\r\n";
    if (!WinHttpSendRequest(request, headers, static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0,
                            0, 0) ||
        !WinHttpReceiveResponse(request, nullptr)) {
        Fail(result, GetLastError());
        WinHttpCloseHandle(request);
        return;
    }
    DWORD status = 0, size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        Fail(result, GetLastError());
        WinHttpCloseHandle(request);
        return;
    }
    result->Answered = true;
    result->Status = static_cast<int>(status);
    ReadBody(request, limit, result);
    WinHttpCloseHandle(request);
}

void CloseHttpClient(HttpClient* client) {
    if (!client) {
        return;
    }
    if (client->Connection) {
        WinHttpCloseHandle(client->Connection);
    }
    if (client->Session) {
        WinHttpCloseHandle(client->Session);
    }
    delete client;
}
