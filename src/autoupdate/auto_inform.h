#pragma once
// The inform page that announces a new version instead of an update.

namespace kv {

// Fetches the inform file and shows its page (or opens the publisher's
// address when the page is empty). True when something was shown.
bool PerformAutoInform();

}  // namespace kv
