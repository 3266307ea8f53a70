// The page shown over the application: its views, the error page, "Close", and the shell's page
// loader for local files, remote pages and the schemes it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Classes/WebViewController.h"
#include "Kits/UIKit/WebView.h"
#include "Runtime/Platform/WebConnection/WWWConnection.h"

namespace
{
// Writes a page to a temporary file for as long as the object lives. The stream is a temporary, so
// the text is flushed and closed before the constructor returns and a load can read it at once.
// The process id keeps parallel test processes apart, but two objects alive in one process would
// share the same path.
struct PageFile
{
    std::string path = "/tmp/vexra-webview-" + std::to_string(getpid()) + ".html";
    explicit PageFile(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    ~PageFile() { std::remove(path.c_str()); }
};

// The page loader and the status bar flag outlive a test, so TearDown puts both back, also after
// an assertion has ended the test early.
class WebViewTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallWebPageLoader(); }
    void TearDown() override
    {
        uikit::SetWebPageLoader(nullptr);
        uikit::SetStatusBarHidden(false);
    }
    // The frame numbers expected below follow from this 320 by 480 window.
    uikit::Window m_Window{uikit::Rect{{0, 0}, {320, 480}}};
};
}  // namespace

TEST_F(WebViewTest, APageOverTheWindowClosesAndHidesTheStatusBar)
{
    PageFile page("<html>help</html>");
    // Hidden beforehand, so that the test can see Load show the bar and closing hide it again.
    uikit::SetStatusBarHidden(true);
    {
        WebViewController controller;
        controller.Load("file://" + page.path, &m_Window);
        ASSERT_EQ(m_Window.GetSubviews().size(), 2u);
        EXPECT_EQ(m_Window.GetSubviews()[0], &controller.GetWebView());
        EXPECT_EQ(m_Window.GetSubviews()[1], &controller.GetCloseButton());
        EXPECT_FALSE(uikit::IsStatusBarHidden());
        EXPECT_EQ(controller.GetWebView().GetContent(), "<html>help</html>");
        const uikit::Rect web = controller.GetWebView().GetFrame(), button = controller.GetCloseButton().GetFrame();
        // The web view spans 16 to 448 (16 + 432), and the button starts exactly there, leaving 32
        // of the 480 to the window's bottom.
        EXPECT_EQ(web.origin.y, 16);
        EXPECT_EQ(web.size.height, 432);
        EXPECT_EQ(button.origin.y, 448);
        EXPECT_EQ(button.size.width, 320);
        EXPECT_EQ(controller.GetCloseButton().GetTitle(), "Close");
        EXPECT_TRUE(controller.GetWebView().GetScalesPageToFit());

        controller.GetCloseButton().SendActions(uikit::kControlEventTouchUpInside);
        EXPECT_TRUE(m_Window.GetSubviews().empty());
        EXPECT_TRUE(uikit::IsStatusBarHidden());
        // Loaded a second time and left open: the views must now go through the controller's
        // destructor, not the button.
        controller.Load("file://" + page.path, &m_Window);
    }
    EXPECT_TRUE(m_Window.GetSubviews().empty()) << "the controller takes its views along when it goes";
}

TEST_F(WebViewTest, AFailedLoadShowsTheRedErrorPage)
{
    const struct
    {
        const char* url;
        const char* why;  // the start of the error's description; null: nothing loads at all
    } cases[] = {
        {"file:///nonexistent/page.html", "The page file cannot be found: /nonexistent/page.html"},
        {"file:///tmp/a%00b", "The page file cannot be found: file:///tmp/a%00b"},
        {"ftp://example.org/x", "The URL's scheme is not supported: ftp://example.org/x"},
        {"http://127.0.0.1:1/", ""},  // nothing listens there: the transport's own text
        {"not a url", nullptr},
    };
    for (const auto& c : cases)
    {
        WebViewController controller;
        controller.Load(c.url, &m_Window);
        // Read straight after Load without waiting, so even the refused http connection must have
        // been reported by then.
        const std::string& content = controller.GetWebView().GetContent();
        if (c.why == nullptr)
        {
            EXPECT_TRUE(controller.GetWebView().GetHistory().empty()) << c.url;
            continue;
        }
        const std::string prefix = "<html><center><font size=+5 color='red'>An error occurred:<br>";
        ASSERT_EQ(content.compare(0, prefix.size(), prefix), 0) << content;
        // Compares only as many characters as the case gives; the empty text of the http case
        // therefore matches any description.
        EXPECT_EQ(content.compare(prefix.size(), std::strlen(c.why), c.why), 0) << content;
        const std::string end = "</font></center></html>";
        // The size is tested first because the unsigned subtraction would wrap on content shorter
        // than the ending.
        EXPECT_TRUE(content.size() > end.size() && content.compare(content.size() - end.size(), end.size(), end) == 0)
            << content;
        ASSERT_EQ(controller.GetWebView().GetHistory().size(), 2u) << "the request, then the error page";
        controller.GetCloseButton().SendActions(uikit::kControlEventTouchUpInside);
        EXPECT_TRUE(m_Window.GetSubviews().empty()) << "the button still closes the view";
    }
    // The http load's last report is released on the web pool's thread: joined here, before the
    // process ends and its memory manager is torn down under that thread.
    WWWShutdownConnections();
}
