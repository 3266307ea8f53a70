/*
 * Fetches web pages for the kit's web views and shows one over the application with a button to
 * dismiss it. InstallWebPageLoader hands LoadWebPage to the kit; LoadWebPage chooses disk or
 * network by the URL's scheme, and both routes answer with either loaded content or an error text.
 * The controller is its web view's delegate, so a reported failure comes back to it and an error
 * page takes the failed page's place in the same view.
 */
#include "Classes/WebViewController.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <fstream>

#include "Classes/EngineInterface.h"
#include "Kits/UIKit/Application.h"
#include "Runtime/Platform/WebConnection/WWWConnection.h"

namespace
{
constexpr uint64_t kMaxPageBytes = 16u << 20;

// The path of a "file:" URL ("file:///a/b" or "file://localhost/a/b"), percent escapes decoded;
// empty when the URL names no local path.
std::string LocalPathOf(const std::string& url)
{
    // Drops the five characters of "file:", so the caller must have matched the scheme first.
    std::string rest = url.substr(5);
    if (rest.compare(0, 2, "//") == 0)
    {
        rest.erase(0, 2);
        if (rest.compare(0, 9, "localhost") == 0)
            rest.erase(0, 9);
        if (rest.empty() || rest[0] != '/')
            return std::string();
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i)
    {
        // Only a raw '?' or '#' ends the path; an escaped one, such as "%23", is decoded below and
        // stays part of the file name.
        if (rest[i] == '?' || rest[i] == '#')
            break;
        unsigned value = 0;
        // "a%20b" gives "a b": the two digits are skipped here and the loop steps over the '%'. An
        // incomplete escape, such as a final "%2", is kept as plain text.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2])) && std::sscanf(rest.c_str() + i + 1, "%2x", &value) == 1)
        {
            // A decoded zero byte would end the path early where it is passed on as a C string.
            if (value == 0)
                return std::string();
            path.push_back(static_cast<char>(value));
            i += 2;
        }
        else
            path.push_back(rest[i]);
    }
    return path;
}

uikit::WebPageResult Failed(std::string description)
{
    uikit::WebPageResult result;
    result.errorDescription = std::move(description);
    return result;
}

uikit::WebPageResult LoadFilePage(const std::string& url)
{
    const std::string path = LocalPathOf(url);
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return Failed("The page file cannot be found: " + (path.empty() ? url : path));
    if (static_cast<uint64_t>(info.st_size) > kMaxPageBytes)
        return Failed("The page file is too large: " + path);
    std::ifstream file(path, std::ios::binary);
    uikit::WebPageResult result;
    result.content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream's fail bit set, which gives an error here
    // instead of an empty loaded page.
    if (!file.good() && !file.eof())
        return Failed("The page file cannot be read: " + path);
    result.loaded = true;
    return result;
}

// What one transfer tells the page load (the callbacks run on the transfer's thread; the load
// reads it after the connection is done).
struct PageTransfer
{
    std::string body, error;
    bool failed = false, tooLarge = false;
};

uikit::WebPageResult LoadRemotePage(const std::string& url)
{
    PageTransfer transfer;
    WWWConnectionCallbacks callbacks = {};
    callbacks.reportError = [](void* udata, int64_t, const char* text) {
        auto* page = static_cast<PageTransfer*>(udata);
        // The first error text is kept; later reports do not overwrite it.
        if (!page->failed)
            page->error = text != nullptr ? text : "";
        page->failed = true;
    };
    callbacks.receiveData = [](void* udata, const void* bytes, int32_t length, uint64_t) {
        auto* page = static_cast<PageTransfer*>(udata);
        // Checked before appending, so the body never exceeds the limit: exactly 16777216 bytes
        // still pass, one more refuses the chunk.
        if (page->body.size() + static_cast<uint64_t>(length) > kMaxPageBytes)
        {
            page->tooLarge = true;
            return false;
        }
        page->body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
        return true;
    };
    WWWConnectionHandle connection = WWWCreateConnection(url.c_str(), "GET", nullptr, 0, &callbacks, &transfer);
    WWWStartConnection(connection, nullptr, 0, 0, ~uint64_t(0));
    // Blocks the calling thread until the transfer is done. The callbacks write to the local
    // `transfer`, so it must not be read or go out of scope earlier.
    WWWWaitForConnection(connection);
    WWWDestroyConnection(connection);
    // Tested first, so the size message wins even when an error was reported too.
    if (transfer.tooLarge)
        return Failed("The page is too large.");
    if (transfer.failed)
        return Failed(transfer.error);
    uikit::WebPageResult result;
    result.loaded = true;
    result.content = std::move(transfer.body);
    return result;
}
}  // namespace

uikit::WebPageResult LoadWebPage(const std::string& url)
{
    auto hasScheme = [&url](const char* scheme, size_t length) {
        // The colon must follow directly, so "https:" does not match "http" and needs its own test
        // below. Schemes are passed in lower case.
        if (url.size() <= length || url[length] != ':')
            return false;
        for (size_t i = 0; i < length; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
                return false;
        return true;
    };
    if (hasScheme("file", 4))
        return LoadFilePage(url);
    if (hasScheme("http", 4) || hasScheme("https", 5))
        return LoadRemotePage(url);
    return Failed("The URL's scheme is not supported: " + url);
}

void InstallWebPageLoader() { uikit::SetWebPageLoader(&LoadWebPage); }

std::string MakeWebViewErrorPage(const std::string& localizedDescription)
{
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" + localizedDescription +
           "</font></center></html>";
}

WebViewController::WebViewController() :
    m_WebView({{0, 16}, {320, 432}}), m_CloseButton(1, {{0, 448}, {320, 32}})
{
    m_WebView.SetBackgroundColor(0xffffffffu);
    m_WebView.SetScalesPageToFit(true);
    m_WebView.SetDelegate(this);
    m_CloseButton.SetTitle("Close", 0);
    m_CloseButton.SetBackgroundColor(0);
    m_CloseButton.AddTarget([this](uikit::Button*) { Action(); }, uikit::kControlEventTouchUpInside);
}

WebViewController::~WebViewController()
{
    // The window was given pointers to these member views, so they are taken out before they are
    // destroyed.
    m_WebView.RemoveFromSuperview();
    m_CloseButton.RemoveFromSuperview();
}

void WebViewController::Load(const std::string& url, uikit::Window* window)
{
    if (window == nullptr && uikit::PlatformApplication::IsRunning())
        window = uikit::PlatformApplication::Get().GetKeyWindow();
    if (window != nullptr)
    {
        window->AddSubview(&m_WebView);
        window->AddSubview(&m_CloseButton);
    }
    uikit::SetStatusBarHidden(false);
    if (uikit::IsValidURLString(url))
        m_WebView.LoadRequest(url);
}

void WebViewController::Action()
{
    m_WebView.RemoveFromSuperview();
    m_CloseButton.RemoveFromSuperview();
    uikit::SetStatusBarHidden(true);
    IOSSetPaused(false);
}

void WebViewController::WebViewDidFailLoadWithError(uikit::WebView* webView, const std::string& localizedDescription)
{
    webView->LoadHTMLString(MakeWebViewErrorPage(localizedDescription), std::string());
}
