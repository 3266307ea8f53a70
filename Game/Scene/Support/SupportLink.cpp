/*
 * Keeps one shared link, created on first use with its entries unset; setting replaces it whole.
 */
#include "Game/Scene/Support/SupportLink.h"

namespace Game
{
namespace
{
SupportLink& SupportLinkStore()
{
    static SupportLink link;
    return link;
}
}  // namespace

void SetSupportLink(const SupportLink& link) { SupportLinkStore() = link; }
const SupportLink& CurrentSupportLink() { return SupportLinkStore(); }
}  // namespace Game
