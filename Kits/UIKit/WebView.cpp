/*
 * Runs a page request to completion inside one call: the URL is screened, recorded and handed to
 * the single process-wide loader, and the answer becomes the view's content or the delegate's
 * error. Buttons keep pairs of event mask and action, and run those sharing a bit with the events
 * sent. The status-bar flag is atomic; the loader pointer is not.
 */
#include "Kits/UIKit/WebView.h"

#include <atomic>
#include <cctype>
#include <cstring>

namespace uikit
{
namespace
{
constinit WebPageLoader s_Loader = nullptr;
constinit std::atomic<bool> s_StatusBarHidden{false};
}  // namespace

bool IsValidURLString(const std::string& text)
{
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    size_t colon = 1;
    while (colon < text.size() && (std::isalnum(static_cast<unsigned char>(text[colon])) || text[colon] == '+' ||
                                   text[colon] == '-' || text[colon] == '.'))
        ++colon;
    if (colon >= text.size() || text[colon] != ':')
        return false;
    for (char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        // The unsigned copy matters: where char is signed, a byte from 0x80 up would be negative
        // and fall under the blank.
        if (byte <= ' ' || byte == 0x7f || std::strchr("\"<>{}|\\^`", c) != nullptr)
            return false;
    }
    return true;
}

void SetWebPageLoader(WebPageLoader loader) { s_Loader = loader; }

void WebView::LoadRequest(const std::string& url)
{
    if (!IsValidURLString(url))
        return;
    m_History.push_back(url);
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidStartLoad(this);
    WebPageResult result;
    if (s_Loader != nullptr)
        result = s_Loader(url);
    else
        result.errorDescription = "No page loader is installed.";
    // A failed load leaves the earlier content in place, though its URL is already in the history.
    if (result.loaded)
    {
        m_Content = std::move(result.content);
        if (m_Delegate != nullptr)
            m_Delegate->WebViewDidFinishLoad(this);
    }
    else if (m_Delegate != nullptr)
        m_Delegate->WebViewDidFailLoadWithError(this, result.errorDescription);
}

void WebView::LoadHTMLString(const std::string& html, const std::string&)
{
    m_History.push_back("html:" + html);
    m_Content = html;
}

void Button::SetTitle(const std::string& title, uint32_t state)
{
    if (state == 0)
        m_Title = title;
}

void Button::AddTarget(std::function<void(Button*)> action, uint32_t controlEvents)
{
    m_Actions.emplace_back(controlEvents, std::move(action));
}

void Button::SendActions(uint32_t controlEvents)
{
    // A copy: an action may remove the button or add more actions.
    const auto actions = m_Actions;
    for (const auto& [events, action] : actions)
        if ((events & controlEvents) != 0)
            action(this);
}

void SetStatusBarHidden(bool hidden) { s_StatusBarHidden = hidden; }
bool IsStatusBarHidden() { return s_StatusBarHidden; }
}  // namespace uikit
