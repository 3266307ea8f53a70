#pragma once
// A web view and a button, the two views a page shown over the application needs, and the
// application's status bar.
//
//     uikit::WebView page({{0, 16}, {320, 432}});
//     page.SetDelegate(&controller);
//     page.LoadRequest("https://example.org/help");   // start, then finish or fail, at once
//
// Contract: this platform has no browser. A web view hands each request's URL to the page loader
// the program installs (the shell's web transport) and keeps the text it answered as the view's
// content; without a loader every load fails. A load runs inside LoadRequest on the calling
// thread (the main thread): the delegate hears "did start" and then "did finish" or "did fail"
// before it returns. LoadHTMLString shows a text without loading anything. Every request and
// text shown is recorded, oldest first, for whoever watches the run.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Kits/UIKit/View.h"

namespace uikit
{
// Whether the text is a URL the platform can parse: not empty, an absolute URL with a scheme, and
// only the characters a URL may hold (no blanks, controls, quotes, angle brackets, braces, '|',
// '\\', '^' or '`').
bool IsValidURLString(const std::string& text);

struct WebPageResult
{
    bool loaded = false;
    std::string content;            // the page's text when loaded
    std::string errorDescription;   // why not, as the user reads it
};
// Fetches one page (main thread). Set by the program; null: every load fails.
using WebPageLoader = WebPageResult (*)(const std::string& url);
void SetWebPageLoader(WebPageLoader loader);

class WebView;

class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    virtual void WebViewDidStartLoad(WebView* webView) = 0;
    virtual void WebViewDidFinishLoad(WebView* webView) = 0;
    virtual void WebViewDidFailLoadWithError(WebView* webView, const std::string& localizedDescription) = 0;
};

class WebView final : public View
{
public:
    explicit WebView(Rect frame) : View(frame) {}

    void SetDelegate(WebViewDelegate* delegate) { m_Delegate = delegate; }
    void SetBackgroundColor(uint32_t rgba) { m_Background = rgba; }
    uint32_t GetBackgroundColor() const { return m_Background; }
    void SetScalesPageToFit(bool scales) { m_ScalesPageToFit = scales; }
    bool GetScalesPageToFit() const { return m_ScalesPageToFit; }

    // A URL that IsValidURLString refuses loads nothing (no delegate call).
    void LoadRequest(const std::string& url);
    void LoadHTMLString(const std::string& html, const std::string& baseURL);

    // What the view shows: the last page loaded or text given.
    const std::string& GetContent() const { return m_Content; }
    // Every request ("url") and text ("html:<text>") in order.
    const std::vector<std::string>& GetHistory() const { return m_History; }

private:
    WebViewDelegate* m_Delegate = nullptr;
    uint32_t m_Background = 0xffffffffu;
    bool m_ScalesPageToFit = false;
    std::string m_Content;
    std::vector<std::string> m_History;
};

inline constexpr uint32_t kControlEventTouchUpInside = 64;

class Button final : public View
{
public:
    // Button type 1 is the platform's rounded-rectangle button.
    Button(int32_t buttonType, Rect frame) : View(frame), m_Type(buttonType) {}
    int32_t GetButtonType() const { return m_Type; }
    // The title for the normal state (0).
    void SetTitle(const std::string& title, uint32_t state);
    const std::string& GetTitle() const { return m_Title; }
    void SetBackgroundColor(uint32_t rgba) { m_Background = rgba; }
    uint32_t GetBackgroundColor() const { return m_Background; }
    void AddTarget(std::function<void(Button*)> action, uint32_t controlEvents);
    // The user's touch: runs the actions of the events given (a tap is touch-up-inside).
    void SendActions(uint32_t controlEvents);

private:
    int32_t m_Type;
    std::string m_Title;
    uint32_t m_Background = 0;
    std::vector<std::pair<uint32_t, std::function<void(Button*)>>> m_Actions;
};

// The application's status bar (shown at start).
void SetStatusBarHidden(bool hidden);
bool IsStatusBarHidden();
}  // namespace uikit
