#pragma once
// A page shown over the application: a web view laid over the key window with a "Close" button
// below it; a page that fails to load shows a red error page instead. Closing it hides the status
// bar again and resumes the player.
//
//     WebViewController* page = new WebViewController();
//     page->Load("https://example.org/help");   // on the key window, the status bar shown
//     ...                                       // the user taps "Close": Action()
//
// Main thread. The pages come through the kit's page loader (InstallWebPageLoader: "file:" pages
// from disk, "http:" and "https:" through the shell's web connection).
#include <string>

#include "Kits/UIKit/WebView.h"

class WebViewController final : public uikit::WebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;
    WebViewController(const WebViewController&) = delete;
    WebViewController& operator=(const WebViewController&) = delete;

    // Adds the views to `window` (null: the running application's key window), shows the status
    // bar and loads the URL; a URL the platform cannot parse loads nothing.
    void Load(const std::string& url, uikit::Window* window = nullptr);
    // The button's action: removes both views, hides the status bar, resumes the player.
    void Action();

    void WebViewDidStartLoad(uikit::WebView*) override {}
    void WebViewDidFinishLoad(uikit::WebView*) override {}
    void WebViewDidFailLoadWithError(uikit::WebView* webView, const std::string& localizedDescription) override;

    uikit::WebView& GetWebView() { return m_WebView; }
    uikit::Button& GetCloseButton() { return m_CloseButton; }

private:
    uikit::WebView m_WebView;
    uikit::Button m_CloseButton;
};

// The error page's text for a failure's description.
std::string MakeWebViewErrorPage(const std::string& localizedDescription);

// Routes the kit's web views to the shell's page loader (at start-up; null-safe to call again).
void InstallWebPageLoader();
// What the loader answers for one URL: "file:" reads the file (at most 16 MiB), "http:" and
// "https:" go through the web connection (an HTTP error status fails the load), anything else fails.
uikit::WebPageResult LoadWebPage(const std::string& url);
